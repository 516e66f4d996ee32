#!/usr/bin/env bash
# The whole-program benchmark: Kavella itself, screen included, uploads RECORDS records from the
# register simulator paced at BAUD on a pseudo-terminal and downloads them back, driven in tmux
# at 80x25 as a user would drive it. Prints, for each direction, the time from the F10 that
# starts the transfer to its success message against the line's own time for the bytes, the
# program's processor share over that time, its peak resident memory and how often its threads
# went to sleep per block (the references' likewise). Targets: at least
# 0.99 of the line's rate, under 1% CPU, under 8 MB. Two reference peers do each transfer at
# the same time as the program, each against a simulator of its own: a receiver in one thread
# that sleeps through the line time of the bytes still awaited (the rule of the serial driver's
# waits for input) and a sender that writes each block in one call and blocks for its ACK; the program's
# processor share is printed as a multiple of theirs. Targets: the upload within 1.3 times, the
# download within 2 times.
# With TRACE=FILE both transfers run twice, first as they are, then with the program writing
# its wire trace to FILE (--trace), and both figures are printed: the trace must not slow the
# link. With SYSCALLS=1 the program runs under strace -c -f instead, which slows it: the system
# calls of each transfer are printed per block, and its other figures do not count. With
# ROUNDS=N all of it runs N times, and the median of each ratio follows: one run's ratio moves
# with the machine's state by a tenth or more.
#
#   [RECORDS=N] [BAUD=B] [TRACE=FILE] [SYSCALLS=1] [ROUNDS=N] bench/program_benchmark.sh [BUILD_DIR]
#   (default: build)
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build}"
records="${RECORDS:-200}"
baud="${BAUD:-9600}"
trace="${TRACE:+$(realpath -m "$TRACE")}"

# shellcheck source=bench/bench_steps.sh
source bench/bench_steps.sh
prepare kavella kavella-sim kavella-bench-receiver kavella-bench-sender
session="kavella-bench-$$"

# Processor time of every thread of the program, in nanoseconds.
cpu_ns() {
  local total=0 ns
  for task in /proc/"$1"/task/*/schedstat; do
    read -r ns _ < "$task" || continue
    total=$((total + ns))
  done
  echo "$total"
}

# Times every thread of the program has gone to sleep (voluntary context switches).
sleeps() {
  local total=0 n
  for task in /proc/"$1"/task/*/status; do
    n=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task" 2> /dev/null) || continue
    total=$((total + ${n:-0}))
  done
  echo "$total"
}

now_ns() { date +%s%N; }

# Seconds the line itself needs: bytes of 1 start, 7 data, 1 parity and 1 stop bit.
line_seconds() { awk -v bytes="$1" -v baud="$baud" 'BEGIN { print bytes * 10 / baud }'; }

# Runs one transfer from the main menu: the hot key `menu_key` opens the dialog, F10 there opens the
# transfer screen, F10 starts it; measures until `success` shows. The reference peer (the
# command after the first five arguments) runs its transfer at the same time against a
# simulator of its own, so that both meet the machine in the same state; its figures follow
# the program's, with the program's processor share as a multiple of its own.
measure() {
  local name=$1 menu_key=$2 screen_title=$3 success=$4 line_bytes=$5
  shift 5
  key "$menu_key"
  wait_for "F10 OK" 10
  key F10
  wait_for "$screen_title" 10
  local strace_pid=""
  if [[ -n "${SYSCALLS:-}" ]]; then
    strace -c -f -q -p "$program_pid" -o "$work/syscalls" &
    strace_pid=$!
  fi
  sleep 0.5
  local cpu_start start end cpu_end sleeps_start sleeps_end reference_pid
  "$@" > "$work/reference" &
  reference_pid=$!
  sleeps_start=$(sleeps "$program_pid")
  cpu_start=$(cpu_ns "$program_pid")
  start=$(now_ns)
  key F10
  wait_for "$success" $((records + 60))
  end=$(now_ns)
  cpu_end=$(cpu_ns "$program_pid")
  sleeps_end=$(sleeps "$program_pid")
  local peak
  peak=$(awk '/VmHWM/ {print $2}' /proc/"$program_pid"/status)
  wait "$reference_pid"
  awk -v name="$name" -v start="$start" -v end="$end" -v cpu="$((cpu_end - cpu_start))" \
    -v line="$(line_seconds "$line_bytes")" -v peak="$peak" \
    -v sleeps="$((sleeps_end - sleeps_start))" -v blocks=$((records + 1)) \
    -v figures="$(cat "$work/reference")" -v ratios="$work/ratios" 'BEGIN {
      elapsed = (end - start) / 1e9
      share = cpu / (end - start)
      printf "%-16s %7.2f s against the line'"'"'s %6.2f s: %.4f of its rate, %5.2f%% CPU, peak %d kB, %.1f sleeps a block\n",
        name, elapsed, line, line / elapsed, share * 100, peak, sleeps / blocks
      split(figures, f, " ")
      reference_elapsed = f[1] / 1e9
      reference_share = f[2] / f[1]
      printf "%-16s %7.2f s against the line'"'"'s %6.2f s: %.4f of its rate, %5.3f%% CPU, %.1f sleeps a block (reference)\n",
        name, reference_elapsed, line, line / reference_elapsed, reference_share * 100, f[3] / blocks
      printf "%s CPU: %.2f times the reference\n", name, share / reference_share
      printf "%s\t%.4f\n", name, share / reference_share >> ratios
    }'
  if [[ -n "$strace_pid" ]]; then
    kill -INT "$strace_pid"
    wait "$strace_pid" || true
    # The header block and one block per record.
    awk -v blocks=$((records + 1)) -v name="$name" '
      $NF == "total" { printf "%s: %.1f system calls per block\n", name, $4 / blocks }
      $NF != "total" && $4 ~ /^[0-9]+$/ && $4 / blocks >= 0.5 {
        printf "  %-16s %6.1f\n", $NF, $4 / blocks
      }' "$work/syscalls"
  fi
  key Enter
  sleep 0.3
  tmux kill-session -t "$session"
}

mkdir -p "$work/program"
echo "Program benchmark: $records records each way, simulator paced at $baud baud 7O1"
if [[ -n "$trace" ]]; then echo "the second run of each writes its wire trace to $trace"; fi
echo

# The register sends the header block (5 bytes), one block of 141 bytes per record and EOT;
# the PC answers each of the first with ACK.
upload_bytes=$((5 + records * 141 + 1 + records + 1))
download_bytes=$upload_bytes

# Both transfers, with the program's further arguments; `label` tells the runs apart.
run_both() {
  local label=$1
  shift
  rm -rf "$work/dumps" "$work/down.dmp"
  mkdir -p "$work/dumps"
  start_sim --job 996 --records "$records" --baud "$baud"
  local program_sim=$sim_pid
  start_program "$work/dumps" "$@"
  start_sim --job 996 --records "$records" --baud "$baud"
  measure "upload$label" u " Upload from Cash Register " "Data upload was successful" \
    "$upload_bytes" "$build/kavella-bench-receiver" "$device" "$baud"
  finish_sim "$program_sim"
  finish_sim

  start_sim --job 998 --out "$work/down.dmp" --baud "$baud"
  program_sim=$sim_pid
  start_program "$work/dumps" "$@"
  start_sim --job 998 --out "$work/reference.dmp" --baud "$baud"
  measure "download$label" d " Download to Cash Register " "Download was successful" \
    "$download_bytes" "$build/kavella-bench-sender" "$device" "$baud" "$work/dumps/KAVELLA.DMP"
  finish_sim "$program_sim"
  finish_sim

  if ! cmp -s <(tail -c +145 "$work/dumps/KAVELLA.DMP") <(tail -c +145 "$work/down.dmp"); then
    echo "The records that came back differ from those that went up." >&2
    exit 1
  fi
}

rounds="${ROUNDS:-1}"
for ((round = 1; round <= rounds; ++round)); do
  if ((round > 1)); then echo; fi
  run_both ""
  if [[ -n "$trace" ]]; then run_both " traced" --trace "$trace"; fi
done
echo
if ((rounds > 1)); then
  # Each transfer's ratios in ascending order, then the middle one (or the middle two's mean).
  sort -t $'\t' -k1,1 -k2,2n "$work/ratios" | awk -F '\t' -v rounds="$rounds" '
    function median() {
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    $1 != name && n > 0 {
      printf "%s CPU, the median of %d rounds: %.2f times the reference\n", name, rounds, median()
      n = 0
    }
    { name = $1; v[++n] = $2 }
    END { printf "%s CPU, the median of %d rounds: %.2f times the reference\n", name, rounds, median() }'
  echo
fi
echo "The records came back byte for byte."
