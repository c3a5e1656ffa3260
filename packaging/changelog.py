#!/usr/bin/env python3
"""What the packages say about the releases and the licence, made from the one
changelog (CHANGELOG.md) and the one licence (LICENSE) at configure time. Into
OUT-FOLDER it writes:

  changelog.Debian   the Debian changelog, one entry per release, revision 1
  copyright          the Debian copyright file (DEP-5)
  releases.xml       the <release> elements for the AppStream metainfo

and prints the newest release's date (YYYY-MM-DD). The newest release must
be VERSION: a release without its changelog entry is an error (status 1).

  changelog.py CHANGELOG.md LICENSE OUT-FOLDER VERSION "AUTHORS" CONTACT
               "COPYRIGHT" HOMEPAGE
"""
import datetime
import email.utils
import re
import sys
from pathlib import Path


def releases(changelog):
    """(version, date, Debian entry lines) of each release, newest first.
    A release is "## <version> - <YYYY-MM-DD>"; its changes are "- " lines,
    continued by lines indented by two spaces or more."""
    found = []
    for line in changelog.splitlines():
        heading = re.fullmatch(r"## ([0-9]+\.[0-9]+) - ([0-9]{4}-[0-9]{2}-[0-9]{2})", line)
        change = re.fullmatch(r"- (.*)", line)
        continued = re.fullmatch(r"  +(.*)", line)
        if heading:
            try:
                date = datetime.date.fromisoformat(heading[2])
            except ValueError:
                sys.exit(f"CHANGELOG.md: {heading[2]} of release {heading[1]} is not a date")
            found.append((heading[1], date, []))
        elif line.startswith("## "):
            sys.exit(f'CHANGELOG.md: "{line}" is not "## <version> - <YYYY-MM-DD>"')
        elif found and change:
            found[-1][2].append(f"  * {change[1]}")
        elif found and continued:
            found[-1][2].append(f"    {continued[1]}")
        elif found and line:
            sys.exit(f'CHANGELOG.md: "{line}" is neither a change ("- ") nor its continuation')
    for version, _, entry in found:
        if not entry:
            sys.exit(f"CHANGELOG.md: release {version} lists no change")
    return found


def debian_changelog(found, authors, contact):
    entries = []
    for version, date, entry in found:
        noon = datetime.datetime.combine(date, datetime.time(12), datetime.timezone.utc)
        entries.append(f"dalvenix-test ({version}-1) unstable; urgency=medium\n\n"
                       + "\n".join(entry) + "\n\n"
                       + f" -- {authors} <{contact}>  {email.utils.format_datetime(noon)}\n")
    return "\n".join(entries)


def copyright_file(licence, authors, contact, copyright_line, homepage):
    """The licence's own text under a DEP-5 header, each line indented by one
    space and empty ones written " .". Debian calls the MIT licence "Expat"."""
    at = licence.find("Permission is hereby granted")
    if at == -1:
        sys.exit("LICENSE is not the MIT licence this build expects")
    terms = "\n".join(" " + (line or ".") for line in licence[at:].rstrip("\n").split("\n"))
    holder = re.sub(r"^Copyright \(c\) ", "", copyright_line)
    return ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            "Upstream-Name: dalvenix-test\n"
            f"Upstream-Contact: {authors} <{contact}>\n"
            f"Source: {homepage}\n\n"
            "Files: *\n"
            f"Copyright: {holder}\n"
            "License: Expat\n\n"
            "License: Expat\n"
            f"{terms}\n")


def main():
    if len(sys.argv) != 9:
        sys.exit(__doc__)
    changelog, licence, out, version, authors, contact, copyright_line, homepage = sys.argv[1:]
    found = releases(Path(changelog).read_text(encoding="utf-8"))
    if not found:
        sys.exit("CHANGELOG.md lists no release")
    if found[0][0] != version:
        sys.exit(f"CHANGELOG.md: the newest release is {found[0][0]}, but this is {version}; "
                 "add its entry at the top")
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    (out / "changelog.Debian").write_text(debian_changelog(found, authors, contact),
                                          encoding="utf-8")
    (out / "copyright").write_text(
        copyright_file(Path(licence).read_text(encoding="utf-8"), authors, contact,
                       copyright_line, homepage), encoding="utf-8")
    (out / "releases.xml").write_text(
        "\n".join(f'    <release version="{v}" date="{d.isoformat()}"/>' for v, d, _ in found),
        encoding="utf-8")
    print(found[0][1].isoformat())


if __name__ == "__main__":
    main()
