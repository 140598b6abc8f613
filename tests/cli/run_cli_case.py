#!/usr/bin/env python3
"""Runs one command-line case of shoalrun and compares what it left.

    run_cli_case.py SHOALRUN CASE_FOLDER

A case folder holds
  args        the arguments, one per line (paths relative to the working folder)
  status      the expected exit status (0 when absent)
  expected/   files the run must leave in the working folder, byte for byte;
              expected/STDOUT and expected/STDERR for the two streams. A file
              NAME.columns instead of NAME compares only some columns of the
              CSV file NAME: its header row names them, its rows are the
              expected cells of every row of NAME, in order (NAME may also
              be JSON Lines: the keys of each object are its columns).
  stdin       bytes handed to the program's standard input through a pipe
              (not copied; without it standard input is empty)
  README      what the case shows (not copied)
and any input files, which are copied into a fresh working folder first.
"""
import csv
import difflib
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

SPECIAL = {"args", "status", "expected", "README", "stdin"}


def cell(v):
    if isinstance(v, str):
        return v
    if isinstance(v, bool) or v is None or isinstance(v, (dict, list)):
        return json.dumps(v)
    return repr(v)


def columns_of(text, names):
    if text.startswith("{"):
        # JSON Lines: the keys of each object as the columns.
        rows = [json.loads(line) for line in text.splitlines()]
        missing = [n for n in names if any(n not in r for r in rows)]
        if missing:
            return None, "no key " + ", ".join(missing)
        return [[cell(r[n]) for n in names] for r in rows], None
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if not rows:
        return None, "no header row"
    header = rows[0]
    missing = [n for n in names if n not in header]
    if missing:
        return None, "no column " + ", ".join(missing)
    idx = [header.index(n) for n in names]
    return [[r[i] if i < len(r) else "<missing>" for i in idx] for r in rows[1:]], None


def main():
    exe, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = tempfile.mkdtemp(prefix="shoalrun_cli_")
    try:
        for name in os.listdir(case):
            if name in SPECIAL:
                continue
            src = os.path.join(case, name)
            (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, os.path.join(work, name))
        with open(os.path.join(case, "args")) as f:
            args = [line.rstrip("\n") for line in f if line.rstrip("\n") != ""]
        want_status = 0
        if os.path.exists(os.path.join(case, "status")):
            want_status = int(open(os.path.join(case, "status")).read().strip())
        stdin = b""
        if os.path.exists(os.path.join(case, "stdin")):
            stdin = open(os.path.join(case, "stdin"), "rb").read()
        p = subprocess.run([exe] + args, cwd=work, capture_output=True, timeout=120, input=stdin)
        got = {"STDOUT": p.stdout, "STDERR": p.stderr}
        fail = []
        if p.returncode != want_status:
            fail.append("exit status %d, expected %d\nstderr: %s" %
                        (p.returncode, want_status, p.stderr.decode(errors="replace")))
        exp_dir = os.path.join(case, "expected")
        for root, _, files in os.walk(exp_dir):
            for name in sorted(files):
                rel = os.path.relpath(os.path.join(root, name), exp_dir)
                want = open(os.path.join(root, name), "rb").read()
                target = rel[: -len(".columns")] if rel.endswith(".columns") else rel
                if target in got:
                    have = got[target]
                elif os.path.exists(os.path.join(work, target)):
                    have = open(os.path.join(work, target), "rb").read()
                else:
                    fail.append("%s: not written" % target)
                    continue
                if rel.endswith(".columns"):
                    wrows = list(csv.reader(io.StringIO(want.decode(), newline="")))
                    hrows, why = columns_of(have.decode(errors="replace"), wrows[0])
                    if why:
                        fail.append("%s: %s" % (target, why))
                    elif hrows != wrows[1:]:
                        fail.append("%s, columns %s:\n  expected %r\n  got      %r" %
                                    (target, ",".join(wrows[0]), wrows[1:], hrows))
                elif have != want:
                    diff = difflib.unified_diff(
                        want.decode(errors="replace").splitlines(True),
                        have.decode(errors="replace").splitlines(True),
                        "expected/" + rel, target)
                    fail.append("".join(diff) or "%s differs (bytes)" % target)
        if fail:
            print("case %s, shoalrun %s" % (os.path.basename(os.path.normpath(case)), " ".join(args)))
            print("\n".join(fail))
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
