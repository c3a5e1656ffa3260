#!/usr/bin/env bash
# The Debian package as a user meets it, run by hand as root (it installs
# into the system, so no test runs it): installs the .deb with apt, starts
# the installed program on Xvfb and checks that its window has the icon and
# that it finds the stand-in's two boards, purges the package and checks
# that nothing it put down is left behind.
#
# Usage: apt_round_trip.sh PACKAGE.deb WM-CLOSE-WINDOW
#   e.g. after cpack --preset linux:
#   bash tests/packaging/apt_round_trip.sh build/packages/dalvenix-test_1.00-1_amd64.deb \
#        build/linux/bin/wm_close_window
set -euo pipefail

deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
wm_close_window=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/xvfb.sh
source "$here/../../scripts/xvfb.sh"

if [[ $(id -u) -ne 0 ]]; then
  echo "apt_round_trip: run as root, it installs the package" >&2
  exit 1
fi
if dpkg-query -W dalvenix-test >/dev/null 2>&1; then
  echo "apt_round_trip: dalvenix-test is installed already; purge it first" >&2
  exit 1
fi

work=$(mktemp -d)
panel_pid=
cleanup() {
  [[ -n $panel_pid ]] && kill "$panel_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "apt_round_trip: FAIL: $*" >&2
  failures=$((failures + 1))
}

# What the package may touch; the icon cache is rebuilt by its trigger.
system_files() {
  find /usr /etc /opt /var/lib/dpkg/info -xdev 2>/dev/null |
    grep -v '^/usr/share/icons/hicolor/icon-theme.cache$' | sort
}
system_files >"$work/before"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "apt_round_trip: FAIL: apt-get install" >&2; exit 1; }

start_xvfb
cd /
DALVENIX_SIM_TRACE=$work/trace.txt dalvenix-test 2>"$work/err" &
panel_pid=$!
if window=$(wait_for_window "DALVENIX TEST"); then
  icon=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | head -c 200 || true)
  [[ $icon == *"Icon ("* ]] || fail "the window has no icon"
  xdotool mousemove --window "$window" 128 32 click 1
  for ((tries = 0; tries < 100; tries++)); do
    [[ -f $work/trace.txt ]] && (($(wc -l <"$work/trace.txt") >= 2)) && break
    sleep 0.05
  done
  "$wm_close_window" "$window"
  status=0
  wait "$panel_pid" || status=$?
  panel_pid=
  ((status == 0)) || fail "the program ended with status $status"
  grep -qx 'dvn_getdevs(0, 0, 0, 0) = 2' "$work/trace.txt" ||
    fail "the program did not find the stand-in's two boards: $(cat "$work/trace.txt" "$work/err")"
else
  fail "the installed program showed no window: $(cat "$work/err")"
fi

apt-get purge -y -q dalvenix-test >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log" >&2; fail "apt-get purge"; }
system_files >"$work/after"
left=$(diff "$work/before" "$work/after" || true)
[[ -z $left ]] || fail "the purge left the system changed:
$left"

if ((failures > 0)); then
  echo "apt_round_trip: $failures failed" >&2
  exit 1
fi
echo "apt_round_trip: installed, started with its icon, purged, nothing left behind"
