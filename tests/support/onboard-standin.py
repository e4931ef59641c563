#!/usr/bin/python3
# Stands in for onboard on the session bus: org.onboard.Onboard with Show, Hide, ToggleVisible
# and the Visible property, each call appended to the file named by VORN_TEST_ONBOARD_LOG. As
# onboard does, it shows itself when it starts and tells each change of Visible by
# PropertiesChanged.
import os

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.onboard.Onboard.Keyboard"
record = open(os.environ["VORN_TEST_ONBOARD_LOG"], "a", buffering=1)


class Keyboard(dbus.service.Object):
    visible = True

    def note(self, call, visible):
        record.write(call + "\n")
        if visible != self.visible:
            self.visible = visible
            self.PropertiesChanged(IFACE, {"Visible": dbus.Boolean(visible)}, ["Visible"])

    @dbus.service.method(IFACE)
    def Show(self):
        self.note("Show", True)

    @dbus.service.method(IFACE)
    def Hide(self):
        self.note("Hide", False)

    @dbus.service.method(IFACE)
    def ToggleVisible(self):
        self.note("ToggleVisible", not self.visible)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface != IFACE or name != "Visible":
            raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")
        return dbus.Boolean(self.visible)

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
keyboard = Keyboard(bus, "/org/onboard/Onboard/Keyboard")
name = dbus.service.BusName("org.onboard.Onboard", bus)
GLib.MainLoop().run()
