#!/usr/bin/env python3
"""Runs two commands alternately, both pinned to the same CPU; prints min and median wall time
of each and the ratio of their medians.

   compare.py RUNS CPU NAME_A COMMAND_A NAME_B COMMAND_B

Each COMMAND is one argument, split as a shell would (no shell runs it). Its standard output
and standard error are discarded; a command that fails stops the comparison. Running A, B, A,
B... spreads any drift of the machine over both sides.
"""
import os
import shlex
import statistics
import subprocess
import sys
import time


def run_once(command, cpu):
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        process = subprocess.Popen(["taskset", "-c", cpu] + command, stdout=sink, stderr=sink)
        _, status, _ = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"compare.py: {shlex.join(command)} failed (wait status {status})")
    return seconds


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    runs, cpu = int(sys.argv[1]), sys.argv[2]
    sides = [(sys.argv[3], shlex.split(sys.argv[4])), (sys.argv[5], shlex.split(sys.argv[6]))]
    results = {name: [] for name, _ in sides}
    for _ in range(runs):
        for name, command in sides:
            results[name].append(run_once(command, cpu))
    medians = {}
    for name, _ in sides:
        seconds = results[name]
        medians[name] = statistics.median(seconds)
        print(f"{name}: min {min(seconds) * 1000:.1f} ms, median {medians[name] * 1000:.1f} ms "
              f"({runs} runs, CPU {cpu})")
    (name_a, _), (name_b, _) = sides
    print(f"ratio of medians {name_b} / {name_a}: {medians[name_b] / medians[name_a]:.1f}")


main()
