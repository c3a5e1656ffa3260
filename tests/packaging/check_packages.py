#!/usr/bin/env python3
"""Makes this build's packages with cpack into a scratch folder and checks
what they hold:

- Windows: the ZIP holds exactly the folder dalvenix-test-<version>-win32/
  with dalvenix-test.exe (stripped, under 300 KB, with its icon, authors and
  copyright), the stand-in dalvenix.dll in simulator\ (never beside the
  program, where it would stand in front of the vendor's library), README.txt
  saying how to try the panel with it, and LICENSE.txt; the -dbg ZIP the same
  folder with their debug information.
- Linux: the .tar.gz holds the folder dalvenix-test-<version>-linux-<cpu>/
  with the launcher, the program and the stand-in (stripped), the desktop
  entry, the icons, the AppStream metainfo, the man page, the README, the
  copyright file, the example boards file and LICENSE.txt; the -dbg archive the same folder with their
  debug information. The .deb holds the same under /usr, without LICENSE.txt
  but with changelog.Debian.gz, names its dependencies and has no maintainer
  scripts; the -dbgsym package holds the debug information under
  /usr/lib/debug/.build-id. lintian finds no error or warning in either,
  desktop-file-validate and appstreamcli none in the desktop entry and the
  metainfo, and no file carries the source or build folder's path.

Every failed check is listed at the end; the status is 1 if there is any.

  check_packages.py --cpack CPACK --config BUILD/CPackConfig.cmake --out SCRATCH
                    --objdump OBJDUMP --platform windows|linux
                    --source-dir SOURCE --binary-dir BUILD
"""
import argparse
import io
import re
import shutil
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "lib"))
from build_check import Failures, resource_value, run, wide_strings  # noqa: E402

fail = Failures()


def archive_files(archive):
    """The sorted files (not folders) in a .zip, .tar.gz or tar stream."""
    if isinstance(archive, Path) and archive.suffix == ".zip":
        with zipfile.ZipFile(archive) as z:
            names = [n for n in z.namelist() if not n.endswith("/")]
    else:
        opened = tarfile.open(archive) if isinstance(archive, Path) else tarfile.open(fileobj=archive)
        with opened as t:
            names = [m.name for m in t.getmembers() if not m.isdir()]
    return sorted(re.sub(r"^\./", "", n) for n in names)


def expect_files(label, found, expected):
    if found != sorted(expected):
        fail(f"{label} holds {found}, expected {sorted(expected)}")


def find_one(out, pattern):
    matches = sorted(out.glob(pattern))
    if len(matches) != 1:
        sys.exit(f"expected one package {pattern} in {out}, found {matches}")
    return matches[0]


def expect_stripped(objdump, file):
    """A shipped file is stripped and points at its debug information."""
    status, sections = run(objdump, "-h", file, check=False)
    if status != 0:
        fail(f"{objdump} -h {file.name} failed")
    elif " .debug_" in sections:
        fail(f"{file.name} still carries debug sections")
    elif " .gnu_debuglink " not in sections:
        fail(f"{file.name} has no debug link")


def expect_no_build_path(file, build_paths):
    """No file names the source or build folder: the debug information names
    source files relative to them."""
    data = file.read_bytes()
    for build_path in build_paths:
        if build_path.encode() in data:
            fail(f"{file.name} records the build machine's path {build_path}")


def expect_clean(label, *command):
    """A tool's checks of a file, failing on any error or warning."""
    status, output = run(*command, check=False)
    if status != 0:
        fail(f"{label}:\n{output}")
    else:
        print(f"{label}: clean")


def check_windows(args, out, unpacked, build_paths):
    debug_zip = find_one(out, "dalvenix-test-*-win*-dbg.zip")
    zip_path = debug_zip.with_name(debug_zip.name.replace("-dbg.zip", ".zip"))
    folder = zip_path.name.removesuffix(".zip")
    if not re.fullmatch(r"dalvenix-test-[0-9]+\.[0-9][0-9]-win(32|64)", folder):
        fail(f"{zip_path.name} is not named dalvenix-test-<version>-win32 or -win64")
    expect_files(zip_path.name, archive_files(zip_path),
                 [f"{folder}/{n}" for n in ("README.txt", "LICENSE.txt", "dalvenix-test.exe",
                                            "simulator/dalvenix.dll")])
    expect_files(debug_zip.name, archive_files(debug_zip),
                 [f"{folder}/{n}" for n in (".debug/dalvenix-test.exe.debug",
                                            "simulator/.debug/dalvenix.dll.debug",
                                            "LICENSE.txt")])
    with zipfile.ZipFile(zip_path) as z:
        z.extractall(unpacked)
    with zipfile.ZipFile(debug_zip) as z:
        z.extractall(unpacked / "dbg")
    tree = unpacked / folder
    expect_stripped(args.objdump, tree / "dalvenix-test.exe")
    expect_stripped(args.objdump, tree / "simulator" / "dalvenix.dll")
    for name in ("dalvenix-test.exe", "simulator/dalvenix.dll"):
        place, _, file_name = name.rpartition("/")
        expect_no_build_path(tree / name, build_paths)
        expect_no_build_path(unpacked / "dbg" / folder / place / ".debug" / f"{file_name}.debug",
                             build_paths)

    program = (tree / "dalvenix-test.exe").read_bytes()
    print(f"dalvenix-test.exe in the ZIP: {len(program)} bytes")
    if len(program) > 300 * 1024:
        fail(f"dalvenix-test.exe is {len(program)} bytes, more than 300 KB")
    licence = (tree / "LICENSE.txt").read_text(encoding="utf-8")
    if "MIT License" not in licence or "The DALVENIX TEST authors" not in licence:
        fail("LICENSE.txt is not the MIT licence of The DALVENIX TEST authors")

    # Its icon (resource types 0x3 ICON and 0xE GROUP_ICON) and who made it.
    status, headers = run(args.objdump, "-p", tree / "dalvenix-test.exe", check=False)
    if status != 0:
        fail(f"{args.objdump} -p dalvenix-test.exe failed")
    elif not (re.search(r"\n[0-9a-f]+   Entry: ID: 0x000003,", headers)
              and re.search(r"\n[0-9a-f]+   Entry: ID: 0x00000e,", headers)):
        fail("dalvenix-test.exe carries no icon")
    strings = wide_strings(program)
    for key, value in (("CompanyName", "The DALVENIX TEST authors"),
                       ("LegalCopyright", "Copyright (c) 2026 The DALVENIX TEST authors")):
        found = resource_value(strings, key)
        if found is None:
            fail(f"the version resource of dalvenix-test.exe has no {key}")
        elif found != value:
            fail(f'the version resource\'s {key} is "{found}", expected "{value}"')

    readme = (tree / "README.txt").read_text(encoding="utf-8")
    words = " ".join(readme.split())
    if "vendor's device library, dalvenix.dll, where Windows finds it" not in words:
        fail("README.txt does not say that the vendor's dalvenix.dll is found where installed")
    if "copy simulator\\dalvenix.dll into this folder, beside dalvenix-test.exe" not in words:
        fail("README.txt does not tell how to try the panel with simulator\\dalvenix.dll")
    if "Windows 7 or later" not in readme:
        fail("README.txt does not say which Windows it needs (Windows 7 or later)")
    for text in ("README.txt", "LICENSE.txt"):
        data = (tree / text).read_bytes()
        if data.count(b"\r\n") == 0 or data.count(b"\r\n") != data.count(b"\n"):
            fail(f"{text} does not end its lines with CR LF, as Notepad wants")


def deb_field(deb, field):
    return run("dpkg-deb", "--field", deb, field)[1].strip()


def deb_files(deb):
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE, check=True)
    return archive_files(io.BytesIO(tar.stdout))


def check_linux(args, out, unpacked, build_paths):
    icons = ["share/icons/hicolor/scalable/apps/dalvenix-test.svg"] + [
        f"share/icons/hicolor/{size}x{size}/apps/dalvenix-test.png"
        for size in (16, 22, 24, 32, 48, 64, 128, 256)]
    runtime_files = ["bin/dalvenix-test", "lib/dalvenix-test/dalvenix-test",
                     "lib/dalvenix-test/libdalvenix.so",
                     "share/applications/dalvenix-test.desktop",
                     "share/metainfo/org.dalvenix_test.panel.metainfo.xml",
                     "share/man/man1/dalvenix-test.1.gz", "share/doc/dalvenix-test/README.md",
                     "share/doc/dalvenix-test/copyright",
                     "share/doc/dalvenix-test/boards.conf.example"] + icons
    debug_files = ["lib/dalvenix-test/.debug/dalvenix-test.debug",
                   "lib/dalvenix-test/.debug/libdalvenix.so.debug"]
    debug_archive = find_one(out, "dalvenix-test-*-linux-*-dbg.tar.gz")
    archive = debug_archive.with_name(debug_archive.name.replace("-dbg.tar.gz", ".tar.gz"))
    folder = archive.name.removesuffix(".tar.gz")
    if not re.fullmatch(r"dalvenix-test-[0-9]+\.[0-9][0-9]-linux-[a-z0-9_]+", folder):
        fail(f"{archive.name} is not named dalvenix-test-<version>-linux-<cpu>")
    expect_files(archive.name, archive_files(archive),
                 [f"{folder}/{f}" for f in runtime_files + ["LICENSE.txt"]])
    expect_files(debug_archive.name, archive_files(debug_archive),
                 [f"{folder}/{f}" for f in debug_files + ["LICENSE.txt"]])
    for each in (archive, debug_archive):
        with tarfile.open(each) as t:
            t.extractall(unpacked)
    tree = unpacked / folder
    for binary in ("dalvenix-test", "libdalvenix.so"):
        expect_stripped(args.objdump, tree / "lib/dalvenix-test" / binary)
    for file in debug_files:
        expect_no_build_path(tree / file, build_paths)

    deb = find_one(out, "dalvenix-test_*.deb")
    dbgsym = find_one(out, "dalvenix-test-dbgsym_*.ddeb")
    expect_files(deb.name, deb_files(deb),
                 [f"usr/{f}" for f in runtime_files]
                 + ["usr/share/doc/dalvenix-test/changelog.Debian.gz",
                    "usr/share/lintian/overrides/dalvenix-test"])
    deb_tree = out / "deb"
    run("dpkg-deb", "--raw-extract", deb, deb_tree)
    for binary in ("dalvenix-test", "libdalvenix.so"):
        expect_stripped(args.objdump, deb_tree / "usr/lib/dalvenix-test" / binary)
    scripts = sorted(p.name for p in (deb_tree / "DEBIAN").iterdir()
                     if p.name not in ("control", "md5sums", "shlibs", "triggers"))
    if scripts:
        fail(f"the .deb has maintainer scripts, which nothing needs: {scripts}")
    contents = run("dpkg-deb", "--contents", deb)[1]
    if not re.search(r"-rw-r--r-- [^\n]*/usr/lib/dalvenix-test/libdalvenix.so\n", contents):
        fail(f"the .deb does not install libdalvenix.so 0644:\n{contents}")
    for field, value in (("Version", "1.00-1"), ("Section", "electronics")):
        found = deb_field(deb, field)
        if found != value:
            fail(f'the .deb\'s {field} is "{found}", expected "{value}"')
    depends = deb_field(deb, "Depends")
    if "libqt6widgets6" not in depends:
        fail(f"the .deb does not depend on Qt 6 Widgets: {depends}")
    description = run("dpkg-deb", "--field", deb, "Description")[1]
    if not re.search(r"\n .*stand-in[^\n]*\n?[^\n]*two boards", description):
        fail("the .deb's long description does not tell of the stand-in and its two boards:\n"
             + description)

    # The debug symbols, the Debian way: by build ID, one per shipped binary.
    debug_ids = []
    for binary in ("dalvenix-test", "libdalvenix.so"):
        notes = run("readelf", "-n", deb_tree / "usr/lib/dalvenix-test" / binary)[1]
        found = re.search(r"Build ID: ([0-9a-f]{2})([0-9a-f]+)", notes)
        if not found:
            fail(f"{binary} in the .deb has no build ID")
            continue
        debug_ids.append(f"usr/lib/debug/.build-id/{found[1]}/{found[2]}.debug")
    dbgsym_files = [f for f in deb_files(dbgsym) if not f.startswith("usr/share/doc/")]
    if dbgsym_files != sorted(debug_ids):
        fail(f"the -dbgsym package holds {dbgsym_files}, expected {sorted(debug_ids)}")
    section = deb_field(dbgsym, "Section")
    if section != "debug":
        fail(f'the -dbgsym package\'s Section is "{section}", expected "debug"')
    run("dpkg-deb", "--extract", dbgsym, out / "dbgsym")
    for file in debug_ids:
        if (out / "dbgsym" / file).exists():
            expect_no_build_path(out / "dbgsym" / file, build_paths)

    # The ecosystems' own checks.
    for package in (deb, dbgsym):
        expect_clean(f"lintian {package.name}", "lintian", "--fail-on", "error,warning", package)
    for root in (tree, deb_tree / "usr"):
        expect_clean(f"desktop-file-validate ({root})", "desktop-file-validate",
                     root / "share/applications/dalvenix-test.desktop")
        expect_clean(f"appstreamcli validate ({root})", "appstreamcli", "validate", "--no-net",
                     root / "share/metainfo/org.dalvenix_test.panel.metainfo.xml")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--cpack", "--config", "--out", "--objdump", "--source-dir", "--binary-dir"):
        parser.add_argument(option, required=True)
    parser.add_argument("--platform", required=True, choices=("windows", "linux"))
    args = parser.parse_args()

    out = Path(args.out)
    shutil.rmtree(out, ignore_errors=True)
    status, output = run(args.cpack, "--config", args.config, "-B", out, check=False)
    print(output)
    if status != 0:
        sys.exit(f"cpack failed:\n{output}")
    unpacked = out / "unpacked"
    unpacked.mkdir()
    build_paths = (args.source_dir, args.binary_dir)
    if args.platform == "windows":
        check_windows(args, out, unpacked, build_paths)
    else:
        check_linux(args, out, unpacked, build_paths)

    return fail.report("The packages are not as shipped", "The packages are as shipped.")


if __name__ == "__main__":
    sys.exit(main())
