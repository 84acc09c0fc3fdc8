#!/usr/bin/env python3
"""zembro-count of two builds in hostile surroundings, and one build's peak memory and signals.

    tests/regression/hostile-environment-check.py BEFORE_COUNT AFTER_COUNT
        [--generate PROGRAM] [--lines N] [--memory-lines N] [--work DIR]

Compares the exit status, standard output and standard error of both builds (times of day and
elapsed seconds masked) in every mode under: TMPDIR missing or unwritable,
ZEMBRO_COUNT_WORK_MEMORY 0, 1, one slab, huge, negative, empty and garbage; a closed standard
input; a FILE that is a folder, a FIFO, missing, or named with a newline, quotes, a comma,
bytes that are no UTF-8 and a leading '-' (after --). Then, for AFTER_COUNT alone: a reader
that closes the output after 10 bytes (exit 4 at once), output to /dev/full (exit 4), SIGINT,
SIGTERM and SIGHUP part-way through a count of --memory-lines lines (no folder left in TMPDIR),
and the peak memory of every mode at --memory-lines lines under an 8 GB address-space cap, one
run at a time. Generated files are deleted at the end.

Prints each finding; exit 1 when a comparison differs or a check fails.
"""
import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TIME = re.compile(rb"\d\d:\d\d:\d\d|\d+\.\d\d \xe7\xa7\x92")
ELAPSED = re.compile(rb"(>>> {10})-?[0-9.,]+")

MODES = [[], ["--listing"], ["--log"], ["--layout"], ["--layout", "--format", "json"],
         ["--layout", "--spreadsheet"], ["--rules", "compiler"],
         ["--rules", "compiler", "--listing"], ["--rules", "compiler", "--log"],
         ["--rules", "compiler", "--layout"],
         ["--rules", "compiler", "--layout", "--format", "json"]]
ONE_FILE = (["--listing"], ["--log"], ["--rules", "compiler", "--listing"],
            ["--rules", "compiler", "--log"])


def mask(data):
    return ELAPSED.sub(rb"\1s.ss", TIME.sub(b"hh:mm:ss", data))


def run(count, args, env, stdin=subprocess.DEVNULL, cwd=None):
    done = subprocess.run([count] + args, env=env, stdin=stdin, capture_output=True, cwd=cwd,
                          timeout=600)
    return done.returncode, mask(done.stdout), mask(done.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--generate", default=os.path.join(ROOT, "build",
                                                           "zembro-generate-copybook"))
    parser.add_argument("--lines", type=int, default=200000)
    parser.add_argument("--memory-lines", type=int, default=5000000)
    parser.add_argument("--work")
    options = parser.parse_args()
    options.before, options.after = map(os.path.abspath, (options.before, options.after))
    work = options.work or tempfile.mkdtemp(prefix="zembro-hostile.")
    os.makedirs(work, exist_ok=True)
    findings, runs = [], 0
    try:
        tmp = os.path.join(work, "tmp")
        os.makedirs(tmp, exist_ok=True)
        big = os.path.join(work, "card.cpy")
        subprocess.run([options.generate, "--card", str(options.lines), big], check=True)
        small = os.path.join(work, "small.cpy")
        subprocess.run([options.generate, "--card", "2000", small], check=True)

        # Both builds, the same surroundings.
        base = dict(os.environ, TMPDIR=tmp)
        base.pop("ZEMBRO_COUNT_WORK_MEMORY", None)
        surroundings = [("TMPDIR missing", dict(base, TMPDIR=os.path.join(work, "none"))),
                        ("TMPDIR unwritable", dict(base, TMPDIR="/proc"))]
        for value in ("0", "1", "2097152", "99999999999999999999999", "-5", "", "abc"):
            surroundings.append(("ZEMBRO_COUNT_WORK_MEMORY=" + value,
                                 dict(base, ZEMBRO_COUNT_WORK_MEMORY=value)))
        for label, env in surroundings:
            for mode in MODES:
                files = [big] if mode in ONE_FILE else [big, small]
                ours, theirs = run(options.before, mode + files, env), \
                    run(options.after, mode + files, env)
                runs += 1
                if ours != theirs and not (label.startswith("TMPDIR") and "--log" in mode and
                                           ours[0] == theirs[0] == 3 and ours[2] == theirs[2]):
                    # (the newer build prints the log of a count whose work files cannot be
                    # made, on purpose; the status and the message stay)
                    findings.append("%s %s: exit %d / %d, stdout %s, stderr %s" % (
                        label, " ".join(mode), ours[0], theirs[0],
                        "same" if ours[1] == theirs[1] else "differs",
                        "same" if ours[2] == theirs[2] else "differs"))
                if os.listdir(tmp):
                    findings.append("%s %s: left in TMPDIR: %s" % (label, " ".join(mode),
                                                                  os.listdir(tmp)))
                    for name in os.listdir(tmp):
                        shutil.rmtree(os.path.join(tmp, name), ignore_errors=True)

        names = os.path.join(work, "names")
        os.makedirs(os.path.join(names, "a folder"), exist_ok=True)
        os.mkfifo(os.path.join(names, "fifo"))
        data = open(small, "rb").read()
        for name in (b"new\nline.cbl", b'q"uo,te.cbl', b"bad\xff\xfe.cbl", b"-lead.cbl",
                     b"sjis\x8a\xbf.cbl"):
            with open(os.path.join(os.fsencode(names), name), "wb") as out:
                out.write(data)
        listed = sorted(os.listdir(os.fsencode(names))) + [b"missing.cbl"]
        for mode in MODES:
            if mode in ONE_FILE:
                continue
            args = [os.fsdecode(a) for a in mode] + ["--"] + [os.fsdecode(n) for n in listed]
            ours, theirs = run(options.before, args, base, cwd=names), \
                run(options.after, args, base, cwd=names)
            runs += 1
            if ours != theirs:
                findings.append("odd FILE names %s: exit %d / %d" % (" ".join(mode), ours[0],
                                                                     theirs[0]))
        for mode in MODES:
            closed = [subprocess.run([c] + mode + ["-"], stdin=None, capture_output=True,
                                     env=base, preexec_fn=lambda: os.close(0)).returncode
                      for c in (options.before, options.after)]
            runs += 1
            if closed[0] != closed[1] or closed[1] != 2:
                findings.append("closed standard input %s: exit %s" % (" ".join(mode), closed))

        # The newer build alone: a closed output, a full disk, signals, peak memory.
        for mode in MODES:
            for memory in ("0", None):
                env = dict(base)
                if memory is not None:
                    env["ZEMBRO_COUNT_WORK_MEMORY"] = memory
                # A reader that takes 10 bytes and goes, and one gone before the first write
                # (the totals' one line fits a pipe's buffer, so only that one must fail).
                for gone in (False, True):
                    if gone:
                        read_end, write_end = os.pipe()
                        os.close(read_end)
                        reader, sink = None, write_end
                    elif mode in ([], ["--rules", "compiler"]):
                        continue
                    else:
                        reader = subprocess.Popen(["head", "-c", "10"], stdin=subprocess.PIPE,
                                                  stdout=subprocess.DEVNULL)
                        sink = reader.stdin
                    start = time.time()
                    done = subprocess.run([options.after] + mode + [big], stdout=sink,
                                          stderr=subprocess.PIPE, env=env, timeout=600)
                    if reader:
                        reader.stdin.close()
                        reader.wait()
                    else:
                        os.close(write_end)
                    runs += 1
                    if done.returncode != 4 or time.time() - start > 30 or os.listdir(tmp):
                        findings.append("closed output %s memory %s: exit %d, %.1f s, left %s"
                                        % (" ".join(mode), memory, done.returncode,
                                           time.time() - start, os.listdir(tmp)))
            with open("/dev/full", "wb") as full:
                done = subprocess.run([options.after] + mode + [big], stdout=full,
                                      stderr=subprocess.PIPE, env=base, timeout=600)
            runs += 1
            if done.returncode != 4:
                findings.append("/dev/full %s: exit %d" % (" ".join(mode), done.returncode))

        huge = os.path.join(work, "huge.cpy")
        subprocess.run([options.generate, "--card", str(options.memory_lines), huge], check=True)
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for mode in MODES:
                for delay in (0.02, 0.5):
                    process = subprocess.Popen(
                        [options.after] + mode + [huge], stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL, env=dict(base, ZEMBRO_COUNT_WORK_MEMORY="0"),
                        preexec_fn=lambda: signal.signal(number, signal.SIG_DFL))
                    time.sleep(delay)
                    process.send_signal(number)
                    process.wait(timeout=60)
                    runs += 1
                    # (exit 0: the count ended before the signal came)
                    if process.returncode not in (-number, 128 + number, 0) or os.listdir(tmp):
                        findings.append("%s %s after %.2f s: exit %d, left %s" % (
                            signal.Signals(number).name, " ".join(mode), delay,
                            process.returncode, os.listdir(tmp)))

        def capped():
            resource.setrlimit(resource.RLIMIT_AS, (8000000 * 1024, 8000000 * 1024))
        for mode in MODES:
            done = subprocess.run(["/usr/bin/time", "-f", "%M", options.after] + mode + [huge],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=base,
                                  preexec_fn=capped)
            peak = done.stderr.decode(errors="replace").strip().splitlines()[-1]
            runs += 1
            print("peak %s: %s KB (exit %d)" % (" ".join(mode) or "totals", peak,
                                                 done.returncode))
            if done.returncode != 0 or not peak.isdigit() or int(peak) > 64 * 1024:
                findings.append("peak memory %s: %s KB, exit %d" % (" ".join(mode), peak,
                                                                   done.returncode))
        os.remove(huge)
        print("%d checks: %d findings" % (runs, len(findings)))
        for line in findings:
            print("finding: " + line)
        return 1 if findings else 0
    finally:
        if not options.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
