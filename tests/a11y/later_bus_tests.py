"""A launcher started in a session without an accessibility bus, and a
screen reader started after it, which has D-Bus start the bus: the launcher
joins it and is read like one started with a bus up.

Run by run-with-bus.sh --later on a private display with no window manager
(the test sees the launcher listen on the root window, where nobody else
does there):
    later_bus_tests.py AUTORUN_PROGRAM
"""
import subprocess
import sys
import unittest

import atspi_tests as a11y


def root_events_heard():
    """Whether any client listens to the root window's property changes."""
    listened = subprocess.run(["xwininfo", "-root", "-events"], capture_output=True, text=True, check=True)
    return "PropertyChange" in listened.stdout.partition("Someone wants these events:")[2].partition("Do not")[0]


def bus_named():
    named = subprocess.run(["xprop", "-root", "AT_SPI_BUS"], capture_output=True, text=True)
    return named.returncode == 0 and "=" in named.stdout


class ABusThatComesLater(a11y.Launcher):
    def setUp(self):
        self.assertFalse(bus_named(), "an accessibility bus runs already")
        self.assertFalse(root_events_heard(), "someone else listens on the root window")
        self.medium, self.process = a11y.start_launcher(self)
        # Once it has looked for a bus and found none, it listens for one.
        a11y.wait_for(root_events_heard, "the launcher to listen on the root window")
        self.assertFalse(bus_named())

    def test_the_launcher_joins_the_bus_and_its_focus_is_read(self):
        # A screen reader starting now: its listener has D-Bus start the
        # accessibility bus. (One listener only: the launcher may join and
        # say where the focus is between a reader's registrations.)
        self.listen("object:state-changed:focused")
        self.assertTrue(bus_named(), "D-Bus did not start the accessibility bus")

        self.app = a11y.wait_for(self.find_application, 'the application "Autorun"')
        window = a11y.wait_for(lambda: self.app.get_child_at_index(0), "its window")
        self.assertEqual(window.get_name(), "Autorun")
        self.assertEqual([b.get_name() for b in a11y.children(window)],
                         [name for name, *_ in a11y.BUTTONS])
        # Told where the focus is as it joins, as if the reader had been
        # there from the start.
        a11y.wait_for(lambda: "Instalare Velmora" in self.focused, "the focus on Instalare Velmora")
        self.assertIn("focused", a11y.states(window.get_child_at_index(0)))
        del self.focused[:]
        a11y.press_keys("Tab")
        a11y.wait_for(lambda: self.focused == ["Informatii"], "the focus on Informatii")


if __name__ == "__main__":
    a11y.PROGRAM = sys.argv.pop(1)
    a11y.adopt_orphans()
    unittest.main(verbosity=2)
