"""The launcher as a screen reader sees it: a real AT-SPI client (the Atspi
GObject bindings that Orca uses) reads the tree, follows the focus and
presses the buttons over the accessibility bus.

Run by run-with-bus.sh on a private display:
    atspi_tests.py AUTORUN_PROGRAM
"""
import ctypes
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
# Stays a while, so that the test finds it whenever it looks, however soon
# it would have ended; the test ends it.
exec sleep 60
"""

SHIFT_MASK = 1  # X's ShiftMask, as AT-SPI passes a key's modifiers on


def pump():
    """Lets the client's events in: Atspi delivers them from GLib's loop."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pump()
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


def press_keys(*keys):
    """Presses keys with xdotool, answering the bus meanwhile: a synchronous
    key listener of ours must answer each key before the launcher goes on."""
    typing = subprocess.Popen(["xdotool", "key"] + list(keys))
    wait_for(lambda: typing.poll() is not None, "xdotool")
    if typing.returncode:
        raise AssertionError("xdotool failed")


class KeystrokeListener:
    """A keystroke listener as Orca 43 registers its own: synchronous and
    preemptive, for presses and releases of every key with any modifiers.
    It takes the keys named in `takes` (a name, or a name and "press" or
    "release" for that event alone), and notes every key it hears as
    (press or release, name, modifiers, keysym, keycode)."""

    KINDS = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT)
    MASKS = range(256)

    def __init__(self, takes=()):
        self.takes = set(takes)
        self.heard = []
        self.listener = Atspi.DeviceListener.new(self.on_key)
        sync = Atspi.KeyListenerSyncType.SYNCHRONOUS | Atspi.KeyListenerSyncType.CANCONSUME
        for mask in self.MASKS:
            Atspi.register_keystroke_listener(self.listener, None, mask, self.KINDS, sync)

    def close(self):
        for mask in self.MASKS:
            Atspi.deregister_keystroke_listener(self.listener, None, mask, self.KINDS)

    def on_key(self, event):
        kind = "press" if event.type == Atspi.EventType.KEY_PRESSED_EVENT else "release"
        self.heard.append((kind, event.event_string, event.modifiers, event.id, event.hw_code))
        return event.event_string in self.takes or (event.event_string, kind) in self.takes

    def presses(self):
        return [(name, modifiers, keysym) for kind, name, modifiers, keysym, _ in self.heard if kind == "press"]

    def unreleased(self):
        """The keycodes pressed and not released yet."""
        down = []
        for kind, _, _, _, keycode in self.heard:
            if kind == "press":
                down.append(keycode)
            elif keycode in down:
                down.remove(keycode)
        return down


def states(accessible):
    return {Atspi.StateType(s).value_nick for s in accessible.get_state_set().get_states()}


def children(accessible):
    # A child that goes between the count and the fetch (a box closing) comes back as None.
    fetched = (accessible.get_child_at_index(i) for i in range(accessible.get_child_count()))
    return [child for child in fetched if child is not None]


def make_medium(test):
    """A medium of the test's own: the launcher and a stand-in installer."""
    medium = tempfile.mkdtemp(prefix="autorun-a11y-")
    test.addCleanup(shutil.rmtree, medium)
    shutil.copy(PROGRAM, os.path.join(medium, "Autorun"))
    os.mkdir(os.path.join(medium, "Velmora"))
    installer = os.path.join(medium, "Velmora", "Setup.exe")
    with open(installer, "w") as f:
        f.write(STAND_IN_INSTALLER)
    os.chmod(installer, 0o755)
    return medium


def adopt_orphans():
    """Makes this test the parent of every process its own children leave
    behind: the launcher starts its installers as orphans, which then become
    ours, where installers() finds them and no process of the machine's is
    looked at."""
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def installers(medium):
    """The stand-in installers of `medium` that its launcher started, by
    process id: the orphans adopt_orphans() gives this test, working in the
    installer's folder. Exact whenever the launcher is past the event that
    could start one: it returns only once the installer's exec has succeeded
    or failed."""
    folder = os.path.join(medium, "Velmora")
    found = []
    for task in os.listdir("/proc/self/task"):
        with open("/proc/self/task/%s/children" % task) as f:
            for child in map(int, f.read().split()):
                try:
                    if os.readlink("/proc/%d/cwd" % child) == folder:
                        found.append(child)
                except OSError:
                    pass  # gone meanwhile
    return found


def end_installers(medium):
    for pid in installers(medium):
        try:
            os.kill(pid, signal.SIGTERM)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass


def start_launcher(test):
    """Starts the launcher from a medium of the test's own; it and the
    installers it started are ended with the test. Gives the medium and the
    launcher's process."""
    medium = make_medium(test)
    process = subprocess.Popen([os.path.join(medium, "Autorun")], cwd=medium)

    def stop():
        if process.poll() is None:
            end_installers(medium)
            process.send_signal(signal.SIGTERM)
        process.wait(TIMEOUT)

    test.addCleanup(stop)
    return medium, process


class Launcher(unittest.TestCase):
    """Starts the launcher from a medium of its own and finds it on the bus."""

    def before_start(self):
        pass

    def setUp(self):
        # Listening from before the start, as a running screen reader does.
        self.listen("object:state-changed:focused", "window:activate")
        self.before_start()
        self.medium, self.process = start_launcher(self)
        self.app = wait_for(self.find_application, 'the application "Autorun"')
        self.window = wait_for(lambda: self.app.get_child_at_index(0), "its window")
        # As a user finds it: active, whoever hands out the focus.
        wait_for(lambda: "active" in states(self.window), "the window's activation")

    def listen(self, *events):
        """Notes the launcher's `events` in self.focused and self.activated
        (see heard()) until the test ends."""
        self.focused = []
        self.activated = []
        self.listener = Atspi.EventListener.new(self.heard)
        for event in events:
            self.listener.register(event)
            self.addCleanup(self.listener.deregister, event)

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

    def installers(self):
        return installers(self.medium)

    def alert(self):
        return next((w for w in children(self.app) if w.get_role() == Atspi.Role.ALERT), None)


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
            press_keys("Tab")
        wait_for(lambda: len(self.focused) >= 3, "three focus moves")
        self.assertEqual(self.focused, ["Informatii", "Exit", "Instalare Velmora"])
        self.assertIn("focused", states(self.button("Instalare Velmora")))
        self.assertNotIn("focused", states(self.button("Exit")))

    def test_clicking_install_starts_the_installer(self):
        self.assertTrue(self.button("Instalare Velmora").do_action(0))
        wait_for(self.installers, "the installer")
        self.assertIsNone(self.process.poll())

    def test_information_without_a_read_me_shows_the_message_box(self):
        self.assertTrue(self.button("Informatii").do_action(0))
        alert = wait_for(self.alert, "the message box")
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
        wait_for(lambda: self.alert() is None, "the box to close")
        wait_for(lambda: "focused" in states(self.button("Informatii")), "the focus back on Informatii")

    def test_exit_closes_the_launcher(self):
        self.assertTrue(self.button("Exit").do_action(0))
        self.assertEqual(self.process.wait(TIMEOUT), 0)


class KeysGoToTheScreenReaderFirst(Launcher):
    """A screen reader such as Orca 43 sees keys only through the toolkit's
    key listeners, and keeps those of its own commands from the application."""

    def before_start(self):
        self.reader = KeystrokeListener(takes={"KP_Enter"})
        self.addCleanup(self.reader.close)

    def test_a_key_the_reader_takes_never_reaches_the_launcher(self):
        wait_for(lambda: "Instalare Velmora" in self.focused, "the start-up focus")
        press_keys("Tab", "shift+Tab", "KP_Enter")
        wait_for(lambda: len(self.reader.presses()) >= 4 and not self.reader.unreleased(), "the keys and releases")
        tab, iso_left_tab, kp_enter, shift = 0xFF09, 0xFE20, 0xFF8D, 0xFFE1
        self.assertEqual(self.reader.presses(), [("Tab", 0, tab), ("Shift_L", 0, shift),
                                                 ("ISO_Left_Tab", SHIFT_MASK, iso_left_tab), ("KP_Enter", 0, kp_enter)])
        # Tab and Shift+Tab went on to the launcher; KP_Enter, taken, did not:
        # the launcher is past it once it has moved the focus for the Tab after.
        wait_for(lambda: self.focused[-2:] == ["Informatii", "Instalare Velmora"], "the focus there and back")
        press_keys("Tab")
        wait_for(lambda: self.focused[-1:] == ["Informatii"], "the focus on Informatii")
        self.assertEqual(self.installers(), [])
        # Let through, KP_Enter acts.
        self.reader.takes.clear()
        press_keys("shift+Tab", "KP_Enter")
        wait_for(self.installers, "the installer")
        self.assertIsNone(self.process.poll())

    def test_the_message_box_offers_its_keys_too(self):
        self.reader.takes = {"Return"}
        press_keys("alt+n")
        wait_for(self.alert, "the message box")
        wait_for(lambda: "focused" in states(children(self.alert())[1]), "the focus on OK")
        del self.reader.heard[:]
        # Return would close the box, before the box sees the Tab after it.
        press_keys("Return", "Tab")
        wait_for(lambda: "Tab" in [name for name, _, _ in self.reader.presses()], "the Tab")
        self.assertEqual([name for name, _, _ in self.reader.presses()], ["Return", "Tab"])
        self.assertIsNotNone(self.alert(), "the box closed on a key the reader took")
        press_keys("Escape")
        wait_for(lambda: self.alert() is None, "the box to close on Escape")

    def test_a_key_whose_press_went_through_is_released_too(self):
        # Space clicks on its release: taking the release alone would leave
        # the button pushed.
        self.reader.takes = {("space", "release")}
        wait_for(lambda: "Instalare Velmora" in self.focused, "the start-up focus")
        press_keys("space")
        wait_for(self.installers, "the installer")
        self.assertEqual([(kind, name) for kind, name, *_ in self.reader.heard],
                         [("press", "space"), ("release", "space")])


class KeysAReaderLetsThroughActAsBefore(Launcher):
    def before_start(self):
        self.reader = KeystrokeListener()
        self.addCleanup(self.reader.close)

    def test_enter_starts_the_installer(self):
        wait_for(lambda: "Instalare Velmora" in self.focused, "the start-up focus")
        press_keys("KP_Enter")
        wait_for(self.installers, "the installer")
        wait_for(lambda: not self.reader.unreleased(), "the release")
        self.assertEqual([(kind, name) for kind, name, *_ in self.reader.heard],
                         [("press", "KP_Enter"), ("release", "KP_Enter")])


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
    adopt_orphans()
    unittest.main(verbosity=2)
