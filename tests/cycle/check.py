#!/usr/bin/env python3
"""Runs `shoalrun cycle` on a folder's INDATA and compares its table with the
derived cycle.csv.expected (see derive.py): the header, the number of rows,
the line, run, sample, phase and status columns exactly, the numbers to a
relative 1e-13 (the reference calculation and the library compute the run's
quantities in different orders; values that vanish, such as the wave part at
a quarter period, to 1e-15 m/s). Every number must read back as written: the
shortest text of a double.

Usage: check.py SHOALRUN FOLDER N
"""
import subprocess
import sys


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
    for f in faults[:30]:
        print(f)
    if faults:
        print('%d differences' % len(faults))
        sys.exit(1)
    print('%d rows agree' % (len(want) - 1))


if __name__ == '__main__':
    main()
