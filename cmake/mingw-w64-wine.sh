#!/bin/sh
# The emulator of the Windows build: runs a program under wine ("$1" is wine, the rest the
# program and its arguments). The first run starts a lasting wine server and wine's helper
# programs apart from the caller's output, so that a test ends when its program ends rather
# than when wine's helpers leave, and later runs start at once.
wine="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
if wineserver -p 600 </dev/null >/dev/null 2>&1; then
    "$wine" wineboot </dev/null >/dev/null 2>&1
fi
exec "$wine" "$@"
