#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given time, all in parallel.
# Prints the executions and the findings of every target; exits 1 when any target found one.
#
#   fuzz/run-fuzzers.sh SECONDS [BUILD_DIR]
#
# BUILD_DIR defaults to build-fuzz. JOBS=n runs n processes per target on one shared corpus.
# TARGETS="cp932 count" limits the run. NO_BUILD=1 runs the targets already built. The seed corpora in fuzz/corpus (for cp932 the
# copybooks of tests/app/fixtures) are copied, never written; the growing corpus and any finding stay in BUILD_DIR/fuzz-work/<target>/.
set -euo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 SECONDS [BUILD_DIR]" >&2
    exit 2
fi
seconds="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build-fuzz}"
jobs="${JOBS:-1}"
targets=(${TARGETS:-cp932 commandline inifile picsize count complayout workfiles decode})

# Longest input per target: enough for every rule, small enough to keep executions fast.
declare -A max_len=([cp932]=1024 [commandline]=512 [inifile]=4096 [picsize]=256 [count]=4096
    [complayout]=4096 [workfiles]=256 [decode]=2048)

if ! command -v clang++ >/dev/null; then
    echo "clang++ is missing (apt-get install clang libclang-rt-14-dev)" >&2
    exit 2
fi
if [ "${NO_BUILD:-0}" != 1 ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DZEMBRO_BUILD_FUZZERS=ON -DZEMBRO_BUILD_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target "${targets[@]/#/fuzz_}" --parallel "$(nproc)" >/dev/null
fi

work="$build/fuzz-work"
pids=()
for target in "${targets[@]}"; do
    dir="$work/$target"
    mkdir -p "$dir/corpus" "$dir/findings"
    rm -f "$dir"/run-*.log
    cp -n "$root/fuzz/corpus/$target/"* "$dir/corpus/" 2>/dev/null || true
    # The code page 932 target starts from the count tests' copybooks, not copies of them.
    if [ "$target" = cp932 ]; then
        cp -n "$root/tests/app/fixtures/"*.cbl "$dir/corpus/"
    fi
    for ((job = 0; job < jobs; job++)); do
        "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
            -timeout=10 -print_final_stats=1 -reload=1 \
            -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/run-$job.log" 2>&1 &
        pids+=($!)
    done
done
for pid in "${pids[@]}"; do
    wait "$pid" || true
done

status=0
printf '%-12s %14s %9s\n' target executions findings
for target in "${targets[@]}"; do
    dir="$work/$target"
    executions=$(cat "$dir"/run-*.log | sed -n 's/^stat::number_of_executed_units: //p' |
        awk '{ sum += $1 } END { print sum + 0 }')
    findings=$(find "$dir/findings" -type f | wc -l)
    # A process that died without its final statistics is a finding as well.
    stats=$(grep -hc '^stat::number_of_executed_units' "$dir"/run-*.log |
        awk '{ s += $1 } END { print s + 0 }')
    if [ "$stats" -lt "$jobs" ] && [ "$findings" -eq 0 ]; then
        findings=1
    fi
    printf '%-12s %14s %9s\n' "$target" "$executions" "$findings"
    if [ "$findings" -gt 0 ]; then
        status=1
        find "$dir/findings" -type f -printf '  %p\n'
        grep -h -m3 -E 'property failed|ERROR: |runtime error' "$dir"/run-*.log | sed 's/^/  /' || true
    fi
done
exit "$status"
