"""What the build checks share: a list of failures that a check reports at
its end, commands run for their output, and the texts of a Windows file's
version resource."""
import re
import subprocess
import sys


class Failures:
    """Every failed check, reported together; status 1 if there is any."""

    def __init__(self):
        self.found = []

    def __call__(self, message):
        self.found.append(message)

    def report(self, what_is_wrong, all_is_well):
        if self.found:
            print(f"{what_is_wrong}:\n  " + "\n  ".join(self.found), file=sys.stderr)
            return 1
        print(all_is_well)
        return 0


def run(*command, check=True):
    """The command's status and output (standard output and error together).
    With check, a failing command ends the script."""
    done = subprocess.run([str(part) for part in command], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, check=False)
    text = done.stdout.decode("utf-8", "replace")
    if check and done.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))} failed:\n{text}")
    return done.returncode, text


def wide_strings(data):
    """The UTF-16LE texts of three characters or more in a file, in order. In
    a version resource each key is directly followed by its value."""
    text = data[: len(data) // 2 * 2].decode("utf-16-le", "replace")
    return [s for s in re.split(r"[^\x20-\x7e]+", text) if len(s) >= 3]


def resource_value(strings, key):
    """The value that follows the key, or None."""
    if key not in strings or strings.index(key) + 1 == len(strings):
        return None
    return strings[strings.index(key) + 1]
