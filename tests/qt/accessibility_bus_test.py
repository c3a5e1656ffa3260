"""Reads the panel's accessible tree from the AT-SPI bus, as a screen reader
does, and checks what it says for each of the 16 focusable controls: role,
name, description and value as tests/data/spoken.tsv has them, and that no
label names a field. Checks that the window is a frame named by its title
with the announcer, a notification, among its children. Then types into a
field and presses buttons through the bus, clicks btnInp(0) with the mouse,
moves a bar through the bus and checks that the bus reports the values and
that each result is announced: a notification shows, named by it.

Usage: accessibility_bus_test.py PROGRAM WORK-DIR
Prints the list a screen reader gets; exits 1 on any difference.
"""

import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

ROLES = {"button": "push button", "scroll bar": "scroll bar", "text": "text"}
VALUES = {"button": None, "scroll bar": "0 (0 to 12)", "text": "00"}


def read_spoken_table():
    """The expected speech, tests/data/spoken.tsv: in tab order, each focusable
    control's role, name, description and initial value; no control is
    labelled by a label."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "spoken.tsv")
    rows = []
    with open(path, encoding="utf-8") as file:
        lines = [line.rstrip("\r\n") for line in file if not line.startswith("#")]
    for line in lines[1:]:
        if not line:
            continue
        _control, role, name, description, _label = line.split("\t")
        rows.append((ROLES[role], name, description, VALUES[role], None))
    return rows


# In tab order: role, name, description, value, the label naming it (none).
EXPECTED = read_spoken_table()
LABELS = ["-(個数）", "InpData", "InpData", "OutData", "OutData"]

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}", file=sys.stderr)


def wait_for(condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        # Delivers the bus's events to their listeners.
        while GLib.MainContext.default().iteration(False):
            pass
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    return None


# What notifications the program has raised as showing, by their name.
announced = []


def on_showing(event):
    if event.detail1 and event.source.get_role_name() == "notification":
        announced.append(event.source.get_name())


def find_application(name):
    def look():
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(index)
            if application is not None and application.get_name() == name:
                return application
        return None
    return wait_for(look)


def descendants(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def value_of(node):
    interfaces = node.get_interfaces()
    if "Value" in interfaces:
        return (f"{Atspi.Value.get_current_value(node):g} "
                f"({Atspi.Value.get_minimum_value(node):g} to "
                f"{Atspi.Value.get_maximum_value(node):g})")
    if "Text" in interfaces:
        return text_of(node)
    return None


def labelled_by(node):
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def said(node):
    labels = labelled_by(node)
    return (node.get_role_name(), node.get_name(), node.get_description(), value_of(node),
            labels[0] if len(labels) == 1 else (labels or None))


def press(node):
    for index in range(Atspi.Action.get_n_actions(node)):
        with warnings.catch_warnings():
            # Its replacement, atspi_action_get_name, is not introspected.
            warnings.simplefilter("ignore", DeprecationWarning)
            name = Atspi.Action.get_action_name(node, index)
        if name == "Press":
            Atspi.Action.do_action(node, index)
            return
    fail(f"{node.get_name()} has no Press action")


def text_of(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def main():
    program, work = sys.argv[1], sys.argv[2]
    # Starts the AT-SPI bus before the program, which looks for it as it starts.
    Atspi.get_desktop(0)
    trace = os.path.join(work, "trace.txt")
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       DALVENIX_SIM_TRACE=trace)
    environment["DALVENIX_SIM_DEVICES"] = "2"  # two simulated boards
    panel = subprocess.Popen([program], env=environment)
    try:
        check(panel, trace)
    finally:
        panel.terminate()
        panel.wait(timeout=20)
    if failures:
        print(f"{len(failures)} failures", file=sys.stderr)
        return 1
    print("PASS")
    return 0


def trace_lines(trace):
    try:
        with open(trace, encoding="utf-8") as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def check(panel, trace):
    application = find_application("DALVENIX")
    if application is None:
        fail("no application DALVENIX on the accessibility bus")
        return

    def focusable():
        found = [node for node in descendants(application)
                 if node.get_state_set().contains(Atspi.StateType.FOCUSABLE)]
        return found if len(found) >= len(EXPECTED) else None
    controls = wait_for(focusable) or []

    print("What a screen reader gets, in tab order (role | name | description | value):")
    names = set()
    for node in controls:
        role, name, description, value, label = said(node)
        print(f"  {role} | {name} | {description} | {value if value is not None else ''}"
              + (f" | labelled by {label}" if label else ""))
        if not name:
            fail(f"a {role} has no name")
        elif name in names:
            fail(f"two controls are named {name!r}")
        names.add(name)
        if not description:
            fail(f"{name!r} has no description")
    if len(controls) != len(EXPECTED):
        fail(f"{len(controls)} focusable controls, expected {len(EXPECTED)}")
    for node, expected in zip(controls, EXPECTED):
        got = said(node)
        if got != expected:
            fail(f"got {got}, expected {expected}")

    frames = [application.get_child_at_index(i) for i in range(application.get_child_count())]
    frames = [(node.get_role_name(), node.get_name()) for node in frames if node is not None]
    if frames != [("frame", "DALVENIX TEST")]:
        fail(f"the application's windows are {frames}, expected one frame 'DALVENIX TEST'")
    notifications = [node for node in descendants(application)
                     if node.get_role_name() == "notification"]
    if len(notifications) != 1:
        fail(f"{len(notifications)} notifications, expected the announcer")
    elif notifications[0].get_parent().get_role_name() != "frame":
        fail("the announcer is not a child of the frame")

    labels = [(node.get_role_name(), node.get_name()) for node in descendants(application)
              if node.get_role_name() == "label"]
    if labels != [("label", label) for label in LABELS]:
        fail(f"labels {labels}, expected {LABELS} as plain labels")

    if len(controls) != len(EXPECTED):
        return
    by_name = {node.get_name(): node for node in controls}
    out_port0 = by_name["OutData, device 0, port 0"]
    in_port0 = by_name["InpData, device 0, port 0"]
    # Typed through the bus, written by BtnOut(0) pressed through the bus.
    Atspi.EditableText.set_text_contents(out_port0, "3c")
    if not wait_for(lambda: text_of(out_port0) == "3c", 5):
        fail(f"OutData, device 0, port 0 reads {text_of(out_port0)!r} after typing 3c")
    listener = Atspi.EventListener.new(on_showing)
    listener.register("object:state-changed:showing")
    press(by_name["dvn_out, device 0"])
    # The result is announced: a notification shows with it as its name.
    written = "OutData written, device 0: port 0 3c, port 1 00"
    if not wait_for(lambda: written in announced, 5):
        fail(f"pressing dvn_out, device 0 announced {announced}, expected {written!r}")
    # A mouse click on btnInp(0), where the bus says it is.
    extents = by_name["dvn_inp, device 0"].get_extents(Atspi.CoordType.SCREEN)
    if not wait_for(lambda: "dvn_out(0, 60, 0, 0) = 0" in trace_lines(trace), 5):
        fail(f"pressing dvn_out, device 0 wrote no 3C to port 0: {trace_lines(trace)}")
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "click", "1"], check=True)
    if not wait_for(lambda: text_of(in_port0) == "3C", 10):
        fail(f"after a click on btnInp(0) the bus reports InpData, device 0, port 0 as "
             f"{text_of(in_port0)!r}, expected '3C'")
    else:
        print("After typing 3c into OutData, device 0, port 0, pressing dvn_out, device 0 and "
              "clicking dvn_inp, device 0, the bus reports InpData, device 0, port 0 as 3C")
    read = "InpData read, device 0: port 0 3C, port 1 00"
    if not wait_for(lambda: read in announced, 5):
        fail(f"clicking dvn_inp, device 0 announced {announced}, expected {read!r}")
    else:
        print(f"Announced on the bus: {announced}")

    # The bar's value as the bus reports it after a change through the bus.
    bar = by_name["Bar level, device 1"]
    Atspi.Value.set_current_value(bar, 12)
    if not wait_for(lambda: Atspi.Value.get_current_value(bar) == 12, 5):
        fail("Bar level, device 1 did not go to 12")
    out_device1 = by_name["OutData, device 1, port 0"]
    if not wait_for(lambda: text_of(out_device1) == "FF", 5):
        fail(f"OutData, device 1, port 0 reads {text_of(out_device1)!r} at bar level 12")
    bar_written = "OutData written, device 1: port 0 FF, port 1 0F"
    if not wait_for(lambda: bar_written in announced, 5):
        fail(f"the bar at level 12 announced {announced}, expected {bar_written!r}")
    if panel.poll() is not None:
        fail(f"the program ended with status {panel.returncode}")


if __name__ == "__main__":
    sys.exit(main())
