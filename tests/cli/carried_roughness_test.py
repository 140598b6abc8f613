#!/usr/bin/env python3
"""shoalrun run: an INDATA run that leaves its roughness height null takes
the one the friction step left for the last accepted run, as the batch
computes that run, across the blocks the rows are computed in side by side
(the runs that take it lie hundreds of rows after the run it comes from),
with one thread and with several, in CSV and JSON Lines, with --methods.

The expected heights come from the friction step's own rule, not from the
program: Smith's friction in combined flow (IP2 = 2) converges to the grain
roughness, the grain diameter, whatever roughness height is given (1 cm
here). Run 300 gives method 9, which the batch computes as method 1 (the
program's own row for it is refused), so its friction step leaves 0.0005 m
(its D50). A rejected run is never the last accepted one; an unreadable run
that follows an accepted run no run has taken the height from yet shows the
height that run was given.

shoalrun cycle likewise: the wave cycle of a run that leaves its roughness
height null is the cycle of the same run given the height its rule says
(each run of the comparison on its own in a file of one run), and not the
cycle of the run given the height before (so that the comparison can fail).

    carried_roughness_test.py SHOALRUN
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

HEADER = " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2"


def indata():
    lines = [HEADER, "1 10 0.5 1 0 1 8 0 0.0003 0.01 1 2650 1025 1 2"]
    # Accepted runs that give their roughness height (blocks 1 and 2).
    lines += [f"{k} {20 + k % 7} 0.4 1 45 1.5 9.0 30 0.0002 0.01 1 2650 1025 2 1" for k in range(2, 300)]
    lines.append("300 10 0.5 1 0 1 8 0 0.0005 0.01 1 2650 1025 9 2")
    lines.append("301,10,0.5,1,0,1,8,0,0.0O05,,1,2650,1025,1,2")  # unreadable, carries
    # Rejected runs (a negative depth) that carry it, into the next blocks.
    lines += [f"{k},-5,0.6,1,45,1.0,8.0,30,0.0003,,1,2650,1025,3,1" for k in range(302, 700)]
    lines.append("700,10,0.5,1,0,1,8,0,0.0004,,1,2650,1025,1,2")  # accepted, carries
    lines.append("701,-5,0.6,1,45,1.0,8.0,30,0.0003,,1,2650,1025,3,1")
    lines.append("702,10,0.5,1,0,1,8,0,0.0O04,,1,2650,1025,1,2")  # unreadable, carries
    return "\n".join(lines) + "\n"


def expected_height(run):
    if run <= 300:
        return 0.01
    if run == 301:
        return 0.01  # run 300 as given: no run has taken its friction step's yet
    if run <= 700:
        return 0.0005
    return 0.0004


# Runs for shoalrun cycle, each with the roughness height its rule gives it:
# Smith's friction in combined flow (IP2 = 2) leaves the grain diameter;
# run 3's method 9 is computed by the batch as method 1 (its own cycle is
# refused) and leaves its D50, 0.0005 m; the rejected run 4 (a negative
# depth) and the unreadable run 5 are never the last accepted one.
CYCLE_RUNS = [
    ("1,10,0.5,1,0,1,8,0,0.0003,0.01,1,2650,1025,1,2", None),
    ("2,12,0.4,1,45,1.5,9,30,0.0002,{},1,2650,1025,2,1", 0.0003),
    ("3,10,0.5,1,0,1,8,0,0.0005,0.01,1,2650,1025,9,2", None),
    ("4,-5,0.6,1,45,1.0,8.0,30,0.0003,{},1,2650,1025,3,1", None),
    ("5,10,0.5,1,0,1,8,0,0.0O04,{},1,2650,1025,1,2", None),
    ("6,14,0.3,1,60,1.2,7,10,0.0002,{},1,2650,1025,3,1", 0.0005),
]


def cycle_rows(exe, tmp, lines, name):
    with open(os.path.join(tmp, name), "w") as f:
        f.write("\n".join([HEADER] + lines) + "\n")
    p = subprocess.run([exe, "cycle", name, "--samples", "12"], cwd=tmp, capture_output=True, timeout=60)
    rows = list(csv.DictReader(io.StringIO(p.stdout.decode(), newline="")))
    for r in rows:
        del r["line"]
    return rows


def cycle_failures(exe, tmp):
    failures = []
    got = cycle_rows(exe, tmp, [line.format("") for line, _ in CYCLE_RUNS], "CYCLE")
    for line, height in CYCLE_RUNS:
        if height is None:
            continue
        run = line.split(",")[0]
        mine = [r for r in got if r["run_number"] == run]
        alone = cycle_rows(exe, tmp, [line.format(height)], "ALONE")
        given_before = cycle_rows(exe, tmp, [line.format(0.01)], "BEFORE")
        if not mine or mine != alone:
            failures.append(f"cycle: run {run}: not the cycle of the run given {height} m")
        if alone == given_before:
            failures.append(f"cycle: run {run}: the cycle does not depend on the roughness height")
    statuses = {r["run_number"]: r["status"] for r in got}
    want = {"1": "computed", "2": "computed", "3": "rejected", "4": "rejected", "": "unreadable",
            "6": "computed"}
    if statuses != want:
        failures.append(f"cycle: statuses {statuses}, expected {want}")
    return failures


def main():
    exe = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "INDATA"), "w") as f:
            f.write(indata())
        for args in ([], ["--jobs", "1"], ["--jobs", "4"], ["--methods", "all"], ["--methods", "3,1", "--jobs", "1"],
                     ["--format", "jsonl"], ["--format", "jsonl", "--jobs", "1"]):
            p = subprocess.run([exe, "run", "INDATA", "-q"] + args, cwd=tmp, capture_output=True, timeout=120)
            what = " ".join(args) or "(default)"
            if p.returncode != 2:  # rejected and unreadable runs
                failures.append(f"{what}: exit status {p.returncode}: {p.stderr.decode()}")
                continue
            text = p.stdout.decode()
            if "jsonl" in args:
                rows = [json.loads(line) for line in text.splitlines()]
                cells = [(r["run_number"], r["roughness_height"]) for r in rows]
            else:
                rows = list(csv.DictReader(io.StringIO(text, newline="")))
                cells = [(int(r["run_number"]), float(r["roughness_height"])) for r in rows]
            runs = sorted({run for run, _ in cells})
            if runs != list(range(1, 703)):
                failures.append(f"{what}: runs {runs[:3]}..{runs[-3:]} ({len(runs)})")
            for run, height in cells:
                want = expected_height(run)
                if abs(height - want) > 1e-12 * want:
                    failures.append(f"{what}: run {run}: roughness height {height!r}, expected {want!r}")
                    break
        failures += cycle_failures(exe, tmp)
    for f in failures:
        print(f)
    print("FAIL" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
