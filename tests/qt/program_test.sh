#!/usr/bin/env bash
# The program as shipped: dalvenix-test runs as its own process on a private
# Xvfb display, xdotool clicks and types into it as a user would, and the
# stand-in library's trace shows what reached the library.
#
# Usage: program_test.sh BIN-DIR   (holding dalvenix-test, libdalvenix.so,
#                                   wm_close_window, control_point)
set -euo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/program_on_xvfb.sh
source "$here/../lib/program_on_xvfb.sh"
begin_program_test
# Two simulated boards, unless a case says otherwise.
export DALVENIX_SIM_DEVICES=2

# With the "USB未接続" box up: the program goes on and has called nothing more.
expect_waiting_for_box() {
  sleep 0.5
  kill -0 "$panel_pid" 2>/dev/null || fail "the program ended while the message box was up"
  (($(trace_lines) == 1)) || fail "the library was called while the message box was up"
}

start_xvfb

# Where a user aims at each control: its centre in the control table.
read -ra find_at <<<"$("$bin/control_point" btnFind 0)"
read -ra inp0_at <<<"$("$bin/control_point" btnInp 0)"
read -ra out0_at <<<"$("$bin/control_point" BtnOut 0)"
read -ra out_dat0_at <<<"$("$bin/control_point" txtOutDat 0)"

echo "program_test: a session with the stand-in library"
start_panel "$bin/dalvenix-test"
geometry=$(xdotool getwindowgeometry "$window")
[[ $geometry == *"Geometry: 351x195"* ]] || fail "window geometry: $geometry"
class=$(xprop -id "$window" WM_CLASS)
[[ $class == *'"DALVENIX"'* ]] || fail "the application is not named DALVENIX: $class"
sleep 0.5
[[ ! -e $work/trace.txt ]] || fail "the library was called at start"

click "${find_at[@]}"
wait_for_trace 2
click "${out_dat0_at[@]}"
xdotool key ctrl+a
xdotool type 5a
click "${out0_at[@]}"
wait_for_trace 5
click "${inp0_at[@]}"
wait_for_trace 8
# The focus is on btnInp(0) now: two Tabs reach hsbVol(0), Right moves it by 1.
xdotool key Tab Tab Right
wait_for_trace 11
"$bin/wm_close_window" "$window"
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

echo "program_test: opened and closed at once"
start_panel "$bin/dalvenix-test"
"$bin/wm_close_window" "$window"
expect_exit 0
expect_trace "dvn_free(0, 0, 0, 0) = 0"

echo "program_test: no board attached"
export DALVENIX_SIM_DEVICES=0
start_panel "$bin/dalvenix-test"
click "${find_at[@]}"
box=$(wait_for_window "DALVENIX") || fail "no message box titled DALVENIX"
wait_for_trace 1
dismiss_box "$box"
"$bin/wm_close_window" "$window"
expect_exit 0
expect_trace "dvn_find(0, 0, 0, 0) = 1" "dvn_free(0, 0, 0, 0) = 0"
export DALVENIX_SIM_DEVICES=2

echo "program_test: closed while a message box is up"
export DALVENIX_SIM_DEVICES=0
start_panel "$bin/dalvenix-test"
click "${find_at[@]}"
box=$(wait_for_window "DALVENIX") || fail "no message box titled DALVENIX"
wait_for_trace 1
"$bin/wm_close_window" "$window"
expect_waiting_for_box
dismiss_box "$box"
expect_exit 0
expect_trace "dvn_find(0, 0, 0, 0) = 1" "dvn_free(0, 0, 0, 0) = 0"
export DALVENIX_SIM_DEVICES=2

# A logout (SIGHUP or SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT)
# close the window as its close button does. A script's background commands
# start with SIGINT ignored: env gives the program the default handling back.
for signal in TERM HUP INT; do
  echo "program_test: SIG$signal closes it"
  start_panel env --default-signal=INT "$bin/dalvenix-test"
  kill -s "$signal" "$panel_pid"
  expect_exit 0
  expect_trace "dvn_free(0, 0, 0, 0) = 0"

  echo "program_test: SIG$signal while a message box is up"
  export DALVENIX_SIM_DEVICES=0
  start_panel env --default-signal=INT "$bin/dalvenix-test"
  click "${find_at[@]}"
  box=$(wait_for_window "DALVENIX") || fail "no message box titled DALVENIX"
  wait_for_trace 1
  kill -s "$signal" "$panel_pid"
  expect_waiting_for_box
  dismiss_box "$box"
  expect_exit 0
  expect_trace "dvn_find(0, 0, 0, 0) = 1" "dvn_free(0, 0, 0, 0) = 0"
  export DALVENIX_SIM_DEVICES=2
done

echo "program_test: no library beside the program"
mkdir "$work/alone"
cp "$bin/dalvenix-test" "$work/alone/"
start_panel "$work/alone/dalvenix-test"
"$bin/wm_close_window" "$window"
box=$(wait_for_window "DALVENIX") || fail "no report box titled DALVENIX"
grep -q "cannot load libdalvenix.so" "$work/err" || fail "the report does not name the library"
xdotool windowfocus --sync "$box" key Return
expect_exit 1
[[ ! -e $work/trace.txt ]] || fail "a library was called"

# A logout sends SIGTERM and then SIGHUP a few milliseconds later; a flood of
# signals is no different. Once the program is ending, the signals that follow
# change nothing: it frees the library once and ends with status 0. Each gap
# runs several times, since the signal must meet the program at each point of
# its way out.
signal_runs=5
signal_cases=0
for gap in 0 0.001 0.005 0.015; do
  echo "program_test: SIGTERM, then SIGHUP ${gap}s later, $signal_runs times"
  for ((run = 0; run < signal_runs; run++)); do
    start_panel "$bin/dalvenix-test"
    kill -s TERM "$panel_pid"
    [[ $gap == 0 ]] || sleep "$gap"
    kill -s HUP "$panel_pid" 2>/dev/null || true
    expect_exit 0
    expect_trace "dvn_free(0, 0, 0, 0) = 0"
  done
  signal_cases=$((signal_cases + 1))
done

echo "program_test: a flood of 50 signals"
start_panel env --default-signal=INT "$bin/dalvenix-test"
flood=(TERM HUP INT)
for ((sent = 0; sent < 50; sent++)); do
  kill -s "${flood[sent % 3]}" "$panel_pid" 2>/dev/null || true
done
expect_exit 0
expect_trace "dvn_free(0, 0, 0, 0) = 0"

# A signal is the session's close: when it meets a library failure, nobody is
# there to answer a box, so the report goes to the error stream only.
for signal in TERM HUP; do
  echo "program_test: SIG$signal with no library: the report on the error stream, no box"
  start_panel "$work/alone/dalvenix-test"
  kill -s "$signal" "$panel_pid"
  expect_exit 1
  grep -q "cannot load libdalvenix.so" "$work/err" || fail "the report is not on the error stream"
  [[ ! -e $work/trace.txt ]] || fail "a library was called"
done

echo "program_test: the error stream is a pipe whose reader has gone"
mkfifo "$work/stderr.fifo"
# A reader for as long as the write end is opened, then none.
exec {fifo_reader}<>"$work/stderr.fifo"
exec {fifo_writer}>"$work/stderr.fifo"
exec {fifo_reader}<&-
rm -f "$work/trace.txt" "$work/err"
DALVENIX_SIM_TRACE="$work/trace.txt" "$work/alone/dalvenix-test" >"$work/out" 2>&"$fifo_writer" &
panel_pid=$!
exec {fifo_writer}>&-
window=$(wait_for_window "DALVENIX TEST") || fail "no window titled DALVENIX TEST"
"$bin/wm_close_window" "$window"
box=$(wait_for_window "DALVENIX") || fail "no report box: the failed write ended the program"
xdotool windowfocus --sync "$box" key Return
expect_exit 1

echo "program_test: the stand-in's trace is a FIFO that nobody reads"
mkfifo "$work/trace.fifo"
start_panel env DALVENIX_SIM_TRACE="$work/trace.fifo" "$bin/dalvenix-test"
click "${find_at[@]}"
click "${inp0_at[@]}"
kill -s TERM "$panel_pid"
expect_exit 0
said=$(grep -c "cannot write the trace file" "$work/err" || true)
[[ $said == 1 ]] || fail "the unreadable trace is reported $said times, expected once"

echo "program_test: $((11 + signal_cases + 6)) passed, 0 failed"
