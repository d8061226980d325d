#!/bin/sh
# Saves the package and block-diagram drawings of the example device library, as PNG and JSON, into a folder
# for a person to look at. Usage: [JOBS=n] scripts/drawings.sh [build folder] [output folder]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
out="${2:-$build/drawings}"
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target kv_drawings
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
    "$build/bin/kv_drawings" examples/devicesupport/libraries/korpa-1.0/devices "$out"
