"""The launcher read by Orca itself (Debian 12's, 43), speaking through
speech-dispatcher's dummy output module; what it says is read from the
"SPEECH OUTPUT:" lines of its debug output. Orca sees keys only through the
toolkit's key listeners, so its own commands ("where am I", "title") work
only if the launcher hands it the keys first and keeps those it takes.

Run on a display of its own, with a private home (in-private-home.sh), D-Bus
session and accessibility bus (run-with-bus.sh), in a PID namespace of its
own, where Orca sees no other Orca on the machine and everything started
ends with the test:
    orca_test.py AUTORUN_PROGRAM
"""
import os
import re
import signal
import subprocess
import sys
import threading
import tty
import unittest

import atspi_tests as a11y

ORCA_START = 120.0  # seconds; Orca takes several to start, more on a busy machine
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(\{.*\})?$")

# The dummy module's message goes to libao's null device: no sound card.
SPEECH_DISPATCHER_CONF = """\
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
LogDir "{logs}"
"""
LIBAO_CONF = "default_driver=null\n"


def speech_dispatcher():
    """The process id of the speech-dispatcher serving our runtime folder,
    if it runs."""
    pid_file = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid", "speech-dispatcher.pid")
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
        os.kill(pid, 0)
        return pid
    except (FileNotFoundError, ProcessLookupError, ValueError):
        return None


class OrcaOutput:
    """Orca's debug output, read as Orca writes it. It goes to a terminal of
    ours: Python writes a file in blocks of several kilobytes, which could
    hold an utterance back indefinitely, but a terminal line by line."""

    def __init__(self):
        self.master, self.terminal = os.openpty()
        tty.setraw(self.terminal)
        self.path = os.ttyname(self.terminal)
        self.lock = threading.Lock()
        self.said = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return  # nobody has the terminal open any more
            if not chunk:
                return
            lines = (pending + chunk).split(b"\n")
            pending = lines.pop()
            for line in lines:
                match = SPEECH.search(line.decode("utf-8", "replace").rstrip("\r"))
                if match:
                    with self.lock:
                        self.said.append(match.group(1))

    def utterances(self):
        with self.lock:
            return list(self.said)

    def close(self):
        """Once Orca has gone."""
        os.close(self.terminal)
        self.reader.join(10)
        os.close(self.master)


class OrcaReadsTheLauncher(unittest.TestCase):
    def setUp(self):
        home = os.environ["HOME"]
        self.assertTrue(home.startswith(os.environ.get("TMPDIR", "/tmp")), "not a private home: " + home)
        config = os.path.join(os.environ["XDG_CONFIG_HOME"], "speech-dispatcher")
        logs = os.path.join(home, "speech-dispatcher-logs")
        os.makedirs(config)
        os.makedirs(logs)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write(SPEECH_DISPATCHER_CONF.format(logs=logs))
        with open(os.path.join(home, ".libao"), "w") as f:
            f.write(LIBAO_CONF)

        self.output = OrcaOutput()
        self.addCleanup(self.output.close)
        # Never --replace: that ends every Orca of the machine's.
        with open(os.path.join(home, "orca.stderr"), "w") as errors:
            self.orca = subprocess.Popen(["orca", "--debug-file", self.output.path], stdout=subprocess.DEVNULL,
                                         stderr=errors)
        self.addCleanup(self.stop_orca)
        self.mark = 0
        self.expect_said(["Screen reader on."], ORCA_START)
        self.assertTrue(speech_dispatcher(), "Orca speaks through no speech-dispatcher")

        self.medium, self.launcher = a11y.start_launcher(self)

    def installers(self):
        return a11y.installers(self.medium)

    def stop_orca(self):
        self.orca.terminate()
        try:
            self.orca.wait(a11y.TIMEOUT)
        except subprocess.TimeoutExpired:
            self.orca.kill()
            self.orca.wait()
        # Orca's speech client started speech-dispatcher as a daemon.
        pid = speech_dispatcher()
        if pid:
            os.kill(pid, signal.SIGTERM)

    def expect_said(self, utterances, timeout=20.0):
        """Waits until Orca has said `utterances` since the last step, the
        last of them ending it, and expects nothing else said meanwhile."""
        try:
            a11y.wait_for(lambda: utterances[-1] in self.output.utterances()[self.mark:], repr(utterances[-1]),
                          timeout)
        except AssertionError:
            self.fail("Orca said %r, not %r" % (self.output.utterances()[self.mark:], utterances))
        said = self.output.utterances()
        end = said.index(utterances[-1], self.mark) + 1
        self.assertEqual(said[self.mark:end], utterances)
        self.mark = end

    def test_orca_reads_the_launcher_and_its_commands_work(self):
        # The launcher as Orca finds it: its frame and the focused button.
        self.expect_said(["Autorun frame.", "Instalare Velmora push button.", "Instalare program Velmora vs.5."])
        # Every focus move, once; Orca echoes the keys.
        a11y.press_keys("Tab")
        self.expect_said(["tab ", "Informatii push button."])
        a11y.press_keys("shift+Tab")
        self.expect_said(["left shift ", "Instalare Velmora push button.", "Instalare program Velmora vs.5."])

        # Orca's "where am I" (KP_Enter): had it reached the launcher, it
        # would have started the installer.
        a11y.press_keys("KP_Enter")
        self.expect_said(["Instalare Velmora push button.", "Alt+I", "Instalare program Velmora vs.5."])

        # Alt+N without a read-me: the box is read as an alert with its text.
        a11y.press_keys("alt+n")
        self.expect_said(["left alt ", "n ", "alert Autorun.",
                          "Missing file: " + os.path.join(self.medium, "ReadMe.txt") + ".", "OK push button."])
        # With the box up, the launcher is past that KP_Enter.
        self.assertEqual(self.installers(), [])
        a11y.press_keys("Return")
        self.expect_said(["return ", "Autorun frame.", "Informatii push button."])

        # Orca's "title" (Insert+KP_Enter; a KP_Enter just after the one
        # above would have been its double press). On Informatii, the key
        # would have brought the box back, and Orca read it.
        a11y.press_keys("Insert+KP_Enter")
        self.expect_said(["Autorun"])
        a11y.press_keys("Tab")
        self.expect_said(["tab ", "Exit push button.", "Iesire."])

        # Keys that are not Orca's still act.
        a11y.press_keys("Tab")
        self.expect_said(["tab ", "Instalare Velmora push button.", "Instalare program Velmora vs.5."])
        a11y.press_keys("Return")
        a11y.wait_for(self.installers, "the installer")
        self.assertIsNone(self.launcher.poll())


if __name__ == "__main__":
    a11y.PROGRAM = sys.argv.pop(1)
    a11y.adopt_orphans()
    unittest.main(verbosity=2)
