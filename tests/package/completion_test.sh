#!/usr/bin/env bash
# completion_test.sh COMPLETION_SCRIPT: loads kavella's bash completion over bash-completion's
# helpers and completes command lines as bash hands them to it, in a folder of dump files, then
# lists the serial devices of a /dev and a /sys laid out for the test. Exit 77 (skipped) where
# bash-completion is not installed.
set -uo pipefail
helpers=/usr/share/bash-completion/bash_completion
if [ ! -f "$helpers" ]; then
  echo "bash-completion is not installed" >&2
  exit 77
fi
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# shellcheck source=/dev/null
source "$helpers"
# shellcheck source=/dev/null
source "$script"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

[[ $(complete -p kavella) == "complete -F _kavella kavella" ]] || fail "no completion for kavella"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dumps" "$work/dumps/folder"
touch "$work/dumps/"{a.DMP,b.dmp,notes.txt,-old.DMP}
cd "$work/dumps" || exit 1

# Completes LINE (the cursor at its end) as bash would, which makes "=" a word of its own, and
# prints the candidates sorted, one a line.
complete_line() {
  local line=$1 word
  COMP_WORDS=()
  for word in $line; do
    while [[ $word == *=* ]]; do
      [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
      COMP_WORDS+=("=")
      word=${word#*=}
    done
    [[ -n $word ]] && COMP_WORDS+=("$word")
  done
  [[ $line == *[\ =] ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _kavella kavella "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# The line | what it completes to.
cases=(
  'kavella |diff download info ports upload'
  'kavella d|diff download'
  'kavella -|--help --port --trace --version -h'
  'kavella /s|/S'
  'kavella --port CO|COM1 COM2 COM3 COM4'
  'kavella --trace n|notes.txt'
  'kavella upload --|--baud --bits --date --force --help --model --note --parity --port --quiet --serial --stop --trace --wait'
  'kavella download --f|'
  'kavella upload --baud |1200 2400 4800 600 9600'
  'kavella upload --baud=4|4800'
  'kavella download --parity e|even'
  'kavella download --bits |7 8'
  'kavella download --stop=|1 2'
  'kavella upload --port=COM|COM1 COM2 COM3 COM4'
  'kavella upload --note |'
  'kavella info --|--help --json'
  'kavella info |a.DMP b.dmp folder'
  'kavella diff a.DMP |a.DMP b.dmp folder'
  'kavella download -- -|-old.DMP'
)
for row in "${cases[@]}"; do
  line=${row%%|*}
  expected=${row#*|}
  got=$(complete_line "$line" | tr '\n' ' ')
  [[ ${got% } == "$expected" ]] || fail "'$line' completes to '${got% }', not '$expected'"
done

# The devices for --port, in the program's order. Regular files stand in for the device nodes.
dev=$work/dev
sys=$work/sys
mkdir -p "$dev/ttyUSB3" "$sys/class/tty/ttyS0" "$sys/class/tty/ttyS1"
touch "$dev/"{ttyUSB0,ttyUSB10,ttyUSB2,ttyACM0,ttyS0,ttyS1,ttyS2,ttyUSBx,console}
echo 4 >"$sys/class/tty/ttyS0/type"
echo 0 >"$sys/class/tty/ttyS1/type"
expect_devices() {
  local what=$1 expected=$2 got
  got=$(_kavella_serial_devices "$dev" "$sys" | tr '\n' ' ')
  [[ ${got% } == "$expected" ]] || fail "$what: '${got% }', not '$expected'"
}
expect_devices "no by-id" "$dev/ttyUSB0 $dev/ttyUSB2 $dev/ttyUSB10 $dev/ttyACM0 $dev/ttyS0"
mkdir -p "$dev/serial/by-id"
ln -s ../../ttyUSB7 "$dev/serial/by-id/usb-left-behind"
expect_devices "by-id with a link that leads nowhere" \
  "$dev/ttyUSB0 $dev/ttyUSB2 $dev/ttyUSB10 $dev/ttyACM0 $dev/ttyS0"
ln -s ../../ttyUSB0 "$dev/serial/by-id/usb-FTDI_B-if00-port0"
ln -s ../../ttyUSB2 "$dev/serial/by-id/usb-FTDI_A-if00-port0"
expect_devices "by-id" "$dev/serial/by-id/usb-FTDI_A-if00-port0 $dev/serial/by-id/usb-FTDI_B-if00-port0"

[ "$failures" -eq 0 ]
