"""The launcher as a screen reader sees it: a real AT-SPI client (the Atspi
GObject bindings that Orca uses) reads the tree, follows the focus and
presses the buttons over the accessibility bus.

Run by run-with-bus.sh on a private display:
    atspi_tests.py AUTORUN_PROGRAM
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = None  # set from the command line
SCREEN = (1280, 1024)  # the private display's size (tests/support/start-xvfb.sh)
WINDOW = (492, 473)
TIMEOUT = 10.0

# The buttons in tab order: name, description, key binding, bounds in the window.
BUTTONS = [
    ("Instalare Velmora", "Instalare program Velmora vs.5", "<Alt>i", (150, 386, 110, 25)),
    ("Informatii", "Informatii", "<Alt>n", (264, 386, 110, 25)),
    ("Exit", "Iesire", "<Alt>e", (378, 386, 110, 25)),
    ("Close", "", "", (472, 4, 18, 18)),
]

STAND_IN_INSTALLER = """#!/bin/sh
# Leaves a mark where it was started, so the test knows it ran.
: > started
"""


def pump():
    """Lets the client's events in: Atspi delivers them from GLib's loop."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        pump()
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


def states(accessible):
    return {Atspi.StateType(s).value_nick for s in accessible.get_state_set().get_states()}


def children(accessible):
    # A child that goes between the count and the fetch (a box closing) comes back as None.
    fetched = (accessible.get_child_at_index(i) for i in range(accessible.get_child_count()))
    return [child for child in fetched if child is not None]


class Launcher(unittest.TestCase):
    """Starts the launcher from a medium of its own and finds it on the bus."""

    def before_start(self):
        pass

    def setUp(self):
        self.medium = tempfile.mkdtemp(prefix="autorun-a11y-")
        self.addCleanup(shutil.rmtree, self.medium)
        shutil.copy(PROGRAM, os.path.join(self.medium, "Autorun"))
        os.mkdir(os.path.join(self.medium, "Velmora"))
        installer = os.path.join(self.medium, "Velmora", "Setup.exe")
        with open(installer, "w") as f:
            f.write(STAND_IN_INSTALLER)
        os.chmod(installer, 0o755)

        # Listening from before the start, as a running screen reader does.
        self.focused = []
        self.activated = []
        self.listener = Atspi.EventListener.new(self.heard)
        self.listener.register("object:state-changed:focused")
        self.listener.register("window:activate")
        self.addCleanup(self.listener.deregister, "window:activate")
        self.addCleanup(self.listener.deregister, "object:state-changed:focused")

        self.before_start()
        self.process = subprocess.Popen([os.path.join(self.medium, "Autorun")], cwd=self.medium)
        self.addCleanup(self.stop)
        self.app = wait_for(self.find_application, 'the application "Autorun"')
        self.window = wait_for(lambda: self.app.get_child_at_index(0), "its window")
        # As a user finds it: active, whoever hands out the focus.
        wait_for(lambda: "active" in states(self.window), "the window's activation")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        self.process.wait(TIMEOUT)

    def find_application(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app.get_name() == "Autorun" and app.get_process_id() == self.process.pid:
                return app
        return None

    def heard(self, event):
        try:
            ours = event.source.get_application().get_process_id() == self.process.pid
        except (AttributeError, GLib.Error):
            return  # from an application that has gone meanwhile
        if not ours:
            return
        if event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
            self.focused.append(event.source.get_name())
        elif event.type.startswith("window:activate"):
            self.activated.append(event.source.get_name())

    def button(self, name):
        for child in children(self.window):
            if child.get_name() == name:
                return child
        raise AssertionError("no button " + name)


class LauncherOnTheBus(Launcher):
    def test_window_and_buttons(self):
        self.assertEqual(self.window.get_name(), "Autorun")
        self.assertEqual(self.window.get_role(), Atspi.Role.FRAME)
        left = (SCREEN[0] - WINDOW[0]) // 2
        top = (SCREEN[1] - WINDOW[1]) // 2
        extents = self.window.get_extents(Atspi.CoordType.SCREEN)
        self.assertEqual((extents.x, extents.y, extents.width, extents.height), (left, top) + WINDOW)

        buttons = children(self.window)
        self.assertEqual([b.get_name() for b in buttons], [name for name, *_ in BUTTONS])
        # A window manager may hand out the focus after the launcher has joined the bus.
        wait_for(lambda: "focused" in states(buttons[0]), "the focus on the first button")
        self.assertLessEqual({"active", "showing", "visible"}, states(self.window))
        for button, (name, description, keys, (x, y, width, height)) in zip(buttons, BUTTONS):
            with self.subTest(name):
                self.assertEqual(button.get_role(), Atspi.Role.PUSH_BUTTON)
                self.assertEqual(button.get_role_name(), "push button")
                self.assertEqual(button.get_description(), description)
                expected = {"enabled", "sensitive", "focusable", "visible", "showing"}
                if name == "Instalare Velmora":
                    expected |= {"focused", "is-default"}
                self.assertEqual(states(button), expected)
                self.assertEqual(button.get_n_actions(), 1)
                self.assertEqual(button.get_action_name(0), "click")
                self.assertEqual(button.get_key_binding(0), keys)
                extents = button.get_extents(Atspi.CoordType.SCREEN)
                self.assertEqual((extents.x, extents.y, extents.width, extents.height),
                                 (left + x, top + y, width, height))
                extents = button.get_extents(Atspi.CoordType.WINDOW)
                self.assertEqual((extents.x, extents.y), (x, y))
        at = self.window.get_accessible_at_point(left + 160, top + 390, Atspi.CoordType.SCREEN)
        self.assertEqual(at.get_name(), "Instalare Velmora")

    def test_focus_is_followed_from_the_start_through_a_tab_round(self):
        wait_for(lambda: "Instalare Velmora" in self.focused, "the start-up focus on Instalare Velmora")
        self.assertIn("Autorun", self.activated)
        del self.focused[:]
        for _ in range(3):
            subprocess.run(["xdotool", "key", "Tab"], check=True)
        wait_for(lambda: len(self.focused) >= 3, "three focus moves")
        self.assertEqual(self.focused, ["Informatii", "Exit", "Instalare Velmora"])
        self.assertIn("focused", states(self.button("Instalare Velmora")))
        self.assertNotIn("focused", states(self.button("Exit")))

    def test_clicking_install_starts_the_installer(self):
        self.assertTrue(self.button("Instalare Velmora").do_action(0))
        mark = os.path.join(self.medium, "Velmora", "started")
        wait_for(lambda: os.path.exists(mark), "the installer's mark")
        self.assertIsNone(self.process.poll())

    def test_information_without_a_read_me_shows_the_message_box(self):
        self.assertTrue(self.button("Informatii").do_action(0))
        alert = wait_for(lambda: next((w for w in children(self.app) if w.get_role() == Atspi.Role.ALERT), None),
                         "the message box")
        # The click focused the button before its handler ran.
        wait_for(lambda: "Informatii" in self.focused, "the focus on Informatii")
        self.assertEqual(alert.get_name(), "Autorun")
        self.assertIn("modal", states(alert))
        text, ok = children(alert)
        self.assertEqual(text.get_role(), Atspi.Role.LABEL)
        self.assertEqual(text.get_name(), "Missing file: " + os.path.join(self.medium, "ReadMe.txt"))
        self.assertEqual(ok.get_role(), Atspi.Role.PUSH_BUTTON)
        self.assertEqual(ok.get_name(), "OK")
        wait_for(lambda: "focused" in states(ok), "the focus on OK")
        self.assertTrue(ok.do_action(0))
        wait_for(lambda: all(w.get_role() != Atspi.Role.ALERT for w in children(self.app)), "the box to close")
        wait_for(lambda: "focused" in states(self.button("Informatii")), "the focus back on Informatii")

    def test_exit_closes_the_launcher(self):
        self.assertTrue(self.button("Exit").do_action(0))
        self.assertEqual(self.process.wait(TIMEOUT), 0)


class FoundByTheBusLaunchersSocketAlone(Launcher):
    """Where the bus is not named on the root window (the launcher names it
    there only on X11, and only when it starts the bus itself)."""

    def before_start(self):
        named = subprocess.run(["xprop", "-root", "AT_SPI_BUS"], capture_output=True, text=True, check=True)
        address = named.stdout.partition(" = ")[2].strip().strip('"')
        self.assertTrue(address, "the bus launcher named no bus on the root window")
        subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], check=True)
        self.addCleanup(subprocess.run, ["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address],
                        check=True)

    def test_the_launcher_is_there(self):
        self.assertEqual(self.window.get_name(), "Autorun")
        wait_for(lambda: "focused" in states(self.window.get_child_at_index(0)), "the focus on the first button")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main(verbosity=2)
