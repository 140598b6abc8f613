#!/usr/bin/env python3
"""shoalrun run --methods: every run of a mixed INDATA file (without COHESIVE)
and of a CSV file whose rows give cohesive parameters or not, computed with
every method that applies. The number of rows of each run is the number of
methods that apply to it (1 to 5; 6 where a wave height is given; 7 where
cohesive parameters are given), in method order, a rejected row or an
unreadable line included (an unreadable line gives one row); and every row
is, cell for cell, the row of the ordinary run of the same values with that
method (its own output read back as input), in CSV and in JSON Lines. A
list (--methods 4,2) gives those methods, in that order, for every run.

    methods_test.py SHOALRUN GEN_INDATA_PY
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

COHESIVE_COLUMNS = ["initial_concentration", "erosion_stress", "deposition_stress",
                    "settling_velocity", "resuspension_probability", "erosion_coefficient"]


def shoalrun(exe, *args, cwd):
    p = subprocess.run([exe] + list(args), cwd=cwd, capture_output=True, timeout=300)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def rows_of(text):
    return list(csv.DictReader(io.StringIO(text, newline="")))


def expected_methods(row):
    """The methods that apply, from the row's own input cells."""
    methods = [1, 2, 3, 4, 5]
    if float(row["wave_height"]) > 0:
        methods.append(6)
    if any(float(row[c]) != 0 for c in COHESIVE_COLUMNS):
        methods.append(7)
    return methods


def check_all(exe, work, input_name, fails, label):
    status, text, err = shoalrun(exe, "run", input_name, "-q", "--methods", "all", cwd=work)
    if status not in (0, 2):
        fails.append("%s: exit status %d: %s" % (label, status, err))
        return []
    _, own, _ = shoalrun(exe, "run", input_name, "-q", cwd=work)
    own_rows = rows_of(own)
    rows = rows_of(text)
    # The rows of one input row share its line; they follow each other.
    by_line = {}
    for r in rows:
        by_line.setdefault(r["line"], []).append(r)
    if [r["line"] for r in own_rows] != list(by_line):
        fails.append("%s: the lines of --methods all are not those of the ordinary run" % label)
        return rows
    for o in own_rows:
        group = by_line[o["line"]]
        if o["status"] == "unreadable":
            if len(group) != 1 or group[0]["status"] != "unreadable":
                fails.append("%s, line %s: an unreadable line gives %d rows" % (label, o["line"], len(group)))
            continue
        want = expected_methods(o)
        got = [int(r["method"]) for r in group]
        if got != want:
            fails.append("%s, line %s: methods %r, expected %r" % (label, o["line"], got, want))
        for r in group:
            inputs_equal = all(r[k] == o[k] for k in r if k not in ("method",) and k in o and
                               k in INPUT_NAMES)
            if not inputs_equal:
                fails.append("%s, line %s: the input cells of method %s differ from the row's"
                             % (label, o["line"], r["method"]))
                break
    # Each row against the ordinary run of its own values: the output read
    # back as input computes each row with the method it names.
    with open(os.path.join(work, "expanded.csv"), "w", newline="") as f:
        f.write(text)
    status, again, err = shoalrun(exe, "run", "expanded.csv", "-q", cwd=work)
    again_rows = rows_of(again)
    if len(again_rows) != len(rows):
        fails.append("%s: %d rows read back, %d rows" % (label, len(again_rows), len(rows)))
        return rows
    for r, a in zip(rows, again_rows):
        if r["status"] == "unreadable":
            continue
        diff = [k for k in r if k != "line" and k in a and r[k] != a[k]]
        if diff:
            fails.append("%s, line %s, method %s: %s differs from the single-method run (%r, %r)"
                         % (label, r["line"], r["method"], diff[0], r[diff[0]], a[diff[0]]))
            if len(fails) > 10:
                break
    return rows


INPUT_NAMES = set()


def main():
    exe, gen = os.path.abspath(sys.argv[1]), sys.argv[2]
    fails = []
    _, fields_text, _ = shoalrun(exe, "fields", "--format", "jsonl", cwd=".")
    INPUT_NAMES.update(json.loads(l)["name"] for l in fields_text.splitlines()
                       if json.loads(l)["kind"] == "input")
    with tempfile.TemporaryDirectory(prefix="shoalrun_methods_") as work:
        with open(os.path.join(work, "INDATA"), "wb") as f:
            subprocess.run([sys.executable, gen, "hostile", "300", "--seed", "24", "--stop", "150"],
                           stdout=f, check=True)
        rows = check_all(exe, work, "INDATA", fails, "INDATA")
        statuses = {r["status"] for r in rows}
        if not {"computed", "rejected", "unreadable", "not_computable"} <= statuses:
            fails.append("the INDATA corpus reaches the statuses %r only" % sorted(statuses))
        if any(r["method"] == "7" for r in rows):
            fails.append("method 7 without cohesive parameters")

        # A CSV whose second and fourth rows give cohesive parameters.
        with open(os.path.join(work, "runs.csv"), "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["station", "depth", "current_speed", "wave_height", "wave_period",
                        "grain_size"] + COHESIVE_COLUMNS)
            w.writerow(["A", 12, 0.7, 0, 0, 0.0002] + [0] * 6)
            w.writerow(["B", 12, 0.7, 1.2, 7, 0.00001, 50, 0.1, 0.08, 0.0005, 0.5, 2e-5])
            w.writerow(["C", 30, 0.4, 2.5, 11, 0.0004] + [0] * 6)
            w.writerow(["D", 8, 0.2, 0, 0, 0.000008, 0, 0.2, 0.1, 0.0004, 0.6, 2e-8])
            w.writerow(["E", 8, "x", 0, 0, 0.0003] + [""] * 6)
        rows = check_all(exe, work, "runs.csv", fails, "runs.csv")
        methods = [(r["station"], r["method"]) for r in rows]
        want = ([("A", m) for m in "12345"] + [("B", m) for m in "1234567"] +
                [("C", m) for m in "123456"] + [("D", m) for m in "123457"] + [("E", "1")])
        if methods != want:
            fails.append("runs.csv: rows %r, expected %r" % (methods, want))

        # JSON Lines: the same rows.
        _, jsonl, _ = shoalrun(exe, "run", "runs.csv", "-q", "--methods", "all", "--format", "jsonl",
                               cwd=work)
        objects = [json.loads(l) for l in jsonl.splitlines()]
        if [(o["extra"]["station"], str(o["method"])) for o in objects] != want:
            fails.append("runs.csv: the JSON Lines rows are not the CSV rows")

        # A list: those methods in that order, for every row.
        _, listed, _ = shoalrun(exe, "run", "runs.csv", "-q", "--methods", "4,2", cwd=work)
        got = [(r["station"], r["method"]) for r in rows_of(listed)]
        if got != [(s, m) for s in "ABCD" for m in "42"] + [("E", "1")]:
            fails.append("--methods 4,2: rows %r" % got)
    for f in fails:
        print(f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
