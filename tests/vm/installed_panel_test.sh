#!/usr/bin/env bash
# The installed program against the kernel's GPIO lines: this build installed
# with `cmake --install` (as the packages install it) into BUILD-DIR/vm-prefix,
# then driven in the VM by panel_test.sh through <prefix>/bin/dalvenix-test.
# The status is run.sh's: 77 where the VM cannot be had.
#
# Usage: installed_panel_test.sh BUILD-DIR TOOLS-DIR CACHE-DIR
set -euo pipefail

build=$(cd "$1" && pwd)
tools=$2
cache=$3
here=$(cd "$(dirname "$0")" && pwd)
# In the build tree, which the VM sees; its /tmp is its own.
prefix=$build/vm-prefix
rm -rf "$prefix"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$build/vm-prefix.log" 2>&1 || {
  cat "$build/vm-prefix.log" >&2
  echo "installed_panel_test: FAIL: cmake --install failed" >&2
  exit 1
}
bash "$here/run.sh" "$cache" --timeout 400 -- \
  bash "$here/panel_test.sh" "$prefix/bin/dalvenix-test" "$tools"
