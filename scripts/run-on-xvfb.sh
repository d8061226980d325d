#!/usr/bin/env bash
# Runs one program on a private virtual X display: starts Xvfb on a free display number (the server picks it
# and reports it), runs the program with DISPLAY set and a time limit, stops the server and returns the
# program's exit code. Without Xvfb it prints why and returns 77, which CTest reports as a skipped test.
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed: the checks on an X display are skipped (install the xvfb package to run them)."
    exit 77
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server takes the first free display number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

# The test programs run offscreen unless KV_TEST_QPA_PLATFORM names another platform. KV_XVFB_TIME_LIMIT gives a
# slower build (the sanitiser run) more than the usual 100 seconds.
DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb KV_TEST_QPA_PLATFORM=xcb \
    timeout --kill-after=10 "${KV_XVFB_TIME_LIMIT:-100}" "$@"
