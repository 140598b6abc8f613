#!/usr/bin/python3
"""Differential run of the reference against a built SHRBATCH on random
INDATA files: every file is computed by both, and OUTDATA, SEDOUT, the
console and the exit status are compared.  The runs mix all methods, both
friction methods, current only, waves only and combined flow, and write
their values in the reader's other forms now and then (null values that
keep the last computed run's values, a run split over two lines, a
sixteenth value, a word that makes the reader skip the run), so that the
state carried from run to run is exercised too.  The console is not
compared for files with wave-cycle Bagnold runs, whose progress lines use
free-form numbers.  Files that need a path the reference does not cover
are skipped.  Failing files are kept in the output folder for study.

Usage:
  differential.py SHRBATCH [--seed N] [--files N] [--runs N] [--keep DIR]
"""

import argparse
import difflib
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shoalrun_ref as ref  # noqa: E402

COHESIVE_FILES = [None, '50 0.1 20.0 0.0005 0.5 0.0002\n', '0 0.2 2.5 0.0004 0.6 2.0E-8\n']


def random_run(rng, number, first, large):
    def pick(a, b, nd):
        return round(rng.uniform(a, b), nd)

    kind = rng.choice(['current', 'waves', 'combined', 'combined'])
    v = dict(IRUN=number, D=pick(3, 40, 1), U=pick(0.05, 1.5, 2), Z=rng.choice([0.5, 1.5, 2, 3]),
             DIR=rng.choice([0, 10, 45, 90, 135, 200, 270, 300, 350]) + pick(0, 9, 0),
             WHT=pick(0.2, 3, 2), PER=pick(4, 16, 1),
             WDIR=rng.choice([0, 10, 45, 90, 135, 200, 270, 300, 350]) + pick(0, 9, 0),
             D50=rng.choice([0.00006, 0.0001, 0.00016, 0.0002, 0.00025, 0.0003, 0.0004,
                             0.0006, 0.0008, 0.0012, 0.0018, 0.003]),
             RH=rng.choice([0, 0, 0.01, 0.05]), F=rng.choice([1, 0.5, 0.05]), RHOS=2650,
             RHOW=rng.choice([1025, 1000]), IP1=rng.choice([1, 2, 3, 4, 5, 6, 7, 0, 8]),
             IP2=rng.choice([1, 1, 2, 3]))
    if kind == 'current':
        v['WHT'] = 0
    if kind == 'waves':
        v['U'] = 0
    # in a long file every run must be computable by the reference, so no
    # run is rejected for the Smith method without waves
    if (v['IP1'] == 6 or v['IP2'] == 2) and v['WHT'] == 0 and (large or rng.random() < 0.7):
        v['WHT'] = 1
    if v['IP1'] == 6 and v['D50'] < 0.00016:
        v['D50'] = 0.0002
    toks = ['%g' % v[f] for f in ref.FIELDS]
    style = rng.random()
    if style < 0.15 and not first:
        for i in rng.sample(range(1, 13), 3):
            toks[i] = ''
        return ','.join(toks)
    if style < 0.25:
        return ' '.join(toks[:8]) + '\n   ' + ' '.join(toks[8:])
    if style < 0.30:
        return ' '.join(toks) + ' 99 extra'
    if style < 0.33:
        return ' '.join(toks[:5]) + ' X ' + ' '.join(toks[6:])
    return ' '.join(toks)


def compare(exe, indata, cohesive):
    prog = ref.Program(indata, cohesive)
    try:
        status = prog.run()
    except (NotImplementedError, ZeroDivisionError, ValueError, OverflowError):
        return None
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, 'INDATA'), 'w', newline='') as fh:
            fh.write(indata)
        if cohesive:
            with open(os.path.join(work, 'COHESIVE'), 'w') as fh:
                fh.write(cohesive)
        done = subprocess.run([exe], cwd=work, capture_output=True, text=True, timeout=120)
        with open(os.path.join(work, 'OUTDATA')) as fh:
            out = fh.read().split('\n')[:-1]
        with open(os.path.join(work, 'SEDOUT')) as fh:
            sed = fh.read().split('\n')[:-1]
        con = done.stdout.split('\n')[:-1]
    expected = [('OUTDATA', prog.out, out), ('SEDOUT', [ref.SEDOUT_HEADER] + prog.sed, sed)]
    if not any(line.startswith('est=') for line in prog.con):
        expected.append(('CONSOLE', prog.con, con))
    report = []
    for name, want, got in expected:
        if want != got:
            report.append(name)
            report.extend('    ' + d for d in list(difflib.unified_diff(want, got, lineterm='', n=0))[2:12])
    if done.returncode != status:
        report.append('exit status %d, reference %d' % (done.returncode, status))
    return report


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('exe')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--files', type=int, default=50)
    ap.add_argument('--runs', type=int, default=6)
    ap.add_argument('--keep', default=os.path.join(tempfile.gettempdir(), 'shoalrun-differential'))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    compared = failed = 0
    for n in range(args.files):
        large = args.runs > 6
        lines = [random_run(rng, k + 1, k == 0, large) for k in range(args.runs)]
        indata = ' h\r\n' + '\r\n'.join(lines) + '\r\n'
        cohesive = COHESIVE_FILES[1] if large else rng.choice(COHESIVE_FILES)
        report = compare(os.path.abspath(args.exe), indata, cohesive)
        if report is None:
            continue
        compared += 1
        if report:
            failed += 1
            keep = os.path.join(args.keep, '%d_%d' % (args.seed, n))
            os.makedirs(keep, exist_ok=True)
            with open(os.path.join(keep, 'INDATA'), 'w', newline='') as fh:
                fh.write(indata)
            if cohesive:
                with open(os.path.join(keep, 'COHESIVE'), 'w') as fh:
                    fh.write(cohesive)
            print('difference in', keep)
            print('\n'.join(report))
    print('files compared %d, with differences %d' % (compared, failed))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
