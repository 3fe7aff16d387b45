#!/usr/bin/python3
"""Runs the Windows build of Trelvik under wine in an 80-column pseudo-terminal, as a person
would: the main menu must show with its Polish letters and its title, and ESC must end the
program with status 0.

    wine_smoke.py WINE... TRELVIK_EXE    (the command that runs the program under wine)

Needs Debian's python3-pexpect and python3-pyte.
"""
import os
import sys
import tempfile
import time

import pexpect
import pyte


def main():
    command = sys.argv[1:-1] + [os.path.abspath(sys.argv[-1])]
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    with tempfile.TemporaryDirectory() as folder:
        child = pexpect.spawn(command[0], command[1:], cwd=folder, dimensions=(25, 80),
                              env=dict(os.environ, TERM="xterm-256color", WINEDEBUG="-all"))

        def wait_for(text, seconds):
            deadline = time.time() + seconds
            while time.time() < deadline:
                if text in "\n".join(screen.display):
                    return True
                try:
                    stream.feed(child.read_nonblocking(65536, timeout=0.1))
                except pexpect.TIMEOUT:
                    pass
                except pexpect.EOF:
                    break
            return text in "\n".join(screen.display)

        # The first run reports the missing settings file and waits for a key.
        if not wait_for("Plik z ustawieniami", 60):
            sys.exit("no start-up message:\n" + "\n".join(screen.display))
        child.send("x")
        if not wait_for("1 - Wpisy słownikowe", 20):
            sys.exit("no main menu:\n" + "\n".join(screen.display))
        expected_rows = ["1 - Wpisy słownikowe", "2 - Podaj po angielsku", "3 - Podaj po polsku",
                         "4 - Opcje"]
        rows = [line.rstrip() for line in screen.display[:4]]
        if rows != expected_rows:
            sys.exit("main menu rows: %r" % rows)
        if screen.title != "Trelvik v 2.1       [ESC] - Koniec":
            sys.exit("title: %r" % screen.title)
        child.send("\x1b")
        child.expect(pexpect.EOF, timeout=20)
        child.close()
        if child.exitstatus != 0:
            sys.exit("exit status %r, signal %r" % (child.exitstatus, child.signalstatus))
        for made in ("BAK", "Moje", "Settings.stg"):
            if not os.path.exists(os.path.join(folder, made)):
                sys.exit(made + " was not made")
    print("main menu shown, ESC ended the program")


if __name__ == "__main__":
    main()
