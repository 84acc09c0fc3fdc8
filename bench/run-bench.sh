#!/usr/bin/env bash
# Times zembro-count (median of several runs) on a generated 50,000-line copybook against cobc -fsyntax-only on the
# same copybook wrapped in a program, and checks the peak memory of zembro-count.
#
#   bench/run-bench.sh [BUILD_DIR] [LINES]
#
# BUILD_DIR defaults to build/ (made by ./test.sh); it is configured when it has no cache.
# ZEMBRO_BENCH_SKIP_BUILD=1 uses the programs already built there.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$(realpath -m "${1:-$ROOT/build}")"
LINES="${2:-50000}"
RUNS=7

if [ "${ZEMBRO_BENCH_SKIP_BUILD:-}" != 1 ]; then
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$BUILD_DIR" --target zembro-count zembro-generate-copybook \
        --parallel "$(nproc)" >/dev/null
fi
COUNT="$BUILD_DIR/zembro-count"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/zembro-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
COPYBOOK="$WORK/bench.cpy"
"$BUILD_DIR/zembro-generate-copybook" "$LINES" "$COPYBOOK"

# The copybook as the working storage of a fixed-format program.
PROGRAM="$WORK/bench.cbl"
{
    printf '       IDENTIFICATION DIVISION.\r\n'
    printf '       PROGRAM-ID. ZBENCH.\r\n'
    printf '       DATA DIVISION.\r\n'
    printf '       WORKING-STORAGE SECTION.\r\n'
    cat "$COPYBOOK"
    printf '       PROCEDURE DIVISION.\r\n'
    printf '           STOP RUN.\r\n'
} >"$PROGRAM"

MEASURE="$ROOT/bench/measure.py"

SOURCE_BYTES=$(stat -c %s "$COPYBOOK")
echo "copybook: $(wc -l <"$COPYBOOK") lines, $SOURCE_BYTES bytes"

read -r COUNT_S COUNT_KB < <(python3 "$MEASURE" "$RUNS" "$WORK/out.txt" "$COUNT" "$COPYBOOK")
echo "zembro-count: median ${COUNT_S} s of $RUNS runs, peak ${COUNT_KB} KB, output: $(cat "$WORK/out.txt")"

if command -v cobc >/dev/null 2>&1; then
    read -r COBC_S COBC_KB < <(python3 "$MEASURE" 1 "$WORK/cobc.txt" cobc -std=ibm -fsyntax-only "$PROGRAM")
    echo "cobc -std=ibm -fsyntax-only: ${COBC_S} s (one run), peak ${COBC_KB} KB"
    awk -v z="$COUNT_S" -v c="$COBC_S" 'BEGIN {
        r = c / z
        printf "ratio: zembro-count is %.1fx faster than cobc (target 50x): %s\n", r, (r >= 50 ? "met" : "NOT met")
    }'
else
    echo "cobc not installed: no ratio"
fi

BUDGET_KB=$(( (3 * SOURCE_BYTES + 20 * 1024 * 1024) / 1024 ))
if [ "$COUNT_KB" -le "$BUDGET_KB" ]; then
    VERDICT="met"
else
    VERDICT="NOT met"
fi
echo "peak memory: ${COUNT_KB} KB against 3 x source + 20 MB = ${BUDGET_KB} KB: $VERDICT"
