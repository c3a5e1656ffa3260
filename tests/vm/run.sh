#!/usr/bin/env bash
# Runs a command as root in a QEMU VM that boots Debian's own kernel with the
# gpio-sim module loaded, in the host's file tree (shared read-only), and
# ends with the command's status. tests/vm/prepare.sh makes the kernel and
# initramfs first, once per kernel version.
#
# Usage: run.sh CACHE-DIR [--timeout SECONDS] [--env NAME=VALUE]... -- COMMAND [ARG...]
#
# In the VM the command starts in the current folder, with /tmp, /run and
# /dev/shm empty and writable, configfs at /sys/kernel/config and devtmpfs at
# /dev; nothing else is writable. The sanitizers' *_OPTIONS variables are
# passed on, other variables only with --env. Its output is printed when the
# VM has ended. The status is 77 (skipped) when the VM cannot be had here, 124 when
# the VM did not end within the timeout (300 s by default), 125 when it ended
# without the command's status.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=$(mkdir -p "$1" && cd "$1" && pwd)
shift
timeout=300
environment=()
while (($# > 0)); do
  case $1 in
    --timeout) timeout=$2; shift 2 ;;
    --env) environment+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
(($# > 0)) || { echo "usage: run.sh CACHE-DIR [--timeout S] [--env N=V]... -- COMMAND [ARG...]" >&2; exit 2; }

status=0
bash "$here/prepare.sh" "$cache" || status=$?
if ((status == 77)); then
  exit 77
fi
((status == 0)) || exit "$status"
kernel=$(cd "$cache/current" && pwd)

mkdir -p "$cache/runs"
run=$(mktemp -d "$cache/runs/run.XXXXXX")
trap 'rm -rf "$run"' EXIT
{
  echo "export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
  echo "export HOME=/tmp LANG=C.UTF-8"
  # The sanitizers' settings of a sanitizer build's tests.
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    if [[ -n ${!name:-} ]]; then printf 'export %s=%q\n' "$name" "${!name}"; fi
  done
  for assignment in "${environment[@]}"; do
    printf 'export %q=%q\n' "${assignment%%=*}" "${assignment#*=}"
  done
  printf 'cd %q\n' "$PWD"
  printf 'exec'
  printf ' %q' "$@"
  printf '\n'
} >"$run/command"

started=$(date +%s%N)
qemu_status=0
timeout --kill-after=10 "$timeout" qemu-system-x86_64 \
  -accel tcg -machine pc -cpu max -smp 1 -m 1536 \
  -nodefaults -no-reboot -display none -monitor none \
  -serial "file:$run/console" \
  -kernel "$kernel/vmlinux" -initrd "$kernel/initramfs.cpio" \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init dalvenix_run=$run" \
  -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$run,mount_tag=run,security_model=none,multidevs=remap" ||
  qemu_status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))

[[ -f $run/output ]] && cat "$run/output"
status_line=$(tr -d '\r' <"$run/console" | grep -a '^dalvenix-vm-status: ' | tail -n 1 || true)
if ((qemu_status == 124)); then
  echo "vm: the VM did not end within $timeout s; its console:" >&2
  tr -d '\r' <"$run/console" | tail -n 40 >&2
  exit 124
fi
if [[ -z $status_line ]]; then
  echo "vm: the VM ended (qemu status $qemu_status) without the command's status; its console:" >&2
  tr -d '\r' <"$run/console" | tail -n 40 >&2
  exit 125
fi
status=${status_line#dalvenix-vm-status: }
if ((status == 125)); then
  echo "vm: the VM could not run the command; its console:" >&2
  tr -d '\r' <"$run/console" | tail -n 40 >&2
fi
echo "vm: the command ended with status $status in the VM ($((elapsed_ms / 1000)).$((elapsed_ms % 1000 / 100)) s with the boot)"
exit "$status"
