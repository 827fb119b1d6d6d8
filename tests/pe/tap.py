"""Checks reported as TAP lines ("ok 1 - ...", "not ok 2 - ..."), which the
test entries count (tests/support/tests-ran.sh)."""


class Checks:
    def __init__(self):
        self.count = 0
        self.failed = 0

    def check(self, passed, description):
        self.count += 1
        self.failed += not passed
        print("%s %d - %s" % ("ok" if passed else "not ok", self.count, description))

    def finish(self):
        """The plan line, and the exit code."""
        print("1..%d" % self.count)
        return 1 if self.failed else 0
