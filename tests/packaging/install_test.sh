#!/usr/bin/env bash
# The installed Linux program: `cmake --install` into a scratch prefix, then
# the layout, the desktop entry and the AppStream metainfo as their own
# validators see them, the stripped files and their debug links, the
# hardening of the program and the library, and the installed program itself
# on Xvfb: started through <prefix>/bin, it shows its icon; with nothing
# configured its library finds no board ("USB未接続"), with
# DALVENIX_SIM_DEVICES=2 it finds two simulated ones.
#
# Usage: install_test.sh BUILD-DIR WM-CLOSE-WINDOW
set -euo pipefail

build=$(cd "$1" && pwd)
wm_close_window=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/program_on_xvfb.sh
source "$here/../lib/program_on_xvfb.sh"
begin_program_test keep-going
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; echo "install_test: FAIL: cmake --install failed" >&2; exit 1; }

private=$prefix/lib/dalvenix-test
for file in bin/dalvenix-test lib/dalvenix-test/dalvenix-test lib/dalvenix-test/libdalvenix.so \
  lib/dalvenix-test/.debug/dalvenix-test.debug lib/dalvenix-test/.debug/libdalvenix.so.debug \
  share/applications/dalvenix-test.desktop share/doc/dalvenix-test/README.md \
  share/doc/dalvenix-test/copyright share/doc/dalvenix-test/boards.conf.example \
  share/man/man1/dalvenix-test.1.gz \
  share/metainfo/org.dalvenix_test.panel.metainfo.xml \
  share/icons/hicolor/scalable/apps/dalvenix-test.svg; do
  [[ -e $prefix/$file ]] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/dalvenix-test.png
  if [[ ! -e $png ]]; then
    fail "the ${size}x$size icon is not installed"
  elif [[ $(identify -format %wx%h "$png") != "${size}x$size" ]]; then
    fail "the ${size}x$size icon is $(identify -format %wx%h "$png")"
  fi
done
[[ -x $prefix/bin/dalvenix-test ]] || fail "bin/dalvenix-test is not executable"
[[ ! -x $private/libdalvenix.so ]] || fail "libdalvenix.so is installed executable"
for file in LICENSE.txt share/doc/dalvenix-test/changelog.Debian.gz; do
  [[ ! -e $prefix/$file ]] || fail "$file, which only a package carries, is installed"
done

desktop=$prefix/share/applications/dalvenix-test.desktop
grep -qx "Name=DALVENIX TEST" "$desktop" || fail "the desktop entry is not named DALVENIX TEST"
grep -qx "Exec=dalvenix-test" "$desktop" || fail "the desktop entry does not start dalvenix-test"
grep -qx "Icon=dalvenix-test" "$desktop" || fail "the desktop entry names no icon dalvenix-test"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate: $report"
report=$(appstreamcli validate --no-net "$prefix/share/metainfo/org.dalvenix_test.panel.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $report"
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$prefix/share/man/man1/dalvenix-test.1.gz" 2>&1 >/dev/null) || fail "man: $report"
[[ -z $report ]] || fail "the man page has mistakes: $report"

# Stripped, pointing at the debug information beside, which has it all.
for file in dalvenix-test libdalvenix.so; do
  sections=$(readelf -SW "$private/$file")
  [[ $sections != *" .debug_info "* ]] || fail "$file still carries its debug information"
  [[ $sections != *" .symtab "* ]] || fail "$file still carries its symbol table"
  link=$(readelf -p .gnu_debuglink "$private/$file" 2>/dev/null | grep -o "$file\.debug" || true)
  [[ -n $link ]] || fail "$file has no debug link to $file.debug"
  readelf -SW "$private/.debug/$file.debug" 2>/dev/null | grep -q " .debug_info " ||
    fail ".debug/$file.debug holds no debug information"
done

# Hardening: symbols bound at start, relocations read-only after it, stack
# protection and checked functions; no RUNPATH to search for Qt and the C++
# runtime in the program's folder.
for file in dalvenix-test libdalvenix.so; do
  dynamic=$(readelf -dW "$private/$file")
  [[ $dynamic == *BIND_NOW* ]] || fail "$file is not linked with -z now"
  # Read whole before grep -q, which stops at the first match: a pipe into it
  # would make readelf end on SIGPIPE, a failure under pipefail.
  segments=$(readelf -lW "$private/$file" 2>/dev/null)
  grep -q GNU_RELRO <<<"$segments" || fail "$file has no RELRO segment"
  [[ $dynamic != *RUNPATH* && $dynamic != *"(RPATH)"* ]] || fail "$file has a RUNPATH or RPATH"
  symbols=$(readelf --dyn-syms -W "$private/$file")
  [[ $symbols == *__stack_chk_fail* ]] || fail "$file is not built with stack protection"
done
# Checked functions: the library formats its trace with snprintf, which
# _FORTIFY_SOURCE turns into the checked call. The program's own code calls
# nothing that has a checked form, so its compile commands tell instead.
# Read whole first: grep -q stops at the first match, and readelf, writing
# on into the closed pipe, would fail the pipeline.
symbols=$(readelf --dyn-syms -W "$private/libdalvenix.so")
grep -qE "__[a-z]+_chk@" <<<"$symbols" ||
  fail "libdalvenix.so calls no checked (_FORTIFY_SOURCE) function"
commands=$(grep -F '"command":' "$build/compile_commands.json")
for source in main_qt.cpp qt/qt_main_window.cpp panel/main_window.cpp device/shared_library.cpp; do
  command=$(grep -F -- "/$source\"" <<<"$commands" | head -n 1)
  if [[ -z $command ]]; then
    fail "$source is not in the compilation database"
  elif [[ $command != *-D_FORTIFY_SOURCE=2* ]]; then
    fail "$source is not compiled with _FORTIFY_SOURCE=2"
  fi
done

# The installed program, started through bin/ from elsewhere, with its icon
# (every size the build rendered, for the window manager): btnFind(0) finds
# no board with nothing configured, and two with DALVENIX_SIM_DEVICES=2.
check_installed_program "$wm_close_window" "$prefix/bin/dalvenix-test"

end_program_test "the install is complete, stripped, hardened and runs"
