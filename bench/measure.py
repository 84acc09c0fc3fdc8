#!/usr/bin/env python3
"""Runs a command RUNS times; prints the median wall seconds and the largest peak RSS (KB).

   measure.py RUNS OUTPUT_FILE COMMAND...
The standard output of the last run goes to OUTPUT_FILE; standard error is discarded.
"""
import os
import statistics
import subprocess
import sys
import time


def run_once(command, output_path):
    with open(output_path, "wb") as out, open(os.devnull, "wb") as err:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=out, stderr=err)
        _, _, usage = os.wait4(process.pid, 0)
        return time.perf_counter() - start, usage.ru_maxrss


def main():
    runs, output_path, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    results = [run_once(command, output_path) for _ in range(runs)]
    median = statistics.median(seconds for seconds, _ in results)
    peak = max(kilobytes for _, kilobytes in results)
    print(f"{median:.4f} {peak}")


main()
