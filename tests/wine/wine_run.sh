#!/bin/sh
# Runs a command of a Wine test (wine with a Windows program, or a script that
# calls wine) and exits with its status.
#   usage: wine_run.sh [--display] COMMAND [ARG...]
# WINEPREFIX and the rest of Wine's environment come from the test.
#
# The program writes into a file, which is printed afterwards: Wine's server
# and its helper processes outlive the program and inherit its output, and a
# pipe they hold open would keep ctest waiting for them.
#
# --display: runs on a virtual display of its own. Xvfb picks a free display
# number itself (-displayfd), so runs in parallel, also of other build trees,
# never race for one. The prefix's server is stopped before and after: Wine's
# desktop process belongs to the display it started on, and one left by an
# earlier run (or by creating the prefix without a display) would keep every
# window off this one. Such tests must hold the prefix alone (RESOURCE_LOCK).
#
# A program that crashes makes Wine start its debugger, after which the exit
# status can be 0: a crash report in the output fails the run.
set -u
display=false
if [ "${1:-}" = "--display" ]; then
    display=true
    shift
fi
if [ $# -lt 1 ]; then
    echo "usage: wine_run.sh [--display] COMMAND [ARG...]" >&2
    exit 2
fi
tmp=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
stop_server() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
}

if $display; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" \
        </dev/null >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    tries=0
    while [ ! -s "$tmp/display" ]; do
        if ! kill -0 "$xvfb" 2>/dev/null || [ $tries -ge 300 ]; then
            echo "wine_run.sh: the virtual display did not start:" >&2
            cat "$tmp/xvfb.log" >&2
            exit 1
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$tmp/display")
    export DISPLAY
    stop_server
fi

"$@" </dev/null >"$tmp/out" 2>&1
status=$?
cat "$tmp/out"
if $display; then
    stop_server
fi
if [ $status -eq 0 ] && grep -q "^Unhandled exception:" "$tmp/out"; then
    echo "wine_run.sh: the program crashed"
    status=1
fi
exit $status
