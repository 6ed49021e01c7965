#!/usr/bin/python3
"""Reads a program's accessible tree from the AT-SPI bus, as a screen reader does.

  atspi_tree.py APP            prints one line per object: role, name, description, states
  atspi_tree.py APP press NAME runs the press action of the object named NAME, says "pressed"
  atspi_tree.py --enable       tells programs that a screen reader runs, as one does at its start
Exits with 2 while APP is not on the bus yet.
"""
import sys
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


def main():
    if sys.argv[1] == "--enable":
        enable_screen_reader()
        return 0
    Atspi.set_timeout(5000, 20000)
    app = find_application(sys.argv[1])
    if app is None:
        return 2
    app.set_cache_mask(Atspi.Cache.NONE)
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
