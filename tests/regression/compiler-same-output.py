#!/usr/bin/env python3
"""Every output of the compiler counting rules from two builds of zembro-count, byte for byte.

Runs both programs in every mode of the compiler rules (the totals, --listing, --log,
--layout as CSV and as JSON) on the test fixtures (tests/fixtures/compiler, tests/app/fixtures,
tests/fixtures/copy with -I its lib folder), on both shapes of generated copybook, and on
random copybooks made by compiler-differential.py's generator (each also read through COPY
statements of pieces of it, as its --split does), and compares standard output,
standard error and the exit status. The log's times of day and elapsed seconds are masked (they are the clock's).

    tests/regression/compiler-same-output.py BEFORE_COUNT AFTER_COUNT [--random N] [--seed S]
        [--lines L] [--generate PROGRAM] [--jobs J]

Prints the figure and each file and mode that differs; exit 1 when one differs.
"""
import argparse
import glob
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import types

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

MODES = [
    [],
    ["--listing"],
    ["--log"],
    ["--layout"],
    ["--layout", "--format", "json"],
]

# The clock's figures: times of day, and the elapsed seconds after the total.
TIME = re.compile(rb"\d\d:\d\d:\d\d|\d+\.\d\d \xe7\xa7\x92")


def load_generator():
    path = os.path.join(ROOT, "tests", "regression", "compiler-differential.py")
    # Its file name has a hyphen, so it is loaded as a module by hand.
    module = types.ModuleType("compiler_differential")
    module.__file__ = path
    sys.modules[module.__name__] = module
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module


def run(count, args):
    done = subprocess.run([count, "--rules", "compiler"] + args, capture_output=True)
    return done.returncode, TIME.sub(b"hh:mm:ss", done.stdout), TIME.sub(b"hh:mm:ss", done.stderr)


def compare_file(task):
    before, after, path, extra = task
    differences = []
    for mode in MODES:
        args = mode + extra + [path]
        ours, theirs = run(before, args), run(after, args)
        if ours != theirs:
            where = next((i for i in range(3) if ours[i] != theirs[i]), 0)
            first = ""
            if where > 0:
                a, b = ours[where].split(b"\n"), theirs[where].split(b"\n")
                line = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]),
                            min(len(a), len(b)))
                first = " (%s line %d: %r / %r)" % (
                    "stdout" if where == 1 else "stderr", line + 1,
                    a[line][:120] if line < len(a) else b"", b[line][:120] if line < len(b) else b"")
            differences.append("%s %s%s" % (path, " ".join(mode + extra) or "(totals)", first))
    return differences


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--random", type=int, default=300)
    parser.add_argument("--seed", type=int, default=3)
    parser.add_argument("--lines", type=int, default=50000)
    parser.add_argument("--generate", default=os.path.join(ROOT, "build",
                                                           "zembro-generate-copybook"))
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="zembro-same.")
    try:
        tasks = []
        fixtures = os.path.join(ROOT, "tests", "fixtures")
        for pattern in ("compiler/*.cpy", "compiler/*.cbl"):
            for path in sorted(glob.glob(os.path.join(fixtures, pattern))):
                tasks.append((path, []))
        for path in sorted(glob.glob(os.path.join(ROOT, "tests", "app", "fixtures", "*.c*"))):
            tasks.append((path, []))
        lib = os.path.join(fixtures, "copy", "lib")
        for path in sorted(glob.glob(os.path.join(fixtures, "copy", "*.cbl"))):
            tasks.append((path, ["-I", lib]))
        if options.lines > 0:
            for shape in ("short", "card"):
                path = os.path.join(work, "generated-%s.cpy" % shape)
                subprocess.run([options.generate] + (["--card"] if shape == "card" else []) +
                               [str(options.lines), path], check=True)
                tasks.append((path, []))
        if options.random > 0:
            generator = load_generator()
            for index in range(options.random):
                gen = generator.Gen(random.Random("same-%d-%d" % (options.seed, index)))
                gen.copybook()
                path = os.path.join(work, "random-%04d.cpy" % index)
                with open(path, "w") as out:
                    out.write(gen.text())
                tasks.append((path, []))
                # The same copybook read through COPY statements of pieces of it.
                folder = os.path.join(work, "split-%04d" % index)
                driver = generator.split_into_copybooks(
                    random.Random("split-%d-%d" % (options.seed, index)), gen.text(), folder)
                path = os.path.join(folder, "driver.cbl")
                with open(path, "w") as out:
                    out.write(driver)
                tasks.append((path, ["-I", os.path.join(folder, "lib")]))
        with multiprocessing.Pool(options.jobs) as pool:
            results = pool.map(compare_file,
                               [(options.before, options.after, path, extra)
                                for path, extra in tasks])
        differences = [line for result in results for line in result]
        print("%d files, %d modes each: %d differ" % (len(tasks), len(MODES), len(differences)))
        for line in differences:
            print("differs: " + line)
        return 1 if differences else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
