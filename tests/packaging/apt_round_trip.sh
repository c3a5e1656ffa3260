#!/usr/bin/env bash
# The Debian package as a user meets it, run by hand as root (it installs
# into the system, so no test runs it): installs the .deb with apt, starts
# the installed program on Xvfb and checks that its window has the icon, that
# with nothing configured it finds no board ("USB未接続") and that it finds two
# simulated boards when asked for them, purges the package and checks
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
# shellcheck source=../lib/program_on_xvfb.sh
source "$here/../lib/program_on_xvfb.sh"

if [[ $(id -u) -ne 0 ]]; then
  echo "apt_round_trip: run as root, it installs the package" >&2
  exit 1
fi
if dpkg-query -W dalvenix-test >/dev/null 2>&1; then
  echo "apt_round_trip: dalvenix-test is installed already; purge it first" >&2
  exit 1
fi

begin_program_test keep-going

# What the package may touch; the icon cache is rebuilt by its trigger.
system_files() {
  find /usr /etc /opt /var/lib/dpkg/info -xdev 2>/dev/null |
    grep -v '^/usr/share/icons/hicolor/icon-theme.cache$' | sort
}
system_files >"$work/before"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "apt_round_trip: FAIL: apt-get install" >&2; exit 1; }

check_installed_program "$wm_close_window" dalvenix-test

apt-get purge -y -q dalvenix-test >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log" >&2; fail "apt-get purge"; }
system_files >"$work/after"
left=$(diff "$work/before" "$work/after" || true)
[[ -z $left ]] || fail "the purge left the system changed:
$left"

end_program_test "installed, started with its icon, purged, nothing left behind"
