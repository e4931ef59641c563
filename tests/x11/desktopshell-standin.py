#!/usr/bin/python3
# Stands in for a desktop shell on a test's session bus. "gnome": owns org.gnome.Shell, as a
# running GNOME Shell does. "kde": owns org.kde.kglobalaccel with kwin's component, each
# invokeShortcut appended to the log file, and "Walk Through Windows" bound to Alt+Tab.
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

QT_ALT = 0x08000000
QT_TAB = 0x01000001


class Component(dbus.service.Object):
    def __init__(self, bus, path, log):
        super().__init__(bus, path)
        self.log = log

    @dbus.service.method("org.kde.kglobalaccel.Component", in_signature="s")
    def invokeShortcut(self, name):
        self.log.write(name + "\n")


class GlobalAccel(dbus.service.Object):
    @dbus.service.method("org.kde.KGlobalAccel", in_signature="as", out_signature="ai")
    def shortcut(self, action):
        if list(action[:2]) == ["kwin", "Walk Through Windows"]:
            return [QT_ALT | QT_TAB]
        return []


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
mode, log = sys.argv[1], open(sys.argv[2], "a", buffering=1)
if mode == "kde":
    kwin = Component(bus, "/component/kwin", log)
    accel = GlobalAccel(bus, "/kglobalaccel")
    name = dbus.service.BusName("org.kde.kglobalaccel", bus)
else:
    name = dbus.service.BusName("org.gnome.Shell", bus)
GLib.MainLoop().run()
