# shellcheck shell=bash
# Sourced by the scripts that run the shipped program as its own process on
# a private Xvfb display: tests/qt/program_test.sh and
# truncated_library_test.sh, tests/packaging/install_test.sh and
# apt_round_trip.sh. Brings in scripts/xvfb.sh (start_xvfb, wait_for_window).
#
# begin_program_test [keep-going] makes $work, a scratch folder, and sees
# that the program, Xvfb and the folder are gone when the script ends. fail
# MESSAGE says what failed, followed by the stand-in's trace and the
# program's error stream where there are any, and ends the script with
# status 1; after keep-going it counts the failure in $failures and the
# script goes on, until end_program_test SUMMARY ends it.

# shellcheck source=../../scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

begin_program_test() {
  program_test_name=$(basename "$0" .sh)
  program_test_keeps_going=${1:-}
  failures=0
  panel_pid=
  work=$(mktemp -d)
  trap end_program_processes EXIT
}

end_program_processes() {
  if [[ -n $panel_pid ]]; then kill "$panel_pid" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$work"
}

fail() {
  echo "$program_test_name: FAIL: $*" >&2
  if [[ -s $work/trace.txt ]]; then
    echo "--- the stand-in's trace" >&2
    cat "$work/trace.txt" >&2
  fi
  if [[ -s $work/err ]]; then
    echo "--- the program's error stream" >&2
    cat "$work/err" >&2
  fi
  failures=$((failures + 1))
  [[ $program_test_keeps_going == keep-going ]] || exit 1
}

# Ends the script: status 1 after any failure, else SUMMARY and status 0.
end_program_test() {
  if ((failures > 0)); then
    echo "$program_test_name: $failures failed" >&2
    exit 1
  fi
  echo "$program_test_name: $1"
}

# Starts the program (the command given) with the stand-in's trace in
# $work/trace.txt and its error stream in $work/err, and sets $window to its
# window; fails if none is shown within $program_window_seconds (20 unless
# the script sets it).
start_panel() {
  rm -f "$work/trace.txt" "$work/err"
  DALVENIX_SIM_TRACE="$work/trace.txt" "$@" >"$work/out" 2>"$work/err" &
  panel_pid=$!
  window=$(wait_for_window "DALVENIX TEST" "${program_window_seconds:-20}") || {
    window=
    fail "no window titled DALVENIX TEST"
    return 1
  }
}

# Clicks at a point of the window's client area, in pixels.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

trace_lines() { if [[ -f $work/trace.txt ]]; then wc -l <"$work/trace.txt"; else echo 0; fi; }

# Waits until the trace has at least this many lines.
wait_for_trace() {
  local count=$1 tries
  for ((tries = 0; tries < 100; tries++)); do
    (($(trace_lines) >= count)) && return 0
    sleep 0.05
  done
  fail "the trace has $(trace_lines) lines, expected $count"
}

# Waits for the program to end and checks its status. A program that has not
# ended within 10 seconds (one that waits on a box, or hangs) fails the test.
expect_exit() {
  local expected=$1 status=0 tries
  for ((tries = 0; tries < 200; tries++)); do
    kill -0 "$panel_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$panel_pid" 2>/dev/null; then
    kill -KILL "$panel_pid" 2>/dev/null || true
    wait "$panel_pid" 2>/dev/null || true
    panel_pid=
    fail "the program did not end, expected status $expected"
  else
    wait "$panel_pid" || status=$?
    panel_pid=
    [[ $status -eq $expected ]] || fail "the program ended with status $status, expected $expected"
  fi
}

# Answers the message box with Return and waits until it has gone.
dismiss_box() {
  local tries
  xdotool windowfocus --sync "$1" key Return
  for ((tries = 0; tries < 100; tries++)); do
    xdotool search --onlyvisible --name '^DALVENIX$' >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "the message box stayed open"
}

# The trace is exactly these lines.
expect_trace() {
  local expected actual
  expected=$(printf '%s\n' "$@")
  actual=$(cat "$work/trace.txt" 2>/dev/null || true)
  [[ $actual == "$expected" ]] || fail "trace differs; expected:
$expected"
}

# check_installed_program WM-CLOSE-WINDOW PROGRAM: the installed program,
# started from / on Xvfb: its window has its icon for the window manager.
# With nothing configured (no boards file, no simulation) btnFind(0) finds no
# board and the "USB未接続" box comes up; with DALVENIX_SIM_DEVICES=2 the
# library installed beside it finds two simulated boards. A boards file in
# /etc/dalvenix-test on this machine is reported as a failure: it would take
# part. control_point is taken from the folder of WM-CLOSE-WINDOW.
check_installed_program() {
  local wm_close_window=$1 program=$2 icon find_at box
  read -ra find_at <<<"$("$(dirname "$wm_close_window")/control_point" btnFind 0)"
  [[ ! -e /etc/dalvenix-test/boards.conf ]] ||
    fail "this machine has /etc/dalvenix-test/boards.conf; the check needs none"
  mkdir -p "$work/empty-config"
  start_xvfb
  cd /
  start_panel env -u DALVENIX_SIM_DEVICES -u DALVENIX_BOARDS XDG_CONFIG_HOME="$work/empty-config" \
    "$program" || return 0
  icon=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null | head -c 200 || true)
  [[ $icon == *"Icon ("* ]] || fail "the installed program's window has no icon: $icon"
  click "${find_at[@]}"
  if box=$(wait_for_window "DALVENIX"); then
    wait_for_trace 1
    dismiss_box "$box"
  else
    fail "nothing configured, yet no \"USB未接続\" box came up"
  fi
  "$wm_close_window" "$window"
  expect_exit 0
  expect_trace "dvn_find(0, 0, 0, 0) = 1" "dvn_free(0, 0, 0, 0) = 0"

  start_panel env DALVENIX_SIM_DEVICES=2 "$program" || return 0
  click "${find_at[@]}"
  wait_for_trace 2
  "$wm_close_window" "$window"
  expect_exit 0
  expect_trace "dvn_find(0, 0, 0, 0) = 0" "dvn_getdevs(0, 0, 0, 0) = 2" "dvn_free(0, 0, 0, 0) = 0"
}
