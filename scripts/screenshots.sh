#!/usr/bin/env bash
# Starts the real program on the bundled example under a virtual X display and saves one PNG per tab (and per
# page of the Advanced tab) into the folder given as the argument.
#
# Needs Xvfb, xdotool, xwd and netpbm (xwdtopnm, pnmtopng); the program is taken from build/bin unless PROGRAM
# names another. The example is copied first, so the bundled file is never touched.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTPUT_FOLDER" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
program=${PROGRAM:-$root/build/bin/plexa-configurator}
example=$root/examples/board.kvplexa

for tool in Xvfb xdotool xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done
[ -x "$program" ] || { echo "$0: $program is missing; build first" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The first display number without a server.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
width=1200
height=760
Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# A private settings store, so that no earlier run's window state or recent files show.
mkdir -p "$work/home"
cp "$example" "$work/"

# Starts the program with the arguments and waits for the main window, titled after the configuration file given
# as the first argument's value; windows come and go while it starts.
start_program() {
    local title=$1
    shift
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=xcb "$program" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name "$title" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "$0: the window did not appear" >&2
        cat "$work/program.log" >&2
        exit 1
    fi
    xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
    sleep 1.5
}

start_program "$(basename "$example")" --config "$work/$(basename "$example")"
shoot() {
    sleep 0.7
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$out/$1.png"
    echo "Wrote $out/$1.png"
}

# Clicks at a point of the window's client area.
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

# Tab centres in the window's client area; the tab bars sit below the menu bar and the tool bar.
main_y=${MAIN_TAB_Y:-77}
inner_y=${INNER_TAB_Y:-115}
shoot basic
click 104 "$main_y"
shoot advanced-general
click 146 "$inner_y"
shoot advanced-zedo
click 261 "$inner_y"
shoot advanced-mibo
click 378 "$inner_y"
shoot advanced-widget-details
click 175 "$main_y"
shoot pins

# The Pins tab once more, with the example touch design open (copied as the design road's runs lay it out): the
# pins its touch block reaches.
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
mkdir -p "$work/design"
cp "$root/examples/designs/touch.kvplexa" "$work/design/"
cp "$root/examples/designs/touch-board.orvia" "$work/design/"
start_program touch.kvplexa --config "$work/design/touch.kvplexa" --design "$work/design/touch-board.orvia" \
    --library "$root/examples/devicesupport/libraries/devicesupport.xml" --tools "$root/examples/devicesupport/tools"
click 175 "$main_y"
shoot pins-design
