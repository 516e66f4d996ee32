#!/usr/bin/env bash
# package_test.sh SOURCE_DIR: builds the Debian package from the sources as `./dev package`
# does, unpacks it into a temporary root and runs what it installed as a user would: the
# version, the usage, an upload from the unpacked simulator, info on the dump file, the same
# file downloaded back, and the manual pages. Exit 77 (skipped) where the packaging tools are
# not installed.
set -euo pipefail
source_dir=$(cd "$1" && pwd)

for tool in dpkg-buildpackage dh dpkg-deb man git; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: the package is not built" >&2
    exit 77
  fi
done

work=$(mktemp -d)
simulator=
trap 'if [ -n "$simulator" ]; then kill "$simulator" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The sources as they stand, new files included, without the build trees.
mkdir "$work/kavella"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  tar -C "$source_dir" --null -T - --ignore-failed-read -cf - | tar -xf - -C "$work/kavella"
if ! (cd "$work/kavella" &&
  DEB_BUILD_OPTIONS="nocheck noautodbgsym parallel=$(nproc)" dpkg-buildpackage -b -uc -us \
    >"$work/build.log" 2>&1); then
  tail -n 40 "$work/build.log" >&2
  fail "dpkg-buildpackage"
fi
packages=("$work"/kavella_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "not one package: ${packages[*]}"
package=${packages[0]}
version=$(dpkg-deb -f "$package" Version)
[ "$(basename "$package")" = "kavella_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package named $(basename "$package")"
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$work"/kavella_*.changes >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
fi

# What the tools worked out from the binaries: the terminal library among them.
depends=$(dpkg-deb -f "$package" Depends)
[[ $depends == *libncursesw6* && $depends == *libc6* ]] || fail "Depends: $depends"

root=$work/root
dpkg-deb -x "$package" "$root"
for file in usr/bin/kavella usr/bin/kavella-sim usr/share/man/man1/kavella.1.gz \
  usr/share/man/man1/kavella-sim.1.gz usr/share/bash-completion/completions/kavella \
  usr/share/zsh/vendor-completions/_kavella usr/share/doc/kavella/README.Debian \
  usr/share/doc/kavella/copyright; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done

# A user of their own: no configuration yet, no port named by the environment.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
unset KAVELLA_COM1 KAVELLA_COM2 KAVELLA_COM3 KAVELLA_COM4 KAVELLA_TRACE
mkdir -p "$HOME"
cd "$HOME"
kavella=$root/usr/bin/kavella

[ "$("$kavella" --version)" = "Kavella $version" ] || fail "kavella --version"
usage=$("$kavella" --help)
[[ $usage == *"  $XDG_CONFIG_HOME/kavella/KAVELLA.CFG (none yet)"* ]] ||
  fail "kavella --help does not name the configuration file of an installed program: $usage"

# Starts the unpacked simulator with the arguments and reads its device into $device.
start_simulator() {
  rm -f "$work/device"
  mkfifo "$work/device"
  "$root/usr/bin/kavella-sim" --unpaced --answer-timeout 10 --reply-timeout 10 "$@" \
    >"$work/device" 2>"$work/simulator.log" &
  simulator=$!
  exec 3<"$work/device"
  read -r device <&3 || fail "kavella-sim did not start: $(cat "$work/simulator.log")"
}

# Collects the simulator's report and exit code; fails unless its job completed.
finish_simulator() {
  local report
  report=$(cat <&3)
  exec 3<&-
  wait "$simulator" || fail "kavella-sim: $report $(cat "$work/simulator.log")"
  simulator=
}

start_simulator --job 996 --records 20
"$kavella" upload --port "$device" --wait 30 --quiet shop.DMP || fail "kavella upload: $?"
finish_simulator

info=$("$kavella" info shop.DMP) || fail "kavella info: $info"
[[ $info == *"records: 20"* && $info == *"problems: none"* ]] || fail "kavella info: $info"

start_simulator --job 998 --out received.DMP
"$kavella" download --port "$device" --wait 30 --quiet shop.DMP || fail "kavella download: $?"
finish_simulator
"$kavella" diff shop.DMP received.DMP >/dev/null || fail "the register did not get shop.DMP"

# The pages as man lays them out, without a warning.
for page in kavella kavella-sim; do
  text=$(MANPAGER=cat MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err") ||
    fail "man -l $page.1.gz"
  [ ! -s "$work/man.err" ] || fail "man -l $page.1.gz: $(cat "$work/man.err")"
  [[ $text == *NAME*"$page - "* ]] || fail "man -l $page.1.gz has no NAME: $text"
done
echo "kavella $version: package, programs and pages as installed"
