#!/usr/bin/env bash
# The link benchmark: an upload and a download of 200 records between the link protocol (the
# kavella-bench-link driver) and the register simulator on a pseudo-terminal paced at 9600
# baud. Prints, for each direction, the time taken against the time the line itself needs for
# those bytes, the driver's CPU time and the turnaround after each block. Targets: at least
# 0.98 of the line's rate, under 2% CPU.
#
#   bench/link_benchmark.sh [BUILD_DIR]      (default: build)
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build}"
records="${RECORDS:-200}"
baud="${BAUD:-9600}"

# shellcheck source=bench/bench_steps.sh
source bench/bench_steps.sh
prepare kavella-sim kavella-bench-link

echo "Link benchmark: $records records each way, simulator paced at $baud baud"
echo

start_sim --job 996 --records "$records" --baud "$baud"
KAVELLA_COM1="$device" "$build/kavella-bench-link" upload "$work/up.dmp" "$baud"
finish_sim
echo

start_sim --job 998 --out "$work/down.dmp" --baud "$baud"
KAVELLA_COM1="$device" "$build/kavella-bench-link" download "$work/up.dmp" "$baud"
finish_sim
echo

if cmp -s <(tail -c +145 "$work/up.dmp") <(tail -c +145 "$work/down.dmp"); then
  echo "The records came back byte for byte."
else
  echo "The records that came back differ from those that went up." >&2
  exit 1
fi
