#!/usr/bin/env python3
"""shoalrun run's CSV and JSON Lines read back: every row of one is the row of
the other (float() of a CSV cell is the JSON number, bit for bit; empty
cells and null where a run was not computed; texts equal), every JSON row
follows docs/schema/shoalrun-run-3.json, pandas reads the CSV to the same
doubles with float_precision="round_trip", the columns are those of
`shoalrun fields`, and an output CSV read again as input, with a column of
the user's own, gives the same results with that column carried through.
(That the numbers are the library's own is tests/unit/cli_output_test.cpp.)

    readback_test.py SHOALRUN GEN_INDATA_PY SCHEMA
"""
import csv
import io
import json
import math
import os
import subprocess
import sys
import tempfile


def shoalrun(exe, *args, cwd):
    p = subprocess.run([exe] + list(args), cwd=cwd, capture_output=True, timeout=300)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def same(a, b):
    """Two floats with the same bits (NaN equal to NaN)."""
    return a.hex() == b.hex() or (math.isnan(a) and math.isnan(b))


class TypeCheck:
    """The schema's required keys, no others, and the JSON type of each value
    (where the jsonschema package is not installed)."""

    KINDS = {"string": str, "object": dict, "boolean": bool, "null": type(None)}

    def __init__(self, schema):
        self.schema = schema

    def fits(self, value, kind):
        if kind == "integer":
            return isinstance(value, int) and not isinstance(value, bool)
        if kind == "number":
            return isinstance(value, (int, float)) and not isinstance(value, bool)
        return isinstance(value, self.KINDS[kind])

    def iter_errors(self, obj):
        props = self.schema["properties"]
        for k in self.schema["required"]:
            if k not in obj:
                yield Problem("%s is missing" % k)
        for k, v in obj.items():
            if k not in props:
                yield Problem("%s is not in the schema" % k)
                continue
            kinds = props[k]["type"]
            kinds = kinds if isinstance(kinds, list) else [kinds]
            if not any(self.fits(v, t) for t in kinds):
                yield Problem("%s = %r is not %s" % (k, v, " or ".join(kinds)))
            if "enum" in props[k] and v not in props[k]["enum"]:
                yield Problem("%s = %r is not one of %r" % (k, v, props[k]["enum"]))


class Problem:
    def __init__(self, message):
        self.message = message


def main():
    exe, gen, schema_path = sys.argv[1:4]
    fails = []
    schema = json.load(open(schema_path))
    with tempfile.TemporaryDirectory(prefix="shoalrun_readback_") as work:
        with open(os.path.join(work, "INDATA"), "wb") as f:
            subprocess.run([sys.executable, gen, "hostile", "3000", "--seed", "44", "--stop", "1800"],
                           stdout=f, check=True)
        with open(os.path.join(work, "COHESIVE"), "w") as f:
            f.write("120 0.1 0.08 0.0005 0.5 2E-5\n")
        s1, csv_text, _ = shoalrun(exe, "run", "INDATA", cwd=work)
        s2, jsonl_text, _ = shoalrun(exe, "run", "INDATA", "--format", "jsonl", cwd=work)
        _, fields_text, _ = shoalrun(exe, "fields", "--format", "jsonl", cwd=work)
        # The run table's columns (the cycle's columns follow them, kind cycle).
        table = [t for t in map(json.loads, fields_text.splitlines()) if t["kind"] != "cycle"]
        types = {t["name"]: t for t in table}
        if s1 != 2 or s2 != 2:
            fails.append("exit statuses %d and %d, expected 2" % (s1, s2))

        rows = list(csv.DictReader(io.StringIO(csv_text, newline="")))
        header = next(csv.reader(io.StringIO(csv_text, newline="")))
        objects = [json.loads(l) for l in jsonl_text.splitlines()]
        if header != [t["name"] for t in table]:
            fails.append("CSV header is not the field table: %r" % header[:5])
        if list(schema["properties"]) != ["line", "extra"] + header[1:]:
            fails.append("the schema's keys are not the CSV columns")
        if len(rows) != len(objects) or len(rows) < 2900:
            fails.append("%d CSV rows, %d JSON rows" % (len(rows), len(objects)))
        try:
            import jsonschema
            validator = jsonschema.Draft202012Validator(schema)
        except ImportError:
            validator = TypeCheck(schema)
        statuses = set()
        for i, (r, o) in enumerate(zip(rows, objects)):
            if list(o) != header:
                fails.append("row %d: JSON keys not in the order of the columns" % i)
                break
            if validator is not None:
                errors = list(validator.iter_errors(o))
                if errors:
                    fails.append("row %d: %s" % (i, errors[0].message))
                    break
            statuses.add(o["status"])
            for name in header:
                cell, value = r[name], o[name]
                t = types[name]["type"]
                ok = True
                if t == "text":
                    ok = cell == value
                elif cell == "":
                    # no value: a run not computed, or a real result its path
                    # does not compute
                    ok = value is None and types[name]["kind"] == "result" and (
                        o["status"] != "computed" or t == "real")
                elif t == "real":
                    x = float(cell)
                    ok = (value is None and not math.isfinite(x)) or (
                        value is not None and same(x, float(value)))
                elif t == "boolean":
                    ok = value is (cell == "1") and cell in ("0", "1")
                else:
                    ok = int(cell) == value and isinstance(value, int)
                if not ok:
                    fails.append("row %d, %s: CSV %r, JSON %r" % (i, name, cell, value))
                    break
            if len(fails) > 5:
                break
        if statuses != {"computed", "rejected", "unreadable", "not_computable"}:
            fails.append("the corpus reaches the statuses %r only" % sorted(statuses))

        try:
            import pandas
            frame = pandas.read_csv(io.StringIO(csv_text), float_precision="round_trip",
                                    keep_default_na=False, na_values=[""])
            for name in ("mass_rate", "direction", "ustar_combined_skin", "wavelength", "grain_size"):
                for i, (x, r) in enumerate(zip(frame[name], rows)):
                    want = float(r[name]) if r[name] != "" else float("nan")
                    if not same(float(x), want):
                        fails.append("pandas, row %d, %s: %r, float() %r" % (i, name, x, want))
                        break
        except ImportError:
            pass

        # The output read again as input, with a station column of the
        # user's own in front: the same results, the column carried.
        out = io.StringIO(newline="")
        w = csv.writer(out, lineterminator="\n")
        src = list(csv.reader(io.StringIO(csv_text, newline="")))
        w.writerow(["station"] + src[0])
        for k, cells in enumerate(src[1:]):
            w.writerow(["st%d" % k] + cells)
        with open(os.path.join(work, "again.csv"), "w", newline="") as f:
            f.write(out.getvalue())
        s3, again_text, err = shoalrun(exe, "run", "again.csv", "--format", "jsonl", cwd=work)
        again = [json.loads(l) for l in again_text.splitlines()]
        if len(again) != len(objects):
            fails.append("read again: %d rows for %d (%s)" % (len(again), len(objects), err))
        checked = 0
        for k, (a, o) in enumerate(zip(again, objects)):
            if a.get("extra") != {"station": "st%d" % k}:
                fails.append("read again, row %d: extra %r" % (k, a.get("extra")))
                break
            if o["status"] == "unreadable":
                continue  # (its INDATA line was dropped; its row's values are a partial read)
            checked += 1
            diff = [n for n in header[1:] if a[n] != o[n] and n != "line"]
            if diff:
                fails.append("read again, row %d: %s differ" % (k, ", ".join(diff[:4])))
                break
        if checked < 2500:
            fails.append("read again: only %d rows compared" % checked)
    for f in fails:
        print(f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
