#!/usr/bin/env python3
"""Every output of two builds of zembro-count on copybooks written in styles nobody shaped.

    tests/regression/odd-inputs-compare.py BEFORE_COUNT AFTER_COUNT [--jobs J] [--keep DIR]
                                           [--only SUBSTRING] [--big N]
                                           [--work-memory BYTES] [--settings INI]
                                           [--mutants N] [--seed S]

Makes copybooks of awkward shapes (80-column cards with sequence numbers and an
identification area, Japanese comments in code page 932 and in UTF-8 with and without a byte
order mark, tabs, CR-only / LF-only / CR LF line ends, no final line end, NUL bytes, a
"DEBUG * ON" first line, continuation lines, a 100 KB line, an empty file, one record of many
members, many records of one item, 49 levels of nesting, nested OCCURS, REDEFINES at level 01
naming records far back, COPY ... REPLACING through -I), runs both programs in every mode of
both rule sets (totals, --listing, --log, --layout csv / json / --spreadsheet, several FILEs,
"-" standard input) and compares standard output, standard error and the exit status byte for
byte, times of day and elapsed seconds masked. Each run gets its own TMPDIR, which must be
empty again when the run ends.

Prints the figure and every case and mode that differs; exit 1 when one differs.
"""
import argparse
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

TIME = re.compile(rb"\d\d:\d\d:\d\d|\d+\.\d\d \xe7\xa7\x92")
ELAPSED = re.compile(rb"(>>> {10})-?[0-9.,]+")

MODES = [
    [],
    ["--listing"],
    ["--log"],
    ["--layout"],
    ["--layout", "--format", "json"],
    ["--layout", "--spreadsheet"],
    ["--rules", "compiler"],
    ["--rules", "compiler", "--listing"],
    ["--rules", "compiler", "--log"],
    ["--rules", "compiler", "--layout"],
    ["--rules", "compiler", "--layout", "--format", "json"],
]

JP_CP932 = "顧客の住所（全角）を入れる項目".encode("cp932")
JP_UTF8 = "顧客の住所（全角）を入れる項目".encode("utf-8")


def card(rng, body, number, ident=b"QACARD01"):
    """One 80-column card: sequence number, the area 7-72 padded, identification."""
    line = b"%06d" % number + body
    cut = len(line)
    if cut < 72:
        line += b" " * (72 - cut)
    return line[:72] + ident


def entries(rng, count, national=True, comments=b"", start_level=1):
    """A plain record of COUNT members with N pictures, REDEFINES and OCCURS."""
    lines = [b" %02d  QA-REC-%d." % (start_level, rng.randrange(1000))]
    previous = None
    for index in range(count):
        kind = rng.randrange(8)
        name = b"QA-F%05d" % index
        if kind == 0 and national:
            lines.append(b"     05  %s PIC N(%d)." % (name, rng.randrange(1, 20)))
        elif kind == 1:
            lines.append(b"     05  %s PIC S9(%d) COMP-3." % (name, rng.randrange(1, 18)))
        elif kind == 2 and previous:
            lines.append(b"     05  %s REDEFINES %s PIC X(%d)." % (name, previous,
                                                                 rng.randrange(1, 9)))
        elif kind == 3:
            lines.append(b"     05  %s OCCURS %d." % (name, rng.randrange(1, 5)))
            lines.append(b"         10  %s-A PIC 9(%d)." % (name, rng.randrange(1, 9)))
            lines.append(b"         10  %s-B PIC X(%d)." % (name, rng.randrange(1, 9)))
        elif kind == 4 and comments:
            lines.append(b"*" + comments)
            lines.append(b"     05  %s PIC X(%d)." % (name, rng.randrange(1, 30)))
        elif kind == 5:
            lines.append(b"     05  %s PIC S9(%d) COMP." % (name, rng.randrange(1, 18)))
        else:
            lines.append(b"     05  %s PIC X(%d)." % (name, rng.randrange(1, 30)))
        if kind not in (2, 3):
            previous = name
    return lines


def join(lines, end=b"\r\n", final=True):
    text = end.join(lines)
    return text + end if final and lines else text


def cases(rng, big):
    out = {}
    base = entries(rng, 40, comments=b" " + JP_CP932)
    out["card-cp932.cbl"] = join([card(rng, l, (i + 1) * 10) for i, l in enumerate(base)])
    base_u = [l.replace(JP_CP932, JP_UTF8) for l in base]
    # The entries above start at column 7; without a card's sequence number they take six
    # blanks in its place.
    base = [b"      " + l for l in base]
    base_u = [b"      " + l for l in base_u]
    out["card-utf8.cbl"] = join([card(rng, l[6:], (i + 1) * 10) for i, l in enumerate(base_u)])
    out["card-utf8-bom.cbl"] = b"\xef\xbb\xbf" + out["card-utf8.cbl"]
    out["plain-cp932.cbl"] = join(base)
    out["plain-utf8-bom.cbl"] = b"\xef\xbb\xbf" + join(base_u, b"\n")
    out["lf-only.cbl"] = join(base, b"\n")
    out["cr-only.cbl"] = join(base, b"\r")
    out["no-final-end.cbl"] = join(base, b"\r\n", final=False)
    out["no-final-end-lf.cbl"] = join(base, b"\n", final=False)
    out["mixed-ends.cbl"] = b"".join(l + rng.choice([b"\r\n", b"\n", b"\r"]) for l in base)
    out["tabs.cbl"] = join([l.replace(b"     ", b"\t", 1) if i % 2 else l.replace(b"  ", b"\t")
                            for i, l in enumerate(base)])
    out["nul-bytes.cbl"] = join([l + b"\x00\x00" if i % 3 == 0 else
                                 l.replace(b" ", b"\x00", 1) for i, l in enumerate(base)])
    out["debug-on.cbl"] = join([b"DEBUG * ON"] + base)
    out["debug-on-card.cbl"] = join([b"DEBUG * ON" + b" " * 62 + b"QACARD01"] +
                                    [card(rng, l[6:], (i + 1) * 10) for i, l in enumerate(base)])
    cont = [b"       01  QA-CONT.",
            b"           05  QA-LONG-NAME-WITH-A-LONG",
            b"      -        -TAIL PIC X(10).",
            b"           05  QA-LIT PIC X(20) VALUE 'ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN",
            b"      -    'OPQ'.",
            b"           05  QA-PIC PIC",
            b"      -    S9(5) COMP-3.",
            b"           05  QA-END PIC 9(3)."]
    out["continuation.cbl"] = join(cont)
    long_line = b"       05  QA-LONG PIC X(10)." + b" " * 100000 + b"X"
    out["long-line.cbl"] = join([b"       01  QA-L."] + [long_line] + base[1:10])
    out["long-line-jp.cbl"] = join([b"       01  QA-L.", b"      *" + JP_CP932 * 4000] +
                                   base[1:10])
    out["empty.cbl"] = b""
    out["only-newline.cbl"] = b"\r\n"
    out["only-blanks.cbl"] = b"      \r\n   \r\n"
    n = big
    members = [b"       01  QA-WIDE."] + [b"           05  QA-W%06d PIC X(%d)." % (i, i % 7 + 1)
                                          for i in range(n)]
    out["wide-record.cbl"] = join(members, b"\n")
    records = [b"       01  QA-R%06d PIC X(%d)." % (i, i % 5 + 1) for i in range(n)]
    out["many-records.cbl"] = join(records, b"\n")
    nest = [b"       01  QA-D01."]
    for level in range(2, 50):
        nest.append(b"           %02d  QA-D%02d%s" % (level, level,
                                                    b" PIC X(3)." if level == 49 else b"."))
    nest.append(b"       01  QA-D-NEXT PIC X.")
    out["deep-49.cbl"] = join(nest)
    occ = [b"       01  QA-T.",
           b"           05  QA-T1 OCCURS 3.",
           b"               10  QA-T2 OCCURS 4.",
           b"                   15  QA-T3 OCCURS 5.",
           b"                       20  QA-T4 PIC X(2).",
           b"                       20  QA-T5 PIC S9(3) COMP-3 OCCURS 2.",
           b"                   15  QA-T6 PIC N(2).",
           b"               10  QA-T7 PIC 9(4) COMP.",
           b"           05  QA-T8 PIC X."]
    out["nested-occurs.cbl"] = join(occ)
    chain = []
    for i in range(300):
        chain.append(b"       01  QA-C%03d PIC X(%d)." % (i, i % 9 + 1))
    for i in range(50):
        back = rng.randrange(0, 300)
        chain.append(b"       01  QA-RD%03d REDEFINES QA-C%03d." % (i, back))
        chain.append(b"           05  QA-RD%03d-A PIC X(%d)." % (i, rng.randrange(1, 20)))
    chain.append(b"       01  QA-LAST REDEFINES QA-C000 PIC X(4).")
    out["redefines-far-back.cbl"] = join(chain)
    rec = [b"       01  QA-R1 PIC X(10).",
           b"       01  QA-R2 REDEFINES QA-R1 PIC X(20).",
           b"       01  QA-R3 REDEFINES QA-R1 PIC X(5).",
           b"       01  QA-R4 PIC 9(3).",
           b"       01  QA-R5 REDEFINES QA-R4.",
           b"           05  QA-R5A PIC X(2).",
           b"           05  QA-R5B PIC X(2)."]
    out["redefines-chain.cbl"] = join(rec)
    lower = [l.lower() for l in base]
    out["lower-case.cbl"] = join(lower)
    out["garbage.cbl"] = bytes(rng.randrange(256) for _ in range(4000))
    out["invalid-utf8-mix.cbl"] = join(base[:5] + [b"      * \xe3\x81 broken \xff\xfe"] +
                                       base[5:] + [b"      * " + JP_UTF8])
    out["free-text.cbl"] = join([b">>SOURCE FORMAT FREE", b"01 QA-FREE.",
                                 b"  05 QA-A PIC X(3). *> " + JP_UTF8, b"  05 QA-B PIC 9."])
    return out


# Bytes that the block-wise scans of the reader and the cut treat apart from plain ASCII.
MUTATION_BYTES = [b"\x00", b"\t", b"\r", b"\n", b"\r\n", b"'", b'"', b".", b" ", b",", b"*",
                  b"-", b"\x81", b"\x82\xa0", b"\xef\xbb\xbf", b"\xe3\x81\x82", b"\xff",
                  b"\x7f", b"\xa0", b"\xdf", b"\x1a", b"\x0c", "表".encode("cp932"),
                  b"PIC X(3)", b"OCCURS 2", b"REDEFINES", b"COMP-3", b"VALUE", b"88 "]


def mutants(rng, files, count):
    """COUNT copies of the shaped cases, each with a few bytes put in, dropped or replaced
    at random places (often just before or after an eight-byte step)."""
    names = sorted(n for n, d in files.items() if 0 < len(d) < 200000)
    out = {}
    for index in range(count):
        data = bytearray(files[rng.choice(names)])
        for _ in range(rng.randint(1, 6)):
            at = rng.randrange(len(data) + 1)
            if rng.random() < 0.5 and data:
                line = data.rfind(b"\n", 0, at) + 1
                at = min(len(data), line + rng.choice([6, 7, 8, 15, 16, 24, 31, 32, 63, 64,
                                                        71, 72, 73, 79, 80, 81]))
            piece = rng.choice(MUTATION_BYTES)
            action = rng.randrange(3)
            if action == 0:
                data[at:at] = piece
            elif action == 1:
                del data[at:at + rng.randint(1, 3)]
            else:
                data[at:at + len(piece)] = piece
        out["mutant-%04d.cbl" % index] = bytes(data)
    return out


def copy_cases(work):
    lib = os.path.join(work, "lib")
    os.makedirs(lib, exist_ok=True)
    with open(os.path.join(lib, "QAPART.cpy"), "wb") as f:
        f.write(b"000100     05  :PFX:-A PIC X(:LEN:).                                     QAPART01\r\n"
                b"000200     05  :PFX:-B PIC 9(4) COMP.                                    QAPART01\r\n"
                b"000300*    " + JP_CP932 + b"\r\n"
                b"000400     05  :PFX:-C OCCURS 2 PIC N(3).\r\n")
    body = [b" 01  QA-COPY.",
            b"     COPY QAPART REPLACING ==:PFX:== BY ==QA-X==",
            b"                   ==:LEN:== BY ==7==.",
            b"     COPY QAPART REPLACING ==:PFX:== BY ==QA-Y==",
            b"                   ==:LEN:== BY ==12==.",
            b"     05  QA-END PIC X."]
    driver = join([card(None, line, (i + 1) * 100, b"QADRV001") for i, line in enumerate(body)])
    return {"copy-driver.cbl": driver}, ["-I", lib]


WORK_MEMORY = None


def run(count, args, stdin=None, tmp=None):
    env = dict(os.environ)
    env["TMPDIR"] = tmp
    if WORK_MEMORY is not None:
        env["ZEMBRO_COUNT_WORK_MEMORY"] = WORK_MEMORY
    done = subprocess.run([count] + args, input=stdin, capture_output=True, env=env,
                          timeout=600)
    left = os.listdir(tmp)
    for name in left:
        shutil.rmtree(os.path.join(tmp, name), ignore_errors=True)

    def mask(data):
        return ELAPSED.sub(rb"\1s.ss", TIME.sub(b"hh:mm:ss", data))
    return done.returncode, mask(done.stdout), mask(done.stderr), left


def first_difference(a, b):
    a, b = a.split(b"\n"), b.split(b"\n")
    line = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return line + 1, a[line][:160] if line < len(a) else b"<end>", \
        b[line][:160] if line < len(b) else b"<end>"


def compare(task):
    before, after, name, args, stdin, tmp = task
    ours, theirs = run(before, args, stdin, tmp), run(after, args, stdin, tmp)
    notes = []
    if theirs[3]:
        notes.append("%s %s: left in TMPDIR: %s" % (name, " ".join(args), theirs[3]))
    if ours[:3] != theirs[:3]:
        if ours[0] != theirs[0]:
            notes.append("%s %s: exit %d / %d" % (name, " ".join(args), ours[0], theirs[0]))
        for where, label in ((1, "stdout"), (2, "stderr")):
            if ours[where] != theirs[where]:
                line, a, b = first_difference(ours[where], theirs[where])
                notes.append("%s %s: %s line %d: %r / %r" % (name, " ".join(args), label,
                                                             line, a, b))
    return notes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep")
    parser.add_argument("--only", default="")
    parser.add_argument("--big", type=int, default=200000)
    parser.add_argument("--seed", type=int, default=26)
    parser.add_argument("--work-memory", help="ZEMBRO_COUNT_WORK_MEMORY of every run")
    parser.add_argument("--settings", help="a Zembro.ini every run takes (--settings)")
    parser.add_argument("--mutants", type=int, default=0,
                        help="also N copies of the cases with bytes put in, dropped, replaced")
    options = parser.parse_args()
    global WORK_MEMORY
    WORK_MEMORY = options.work_memory

    work = options.keep or tempfile.mkdtemp(prefix="zembro-odd.")
    os.makedirs(work, exist_ok=True)
    try:
        files = cases(random.Random(options.seed), options.big)
        if options.mutants:
            files.update(mutants(random.Random(options.seed), files, options.mutants))
        copies, copy_args = copy_cases(work)
        tasks = []
        tmps = []

        def tmpdir():
            path = tempfile.mkdtemp(prefix="tmp.", dir=work)
            tmps.append(path)
            return path
        for name, data in sorted(list(files.items()) + list(copies.items())):
            if options.only not in name:
                continue
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            extra = copy_args if name in copies else []
            if options.settings:
                extra = extra + ["--settings", options.settings]
            for mode in MODES:
                tasks.append((options.before, options.after, name, mode + extra + [path],
                              None, tmpdir()))
                if mode in ([], ["--listing"], ["--layout"], ["--rules", "compiler"]):
                    tasks.append((options.before, options.after, name + " (stdin)",
                                  mode + extra + ["-"], data, tmpdir()))
        several = [os.path.join(work, n) for n in sorted(files) if options.only in n and
                   n not in ("wide-record.cbl", "many-records.cbl")]
        if several:
            for mode in ([], ["--layout"], ["--layout", "--format", "json"],
                         ["--rules", "compiler"], ["--rules", "compiler", "--layout"],
                         ["--rules", "compiler", "--layout", "--format", "json"]):
                tasks.append((options.before, options.after, "several FILEs", mode + several,
                              None, tmpdir()))
        with multiprocessing.Pool(options.jobs) as pool:
            results = pool.map(compare, tasks, chunksize=1)
        notes = [n for r in results for n in r]
        print("%d runs of each build: %d differ" % (len(tasks), len(notes)))
        for note in notes:
            print("differs: " + note)
        return 1 if notes else 0
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
