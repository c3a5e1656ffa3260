#!/usr/bin/env bash
# The program as a screen reader meets it: dalvenix-test on a private Xvfb
# display and a private D-Bus session with its AT-SPI bus, read through
# AT-SPI (accessibility_bus_test.py) as Orca reads it.
#
# Usage: accessibility_bus_test.sh BIN-DIR   (holding dalvenix-test, libdalvenix.so)
set -euo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

# A session bus of its own, so that runs in parallel never meet.
if [[ -z ${DALVENIX_BUS_TEST_SESSION:-} ]]; then
  DALVENIX_BUS_TEST_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

# shellcheck source=../../scripts/xvfb.sh
source "$here/../../scripts/xvfb.sh"
work=$(mktemp -d)
cleanup() {
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb

# The AT-SPI bus launcher puts its socket in the runtime folder.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# Debian's Python, which python3-gi and gir1.2-atspi-2.0 install into.
/usr/bin/python3 "$here/accessibility_bus_test.py" "$bin/dalvenix-test" "$work"
