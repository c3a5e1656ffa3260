#!/usr/bin/env bash
# Runs the command given where this machine runs 32-bit x86 programs, and
# exits with its exit code. Where it does not, it says why and exits 77,
# which CTest reports as a skipped test: a 32-bit test that cannot run here is
# neither passed nor failed.
#
#   if-32bit-runs.sh command [arguments...]
#
# The probe is a tiny i386 Linux program, assembled with `as --32` and linked
# with `ld -m elf_i386`, that exits with 42: a kernel without IA32 emulation
# refuses to start it. With DALVENIX_PROBE_32BIT=refused in the environment the
# probe's program names no machine in its header, which every kernel refuses
# the same way; that shows the skipping on a machine that does run 32-bit code.
set -euo pipefail
(($# > 0)) || { echo "usage: if-32bit-runs.sh command [arguments...]" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/probe.s" <<'ASM'
  .globl _start
_start:
  movl $1, %eax    # exit
  movl $42, %ebx
  int $0x80
ASM
as --32 -o "$work/probe.o" "$work/probe.s"
ld -m elf_i386 -o "$work/probe" "$work/probe.o"
if [[ ${DALVENIX_PROBE_32BIT:-} == refused ]]; then
  # e_machine, at offset 18: 0xFFFF is no machine.
  printf '\xff\xff' | dd of="$work/probe" bs=1 seek=18 conv=notrunc status=none
fi
status=0
output=$("$work/probe" 2>&1) || status=$?
if ((status != 42)); then
  reason=${output:-exit status $status}
  echo "SKIPPED: this machine cannot run 32-bit x86 programs (a tiny i386 program" \
    "did not run: ${reason##*: }), so the 32-bit Windows program cannot run under Wine here"
  exit 77
fi

if [[ ! -x /usr/lib/wine/wine ]]; then
  echo "if-32bit-runs: /usr/lib/wine/wine, Wine's 32-bit loader, is missing" \
    "(dpkg --add-architecture i386; apt-get update; apt-get install wine32:i386;" \
    "or bash scripts/setup.sh)" >&2
  exit 1
fi
exec "$@"
