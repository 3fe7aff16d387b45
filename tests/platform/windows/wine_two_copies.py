#!/usr/bin/python3
"""Runs two copies of the Windows build of Trelvik under wine on one folder, each in a
pseudo-terminal of its own, as a user with two windows open would: copy B searches "ryba" to
modify an entry and waits at the list of its two matches; meanwhile copy A modifies Cat. Then
B modifies the match it chooses. Both changes must be made, as on Linux; a copy may find the
dictionary busy (and say so), but never report the fatal error that sends the user to the
backups.

    wine_two_copies.py WINE TRELVIK_EXE

Needs Debian's python3-pexpect and python3-pyte.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_smoke import GIVE_UP, STARTS, Run  # noqa: E402

HEADER = b"\0TRELVIK_BASE_FILE\0"
MENU_END = "0 - Usuń słownik"
MODIFIED = "Wpis zmodyfikowany pomyślnie"
BUSY = "SŁOWNIK JEST ZAJĘTY - SPRÓBUJ PONOWNIE"
FATAL = "BŁĄD KRYTYCZNY"
TRIES = 5


def dictionary(entries):
    """A dictionary file holding (Polish, English) entries, ASCII texts."""
    data = HEADER
    for polish, english in entries:
        for text in (polish, english):
            data += bytes([len(text) + 1]) + text.encode("ascii") + b"\0"
    return data


def start(command, folder):
    """A copy started in `folder` at its main menu; wine failing to start it is tried again."""
    for attempt in range(1, STARTS + 1):
        run = Run(command, folder)
        if run.wait_for("4 - Opcje", GIVE_UP):
            return run
        if b"\x1b" in run.received or not run.wait_end():
            sys.exit("no main menu:\n" + run.shown())
        print("wine did not start the program (start %d of %d)" % (attempt, STARTS), flush=True)
        time.sleep(2)
    sys.exit("wine failed to start the program %d times" % STARTS)


def compact(text):
    """The text without its blanks and line ends: wine's console may break a line of the window
    where the program did not."""
    return "".join(text.split())


def step(run, name, keys, *texts):
    """Sends `keys` and waits for the first of `texts`; its index. Ends the test when none
    shows, or the fatal error does."""
    run.child.send(keys)
    deadline = time.time() + GIVE_UP
    while time.time() < deadline:
        run.wait_for("\0never shown", 0.2)
        shown = run.shown()
        if compact(FATAL) in compact(shown):
            sys.exit("copy %s reported a fatal error after %r:\n%s" % (name, keys, shown))
        for index, text in enumerate(texts):
            if compact(text) in compact(shown):
                return index
    sys.exit("copy %s showed none of %r after %r:\n%s" % (name, texts, keys, shown))


def modify(run, name, search, english, polish):
    """From the search prompt of the modify screen: the chosen entry modified, or the
    dictionary busy; True when it was modified."""
    step(run, name, search, "Podaj słowo po angielsku: ")
    step(run, name, english, "Podaj słowo po polsku:")
    return step(run, name, polish, MODIFIED, BUSY) == 0


def tried_again(busy):
    """Counts one more change refused as busy; a copy that waits while the user chooses must
    not keep the other's changes out for good."""
    if busy >= TRIES:
        sys.exit("the dictionary stayed busy for %d tries" % TRIES)
    return busy + 1


def main():
    command = sys.argv[1:-1] + [os.path.abspath(sys.argv[-1])]
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "Settings.stg"), "wb") as settings:
            settings.write(bytes(17))
        with open(os.path.join(folder, "Baza.dat"), "wb") as baza:
            baza.write(dictionary([("Kot", "Cat"), ("Ryba", "Fish"), ("Ryba", "Carp")]))
        first, second = start(command, folder), start(command, folder)
        for run, name in ((first, "A"), (second, "B")):
            step(run, name, "1", MENU_END)
            step(run, name, "8", "Chcę skorzystać ze słownika nr >>")
            step(run, name, "a\r", "Podaj wpis do edycji (ANG): ")
        # B waits at its two matches while A modifies Cat.
        step(second, "B", "\t", "Podaj wpis do edycji (POL): ")
        step(second, "B", "ryba\r", "Chcę zmodyfikować wpis nr.: ")
        busy = 0
        while not modify(first, "A", "cat\r", "cat\r", "kotek\r"):
            busy = tried_again(busy)
            step(first, "A", " ", "Podaj wpis do edycji (ANG): ")
        while not modify(second, "B", "2\r", "carp\r", "karp\r"):
            busy = tried_again(busy)
            step(second, "B", " ", "Podaj wpis do edycji (ANG): ")
            step(second, "B", "\t", "Podaj wpis do edycji (POL): ")
            step(second, "B", "ryba\r", "Chcę zmodyfikować wpis nr.: ")
        for run, name in ((first, "A"), (second, "B")):
            step(run, name, " ", "Podaj wpis do edycji (ANG): ")
            step(run, name, "\x1b", MENU_END)
            step(run, name, "\x1b", "4 - Opcje")
            run.child.send("\x1b")
            if not run.wait_end() or run.child.exitstatus != 0:
                sys.exit("copy %s did not end with status 0" % name)
        with open(os.path.join(folder, "Baza.dat"), "rb") as baza:
            found = baza.read()
        expected = dictionary([("Kotek", "Cat"), ("Ryba", "Fish"), ("Karp", "Carp")])
        if found != expected:
            sys.exit("Baza.dat holds %r, not %r" % (found, expected))
    print("both changes made, %d refused as busy and typed again" % busy)


if __name__ == "__main__":
    main()
