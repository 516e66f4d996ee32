# The steps the benchmark scripts share, sourced by them: the build and the temporary
# directory, the register simulator as a child, and the program in a tmux session that the
# scripts drive as a user would. The sourcing script sets `build` (the build directory,
# relative to the project's root) first, calls `prepare`, and sets `session` before it uses
# the tmux steps.

sim_pid=""
declare -A sim_out=()  # each running simulator's output file
sims_started=0
session=""
work=""

# Builds the given targets in `build` (configuring it first when it is new), makes the
# temporary directory `work` and has cleanup run at the exit.
prepare() {
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" > /dev/null
  fi
  cmake --build "$build" -j4 --target "$@" > /dev/null
  work="$(mktemp -d)"
  trap cleanup EXIT
}

# Kills what is still running and removes the temporary directory.
cleanup() {
  if [[ -n "$session" ]]; then tmux kill-session -t "$session" 2> /dev/null || true; fi
  local pid
  for pid in "${!sim_out[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}

# Starts a simulator with the given arguments and sets `sim_pid` to it and `device` to its
# pseudo-terminal. Several may run at once.
start_sim() {
  local out="$work/sim.$((sims_started++)).out"
  "$build/kavella-sim" "$@" > "$out" 2>&1 &
  sim_pid=$!
  sim_out[$sim_pid]=$out
  for _ in $(seq 100); do
    device="$(head -n 1 "$out" 2> /dev/null || true)"
    if [[ "$device" == /dev/* ]]; then return 0; fi
    sleep 0.05
  done
  echo "the simulator gave no device:" >&2
  cat "$out" >&2
  exit 1
}

# Waits for the simulator `sim_pid` (or the one given) to end; its report is shown when its job
# failed.
finish_sim() {
  local pid=${1:-$sim_pid} status=0
  wait "$pid" || status=$?
  local out=${sim_out[$pid]}
  unset "sim_out[$pid]"
  if [[ $status -ne 0 ]]; then
    echo "the simulator reports a failed job:" >&2
    cat "$out" >&2
    exit 1
  fi
}

screen_has() { tmux capture-pane -p -t "$session" | grep -qF "$1"; }
key() { tmux send-keys -t "$session" "$@"; }

# Waits up to `limit` seconds for a text to appear on the screen.
wait_for() {
  local text=$1 limit=$2
  local deadline=$(($(date +%s) + limit))
  until screen_has "$text"; do
    if (($(date +%s) > deadline)); then
      echo "\"$text\" did not appear; the screen:" >&2
      tmux capture-pane -p -t "$session" >&2
      exit 1
    fi
    sleep 0.01
  done
}

# Waits up to `limit` seconds until a text has left the screen.
wait_gone() {
  local text=$1 limit=$2
  local deadline=$(($(date +%s) + limit))
  while screen_has "$text"; do
    if (($(date +%s) > deadline)); then
      echo "\"$text\" stayed on the screen" >&2
      exit 1
    fi
    sleep 0.01
  done
}

# Starts a copy of the program on COM1 = `device` in tmux at 80x25, in `directory` (where its
# dump files go, its configuration being the defaults), with the further arguments, sets
# `program_pid`, and takes it past the banner (which drops keys for its first 2.5 seconds).
start_program() {
  local directory=$1
  shift
  mkdir -p "$work/program"
  cp "$build/kavella" "$work/program/"
  local arguments=""
  if (($# > 0)); then arguments=$(printf ' %q' "$@"); fi
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$directory" \
    "KAVELLA_COM1=$device exec $work/program/kavella$arguments"
  program_pid=$(tmux display -p -t "$session" '#{pane_pid}')
  wait_for "designed and written" 15
  sleep 3
  key Enter
  wait_gone "designed and written" 10
}
