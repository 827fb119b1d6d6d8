# Sourced by run-with-bus.sh and bench/run:
#   wait_for_accessibility_bus PID
# Waits until the accessibility bus launcher PID (at-spi-bus-launcher),
# started on the session bus of DBUS_SESSION_BUS_ADDRESS, owns its name and
# has given the bus's address; fails if it ends first or takes ten seconds.

wait_for_accessibility_bus() {
  tries=0
  # Asked for by name only once it has one: a call to it before would have
  # D-Bus start a second launcher, and ours lose the name.
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q "boolean true"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$1" 2>/dev/null; then
      return 1
    fi
    sleep 0.1
  done
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
}
