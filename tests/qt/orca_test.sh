#!/usr/bin/env bash
# The program with a real screen reader: dalvenix-test and Orca on a private
# Xvfb display and a private D-Bus session with its AT-SPI bus, Orca speaking
# through speech-dispatcher into a file (orca_test.py drives and checks it).
#
# Usage: orca_test.sh BIN-DIR   (holding dalvenix-test, libdalvenix.so)
# Exits 77 when Orca cannot start here at all.
set -euo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v orca >/dev/null || ! command -v speech-dispatcher >/dev/null; then
  echo "SKIPPED: orca or speech-dispatcher is not installed (bash scripts/setup.sh installs them)"
  exit 77
fi

# Orca refuses to start while another Orca of the same user runs: a process
# namespace of its own, where root may have one, lets runs in parallel (and a
# screen reader of the machine's own) be; everything started in it ends with
# it. Elsewhere CTest runs the test on its own (RESOURCE_LOCK).
if [[ -z ${DALVENIX_ORCA_TEST_NAMESPACE:-} ]] && unshare --pid --fork --mount-proc true 2>/dev/null; then
  DALVENIX_ORCA_TEST_NAMESPACE=1 exec unshare --pid --fork --mount-proc bash "$0" "$@"
fi

# A session bus of its own, so that runs in parallel never meet.
if [[ -z ${DALVENIX_ORCA_TEST_SESSION:-} ]]; then
  DALVENIX_ORCA_TEST_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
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

# The AT-SPI bus launcher and speech-dispatcher put their sockets in the
# runtime folder.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# Debian's Python, which python3-gi and gir1.2-atspi-2.0 install into.
/usr/bin/python3 "$here/orca_test.py" "$bin/dalvenix-test" "$work" "$here/../data/spoken.tsv"
