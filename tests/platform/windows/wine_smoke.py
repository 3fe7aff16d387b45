#!/usr/bin/python3
"""Runs the Windows build of Trelvik under wine in an 80-column pseudo-terminal, as a person
would: the main menu must show with its Polish letters and its title, and ESC must end the
program with status 0.

    wine_smoke.py WINE TRELVIK_EXE

A start in which the program never printed anything before it ended is wine's failure, not
the program's: it is said as such, with what wine printed (its errors only), and tried again
twice.

Needs Debian's python3-pexpect and python3-pyte.
"""
import os
import sys
import tempfile
import time

import pexpect
import pyte

# Waits end as soon as what they wait for is there; this only says when to give up.
GIVE_UP = 120
STARTS = 3


class Run:
    """The program started under wine in `folder`, and the window a terminal would show."""

    def __init__(self, command, folder):
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.received = b""
        self.child = pexpect.spawn(command[0], command[1:], cwd=folder, dimensions=(25, 80),
                                   env=dict(os.environ, TERM="xterm-256color",
                                            WINEDEBUG="-all,err+all"))

    def shown(self):
        return "\n".join(self.screen.display)

    def wait_for(self, text, seconds):
        deadline = time.time() + seconds
        while text not in self.shown() and time.time() < deadline:
            try:
                data = self.child.read_nonblocking(65536, timeout=0.1)
                self.received += data
                self.stream.feed(data)
            except pexpect.TIMEOUT:
                pass
            except pexpect.EOF:
                break
        return text in self.shown()

    def wait_end(self):
        """The program's end, not the terminal's: a helper program of wine's may keep the
        terminal open after it."""
        deadline = time.time() + GIVE_UP
        while self.child.isalive() and time.time() < deadline:
            self.wait_for("\0never shown", 0.5)
        return not self.child.isalive()


def main():
    command = sys.argv[1:-1] + [os.path.abspath(sys.argv[-1])]
    with tempfile.TemporaryDirectory() as folder:
        # The first run reports the missing settings file and waits for a key.
        for start in range(1, STARTS + 1):
            run = Run(command, folder)
            if run.wait_for("Plik z ustawieniami", GIVE_UP):
                break
            if b"\x1b" in run.received or not run.wait_end():
                sys.exit("no start-up message:\n" + run.shown())
            print("wine did not start the program (start %d of %d, exit status %r); what it"
                  " printed:\n%s" % (start, STARTS, run.child.exitstatus,
                                     run.received.decode("utf-8", "replace")), flush=True)
            if start == STARTS:
                sys.exit("wine failed to start the program %d times" % STARTS)
            time.sleep(2)
        run.child.send("x")
        if not run.wait_for("1 - Wpisy słownikowe", GIVE_UP):
            sys.exit("no main menu:\n" + run.shown())
        expected_rows = ["1 - Wpisy słownikowe", "2 - Podaj po angielsku", "3 - Podaj po polsku",
                         "4 - Opcje"]
        rows = [line.rstrip() for line in run.screen.display[:4]]
        if rows != expected_rows:
            sys.exit("main menu rows: %r" % rows)
        if run.screen.title != "Trelvik v 2.1       [ESC] - Koniec":
            sys.exit("title: %r" % run.screen.title)
        run.child.send("\x1b")
        if not run.wait_end():
            sys.exit("ESC did not end the program")
        if run.child.exitstatus != 0:
            sys.exit("exit status %r, signal %r" % (run.child.exitstatus,
                                                    run.child.signalstatus))
        for made in ("BAK", "Moje", "Settings.stg"):
            if not os.path.exists(os.path.join(folder, made)):
                sys.exit(made + " was not made")
    print("main menu shown, ESC ended the program")


if __name__ == "__main__":
    main()
