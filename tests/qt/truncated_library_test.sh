#!/usr/bin/env bash
# The program with a truncated libdalvenix.so beside it, as an interrupted
# copy leaves it: the library is passed over, not loaded, and the first call
# ends in the fatal report naming it and status 1, never in a crash.
#
# Usage: truncated_library_test.sh BIN-DIR   (holding dalvenix-test and libdalvenix.so)
set -euo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/program_on_xvfb.sh
source "$here/../lib/program_on_xvfb.sh"
begin_program_test

# A count as the report writes it: 4,096.
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

# Runs the program with the library's first $1 bytes beside it and clicks
# Btn Find, its first call.
run_with_library_start() {
  local size=$1 box
  echo "truncated_library_test: the library's first $size bytes beside the program"
  rm -rf "$work/panel"
  mkdir "$work/panel"
  cp "$bin/dalvenix-test" "$work/panel/"
  head -c "$size" "$bin/libdalvenix.so" >"$work/panel/libdalvenix.so"
  start_panel "$work/panel/dalvenix-test"
  click 128 32
  box=$(wait_for_window "DALVENIX") || fail "no report box titled DALVENIX"
  xdotool windowfocus --sync "$box" key Return
  expect_exit 1
  grep -qF "cannot load libdalvenix.so" "$work/err" || fail "the report does not name the library"
  grep -qF "$work/panel/libdalvenix.so is cut short: it has $(grouped "$size") of the " \
    "$work/err" || fail "the report does not say the library is cut short"
  [[ ! -e $work/trace.txt ]] || fail "a library was called"
}

start_xvfb
run_with_library_start 4096
# Then half of what its headers describe, as the report gave it.
described=$(sed -n 's/.* of the \([0-9,]*\) bytes its headers describe.*/\1/p' "$work/err" | tr -d ,)
[[ -n $described ]] || fail "the report gives no size"
run_with_library_start $((described / 2))
echo "truncated_library_test: 2 passed, 0 failed"
