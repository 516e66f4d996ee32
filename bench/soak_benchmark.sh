#!/usr/bin/env bash
# The soak run: one run of the program, driven in tmux at 80x25, does TRANSFERS transfers
# (uploads and downloads in turn, RECORDS records each) against the register simulator's auto
# job, unpaced. Prints the program's open file descriptors, threads and resident memory at the
# start (the main menu before the first transfer), after the first upload and download, and
# at the end; the descriptors and threads must be as at the start, and the resident memory as
# after the first pair (no port, file or buffer left behind).
#
#   bench/soak_benchmark.sh [BUILD_DIR]      (default: build)
set -euo pipefail

cd "$(dirname "$0")/.."
build="${1:-build}"
transfers="${TRANSFERS:-200}"
records="${RECORDS:-50}"

# shellcheck source=bench/bench_steps.sh
source bench/bench_steps.sh
prepare kavella kavella-sim
session="kavella-soak-$$"

mkdir -p "$work/program" "$work/dumps"
start_sim --job auto --unpaced --records "$records" --out "$work/register.dmp" --answer-timeout 60

figures() {
  local fds threads rss
  fds=$(find /proc/"$pid"/fd -mindepth 1 -maxdepth 1 | wc -l)
  threads=$(awk '/^Threads:/ {print $2}' /proc/"$pid"/status)
  rss=$(awk '/^VmRSS:/ {print $2}' /proc/"$pid"/status)
  echo "$fds $threads $rss"
}
show() { printf '%-26s %3d file descriptors, %2d threads, %6d kB resident\n' "$1" $2; }

# From the main menu back to the main menu.
upload() {
  key u
  wait_for "F10 OK" 10
  key F10
  if ((done_uploads > 0)); then
    wait_for "exists already, overwrite" 10
    key y
  fi
  wait_for " Upload from Cash Register " 10
  key F10
  wait_for "Data upload was successful" 60
  key Enter
  wait_gone "Data upload was successful" 10
  wait_for "F10 OK" 10
  key Escape
  wait_gone "F10 OK" 10
  done_uploads=$((done_uploads + 1))
}
download() {
  key d
  wait_for "F10 OK" 10
  key F10
  wait_for " Download to Cash Register " 10
  key F10
  wait_for "Download was successful" 60
  key Enter
  wait_gone "Download was successful" 10
  wait_for "F10 OK" 10
  key Escape
  wait_gone "F10 OK" 10
}

start_program "$work/dumps"
sleep 0.5
pid=$program_pid

echo "Soak run: $transfers transfers of $records records, unpaced, in one run of the program"
done_uploads=0
start=$(figures)
show "at the start:" "$start"
began=$(date +%s)
for ((i = 0; i < transfers; i += 2)); do
  upload
  ((i + 1 < transfers)) && download
  ((i == 0)) && warm=$(figures) && show "after the first pair:" "$warm"
done
sleep 0.5
end=$(figures)
show "at the end:" "$end"
echo "$transfers transfers in $(($(date +%s) - began)) s"

read -r fds0 threads0 _ <<< "$start"
read -r _ _ rss1 <<< "$warm"
read -r fds2 threads2 rss2 <<< "$end"
if ((fds2 != fds0 || threads2 != threads0 || rss2 != rss1)); then
  echo "Something was left behind." >&2
  exit 1
fi
echo "Nothing was left behind."
