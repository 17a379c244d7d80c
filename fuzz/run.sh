#!/bin/sh
# fuzz/run.sh [TARGET|all] [EXECS]
# Builds the fuzz targets with clang, runs each (or the one named) for EXECS executions
# (1,000,000 by default) from its seeds, and prints executions, coverage and findings. A finding
# (a crash, a sanitizer report, an input slower than 10 s, an allocation past 1 GB or 2 GB in
# all) fails the run and is kept under build-fuzz/fuzz/findings/TARGET/.
# FUZZ_BUILD sets the build folder, FUZZ_JOBS how many targets run at once.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-"$root/build-fuzz"}

if [ "${1:-}" = "--one" ]; then
    execs=$2
    name=$3
    out="$build/fuzz"
    mkdir -p "$out/corpus/$name" "$out/findings/$name" "$out/logs"
    log="$out/logs/$name.log"
    status=0
    LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0" "$out/fuzz_$name" -runs="$execs" -timeout=10 -malloc_limit_mb=1024 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/findings/$name/" \
        "$out/corpus/$name" "$out/seeds/$name" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    findings=$(find "$out/findings/$name" -type f | wc -l)
    [ "$status" -ne 0 ] && [ "$findings" -eq 0 ] && findings="exit $status"
    printf '%-16s %12s %8s %9s %9s\n' "$name" "${runs:-?}" "${cov:-?}" "${features:-?}" "$findings"
    [ "$status" -eq 0 ] || { tail -n 30 "$log" >&2; exit 1; }
    exit 0
fi

target=${1:-all}
execs=${2:-1000000}
"$root/scripts/setup.sh" "$build" -DFUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build" -j "$(nproc)"

if [ "$target" = all ]; then
    names=$(cd "$build/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
else
    names=$target
fi
printf '%-16s %12s %8s %9s %9s\n' target executions coverage features findings
echo "$names" | xargs -n 1 -P "${FUZZ_JOBS:-$(nproc)}" sh "$0" --one "$execs"
