#!/usr/bin/env python3
"""shoalrun run --format report against SHRBATCH on every whole-program case:
the same OUTDATA and SEDOUT byte for byte, the same console text and exit
status, for the case's INDATA (and COHESIVE) given by another name in
another folder and the report written into a third one, on one thread and
on several.

    report_matches_batch.py SHOALRUN SHRBATCH CASES_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    shoalrun, shrbatch, cases = sys.argv[1:4]
    failures = 0
    count = 0
    for case in sorted(os.listdir(cases)):
        src = os.path.join(cases, case)
        if not os.path.isfile(os.path.join(src, "INDATA")):
            continue
        count += 1
        work = tempfile.mkdtemp(prefix="shoalrun_report_")
        try:
            batch = os.path.join(work, "batch")
            inputs = os.path.join(work, "inputs")
            os.makedirs(batch)
            os.makedirs(inputs)
            shutil.copy(os.path.join(src, "INDATA"), os.path.join(batch, "INDATA"))
            shutil.copy(os.path.join(src, "INDATA"), os.path.join(inputs, "runs.indata"))
            if os.path.exists(os.path.join(src, "COHESIVE")):
                shutil.copy(os.path.join(src, "COHESIVE"), batch)
                shutil.copy(os.path.join(src, "COHESIVE"), inputs)
            b = subprocess.run([shrbatch], cwd=batch, capture_output=True, timeout=120)
            for jobs in ("1", "4"):
                out = os.path.join(work, "report" + jobs)
                s = subprocess.run([shoalrun, "run", os.path.join("inputs", "runs.indata"),
                                    "--format", "report", "-o", out, "--jobs", jobs],
                                   cwd=work, capture_output=True, timeout=120)
                what = "%s (--jobs %s)" % (case, jobs)
                if s.returncode != b.returncode:
                    print("%s: exit status %d, SHRBATCH %d" % (what, s.returncode, b.returncode))
                    failures += 1
                if s.stdout != b.stdout:
                    print("%s: console text differs from SHRBATCH's" % what)
                    failures += 1
                for name in ("OUTDATA", "SEDOUT"):
                    mine = open(os.path.join(out, name), "rb").read()
                    theirs = open(os.path.join(batch, name), "rb").read()
                    if mine != theirs:
                        print("%s: %s differs from SHRBATCH's" % (what, name))
                        failures += 1
                    expected = os.path.join(src, name + ".expected")
                    if os.path.exists(expected) and open(expected, "rb").read() != mine:
                        print("%s: %s differs from %s" % (what, name, expected))
                        failures += 1
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print("%d cases, %d differences" % (count, failures))
    return 1 if failures or count < 20 else 0


if __name__ == "__main__":
    sys.exit(main())
