#!/usr/bin/env bash
# The benchmark of the commands that look into dump files: two files of RECORDS records each
# (1.36 MB at the default 20,000) whose records differ in a few places, then `kavella info` of
# both and `kavella diff` of the pair, each run RUNS times. Prints each command's shortest,
# median and longest wall time. Target: well under a second each.
#
#   [RECORDS=N] [RUNS=R] bench/dump_tools_benchmark.sh [BUILD_DIR]      (default: build)
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build}"
records="${RECORDS:-20000}"
runs="${RUNS:-5}"

# shellcheck source=bench/bench_steps.sh
source bench/bench_steps.sh
prepare kavella

# A length byte, the text, and zeros to the field's capacity.
field() {
  local text=$1 capacity=$2
  printf "\\x$(printf %02x "${#text}")%s" "$text"
  head -c $((capacity - ${#text})) /dev/zero
}

{
  printf '\r\nKavella Data Dump File\r\n\x1a\x0a\x01'
  field ER-3100 10
  field 42 10
  field 24.12.2026 10
  field "Monday's backup" 40
  field "" 40
} > "$work/monday.DMP"
head -c $((records * 68)) /dev/urandom >> "$work/monday.DMP"
cp "$work/monday.DMP" "$work/today.DMP"
# The worst case for diff's output: every byte of every record differs.
{
  head -c 144 "$work/monday.DMP"
  tail -c +145 "$work/monday.DMP" | tr '\000-\377' '\001-\377\000'
} > "$work/other.DMP"
# A changed date, and a few bytes changed in records at the start, the middle and the end.
printf '25' | dd of="$work/today.DMP" bs=1 seek=52 conv=notrunc status=none
for record in 0 7 $((records / 2)) $((records - 1)); do
  printf '\x00\xff\x00' | dd of="$work/today.DMP" bs=1 seek=$((144 + record * 68 + 30)) \
    conv=notrunc status=none
done

# Runs the command `runs` times and prints its wall times in milliseconds: min, median, max.
time_command() {
  local label=$1
  shift
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null || [[ $? -eq 1 ]]
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  mapfile -t times < <(printf '%s\n' "${times[@]}" | sort -n)
  awk -v label="$label" -v min="${times[0]}" -v median="${times[$((runs / 2))]}" \
    -v max="${times[$((runs - 1))]}" \
    'BEGIN { printf "%-38s min %6.1f ms   median %6.1f ms   max %6.1f ms\n", label,
             min / 1000, median / 1000, max / 1000 }'
}

echo "Dump tools benchmark: two files of $records records ($(stat -c %s "$work/monday.DMP") bytes each), $runs runs"
echo
time_command "kavella info monday today" "$build/kavella" info "$work/monday.DMP" "$work/today.DMP"
time_command "kavella info --json monday today" "$build/kavella" info --json "$work/monday.DMP" "$work/today.DMP"
time_command "kavella diff monday today" "$build/kavella" diff "$work/monday.DMP" "$work/today.DMP"
time_command "kavella diff --all monday today" "$build/kavella" diff --all "$work/monday.DMP" "$work/today.DMP"
time_command "kavella diff monday other (all)" "$build/kavella" diff "$work/monday.DMP" "$work/other.DMP"
time_command "kavella diff --all monday other (all)" "$build/kavella" diff --all "$work/monday.DMP" "$work/other.DMP"
echo
echo "What diff found:"
"$build/kavella" diff "$work/monday.DMP" "$work/today.DMP" | head -n 12 || true
