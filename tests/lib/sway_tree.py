#!/usr/bin/env python3
"""Reads `swaymsg -t get_tree` output on stdin and prints, for each window
titled exactly TITLE, one line: its pid, its app_id, the width and height of
its window_rect (the client's surface as sway lays it out, decorations drawn
by the client included) and its border mode. Prints nothing when there is no
such window.

Usage: swaymsg -t get_tree | sway_tree.py TITLE
"""
import json
import sys


def windows(node):
    if node.get("pid") is not None and node.get("type") in ("con", "floating_con"):
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from windows(child)


def main():
    title = sys.argv[1]
    for window in windows(json.load(sys.stdin)):
        if window.get("name") != title:
            continue
        rect = window["window_rect"]
        print(window["pid"], window.get("app_id"), rect["width"], rect["height"],
              window.get("border"))


if __name__ == "__main__":
    main()
