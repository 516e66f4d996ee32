#!/usr/bin/env bash
# The demo: Kavella on COM1, with the register simulator on the other end of the line.
# KAVELLA_DEMO_JOB chooses the register's job: 996 (the default) sends 200 records for an
# upload, 998 takes a download into demo-download.DMP.
set -euo pipefail
cd "$(dirname "$0")/.."

job=${KAVELLA_DEMO_JOB:-996}
work=$(mktemp -d)
trap 'kill "$simulator" 2>/dev/null || true; rm -rf "$work"' EXIT

case "$job" in
  996) arguments=(--job 996 --records 200) ;;
  998) arguments=(--job 998 --out demo-download.DMP) ;;
  *) echo "KAVELLA_DEMO_JOB is 996 or 998" >&2; exit 2 ;;
esac

mkfifo "$work/device"
build/kavella-sim "${arguments[@]}" --answer-timeout 600 >"$work/device" 2>"$work/simulator.log" &
simulator=$!
exec 3<"$work/device"
read -r device <&3
echo "The register simulator is on $device, ready for job $job."
sleep 1
KAVELLA_COM1=$device build/kavella "$@" || true
kill "$simulator" 2>/dev/null || true
cat <&3 || true
