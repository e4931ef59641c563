#!/usr/bin/python3
# The application a user would see the suite's input arrive in, for the end-to-end tests: a GTK 3
# window at the place its arguments give (x y width height after the file), on every desktop,
# that writes each press, release, scroll and key it gets to the file named by its first
# argument, one line each:
#   ready | press <button> <x> <y> | release <button> <x> <y>
#   scroll <direction> <x> <y> <modifiers> | key <name> <modifiers> | keyup <name> <modifiers>
# Positions are the screen's pixels; modifiers are "+"-joined (control+shift, or none).
import sys

import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

record = open(sys.argv[1], "a", buffering=1)
left, top, width, height = (int(word) for word in sys.argv[2:6])

MODIFIERS = [(Gdk.ModifierType.SHIFT_MASK, "shift"), (Gdk.ModifierType.CONTROL_MASK, "control"),
             (Gdk.ModifierType.MOD1_MASK, "alt"), (Gdk.ModifierType.SUPER_MASK, "super"),
             (Gdk.ModifierType.MOD4_MASK, "super")]
DIRECTIONS = {Gdk.ScrollDirection.UP: "up", Gdk.ScrollDirection.DOWN: "down",
              Gdk.ScrollDirection.LEFT: "left", Gdk.ScrollDirection.RIGHT: "right"}


def modifiers(state):
    names = []
    for mask, name in MODIFIERS:
        if state & mask and name not in names:
            names.append(name)
    return "+".join(names) or "none"


def write(*words):
    record.write(" ".join(str(word) for word in words) + "\n")


def on_button(_, event):
    kind = {Gdk.EventType.BUTTON_PRESS: "press", Gdk.EventType.BUTTON_RELEASE: "release"}.get(event.type)
    if kind:
        write(kind, event.button, int(event.x_root), int(event.y_root))
    return True


def on_scroll(_, event):
    if event.direction == Gdk.ScrollDirection.SMOOTH:
        ok, dx, dy = event.get_scroll_deltas()
        direction = ("down" if dy > 0 else "up") if abs(dy) >= abs(dx) else ("right" if dx > 0 else "left")
    else:
        direction = DIRECTIONS.get(event.direction, "other")
    write("scroll", direction, int(event.x_root), int(event.y_root), modifiers(event.state))
    return True


def on_key(_, event):
    name = Gdk.keyval_name(event.keyval) or str(event.keyval)
    write("key" if event.type == Gdk.EventType.KEY_PRESS else "keyup", name, modifiers(event.state))
    return True


window = Gtk.Window(title="VORN e2e recorder")
window.set_decorated(False)
window.set_default_size(width, height)
window.move(left, top)
area = Gtk.EventBox()
area.add_events(Gdk.EventMask.BUTTON_PRESS_MASK | Gdk.EventMask.BUTTON_RELEASE_MASK | Gdk.EventMask.SCROLL_MASK
                | Gdk.EventMask.KEY_PRESS_MASK | Gdk.EventMask.KEY_RELEASE_MASK)
area.connect("button-press-event", on_button)
area.connect("button-release-event", on_button)
area.connect("scroll-event", on_scroll)
window.connect("key-press-event", on_key)
window.connect("key-release-event", on_key)
window.add(area)
window.connect("destroy", Gtk.main_quit)
window.stick()
window.show_all()
window.present()


def announce():
    write("ready")
    return False


GLib.timeout_add(200, announce)
Gtk.main()
