#!/usr/bin/env python3
"""A random differential of the compiler counting rules against GnuCOBOL (cobc -std=ibm).

Generates copybooks that mix the clauses the rules read (every usage, SYNC in and out of
tables and redefining groups, nested OCCURS, REDEFINES of groups and items, group usages and
SIGN clauses, condition names, RENAMES, FILLER and unnamed entries, file descriptions with
several records, words continued after a period at the end of a line, NUL padding, lower
case), counts each with `zembro-count --rules compiler --layout --format json` and compiles
it with cobc; every record's size, every field's offset in its record and its length, every
entry's size and every RENAMES entry's place must agree. The departures from GnuCOBOL that
the manual page documents are allowed for: a COMP-5 of 1-2 digits is widened to 3 digits in
the compiler's copy; a table entry's SYNC slack may stand before its last item in the
compiler's layout (the entry's size must agree); national digits are not generated.

    tests/regression/compiler-differential.py [--build BUILD_DIR] [--copybooks N] [--seed S]
        [--jobs J] [--keep DIR] [--split]

With --split zembro-count reads each copybook as the compiler rules read a record built from
copybooks: the copybook is cut at entries into pieces in a folder given with -I, its names
written as :T:NNNNN in them, and counted through COPY piece REPLACING ==:T:== BY ==F==
statements; the compiler still compiles the copybook whole.

Prints the figure (copybooks, records, fields compared) and every copybook that differs,
with the first differences; --keep writes the differing copybooks to DIR. Exit 1 when one
differs, 2 when cobc or zembro-count is missing.
"""
import argparse
import json
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# ---------------------------------------------------------------------------------------------
# The generator


class Gen:
    def __init__(self, rng):
        self.rng = rng
        self.serial = 0
        self.lines = []  # program text lines (columns 8 on), or ("raw", line)
        self.has_nul = False
        self.refusal = None  # what makes the compiler refuse the copybook, when it is meant to
        self.multi_record_areas = []  # record names whose fields the compiler dumps as one

    def name(self, prefix="F"):
        self.serial += 1
        word = "%s%05d" % (prefix, self.serial)
        return word.lower() if self.rng.random() < 0.1 else word

    def emit(self, text, indent=0):
        self.lines.append("  " * min(indent, 5) + text)

    # An elementary item's clauses: (clauses, may_sync)
    def elementary_clauses(self):
        r = self.rng
        kind = r.choice(["x", "9", "s9v", "edited", "comp", "comp5", "comp3", "fixed", "compx",
                         "national", "sign", "x", "9", "comp", "comp3"])
        if kind == "x":
            return "PIC X(%d)" % r.randint(1, 40), False
        if kind == "9":
            return "PIC 9(%d)" % r.randint(1, 18), False
        if kind == "s9v":
            return "PIC S9(%d)V9(%d)" % (r.randint(1, 9), r.randint(1, 5)), False
        if kind == "edited":
            return "PIC " + r.choice(["ZZ9.99", "Z,ZZ9.99-", "$$$,$$9.99CR", "-9(5)", "+ZZ9",
                                      "99/99/99", "XXBXX", "***,**9.99DB"]), False
        if kind == "comp":
            usage = r.choice(["COMP", "BINARY", "COMP-4", "COMPUTATIONAL"])
            return "PIC S9(%d) %s" % (r.randint(1, 18), usage), True
        if kind == "comp5":
            return "PIC S9(%d) COMP-5" % r.randint(1, 18), True
        if kind == "comp3":
            return "PIC S9(%d)V99 %s" % (r.randint(1, 15), r.choice(["COMP-3", "PACKED-DECIMAL"])), False
        if kind == "fixed":
            return r.choice(["COMP-1", "COMP-2", "USAGE FLOAT-LONG", "POINTER", "INDEX",
                             "BINARY-CHAR", "BINARY-SHORT", "BINARY-LONG", "BINARY-DOUBLE",
                             "USAGE IS PROCEDURE-POINTER"]), True
        if kind == "compx":
            if r.random() < 0.2:
                return "PIC X(%d) COMP-X" % r.randint(1, 8), True
            return "PIC 9(%d) %s" % (r.randint(1, 18), r.choice(["COMP-X", "COMPUTATIONAL-X"])), True
        if kind == "national":
            return "PIC N(%d)" % r.randint(1, 10), False
        return "PIC S9(%d) SIGN %s SEPARATE" % (r.randint(1, 9), r.choice(["LEADING", "TRAILING"])), False

    def item(self, level, indent, depth, in_table):
        """One entry and its members; returns (name, is_group)."""
        r = self.rng
        unnamed = r.random() < 0.06
        name = "" if unnamed else ("FILLER" if r.random() < 0.04 else self.name())
        occurs = ""
        if r.random() < 0.15 and depth < 3:
            occurs = " OCCURS %d" % r.randint(1, 4)
        if depth < 3 and r.random() < 0.3:
            usage = ""
            if r.random() < 0.1:
                usage = " " + r.choice(["COMP-3", "COMP", "COMP-5", "DISPLAY"])
            self.emit("%02d %s%s%s." % (level, name, occurs, usage), indent)
            count = r.randint(1, 5)
            previous = None
            for _ in range(count):
                previous = self.member(level + 5, indent + 1, depth + 1,
                                       in_table or bool(occurs), previous, usage != "")
            return name, True, False
        clauses, may_sync = self.elementary_clauses()
        sync = " SYNC" if may_sync and r.random() < 0.4 else ""
        text = "%02d %s %s%s%s" % (level, name, clauses, occurs, sync)
        self.emit_entry(text.replace("  ", " "), indent)
        if r.random() < 0.08:
            self.emit("88 %s VALUE ZERO." % self.name("C"), indent + 1)
        # A RENAMES may start or end at neither a table nor a pointer; cobc 3 crashes on one of
        # a BINARY-xxx or floating-point item.
        renamable = not occurs and not any(
            word in clauses for word in ("POINTER", "INDEX", "BINARY-", "COMP-1", "COMP-2", "FLOAT"))
        return name, False, renamable

    def member(self, level, indent, depth, in_table, previous, group_usage):
        """A member of a group: sometimes a REDEFINES of the previous member."""
        r = self.rng
        if previous and previous[0] and previous[0] != "FILLER" and r.random() < 0.15:
            # A redefinition of the member just before: a group (possibly with SYNC items) or
            # an item.
            name = self.name("R")
            if r.random() < 0.6 and depth < 4:
                self.emit("%02d %s REDEFINES %s." % (level, name, previous[0]), indent)
                for _ in range(r.randint(1, 3)):
                    clauses, may_sync = self.elementary_clauses()
                    if group_usage:
                        clauses = "PIC 9(%d)" % r.randint(3, 9)
                        may_sync = False
                    sync = " SYNC" if may_sync and r.random() < 0.5 else ""
                    self.emit_entry("%02d %s %s%s" % (level + 5, self.name(), clauses, sync),
                                    indent + 1)
            else:
                picture = "9(%d)" % r.randint(3, 9) if group_usage else "X(%d)" % r.randint(1, 8)
                self.emit_entry("%02d %s REDEFINES %s PIC %s" %
                                (level, name, previous[0], picture), indent)
            return previous  # the next one may redefine the same entry
        if group_usage:
            # Under a group's usage only numeric pictures are sized alike by both (3 digits and
            # more: a COMP-5 group's short members are the documented departure).
            name = self.name()
            self.emit_entry("%02d %s PIC 9(%d)" % (level, name, r.randint(3, 9)), indent)
            return (name, False, False)
        return self.item(level, indent, depth, in_table)

    def emit_entry(self, text, indent):
        """An entry ended by its period, sometimes continued after a period that ends a line,
        sometimes padded with NUL characters after it."""
        r = self.rng
        match = re.search(r"PIC (\S*?\.)(\S+)", text)
        if match and r.random() < 0.5 and "V" not in match.group(1):
            # PIC ZZ9. at the end of the line, -    99. on the next
            head = text[:match.start(2)]
            tail = text[match.start(2):]
            self.lines.append("  " * min(indent, 5) + head)
            self.lines.append(("cont", tail + "."))
            return
        if r.random() < 0.03:
            self.has_nul = True
            self.lines.append(("nul", "  " * min(indent, 5) + text + "."))
            return
        self.emit(text + ".", indent)

    def record(self, level=1, in_file=False):
        name = self.name("REC")
        self.emit("%02d %s." % (level, name))
        previous = None
        members = []
        for _ in range(self.rng.randint(1, 6)):
            previous = self.member(5, 1, 1, False, previous, False)
            if previous and previous[0] and previous[0] != "FILLER" and previous not in members:
                members.append(previous)
        # A RENAMES of a run of the record's top members that may be renamed (none in a file
        # description: cobc 3.1 can crash on them there).
        run = []
        for m in members:
            if m[0] and m[2]:
                run.append(m[0])
            elif len(run) < 2:
                run = []
            else:
                break
        if in_file:
            run = []
        # Now and then a REDEFINES apart from the entry it redefines: both must refuse it.
        top = [m[0] for m in members if m[0] and m[0] != "FILLER"]
        if len(top) >= 2 and self.refusal is None and self.rng.random() < 0.02:
            self.emit("05 %s REDEFINES %s PIC X." % (self.name("R"), top[0]), 1)
            self.refusal = "REDEFINES apart"
            return name
        if len(run) >= 2 and self.rng.random() < 0.3:
            a, b = sorted(self.rng.sample(range(len(run)), 2))
            self.emit("66 %s RENAMES %s THRU %s." % (self.name("N"), run[a], run[b]))
        elif run and self.rng.random() < 0.15:
            self.emit("66 %s RENAMES %s." % (self.name("N"), self.rng.choice(run)))
        return name

    def copybook(self):
        r = self.rng
        files = []
        if r.random() < 0.2:
            self.emit("FILE SECTION.")
            for _ in range(r.randint(1, 2)):
                fd = self.name("FD")
                files.append(fd)
                self.emit("FD %s." % fd)
                names = [self.record(in_file=True) for _ in range(r.randint(1, 3))]
                if len(names) > 1:
                    self.multi_record_areas.extend(names)
            self.emit("WORKING-STORAGE SECTION.")
        for _ in range(r.randint(1, 5)):
            self.record()
        if r.random() < 0.2:
            self.emit("77 %s %s." % (self.name("I"), self.elementary_clauses()[0]))
        if self.refusal is None and r.random() < 0.01:
            self.emit("05 %s PIC X" % self.name(), 1)  # no period: the source ends in it
            self.refusal = "no period"
        return files

    def text(self):
        out = []
        for i, line in enumerate(self.lines):
            seq = "%06d" % ((i + 1) * 10)
            if isinstance(line, tuple):
                kind, body = line
                if kind == "cont":
                    out.append(seq + "-    " + body)
                else:
                    out.append(seq + " " + body + "\0" * self.rng.randint(1, 6))
            else:
                out.append(seq + " " + line)
        for line in out:
            assert len(line.rstrip("\0")) <= 72, line
        return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------------------------
# The two sides

FIELD_DECL = re.compile(r"static cob_field (f_\d+)\s*=\s*\{(\d+),\s*b_\d+(?:\s*\+\s*(\d+))?")
NAMED_DECL = re.compile(
    r"static cob_field f_\d+\s*=\s*\{(\d+),\s*b_\d+(?:\s*\+\s*(\d+))?[^;]*;\s*/\* (\S+) \*/")
DUMP = re.compile(r'cob_dump_field(?:_ext)?\s*\(\s*(\d+),\s*"([^"]+)",\s*(?:&(f_\d+)|COB_SET_FLD'
                  r'\(\w+,\s*(.+?),\s*b_\d+(?:\s*\+\s*(\d+))?,\s*&a_\d+\))')
ROW = re.compile(r"^(\d{5}) (\S+)\s+(\d\d)\s+(\S+?),?(?:\s|$)")
SHORT_COMP5 = re.compile(r"(PIC\s+S?)9\(0*[12]\)(\s+COMP-5\b)", re.I)


def compile_with_cobc(work, copybook, files, renames):
    program = ["       IDENTIFICATION DIVISION.", "       PROGRAM-ID. XDIFF."]
    if files:
        program += ["       ENVIRONMENT DIVISION.", "       INPUT-OUTPUT SECTION.",
                    "       FILE-CONTROL."]
        program += ['           SELECT %s ASSIGN TO "%s".' % (f, f) for f in files]
    program.append("       DATA DIVISION.")
    if not files:
        program.append("       WORKING-STORAGE SECTION.")
    text = "\n".join(program) + "\n" + SHORT_COMP5.sub(r"\g<1>999\g<2>", copybook)
    text += "       PROCEDURE DIVISION.\n"
    text += "".join("           DISPLAY %s.\n" % name for name in renames)
    text += "           STOP RUN.\n"
    with open(os.path.join(work, "x.cbl"), "w") as out:
        out.write(text)
    done = subprocess.run(["cobc", "-std=ibm", "-w", "-C", "-fdump=ALL", "-t", "x.lst",
                           "-ftsymbols", "-o", "x.c", "x.cbl"], cwd=work,
                          capture_output=True, text=True)
    if done.returncode != 0:
        return None, done.stderr + done.stdout
    header = open(os.path.join(work, "x.c.l.h")).read()
    statics = {m.group(1): (int(m.group(2)), int(m.group(3) or 0))
               for m in FIELD_DECL.finditer(header)}
    named = {m.group(3).upper(): (int(m.group(2) or 0), int(m.group(1)))
             for m in NAMED_DECL.finditer(header)}
    dumped = []
    for m in DUMP.finditer(open(os.path.join(work, "x.c")).read()):
        level = int(m.group(1))
        if level == 0:
            continue
        if m.group(3):
            size, offset = statics[m.group(3)]
        else:
            size = int(m.group(4)) if m.group(4).isdigit() else -1
            offset = int(m.group(5) or 0)
        dumped.append((level, m.group(2).upper(), offset, size))
    listed, records = [], []
    for line in open(os.path.join(work, "x.lst"), errors="replace").read().splitlines():
        m = ROW.search(line)
        if not m:
            continue
        entry = (int(m.group(3)), m.group(4).upper(), int(m.group(1)))
        listed.append(entry)
        if entry[0] in (1, 77):
            records.append((entry[1], entry[2]))
    return {"dumped": dumped, "listed": listed, "records": records,
            "renamed": [(n, named.get(n)) for n in renames]}, None


def split_into_copybooks(rng, text, work):
    """The copybook as COPY statements of pieces of it (in work/lib), each cut where an entry
    starts, its names F00001 written :T:00001; returns the text with the COPY statements."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    cuts = [i for i, line in enumerate(lines) if i > 0 and len(line) > 7 and line[6] == " " and
            re.match(r"\s*\d", line[7:]) and not lines[i - 1].rstrip("\0 ").endswith(",")]
    cuts = sorted(rng.sample(cuts, min(len(cuts), rng.randint(1, 4))))
    os.makedirs(os.path.join(work, "lib"), exist_ok=True)
    driver = []
    for n, (start, end) in enumerate(zip([0] + cuts, cuts + [len(lines)])):
        piece = [re.sub(r"\b[Ff](\d{5})\b", r":T:\1", line) for line in lines[start:end]]
        with open(os.path.join(work, "lib", "P%d.cpy" % n), "w") as out:
            out.write("\n".join(piece) + "\n")
        driver.append("%06d     COPY P%d REPLACING ==:T:== BY ==F==." % (n + 1, n))
    return "\n".join(driver) + "\n"


def count_with_zembro(count, path, folders=()):
    options = [arg for folder in folders for arg in ("-I", folder)]
    done = subprocess.run([count, "--rules", "compiler", "--layout", "--format", "json"] +
                          options + [path], capture_output=True)
    report = json.loads(done.stdout.decode("utf-8"))
    return report


def our_side(report, multi_record_areas):
    rows = report["entries"]
    dumped, listed, records, renamed, slack = [], [], [], {}, []
    skip_below = 100
    record_start = 0
    skip_area = False
    padded = []  # (level, slack) of the open table groups whose entries end with slack
    for row in rows:
        level = row["level"]
        name = (row["name"] or "FILLER").upper()
        length = row["length"] if row["length"] is not None else 0
        occurs = row["occurs"]
        kind = row["kind"]
        if level == 88:
            continue
        elementary = kind in ("elementary",) or (kind == "redefines" and row["picture"])
        if kind == "redefines" and not row["picture"] and row["usage"]:
            elementary = True
        # The compiler's listing gives a table of pointers or indexes its whole size.
        whole = not elementary or row["usage"] in ("POINTER", "INDEX", "PROCEDURE-POINTER")
        listed.append((level, name, length * occurs if whole and level != 66 else length))
        if level in (1, 77):
            record_start = row["position"] - 1
            records.append((name, length * occurs))
            skip_area = name in multi_record_areas
            skip_below = 100
        if level == 66:
            if row["position"] is not None:
                renamed[name] = (row["position"] - 1 - record_start, length)
            continue
        if level <= skip_below:
            skip_below = 100
        while padded and padded[-1][0] >= level:
            padded.pop()
        if level > skip_below or skip_area:
            continue
        if row["redefines"]:
            skip_below = level
            continue
        note = row["note"] or ""
        tolerance = sum(p[1] for p in padded)
        dumped.append((level, name, row["position"] - 1 - record_start, length, tolerance))
        m = re.search(r"table entry ends with (\d+) slack bytes", note)
        if m:
            padded.append((level, int(m.group(1))))
    return {"dumped": dumped, "listed": listed, "records": records, "renamed": renamed}


def compare(ours, theirs):
    problems = []
    if ours["records"] != theirs["records"]:
        problems.append("records: %s, cobc %s" % (ours["records"], theirs["records"]))
    if len(ours["dumped"]) != len(theirs["dumped"]):
        problems.append("%d fields, cobc %d" % (len(ours["dumped"]), len(theirs["dumped"])))
    else:
        for mine, want in zip(ours["dumped"], theirs["dumped"]):
            level, name, offset, size, tolerance = mine
            if (level, name) != want[:2] or (want[3] >= 0 and size != want[3]) or \
                    not (0 <= want[2] - offset <= tolerance):
                problems.append("field %s: at %d len %d, cobc at %d len %d" %
                                (name, offset, size, want[2], want[3]))
    if ours["listed"] != theirs["listed"]:
        for mine, want in zip(ours["listed"], theirs["listed"]):
            if mine != want:
                problems.append("entry %s size %d, cobc %s size %d" % (mine[1], mine[2], want[1],
                                                                         want[2]))
                break
        if len(ours["listed"]) != len(theirs["listed"]):
            problems.append("%d entries, cobc %d" % (len(ours["listed"]), len(theirs["listed"])))
    for name, place in theirs["renamed"]:
        if place is not None and ours["renamed"].get(name) != place:
            problems.append("renames %s: %s, cobc %s" % (name, ours["renamed"].get(name), place))
    return problems


def run_one(task):
    count, seed, index, split = task
    gen = Gen(random.Random("%d-%d" % (seed, index)))
    files = gen.copybook()
    text = gen.text()
    renames = re.findall(r"^.{6} 66 (\S+)", text, re.M)
    renames = [n.upper() for n in renames]
    work = tempfile.mkdtemp(prefix="zembro-diff.")
    try:
        path = os.path.join(work, "copybook.cpy")
        with open(path, "w") as out:
            out.write(text)
        theirs, refused = compile_with_cobc(work, text, files, renames)
        if split:
            with open(path, "w") as out:
                out.write(split_into_copybooks(random.Random("split-%d-%d" % (seed, index)),
                                               text, work))
            report = count_with_zembro(count, path, [os.path.join(work, "lib")])
        else:
            report = count_with_zembro(count, path)
        if gen.refusal:
            # Meant to be refused: the compiler refuses it, the rules say the count is in doubt.
            problems = []
            if theirs is not None:
                problems.append("cobc accepts a copybook with a %s" % gen.refusal)
            if not report["errorSeen"]:
                problems.append("a copybook with a %s counts as complete" % gen.refusal)
            return {"index": index, "problems": problems, "text": text, "records": 0,
                    "fields": 0, "refusal": True}
        if theirs is None:
            return {"index": index, "refused": refused, "text": text}
        ours = our_side(report, set(n.upper() for n in gen.multi_record_areas))
        problems = compare(ours, theirs)
        if report["errorSeen"] != gen.has_nul:
            problems.append("errorSeen %s for a copybook %s NUL characters" %
                            (report["errorSeen"], "with" if gen.has_nul else "without"))
        return {"index": index, "problems": problems, "text": text,
                "records": len(theirs["records"]), "fields": len(theirs["dumped"])}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build"))
    parser.add_argument("--copybooks", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep")
    parser.add_argument("--split", action="store_true")
    args = parser.parse_args()
    count = os.path.join(args.build, "zembro-count")
    if shutil.which("cobc") is None or not os.access(count, os.X_OK):
        print("needs cobc and %s" % count)
        return 2
    tasks = [(count, args.seed, i, args.split) for i in range(args.copybooks)]
    with multiprocessing.Pool(args.jobs) as pool:
        results = pool.map(run_one, tasks, chunksize=8)
    compared = [r for r in results if "problems" in r]
    refused = [r for r in results if "refused" in r]
    differing = [r for r in compared if r["problems"]]
    both_refuse = [r for r in compared if r.get("refusal")]
    print("copybooks: %d compared (%d meant to be refused by both; %d refused by cobc alone, "
          "left out), records: %d, fields: %d" % (
              len(compared), len(both_refuse), len(refused),
              sum(r["records"] for r in compared), sum(r["fields"] for r in compared)))
    print("differing copybooks: %d" % len(differing))
    for r in differing[:20]:
        print("  copybook %d: %s" % (r["index"], "; ".join(r["problems"][:3])))
    for r in refused[:5]:
        print("  refused %d: %s" % (r["index"], r["refused"].strip().splitlines()[0]))
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        for r in differing + refused:
            with open(os.path.join(args.keep, "copybook-%d.cpy" % r["index"]), "w") as out:
                out.write(r["text"])
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
