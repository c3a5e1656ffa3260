#!/usr/bin/env python3
"""Examines the 32-bit build, which this machine cannot run:

- dalvenix-test.exe is a PE32 i386 GUI program that imports only Windows'
  own DLLs: not dalvenix.dll (loaded at run time) and no MinGW runtime;
- it is for Windows 7 and later: its header says OS and subsystem version
  6.1, it is terminal-server aware, and it imports no function Windows 7
  lacks (each import is one of IMPORTS, the list of those Windows 7 has);
- it links in none of libstdc++'s iostreams, locales or file system library,
  which would take it far past its 300 KB (its symbol table, before the
  install strips it, names what is in it);
- it carries its version resource (ProductName and the version text given)
  and the manifest with per-monitor DPI awareness and asInvoker as its
  requested execution level;
- dalvenix.dll is a PE32 i386 DLL exporting exactly the decorated __stdcall
  names of ENTRIES (the operations, separated by commas), needs no MinGW
  runtime either, is for Windows 7 as the program is, and says in its
  version resource that it is the stand-in.

  check_i686_build.py --objdump OBJDUMP --program EXE --library DLL
                      --product-name NAME --version-text 1.00
                      --entries dvn_find,... --imports windows7_imports.txt
"""
import argparse
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "lib"))
from build_check import Failures, resource_value, run, wide_strings  # noqa: E402

# Windows' own DLLs: what a program may import and still need nothing else.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll",
                "shell32.dll", "comctl32.dll", "ole32.dll", "oleaut32.dll", "oleacc.dll",
                "version.dll", "uxtheme.dll", "imm32.dll", "ntdll.dll"}

fail = Failures()


def imported_functions(headers):
    """The functions a file imports, as "dll:function" with the DLL lower-cased."""
    functions = []
    dll = None
    for line in headers.splitlines():
        named = re.search(r"DLL Name: ([^ \t]+)", line)
        if named:
            dll = named[1].lower()
            continue
        function = re.fullmatch(r"\t[0-9a-f]+\t +[0-9]+ +([A-Za-z_][A-Za-z_0-9@?$]*)", line)
        if dll and function:
            functions.append(f"{dll}:{function[1]}")
    return functions


def check_pe32_i386(name, headers):
    if "file format pei-i386" not in headers:
        fail(f"{name} is not a 32-bit x86 PE file")
    if not re.search(r"Magic[ \t]+010b[ \t]+\(PE32\)", headers):
        fail(f"{name} does not have the PE32 optional header")


def is_dll(headers):
    return re.search(r"Characteristics[^\n]*\n([ \t]+[^\n]+\n)*[ \t]+DLL\n", headers) is not None


def check_only_windows_dlls(name, headers):
    imports = [dll.strip().lower() for dll in re.findall(r"DLL Name: ([^\n]+)", headers)]
    for dll in imports:
        if re.match(r"(libgcc|libstdc\+\+|libwinpthread)", dll):
            fail(f"{name} imports the MinGW runtime DLL {dll}")
        elif dll == "dalvenix.dll":
            fail(f"{name} imports dalvenix.dll, which must be loaded at run time")
        elif dll not in WINDOWS_DLLS and not dll.startswith("api-ms-win-"):
            fail(f"{name} imports {dll}, which is not one of Windows' own DLLs")
    print(f"{name} imports: {imports}")


def check_for_windows7(name, headers, windows7_functions, imports_file):
    """Windows 7 (6.1) in the header, and every import one that Windows 7 has."""
    for field, value in (("MajorOSystemVersion", 6), ("MajorSubsystemVersion", 6),
                         ("MinorOSystemVersion", 1), ("MinorSubsystemVersion", 1)):
        if not re.search(rf"{field}[ \t]+{value}\n", headers):
            fail(f"{name}'s header does not say Windows 7 ({field} {value})")
    functions = imported_functions(headers)
    if not functions:
        fail(f"{name}: no imported function found in objdump's output")
    for function in functions:
        if function not in windows7_functions:
            fail(f"{name} imports {function}, which is not in {imports_file}, the functions "
                 "Windows 7 has: if Windows 7 has it, add it there")


def check_program(args, windows7_functions):
    headers = run(args.objdump, "-p", args.program)[1]
    check_pe32_i386("dalvenix-test.exe", headers)
    if not re.search(r"Subsystem[ \t]+00000002[ \t]+\(Windows GUI\)", headers):
        fail("dalvenix-test.exe is not a GUI program")
    if is_dll(headers):
        fail("dalvenix-test.exe is marked as a DLL")
    check_only_windows_dlls("dalvenix-test.exe", headers)
    check_for_windows7("dalvenix-test.exe", headers, windows7_functions, args.imports)
    if not re.search(r"DllCharacteristics[^\n]*\n([ \t]+[^\n]+\n)*[ \t]+TERMINAL_SERVICE_AWARE\n",
                     headers):
        fail("dalvenix-test.exe is not marked terminal-server aware (--tsaware)")

    symbols = run(args.objdump, "-t", args.program)[1]
    heavy = sorted(set(re.findall(r"[^ \n]*(?:ios_base|St6locale|10filesystem|basic_filebuf)"
                                  r"[^ \n]*", symbols)))
    if "wWinMain" not in symbols:
        fail("dalvenix-test.exe has no symbol table to look for iostreams in")
    elif heavy:
        fail("dalvenix-test.exe links in iostreams, locales or std::filesystem: "
             f"{len(heavy)} symbols, {' '.join(heavy[:5])}")

    # Resource types in the .rsrc directory (the entries of the type table,
    # the least indented): 0x10 VERSION, 0x18 MANIFEST.
    resources = headers[headers.find("The .rsrc Resource Directory section:"):]
    if not re.search(r"\n[0-9a-f]+   Entry: ID: 0x000010,", resources):
        fail("dalvenix-test.exe has no version resource")
    if "Entry: ID: 0x000018" not in resources:
        fail("dalvenix-test.exe has no manifest resource")

    program = Path(args.program).read_bytes()
    strings = wide_strings(program)
    for key, value in (("ProductName", args.product_name), ("FileVersion", args.version_text),
                       ("ProductVersion", args.version_text)):
        found = resource_value(strings, key)
        if found is None:
            fail(f"the version resource has no {key}")
        elif found != value:
            fail(f'the version resource\'s {key} is "{found}", expected "{value}"')
    if "FileDescription" not in strings:
        fail("the version resource has no FileDescription")

    if b"PerMonitorV2" not in program:
        fail("the manifest does not ask for per-monitor DPI awareness")
    if b'<requestedExecutionLevel level="asInvoker"' not in program:
        fail("the manifest does not ask to run as its caller "
             "(trustInfo, requestedExecutionLevel asInvoker)")


def check_library(args, windows7_functions):
    headers = run(args.objdump, "-p", args.library)[1]
    check_pe32_i386("dalvenix.dll", headers)
    if not is_dll(headers):
        fail("dalvenix.dll is not marked as a DLL")
    check_only_windows_dlls("dalvenix.dll", headers)
    check_for_windows7("dalvenix.dll", headers, windows7_functions, args.imports)
    description = f"{args.product_name} stand-in device library (simulated boards)"
    found = resource_value(wide_strings(Path(args.library).read_bytes()), "FileDescription")
    if found is None:
        fail("dalvenix.dll has no version resource with a FileDescription")
    elif found != description:
        fail(f'dalvenix.dll\'s FileDescription is "{found}", expected "{description}"')

    table = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:[ \t]+\[ *[0-9]+\] [^\n]+\n)*)",
                      headers)
    exports = sorted(re.findall(r"\[ *[0-9]+\] ([^\n]+)", table[1])) if table else []
    expected = sorted(f"_{entry}@16" for entry in args.entries.split(",") if entry)
    if not expected:
        fail("no entries given to compare the exports with")
    if exports != expected:
        fail(f"dalvenix.dll exports {exports}, expected exactly {expected}")
    print(f"dalvenix.dll exports: {exports}")


def main():
    parser = argparse.ArgumentParser(description="Examines the 32-bit Windows build.")
    for option in ("--objdump", "--program", "--library", "--product-name", "--version-text",
                   "--entries", "--imports"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    windows7_functions = {line.strip() for line in Path(args.imports).read_text().splitlines()
                          if line.strip() and not line.startswith("#")}
    if not windows7_functions:
        sys.exit(f"{args.imports} lists no function")
    check_program(args, windows7_functions)
    check_library(args, windows7_functions)
    return fail.report("The 32-bit build is not as shipped",
                       "The 32-bit program and library are as shipped.")


if __name__ == "__main__":
    sys.exit(main())
