#!/usr/bin/env bash
# Times zembro-count against cobc -fsyntax-only on two generated copybooks of LINES lines
# (50,000 by default), each also wrapped in a program for cobc:
#   short: the bench copybook (ASCII, lines ending at the text);
#   card:  80-column lines as an editor keeps them (sequence numbers, identification area in
#          columns 73-80, Japanese comments in code page 932, N pictures).
# Every output mode (the totals, --listing, --log, --layout csv and json, --rules compiler with
# and without --layout) and cobc run in turn, all pinned to one CPU; each has its min and
# median, the ratio of its median to the totals', and how many times cobc's median it is.
# Then the peak memory and the wall time of every mode on both shapes at 5,000, 500,000 and
# 5,000,000 lines (MEMORY_LINES).
#
#   bench/run-bench.sh [BUILD_DIR] [LINES]
#
# BUILD_DIR defaults to build/ (made by ./test.sh); it is configured when it has no cache.
# ZEMBRO_BENCH_SKIP_BUILD=1 uses the programs already built there. RUNS (default 11) sets the
# runs of each side; CPU (default the last one) the CPU all are pinned to; COUNT (default
# BUILD_DIR/zembro-count) the program measured, so that an older build can be measured on the
# same copybooks; SHAPES (default
# "short card") the copybooks; MEMORY_LINES="" skips the peak memory. A run of the peak memory
# may take at most MEMORY_CAP_MB of address space (default 16384), so that a mode that holds a
# large input whole fails alone instead of starving the machine; such a run is reported as over
# the cap.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$(realpath -m "${1:-$ROOT/build}")"
LINES="${2:-50000}"
RUNS="${RUNS:-11}"
CPU="${CPU:-$(($(nproc) - 1))}"
SHAPES="${SHAPES:-short card}"
MEMORY_LINES="${MEMORY_LINES-5000 500000 5000000}"
MEMORY_CAP_MB="${MEMORY_CAP_MB:-16384}"

if [ "${ZEMBRO_BENCH_SKIP_BUILD:-}" != 1 ]; then
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$BUILD_DIR" --target zembro-count zembro-generate-copybook \
        --parallel "$(nproc)" >/dev/null
fi
COUNT="${COUNT:-$BUILD_DIR/zembro-count}"
GENERATE="$BUILD_DIR/zembro-generate-copybook"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/zembro-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# The modes, as name and options of zembro-count.
MODES=(
    "totals|"
    "listing|--listing"
    "log|--log"
    "layout-csv|--layout"
    "layout-json|--layout --format json"
    "compiler|--rules compiler"
    "compiler-layout|--rules compiler --layout"
)

# generate SHAPE LINES FILE
generate() {
    if [ "$1" = card ]; then
        "$GENERATE" --card "$2" "$3"
    else
        "$GENERATE" "$2" "$3"
    fi
}

for shape in $SHAPES; do
    COPYBOOK="$WORK/bench-$shape.cpy"
    generate "$shape" "$LINES" "$COPYBOOK"
    # The copybook as the working storage of a fixed-format program.
    PROGRAM="$WORK/bench-$shape.cbl"
    {
        printf '       IDENTIFICATION DIVISION.\r\n'
        printf '       PROGRAM-ID. ZBENCH.\r\n'
        printf '       DATA DIVISION.\r\n'
        printf '       WORKING-STORAGE SECTION.\r\n'
        cat "$COPYBOOK"
        printf '       PROCEDURE DIVISION.\r\n'
        printf '           STOP RUN.\r\n'
    } >"$PROGRAM"

    echo "== $shape copybook: $(wc -l <"$COPYBOOK") lines, $(stat -c %s "$COPYBOOK") bytes"
    echo "zembro-count output: $("$COUNT" "$COPYBOOK")"
    sides=()
    for mode in "${MODES[@]}"; do
        sides+=("${mode%%|*}" "$COUNT ${mode#*|} $COPYBOOK")
    done
    if command -v cobc >/dev/null 2>&1; then
        # --warm: the side timed after cobc would otherwise pay for what cobc left in the caches.
        python3 "$ROOT/bench/compare.py" --versus cobc --warm "$RUNS" "$CPU" "${sides[@]}" \
            cobc "cobc -std=ibm -fsyntax-only $PROGRAM"
    else
        echo "cobc not installed: zembro-count alone"
        python3 "$ROOT/bench/compare.py" --warm "$RUNS" "$CPU" "${sides[@]}"
    fi
done

# Peak memory (and wall time) of every mode at three sizes: it should not grow with the input.
# GNU time starts the counter straight away (a fork of Python would count Python's pages too).
if [ -z "$MEMORY_LINES" ]; then
    exit 0
fi
if [ ! -x /usr/bin/time ]; then
    echo "no /usr/bin/time: no peak memory"
    exit 0
fi
for shape in $SHAPES; do
    for lines in $MEMORY_LINES; do
        generate "$shape" "$lines" "$WORK/size.cpy"
        echo "== peak memory, $shape copybook of $lines lines ($(stat -c %s "$WORK/size.cpy") bytes)"
        for mode in "${MODES[@]}"; do
            name="${mode%%|*}"
            read -r -a options <<<"${mode#*|}"
            if measured=$( (ulimit -v $((MEMORY_CAP_MB * 1024)) &&
                /usr/bin/time -f '%M %e' taskset -c "$CPU" "$COUNT" "${options[@]}" \
                    "$WORK/size.cpy" 2>&1 >/dev/null | tail -1)) &&
                [[ "$measured" =~ ^[0-9]+\ [0-9.]+$ ]]; then
                read -r kb seconds <<<"$measured"
                printf '%-16s %9d KB  %7.2f s\n' "$name" "$kb" "$seconds"
            else
                printf '%-16s failed (over the cap of %d MB?)\n' "$name" "$MEMORY_CAP_MB"
            fi
        done
    done
done
