#!/usr/bin/env python3
"""A batch run of the window program ("FILE /NOMSG") against zembro-count on the same file.

    tests/window/bench/batch-bench.py [--runs N] [--cpu N] [--build DIR] FILE...

Each FILE is counted RUNS times by each side, the sides in turn (the order flips every round),
pinned to one CPU: the batch run with no display (as a script or cron job runs it), in a
program folder of its own that keeps its settings between runs as a user's does; zembro-count
as it is, and each with ZEMBRO_COUNT_WORK_MEMORY=0, which writes the work files to disk (the
program folder for the window) as the count goes. Prints the minimum and the median of each side and their
ratios to zembro-count. Generate the copybooks with build/zembro-generate-copybook [--card].
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command, env):
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(command), done.returncode,
                                          done.stderr.decode(errors="replace")))
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--cpu", default="2")
    parser.add_argument("--build", default="build")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    window = os.path.join(args.build, "zembro")
    count = os.path.join(args.build, "zembro-count")
    work = tempfile.mkdtemp(prefix="zembro-batch-bench.")
    try:
        base = dict(os.environ, TMPDIR=work)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            base.pop(name, None)
        for path in args.files:
            home = os.path.join(work, "home")
            os.makedirs(home, exist_ok=True)
            sides = [
                ("batch run", [window, path + " /NOMSG"], dict(base, ZEMBRO_HOME=home)),
                ("batch run, work files on disk", [window, path + " /NOMSG"],
                 dict(base, ZEMBRO_HOME=home, ZEMBRO_COUNT_WORK_MEMORY="0")),
                ("zembro-count, work files on disk", [count, path],
                 dict(base, ZEMBRO_COUNT_WORK_MEMORY="0")),
                ("zembro-count", [count, path], base),
            ]
            times = {label: [] for label, _, _ in sides}
            for run in range(args.runs):
                for label, command, env in (sides if run % 2 == 0 else sides[::-1]):
                    times[label].append(timed(["taskset", "-c", args.cpu] + command, env))
            reference = times["zembro-count"]
            print("== %s (%d runs each)" % (path, args.runs))
            for label, _, _ in sides:
                t = times[label]
                print("%-34s min %7.1f ms  median %7.1f ms  ratio min %5.2f  median %5.2f" % (
                    label, min(t) * 1e3, statistics.median(t) * 1e3, min(t) / min(reference),
                    statistics.median(t) / statistics.median(reference)))
            shutil.rmtree(home)
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
