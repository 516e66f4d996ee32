#!/usr/bin/env bash
# The shell commands' benchmark: `kavella upload` takes RECORDS records from the register
# simulator paced at BAUD on a pseudo-terminal, and `kavella download` sends them back. Prints,
# for each direction, the command's whole run (from its start to its exit) against the line's
# own time for the bytes, and that share. Target: at least 0.99 of the line's rate each way.
# Then the info and diff benchmark (bench/dump_tools_benchmark.sh) on two 20,000-record files.
# The simulator starts its header at once (--start-delay 0): the command waits for the
# register, and that wait is the user's walk to the register, not the link's time.
#
#   [RECORDS=N] [BAUD=B] bench/shell_benchmark.sh [BUILD_DIR]   (default: build)
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build}"
records="${RECORDS:-200}"
baud="${BAUD:-9600}"

# shellcheck source=bench/bench_steps.sh
source bench/bench_steps.sh
prepare kavella kavella-sim

now_ns() { date +%s%N; }

# Seconds the line itself needs: bytes of 1 start, 7 data, 1 parity and 1 stop bit.
line_seconds() { awk -v bytes="$1" -v baud="$baud" 'BEGIN { print bytes * 10 / baud }'; }

# A copy of the program of its own, so that no configuration file beside the build's counts.
mkdir -p "$work/program"
cp "$build/kavella" "$work/program/"

# Runs the command with the further arguments against the simulator at `device`; prints its
# figures against `line_bytes`.
measure() {
  local name=$1 line_bytes=$2
  shift 2
  local start end status=0
  start=$(now_ns)
  (cd "$work" && KAVELLA_COM1=$device "$work/program/kavella" "$@" --quiet --baud "$baud") \
    2> "$work/command.err" || status=$?
  end=$(now_ns)
  if [[ $status -ne 0 ]]; then
    echo "$name ended with $status:" >&2
    cat "$work/command.err" >&2
    exit 1
  fi
  awk -v name="$name" -v start="$start" -v end="$end" -v line="$(line_seconds "$line_bytes")" \
    'BEGIN {
      elapsed = (end - start) / 1e9
      printf "%-9s %7.2f s against the line'"'"'s %6.2f s: %.4f of its rate\n",
        name, elapsed, line, line / elapsed
    }'
}

echo "Shell benchmark: $records records each way, simulator paced at $baud baud 7O1"
# The register sends the header block (5 bytes), one block of 141 bytes per record and EOT;
# the other side answers each of the first with ACK. A download is the same exchange.
line_bytes=$((5 + records * 141 + 1 + records + 1))

start_sim --job 996 --records "$records" --baud "$baud" --start-delay 0
measure upload "$line_bytes" upload bench.DMP
finish_sim

start_sim --job 998 --baud "$baud" --out "$work/received.DMP"
measure download "$line_bytes" download bench.DMP
finish_sim

cmp -s <(tail -c +145 "$work/bench.DMP") <(tail -c +145 "$work/received.DMP") ||
  { echo "the register did not get back the records it sent" >&2; exit 1; }

# And the commands that look into dump files, on files of their own size.
RECORDS=20000 bench/dump_tools_benchmark.sh "$build"
