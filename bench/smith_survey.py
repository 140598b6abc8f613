#!/usr/bin/python3
"""A survey of the Smith suspended-load method (IP1 = 6) over physically
plausible runs, and its comparison with the Soulsby-van Rijn total-load
formula's suspended part (Soulsby 1997, section 9.4).

    smith_survey.py corpus [--runs N] [--seed S] > INDATA
    smith_survey.py survey INDATA DIR [DIR ...]

`corpus` writes runs of waves and a current together (the method needs both),
the same bytes for the same arguments:

- depth 1 to 30 m, current 0.1 to 1.6 m/s measured at 0.5, 1 or 2 m above
  the bed, wave height 0.2 m to 0.55 times the depth (up to 4 m), period 4 to
  14 s;
- grain size log-uniform from 0.04 to 2 mm (silt, fine to coarse sand),
  quartz (2650 kg/m3) in sea water (1025 kg/m3), the whole bed of that size
  (F = 1), roughness height 0 or 0.5 to 5 cm;
- three kinds of flow in equal shares: waves along the current, waves
  against it (180 degrees) and waves across it at 20 to 70 degrees;
- either friction method (IP2 = 1 Grant-Madsen, 2 Smith boundary layer).

`survey` reads the SEDOUT and OUTDATA that SHRBATCH wrote for that INDATA in
each DIR, and prints for each: the runs with a non-zero rate, negative rates
(against the wave and current direction), rates that overflow the table's
SEDM field (asterisks), |SEDM| >= 1000 kg/s/m, zero rates, and the median
ratio of the Smith rate to the Soulsby-van Rijn suspended load over the runs
inside that formula's range (depth 1-20 m, depth-mean current 0.5-5 m/s,
D50 0.1-2 mm) where it is non-zero, with the co-directional runs apart.
"""
import argparse
import math
import os
import re
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from gen_indata import Stream, fmt  # noqa: E402

G = 9.81


def corpus(runs, seed):
    g = Stream(seed)
    out = [" #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2"]
    for irun in range(1, runs + 1):
        kind = ("along", "against", "across")[(irun - 1) % 3]
        depth = g.uniform(1, 30)
        u = g.uniform(0.1, 1.6)
        z = g.pick([0.5, 1.0, 2.0])
        if z >= depth:
            z = 0.5
        cdir = g.uniform(0, 360)
        wht = g.uniform(0.2, min(4.0, 0.55 * depth))
        per = g.uniform(4, 14)
        if kind == "along":
            wdir = cdir
        elif kind == "against":
            wdir = (cdir + 180) % 360
        else:
            wdir = (cdir + g.pick([-1, 1]) * g.uniform(20, 70)) % 360
        d50 = 0.00004 * math.exp(g.uniform(0, math.log(50)))
        rh = 0.0 if g.chance(0.5) else g.uniform(0.005, 0.05)
        ip2 = g.pick([1, 2])
        out.append(" ".join([str(irun % 1000 or 1000), fmt(depth, 2), fmt(u, 3), fmt(z, 2),
                             fmt(cdir, 1), fmt(wht, 2), fmt(per, 2), fmt(wdir, 1), fmt(d50, 7),
                             fmt(rh, 4), "1", "2650", "1025", "6", str(ip2)]))
    return "\n".join(out) + "\n"


# -- Soulsby-van Rijn --------------------------------------------------------

def wavenumber(per, depth):
    """Linear dispersion w^2 = g k tanh(k h), by Newton from deep water."""
    w = 2 * math.pi / per
    k = w * w / G
    for _ in range(100):
        f = w * w - G * k * math.tanh(k * depth)
        df = -G * math.tanh(k * depth) - G * k * depth / math.cosh(k * depth) ** 2
        step = f / df
        k -= step
        if abs(step) < 1e-14 * k:
            break
    return k


def soulsby_van_rijn_suspended(depth, ubar, wht, per, d50, rhos=2650.0, rhow=1025.0, nu=1.36e-6):
    """Suspended part of the Soulsby-van Rijn formula (m3/s per metre):
    q_s = A_ss Ubar [(Ubar^2 + 0.018 Urms^2 / C_D)^0.5 - U_cr]^2.4, bed
    slope 0, D90 taken as 2 D50, z0 = 6 mm in the drag coefficient; 0 below
    the threshold."""
    s = rhos / rhow
    dstar = d50 * (G * (s - 1) / nu ** 2) ** (1 / 3)
    a_ss = 0.012 * d50 * dstar ** -0.6 / ((s - 1) * G * d50) ** 1.2
    d90 = 2 * d50
    if d50 <= 0.0005:
        ucr = 0.19 * d50 ** 0.1 * math.log10(4 * depth / d90)
    else:
        ucr = 8.5 * d50 ** 0.6 * math.log10(4 * depth / d90)
    cd = (0.40 / (math.log(depth / 0.006) - 1)) ** 2
    k = wavenumber(per, depth)
    uw = math.pi * wht / (per * math.sinh(k * depth))
    urms = uw / math.sqrt(2)
    excess = math.sqrt(ubar ** 2 + 0.018 / cd * urms ** 2) - ucr
    if excess <= 0:
        return 0.0
    return a_ss * ubar * excess ** 2.4


def depth_mean(u, z, depth, z0=0.006):
    """Depth-mean speed of a logarithmic profile (roughness length z0)
    through the speed u measured at z."""
    return u * (math.log(depth / z0) - 1) / math.log(z / z0)


# -- survey ---------------------------------------------------------------

def read_runs(indata):
    runs = []
    with open(indata) as fh:
        next(fh)
        for line in fh:
            v = line.split()
            if len(v) >= 15:
                runs.append(dict(depth=float(v[1]), u=float(v[2]), z=float(v[3]),
                                 dir=float(v[4]), wht=float(v[5]), per=float(v[6]),
                                 wdir=float(v[7]), d50=float(v[8]), ip2=int(v[14])))
    return runs


def read_results(folder):
    """(SEDM field text of SEDOUT, SEDM from the report in kg/s/m) per run."""
    with open(os.path.join(folder, "SEDOUT")) as fh:
        rows = fh.read().splitlines()[1:]
    fields = [row[60:71] for row in rows]
    with open(os.path.join(folder, "OUTDATA")) as fh:
        text = fh.read().splitlines()
    kg = []
    for i, line in enumerate(text):
        if "TIME-AVERAGED NET SEDIMENT TRANSPORT" in line:
            kg.append(float(text[i + 1].split()[0]))
    return fields, kg


def angle(a, b):
    d = abs(a - b) % 360
    return min(d, 360 - d)


def survey(indata, folders):
    runs = read_runs(indata)
    for folder in folders:
        fields, kg = read_results(folder)
        assert len(fields) == len(kg) == len(runs), (folder, len(fields), len(kg), len(runs))
        along = [angle(r["dir"], r["wdir"]) < 1e-9 for r in runs]
        nonzero = [i for i, v in enumerate(kg) if v != 0]
        neg = [i for i in nonzero if kg[i] < 0]
        over = [i for i, f in enumerate(fields) if "*" in f]
        big = [i for i in nonzero if abs(kg[i]) >= 1000]
        zero = [i for i, v in enumerate(kg) if v == 0]
        ratios, ratios_along = [], []
        for i, r in enumerate(runs):
            ubar = depth_mean(r["u"], r["z"], r["depth"])
            if not (1 <= r["depth"] <= 20 and 0.5 <= ubar <= 5 and 0.0001 <= r["d50"] <= 0.002):
                continue
            q = soulsby_van_rijn_suspended(r["depth"], ubar, r["wht"], r["per"], r["d50"])
            if q > 0:
                ratio = kg[i] / 2650 / q
                ratios.append(ratio)
                if along[i]:
                    ratios_along.append(ratio)
        print("%s: %d runs (%d with waves along the current)" % (folder, len(runs), sum(along)))
        print("  non-zero %d (along %d), negative %d (along %d), SEDM field overflow %d,"
              " |SEDM| >= 1000 kg/s/m %d, zero %d" % (
                  len(nonzero), sum(along[i] for i in nonzero), len(neg),
                  sum(along[i] for i in neg), len(over), len(big), len(zero)))
        silt_over = sum(runs[i]["d50"] < 0.0000625 for i in over)
        print("  overflow runs with silt (D50 < 0.0625 mm): %d" % silt_over)
        if ratios:
            def med(xs):
                return statistics.median(xs) if xs else float("nan")
            nz = [x for x in ratios if x != 0]
            print("  ratio to Soulsby-van Rijn suspended load, %d runs in its range: median %.3g"
                  " (quartiles %.3g .. %.3g); along the current: %d runs, median %.3g;"
                  " the %d runs with a non-zero Smith rate: median %.3g, median of |ratio| %.3g" % (
                      len(ratios), med(ratios), *statistics.quantiles(ratios, n=4)[::2],
                      len(ratios_along), med(ratios_along), len(nz), med(nz),
                      med([abs(x) for x in nz])))
        if neg:
            print("  negative rates (run, kg/s/m): " + ", ".join(
                "%d %.4g" % (i + 1, kg[i]) for i in neg[:12]) + (" ..." if len(neg) > 12 else ""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    c = sub.add_parser("corpus")
    c.add_argument("--runs", type=int, default=3000)
    c.add_argument("--seed", type=int, default=13)
    s = sub.add_parser("survey")
    s.add_argument("indata")
    s.add_argument("folders", nargs="+")
    a = ap.parse_args()
    if a.cmd == "corpus":
        sys.stdout.write(corpus(a.runs, a.seed))
    else:
        survey(a.indata, a.folders)


if __name__ == "__main__":
    main()
