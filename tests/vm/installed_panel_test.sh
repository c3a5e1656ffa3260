#!/usr/bin/env bash
# The installed program against the kernel's GPIO lines: this build installed
# with `cmake --install` (as the packages install it) into a scratch prefix
# in the VM, then driven by panel_test.sh through <prefix>/bin/dalvenix-test.
# Runs as root in the VM of tests/vm/run.sh.
#
# Usage: installed_panel_test.sh BUILD-DIR TOOLS-DIR
set -euo pipefail

build=$1
tools=$2
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
  cat "$prefix.log" >&2
  echo "installed_panel_test: FAIL: cmake --install failed" >&2
  exit 1
}
bash "$here/panel_test.sh" "$prefix/bin/dalvenix-test" "$tools"
