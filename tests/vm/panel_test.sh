#!/usr/bin/env bash
# The shipped program against the kernel's GPIO lines: a gpio-sim chip of 32
# lines laid out as two boards in a boards file, dalvenix-test on a private
# Xvfb display driven with xdotool as a user would, each line's level and
# pull read and set in sysfs. Runs as root in the VM of tests/vm/run.sh.
#
# Usage: panel_test.sh PROGRAM TOOLS-DIR   (PROGRAM: dalvenix-test as built or
#                                          installed; TOOLS-DIR: wm_close_window
#                                          and control_point)
set -euo pipefail

program=$1
tools=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/program_on_xvfb.sh
source "$here/../lib/program_on_xvfb.sh"
begin_program_test keep-going
# The emulated machine takes 6 to 8 s to show the window when idle.
program_window_seconds=60

config=/sys/kernel/config/gpio-sim
[[ -d $config ]] || fail "no gpio-sim in configfs: this test runs as root in tests/vm/run.sh's VM"

# The chip: 32 lines, labelled as a board's chip would be.
sim=$config/dalvenix-panel-$$
remove_chip() {
  if [[ -d $sim ]]; then
    echo 0 >"$sim/live"
    rmdir "$sim/bank0" "$sim"
  fi
}
end_test() {
  end_program_processes
  remove_chip
}
trap end_test EXIT
mkdir "$sim" "$sim/bank0"
echo 32 >"$sim/bank0/num_lines"
echo DALVENIX-PORTS >"$sim/bank0/label"
echo 1 >"$sim/live"
chip=$(cat "$sim/bank0/chip_name")
lines=/sys/devices/platform/$(cat "$sim/dev_name")/$chip

# The 8 lines from FIRST on as two hex digits, bit 0 on the first line.
levels() {
  local first=$1 bit value=0
  for ((bit = 0; bit < 8; bit++)); do
    value=$((value | $(cat "$lines/sim_gpio$((first + bit))/value") << bit))
  done
  printf '%02X' "$value"
}
# Pulls the 8 lines from FIRST on to the pattern VALUE.
pull() {
  local first=$1 value=$2 bit direction
  for ((bit = 0; bit < 8; bit++)); do
    direction=pull-down
    (((value >> bit) & 1)) && direction=pull-up
    echo "$direction" >"$lines/sim_gpio$((first + bit))/pull"
  done
}
expect_levels() {
  local first=$1 expected=$2 actual
  actual=$(levels "$first")
  [[ $actual == "$expected" ]] || fail "lines $first to $((first + 7)) are at $actual, expected $expected"
}
# The consumer the kernel reports for a line, empty when it is free.
consumer() { gpioinfo "$chip" | sed -n "s/^[[:space:]]*line[[:space:]]*$1:.*\"\([^\"]*\)\".*\(input\|output\).*/\1/p" | grep -v unused || true; }

cat >"$work/boards.conf" <<EOF
# Two boards on one chip.
[board]
chip = DALVENIX-PORTS
port0 = 0 1 2 3 4 5 6 7
port1 = 8 9 10 11 12 13 14 15

[board]
chip = $chip
port0 = 16 17 18 19 20 21 22 23
port1 = 24 25 26 27 28 29 30 31
EOF
export DALVENIX_BOARDS=$work/boards.conf

start_xvfb
read -ra find_at <<<"$("$tools/control_point" btnFind 0)"
read -ra inp0_at <<<"$("$tools/control_point" btnInp 0)"
read -ra inp1_at <<<"$("$tools/control_point" btnInp 1)"
read -ra out0_at <<<"$("$tools/control_point" BtnOut 0)"
read -ra out_dat0_at <<<"$("$tools/control_point" txtOutDat 0)"
read -ra out_dat1_at <<<"$("$tools/control_point" txtOutDat 1)"

echo "panel_test: two boards on a gpio-sim chip"
start_panel "$program"
click "${find_at[@]}"
wait_for_trace 2
[[ $(consumer 0) == dalvenix-test ]] || fail "line 0 is not held by dalvenix-test: $(gpioinfo "$chip" | head -3)"

# BtnOut(0) writes 5A and C3 to board 0's lines.
click "${out_dat0_at[@]}"
xdotool key ctrl+a
xdotool type 5a
click "${out_dat1_at[@]}"
xdotool key ctrl+a
xdotool type c3
click "${out0_at[@]}"
wait_for_trace 5
expect_levels 0 5A
expect_levels 8 C3
expect_levels 16 00

# btnInp(1) reads what the pulls set on board 1's lines.
pull 16 0x96
pull 24 0x69
click "${inp1_at[@]}"
wait_for_trace 8

# btnInp(0) reads back what board 0 drives; then the bar of column 0, two
# Tabs on, goes to level 3 and to its end, 12.
click "${inp0_at[@]}"
wait_for_trace 11
xdotool key Tab Tab Right Right Right
wait_for_trace 20
expect_levels 0 07
expect_levels 8 00
xdotool key End
wait_for_trace 23
expect_levels 0 FF
expect_levels 8 0F

"$tools/wm_close_window" "$window"
expect_exit 0
expect_trace \
  "dvn_find(0, 0, 0, 0) = 0" \
  "dvn_getdevs(0, 0, 0, 0) = 2" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_out(0, 90, 0, 0) = 0" \
  "dvn_out(1, 195, 0, 0) = 0" \
  "dvn_seldev(1, 0, 0, 0) = 0" \
  "dvn_inp(*, 0, 0, 0) = 0 -> 96" \
  "dvn_inp(*, 1, 0, 0) = 0 -> 69" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_inp(*, 0, 0, 0) = 0 -> 5A" \
  "dvn_inp(*, 1, 0, 0) = 0 -> C3" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_out(0, 1, 0, 0) = 0" \
  "dvn_out(1, 0, 0, 0) = 0" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_out(0, 3, 0, 0) = 0" \
  "dvn_out(1, 0, 0, 0) = 0" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_out(0, 7, 0, 0) = 0" \
  "dvn_out(1, 0, 0, 0) = 0" \
  "dvn_seldev(0, 0, 0, 0) = 0" \
  "dvn_out(0, 255, 0, 0) = 0" \
  "dvn_out(1, 15, 0, 0) = 0" \
  "dvn_free(0, 0, 0, 0) = 0"
[[ -z $(consumer 0) && -z $(consumer 31) ]] || fail "lines are still held after the window closed"

echo "panel_test: a line held by another program"
gpioset --mode=signal "$chip" 20=1 &
holder=$!
for ((tries = 0; tries < 100; tries++)); do
  [[ $(consumer 20) == gpioset ]] && break
  sleep 0.05
done
start_panel "$program"
click "${find_at[@]}"
wait_for_trace 2
"$tools/wm_close_window" "$window"
expect_exit 0
kill "$holder"
wait "$holder" 2>/dev/null || true
expect_trace "dvn_find(0, 0, 0, 0) = 0" "dvn_getdevs(0, 0, 0, 0) = 1" "dvn_free(0, 0, 0, 0) = 0"
grep -q "gpioset" "$work/err" || fail "the holder of line 20 is not named on the error stream"

echo "panel_test: no boards file and no simulation"
unset DALVENIX_BOARDS
mkdir "$work/config"
export XDG_CONFIG_HOME=$work/config
[[ ! -e /etc/dalvenix-test/boards.conf ]] || fail "this machine has /etc/dalvenix-test/boards.conf"
start_panel "$program"
click "${find_at[@]}"
box=$(wait_for_window "DALVENIX") || fail "no message box titled DALVENIX"
wait_for_trace 1
dismiss_box "$box"
"$tools/wm_close_window" "$window"
expect_exit 0
[[ $(head -n 1 "$work/trace.txt") =~ ^"dvn_find(0, 0, 0, 0) = "[1-9] ]] || fail "dvn_find found boards"
[[ $(wc -l <"$work/trace.txt") == 2 ]] || fail "more than dvn_find and dvn_free were called"

end_program_test "3 passed, 0 failed"
