#!/usr/bin/env python3
"""Runs commands in turn, all pinned to the same CPU; prints min and median wall time of each
and the ratio of its median to the first command's.

   compare.py [--versus NAME] [--warm] RUNS CPU NAME_A COMMAND_A NAME_B COMMAND_B [NAME COMMAND]...

Each COMMAND is one argument, split as a shell would (no shell runs it). Its standard output
and standard error are discarded; a command that fails stops the comparison. Running A, B, C,
A, B, C... spreads any drift of the machine over every side. --versus NAME also prints, for
every other side, the ratio of NAME's median to its median (how many times faster it is).
--warm runs each command once, untimed, just before each of its timed runs: a short command
timed right after a long one (cobc) otherwise pays for the caches and the CPU's clock that the
long one left, and whichever side follows it would look slower than it is.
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
    args = sys.argv[1:]
    versus = None
    warm = False
    while args and args[0] in ("--versus", "--warm"):
        if args[0] == "--warm":
            warm, args = True, args[1:]
        elif len(args) >= 2:
            versus, args = args[1], args[2:]
        else:
            sys.exit(__doc__)
    if len(args) < 6 or len(args) % 2 != 0:
        sys.exit(__doc__)
    runs, cpu = int(args[0]), args[1]
    sides = [(args[i], shlex.split(args[i + 1])) for i in range(2, len(args), 2)]
    names = [name for name, _ in sides]
    if versus is not None and versus not in names:
        sys.exit(f"compare.py: no side named {versus}")
    results = {name: [] for name in names}
    for _ in range(runs):
        for name, command in sides:
            if warm:
                run_once(command, cpu)
            results[name].append(run_once(command, cpu))
    medians = {name: statistics.median(results[name]) for name in names}
    width = max(len(name) for name in names)
    for name in names:
        seconds = results[name]
        print(f"{name:<{width}}: min {min(seconds) * 1000:8.1f} ms, median "
              f"{medians[name] * 1000:8.1f} ms ({runs} runs, CPU {cpu})")
    first = names[0]
    for name in names[1:]:
        if name != versus:
            print(f"ratio of medians {name} / {first}: {medians[name] / medians[first]:.2f}")
    if versus is not None:
        for name in names:
            if name != versus:
                print(f"ratio of medians {versus} / {name}: {medians[versus] / medians[name]:.1f}")


main()
