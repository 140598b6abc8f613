#!/usr/bin/env python3
"""Derives the expected wave-cycle table of a folder's INDATA.

The run quantities (UA, PHIB, UB, U100, USTCR, USTCRS, USTCS1, USTCSX,
USTWSX and the phase times) come from the reference calculation
tests/reference/shoalrun_ref.py, captured right after its timing step; the
samples follow from the timing step's own description with NumPy:

  t_k = k PER / N,  c = cos(2 pi t_k / PER)
  wave part    = USTWSX c (along the waves)
  current part = USTCSX at the angle PHIB to the waves (0 for waves alone)
  ustar        = |current part + wave part|
               = sqrt((USTCSX sin PHIB)^2 + (USTCSX cos PHIB + USTWSX c)^2)
  near-bed velocity: UA cos PHIB + UB c along, UA sin PHIB across
  phase        = suspension where ustar > USTCRS, else bedload where
                 ustar > USTCR, else none
  a current alone (UB = 0): N copies at t = 0 of USTCS1, with a threshold
  reached counting (USTCRS <= USTCS1 suspension, USTCR <= USTCS1 bedload).

The derivation checks itself: every change of phase between two samples has
one of the reference's times TSUSOFF, TSUSON, TBEDOFF, TBEDON (or PER minus
it) between them, and no sample lies within 1e-9 of a threshold (so a
difference in the last bits cannot change a phase). Runs without a timing
step: a rejected run (the reference does not accept it) and the cohesive
method (7) get one status row; a depth not above 0 is the one refusal
handled here (the reference leaves refusals to the program).

The INDATA of the folder holds one plain run per line after the header.
Usage: derive.py FOLDER N  (writes FOLDER/cycle.csv.expected)
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'reference'))
import shoalrun_ref as ref  # noqa: E402

COLUMNS = ('line,run_number,sample,time,period,velocity_along,velocity_across,'
           'ustar_combined,ustar_current_transport,ustar_wave,threshold_bedload,'
           'threshold_suspension,phase,status')


def captured_records(indata):
    """The run record of each run right after its timing step, by IRUN."""
    seen = {}
    timing = ref.Program.timing

    def capture(self):
        timing(self)
        seen[self.r.IRUN] = dict(vars(self.r))

    ref.Program.timing = capture
    try:
        ref.Program(indata).run()
    finally:
        ref.Program.timing = timing
    return seen


def cycle_rows(r, n):
    ua, phib, ub = r['UA'], r['PHIB'], r['UB']
    ustcr, ustcrs = r['USTCR'], r['USTCRS']
    if ub == 0.0:
        u = r['USTCS1']
        phase = 'suspension' if ustcrs <= u else 'bedload' if ustcr <= u else 'none'
        row = (0.0, 0.0, ua * math.cos(phib), ua * math.sin(phib), u, u, 0.0, phase)
        return [row] * n
    per = r['PER']
    t = np.arange(n) * per / n
    c = np.cos(2 * math.pi * t / per)
    cur = 0.0 if ua == 0.0 else r['USTCSX']
    wave = r['USTWSX'] * c
    ust = np.sqrt((cur * math.sin(phib)) ** 2 + (cur * math.cos(phib) + wave) ** 2)
    along = ua * math.cos(phib) + ub * c
    across = ua * math.sin(phib)
    margin = np.min(np.minimum(abs(ust - ustcr), abs(ust - ustcrs)) / ust)
    assert margin > 1e-9, 'run %d: a sample lies on a threshold' % r['IRUN']
    phases = np.where(ust > ustcrs, 'suspension', np.where(ust > ustcr, 'bedload', 'none'))
    # The phase changes bracket the reported times.
    times = [x for x in (r['TSUSOFF'], r['TSUSON'], r['TBEDOFF'], r['TBEDON'])
             if x != 0 and x != per / 2]
    times += [per - x for x in times]
    dt = per / n
    for k in range(n):
        if phases[k] != phases[k - 1]:
            lo, hi = ((per - dt, per) if k == 0 else ((k - 1) * dt, k * dt))
            assert any(lo <= x <= hi for x in times), \
                'run %d: phase change between %g and %g s unreported' % (r['IRUN'], lo, hi)
    return [(t[k], per, along[k], across, ust[k], cur, wave[k], phases[k]) for k in range(n)]


def number(x):
    x = float(x)
    if x == 0:
        return '0'  # the sign of a zero is not part of the table
    text = repr(x)
    return text[:-2] if text.endswith('.0') else text  # whole numbers without '.0'



def main():
    folder, n = sys.argv[1], int(sys.argv[2])
    with open(os.path.join(folder, 'INDATA')) as fh:
        text = fh.read()
    lines = text.splitlines()
    # The reader's checks refuse a depth that is not above 0 before any step;
    # the reference leaves refusals to the program, so it gets the other runs.
    refused = {i for i, line in enumerate(lines[1:]) if float(line.split()[1]) <= 0}
    cohesive = {i for i, line in enumerate(lines[1:]) if int(line.split()[13]) == 7}
    records = captured_records('\n'.join(
        [lines[0]] + [line for i, line in enumerate(lines[1:])
                      if i not in refused | cohesive]) + '\n')
    out = [COLUMNS]
    for i, line in enumerate(lines[1:]):
        v = line.split()
        irun = int(v[0])
        lineno = i + 2
        if i in cohesive:
            out.append('%d,%d,,,,,,,,,,,,not_computable' % (lineno, irun))
            continue
        if i in refused:
            out.append('%d,%d,,,,,,,,,,,,rejected' % (lineno, irun))
            continue
        r = records[irun]
        for k, s in enumerate(cycle_rows(r, n)):
            fields = [str(lineno), str(irun), str(k)] + [number(x) for x in s[:7]]
            fields += [number(r['USTCR']), number(r['USTCRS']), str(s[7]), 'computed']
            out.append(','.join(fields))
    with open(os.path.join(folder, 'cycle.csv.expected'), 'w', newline='\n') as fh:
        fh.write('\n'.join(out) + '\n')

if __name__ == '__main__':
    main()
