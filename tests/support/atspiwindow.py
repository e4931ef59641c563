#!/usr/bin/python3
# A GTK 3 window for the accessibility tests: a button "Press me" at (20, 20) 120x40 and a text
# field at (20, 100) 160x30 in a 300x200 window at the screen's origin. Clicks and focus changes
# are appended to the file named by the first argument. With "--huge N" the window holds N
# nested boxes below the button's row as well, for the bounded walks.
import sys

import gi
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

record = open(sys.argv[1], "a", buffering=1)
huge = int(sys.argv[sys.argv.index("--huge") + 1]) if "--huge" in sys.argv else 0

window = Gtk.Window(title="Probe")
window.set_default_size(300, 200)
window.move(0, 0)
fixed = Gtk.Fixed()
button = Gtk.Button(label="Press me")
button.set_size_request(120, 40)
field = Gtk.Entry()
field.set_size_request(160, 30)
fixed.put(button, 20, 20)
fixed.put(field, 20, 100)
button.connect("clicked", lambda *_: record.write("clicked\n"))
field.connect("focus-in-event", lambda *_: record.write("field focused\n") and False)

if huge:
    inner = Gtk.Box()
    outer = inner
    for _ in range(huge):
        box = Gtk.Box()
        box.add(inner)
        inner = box
    inner.set_size_request(100, 30)
    fixed.put(inner, 180, 150)

window.add(fixed)
window.connect("destroy", Gtk.main_quit)
window.show_all()
window.present()  # without a window manager, this gives it the input focus
GLib.idle_add(lambda: record.write("ready\n") and False)
Gtk.main()
