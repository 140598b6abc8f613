#!/usr/bin/env python3
"""The CSV files of tests/cli/cells_table through `shoalrun run`: misspelt
columns, units after a name, a missing required column, empty and
unreadable cells, gaps with and without --missing=skip (the table and the
rules it is derived from are in cells_table/table.py); then every name of
its NAMES table as the third column of a file of one row.

    cells_table_test.py SHOALRUN
"""
import csv
import importlib.util
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE_DIR = os.path.join(HERE, "cells_table")
found = importlib.util.spec_from_file_location("cells_table", os.path.join(TABLE_DIR, "table.py"))
table = importlib.util.module_from_spec(found)
found.loader.exec_module(table)


def run(exe, work, *args):
    p = subprocess.run([exe, "run", *args, "-q"], cwd=work, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def rows_of(text):
    if text.startswith("{"):
        return [json.loads(line) for line in text.splitlines()]
    return list(csv.DictReader(io.StringIO(text, newline="")))


JSON_TYPES = {"integer": (int,), "number": (int, float), "string": (str,), "boolean": (bool,),
              "null": (type(None),), "object": (dict,)}


def schema_problems(row, schema):
    """The keys of a JSON Lines row whose values are not of the types the
    schema gives them."""
    out = []
    for key, value in row.items():
        types = schema["properties"].get(key, {}).get("type", [])
        types = [types] if isinstance(types, str) else types
        ok = any(isinstance(value, JSON_TYPES[t]) and not (t != "boolean" and isinstance(value, bool))
                 for t in types)
        if not ok:
            out.append(f"{key}={value!r} (schema: {types})")
    return out


def main():
    exe = os.path.abspath(sys.argv[1])
    with open(os.path.join(HERE, "..", "..", "docs", "schema", "shoalrun-run-3.json")) as f:
        schema = json.load(f)
    fails = []
    work = tempfile.mkdtemp(prefix="shoalrun_cells_")
    try:
        for name in os.listdir(TABLE_DIR):
            if name.endswith(".csv"):
                shutil.copy(os.path.join(TABLE_DIR, name), work)
        for file, options, status, stderr, rows in table.CLI_CASES:
            what = " ".join([file] + options)
            got_status, out, err = run(exe, work, file, *options)
            if got_status != status:
                fails.append(f"{what}: exit status {got_status}, expected {status} ({err.strip()})")
            if err != stderr:
                fails.append(f"{what}: standard error {err!r}, expected {stderr!r}")
            if status == 1:
                if out:
                    fails.append(f"{what}: rows written although the file was refused: {out[:200]!r}")
                continue
            got = rows_of(out)
            for row in got if out.startswith("{") else []:
                for problem in schema_problems(row, schema):
                    fails.append(f"{what}, line {row['line']}: {problem}")
            if len(got) != len(rows):
                fails.append(f"{what}: {len(got)} rows, expected {len(rows)}")
                continue
            for row, (line, want_status, message, cells) in zip(got, rows):
                where = f"{what}, line {line}"
                if str(row["line"]) != str(line):
                    fails.append(f"{where}: the row of line {row['line']}")
                if row["status"] != want_status:
                    fails.append(f"{where}: status {row['status']!r}, expected {want_status!r}")
                if message is not None and row["message"] != message:
                    fails.append(f"{where}: message {row['message']!r}, expected {message!r}")
                if message is None and not row["message"]:
                    fails.append(f"{where}: no message for a run that was not computed")
                values = dict(row, **row.get("extra", {})) if isinstance(row.get("extra"), dict) else row
                for column, cell in cells.items():
                    if values.get(column, "<no column>") != cell:
                        fails.append(f"{where}, column {column}: {values.get(column, '<no column>')!r}, "
                                     f"expected {cell!r}")

        # Each name as the third column of a file: refused with the
        # sentence that names the input it looks like, or carried through
        # (the output's own columns left aside), and then carried on purpose
        # with --carry.
        for name, meant in table.NAMES:
            path = os.path.join(work, "names.csv")
            with open(path, "w", newline="") as f:
                csv.writer(f).writerows([["depth", "grain_size", name], [12, 0.0003, 1]])
            got_status, out, err = run(exe, work, "names.csv")
            if meant is not None:
                want = table.cli_misspelt("names.csv", 3, name, meant)
                if got_status != 1 or err != want:
                    fails.append(f"column {name!r}: exit {got_status}, {err!r}; expected 1, {want!r}")
                got_status, out, err = run(exe, work, "names.csv", "--carry", name)
                header = next(csv.reader(io.StringIO(out))) if out else []
                if got_status != 0 or err or header[:2] != ["line", name]:
                    fails.append(f"column {name!r} with --carry: exit {got_status}, {err!r}, header {header[:3]}")
                continue
            header = next(csv.reader(io.StringIO(out))) if out else []
            carried = name not in ("mass_rate", "direction", "line")
            if got_status != 0 or err or (header[:2] == ["line", name]) != carried:
                fails.append(f"column {name!r}: exit {got_status}, {err!r}, header {header[:3]}")

        # --carry names a column of the file that shoalrun neither reads nor
        # writes; its value is one or more names separated by commas.
        for args, want in [
            (["misspelt.csv", "--carry=wave_hieght"],
             "shoalrun: misspelt.csv, line 1: --carry=wave_hieght: the file has no column \"wave_hieght\"\n"),
            (["misspelt.csv", "--carry=depth"],
             "shoalrun: misspelt.csv: --carry=depth: depth is a column that shoalrun reads as a run value, "
             "not one to carry through\n"),
            (["misspelt.csv", "--carry=mass_rate"],
             "shoalrun: misspelt.csv: --carry=mass_rate: mass_rate is a column that shoalrun writes as a "
             "result, not one to carry through\n"),
        ]:
            got_status, out, err = run(exe, work, *args)
            if got_status != 1 or err != want or out:
                fails.append(f"{' '.join(args)}: exit {got_status}, {err!r}; expected 1, {want!r}")
        got_status, out, err = run(exe, work, "unit_suffix.csv", "--carry=station, depth_m")
        if got_status != 1 or "there is no column depth (water depth, m)" not in err:
            fails.append(f"--carry=station, depth_m on a file without depth: exit {got_status}, {err!r}")
        for bad, want in [("--missing=drop", 'run: --missing: "drop" is neither skip nor unreadable'),
                          ("--carry=a,,b", 'run: --carry: "a,,b" holds an empty column name')]:
            got_status, out, err = run(exe, work, "empty_cell.csv", bad)
            if got_status != 1 or not err.startswith("shoalrun: " + want + "\nusage:"):
                fails.append(f"{bad}: exit {got_status}, {err!r}")
        # cycle reads a CSV input by the same rules, --carry included.
        p = subprocess.run([exe, "cycle", "misspelt.csv", "--samples", "2"], cwd=work, capture_output=True,
                           timeout=60, text=True)
        want = table.cli_misspelt("misspelt.csv", 4, "wave_heigth", "wave_height").replace(
            "shoalrun:", "shoalrun cycle:", 1)
        if p.returncode != 1 or p.stderr != want:
            fails.append(f"cycle misspelt.csv: exit {p.returncode}, {p.stderr!r}; expected 1, {want!r}")
        p = subprocess.run([exe, "cycle", "misspelt.csv", "--samples", "2", "--carry=wave_heigth"], cwd=work,
                           capture_output=True, timeout=60, text=True)
        if p.returncode != 0 or p.stdout.splitlines()[0].split(",")[:3] != ["line", "station", "wave_heigth"]:
            fails.append(f"cycle misspelt.csv --carry: exit {p.returncode}, {p.stderr!r}, {p.stdout[:80]!r}")
        p = subprocess.run([exe, "cycle", "empty_cell.csv", "--samples", "2"], cwd=work, capture_output=True,
                           timeout=60, text=True)
        statuses = [r["status"] for r in csv.DictReader(io.StringIO(p.stdout))]
        if p.returncode != 2 or statuses != ["computed"] * 2 + ["unreadable"] * 2:
            fails.append(f"cycle empty_cell.csv: exit {p.returncode}, statuses {statuses}")
        got_status, out, err = run(exe, work, "empty_cell.csv", "--missing=skip", "--format=report", "-o", "r")
        if got_status != 1 or "a report needs a value for every run" not in err:
            fails.append(f"--missing=skip --format=report: exit {got_status}, {err!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in fails:
        print(f)
    print("%d failures" % len(fails))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
