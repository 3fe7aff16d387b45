#!/usr/bin/python3
"""Drive Trelvik in a pseudo-terminal of 80 columns and show what a person would see.

Needs Debian's python3-pexpect and python3-pyte. For trying the program by hand:

    tools/drive.py [--program build/trelvik] [--dir DIR] [--arg WORD]... STEP...

--arg gives the program a word of its command line (repeat it for more: --arg learn --arg A).

Each STEP is sent in turn, and the screen is printed after it:
    text:ABC     types the text (UTF-8)
    key:NAME     one key: esc enter tab backspace up down left right home end f1 f12 ctrl-c
                 ctrl-z ctrl-s
    wait:TEXT    waits until TEXT shows on the screen
    sleep:SEC    waits
    shell:CMD    (with --shell) types a command line into the shell the program runs under
"""
import argparse
import os
import sys
import time

import pexpect
import pyte

KEYS = {
    "esc": "\x1b", "enter": "\r", "tab": "\t", "backspace": "\x7f",
    "up": "\x1b[A", "down": "\x1b[B", "right": "\x1b[C", "left": "\x1b[D",
    "home": "\x1b[H", "end": "\x1b[F", "f1": "\x1bOP", "f5": "\x1b[15~", "f12": "\x1b[24~",
    "ctrl-c": "\x03", "ctrl-z": "\x1a", "ctrl-s": "\x13",
}

def show(screen, title):
    print("+" + "-" * 80 + "+  title: " + repr(title))
    for number, line in enumerate(screen.display):
        colours = {screen.buffer[number][x].fg for x in range(80) if screen.buffer[number][x].data != " "}
        tag = ",".join(sorted(c for c in colours if c != "default"))
        print("|" + line + "|" + ("  " + tag if tag else ""))
    print("+" + "-" * 80 + "+  cursor %d,%d" % (screen.cursor.y, screen.cursor.x))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(os.path.dirname(__file__), "..", "build", "trelvik"))
    parser.add_argument("--dir", default=".")
    parser.add_argument("--quiet", action="store_true", help="print only the last screen")
    parser.add_argument("--arg", action="append", default=[], help="a word of the command line")
    parser.add_argument("steps", nargs="*")
    options = parser.parse_args()

    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    child = pexpect.spawn(os.path.abspath(options.program), options.arg, cwd=options.dir,
                          dimensions=(25, 80),
                          env=dict(os.environ, TERM="xterm-256color"))

    def pump(seconds=0.3):
        end = time.time() + seconds
        while time.time() < end:
            try:
                data = child.read_nonblocking(65536, timeout=0.05)
                stream.feed(data)
            except pexpect.TIMEOUT:
                pass
            except pexpect.EOF:
                return False
        return True

    pump(0.5)
    for step in options.steps:
        kind, _, value = step.partition(":")
        if kind == "text":
            child.send(value.encode("utf-8"))
        elif kind == "key":
            child.send(KEYS[value])
        elif kind == "wait":
            deadline = time.time() + 10
            while value not in "\n".join(screen.display) and time.time() < deadline:
                if not pump(0.1):
                    break
        elif kind == "sleep":
            pump(float(value))
        alive = pump()
        if not options.quiet:
            print("after", step)
            show(screen, screen.title)
        if not alive:
            break
    if options.quiet:
        show(screen, screen.title)
    child.close(force=True)
    print("exit status:", child.exitstatus, "signal:", child.signalstatus)


if __name__ == "__main__":
    sys.exit(main())
