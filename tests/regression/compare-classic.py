#!/usr/bin/env python3
"""Differential check of the classic counting rules between two builds.

    tests/regression/compare-classic.py BASE_BUILD NEW_BUILD [--work DIR] [--jobs N]
                                        [--no-window] [--keep] [--screenshot]
                                        [--work-memory 0|default|BYTES]

Runs zembro-count of both build folders (default options: classic rules, encoding auto) over
the project's fixtures, the fuzz corpora, generated copybooks and code page 932 sources made
here for the hard corners of the classic rules, under several settings files, and compares
standard output, standard error and the exit status of the totals, the --listing and the --log
runs, and every work file a run writes. The --layout export is compared where it already
spoke before: the total, and the position, length, occurs, total and picture of every entry the
older export counted. The window program of both builds then counts each
file in batch mode ("PATH /NOMSG") in a fresh program folder, and its ZembroList.txt,
Zembro.log, Zembro.ini and work files are compared.

With --screenshot the window of both builds is also started under Xvfb
(tests/window/screenshot.sh) and the two pictures of its start (welcome text, captions) are
compared pixel for pixel, and so are the pictures of a few files loaded from the command line
and counted with a click of Start (the echo box, the warning, the listing and the total).

zembro-count and the window keep their work files in memory up to a budget: they are compared
where --work-memory is 0 (the default), which gives them all to the folder; under any other
budget only what the counts print is compared (and of the window's work files those a count
leaves in the folder), so the same outputs are checked with the work files in memory (default,
or one slab: 2097152), partly on disk, or all on disk.

Work files are deleted by a count as it ends; a small preloaded library (built here with cc)
turns their deletion into a no-op and records it, so their contents and the set of deleted
names can be compared as well.

Differences that the newer build makes on purpose are listed apart from the others:
- a file that is UTF-8 (a byte order mark, or valid UTF-8 with a multi-byte character) is read
  as UTF-8 by the newer build; for such files the newer build must then give, with
  --encoding cp932 (or OptEncoding=cp932 in the window), exactly what the older one gives;
- a note on standard error about entries that the compiler rules would size;
- a file name holding a comma or a quote is quoted in the totals line;
- settings keys that only the newer build writes to Zembro.ini;
- a file name that is not valid UTF-8 opens in the newer build;
- a batch run that showed a message box ends with exit status 1;
- no overflow line in the log under a picture whose digits pass 32 bits while its size fits;
- the layout export saturates where the older one wrapped round;
- zembro-count goes on with the next FILE after a count that ended unexpectedly.
Anything else is reported as a regression, and the exit status is 1.

Time-of-day fields and the elapsed seconds of a log are masked. Nothing here runs under ctest:
the older build is not part of a normal checkout.
"""

import argparse
import concurrent.futures
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

RULER = "----+-*--1----+----2----+----3----+----4----+----5----+----6----+----7--******"

# ---------------------------------------------------------------------------------------------
# Sources made here: each a list of lines in code page 932 (text) or raw bytes.


def seq(n):
    return "%06d" % (n * 10)


def lines_of(*texts):
    """Lines from column 7 on, numbered from 000010."""
    return [seq(i + 1) + t for i, t in enumerate(texts)]


def area_padded(prefix, width):
    """prefix padded with blanks to width bytes of code page 932."""
    return prefix + " " * (width - len(prefix.encode("cp932")))


CRAFTED = {}

CRAFTED["welcome"] = [
    "000010 01  WORK-AREA.",
    "000020     03  WK-AAA             PIC  X(5).",
    "000030     03  WK-BBB             PIC  X(4)  OCCURS  3.",
    "000040     03  WK-CCC             PIC S9(9)  COMP-3.",
]

CRAFTED["indicator-column"] = lines_of(
    " 01  REC.",
    "/    05  A  PIC X(2).",
    "D    05  B  PIC X(3).",
    "d    05  C  PIC X(4).",
    "-    05  D  PIC X(5).",
    "-    'CONTINUED LITERAL'.",
    "$    05  E  PIC X(6).",
    "\t    05  F  PIC X(7).",
    "\u3000    05  G  PIC X(8).",
    "*    05  H  PIC X(9).",
    " 05  I  PIC X(10).",
    "*",
    "/",
    " ",
)

CRAFTED["sequence-area"] = [
    "000010 01  REC.",
    "\uff10\uff10\uff10\uff10 05 A PIC X(2).",
    "00001\u6f22 05 B PIC X(3).",
    "\uff71\uff72\uff73\uff74\uff75\uff76 05 C PIC X(4).",
    "ABCDEF 05 D PIC X(5).",
    "       05 E PIC X(6).",
    "00\t010 05 F PIC X(7).",
    "000010",
    "00001",
    "",
    "000010 ",
    "0000",
    "000080 05 G PIC X(8).",
    "\uff9f\uff9f\uff9f\uff9f\uff9f\uff9f 05 H PIC X(9).",
]

CRAFTED["occurs-nesting"] = lines_of(
    " 01  TBL.",
    "     05  ROW OCCURS 3.",
    "         10  CELL OCCURS 4.",
    "             15  FLD PIC X(2).",
    "             15  DIM OCCURS 2.",
    "                 20  D3 PIC 9 OCCURS 5.",
    "     05  NXT PIC X.",
    "     05  ZERO-T PIC X(7) OCCURS 0.",
    "     05  ONE-T PIC X(7) OCCURS 1.",
    "     05  TIMES-T PIC X(2) OCCURS 3 TIMES.",
    "     05  N PIC 9(2).",
    "     05  ODO-T PIC X(3) OCCURS 1 TO 10 DEPENDING ON N.",
    "     05  WK-OCCURS-CNT PIC 9(3) OCCURS 2.",
    "     05  G-ZERO OCCURS 0.",
    "         10  GZ PIC X(9).",
    "     05  G-ODO OCCURS 2 TO 5 TIMES DEPENDING ON N.",
    "         10  GO-1 PIC X(3).",
    "         10  GO-2 OCCURS 2.",
    "             15  GO-3 PIC S9(3) COMP-3.",
    "     05  LAST-F PIC X.",
    " 01  TBL2.",
    "     05  DEEP-1 OCCURS 2.",
    "       10  DEEP-2 OCCURS 2.",
    "         15  DEEP-3 OCCURS 2.",
    "           20  DEEP-4 OCCURS 2.",
    "             25  DEEP-5 OCCURS 2.",
    "               30  DEEP-6 PIC X OCCURS 2.",
    "     05  AFTER-DEEP PIC X(3).",
    " 01  TBL3.",
    "     05  OUTER OCCURS 2.",
    "         10  INNER OCCURS",
    "             10 TIMES.",
    "             15  CELL3 PIC X.",
    "     05  TAIL OCCURS 3.",
    "         10  T1 PIC X.",
)

CRAFTED["redefines"] = lines_of(
    " 01  REC-B REDEFINES REC-A.",
    "     05  RB-1 PIC X(3).",
    "     05  RB-2 PIC X(4).",
    " 01  REC-C.",
    "     05  A PIC X(4).",
    "     05  B REDEFINES A PIC X(4).",
    "     05  B2 REDEFINES A.",
    "         10  B2-1 PIC X(2).",
    "         10  B2-2 PIC X(2).",
    "     05  C PIC X(5).",
    "     05  T OCCURS 3.",
    "         10  T-A PIC X(2).",
    "         10  T-B REDEFINES T-A PIC 99.",
    "         10  T-C PIC X.",
    "     05  D PIC X(6).",
    " 01  REC-D REDEFINES REC-C.",
    "     05  D-1 PIC X(50).",
    " 77  STANDALONE PIC X(9).",
    " 66  REN-A RENAMES A THRU C.",
    " 01  REC-E.",
    "     05  E-1 PIC X(2).",
    "     05  E-R  REDEFINES  E-1  PIC 99.",
    "     05  E-REDEFINES-NAME PIC X(3).",
    "     05  EREDEFINES PIC X(3).",
)

CRAFTED["levels"] = lines_of(
    " 01  REC.",
    "     05  ITEM PIC X(2).",
    "         88  ITEM-ON VALUE 'Y'.",
    "         88  ITEM-OFF VALUE 'N' 'n'.",
    "     05  GRP.",
    "         88  GRP-COND VALUE SPACE.",
    "         10  GRP-A PIC X(3).",
    " 66  REN RENAMES ITEM.",
    " 77  SEVEN PIC 9(4).",
    " 00  ZERO-LEVEL PIC X.",
    " 99  NINETY-NINE PIC X.",
    " 0 A PIC X.",
    " A1 PIC X.",
    " \uff10\uff11  FW PIC X.",
    " 5 ONE-DIGIT PIC X(5).",
    " 1 ONE PIC X.",
    " 100 THREE-DIGIT PIC X(3).",
    " 01REC2 PIC X(2).",
    "     49  FORTY-NINE PIC X(4).",
    "     50  FIFTY PIC X(4).",
    " 88  TOP-88 VALUE 1.",
    "  ",
    "     9 NINE PIC X(9).",
    " 01  AFTER PIC X.",
)

# The level test on a line's area of one or two characters, which moves an entry's start line.
CRAFTED["level-prefix"] = lines_of(
    " 01  REC.",
    " 05  A PIC X(2)",
    " 0",
    " .",
    " 05  B PIC X(3)",
    " 9",
    " .",
    " 05  C PIC X(4)",
    " 00",
    " .",
    " 05  D PIC X(5)",
    " 1",
    " .",
    " 05  E PIC X(6)",
    " 9.",
    " 05  F PIC X(7)",
    " 0\u3000.",
    " 05  G PIC X(8)",
    " 98 .",
    " 05  H PIC X(9)",
    " 0/ .",
    " 05  I PIC X(2)",
    " 9: .",
    " 05  J PIC X(3)",
    " \t5 .",
    " 05  K PIC X(4)",
    " 9\uff10.",
    " 05  L PIC X(5)",
    " 0\uff71.",
    " 05  M PIC X(6)",
    " 99.",
    " 05  N PIC X(7)",
    " 0.",
    " 01  LAST PIC X.",
)

CRAFTED["level-zero-stop"] = lines_of(
    " 01  REC.",
    "     05  A PIC X(3).",
    " 0A  STOPPER PIC X(4).",
    "     05  B PIC X(5).",
    " 01  REC2 PIC X(6).",
)

# The area is 66 bytes from column 7; a double-byte character across its end, and across the
# listing's cut at 72 bytes.
_dbcs_cut = []
for width in (63, 64, 65, 66):
    _dbcs_cut.append("%06d" % (10 * (len(_dbcs_cut) + 1)) + area_padded(" 05  CUT-%d PIC N(2)" % width, width - 1) + "\u6f22\u5b57.")
    _dbcs_cut.append("%06d" % (10 * (len(_dbcs_cut) + 1)) + area_padded(" 05  HW-%d PIC X(2)" % width, width - 1) + "\uff71.")
CRAFTED["dbcs-area-cut"] = ["000000 01  REC."] + _dbcs_cut + [
    "000100     05  K \u6f22\u5b57\u9805\u76ee PIC N(10) VALUE N'\u5168\u89d2\u6587\u5b57'.",
    "000110     05  \u30ab\u30ca\u540d PIC X(4).",
]

_listing_cut = ["000010 01  REC."]
for pad in (62, 63, 64, 65, 66, 67, 70):
    line = area_padded("%06d     05  L-%d PIC X." % (10 * (len(_listing_cut) + 1), pad), pad)
    _listing_cut.append(line + "\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57")
_listing_cut.append("000900     05  IDENT PIC X(2).                                         ABCDEFGH")
_listing_cut.append("000910     05  NO-PERIOD-HERE PIC X(2)                                 .")
_listing_cut.append("000920     .")
_listing_cut.append("000930     05  LONG-KANA PIC X(3). \uff71\uff72\uff73\uff74\uff75\uff76\uff77\uff78\uff79\uff7a\uff71\uff72\uff73\uff74\uff75\uff76\uff77\uff78\uff79\uff7a\uff71\uff72\uff73\uff74\uff75\uff76\uff77\uff78\uff79\uff7a\uff71\uff72")
CRAFTED["dbcs-listing-cut"] = _listing_cut

CRAFTED["lower-case"] = lines_of(
    " 01  rec.",
    "     05  a pic x(10).",
    "     05  b PIC X(5) comp-3.",
    "     05  c PIC S9(4) comp.",
    "     05  d pic s9(4) COMP.",
    "     05  e PIC s9(4).",
    "     05  f picture x(3).",
    "     05  g PIC X(3) occurs 3.",
    "     05  h PIC X(3) redefines g.",
    "     05  I PIC 9(4) COMP-5.",
    "     05  J COMP-1.",
    "     05  K COMP-2.",
    "     05  L POINTER.",
    "     05  M INDEX.",
    "     05  N PIC S9(3) SIGN LEADING SEPARATE.",
    "     05  O PIC S9(4) COMP SYNC.",
    "     05  P PIC 9(4) COMP-4.",
    "     05  Q PIC 9(4) BINARY-LONG.",
    "     05  R PIC X(4) USAGE DISPLAY.",
    "     05  S PIC 9(5) COMPUTATIONAL-3.",
    "     05  T PIC 9(5) PACKED-DECIMAL.",
    "     05  U PIC 1(10) bit.",
    "     05  V PIC n(3).",
)

CRAFTED["tabs"] = [
    "000010 01\tREC.",
    "000020     05\tA\tPIC\tX(5).",
    "000030     05  B PIC X(5)\tCOMP-3.",
    "000040\t    05  C PIC X(6).",
    "000050     05  D PIC\tX(7).",
    "000060     05  E PIC X(8).\t",
    "000070 \t05  F PIC X(9).",
    "000080     05  G PIC X(2)\t.",
    "0000\t0     05  H PIC X(3).",
    "000100     05  I PIC 9(3) COMP\t.",
]

CRAFTED["continuation"] = [
    "000010 01  REC.",
    "000020     05  A PIC X(20) VALUE 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD",
    "000030-    'EFG'.",
    "000040     05  B PIC",
    "000050-    X(5).",
    "000060     05  C PIC X(3).",
    "000070     05  LONG-NAME-CONTIN",
    "000080-    UED PIC X(4).",
    "000090     05  D PIC X(2) VALUE",
    "000100         'X'.",
]

CRAFTED["copy-lines"] = lines_of(
    " 01  REC.",
    "     COPY ABCD.",
    "     COPY ABCD REPLACING ==AA== BY ==BB==.",
    "     05  A PIC X(3).",
    " COPY TOP.",
    "     05  B. COPY INNER.",
    "     EXEC SQL INCLUDE SQLCA END-EXEC.",
    "     05  C PIC X(4).",
    " 01  R2. COPY X.",
    "     ++INCLUDE Y.",
    "     -INC Z",
    "     05  D PIC X(5).",
)

CRAFTED["pictures"] = lines_of(
    " 01  REC.",
    "     05 A PIC 9(5)V9(2) PACKED-DECIMAL.",
    "     05 A PIC S9(4) COMP.",
    "     05 A PIC S9(9) BINARY.",
    "     05 A PIC 9(18) COMP.",
    "     05 A PIC 9(19) COMP.",
    "     05 A PIC N(10).",
    "     05 A PIC Z,ZZ9.99.",
    "     05 A PIC -,---.",
    "     05 A PIC 999PP.",
    "     05 A PIC 9(3)P(2) COMP-3.",
    "     05 A PIC 99(3).",
    "     05 A PIC 1(10) BIT.",
    "     05 A PIC 1(8).",
    "     05 A PIC s9(4).",
    "     05 A PIC IS X(5).",
    "     05 A PIC S9(3) SIGN LEADING SEPARATE.",
    "     05 A PIC N(5) COMP-3.",
    "     05 A PIC 9(05).",
    "     05 A PIC X().",
    "     05 A PIC X(10) VALUE ' COMP-3 '.",
    "     05 A PIC 1(10) BIT COMP.",
    "     05 A PIC X(2)X(3).",
    "     05 A PICTURE X(6).",
    "     05 A PICTURE IS X(6).",
    "     05 A PIC G(4).",
    "     05 A PIC J(4).",
    "     05 A PIC H(3).",
    "     05 A PIC H(8).",
    "     05 A PIC H(15).",
    "     05 A PIC H(20).",
    "     05 A PIC X(3)).",
    "     05 A PIC (3)X.",
    "     05 A PIC X)3(.",
    "     05 A PIC.",
    "     05 A PIC  .",
    "     05 A PIC 9(3).9(2)CR.",
    "     05 A PIC $$$,$$9.99DB.",
    "     05 A PIC ***,**9.",
    "     05 A PIC +9(3)E+99.",
    "     05 A PIC 9(2.5).",
    "     05 A PIC 9(3.5).",
    "     05 A PIC 9( 3 ).",
    "     05 A PIC 9(-3).",
    "     05 A PIC V(3)9.",
    "     05 A PIC S(3)9.",
    "     05 A PIC P(3)9.",
    "     05 A PIC 9(4) COMP-3 COMP.",
    "     05 A PIC 9(4) BINARY PACKED-DECIMAL.",
    "     05 A PIC X(4) COMP.",
    "     05 A PIC 1 BIT.",
    "     05 A PIC 1(9) BIT.",
    "     05 A PIC 11(7) BIT.",
    "     05 A PIC \uff38(3).",
    "     05 A PIC X(3)\u3000COMP-3.",
    "     05 A PIC X(0).",
    "     05 A PIC 9(0) COMP-3.",
    "     05 A PIC X(1E3).",
    "     05 A PIC X(+4).",
    "     05 A PIC X(4 2).",
)

CRAFTED["overflow"] = lines_of(
    " 01  BIG.",
    "     05 A PIC X(99999999999999999999) OCCURS 2.",
    "     05 B PIC X(2147483647).",
    "     05 C PIC X(2147483647).",
    "     05 D PIC 9(4000000000) COMP-3.",
    "     05 E PIC X OCCURS 99999999999.",
    "     05 F OCCURS 100000.",
    "         10 G OCCURS 100000.",
    "             15 H PIC X(1000).",
    "     05 I PIC X(2147483648).",
    "     05 J PIC X(-5).",
    "     05 K PIC X(5) OCCURS -3.",
    "     05 L PIC 9(4294967296).",
    " 01  AFTER-BIG PIC X.",
)

CRAFTED["joined-entries"] = [
    "000010 01  REC.",
    "000020     05  A PIC X(3)",
    "000030         VALUE 'A'.",
    "000040     05  B",
    "000050*        COMMENT INSIDE AN ENTRY",
    "000060",
    "000070/        REJECTED INSIDE AN ENTRY",
    "000080         PIC X(4).",
    "000090     05  C PIC X(5)",
    "000100         OCCURS",
    "000110         10 TIMES.",
    "000120     05  D PIC X(6)                                               .",
    "000130     05  E PIC X(7)                                           .",
    "000140     05  F PIC X(8) VALUE 'A.B'.",
    "000150     05  G PIC X(9)                                             .",
    "000160     05  H PIC 9 VALUE 1.\u3000",
    "000170     05  I PIC X(2).   ",
    "000180     05  J PIC X(2)..",
    "000190     05  K PIC X(2). 05 L PIC X(3).",
    "000200     05  UNFINISHED PIC X(9)",
]

CRAFTED["ruler-and-debug"] = [
    "DEBUG * ON",
    RULER,
    RULER + " ",
    RULER[:-1],
    "000010 01  REC.",
    "000020     05 A PIC X(3).",
    "debug * on",
]

CRAFTED["many-entries"] = ["000001 01  MANY."] + [
    "%06d     05  F%04d PIC X(%d)." % (i + 2, i, (i % 7) + 1) for i in range(1203)
] + ["000000     05  G PIC X OCCURS 1000."]

CRAFTED["usage-words"] = lines_of(
    " 01  REC.",
    "     05 A PIC 9(5) USAGE IS COMP-3.",
    "     05 A PIC 9(5) COMPUTATIONAL-3.",
    "     05 A PIC 9(5) COMP-3",
    "        .",
    "     05 A PIC 9(5) COMP.",
    "     05 A PIC 9(5)",
    "        COMP.",
    "     05 A PIC 9(5) COMPUTATIONAL.",
    "     05 A PIC 9(5) BINARY.",
    "     05 A PIC 9(5) COMP-3COMP.",
    "     05 A PIC 9(5)COMP-3.",
    "     05 A PIC 9(5) VALUE 1 COMP-3.",
    "     05 A PIC 1(16) BIT.",
    "     05 A PIC 1(17) BIT.",
    "     05 A PIC 1(16) VALUE B'1'  BIT.",
    "     05 A PIC X(16) BIT.",
    "     05 A PIC 9(5) DISPLAY.",
    "     05 A PIC 9(5) PACKED-DECIMAL VALUE ZERO.",
    "     05 A PIC N(3) DISPLAY-1.",
    "     05 A PIC 9(5)   COMP-3   OCCURS  2  TIMES.",
)

CRAFTED["spacing"] = [
    "000010 01REC.",
    "000020   01  REC2.",
    "000030                                                               05 A.",
    "000040     05      B      PIC      X(3)     .",
    "000050 05 C PIC X(4).",
    "000060  05 D PIC X(5).",
    "000070 " + "X" * 65 + ".",
    "000080 05 E PIC X(6)" + " " * 47 + ".",
    "000090 05 F PIC X(7)" + " " * 48 + ".",
    "000100 05 G PIC X(8)" + " " * 46 + ". ",
]

CRAFTED["empty"] = []
CRAFTED["only-comments"] = ["000010* NOTHING HERE", "000020*"]

_raw = {}
_raw["line-ends-lf"] = "\n".join(CRAFTED["welcome"]).encode("cp932") + b"\n"
_raw["line-ends-cr"] = "\r".join(CRAFTED["welcome"]).encode("cp932") + b"\r"
_raw["line-ends-crcrlf"] = "\r\r\n".join(CRAFTED["welcome"]).encode("cp932") + b"\r\r\n"
_raw["line-ends-mixed"] = (
    CRAFTED["welcome"][0] + "\n" + CRAFTED["welcome"][1] + "\r" + CRAFTED["welcome"][2]
    + "\r\n\n\r" + CRAFTED["welcome"][3]).encode("cp932")
_raw["line-ends-lfcr"] = "\n\r".join(CRAFTED["welcome"]).encode("cp932") + b"\n\r"
_raw["no-final-break"] = "\r\n".join(CRAFTED["welcome"]).encode("cp932")
_raw["two-final-breaks"] = "\r\n".join(CRAFTED["welcome"]).encode("cp932") + b"\r\n\r\n"
_raw["nul-inside"] = ("\r\n".join(CRAFTED["welcome"][:2]) + "\r\n").encode("cp932") + b"\x00" + (
    "\r\n".join(CRAFTED["welcome"][2:]) + "\r\n").encode("cp932")
_raw["nul-start"] = b"\x00" + ("\r\n".join(CRAFTED["welcome"]) + "\r\n").encode("cp932")
_raw["nul-in-line"] = b"000010 01  REC.\r\n000020     05 A PIC X(3)\x00.\r\n000030     05 B PIC X\x00(4).\r\n"
_raw["invalid-cp932"] = (
    b"000010 01  REC.\r\n"
    b"000020     05 A PIC X(3) VALUE '\x81'.\r\n"
    b"000030     05 B PIC X(3). \x81\r\n"
    b"000040     05 C PIC X(3) VALUE '\x80\xa0\xfd\xfe\xff'.\r\n"
    b"000050     05 D PIC X(3) VALUE '\x81\x20'.\r\n"
    b"000060     05 E PIC N(2) VALUE N'\xf0\x40\x87\x40\xfa\x40\xed\x40'.\r\n"
    b"000070     05 F PIC X(3) VALUE '\x5c\x7e'.\r\n"
    b"00\x8180     05 G PIC X(3).\r\n"
    b"000090\x81    05 H PIC X(3).\r\n"
    b"000100     05 I PIC X(3).\x81\r\n"
    b"000110     05 J PIC X(3).\x81"
)
_raw["invalid-cp932-area-end"] = (
    b"000010 01  REC.\r\n"
    + b"000020" + b" 05 A PIC X(2)" + b" " * 50 + b"\x81.\r\n"
    + b"000030" + b" 05 B PIC X(2)" + b" " * 51 + b"\x81\x40.\r\n"
    + b"000040" + b" 05 C PIC X(2)" + b" " * 51 + b"\x82\xa0\r\n"
    + b"000050     .\r\n"
)
_raw["halfwidth-katakana"] = (
    "000010 01  \uff80\uff9e\uff9f\uff71.\r\n"
    "000020     05  \uff76\uff85 PIC X(3) VALUE '\uff9f\uff9e\uff61'.\r\n"
    "\uff61\uff62\uff63\uff64\uff65\uff66     05  \uff7b PIC X(2).\r\n"
).encode("cp932")
_raw["bom-cp932"] = b"\xef\xbb\xbf" + ("\r\n".join(CRAFTED["welcome"]) + "\r\n").encode("cp932")
_raw["utf8-kanji"] = ("000010 01  \u6f22\u5b57\u306e\u540d\u524d\u3092\u6301\u3064\u8a18\u9332\u9805\u76ee\u3067\u3059.\r\n"
                      "000020     05  A PIC X(7).\r\n").encode("utf-8")
_raw["utf8-bom-ascii"] = b"\xef\xbb\xbf" + ("\r\n".join(CRAFTED["welcome"]) + "\r\n").encode("ascii")
_raw["whitespace-only"] = b"   \r\n\t\r\n      \r\n"
_raw["one-break"] = b"\r\n"
_raw["long-line"] = b"000010 01  REC.\r\n000020     05 A PIC X(3)." + b" " * 5000 + b"X\r\n000030" + b" " * 70000 + b"05 B PIC X.\r\n"



def boundary_source(boundary, delta, kind):
    """A code page 932 source whose line end (or double-byte character) sits across byte
    boundary + delta, where a reader that works in pieces splits its input."""
    out = bytearray()
    n = 0
    while len(out) < boundary - 400:
        n += 1
        if n % 3 == 0:
            out += ("%06d     05  F%05d PIC X(%d).\r\n" % (n % 1000000, n, n % 9 + 1)).encode()
        elif n % 3 == 1:
            out += ("%06d*    \u6f22\u5b57\u30b3\u30e1\u30f3\u30c8 %d\r\n" % (n % 1000000, n)).encode("cp932")
        else:
            out += ("%06d 01  R%05d.\r\n" % (n % 1000000, n)).encode()
    target = boundary + delta - 1  # offset of the first byte of the pair
    line = b"000001     05  SPLIT PIC X(7) VALUE '"
    tail = {"crlf": b"'.", "dbcs": b"", "lone-cr": b"'."}[kind]
    fill = target - len(out) - len(line) - len(tail)
    out += line + b"A" * fill + tail
    if kind == "crlf":
        out += b"\r\n"
    elif kind == "lone-cr":
        out += b"\r000002     05  AFTER-CR PIC X(2).\r\n"
    else:
        out += "\u6f22\u5b57'.\r\n".encode("cp932")
    out += b"000003     05  LAST PIC X(3).\r\n"
    assert kind == "dbcs" or out[target:target + 1] == b"\r"
    return bytes(out)


def random_sources(count, seed):
    """Sources mixed from the lines above and mutated at random (the same ones for a seed)."""
    import random
    rng = random.Random(seed)
    # Without the picture of more than 2**31 digits whose size fits: the newer build no longer
    # warns there, on purpose, which changes the exit status of a source that has it alone.
    pool = [line for lines in CRAFTED.values() for line in lines if "9(4000000000)" not in line]
    pieces = [" ", "  ", ".", "\t", "\u6f22", "\uff71", "\u3000", "*", "-", "/", "'", "(", ")",
              " PIC ", " PICTURE ", " OCCURS ", " REDEFINES ", " COMP-3", " COMP", " BINARY",
              " PACKED-DECIMAL", " BIT", "X(3)", "9(5)V99", "N(2)", "1(9)", "01 ", "05 ", "88 ",
              "77 ", "66 ", " TIMES", " DEPENDING ON N", "0", "99", RULER, "DEBUG * ON"]
    sources = []
    for _ in range(count):
        lines = [rng.choice(pool) for _ in range(rng.randint(1, 40))]
        for _ in range(rng.randint(0, 12)):
            i = rng.randrange(len(lines))
            line = lines[i]
            at = rng.randint(0, len(line))
            what = rng.randrange(4)
            if what == 0:
                line = line[:at] + rng.choice(pieces) + line[at:]
            elif what == 1:
                line = line[:at] + line[at + rng.randint(1, 5):]
            elif what == 2:
                line = line[:at]
            else:
                line = line[:at] + " " * rng.randint(1, 70) + line[at:]
            lines[i] = line
        ends = rng.choice(["\r\n", "\r\n", "\n", "\r"])
        text = ends.join(lines) + rng.choice([ends, ""])
        sources.append(text.encode("cp932", "replace"))
    return sources


# ---------------------------------------------------------------------------------------------
# Settings files ([Option] keys of Zembro.ini).

SETTINGS = {
    "colcalc-off": "OptColCalc=0",
    "comepos-off": "OptCOMEPos=0\nOptLinePos1=9\nOptLinePos2=40",
    "start8-end60": "OptCOMEPos=1\nOptLine2=1\nOptLinePos1=8\nOptLinePos2=60",
    "end999": "OptCOMEPos=1\nOptLine2=0",
    "end999-colcalc-off": "OptCOMEPos=1\nOptLine2=0\nOptColCalc=0",
    "start1": "OptLinePos1=1",
    "start0": "OptLinePos1=0",
    "start-negative": "OptLinePos1=-5",
    "start-big": "OptLinePos1=150\nOptLinePos2=200",
    "start100": "OptLinePos1=100\nOptLinePos2=2",
    "end1": "OptLinePos2=1",
    "end0": "OptLinePos2=0",
    "end-negative": "OptLinePos2=-20",
    "end40": "OptLinePos2=40",
    "end41": "OptLinePos2=41",
    "end70": "OptLinePos2=70",
    "end71": "OptLinePos2=71",
    "end74": "OptLinePos2=74",
    "end32767": "OptLinePos2=32767",
    "garbage": "OptLinePos1=abc\nOptLinePos2=\nOptColCalc=yes\nOptCOMEPos=2",
    "line2-off-start8": "OptLine2=0\nOptLinePos1=8",
    "overflowing-number": "OptLinePos1=99999\nOptLinePos2=70000",
}

# The settings each golden folder of the engine tests runs under.
GOLDEN_KEYS = ("OptCOMEPos", "OptLine2", "OptLinePos1", "OptLinePos2", "OptColCalc")

# ---------------------------------------------------------------------------------------------


def write_bytes(path, data):
    with open(path, "wb") as out:
        out.write(data)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def is_auto_utf8(data):
    """The rule of the newer build's automatic choice: a byte order mark, or valid UTF-8
    holding at least one multi-byte sequence."""
    if data.startswith(b"\xef\xbb\xbf"):
        return True
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return any(b >= 0x80 for b in data)


TIME_OF_DAY = re.compile(rb"(<< )\d\d:\d\d:\d\d")
ELAPSED = re.compile(rb"(>>> {10})-?[0-9.,]+")


def mask_times(data):
    return ELAPSED.sub(rb"\1s.ss", TIME_OF_DAY.sub(rb"\1hh:mm:ss", data))


COMPILER_NOTE = re.compile(rb"^.*--rules compiler.*\n", re.M)


def find_program(build, name):
    for sub in ("", "app", "cli", "bench"):
        path = os.path.join(build, sub, name)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    return None


SHIM_SOURCE = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Keeps the work files of a count: their deletion is recorded and skipped. */
static int Kept(const char* path) {
    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    if (strncmp(base, "wkZembro.", 9) != 0) {
        return 0;
    }
    const char* log = getenv("ZEMBRO_KEEP_LOG");
    if (log != NULL) {
        FILE* out = fopen(log, "a");
        if (out != NULL) {
            fprintf(out, "%s\n", base);
            fclose(out);
        }
    }
    return 1;
}
int unlink(const char* path) {
    static int (*real)(const char*);
    if (Kept(path)) return 0;
    if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    return real(path);
}
int remove(const char* path) {
    static int (*real)(const char*);
    if (Kept(path)) return 0;
    if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "remove");
    return real(path);
}
int unlinkat(int dir, const char* path, int flags) {
    static int (*real)(int, const char*, int);
    if (!(flags & AT_REMOVEDIR) && Kept(path)) return 0;
    if (!real) real = (int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat");
    return real(dir, path, flags);
}
"""


class Checker:
    def __init__(self, args):
        self.args = args
        self.work = args.work or tempfile.mkdtemp(prefix="zembro-compare.")
        os.makedirs(self.work, exist_ok=True)
        self.inputs_dir = os.path.join(self.work, "inputs")
        self.settings_dir = os.path.join(self.work, "settings")
        self.runs_dir = os.path.join(self.work, "runs")
        for d in (self.inputs_dir, self.settings_dir, self.runs_dir):
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
        self.programs = {}
        for side, build in (("base", args.base), ("new", args.new)):
            count = find_program(build, "zembro-count")
            window = find_program(build, "zembro")
            if count is None:
                sys.exit("no zembro-count in " + build)
            self.programs[side] = {"count": count, "window": window}
        self.shim = self.build_shim()
        self.expected = []  # (category, case, detail)
        self.regressions = []  # (case, detail)
        self.compared = 0
        self.input_files = []  # (label, path bytes, tags)
        self.stdin_texts = []  # (label, path of the bytes to send)
        self.settings = {}  # name -> path
        # Proof that the runs did what they are meant to (a count that never ran compares equal).
        self.seen = {"counts with work files kept": 0, "counts with a log": 0,
                     "batch runs with a list line": 0, "batch runs with work files kept": 0}

    # -- set-up ---------------------------------------------------------------------------

    def build_shim(self):
        source = os.path.join(self.work, "keep-work-files.c")
        library = os.path.join(self.work, "keep-work-files.so")
        write_bytes(source, SHIM_SOURCE.encode())
        subprocess.run(["cc", "-shared", "-fPIC", "-O1", "-o", library, source, "-ldl"],
                       check=True)
        return library

    def add_file(self, label, data, name=None):
        folder = os.path.join(self.inputs_dir, os.path.dirname(label))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(os.fsencode(folder), os.fsencode(name or os.path.basename(label)))
        write_bytes(path, data)
        self.input_files.append((label, path))
        return path

    def add_existing(self, label, path):
        self.add_file(label, read_bytes(path))

    def add_stdin(self, label, data):
        path = os.path.join(self.inputs_dir, "stdin", label.replace("/", "_"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_bytes(path, data)
        self.stdin_texts.append((label, path))

    def add_settings(self, name, body):
        path = os.path.join(self.settings_dir, name + ".ini")
        write_bytes(path, ("[Option]\n" + body + "\n").encode("cp932"))
        self.settings[name] = path
        return path

    def classic_settings(self):
        """The settings files that keep the classic rules (the others choose the compiler's)."""
        names = []
        for name, path in self.settings.items():
            text = read_bytes(path)
            match = re.search(rb"^\s*OptCountRules\s*=\s*(\S*)", text, re.M)
            if match and match.group(1) not in (b"", b"0"):
                continue
            names.append(name)
        return names

    def gather(self):
        for name, body in SETTINGS.items():
            self.add_settings(name, body)
        # The project's fixtures, as files.
        for top in ("tests/fixtures", "tests/app/fixtures"):
            for folder, _, names in sorted(os.walk(os.path.join(ROOT, top))):
                for name in sorted(names):
                    full = os.path.join(folder, name)
                    rel = os.path.relpath(full, ROOT)
                    if name.endswith(".ini"):
                        self.settings["fixture-" + name[:-4]] = full
                    self.add_existing(rel, full)
        # Golden folders: the pasted text on standard input, under the folder's own settings,
        # and the same text as a code page 932 file.
        golden = os.path.join(ROOT, "tests/fixtures/golden")
        self.golden_settings = {}
        for case in sorted(os.listdir(golden)):
            text = read_bytes(os.path.join(golden, case, "input.cbl"))
            if text.endswith(b"\n"):
                text = text[:-1]
            keys = []
            expect = os.path.join(golden, case, "expect.txt")
            if os.path.exists(expect):
                for line in read_bytes(expect).decode().splitlines():
                    if line.split("=", 1)[0] in GOLDEN_KEYS:
                        keys.append(line)
            ini = self.add_settings("golden-" + case, "\n".join(keys))
            self.golden_settings["golden/" + case] = "golden-" + case
            self.add_stdin("golden/" + case, text)
            decoded = text.decode("utf-8")
            self.add_file("golden-cp932/%s.cbl" % case,
                          decoded.replace("\n", "\r\n").encode("cp932", "replace"))
            self.golden_settings["golden-cp932/%s.cbl" % case] = "golden-" + case
        # The fuzz corpora.
        for folder, _, names in sorted(os.walk(os.path.join(ROOT, "fuzz/corpus"))):
            for name in sorted(names):
                full = os.path.join(folder, name)
                self.add_existing(os.path.relpath(full, ROOT), full)
                if "/inifile" in folder:
                    self.settings["inifile-" + name] = full
        # Generated copybooks.
        generator = (find_program(self.args.new, "zembro-generate-copybook")
                     or find_program(self.args.base, "zembro-generate-copybook"))
        if generator is None:
            print("note: no zembro-generate-copybook in either build; generated copybooks left out")
        else:
            for lines in (40, 1500, 60000):
                path = os.path.join(self.inputs_dir, "generated", "copybook-%d.cbl" % lines)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                subprocess.run([generator, str(lines), path], check=True)
                self.input_files.append(("generated/copybook-%d.cbl" % lines, os.fsencode(path)))
            # 80-column lines with an identification area and Japanese comments, from a
            # generator that writes them.
            for lines in (40, 1500, 60000):
                path = os.path.join(self.inputs_dir, "generated", "card-%d.cbl" % lines)
                if subprocess.run([generator, "--card", str(lines), path],
                                  stderr=subprocess.DEVNULL).returncode == 0:
                    self.input_files.append(("generated/card-%d.cbl" % lines, os.fsencode(path)))
        # Sources made here.
        for name, lines in CRAFTED.items():
            text = "".join(line + "\r\n" for line in lines)
            self.add_file("crafted/%s.cbl" % name, text.encode("cp932"))
            self.add_stdin("crafted/" + name, text.replace("\r\n", "\n").encode("utf-8"))
        for name, data in _raw.items():
            self.add_file("crafted/%s.cbl" % name, data)
        # Line ends and double-byte characters across the boundaries of a reader's pieces.
        for boundary in (4096, 16384, 65536, 1 << 20):
            for delta in (-1, 0, 1):
                for kind in ("crlf", "dbcs", "lone-cr"):
                    self.add_file("boundaries/%s-%d%+d.cbl" % (kind, boundary, delta),
                                  boundary_source(boundary, delta, kind))
            text = boundary_source(boundary, 0, "crlf").decode("cp932")
            for shift in (0, 1, 2, 3):
                # Pasted text: a UTF-8 sequence of 3 or 4 bytes across the boundary.
                data = text.replace("\r\n", "\n").encode("utf-8")
                cut = boundary - shift
                head = data[:cut]
                while head and (head[-1] & 0xC0) == 0x80:
                    head = head[:-1]
                self.add_stdin("boundaries/utf8-%d-%d" % (boundary, shift),
                               head + "\U0001f600\u6f22".encode() + data[len(head):])
        # A surrogate pair (and a character code page 932 lacks) across a 64 Ki piece of the
        # text in UTF-16 units, as the work-file writer takes it; the lines before it are ASCII.
        for boundary in (32768, 65536, 131072):
            for shift in (-2, -1, 0, 1):
                head = bytearray()
                n = 0
                while len(head) < boundary - 300:
                    n += 1
                    head += b"%06d     05  P%05d PIC X(%d).\n" % (n % 1000000, n, n % 5 + 1)
                line = b"000001     05  PAIR PIC X(4) VALUE '"
                head += line + b"A" * (boundary + shift - 1 - len(head) - len(line))
                self.add_stdin("boundaries/pair-%d%+d" % (boundary, shift),
                               bytes(head) + "\U0001f600\u00a7'.\n000002     05  END PIC X.\n".encode())
        for n, data in enumerate(random_sources(self.args.random, self.args.seed)):
            self.add_file("random/%04d.cbl" % n, data)
        # Names that the totals line and the batch list must carry.
        welcome = "".join(l + "\r\n" for l in CRAFTED["welcome"]).encode("cp932")
        self.add_file("names/with,comma.cbl", welcome)
        self.add_file("names/with\"quote.cbl", welcome)
        self.add_file("names/with space.cbl", welcome)
        self.add_file("names/\u6f22\u5b57-utf8.cbl", welcome)
        self.add_file("names/cp932-name", welcome, name=b"\x8a\xbf\x8e\x9a-cp932.cbl")
        # Text pasted (standard input): characters code page 932 lacks or maps in two ways.
        self.add_stdin("pasted/unmapped", (
            "000010 01  REC.\n"
            "000020     05 A PIC X(4) VALUE '\u00a7\u00d7\u00b0\u00b1'.\n"
            "000030     05 B PIC X(4) VALUE '\u20ac\U0001f600\u00c4'.\n"
            "000040     05 C PIC N(4) VALUE N'\u301c\uff5e\u2212\uff0d\u00a2\u00a3\u00ac\u2225'.\n"
            "000050     05 D PIC X(2). \U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\U0001f600\n"
            "\u00a7\u00a7\u00a7\u00a7\u00a7\u00a7 05 E PIC X.\n"
            "000070 05 F PIC X(3)" + "\u00b1" * 50 + ".\n").encode("utf-8"))
        self.add_stdin("pasted/invalid-utf8", b"000010 01  REC.\n000020     05 A PIC X(3) VALUE '\xff\xfe'.\n000030     05 B PIC X(\xc3).\n")
        self.add_stdin("pasted/crlf", b"000010 01  REC.\r\n000020     05 A PIC X(3).\r000030     05 B PIC X(4).\r\n")
        self.add_stdin("pasted/empty", b"")

    # -- running --------------------------------------------------------------------------

    def run_count(self, side, case_dir, args, stdin_path=None, encoding=None):
        """One zembro-count run with its work files kept; returns what it left."""
        tmp = os.path.join(case_dir, side + "-tmp")
        os.makedirs(tmp)
        keep_log = os.path.join(case_dir, side + "-deleted.txt")
        # A count keeps its work files in memory unless told to give them none: then they are
        # all written to the folder, where they can be kept and compared. With --work-memory
        # the memory is given and only what a count prints is compared.
        env = dict(os.environ, TMPDIR=tmp, LD_PRELOAD=self.shim, ZEMBRO_KEEP_LOG=keep_log,
                   LC_ALL="C.UTF-8", ZEMBRO_COUNT_WORK_MEMORY=self.args.work_memory)
        if self.args.work_memory == "default":
            env.pop("ZEMBRO_COUNT_WORK_MEMORY")
        env.pop("ZEMBRO_HOME", None)
        command = [self.programs[side.split("-")[0]]["count"]]
        if encoding:
            command += ["--encoding", encoding]
        command += args
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
        try:
            done = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env, timeout=300)
        finally:
            if stdin_path:
                stdin.close()
        # Each count of a run has a folder of its own; a folder is known by the first line
        # of its wkZembro.001 (the header naming the file), so several files compare in pairs.
        work = {}
        for folder, _, names in sorted(os.walk(tmp)) if self.args.work_memory == "0" else []:
            if not names:
                continue
            first = os.path.join(folder, "wkZembro.001")
            key = read_bytes(first).split(b"\r\n", 1)[0].decode("cp932", "replace") if os.path.exists(first) else ""
            while any(k.startswith(key + "#") for k in work):
                key += "+"
            for name in names:
                work[key + "#" + name] = read_bytes(os.path.join(folder, name))
        deleted = sorted(set(read_bytes(keep_log).decode().split())) if os.path.exists(keep_log) else []
        if self.args.work_memory != "0":
            deleted = []  # which files reached the folder depends on the memory's use
        shutil.rmtree(tmp, ignore_errors=True)
        return {"status": done.returncode, "stdout": done.stdout, "stderr": done.stderr,
                "work": work, "deleted": deleted}

    # Files an earlier use of the program left in its folder: the list only grows, start-up
    # deletes the old log, and stale work files are overwritten or left alone.
    SEEDED_HOME = {
        "ZembroList.txt": b"C:\\src\\OLD.CBL,1\r\n/tmp/no-line-end.cbl,2",
        "Zembro.log": b"an old log\r\n",
        "wkZembro.001": b"stale 001\r\n",
        "wkZembro.0021": b"stale 0021\r\n",
        "wkZembro.004": b"stale 004\r\n" * 100,
    }

    def run_window(self, side, case_dir, path, ini_text, seeded=False):
        home = os.path.join(case_dir, side + "-home")
        os.makedirs(home)
        if seeded:
            for name, data in self.SEEDED_HOME.items():
                write_bytes(os.path.join(home, name), data)
        if ini_text is not None:
            write_bytes(os.path.join(home, "Zembro.ini"), ini_text)
        keep_log = os.path.join(case_dir, side + "-deleted.txt")
        # The window's count keeps its work files in memory under the same budget as
        # zembro-count's; with none they are all written to the folder, kept and compared.
        env = dict(os.environ, ZEMBRO_HOME=home, QT_QPA_PLATFORM="offscreen",
                   LD_PRELOAD=self.shim, ZEMBRO_KEEP_LOG=keep_log, LC_ALL="C.UTF-8",
                   XDG_RUNTIME_DIR=os.path.join(case_dir, side + "-xdg"),
                   ZEMBRO_COUNT_WORK_MEMORY=self.args.work_memory)
        if self.args.work_memory == "default":
            env.pop("ZEMBRO_COUNT_WORK_MEMORY")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        env.pop("DISPLAY", None)
        try:
            done = subprocess.run([self.programs[side]["window"], path + b" /NOMSG"],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env, timeout=120)
            status, messages = done.returncode, done.stderr
        except subprocess.TimeoutExpired:
            status, messages = "timeout", b""
        files = {}
        for name in os.listdir(home):
            files[name] = read_bytes(os.path.join(home, name))
        deleted = sorted(set(read_bytes(keep_log).decode().split())) if os.path.exists(keep_log) else []
        return {"status": status, "files": files, "deleted": deleted, "home": os.fsencode(home),
                "messages": messages}

    # -- comparing ------------------------------------------------------------------------

    def case_dir(self, case):
        safe = re.sub(r"[^A-Za-z0-9._-]+", "_", case)[:150]
        path = os.path.join(self.runs_dir, safe)
        n = 0
        while os.path.exists(path if n == 0 else "%s.%d" % (path, n)):
            n += 1
        path = path if n == 0 else "%s.%d" % (path, n)
        os.makedirs(path)
        return path

    @staticmethod
    def diff_text(a, b, label):
        lines = difflib.unified_diff(
            a.decode("utf-8", "backslashreplace").splitlines(),
            b.decode("utf-8", "backslashreplace").splitlines(),
            "base " + label, "new " + label, lineterm="", n=1)
        out = list(lines)
        if not out and a != b:
            out = ["%s: bytes differ (lengths %d and %d; line ends or a final break)" % (
                label, len(a), len(b))]
        return "\n".join(out[:30])

    OVERFLOW_LINE = " ERR理由 サイズが32ビット整数の範囲を超えました。".encode()
    SIZED = re.compile("\u2192  (\\d+) Byte$".encode())

    @classmethod
    def without_fitting_overflow(cls, log):
        """The log without the overflow line under an entry whose size fits in 32 bits (a
        picture of more than 2**31 digits, COMP-3): the newer build no longer warns there."""
        lines = log.split(b"\n")
        kept = []
        for line in lines:
            if line == cls.OVERFLOW_LINE and kept:
                size = cls.SIZED.search(kept[-1])
                if size and int(size.group(1)) <= 2147483647:
                    continue
            kept.append(line)
        return b"\n".join(kept)

    def compare_count(self, case, base, new, path_text=None):
        """Differences between two zembro-count runs: (expected list, regression list)."""
        expected, wrong = [], []
        new_stderr = new["stderr"]
        base_stderr = base["stderr"]
        if COMPILER_NOTE.search(new_stderr) and not COMPILER_NOTE.search(base_stderr):
            expected.append(("compiler-rules note on stderr",
                             COMPILER_NOTE.search(new_stderr).group(0).decode(errors="replace").strip()))
            new_stderr = COMPILER_NOTE.sub(b"", new_stderr)
        elif (COMPILER_NOTE.search(new_stderr) and COMPILER_NOTE.search(base_stderr) and
              COMPILER_NOTE.search(new_stderr).group(0) != COMPILER_NOTE.search(base_stderr).group(0)):
            # The note counts the entries the comparison finds; it finds more usages now. The
            # rest of standard error is compared as it is.
            expected.append(("compiler-rules note counts otherwise",
                             COMPILER_NOTE.search(new_stderr).group(0).decode(errors="replace").strip()))
            new_stderr = COMPILER_NOTE.sub(b"", new_stderr)
            base = dict(base, stderr=COMPILER_NOTE.sub(b"", base_stderr))
        base_out, new_out = mask_times(base["stdout"]), mask_times(new["stdout"])
        if path_text is not None and base_out != new_out:
            quoted = b'"' + path_text.replace(b'"', b'""') + b'"'
            if new_out.replace(quoted + b",", path_text + b",") == base_out:
                expected.append(("file name quoted in the totals line", new_out.decode(errors="replace").strip()))
                new_out = base_out
        if base_out != new_out and self.without_fitting_overflow(base_out) == new_out:
            expected.append(("no overflow line for a size that fits though its digits pass 32 bits",
                             case))
            new_out = base_out
        went_on = False
        if (base["status"] == 3 and new["status"] == 3 and base_out == new_out and base["stderr"]
                and new_stderr != base["stderr"]
                and new_stderr == base["stderr"] * (len(new_stderr) // len(base["stderr"]))):
            # The older build ended the whole run at a count's unexpected error; the newer one
            # fails that FILE and goes on with the next, which here fail the same way.
            expected.append(("a count that ended unexpectedly fails its FILE; the run goes on",
                             case))
            new_stderr = base["stderr"]
            went_on = True
        if base_out != new_out:
            wrong.append(self.diff_text(base_out, new_out, "stdout"))
        if base["stderr"] != new_stderr:
            wrong.append(self.diff_text(base["stderr"], new_stderr, "stderr"))
        if base["status"] != new["status"]:
            wrong.append("exit status %s, now %s" % (base["status"], new["status"]))
        if base["deleted"] != new["deleted"]:
            wrong.append("work files deleted: %s, now %s" % (base["deleted"], new["deleted"]))
        for name in sorted(set(base["work"]) | set(new["work"])):
            a, b = base["work"].get(name), new["work"].get(name)
            if a is None and went_on:
                continue  # of the FILEs the older build never reached
            if (name.endswith("wkZembro.004") and b is None and
                    (not case.endswith("|--listing") or base_out == new_out)):
                # zembro-count writes the listing only to print it (--listing with positions),
                # and what it prints is compared above.
                expected.append(("a count that prints no listing writes no wkZembro.004", case))
                continue
            if a is None or b is None:
                wrong.append("work file %s only in %s" % (name, "new" if a is None else "base"))
            elif a != b:
                wrong.append(self.diff_text(mask_times(a).decode("cp932", "replace").encode(),
                                            mask_times(b).decode("cp932", "replace").encode(),
                                            "work file " + name))
        return expected, wrong

    @staticmethod
    def compare_layout(base_text, new_text, header_lines):
        """The layout export's classic facts: the export gained columns and places redefining
        entries over their area on purpose, so only what the older export already said about
        the entries it counted is compared, with the line numbers now counted in the file. An
        older build that already writes this export must write the same bytes."""
        if base_text == new_text:
            return [], [], []
        try:
            base = json.loads(base_text)
            new = json.loads(new_text.splitlines()[0]) if new_text.strip() else None
        except (ValueError, IndexError) as error:
            return ["layout: no JSON (%s)" % error], [], []
        if new is None:
            return ["layout: nothing written"], [], []
        wrong, saturated, notes = [], [], []
        if "listingTotal" in new and "listingTotal" not in base:
            # The newer export's total is the walk's 64-bit one; the 32-bit total the older
            # export wrote is beside it. The raw bytes of a name that is not UTF-8 are new too.
            new = dict(new)
            new["total"] = new.pop("listingTotal")
            new.pop("file_bytes", None)
        for key in ("total", "errorSeen"):
            if base.get(key) != new.get(key):
                wrong.append("layout %s %r, now %r" % (key, base.get(key), new.get(key)))
        # Entries by their line in the file; the newer export also lists entries the older one
        # left out (after a level 0 stop), and gives conditions, renames and COPY lines no place.
        by_line = {}
        for b in new.get("entries", []):
            by_line.setdefault(b.get("line"), []).append(b)
        # An export that names its rules already counts its lines in the file; an older one
        # counted them in the counted text, header lines included.
        base_header_lines = 0 if "rules" in base else header_lines
        for a in base.get("entries", []):
            line = a.get("line") - base_header_lines if isinstance(a.get("line"), int) else None
            where = "layout entry line %s %s" % (line, a.get("name"))
            matches = [b for b in by_line.get(line, []) if b.get("name") == a.get("name")]
            if matches and a.get("note") != matches[0].get("note"):
                notes.append("%s: note %r, now %r" % (where, a.get("note"), matches[0].get("note")))
            if not matches:
                wrong.append(where + ": missing now")
                continue
            b = matches[0]
            counted_before = a.get("kind") in ("group", "elementary")
            if counted_before and b.get("counted") is not True:
                if not b.get("note") and b.get("kind") not in ("condition", "renames"):
                    wrong.append("%s: counted before, now %r without a note" % (where, b.get("kind")))
                continue
            if not counted_before and b.get("counted") is True:
                wrong.append("%s: left out before, now counted" % where)
                continue
            if counted_before:
                for key in ("level", "position", "length", "occurs", "total", "picture"):
                    if a.get(key) != b.get(key) and b.get(key) == 2**63 - 1:
                        # The older export wrapped where the count saturates; the newer one
                        # saturates too.
                        saturated.append("%s: %s %r, now %r" % (where, key, a.get(key), b.get(key)))
                    elif a.get(key) != b.get(key):
                        wrong.append("%s: %s %r, now %r" % (where, key, a.get(key), b.get(key)))
            if len(wrong) > 20:
                break
        return wrong, saturated, notes

    def layout_case(self, case, args, header_lines, stdin_path=None):
        case_dir = self.case_dir(case)
        base = self.run_count("base", case_dir, ["--layout", "--format", "json"] + args, stdin_path)
        new = self.run_count("new", case_dir, ["--layout", "--format", "json"] + args, stdin_path)
        wrong, expected = [], []
        if base["status"] != new["status"]:
            wrong.append("exit status %s, now %s" % (base["status"], new["status"]))
        if base["status"] in (0, 1):
            w, saturated, notes = self.compare_layout(base["stdout"].decode("utf-8", "replace"),
                                                      new["stdout"].decode("utf-8", "replace"),
                                                      header_lines)
            wrong += w
            if saturated:
                expected.append(("layout export saturates where it wrapped", saturated[0]))
            if notes:
                # A note says why an entry is counted as it is; the facts stay compared above.
                expected.append(("layout note reworded", notes[0]))
        self.record(case, expected, wrong, case_dir, {"base": base, "new": new})

    def record(self, case, expected, wrong, case_dir, runs):
        self.compared += 1
        for category, detail in expected:
            self.expected.append((category, case, detail))
        if wrong:
            self.regressions.append((case, "\n".join(wrong)))
            for side, run in runs.items():
                for key in ("stdout", "stderr"):
                    if key in run:
                        write_bytes(os.path.join(case_dir, "%s.%s" % (side, key)), run[key])
        elif not self.args.keep:
            shutil.rmtree(case_dir, ignore_errors=True)

    @staticmethod
    def undecoded_name(run, path):
        """A file name that is not UTF-8 is shown decoded from code page 932 now; the older build
        showed "?" for each byte it could not decode. The run with the older form put back."""
        shown = os.path.basename(path)
        older = shown.decode("utf-8", "replace").replace("\ufffd", "?").encode()
        as_utf8 = shown.decode("cp932", "replace").encode("utf-8")
        changed = dict(run)
        for key in ("stdout", "stderr"):
            changed[key] = run[key].replace(as_utf8, older)
        # The work files hold code page 932: the name's own bytes.
        changed["work"] = {
            k.encode("cp932", "replace").replace(shown, older).decode("cp932", "replace"):
            v.replace(shown, older) for k, v in run["work"].items()}
        return changed

    def count_case(self, case, args, stdin_path=None, utf8=False, path_text=None):
        case_dir = self.case_dir(case)
        base = self.run_count("base", case_dir, args, stdin_path)
        new = self.run_count("new", case_dir, args, stdin_path)
        self.seen["counts with work files kept"] += bool(base["work"])
        self.seen["counts with a log"] += "--log" in args and b"< Step END >" in base["stdout"]
        expected, wrong = self.compare_count(case, base, new, path_text)
        if wrong and path_text is not None:
            try:
                path_text.decode("utf-8")
            except UnicodeDecodeError:
                expected, wrong = self.compare_count(case, base, self.undecoded_name(new, path_text),
                                                     path_text)
                if not wrong:
                    expected.append(("file name not valid UTF-8 shown decoded from code page 932", case))
        runs = {"base": base, "new": new}
        if utf8 and wrong:
            # Read as UTF-8 now, on purpose; read as code page 932 it must not have changed.
            cp932 = self.run_count("new-cp932", case_dir, args, stdin_path, encoding="cp932")
            expected2, wrong2 = self.compare_count(case, base, cp932, path_text)
            expected = [("UTF-8 file read as UTF-8 under auto", case)] + expected2
            wrong = [w.replace("new ", "new --encoding cp932 ", 2) for w in wrong2]
            runs["new-cp932"] = cp932
        self.record(case, expected, wrong, case_dir, runs)

    def window_case(self, case, path, ini_name, utf8=False, seeded=False):
        case_dir = self.case_dir("window/" + case)
        ini_text = None
        if ini_name is not None:
            ini_text = read_bytes(self.settings[ini_name])
        expected = []
        if utf8:
            # The older build keeps a key it does not know; both read the same file.
            ini_text = (ini_text or b"[Option]\n")
            ini_text = ini_text.replace(b"[Option]\n", b"[Option]\nOptEncoding=cp932\n", 1)
            expected.append(("UTF-8 file: window compared with OptEncoding=cp932", case))
        base = self.run_window("base", case_dir, path, ini_text, seeded)
        new = self.run_window("new", case_dir, path, ini_text, seeded)
        self.seen["batch runs with a list line"] += "ZembroList.txt" in base["files"]
        self.seen["batch runs with work files kept"] += bool(base["deleted"])
        wrong = []
        try:
            path.decode("utf-8")
        except UnicodeDecodeError:
            # The older build could not open such a file and counted the welcome text.
            self.record("window/" + case, [("window opens a file whose name is not UTF-8", case)],
                        [], case_dir, {})
            return
        base_list = base["files"].get("ZembroList.txt") or b""
        new_list = new["files"].get("ZembroList.txt") or b""
        if (case.startswith("missing-file|") and new["status"] == 1 and not new["deleted"]
                and base_list.startswith(new_list) and base_list != new_list
                and b"Zembro: " in new["messages"]):
            # A path that names nothing is no count now: the older build counted the welcome
            # text and listed its total as the file's; the new one lists nothing and fails.
            self.record("window/" + case,
                        [("batch run of a missing path fails without a list line", case)], [],
                        case_dir, {})
            return
        if (base["status"], new["status"]) == (0, 1) and b"Zembro: " in base["messages"]:
            # A batch run that had to show a message box ends with status 1 now.
            expected.append(("batch run that showed a message exits 1", case))
        elif base["status"] != new["status"]:
            wrong.append("exit status %s, now %s" % (base["status"], new["status"]))
        if base["deleted"] != new["deleted"]:
            wrong.append("work files deleted: %s, now %s" % (base["deleted"], new["deleted"]))
        names = sorted(set(base["files"]) | set(new["files"]))
        if self.args.work_memory != "0":
            # A work file the count deleted is in the folder only because its deletion was
            # skipped: the newer window held its bytes in memory. What a count leaves (and the
            # set of deleted names) is still compared.
            names = [n for n in names if n not in base["deleted"]]
        for name in names:
            a, b = base["files"].get(name), new["files"].get(name)
            if name == "Zembro.ini":
                e, w = self.compare_ini(a, b, base["home"], new["home"], utf8)
                expected += [(x, case) for x in e]
                wrong += w
                continue
            if a is None or b is None:
                wrong.append("%s only in %s" % (name, "new" if a is None else "base"))
                continue
            a, b = mask_times(a), mask_times(b)
            if a != b:
                wrong.append(self.diff_text(a.decode("cp932", "replace").encode(),
                                            b.decode("cp932", "replace").encode(), name))
        self.record("window/" + case, expected, wrong, case_dir, {})

    @staticmethod
    def compare_ini(a, b, base_home, new_home, utf8):
        expected, wrong = [], []
        if a is None or b is None:
            if a != b:
                wrong.append("Zembro.ini only in %s" % ("new" if a is None else "base"))
            return expected, wrong

        def entries(text, home):
            text = text.replace(home, b"HOME")
            out, section = [], None
            for line in text.split(b"\n"):
                line = line.rstrip(b"\r")
                if line.startswith(b"["):
                    section = line
                elif b"=" in line:
                    key, value = line.split(b"=", 1)
                    out.append((section, key, value))
            return out

        ea, eb = entries(a, base_home), entries(b, new_home)
        keys_a = {(s, k) for s, k, _ in ea}
        added = [(s, k, v) for s, k, v in eb if (s, k) not in keys_a]
        if added:
            expected.append("Zembro.ini keys only the new build writes: " + ", ".join(
                (k + b"=" + v).decode("cp932", "replace") for _, k, v in added))
        eb = [e for e in eb if (e[0], e[1]) in keys_a]
        if utf8:
            ea = [e for e in ea if e[1] != b"OptEncoding"]
            eb = [e for e in eb if e[1] != b"OptEncoding"]
        if ea != eb:
            wrong.append(Checker.diff_text(
                b"\n".join(b"%s %s=%s" % e for e in ea), b"\n".join(b"%s %s=%s" % e for e in eb),
                "Zembro.ini"))
        return expected, wrong

    # -- the plan ---------------------------------------------------------------------------

    def plan(self):
        jobs = []
        classic = self.classic_settings()
        crafted_settings = [n for n in SETTINGS] + [
            n for n in classic if n.startswith("fixture-")]
        heavy = ("generated/copybook-60000.cbl", "generated/card-60000.cbl", "crafted/long-line.cbl")
        for label, path in self.input_files:
            data = read_bytes(path)
            utf8 = is_auto_utf8(data)
            modes = [[], ["--listing"], ["--log"]]
            settings = [None]
            if label in self.golden_settings:
                settings.append(self.golden_settings[label])
            if label.startswith(("crafted/", "tests/app/fixtures/")) or label in (
                    "generated/copybook-40.cbl", "generated/card-40.cbl"):
                settings += crafted_settings
            if label.startswith("random/"):
                settings.append(crafted_settings[int(label[7:11]) % len(crafted_settings)])
            if label == "crafted/welcome.cbl" or label == "tests/fixtures/golden/welcome/input.cbl":
                settings += [n for n in classic if n.startswith("inifile-")]
            for ini in settings:
                for mode in modes:
                    args = (["--settings", self.settings[ini]] if ini else []) + mode + [path]
                    case = "%s|%s|%s" % (label, ini or "default", mode[0] if mode else "totals")
                    jobs.append((self.count_case, (case, args, None, utf8, path)))
            if not utf8:
                for ini in (None, "end999", "colcalc-off"):
                    args = (["--settings", self.settings[ini]] if ini else []) + [path]
                    jobs.append((self.layout_case, ("%s|%s|--layout" % (label, ini or "default"),
                                                    args, 2)))
            window_settings = [None]
            if label.startswith("random/") and int(label[7:11]) % 4:
                window_settings = []
            if label.startswith("crafted/") and label not in heavy:
                window_settings += ["colcalc-off", "end999", "start8-end60", "start0", "end0",
                                    "comepos-off", "end41"]
            if label in self.golden_settings:
                window_settings.append(self.golden_settings[label])
            if self.programs["base"]["window"] and self.programs["new"]["window"] and not self.args.no_window:
                for ini in window_settings:
                    jobs.append((self.window_case, ("%s|%s" % (label, ini or "default"), path, ini, utf8)))
        for label, path in self.stdin_texts:
            settings = [None]
            if label in self.golden_settings:
                settings.append(self.golden_settings[label])
            if label.startswith("crafted/"):
                settings += ["end999", "start8-end60", "end41", "colcalc-off"]
            for ini in settings:
                for mode in ([], ["--listing"], ["--log"]):
                    args = (["--settings", self.settings[ini]] if ini else []) + mode + ["-"]
                    case = "stdin:%s|%s|%s" % (label, ini or "default", mode[0] if mode else "totals")
                    jobs.append((self.count_case, (case, args, path)))
        for label, path in self.stdin_texts:
            jobs.append((self.layout_case, ("stdin:%s|default|--layout" % label, ["-"], 0, path)))
        # Several files in one run: nothing of one count may leak into the next.
        crafted = [p for l, p in self.input_files if l.startswith("crafted/") and l not in heavy
                   and not is_auto_utf8(read_bytes(p))]
        for ini in (None, "end999", "start0", "colcalc-off"):
            args = (["--settings", self.settings[ini]] if ini else []) + crafted
            jobs.append((self.count_case, ("multi-file|%s" % (ini or "default"), args)))
        # Files that cannot be read, and a missing file in batch mode (the welcome text counts).
        missing = os.fsencode(os.path.join(self.inputs_dir, "no-such-file.cbl"))
        jobs.append((self.count_case, ("unreadable|missing", [missing])))
        jobs.append((self.count_case, ("unreadable|missing-and-present", [missing, crafted[0]])))
        jobs.append((self.count_case, ("unreadable|folder", [self.inputs_dir])))
        jobs.append((self.count_case, ("unreadable|settings-missing",
                                       ["--settings", missing, crafted[0]])))
        jobs.append((self.count_case, ("unreadable|settings-folder",
                                       ["--settings", self.inputs_dir, crafted[0]])))
        if self.programs["base"]["window"] and not self.args.no_window:
            jobs.append((self.window_case, ("missing-file|default", missing, None)))
            jobs.append((self.window_case, ("missing-file|end999", missing, "end999")))
            jobs.append((self.window_case, ("missing-file|seeded", missing, None, False, True)))
            for label, path in self.input_files:
                if label in ("crafted/welcome.cbl", "crafted/indicator-column.cbl",
                             "crafted/overflow.cbl", "names/with,comma.cbl"):
                    jobs.append((self.window_case, (label + "|seeded", path, None, False, True)))
                    jobs.append((self.window_case, (label + "|seeded-start0", path, "start0",
                                                    False, True)))
        return jobs

    def compare_screens(self):
        """The window at start under Xvfb, both builds: the pictures must be the same."""
        script = os.path.join(ROOT, "tests/window/screenshot.sh")
        shots = {}
        for side in ("base", "new"):
            shots[side] = os.path.join(self.work, "start-%s.png" % side)
            subprocess.run([script, shots[side], self.programs[side]["window"]],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        done = subprocess.run(["compare", "-metric", "AE", shots["base"], shots["new"],
                               os.path.join(self.work, "start-diff.png")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        pixels = done.stdout.decode().strip()
        self.compared += 1
        if pixels != "0":
            self.regressions.append(("window at start", "%s pixels differ; see %s and %s" % (
                pixels, shots["base"], shots["new"])))
        print("window at start: %s pixels differ (%s, %s)" % (pixels, shots["base"], shots["new"]))

    def window_count_pictures(self, side, path, stem):
        """The real window under Xvfb: the path's echo box, OK, a click that activates the
        window, Start, the warning if one comes, OK; a picture after each of the three."""
        import random
        import time
        display = ":%d" % random.randint(200, 599)
        home = tempfile.mkdtemp(prefix="zembro-shot.")
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", ZEMBRO_HOME=home)
        pictures = []
        try:
            time.sleep(1)
            program = subprocess.Popen([self.programs[side]["window"], path], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            def step(command, wait, picture=None):
                if command:
                    subprocess.run(["xdotool"] + command, env=env)
                time.sleep(wait)
                if picture:
                    pictures.append("%s-%s-%s.png" % (stem, side, picture))
                    subprocess.run(["import", "-window", "root", pictures[-1]], env=env)

            step(None, 2, "echo")  # the path echoed, or "DEBUG MODE START !!"
            step(["key", "Return"], 1.5)
            # Activated first, so the first activation's selection is not part of the count.
            step(["mousemove", "128", "299", "click", "1"], 1.5)
            step(["mousemove", "296", "299", "click", "1"], 3, "counted")
            step(["key", "Return"], 3, "after-ok")
            program.kill()
            program.wait()
            log = os.path.join(home, "Zembro.log")
            if os.path.exists(log):
                shutil.copy(log, "%s-%s-Zembro.log" % (stem, side))
        finally:
            xvfb.kill()
            xvfb.wait()
            shutil.rmtree(home, ignore_errors=True)
        return pictures

    def compare_window_counts(self):
        for label, path in self.input_files:
            if label not in ("crafted/welcome.cbl", "crafted/indicator-column.cbl",
                             "crafted/overflow.cbl", "crafted/dbcs-listing-cut.cbl",
                             "crafted/many-entries.cbl"):
                continue
            self.compare_window_count(label, path)
        # Debug mode: the welcome text counted, with its log.
        self.compare_window_count("DEBUG", b"DEBUG")
        stem = os.path.join(self.work, "count-DEBUG")
        logs = [stem + "-base-Zembro.log", stem + "-new-Zembro.log"]
        self.compared += 1
        if not all(os.path.exists(l) for l in logs):
            self.regressions.append(("window DEBUG", "no Zembro.log: " + " ".join(
                l for l in logs if not os.path.exists(l))))
        elif mask_times(read_bytes(logs[0])) != mask_times(read_bytes(logs[1])):
            self.regressions.append(("window DEBUG Zembro.log", self.diff_text(
                mask_times(read_bytes(logs[0])).decode("cp932", "replace").encode(),
                mask_times(read_bytes(logs[1])).decode("cp932", "replace").encode(), "Zembro.log")))
        else:
            print("window DEBUG: Zembro.log the same")

    def compare_window_count(self, label, path):
        stem = os.path.join(self.work, "count-" + os.path.basename(label).split(".")[0])
        base = self.window_count_pictures("base", path, stem)
        new = self.window_count_pictures("new", path, stem)
        for a, b in zip(base, new):
            done = subprocess.run(["compare", "-metric", "AE", a, b, os.devnull],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            pixels = done.stdout.decode().strip()
            self.compared += 1
            print("window count %s: %s pixels differ" % (os.path.basename(b), pixels))
            if pixels != "0":
                self.regressions.append(("window count " + label,
                                         "%s pixels differ; see %s and %s" % (pixels, a, b)))

    def run(self):
        if self.args.screenshot:
            self.compare_screens()
        self.gather()
        if self.args.screenshot:
            self.compare_window_counts()
        jobs = self.plan()
        print("%d comparisons over %d files and %d pasted texts; work folder %s" % (
            len(jobs), len(self.input_files), len(self.stdin_texts), self.work))
        with concurrent.futures.ThreadPoolExecutor(self.args.jobs) as pool:
            futures = [pool.submit(f, *a) for f, a in jobs]
            for n, future in enumerate(concurrent.futures.as_completed(futures), 1):
                future.result()
                if n % 500 == 0:
                    print("  %d/%d" % (n, len(jobs)), flush=True)
        return self.report()

    def report(self):
        print()
        print("compared: %d runs pairs (%d input files, %d pasted texts, %d settings files)" % (
            self.compared, len(self.input_files), len(self.stdin_texts), len(self.settings)))
        for what, n in self.seen.items():
            print("  %s: %d" % (what, n))
        by_category = {}
        for category, case, detail in self.expected:
            by_category.setdefault(category, []).append((case, detail))
        print("expected differences: %d" % len(self.expected))
        for category, items in sorted(by_category.items()):
            print("  %s: %d" % (category, len(items)))
            for case, detail in items[:3]:
                print("      %s%s" % (case, "" if detail == case else "  " + detail[:160]))
        print("regressions: %d" % len(self.regressions))
        report = os.path.join(self.work, "regressions.txt")
        with open(report, "w") as out:
            for case, detail in sorted(self.regressions):
                out.write("=== %s\n%s\n\n" % (case, detail))
        for case, detail in sorted(self.regressions)[:self.args.show]:
            print("=== " + case)
            print(detail)
        if self.regressions:
            print("all regressions: " + report)
        return 1 if self.regressions else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("base", help="build folder of the older build")
    parser.add_argument("new", help="build folder of the newer build")
    parser.add_argument("--work", help="folder for inputs and runs (default: a new temporary one)")
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--no-window", action="store_true", help="leave out the batch runs")
    parser.add_argument("--work-memory", default="0",
                        help="ZEMBRO_COUNT_WORK_MEMORY of the zembro-count runs: 0 (the default) "
                             "writes every work file to the folder, where they are compared; "
                             "'default' leaves it unset; any other number of bytes is given as "
                             "it is, and then only what the counts print is compared")
    parser.add_argument("--keep", action="store_true", help="keep the runs without differences")
    parser.add_argument("--screenshot", action="store_true",
                        help="also compare the window at start under Xvfb (tests/window/screenshot.sh)")
    parser.add_argument("--random", type=int, default=400,
                        help="sources mixed and mutated at random from the made ones (default 400)")
    parser.add_argument("--seed", type=int, default=1, help="seed of those sources")
    parser.add_argument("--show", type=int, default=20, help="regressions printed in full")
    args = parser.parse_args()
    args.base = os.path.abspath(args.base)
    args.new = os.path.abspath(args.new)
    sys.exit(Checker(args).run())


if __name__ == "__main__":
    main()
