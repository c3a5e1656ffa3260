"""Runs the panel with Orca, the screen reader, and checks what Orca speaks:
each of the 16 focusable controls by its own name while tabbing through them
(tests/data/spoken.tsv), "where am I" on a field, the result of dvn_find,
dvn_inp and dvn_out and of a bar moved by keys, and the window's title.

Orca speaks through speech-dispatcher, whose generic module appends each
text to a file: what the test checks is what reached the speech server. On a
failure it also prints what Orca's debug file says it spoke ("SPEECH OUTPUT").

Usage: orca_test.py PROGRAM WORK-DIR SPOKEN-TSV
Exits 1 on any difference, 77 when Orca does not start.
"""

import os
import re
import signal
import subprocess
import sys
import time
import unicodedata

SKIP = 77
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'")
BRAILLE = re.compile(r"BRAILLE LINE: +'(.*)'")

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}", file=sys.stderr, flush=True)


def read_names(path):
    """The focusable controls' accessible names, in tab order."""
    with open(path, encoding="utf-8") as file:
        lines = [line.rstrip("\r\n") for line in file if not line.startswith("#")]
    return [spoken_form(line.split("\t")[2]) for line in lines[1:] if line]


def spoken_form(text):
    """The text as the speech server gets it: its blanks as single spaces, and
    compatibility characters in their plain form (speech says the full-width
    "）" of the count's label as ")")."""
    return " ".join(unicodedata.normalize("NFKC", text).split())


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def private_home(work):
    """A home of its own: libao writes to no sound device, and speech-dispatcher
    loads a generic module whose synthesizer appends each text to a file."""
    home = os.path.join(work, "home")
    config = os.path.join(home, ".config")
    captured = os.path.join(work, "speech.txt")
    write(os.path.join(home, ".libao"), "default_driver=null\n")
    write(os.path.join(config, "speech-dispatcher", "speechd.conf"),
          'AddModule "capture" "sd_generic" "capture.conf"\n'
          'DefaultModule capture\n'
          'AudioOutputMethod "libao"\n'
          f'LogDir "{os.path.join(work, "speechd")}"\n')
    write(os.path.join(config, "speech-dispatcher", "modules", "capture.conf"),
          f'GenericExecuteSynth "echo \\\'$DATA\\\' >> {captured}"\n'
          'GenericDelimiters "\\n"\n'
          'GenericLanguage "en" "en" "utf-8"\n'
          'AddVoice "en" "MALE1" "en"\n')
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config,
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       GSETTINGS_BACKEND="memory")
    for name in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "DALVENIX_SIM_TRACE"):
        environment.pop(name, None)
    return environment, captured


class Speech:
    """What the speech server received from Orca, one synthesized piece a
    line, and what Orca's debug file says it spoke (written only as Orca
    ends)."""

    def __init__(self, debug_file, captured):
        self.debug_file = debug_file
        self.captured = captured
        self.mark = 0

    def heard(self):
        try:
            with open(self.captured, encoding="utf-8", errors="replace") as file:
                return [spoken_form(line) for line in file if line.strip()]
        except FileNotFoundError:
            return []

    def orca_said(self):
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as file:
                return [m.group(1) for m in map(SPEECH.search, file) if m]
        except FileNotFoundError:
            return []

    def orca_brailled(self):
        """The braille lines Orca showed, once Orca has ended and its debug
        file is whole; None when Orca did not end by itself."""
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as file:
                text = file.read()
        except FileNotFoundError:
            return None
        if "Screen reader off" not in text:
            return None
        return [spoken_form(m.group(1)) for m in map(BRAILLE.search, text.splitlines()) if m]

    def since_mark(self):
        """All received after the mark, as one text: Orca marks each word, and
        the generic module synthesizes a text in pieces between the marks."""
        return " ".join(self.heard()[self.mark:])

    def set_mark(self):
        self.mark = len(self.heard())

    def wait_for(self, text, seconds=15):
        """Waits until the speech server has received the text after the mark;
        returns all received after the mark, or None."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            received = self.since_mark()
            if text in received:
                return received
            time.sleep(0.1)
        return None


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "120", *keys], check=True)


def expect(speech, keys, text, what, seconds=10):
    """Presses the keys and checks that Orca then says the text."""
    speech.set_mark()
    key(*keys)
    utterance = speech.wait_for(text, seconds)
    if utterance is None:
        fail(f"{what}: Orca did not say {text!r}; it said {speech.since_mark()!r}")
    else:
        print(f"  {what}: {utterance!r}", flush=True)
    time.sleep(0.6)  # apart from the next key, which Orca would take as a double press
    return utterance


def stop(process, seconds=5):
    if process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        # Orca 43 does not always end on SIGTERM.
        process.kill()
        process.wait(timeout=20)


def main():
    program, work, table = sys.argv[1], sys.argv[2], sys.argv[3]
    names = read_names(table)
    environment, captured = private_home(work)
    debug_file = os.path.join(work, "orca-debug.txt")
    speech = Speech(debug_file, captured)
    orca = subprocess.Popen(["orca", f"--debug-file={debug_file}",
                             "-u", os.path.join(work, "orca-prefs")],
                            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    panel = None
    try:
        # Orca says "Screen reader on." once it listens.
        end = time.monotonic() + 90
        while "Screen reader on" not in speech.since_mark():
            if orca.poll() is not None:
                print(f"SKIPPED: Orca did not start: it ended with status {orca.returncode}")
                return SKIP
            if time.monotonic() > end:
                fail("Orca said nothing within 90 seconds of starting")
                return 1
            time.sleep(0.2)
        panel_environment = dict(environment, DALVENIX_SIM_DEVICES="2")
        speech.set_mark()
        panel = subprocess.Popen([program], env=panel_environment)
        check(speech, names)
        if panel.poll() is not None:
            fail(f"the program ended with status {panel.returncode}")
    finally:
        if panel is not None:
            stop(panel)
        stop(orca)
    check_braille(speech, names)
    if failures:
        print("What the speech server received:", *speech.heard(), sep="\n  ")
        print("What Orca's debug file says it spoke:", *speech.orca_said(), sep="\n  ")
        print(f"{len(failures)} failures", file=sys.stderr)
        return 1
    print("PASS")
    return 0


def check_braille(speech, names):
    """Each control's own name on the braille display as the focus reaches it,
    right after the window as its context ("... DALVENIX TEST frame OutData,
    device 0, port 1 00 $l"). Orca writes its debug file as it ends: when it
    has to be killed, there is nothing to check."""
    lines = speech.orca_brailled()
    if lines is None:
        print("NOTE: braille not checked: Orca had to be killed before its debug file was whole")
        return
    for name in names:
        shown = [line for line in lines if name in line]
        if not shown:
            fail(f"no braille line shows {name!r}")
        elif not any(f"DALVENIX TEST frame {name} " in line for line in shown):
            fail(f"{name!r} is never brailled right after the window: {shown}")
    print("Braille, for instance:", *[line for line in lines if names[4] in line][:1])


def focus_window(title):
    """Gives the window the keyboard focus, as a window manager would (Xvfb has
    none); False when it does not show up."""
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                            f"^{title}$"], capture_output=True, text=True, timeout=30,
                           check=False)
    windows = found.stdout.split()
    if found.returncode != 0 or not windows:
        return False
    subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True, timeout=30)
    return True


def wait_for_application(name, seconds=60):
    """Waits until the application shows a frame on the AT-SPI bus, where Orca
    finds it: a focus it gets before that goes unspoken."""
    import gi  # pylint: disable=import-outside-toplevel
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi  # pylint: disable=import-outside-toplevel
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(index)
            if (application is not None and application.get_name() == name
                    and application.get_child_count() > 0):
                return True
        time.sleep(0.2)
    return False


def check(speech, names):
    if not wait_for_application("DALVENIX"):
        fail("the program did not show its window on the AT-SPI bus")
        return
    if not focus_window("DALVENIX TEST"):
        fail("no window titled DALVENIX TEST showed up")
        return
    # The window opens with the focus on dvn_find.
    if speech.wait_for(names[0], 60) is None:
        fail(f"Orca did not say {names[0]!r} when the window got the focus: "
             f"{speech.since_mark()!r}")
        return
    time.sleep(1.0)

    print("Tab through every control:", flush=True)
    heard = []
    for step in range(1, len(names) + 1):
        name = names[step % len(names)]
        if expect(speech, ["Tab"], name, f"Tab to {name}") is not None:
            heard.append(name)
        if name == "OutData, device 0, port 1":
            # "Where am I" (keypad Enter) on a field says its own name again.
            expect(speech, ["KP_Enter"], name, "where am I")
    if len(set(heard)) != len(names):
        fail(f"{len(set(heard))} distinct names heard, expected {len(names)}")

    print("Results:", flush=True)
    # The focus is back on dvn_find.
    results = [
        (["space"], "Number of devices: 2", "dvn_find"),
        (["Tab", "space"], "InpData read, device 0: port 0 00, port 1 00", "dvn_inp"),
        (["Tab", "space"], "OutData written, device 0: port 0 00, port 1 00", "dvn_out"),
        (["Tab", "Right"], "OutData written, device 0: port 0 01, port 1 00", "bar Right"),
        (["End"], "OutData written, device 0: port 0 FF, port 1 0F", "bar End"),
        (["shift+Tab", "space"], "OutData written, device 0: port 0 FF, port 1 0F",
         "dvn_out after the bar"),
        (["shift+Tab", "space"], "InpData read, device 0: port 0 FF, port 1 0F",
         "dvn_inp after the bar"),
    ]
    # Orca speaks each as a notification, with the role's name first.
    for keys, text, what in results:
        expect(speech, keys, f"notification {text}", what)

    print("Title:", flush=True)
    expect(speech, ["Insert+KP_Enter"], "DALVENIX TEST", "Orca's title command")


if __name__ == "__main__":
    sys.exit(main())
