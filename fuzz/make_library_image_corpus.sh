#!/usr/bin/env bash
# Makes the seed corpus of library_image_fuzz from real files: each file's
# first bytes, cut at points inside and after its headers, as
# corpus/library_image/<label>-<bytes>. Run by hand when the reader learns a
# new format; the files it made are committed.
#
# A file of 4 KiB or less is also kept whole, as <label>-whole: a library
# the reader lets load. The committed whole ones are one-entry libraries:
#   echo 'int dvn_find(int,int,int,int){return 0;}' >tiny.c
#   gcc -shared -fPIC -nostdlib -s -Wl,-z,max-page-size=16 \
#       -Wl,-z,noseparate-code -o tiny.so tiny.c
#   i686-w64-mingw32-gcc -shared -nostdlib -s -Wl,--file-alignment,16 \
#       -Wl,--section-alignment,16 -e 0 -o tiny32.dll tiny.c
#
# Usage: make_library_image_corpus.sh LABEL=FILE...
#   e.g. elf64_library=build/linux/bin/libdalvenix.so
#        pe32_library=build/windows-i686/bin/dalvenix.dll
set -euo pipefail
corpus="$(cd "$(dirname "$0")" && pwd)/corpus/library_image"
mkdir -p "$corpus"
for pair in "$@"; do
  label=${pair%%=*}
  file=${pair#*=}
  # 16: short of the ELF machine field; 64: the ELF64 or DOS header alone;
  # 200 to 1024: into and past the program headers or the PE section table.
  for bytes in 16 64 200 400 1024 4096; do
    head -c "$bytes" "$file" >"$corpus/$label-$bytes"
  done
  if (($(stat -c %s "$file") <= 4096)); then cp "$file" "$corpus/$label-whole"; fi
done
