#!/usr/bin/env python3
"""`shoalrun fields` lists the columns of `shoalrun cycle` too (kind cycle),
in the order of the cycle's header and with their units, in CSV and JSON
Lines alike.

    fields_cycle_test.py SHOALRUN
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

# The units of the wave cycle's columns: times in seconds, velocities and
# shear velocities in m/s, counts and the phase without a unit.
UNITS = {
    "sample": "-", "time": "s", "period": "s", "velocity_along": "m/s", "velocity_across": "m/s",
    "ustar_combined": "m/s", "ustar_current_transport": "m/s", "ustar_wave": "m/s",
    "threshold_bedload": "m/s", "threshold_suspension": "m/s", "phase": "-",
}
TYPES = {"sample": "integer", "phase": "text"}


def main():
    exe = sys.argv[1]
    failures = []
    csv_rows = list(csv.DictReader(io.StringIO(subprocess.run(
        [exe, "fields"], capture_output=True, text=True, check=True, timeout=60).stdout)))
    json_rows = [json.loads(line) for line in subprocess.run(
        [exe, "fields", "--format", "jsonl"], capture_output=True, text=True, check=True,
        timeout=60).stdout.splitlines()]
    if csv_rows != json_rows:
        failures.append("fields: CSV and JSON Lines list different tables")
    cycle = [r for r in csv_rows if r["kind"] == "cycle"]
    names = [r["name"] for r in cycle]
    if names != list(UNITS):
        failures.append("cycle columns %r, expected %r" % (names, list(UNITS)))
    for r in cycle:
        if r["unit"] != UNITS.get(r["name"]):
            failures.append("%s: unit %r, expected %r" % (r["name"], r["unit"], UNITS.get(r["name"])))
        if r["type"] != TYPES.get(r["name"], "real"):
            failures.append("%s: type %r" % (r["name"], r["type"]))
        if not r["meaning"]:
            failures.append("%s: no meaning" % r["name"])
    # The cycle's header: line and run_number (a row and an input column of
    # the table), the sample's columns, then status (a result column).
    with tempfile.TemporaryDirectory() as work:
        indata = os.path.join(work, "INDATA")
        with open(indata, "w") as f:
            f.write(" # d U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n"
                    "1 20 0.5 1 90 1.5 9 60 0.0002 0 1 2650 1025 1 1\n")
        header = subprocess.run([exe, "cycle", indata, "--samples", "4"], capture_output=True,
                                text=True, timeout=60).stdout.splitlines()[0].split(",")
    if header != ["line", "run_number"] + list(UNITS) + ["status"]:
        failures.append("cycle header %r" % header)
    kinds = {r["name"]: r["kind"] for r in csv_rows if r["kind"] != "cycle"}
    for n, k in (("line", "row"), ("run_number", "input"), ("status", "result")):
        if kinds.get(n) != k:
            failures.append("%s: kind %r, expected %r" % (n, kinds.get(n), k))
    print("\n".join(failures) or "fields lists the cycle's columns")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
