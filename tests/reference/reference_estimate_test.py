#!/usr/bin/python3
"""The yardstick of shoalrun run's rows against its transcription in
soulsby_van_rijn.py: a few hundred random runs of every kind (current alone,
waves alone, both, every method and both friction methods, ripples, other
densities, current heights above the depth and within the roughness) are
computed by the command line to CSV, and every reference column of every
computed row is held against mpmath's value to 1e-9 relative; rows without
a current or without a defined current profile have none (NaN), rows not
computed have empty cells.  The ratio is the row's own mass rate over the
transcription's rate.

    reference_estimate_test.py SHOALRUN [--runs N] [--seed N]
"""
import argparse
import csv
import math
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soulsby_van_rijn as svr  # noqa: E402

INPUTS = ['run_number', 'depth', 'current_speed', 'current_height', 'current_direction',
          'wave_height', 'wave_period', 'wave_direction', 'grain_size', 'roughness_height',
          'sediment_density', 'water_density', 'method', 'friction']
NUMBERS = ['reference_rate', 'reference_volume_rate', 'reference_bedload_rate',
           'reference_suspended_rate', 'reference_direction', 'reference_mean_current']


def random_run(rng, number):
    depth = math.exp(rng.uniform(math.log(0.5), math.log(60)))
    run = {
        'run_number': number,
        'depth': depth,
        'current_speed': rng.choice([0, rng.uniform(0.02, 0.3), rng.uniform(0.2, 2.5),
                                     rng.uniform(0.2, 2.5)]),
        'current_height': rng.choice([1, 1, 0.3, 2, rng.uniform(0.05, 5), depth * 1.5, 1e-6]),
        'current_direction': rng.uniform(-20, 380),
        'wave_height': rng.choice([0, rng.uniform(0.1, 1), rng.uniform(0.5, 5)]),
        'wave_period': rng.uniform(2, 18),
        'wave_direction': rng.uniform(0, 360),
        'grain_size': math.exp(rng.uniform(math.log(0.00005), math.log(0.004))),
        'roughness_height': rng.choice([0, 0, 0.005, 0.03]),
        'sediment_density': rng.choice([2650, rng.uniform(2500, 2750)]),
        'water_density': rng.choice([1025, rng.uniform(1000, 1030)]),
        'method': rng.choice([1, 2, 3, 4, 5, 6]),
        'friction': rng.choice([1, 1, 2]),
    }
    if run['wave_height'] == 0 and (run['method'] == 6 or run['friction'] == 2):
        run['wave_height'] = 1.0
    return run


def number(cell):
    """A CSV cell as a float: an empty cell (a quantity the run does not
    compute) is NaN."""
    return math.nan if cell == '' else float(cell)


def close(got, want, rel=1e-9):
    if math.isnan(want):
        return math.isnan(got)
    if want == 0:
        return got == 0
    return abs(got - want) <= rel * abs(want)


def hand_case():
    """The transcription on a case worked by hand: 0.8 m/s 1 m above a flat
    bed of 0.25 mm quartz in 10 m of sea water, U_rms = 0.3 m/s.
      ks = 6.25e-4 m, z0 = 2.083333e-5 m, ln(h/z0) = 13.08154, ln(Z/z0) = 10.77896,
      U-bar = 0.8 * 12.08154 / 10.77896 = 0.8966762 m/s
      C_D = (0.40 / (ln(10/0.006) - 1))^2 = (0.40 / 6.418581)^2 = 0.003883667
      U_cr = 0.19 * 0.00025^0.1 * log10(40/0.0005) = 0.4064597 m/s
      U_e = sqrt(0.8966762^2 + (0.018/0.003883667) * 0.09) = 1.105061 m/s
      A_sb = 1.171687e-4, A_ss = 8.582210e-4 (s = 2.585366, D* = 5.325902)
      q = 9.753897e-4 * 0.8966762 * 0.6986013^2.4 = 9.753897e-4 * 0.8966762 * 0.4228151
        = 3.697978e-4 m3/s/m; mass 2650 q = 0.9799641 kg/s/m"""
    e = svr.estimate(10, 0.8, 1, 0, 0.00025, 0, 2650, 1025, 0.3 * math.sqrt(2))
    problems = []
    for key, want in (('reference_mean_current', 0.8966762), ('threshold_velocity', 0.4064597),
                      ('stirring_velocity', 1.105061), ('reference_volume_rate', 3.697978e-4),
                      ('reference_rate', 0.9799641)):
        if not close(e[key], want, 1e-6):
            problems.append('hand case: %s = %r, by hand %r' % (key, e[key], want))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('shoalrun')
    ap.add_argument('--runs', type=int, default=400)
    ap.add_argument('--seed', type=int, default=24)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    runs = [random_run(rng, i + 1) for i in range(args.runs)]
    fails = hand_case()
    kinds = {'estimate': 0, 'zero': 0, 'none': 0, 'in_range': 0, 'not_computed': 0}
    with tempfile.TemporaryDirectory(prefix='shoalrun_reference_') as work:
        src = os.path.join(work, 'runs.csv')
        with open(src, 'w', newline='') as f:
            w = csv.writer(f)
            w.writerow(INPUTS)
            for r in runs:
                w.writerow([repr(r[k]) if isinstance(r[k], float) else r[k] for k in INPUTS])
        out = os.path.join(work, 'out.csv')
        # exit status 2: some run was rejected or could not be computed
        p = subprocess.run([args.shoalrun, 'run', src, '-q', '-o', out], timeout=300)
        if p.returncode not in (0, 2):
            print('shoalrun run: exit status %d' % p.returncode)
            return 1
        with open(out, newline='') as f:
            rows = list(csv.DictReader(f))
    if len(rows) != len(runs):
        print('%d rows for %d runs' % (len(rows), len(runs)))
        return 1
    for run, row in zip(runs, rows):
        where = 'run %d' % run['run_number']
        if row['status'] != 'computed':
            kinds['not_computed'] += 1
            if any(row[k] != '' for k in NUMBERS + ['rate_to_reference']):
                fails.append('%s (%s): reference cells not empty' % (where, row['status']))
            continue
        want = svr.estimate(run['depth'], run['current_speed'], run['current_height'],
                            run['current_direction'], run['grain_size'], run['roughness_height'],
                            run['sediment_density'], run['water_density'],
                            # no wave motion at the bed: NaN, an orbital velocity of 0
                            0.0 if row['orbital_velocity'] == '' else float(row['orbital_velocity']))
        if want is None:
            kinds['none'] += 1
            for k in NUMBERS + ['rate_to_reference']:
                if not math.isnan(number(row[k])):
                    fails.append('%s: %s = %s where the run has no estimate' % (where, k, row[k]))
            if row['reference_in_range'] != '0':
                fails.append('%s: in range without an estimate' % where)
            continue
        kinds['zero' if want['reference_rate'] == 0 else 'estimate'] += 1
        kinds['in_range'] += want['reference_in_range']
        for k in NUMBERS:
            if not close(number(row[k]), want[k]):
                fails.append('%s: %s = %s, transcription %r' % (where, k, row[k], want[k]))
        if row['reference_in_range'] != ('1' if want['reference_in_range'] else '0'):
            fails.append('%s: reference_in_range %s, transcription %s'
                         % (where, row['reference_in_range'], want['reference_in_range']))
        ratio = number(row['rate_to_reference'])
        if want['reference_rate'] == 0:
            if not math.isnan(ratio):
                fails.append('%s: ratio %s to a yardstick of 0' % (where, row['rate_to_reference']))
        elif not close(ratio, float(row['mass_rate']) / want['reference_rate']):
            fails.append('%s: ratio %s, %s / %r' % (where, row['rate_to_reference'],
                                                   row['mass_rate'], want['reference_rate']))
    print('%d runs: %s' % (len(runs), ', '.join('%s %d' % kv for kv in kinds.items())))
    # The random runs must reach every branch, or the comparison proves little.
    for k in ('estimate', 'zero', 'none', 'in_range'):
        if kinds[k] < 10:
            fails.append('only %d runs of kind %s' % (kinds[k], k))
    for f in fails[:40]:
        print(f)
    return 1 if fails else 0


if __name__ == '__main__':
    sys.exit(main())
