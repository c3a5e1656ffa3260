#!/usr/bin/env bash
# The program as shipped, natively on Wayland: dalvenix-test runs with
# QT_QPA_PLATFORM=wayland under a private headless sway, with no X server
# anywhere; wtype types into it as a user would, swaymsg reads its layout and
# closes it as the compositor's close binding does, and the stand-in
# library's trace shows what reached the library.
#
# Usage: wayland_program_test.sh BIN-DIR   (holding dalvenix-test and
#                                           libdalvenix.so)
# WAYLAND_CLOSE_RUNS sets how often each way of closing is repeated in the
# exit test (10 unless set).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/program_on_sway.sh
source "$here/../lib/program_on_sway.sh"
begin_sway_test "$1"
program=$work/bin/dalvenix-test
close_runs=${WAYLAND_CLOSE_RUNS:-10}
passed=0
pass() { passed=$((passed + 1)); }

# While a box is up: the program goes on and has called nothing more.
expect_waiting_for_box() {
  local lines=$1
  sleep 0.5
  kill -0 "$panel_pid" 2>/dev/null || fail "the program ended while the box was up"
  (($(trace_lines) == lines)) || fail "the library was called while the box was up"
}

# Waits until no window titled DALVENIX (a message box) is shown.
wait_for_box_gone() {
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    [[ -z $(sway_window DALVENIX) ]] && return 0
    sleep 0.1
  done
  fail "the box stayed open"
}

start_sway

echo "wayland_program_test: layout, no X11, the keyboard and a compositor close"
start_panel "$program"
read -r _ app_id width height _ <<<"$panel_window"
[[ $app_id == dalvenix-test ]] || fail "app_id is $app_id, expected dalvenix-test"
[[ "${width}x$height" == 351x195 ]] || fail "client size ${width}x$height, expected 351x195"
grep -q '/libqwayland' "/proc/$program_pid/maps" || fail "Qt's Wayland platform is not loaded"
! grep -q '/libqxcb' "/proc/$program_pid/maps" || fail "Qt's X11 platform is loaded"
! tr '\0' '\n' <"/proc/$program_pid/environ" | grep -q '^DISPLAY=' || fail "DISPLAY is set"
sleep 0.5
[[ ! -e $work/trace.txt ]] || fail "the library was called at start"
# The focus starts on btnFind(0); the tab order goes on with btnInp(0),
# BtnOut(0), hsbVol(0), txtOutDat(0).
type_keys -k space
wait_for_trace 2
type_keys -k Tab -k Tab -k Tab -k Tab -M ctrl a -m ctrl 5a -M shift -k Tab -k Tab -m shift -k space
wait_for_trace 5
type_keys -M shift -k Tab -m shift -k space
wait_for_trace 8
type_keys -k Tab -k Tab -k Right
wait_for_trace 11
compositor_close "DALVENIX TEST"
expect_exit 0
expect_trace \
  "dvn_find(0, 0, 0, 0) = 0" \
  "dvn_getdevs(0, 0, 0, 0) = 2" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_out(0, 90, 0, 0) = 0" \
  "dvn_out(1, 0, 0, 0) = 0" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_inp(*, 0, 0, 0) = 0 -> 5A" \
  "dvn_inp(*, 1, 0, 0) = 0 -> 00" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_out(0, 1, 0, 0) = 0" \
  "dvn_out(1, 0, 0, 0) = 0" \
  "dvn_free(0, 0, 0, 0) = 0"
pass

# A logout (SIGHUP or SIGTERM), a closed terminal (SIGHUP) and Ctrl+C
# (SIGINT) close the window as its close button does, also while a box is up.
for signal in TERM HUP INT; do
  echo "wayland_program_test: SIG$signal closes it"
  start_panel "$program"
  kill -s "$signal" "$panel_pid"
  expect_exit 0
  expect_trace "dvn_free(0, 0, 0, 0) = 0"
  pass

  echo "wayland_program_test: SIG$signal while a message box is up"
  devices=0 start_panel "$program"
  type_keys -k space
  wait_for_sway_window DALVENIX >/dev/null || fail "no message box titled DALVENIX"
  wait_for_trace 1
  kill -s "$signal" "$panel_pid"
  expect_waiting_for_box 1
  type_keys -k Return
  wait_for_box_gone
  expect_exit 0
  expect_trace "dvn_find(0, 0, 0, 0) = 1" "dvn_free(0, 0, 0, 0) = 0"
  pass
done

# The compositor's close while each kind of box is up: a message box waits
# for its answer and the window goes then, freeing the library once; the
# report of a failure waits too, and the program then ends with status 1.
echo "wayland_program_test: a compositor close while \"USB未接続\" is up"
devices=0 start_panel "$program"
type_keys -k space
wait_for_sway_window DALVENIX >/dev/null || fail "no message box titled DALVENIX"
wait_for_trace 1
compositor_close "DALVENIX TEST"
expect_waiting_for_box 1
type_keys -k Return
wait_for_box_gone
expect_exit 0
expect_trace "dvn_find(0, 0, 0, 0) = 1" "dvn_free(0, 0, 0, 0) = 0"
pass

echo "wayland_program_test: a compositor close while an out-of-range message is up"
start_panel "$program"
type_keys -k Tab -k Tab -k Tab -k Tab -M ctrl a -m ctrl 123456789 -M shift -k Tab -k Tab -m shift \
  -k space
wait_for_sway_window DALVENIX >/dev/null || fail "no message box titled DALVENIX"
wait_for_trace 1
compositor_close "DALVENIX TEST"
expect_waiting_for_box 1
type_keys -k Return
wait_for_box_gone
expect_exit 0
expect_trace "dvn_seldev(0, 0, 0, 0) = 0" "dvn_free(0, 0, 0, 0) = 0"
pass

echo "wayland_program_test: a compositor close while a failure's report is up"
start_panel "$work/alone/dalvenix-test"
type_keys -k space
wait_for_sway_window DALVENIX >/dev/null || fail "no report box titled DALVENIX"
compositor_close "DALVENIX TEST"
sleep 0.5
kill -0 "$panel_pid" 2>/dev/null || fail "the program ended while the report was up"
type_keys -k Return
expect_exit 1
grep -q "cannot load libdalvenix.so" "$work/err" || fail "the report does not name the library"
[[ ! -e $work/trace.txt ]] || fail "a library was called"
pass

echo "wayland_program_test: client-side decorations keep the client area"
start_panel "$program"
sway_msg '[app_id="dalvenix-test"] border csd' >/dev/null
for ((tries = 0; tries < 50; tries++)); do
  read -r _ _ width height border <<<"$(sway_window "DALVENIX TEST")"
  [[ $border == csd ]] && ((height > 195)) && break
  sleep 0.1
done
# The title bar Qt draws now is added to the client area, not taken from it.
[[ $border == csd ]] || fail "the border is $border, expected csd"
((width >= 351 && height > 195)) ||
  fail "with client-side decorations the window is ${width}x$height: the client area is cut"
compositor_close "DALVENIX TEST"
expect_exit 0
expect_trace "dvn_free(0, 0, 0, 0) = 0"
pass

# Once the window has closed and the library is freed, nothing keeps the
# program: each close ends it within expect_exit's 10 seconds, with one
# dvn_free. Qt's Wayland display could hang in its teardown, most often with
# no session bus.
for bus in none session; do
  launcher=()
  [[ $bus == session ]] && launcher=(dbus-run-session --)
  for way in compositor signal; do
    echo "wayland_program_test: closed by the $way $close_runs times, session bus: $bus"
    for ((run = 0; run < close_runs; run++)); do
      start_panel "${launcher[@]}" "$program" || continue
      if [[ $way == compositor ]]; then
        compositor_close "DALVENIX TEST"
      else
        kill -s TERM "$program_pid"
      fi
      expect_exit 0
      expect_trace "dvn_free(0, 0, 0, 0) = 0"
    done
    pass
  done
done

# Qt's Wayland platform ends the program with _exit(1) from its own event
# thread when the compositor goes: the program ends, with no hook that could
# free the library (the system closes its files and device lines).
echo "wayland_program_test: the compositor goes while the program runs"
start_panel "$program"
kill -KILL "$sway_pid"
wait "$sway_pid" 2>/dev/null || true
sway_pid=
expect_exit 1
grep -q "Wayland connection broke" "$work/err" || fail "Qt did not say that the connection broke"
pass

end_program_test "$passed passed, 0 failed"
