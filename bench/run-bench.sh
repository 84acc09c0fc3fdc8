#!/usr/bin/env bash
# Times zembro-count on a generated copybook (50,000 lines by default) against cobc
# -fsyntax-only on the same copybook wrapped in a program: both pinned to one CPU, run
# alternately, with the min and median of each and the ratio of the medians. Then the peak
# memory of zembro-count's totals at 5,000, 50,000 and 500,000 lines.
#
#   bench/run-bench.sh [BUILD_DIR] [LINES]
#
# BUILD_DIR defaults to build/ (made by ./test.sh); it is configured when it has no cache.
# ZEMBRO_BENCH_SKIP_BUILD=1 uses the programs already built there. RUNS (default 11) sets the
# runs of each side; CPU (default the last one) the CPU both are pinned to.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$(realpath -m "${1:-$ROOT/build}")"
LINES="${2:-50000}"
RUNS="${RUNS:-11}"
CPU="${CPU:-$(($(nproc) - 1))}"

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

echo "copybook: $(wc -l <"$COPYBOOK") lines, $(stat -c %s "$COPYBOOK") bytes"
echo "zembro-count output: $("$COUNT" "$COPYBOOK")"

if command -v cobc >/dev/null 2>&1; then
    python3 "$ROOT/bench/compare.py" "$RUNS" "$CPU" \
        zembro-count "$COUNT $COPYBOOK" \
        cobc "cobc -std=ibm -fsyntax-only $PROGRAM"
else
    echo "cobc not installed: zembro-count alone"
    python3 "$ROOT/bench/compare.py" "$RUNS" "$CPU" \
        zembro-count "$COUNT $COPYBOOK" zembro-count-again "$COUNT $COPYBOOK"
fi

# Peak memory of the totals at three sizes: it should not grow with the input. GNU time
# starts the counter straight away (a fork of Python would count Python's pages too).
if [ -x /usr/bin/time ]; then
    for lines in 5000 50000 500000; do
        "$BUILD_DIR/zembro-generate-copybook" "$lines" "$WORK/size.cpy"
        kb=$(/usr/bin/time -f %M "$COUNT" "$WORK/size.cpy" 2>&1 >/dev/null | tail -1)
        echo "peak memory at $lines lines ($(stat -c %s "$WORK/size.cpy") bytes): $kb KB"
    done
else
    echo "no /usr/bin/time: no peak memory"
fi
