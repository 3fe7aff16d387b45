#!/usr/bin/python3
"""Runs a GoogleTest program of the Windows build once under wine and reports its test cases.

    wine_gtest.py WINE PROGRAM [ARGUMENT...]

Prints the program's own output, then a line per failed test case and a count. Exits with 0
when every test case passed, with 1 when one failed or the program ended in the middle of
one.

A program that never reached GoogleTest's first line did not fail a test: wine did not start
it. That is said as such, with what wine printed (its errors only), and tried again twice
with a pause in between; three such starts in a row end the run with status 1, naming wine.
The output goes to a file, not a pipe, so that a wine helper program that inherits it cannot
hold the run open after the program has ended.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

STARTS = 3
RUN = re.compile(r"^\[ RUN      \] (\S+)", re.M)
FAILED = re.compile(r"^\[  FAILED  \] ([^ ,]+).* \(\d+ ms\)$", re.M)
ENDED = re.compile(r"^\[==========\] \d+ tests? from \d+ test suites? ran\.", re.M)


def run_once(command):
    """The program's exit status, its output and what wine printed on standard error."""
    with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
        status = subprocess.call(command, stdin=subprocess.DEVNULL, stdout=output,
                                 stderr=errors)
        output.seek(0)
        errors.seek(0)
        return (status, output.read().decode("utf-8", "replace"),
                errors.read().decode("utf-8", "replace"))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command = sys.argv[1:]
    env_note = "WINEPREFIX=%s" % os.environ.get("WINEPREFIX", "(wine's default)")
    os.environ["WINEDEBUG"] = "-all,err+all"
    for start in range(1, STARTS + 1):
        status, output, wine_errors = run_once(command)
        if "[==========] Running" in output:
            break
        print("wine did not start %s (start %d of %d, exit status %d, %s); what it printed:\n%s%s"
              % (os.path.basename(command[1]), start, STARTS, status, env_note,
                 output, wine_errors), flush=True)
        if start == STARTS:
            sys.exit("no test ran: wine failed to start the program %d times" % STARTS)
        time.sleep(2)

    sys.stdout.write(output)
    started = RUN.findall(output)
    failed = FAILED.findall(output)
    if not ENDED.search(output):
        # It ended without GoogleTest's summary: in the middle of the last case it began.
        last = started[-1] if started else "(none)"
        print("the program ended (exit status %d) during %s; what wine printed:\n%s"
              % (status, last, wine_errors))
        sys.exit(1)
    for name in dict.fromkeys(failed):
        print("FAILED: %s" % name)
    print("%d test cases, %d failed, exit status %d" % (len(started), len(set(failed)), status))
    sys.exit(0 if status == 0 and not failed else 1)


if __name__ == "__main__":
    main()
