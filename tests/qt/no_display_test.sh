#!/usr/bin/env bash
# The program where no display opens: neither a Wayland compositor nor an X
# server is there. It says so on the error stream and, where the session bus
# has a notification service, as a desktop notification; it ends with
# status 1 at once rather than with an abort.
#
# Usage: no_display_test.sh BIN-DIR   (holding dalvenix-test)
# Run again inside a private session bus as
#   no_display_test.sh BIN-DIR --on-a-bus WORK
set -euo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() {
  echo "no_display_test: FAIL: $*" >&2
  [[ -s $work/err ]] && sed 's/^/  | /' "$work/err" >&2
  failures=$((failures + 1))
}

# Runs the program with the display variables given (and no others) and
# checks its status and error stream.
expect_start_failure() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE "$@" \
    timeout 20 "$bin/dalvenix-test" >"$work/out" 2>"$work/err" || status=$?
  ((status == 1)) || fail "with $* the program ended with status $status, expected 1"
  grep -q "DALVENIX cannot start: it can open no display." "$work/err" ||
    fail "with $* the error stream does not say that no display opens"
  grep -q "no Qt platform plugin could be initialized" "$work/err" ||
    fail "with $* the error stream does not carry Qt's message"
}

cases=(
  "XDG_RUNTIME_DIR=/nonexistent"
  "DISPLAY=:97 XDG_RUNTIME_DIR=/nonexistent"
  "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-97 XDG_RUNTIME_DIR=/nonexistent"
  "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-97 DISPLAY=:97 XDG_RUNTIME_DIR=/nonexistent"
)

if [[ ${2:-} == --on-a-bus ]]; then
  work=$3
  /usr/bin/python3 "$here/notification_service.py" "$work/notes" &
  service=$!
  trap 'kill "$service" 2>/dev/null || true' EXIT
  for ((tries = 0; tries < 100; tries++)); do
    [[ -e $work/notes.ready ]] && break
    sleep 0.1
  done
  [[ -e $work/notes.ready ]] || fail "the notification service did not start"
  for case in "${cases[@]}"; do
    rm -f "$work/notes"
    read -ra variables <<<"$case"
    echo "no_display_test: on a session bus, ${variables[*]}"
    expect_start_failure "${variables[@]}"
    /usr/bin/python3 - "$work/notes" <<'CHECK' || fail "with ${variables[*]} no such notification"
import json, sys
notes = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert len(notes) == 1, notes
note = notes[0]
assert note["app_name"] == "DALVENIX", note
assert note["app_icon"] == "dalvenix-test", note
assert note["summary"] == "DALVENIX cannot start: it can open no display.", note
assert "Neither a Wayland compositor nor an X server" in note["body"], note
assert "no Qt platform plugin could be initialized" in note["body"], note
CHECK
  done
  exit $((failures > 0))
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for case in "${cases[@]}"; do
  read -ra variables <<<"$case"
  echo "no_display_test: no session bus, ${variables[*]}"
  expect_start_failure -u DBUS_SESSION_BUS_ADDRESS "${variables[@]}"
done
dbus-run-session -- bash "$0" "$bin" --on-a-bus "$work" || failures=$((failures + 1))
if ((failures > 0)); then
  echo "no_display_test: $failures failed" >&2
  exit 1
fi
echo "no_display_test: $((${#cases[@]} * 2)) passed, 0 failed"
