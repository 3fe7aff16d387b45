#!/bin/sh
# A wine session of the Windows build's own, for its tests:
#   wine_session.sh start|stop PREFIX
# start ends any server left on PREFIX (a folder of the build tree), starts a lasting one,
# and waits for wineboot to make the prefix ready and start wine's helper programs, all apart
# from any test's output. Tests then neither wait for wine to set itself up nor share a
# prefix or a server with another run or build. stop ends the server and the helpers.
# Wine's own errors are shown when it fails; its fixme notes never. No menu entries or file
# associations are made for the user (winemenubuilder is off).
set -eu
action=$1
export WINEPREFIX="$2"
export WINEDEBUG=-all,err+all
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wine=$(command -v wine || command -v wine64)

case "$action" in
start)
    mkdir -p "$WINEPREFIX"
    wineserver -k 2>/dev/null || true
    wineserver -p </dev/null >/dev/null 2>&1
    # Makes the prefix or brings it up to date, and starts the helper programs; it returns
    # when all of that is done.
    "$wine" wineboot --init </dev/null >/dev/null 2>"$WINEPREFIX/wineboot.log" ||
        { cat "$WINEPREFIX/wineboot.log" >&2; echo "wine could not set up $WINEPREFIX" >&2; exit 1; }
    ;;
stop)
    wineserver -k 2>/dev/null || true
    ;;
*)
    echo "usage: wine_session.sh start|stop PREFIX" >&2
    exit 2
    ;;
esac
