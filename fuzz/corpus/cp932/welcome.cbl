000010 01  WORK-AREA.
000020     03  WK-AAA             PIC  X(5).
000030     03  WK-BBB             PIC  X(4)  OCCURS  3.
000040     03  WK-CCC             PIC S9(9)  COMP-3.
