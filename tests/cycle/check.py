#!/usr/bin/env python3
"""Runs `shoalrun cycle` on a folder's INDATA and compares its table with the
derived cycle.csv.expected (see derive.py): the header, the number of rows,
the line, run, sample, phase and status columns exactly, the numbers to a
relative 1e-13 (the reference calculation and the library compute the run's
quantities in different orders; values that vanish, such as the wave part at
a quarter period, to 1e-15 m/s). Every number must read back as written: the
shortest text of a double. The JSON Lines output holds the same values and
follows docs/schema/shoalrun-cycle-2.json.

Usage: check.py SHOALRUN FOLDER N
"""
import json
import os
import subprocess
import sys


SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'docs', 'schema',
                      'shoalrun-cycle-2.json')
JSON_TYPES = {'integer': lambda v: isinstance(v, int) and not isinstance(v, bool),
              'number': lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
              'null': lambda v: v is None, 'string': lambda v: isinstance(v, str)}


def schema_faults(obj, schema):
    """The keywords of docs/schema/shoalrun-cycle-2.json that an object breaks."""
    faults = []
    if list(obj) != schema['required']:
        faults.append('keys %s, expected %s in this order' % (list(obj), schema['required']))
    for key, value in obj.items():
        prop = schema['properties'].get(key)
        if prop is None:
            faults.append('key %r is not in the schema' % key)
            continue
        if 'enum' in prop and value not in prop['enum']:
            faults.append('%s = %r is not one of %s' % (key, value, prop['enum']))
        if 'type' in prop:
            types = prop['type'] if isinstance(prop['type'], list) else [prop['type']]
            if not any(JSON_TYPES[t](value) for t in types):
                faults.append('%s = %r is not %s' % (key, value, ' or '.join(types)))
        if 'minimum' in prop and value is not None and value < prop['minimum']:
            faults.append('%s = %r is below %s' % (key, value, prop['minimum']))
    return faults


def check_jsonl(exe, folder, n, csv_rows):
    """The JSON Lines output: every object valid by the schema and holding
    the values of the CSV row of the same index, to the bit."""
    p = subprocess.run([exe, 'cycle', folder + '/INDATA', '--samples', n, '--format', 'jsonl'],
                       capture_output=True, text=True)
    with open(SCHEMA) as fh:
        schema = json.load(fh)
    lines = p.stdout.splitlines()
    faults = []
    if len(lines) != len(csv_rows) - 1:
        faults.append('jsonl: %d objects for %d CSV rows' % (len(lines), len(csv_rows) - 1))
    for i, (text, row) in enumerate(zip(lines, csv_rows[1:]), start=1):
        obj = json.loads(text)
        faults += ['jsonl object %d: %s' % (i, f) for f in schema_faults(obj, schema)]
        for value, cell in zip(obj.values(), row.split(',')):
            same = (value is None and cell == '') or (
                cell != '' and value is not None and
                (value == cell if isinstance(value, str) else float(cell) == value))
            if not same:
                faults.append('jsonl object %d: %r where the CSV row has %r' % (i, value, cell))
    return faults


def main():
    exe, folder, n = sys.argv[1], sys.argv[2], sys.argv[3]
    p = subprocess.run([exe, 'cycle', folder + '/INDATA', '--samples', n],
                       capture_output=True, text=True)
    got = p.stdout.splitlines()
    with open(folder + '/cycle.csv.expected') as fh:
        want = fh.read().splitlines()
    faults = []
    expected_status = 0 if all(r.endswith(',computed') for r in want[1:]) else 2
    if p.returncode != expected_status:
        faults.append('exit status %d, expected %d (stderr: %s)'
                      % (p.returncode, expected_status, p.stderr.strip()))
    if got[:1] != want[:1]:
        faults.append('header %r, expected %r' % (got[:1], want[:1]))
    if len(got) != len(want):
        faults.append('%d rows, expected %d' % (len(got), len(want)))
    for i, (g, w) in enumerate(zip(got[1:], want[1:]), start=2):
        gf, wf = g.split(','), w.split(',')
        if len(gf) != 14:
            faults.append('row %d: %d columns: %s' % (i, len(gf), g))
            continue
        for c in (0, 1, 2, 12, 13):
            if gf[c] != wf[c]:
                faults.append('row %d column %d: %r, expected %r' % (i, c + 1, gf[c], wf[c]))
        for c in range(3, 12):
            if (gf[c] == '') != (wf[c] == ''):
                faults.append('row %d column %d: %r, expected %r' % (i, c + 1, gf[c], wf[c]))
                continue
            if gf[c] == '':
                continue
            a, b = float(gf[c]), float(wf[c])
            if repr(a).replace('.0e', 'e').removesuffix('.0') != gf[c]:
                faults.append('row %d column %d: %r is not the shortest text of its double'
                              % (i, c + 1, gf[c]))
            if abs(a - b) > max(1e-13 * abs(b), 1e-15):
                faults.append('row %d column %d: %r, expected %r' % (i, c + 1, gf[c], wf[c]))
    faults += check_jsonl(exe, folder, n, got)
    for f in faults[:30]:
        print(f)
    if faults:
        print('%d differences' % len(faults))
        sys.exit(1)
    print('%d rows agree' % (len(want) - 1))


if __name__ == '__main__':
    main()
