#!/usr/bin/python3
"""A small stand-in for a desktop's notification service: owns
org.freedesktop.Notifications on the session bus and writes each Notify
call it receives to FILE, as one JSON object a line (app_name, app_icon,
summary, body). Writes "ready" to FILE.ready once it owns the name.

Usage: notification_service.py FILE   (runs until killed)
"""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg direction="in" type="s" name="app_name"/>
      <arg direction="in" type="u" name="replaces_id"/>
      <arg direction="in" type="s" name="app_icon"/>
      <arg direction="in" type="s" name="summary"/>
      <arg direction="in" type="s" name="body"/>
      <arg direction="in" type="as" name="actions"/>
      <arg direction="in" type="a{sv}" name="hints"/>
      <arg direction="in" type="i" name="expire_timeout"/>
      <arg direction="out" type="u" name="id"/>
    </method>
    <method name="GetCapabilities">
      <arg direction="out" type="as" name="capabilities"/>
    </method>
    <method name="GetServerInformation">
      <arg direction="out" type="s" name="name"/>
      <arg direction="out" type="s" name="vendor"/>
      <arg direction="out" type="s" name="version"/>
      <arg direction="out" type="s" name="version"/>
    </method>
  </interface>
</node>
"""


def main():
    record = sys.argv[1]
    notes = []

    def on_call(_connection, _sender, _path, _interface, method, parameters, invocation):
        if method == "Notify":
            app_name, _replaces, app_icon, summary, body = parameters.unpack()[:5]
            notes.append(1)
            with open(record, "a", encoding="utf-8") as file:
                file.write(json.dumps({"app_name": app_name, "app_icon": app_icon,
                                       "summary": summary, "body": body}) + "\n")
            invocation.return_value(GLib.Variant("(u)", (len(notes),)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        else:
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "test", "1", "1.2")))

    def on_bus(connection, _name):
        node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
        connection.register_object("/org/freedesktop/Notifications", node.interfaces[0],
                                   on_call, None, None)

    def on_name(_connection, _name):
        with open(record + ".ready", "w", encoding="utf-8") as file:
            file.write("ready\n")

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                     Gio.BusNameOwnerFlags.NONE, on_bus, on_name, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
