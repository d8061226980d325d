#!/bin/sh
# Builds the libFuzzer programs with clang in a build folder of their own and runs each for a given time, seeded
# from the examples and the tests' data. A crash, hang, leak or sanitiser report stops that program and leaves the
# input in <build>/fuzz-artifacts/<program>/; the corpus grows in <build>/fuzz-corpus/<program>/.
# Usage: scripts/fuzz.sh [seconds per program] [program...]   (FUZZ_BUILD_DIR, FUZZ_JOBS to change the defaults)
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-300}"
[ $# -gt 0 ] && shift
build="${FUZZ_BUILD_DIR:-build-fuzz}"
# An absolute folder: the configuration reader makes the configuration's folder the current one.
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
jobs="${FUZZ_JOBS:-3}"
programs="${*:-config_fuzzer header_migration_fuzzer design_file_fuzzer personality_template_fuzzer expressions_fuzzer
    devicedb_datafile_fuzzer devicedb_device_views_fuzzer devicedb_amux_bus_fuzzer devicedb_clocks_fuzzer
    devicedb_interrupts_fuzzer devicedb_ip_blocks_fuzzer devicedb_wexel_die_view_fuzzer devicedb_pins_fuzzer
    devicedb_triggers_fuzzer devicedb_udb_array_fuzzer devicedb_module_package_fuzzer devicedb_ip_connectivity_fuzzer
    devicedb_studio_arch_view_fuzzer devicedb_studio_die_view_fuzzer devicedb_wounding_map_fuzzer
    devicedb_device_fuzzer
    migration_fuzzer shape_file_fuzzer block_info_fuzzer symbol_table_fuzzer ipc_records_fuzzer}"

# device_files(pattern): the device library files of the examples and the tests' data that hold the pattern.
device_files() {
    grep -rl --include='*.xml' --include='*.kvdata' "$1" examples tests || true
}

# seeds(program): the files each program starts from.
seeds() {
    case "$1" in
    config_fuzzer) find examples tests -name '*.kvplexa' ;;
    header_migration_fuzzer) grep -rl --include='*.h' 'Configuration app=' tests examples ;;
    design_file_fuzzer) find examples tests -name '*.orvia' ;;
    personality_template_fuzzer) find examples tests -name '*.kvpersonality' ;;
    expressions_fuzzer) find tests/toolkit/expressions/fuzz/seeds -type f ;;
    migration_fuzzer) find examples tests -name '*.kvmigration' ;;
    shape_file_fuzzer) find examples tests -name '*.vis' ;;
    block_info_fuzzer) find examples tests -name '*.sem' ;;
    symbol_table_fuzzer) find examples tests -name '*.ip' ;;
    ipc_records_fuzzer) find tests/toolkit/ipc/fuzz/seeds -type f ;;
    devicedb_datafile_fuzzer) find examples tests -name '*.kvdata' ;;
    devicedb_device_views_fuzzer) device_files '<Parameters\|<baseview' ;;
    devicedb_amux_bus_fuzzer) device_files '<AmuxBus' ;;
    devicedb_clocks_fuzzer) device_files '<ClockLayout' ;;
    devicedb_interrupts_fuzzer) device_files '<InterruptLayout' ;;
    devicedb_ip_blocks_fuzzer) device_files '<IpBlocks'; find examples tests -name 'ipblocks.kvdata' ;;
    devicedb_wexel_die_view_fuzzer) device_files 'kvwexelviewdie' ;;
    devicedb_pins_fuzzer) device_files '<Pins' ;;
    devicedb_triggers_fuzzer) device_files '<TriggerLayout' ;;
    devicedb_udb_array_fuzzer) device_files '<DSILayout' ;;
    devicedb_module_package_fuzzer) device_files '<ModulePackage' ;;
    devicedb_ip_connectivity_fuzzer) device_files '<ArchIP' ;;
    devicedb_studio_arch_view_fuzzer) device_files 'kvstudiokorpaviewarch' ;;
    devicedb_studio_die_view_fuzzer) device_files 'kvstudiokorpaviewdie' ;;
    devicedb_wounding_map_fuzzer) device_files '<Woundings' ;;
    devicedb_device_fuzzer) device_files '<Pins\|<ModulePackage\|<Woundings\|kvstudiokorpaview\|kvwexelviewdie\|<Parameters\|<ArchIP' ;;
    esac
}

# Optimised with line tables: the fuzzer runs many more inputs, and its reports name lines.
[ -f "$build/build.ninja" ] || CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZERS=ON -DKV_BUILD_BENCH=OFF -DKV_NO_PCH=ON >/dev/null
# The offscreen platform's screen is Qt's own one-time leak; see the suppressions file.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cmake --build "$build" -j"$jobs" --target $programs

status=0
for program in $programs; do
    corpus="$build/fuzz-corpus/$program"
    artifacts="$build/fuzz-artifacts/$program/"
    mkdir -p "$corpus" "$artifacts"
    seeds "$program" | while read -r seed; do cp "$seed" "$corpus/$(echo "$seed" | tr / _)"; done
    echo "== $program: $seconds s"
    "$build/fuzz/$program" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -artifact_prefix="$artifacts" -print_final_stats=1 || status=1
done
exit $status
