#!/usr/bin/env bash
# The demo: Kavella on COM1, with the register simulator on the other end of the line.
# The register answers whichever job Kavella's screen asks for, as often as asked: an upload
# sends 20 generated records, a download is kept in build/demo/register/downloaded.DMP.
# Kavella runs in build/demo, so the dump files it makes stay there. KAVELLA_DEMO_JOB=996 or
# 998 has the register do that one job once instead (auto, the default, serves both).
set -euo pipefail
cd "$(dirname "$0")/.."

job=${KAVELLA_DEMO_JOB:-auto}
demo=build/demo
received=$demo/register/downloaded.DMP
case "$job" in
  auto) arguments=(--job auto --records 20 --out "$received") ;;
  996) arguments=(--job 996 --records 20) ;;
  998) arguments=(--job 998 --out "$received") ;;
  *)
    echo "KAVELLA_DEMO_JOB must be auto, 996 or 998, not \"$job\"" >&2
    exit 2
    ;;
esac
if [ ! -x build/kavella ] || [ ! -x build/kavella-sim ]; then
  echo "Kavella is not built yet: ./dev demo builds it and starts the demo" >&2
  exit 2
fi
mkdir -p "$demo/register"

work=$(mktemp -d)
simulator=
reader=
trap 'if [ -n "$simulator" ]; then kill -KILL "$simulator" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

# The register ends its run on SIGTERM with a summary; a job it is still in is cut short.
stop_simulator() {
  kill -TERM "$simulator" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$simulator" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$simulator" 2>/dev/null || true
}

mkfifo "$work/device"
build/kavella-sim "${arguments[@]}" --answer-timeout 86400 >"$work/device" \
  2>"$work/simulator.log" &
simulator=$!
exec 3<"$work/device"
if ! read -r device <&3; then
  cat "$work/simulator.log" >&2
  exit 1
fi
# What the register reports as it goes is collected, to be shown once Kavella has ended.
cat <&3 >"$work/report" &
reader=$!
case "$job" in
  auto) echo "The register simulator is on $device, ready for uploads and downloads." ;;
  *) echo "The register simulator is on $device, ready for job $job." ;;
esac
sleep 1
(cd "$demo" && KAVELLA_COM1=$device ../kavella "$@") || true

stop_simulator
wait "$reader" || true
echo "What the register did:"
cat "$work/report" "$work/simulator.log"
size=$(stat -c %s "$received" 2>/dev/null || echo 0)
if [ "$size" -gt 144 ]; then
  echo "The records it received, $(((size - 144) / 68)) of them, are in $received."
fi
