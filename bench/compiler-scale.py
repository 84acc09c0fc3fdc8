#!/usr/bin/env python3
"""The compiler rules at scale: the shapes that once made the layout quadratic (a REDEFINES or
a RENAMES naming an entry far away or nowhere, many condition names on one item, many entries
on one long free-format line), each N entries long, timed with zembro-count --rules compiler
against a plain copybook of N elementary items. A benchmark, not a test: both sides pinned to
one CPU and run alternately; it prints the min and median of each and the ratio of the
medians to the plain copybook's (about 1 when the shape is linear, growing with N when not).

    bench/compiler-scale.py [--build BUILD_DIR] [--entries N] [--runs R] [--cpu C]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def fixed(lines):
    # Fixed format: a sequence number, the indicator column, the text from column 8.
    return "".join("%06d %s\n" % ((i + 1) % 1000000, line) for i, line in enumerate(lines))


def plain(n):
    return fixed(["01  R."] + ["    05  A%06d PIC X." % i for i in range(n - 1)])


def renames_thru_backwards(n):
    half = n // 2
    items = ["    05  A%06d PIC X." % i for i in range(half)]
    renames = ["66  N%06d RENAMES A%06d THRU A000000." % (i, half - 1) for i in range(n - half - 1)]
    return fixed(["01  R."] + items + renames)


def renames_missing(n):
    half = n // 2
    items = ["    05  A%06d PIC X." % i for i in range(half)]
    renames = ["66  N%06d RENAMES M%06d." % (i, i) for i in range(n - half - 1)]
    return fixed(["01  R."] + items + renames)


def redefines_later(n):
    return fixed(["01  R."] + ["    05  A%06d REDEFINES A%06d PIC X." % (i, i + 1)
                               for i in range(n - 1)])


def redefines_one_item(n):
    return fixed(["01  R.", "    05  A PIC X(10)."] +
                 ["    05  B%06d REDEFINES A PIC X." % i for i in range(n - 2)])


def record_redefines_missing(n):
    return fixed(["01  R%06d REDEFINES MISSING PIC X." % i for i in range(n)])


def many_conditions(n):
    return fixed(["01  R.", "    05  A PIC X."] +
                 ["        88  C%06d VALUE 'X'." % i for i in range(n - 2)])


def one_long_line(n):
    # Free format: every entry on one line.
    return "       >>SOURCE FORMAT FREE\n01 R. " + " ".join("05 A%06d PIC X." % i
                                                    for i in range(n - 1)) + "\n"


SHAPES = [
    ("RENAMES THRU backwards", renames_thru_backwards),
    ("RENAMES of missing names", renames_missing),
    ("REDEFINES of a later item", redefines_later),
    ("REDEFINES all of one item", redefines_one_item),
    ("01 REDEFINES a missing record", record_redefines_missing),
    ("many 88 levels on one item", many_conditions),
    ("entries on one free-format line", one_long_line),
]


def time_once(count, path, cpu):
    start = time.perf_counter()
    subprocess.run(["taskset", "-c", str(cpu), count, "--rules", "compiler", path],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build"))
    parser.add_argument("--entries", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1)
    args = parser.parse_args()
    count = os.path.join(args.build, "zembro-count")
    if not os.access(count, os.X_OK):
        sys.exit("no zembro-count in %s: build it first" % args.build)
    with tempfile.TemporaryDirectory(prefix="zembro-scale.") as work:
        plain_path = os.path.join(work, "plain.cpy")
        with open(plain_path, "w") as out:
            out.write(plain(args.entries))
        print("%d entries a copybook, %d runs a side, CPU %d" % (args.entries, args.runs, args.cpu))
        print("%-32s %9s %9s %9s %9s %7s" % ("shape", "min s", "median s", "plain min",
                                              "plain med", "ratio"))
        for name, make in SHAPES:
            path = os.path.join(work, "shape.cpy")
            with open(path, "w") as out:
                out.write(make(args.entries))
            shape_times, plain_times = [], []
            for _ in range(args.runs):
                shape_times.append(time_once(count, path, args.cpu))
                plain_times.append(time_once(count, plain_path, args.cpu))
            ratio = statistics.median(shape_times) / statistics.median(plain_times)
            print("%-32s %9.3f %9.3f %9.3f %9.3f %7.2f" % (
                name, min(shape_times), statistics.median(shape_times), min(plain_times),
                statistics.median(plain_times), ratio))


if __name__ == "__main__":
    main()
