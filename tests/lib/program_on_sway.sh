# shellcheck shell=bash
# Sourced by the scripts that run the shipped program natively on Wayland:
# tests/qt/wayland_program_test.sh. Brings in program_on_xvfb.sh for fail,
# expect_exit, expect_trace, wait_for_trace and end_program_test.
#
# begin_sway_test BIN-DIR makes $work, a scratch folder holding a copy of the
# program and its library (so that the test user can run them wherever the
# build tree lies and whoever owns it), and sees that the program, sway and
# the folder are gone when the script ends. start_sway runs a private
# headless sway; start_panel COMMAND... starts the program on it.
#
# sway refuses to run as root. As root, sway and the program run as the
# unprivileged user dalvenix-test-user (made here when absent) through
# setpriv, which executes the command in place: $panel_pid is the program's
# own process. Everything runs with a clean environment: no DISPLAY, no
# session bus unless a test starts one, XDG_RUNTIME_DIR of its own.

# shellcheck source=program_on_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/program_on_xvfb.sh"
sway_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sway_user=dalvenix-test-user

begin_sway_test() {
  begin_program_test keep-going
  trap end_sway_processes EXIT
  sway_pid=
  chmod 755 "$work"
  if [[ $(id -u) -eq 0 ]]; then
    id -u "$sway_user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --shell /usr/sbin/nologin "$sway_user"
    chown "$sway_user" "$work"
  fi
  mkdir "$work/bin" "$work/alone"
  cp "$1/dalvenix-test" "$1/libdalvenix.so" "$work/bin/"
  cp "$1/dalvenix-test" "$work/alone/"
  runtime=$work/runtime
  set_as_user
  as_test_user mkdir -m 700 "$runtime"
}

end_sway_processes() {
  stop_sway
  end_program_processes
}

# Sets $as_user to the command that runs a command as the test user (as
# ourselves when not root) with a clean environment: the variables given
# after it, as env takes them, and the default handling of SIGINT, which a
# script's background commands lose. Started in the background as a simple
# command, "${as_user[@]}" ... & makes $! the pid of the command itself.
set_as_user() {
  local name value
  as_user=(env -i --default-signal=INT PATH=/usr/local/bin:/usr/bin:/bin HOME="$work"
    XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8)
  # A sanitizer build's options go along; a suppressions file, which the
  # test user may not be able to read where it lies, as a copy in $work.
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    value=${!name:-}
    [[ -n $value ]] || continue
    if [[ $value =~ suppressions=([^:]+) ]]; then
      cp "${BASH_REMATCH[1]}" "$work/$name.supp"
      value=${value/"${BASH_REMATCH[1]}"/"$work/$name.supp"}
    fi
    as_user+=("$name=$value")
  done
  if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid="$(id -u "$sway_user")" --regid="$(id -g "$sway_user")"
      --init-groups "${as_user[@]}")
  fi
}

as_test_user() { "${as_user[@]}" "$@"; }

# A private headless sway: one 1024x768 output at scale 1, no Xwayland, the
# panel's window floating (so that its size is its own). Sets
# $wayland_display and $swaysock.
start_sway() {
  local tries socket
  cat >"$work/sway.conf" <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 1024x768 scale 1
for_window [app_id="dalvenix-test"] floating enable
CONFIG
  "${as_user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  wayland_display=
  swaysock=
  for ((tries = 0; tries < 300; tries++)); do
    for socket in "$runtime"/wayland-*; do
      [[ -S $socket ]] && wayland_display=$(basename "$socket")
    done
    for socket in "$runtime"/sway-ipc.*.sock; do
      [[ -S $socket ]] && swaysock=$socket
    done
    [[ -n $wayland_display && -n $swaysock ]] && return 0
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "sway did not start: $(tail -n 5 "$work/sway.log")"
  exit 1
}

stop_sway() {
  if [[ -n ${sway_pid:-} ]]; then
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=
  fi
}

sway_msg() { as_test_user SWAYSOCK="$swaysock" swaymsg "$@"; }

# "PID APP-ID WIDTH HEIGHT BORDER" of each window with exactly this title.
sway_window() { sway_msg -t get_tree | python3 "$sway_lib/sway_tree.py" "$1"; }

# Waits until a window with exactly this title is shown and prints its line.
wait_for_sway_window() {
  local title=$1 tries line
  for ((tries = 0; tries < 200; tries++)); do
    line=$(sway_window "$title" | head -n 1)
    if [[ -n $line ]]; then
      echo "$line"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Starts the program (the command given, run as the test user) natively on
# Wayland with the stand-in's trace in $work/trace.txt, its error stream in
# $work/err and $devices boards (2 unless set); sets $panel_window to its
# window's line (see sway_window) and $program_pid to the program's own pid.
start_panel() {
  rm -f "$work/trace.txt" "$work/err"
  "${as_user[@]}" WAYLAND_DISPLAY="$wayland_display" QT_QPA_PLATFORM=wayland \
    DALVENIX_SIM_DEVICES="${devices:-2}" DALVENIX_SIM_TRACE="$work/trace.txt" \
    "$@" >"$work/out" 2>"$work/err" &
  panel_pid=$!
  panel_window=$(wait_for_sway_window "DALVENIX TEST") || {
    fail "no window titled DALVENIX TEST"
    return 1
  }
  program_pid=${panel_window%% *}
}

# Keys as a user types them, to the focused window. wtype's first key is
# lost unless it waits a moment first.
type_keys() { as_test_user WAYLAND_DISPLAY="$wayland_display" wtype -s 300 "$@"; }

# The compositor asks a window to close, as its close binding does.
compositor_close() { sway_msg "[app_id=\"dalvenix-test\" title=\"^$1\$\"] kill" >/dev/null; }
