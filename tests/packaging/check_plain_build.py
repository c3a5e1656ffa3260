#!/usr/bin/env python3
"""Builds the program and the stand-in library the way someone without our
presets would: a fresh folder, the given build type (or none), no tests, no
options. Fails when the build fails, when any file is compiled with warnings
as errors, or when the compiler warns at all. With --package it then builds
everything the install needs, makes the Debian packages with cpack and fails
on any error or warning lintian finds in them (a -dbgsym package whose files
carry no debug information is one).

  check_plain_build.py --source-dir SOURCE --binary-dir SCRATCH --targets a;b
                       [--build-type TYPE] [--toolchain-file FILE]
                       [--package --cpack CPACK]
"""
import argparse
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "lib"))
from build_check import Failures, run  # noqa: E402


def build(cmake, binary_dir, *targets):
    command = [cmake, "--build", binary_dir, "-j", "2"]
    if targets:
        command += ["--target", *targets]
    print(" ".join(map(str, command)), flush=True)
    status, output = run(*command, check=False)
    if status != 0:
        sys.exit(f"The plain build failed:\n{output}")
    if "warning:" in output:
        sys.exit(f"The plain build warns:\n{output}")


def main():
    parser = argparse.ArgumentParser(description="Checks a plain build without our presets.")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--binary-dir", required=True)
    parser.add_argument("--targets", required=True, help="separated by semicolons")
    parser.add_argument("--build-type", default="")
    parser.add_argument("--toolchain-file", default="")
    parser.add_argument("--package", action="store_true")
    parser.add_argument("--cpack", default="cpack")
    args = parser.parse_args()

    binary_dir = Path(args.binary_dir)
    shutil.rmtree(binary_dir, ignore_errors=True)
    configure = [args.cmake, "-S", args.source_dir, "-B", binary_dir, "-DDALVENIX_BUILD_TESTS=OFF"]
    if args.build_type:
        configure.append(f"-DCMAKE_BUILD_TYPE={args.build_type}")
    if args.toolchain_file:
        configure += ["--toolchain", args.toolchain_file]
    print(" ".join(map(str, configure)), flush=True)
    status, output = run(*configure, check=False)
    if status != 0:
        sys.exit(f"The plain configure failed:\n{output}")

    targets = [t for t in args.targets.split(";") if t]
    build(args.cmake, binary_dir, *targets)
    commands = (binary_dir / "compile_commands.json").read_text(encoding="utf-8")
    if any(flag in commands for flag in ("-Werror", "-WX", "/WX")):
        sys.exit("A plain build compiles with warnings as errors; only the presets may")
    print(f"The plain build ({args.build_type or 'no build type'}) built {targets} "
          "without a warning.")
    if not args.package:
        return 0

    build(args.cmake, binary_dir)
    packages = binary_dir / "packages"
    run(args.cpack, "-G", "DEB", "--config", binary_dir / "CPackConfig.cmake", "-B", packages)
    fail = Failures()
    made = sorted(packages.glob("*.deb")) + sorted(packages.glob("*.ddeb"))
    if len(made) != 2:
        fail(f"cpack made {[p.name for p in made]}, expected the .deb and its -dbgsym .ddeb")
    for package in made:
        status, output = run("lintian", "--fail-on", "error,warning", package, check=False)
        if status != 0:
            fail(f"lintian {package.name}:\n{output}")
        else:
            print(f"lintian {package.name}: clean")
    return fail.report("The plain build's packages are not whole",
                       "The plain build's packages are whole and lintian clean.")


if __name__ == "__main__":
    sys.exit(main())
