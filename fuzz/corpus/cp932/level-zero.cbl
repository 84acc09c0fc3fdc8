000010 01  R.
000020     05  F          PIC X(2).
000030 0A  BAD        PIC X.
000040     05  G          PIC X.
