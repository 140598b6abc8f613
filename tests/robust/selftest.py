"""The batch checker itself: a sound batch passes, and each kind of damage
that the robustness tests look for is reported."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batchcheck as bc  # noqa: E402

SECTION = ["", "", "                    RUN NUMBER         %d", "   INPUT DATA:", "",
           "   RESULTS:", "",
           "          DIRECTION OF NET SEDIMENT TRANSPORT =  45.00 DEGREES TRUE",
           "     TIME-AVERAGED NET SEDIMENT TRANSPORT =  0.0000E+00 M**3/S/M ",
           "                                             0.0000E+00 KG/S/M", "", "",
           "          EXPECTED BEDFORMS ARE (J. K. TARV):", ""]
ROW = "%3d  0.0060  0.0274  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000000   45"
CLOSING = ("\n" + bc.CLOSING + "\n").encode()
COUNT = b" RUNS READ 3, COMPUTED 2, REJECTED 0, DROPPED 0, NOT COMPUTED 1\n" + CLOSING
NOT_COMPUTED = b"\n\n FINE SEDIMENT - THEORY NOT APPLICABLE\n FOR BT#  2\n"
DROPPED = (b'\n\n ***WARNING***\n INDATA LINE 3: "NaN\\"inf" CANNOT BE READ AS IRUN (AN INTEGER)\n'
           b" THE RUN OF LINE 3 IS DROPPED; READING GOES ON AT LINE 4\n")


def outdata(*runs, cut_last=False):
    lines = []
    for n in runs:
        lines += [l % n if "%d" in l else l for l in SECTION]
    if cut_last:
        lines = lines[:-9]
    return ("\n".join(lines) + "\n").encode()


def sedout(*runs):
    return ("\n".join([bc.SEDOUT_HEADER] + [ROW % n for n in runs]) + "\n").encode()


CASES = [
    # (name, result, how it was killed (see batchcheck.check), expected
    # problem text or None)
    ("sound", bc.Result(0, False, CLOSING, outdata(1, 2), sedout(1, 2)), None, None),
    ("signal", bc.Result(-11, False, b"", outdata(1), sedout(1)), None, "ended by signal 11"),
    ("timeout", bc.Result(-9, True, b"", b"", b""), None, "time bound"),
    ("odd status", bc.Result(3, False, b"", outdata(1), sedout(1)), None, "exit status 3"),
    ("NaN text", bc.Result(0, False, CLOSING, outdata(1).replace(b"45.00", b"  NaN"),
                           sedout(1)), None, "the text 'NaN'"),
    ("inf in table", bc.Result(0, False, CLOSING, outdata(1),
                               sedout(1).replace(b"0.0274", b"   inf")), None, "'inf'"),
    ("no closing line", bc.Result(0, False, b"", outdata(1), sedout(1)), None, "closing line"),
    ("orphan table line", bc.Result(0, False, CLOSING, outdata(1), sedout(1, 2)), None,
     "1 complete report sections but 2 table lines"),
    ("cut section", bc.Result(0, False, CLOSING, outdata(1, 2, cut_last=True), sedout(1)),
     None, "run 2 is cut"),
    ("cut section of a run not computed",
     bc.Result(2, False, NOT_COMPUTED + COUNT, outdata(1, 2, cut_last=True) + NOT_COMPUTED
               + outdata(3), sedout(1, 3)), None, None),
    ("cut section with the message of another run",
     bc.Result(2, False, COUNT, outdata(1, 2, cut_last=True)
               + NOT_COMPUTED.replace(b"BT#  2", b"BT#  7"), sedout(1)), None, "run 2 is cut"),
    ("status 2 without the count line", bc.Result(2, False, CLOSING, outdata(1), sedout(1)),
     None, "without the count line"),
    ("count line with status 0", bc.Result(0, False, COUNT, outdata(1), sedout(1)), None,
     "count line with exit status 0"),
    ("count line that does not add up",
     bc.Result(2, False, COUNT.replace(b"READ 3", b"READ 4"), outdata(1), sedout(1)), None,
     "does not add up"),
    ("a quoted unreadable text may be any word",
     bc.Result(2, False, DROPPED + COUNT, DROPPED + outdata(1), sedout(1)), None, None),
    ("NaN outside the quotes", bc.Result(2, False, DROPPED.replace(b"IRUN", b"NaN") + COUNT,
                                         outdata(1), sedout(1)), None, "the text 'NaN'"),
    ("no output files from a batch that could not start",
     bc.Result(1, False, b" INPUT FILE INDATA NOT FOUND IN /tmp/x\n", None, None), None, None),
    ("no output files after a batch", bc.Result(0, False, CLOSING, None, None), None, "missing"),
    ("cut section of a killed batch", bc.Result(-9, False, b"", outdata(1, 2, cut_last=True),
                                                sedout(1)), "any", None),
    ("killed between reports and tables", bc.Result(-9, False, b"", outdata(1, 2, 3, 4),
                                                    sedout(1)), "any", None),
    ("killed table line without its section",
     bc.Result(-9, False, b"", outdata(1), sedout(1, 2)), "any", "1 complete report sections"),
    ("cut section at a held signal", bc.Result(-15, False, b"", outdata(1, 2, cut_last=True),
                                               sedout(1)), "held", "run 2 is cut"),
    ("section without table line at a held signal",
     bc.Result(-15, False, b"", outdata(1, 2), sedout(1)), "held",
     "2 complete report sections but 1 table lines"),
    ("whole runs at a held signal", bc.Result(-2, False, b"", outdata(1, 2), sedout(1, 2)),
     "held", None),
    ("wrong run in the table", bc.Result(0, False, CLOSING, outdata(1), sedout(7)), None,
     "does not belong"),
    ("short table line", bc.Result(0, False, CLOSING, outdata(1),
                                   sedout(1).replace(b"   45\n", b"  45\n")), None,
     "74 characters"),
]


def main():
    failed = 0
    for name, res, killed, want in CASES:
        problems = bc.check(res, killed=killed)
        ok = (not problems) if want is None else any(want in p for p in problems)
        if not ok:
            failed += 1
            print("FAIL %s: %s" % (name, problems or "no problem found"))
    print("%d checker cases, %d failed" % (len(CASES), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
