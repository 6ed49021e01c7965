#!/usr/bin/python3
"""Reads a program's accessible tree from the AT-SPI bus, as a screen reader does.

  atspi_tree.py APP            prints one line per object: role, name, description, states
  atspi_tree.py APP press NAME runs the press action of the object named NAME, says "pressed"
  atspi_tree.py --enable       tells programs that a screen reader runs, as one does at its start
  atspi_tree.py APP watch      answers each line read with the state of APP's windows, one JSON
                               line: the counter, whether it shows, the preview's description and
                               the other windows (role, name, the texts of a message box)
Exits with 2 while APP is not on the bus yet.
"""
import json
import re
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# The action calls of this Debian release are the ones its successors deprecate.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def enable_screen_reader():
    Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
        None, Gio.DBusCallFlags.NONE, 20000, None)


def find_application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def describe(node):
    states = node.get_state_set()
    shown = "showing" if states.contains(Atspi.StateType.SHOWING) else "hidden"
    return "\t".join([node.get_role_name(), node.get_name(), node.get_description(), shown])


def press(app, name):
    for node in walk(app):
        if node.get_name() != name:
            continue
        for i in range(node.get_n_actions()):
            if node.get_action_name(i).lower() == "press":
                return node.do_action(i)
    return False


def find(node, accept, skip_roles=("list",)):
    """The first node below `node` that `accept`s, not looking inside lists (hundreds of rows)."""
    if accept(node):
        return node
    if node.get_role_name() in skip_roles:
        return None
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = find(child, accept, skip_roles) if child is not None else None
        if found is not None:
            return found
    return None


# How the toolkit presents a main window; dialogs and message boxes come as "dialog", "alert".
MAIN_WINDOW_ROLES = ("frame", "filler")


def is_counter(node):
    return node.get_role_name() == "label" and re.fullmatch(r"\d+ / \d+", node.get_name() or "")


def is_preview(node):
    return node.get_role_name() == "image" and node.get_name() == "Bildvorschau"


def window_states(app):
    windows = []
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is None or window.get_role_name() in MAIN_WINDOW_ROLES:
            continue
        role = window.get_role_name()
        texts = []
        if role == "alert":
            texts = [node.get_name() for node in walk(window) if node.get_role_name() == "label"]
        windows.append({"role": role, "name": window.get_name(), "texts": texts})
    return windows


def watch(app):
    """Found once, read at every line: a long run asks thousands of times."""
    counter = preview = None
    for _ in sys.stdin:
        state = {"windows": [], "unreadable": True}
        for _ in range(20):
            try:
                if counter is None:
                    for i in range(app.get_child_count()):
                        window = app.get_child_at_index(i)
                        if window is not None and window.get_role_name() in MAIN_WINDOW_ROLES:
                            counter, preview = find(window, is_counter), find(window, is_preview)
                state = {"windows": window_states(app)}
                if counter is not None:
                    state["counter"] = counter.get_name()
                    state["counterShowing"] = counter.get_state_set().contains(
                        Atspi.StateType.SHOWING)
                if preview is not None:
                    state["preview"] = preview.get_description()
                break
            except GLib.Error:
                # A window that closed while it was read: read them all again.
                time.sleep(0.01)
        print(json.dumps(state, ensure_ascii=False), flush=True)
    return 0


def main():
    if sys.argv[1] == "--enable":
        enable_screen_reader()
        return 0
    Atspi.set_timeout(5000, 20000)
    app = find_application(sys.argv[1])
    if app is None:
        return 2
    app.set_cache_mask(Atspi.Cache.NONE)
    if sys.argv[2:3] == ["watch"]:
        return watch(app)
    if sys.argv[2:3] == ["press"]:
        if not press(app, sys.argv[3]):
            return 1
        print("pressed")
        return 0
    for node in walk(app):
        print(describe(node))
    return 0


if __name__ == "__main__":
    sys.exit(main())
