#!/bin/bash
# Runs the program under the limits a build server may set and prints one line per run:
#   as <kind> <MiB> <exit>          a `prlimit --as` sweep (exit: the code, or sig<N> for a signal)
#   nproc <kind> <N> <exit> <secs>  a `prlimit --nproc` run as an unused user ID (needs root and setpriv)
# Usage: scripts/limits-sweep.sh <program> as [from to step] | as-repeat <kind> <from> <to> (20 runs a MiB) | nproc
set -u
program=$(readlink -f "$1"); mode=$2; from=${3:-60}; to=${4:-400}; step=${5:-1}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d); chmod 777 "$work"
cp "$source_dir/examples/designs/touch.kvplexa" "$work/touch.kvplexa"
cp "$source_dir/examples/designs/touch-board.orvia" "$work/touch-board.orvia"
chmod 666 "$work"/*
library=$source_dir/examples/devicesupport
# The font library, short of memory, may write its cache anew: into a folder of this sweep's, never the system's.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/fontcache</cachedir><include ignore_missing="yes">/etc/fonts/fonts.conf</include></fontconfig>\n' "$work" > "$work/fonts.conf"
export FONTCONFIG_FILE=$work/fonts.conf
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
args_of() {
    case $1 in
        version) echo --version ;;
        help) echo --help ;;
        generate) echo --generate --config "$work/touch.kvplexa" ;;
        design) echo --generate --config "$work/touch.kvplexa" --design "$work/touch-board.orvia" \
            --library "$library/libraries/devicesupport.xml" --tools "$library/tools" ;;
        window) echo ;;
    esac
}
outcome() { local rc=$1; if [ "$rc" -gt 128 ]; then echo "sig$((rc - 128))"; else echo "$rc"; fi; }
run_as() {
    local kind=$1 mib=$2 home
    home=$(mktemp -d -p "$work"); chmod 777 "$home"
    rm -rf "$work/GeneratedSource"
    (cd "$work" && HOME=$home XDG_RUNTIME_DIR=$home timeout 120 prlimit --as=$((mib << 20)) -- "$program" $(args_of "$kind") \
        >"$home/out" 2>"$home/err")
    local rc=$?
    local memory=""; grep -q "Not enough memory" "$home/err" && memory=" not-enough-memory"
    echo "as $kind $mib $(outcome $rc)$memory"
    rm -rf "$home"
}
run_nproc() {
    local kind=$1 tasks=$2 home user=$((61000 + $$ % 4000)) start rc
    home=$(mktemp -d -p "$work"); chmod 777 "$home"
    rm -rf "$work/GeneratedSource"
    start=$(date +%s.%N)
    (cd "$work" && HOME=$home XDG_RUNTIME_DIR=$home timeout 60 setpriv --reuid=$user --regid=$user --clear-groups \
        prlimit --nproc=$tasks -- "$program" $(args_of "$kind") >"$home/out" 2>"$home/err")
    rc=$?
    echo "nproc $kind $tasks $(outcome $rc) $(echo "$(date +%s.%N) - $start" | bc | cut -c1-5) $(grep -v '^QThread::start' "$home/err" | tail -1 | cut -c1-90)"
    rm -rf "$home"
}
case $mode in
    as) for kind in generate design version; do
            for ((mib = from; mib <= to; mib += step)); do run_as "$kind" "$mib"; done
        done ;;
    as-repeat) kind=$3; for ((mib = $4; mib <= $5; mib++)); do for i in $(seq 20); do run_as "$kind" "$mib"; done; done ;;
    nproc) for kind in help version generate design window; do
               for tasks in $(seq 1 30); do run_nproc "$kind" "$tasks"; done
           done ;;
esac
rm -rf "$work"
