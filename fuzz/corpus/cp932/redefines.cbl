000010 01  REC.
000020     05  A          PIC X(4).
000030     05  B REDEFINES A.
000040         10  B1     PIC X(2).
000050         10  B2     PIC X(2).
000060     05  C          PIC 9(3).
