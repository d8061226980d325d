#!/bin/sh
# Runs every benchmark program of a build folder quietly: each program's figures go to <build>/bench-results/<name>.json
# and its console output to <name>.log, shown only when the program fails. Ends with the table of the ratios.
# Usage: scripts/bench.sh [build folder]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build-release}"
results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
failed=0
for program in "$build"/bench/*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    name=$(basename "$program")
    printf 'Running %s ...\n' "$name"
    if ! QT_QPA_PLATFORM=offscreen "$program" --benchmark_out="$results/$name.json" --benchmark_out_format=json \
            >"$results/$name.log" 2>&1; then
        cat "$results/$name.log"
        failed=1
    fi
done
cmake -DRESULTS="$results" -P scripts/bench-table.cmake
exit $failed
