#!/usr/bin/env python3
"""How often transport rates go beyond what the flow can carry, before and
after a change of the model: one corpus of plausible shelf conditions, run
once with each transport method by two SHRBATCH builds.

    transport_limits.py OLD_SHRBATCH NEW_SHRBATCH [--runs 10000] [--seed 18]
                        [--keep DIR]

The corpus (the same conditions for every method, fixed by the seed):
  flow      current alone, waves alone or waves and a current, a third each
  D         water depth, log-uniform 2 to 50 m
  U, Z      current 0.05 to 1.5 m/s (uniform) measured at Z = 1 m, so that
            U100 = U; 0 for waves alone
  DIR       current direction, uniform 0 to 360 degrees
  WHT, PER  wave height uniform 0.2 m to min(5 m, 0.4 D), period uniform
            4 to 14 s (0 for a current alone)
  WDIR      wave direction, uniform 0 to 360 degrees
            (waves in water deeper than half their deep-water wavelength do
            not reach the bed: such runs count as currents alone, or as no
            flow at all)
  D50       grain size, log-uniform 0.05 to 2 mm (the Ackers-White method
            stops the program for DGR <= 1, at about 0.047 mm)
  RH        0 (the model's own ripple roughness) for half the runs, else
            uniform 0.005 to 0.05 m
  F, RHOS, RHOW  1, 2650 kg/m3, 1025 kg/m3
  IP2       1 or 2 with waves and a current, 1 otherwise

Figures printed, for each build:
  - method 3 with waves: runs whose efficiency factor 0.005 e^(0.7 EST)
    exceeds 1 (from the console lines "rk=" of the old build), the highest
    EST, and the runs whose table line or report changed;
  - method 3: SEDOUT lines with asterisks; runs that move more sediment than
    water, SEDV > U100 D (the volume rate above the water discharge);
  - the median ratio of wave-and-current Bagnold rates to the total load of
    Soulsby - van Rijn (Soulsby 1997, eq. 136, below), with 10 % and 90 %;
  - runs whose rate is changed to 0 (methods 3 and 4 under a current alone);
  - per method, runs with SEDV > 0.635 U100 D and capacity warnings written.

Soulsby - van Rijn total load (Soulsby 1997, Dynamics of marine sands,
eq. 136), flat bed, tan(beta) = 0:
  q = A_s U (sqrt(U^2 + 0.018 / C_D U_rms^2) - U_cr)^2.4   (0 when negative)
  A_s = A_sb + A_ss, A_sb = 0.005 h (d50/h)^1.2 / ((s-1) g d50)^1.2,
  A_ss = 0.012 d50 D*^-0.6 / ((s-1) g d50)^1.2,
  C_D = (0.40 / (ln(h/z0) - 1))^2 with z0 = 0.006 m,
  U_cr = 0.19 d50^0.1 log10(4h/d90) for d50 <= 0.5 mm, 8.5 d50^0.6
  log10(4h/d90) above, d90 = 2 d50 (assumed), U the depth-averaged current
  from U at 1 m by the logarithmic profile with the same z0, U_rms = U_w/sqrt 2
  with U_w the linear-theory orbital velocity amplitude. Only grains in the
  formula's range 0.1 to 2 mm enter the ratio.
"""
import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import tempfile

G = 9.81
NU = 0.0013 / 1025.0


class Stream:
    """xorshift64*: the same sequence for the same seed on every machine."""

    def __init__(self, seed):
        self.s = (seed * 0x9E3779B97F4A7C15 + 0x2545F4914F6CDD1D) & ((1 << 64) - 1) or 1

    def next(self):
        s = self.s
        s ^= s >> 12
        s ^= (s << 25) & ((1 << 64) - 1)
        s ^= s >> 27
        self.s = s
        return (s * 0x2545F4914F6CDD1D) & ((1 << 64) - 1)

    def uniform(self, lo, hi):
        return lo + (hi - lo) * (self.next() >> 11) / float(1 << 53)

    def loguniform(self, lo, hi):
        return math.exp(self.uniform(math.log(lo), math.log(hi)))


def corpus(runs, seed):
    g = Stream(seed)
    out = []
    for i in range(runs):
        flow = ("current", "waves", "combined")[g.next() % 3]
        d = g.loguniform(2, 50)
        u = g.uniform(0.05, 1.5) if flow != "waves" else 0.0
        cdir = g.uniform(0, 360)
        if flow == "current":
            wht = per = wdir = 0.0
        else:
            wht = g.uniform(0.2, min(5.0, 0.4 * d))
            per = g.uniform(4, 14)
            wdir = g.uniform(0, 360)
        d50 = g.loguniform(0.00005, 0.002)
        rh = 0.0 if g.next() % 2 else g.uniform(0.005, 0.05)
        ip2 = 1 + g.next() % 2 if flow == "combined" else 1
        # The kind of flow the model computes: waves in water deeper than
        # half their deep-water length do not reach the bed.
        if flow == "combined" and round(d, 2) / (G * round(per, 2) ** 2 / (2 * math.pi)) > 0.5:
            flow = "current"
        elif flow == "waves" and round(d, 2) / (G * round(per, 2) ** 2 / (2 * math.pi)) > 0.5:
            flow = "none"
        out.append(dict(flow=flow, D=round(d, 2), U=round(u, 3), DIR=round(cdir, 1),
                        WHT=round(wht, 2), PER=round(per, 2), WDIR=round(wdir, 1),
                        D50=round(d50, 7), RH=round(rh, 4), IP2=ip2, IRUN=i % 999 + 1))
    return out


def included(runs, method):
    """The runs a method is given: the Smith method is not given currents
    alone (the program refuses them), every other method every run."""
    return [i for i, r in enumerate(runs) if method != 6 or r["flow"] != "current"]


def indata(runs, method):
    lines = [" #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2"]
    for r in (runs[i] for i in included(runs, method)):
        lines.append("%d %.2f %.3f 1 %.1f %.2f %.2f %.1f %.7f %.4f 1 2650 1025 %d %d" % (
            r["IRUN"], r["D"], r["U"], r["DIR"], r["WHT"], r["PER"], r["WDIR"], r["D50"],
            r["RH"], method, r["IP2"]))
    return "\n".join(lines) + "\n"


RATE = re.compile(r"TIME-AVERAGED NET SEDIMENT TRANSPORT =(.{12}) M\*\*3/S/M")


def number(text):
    t = text.strip()
    if "*" in t:
        return math.inf
    if "E" not in t:
        t = re.sub(r"(\d)([+-]\d{3})$", r"\1E\2", t)  # E editing of a three-digit exponent
    return float(t)


def run(exe, folder, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "INDATA"), "w") as fh:
        fh.write(text)
    with open(os.path.join(folder, "CONSOLE"), "w") as con:
        status = subprocess.run([exe], cwd=folder, stdout=con).returncode
    outdata = open(os.path.join(folder, "OUTDATA")).read()
    sedout = open(os.path.join(folder, "SEDOUT")).read().splitlines()[1:]
    console = open(os.path.join(folder, "CONSOLE")).read()
    rates = [number(m.group(1)) for m in RATE.finditer(outdata)]
    return dict(status=status, rates=rates, sedout=sedout, console=console, outdata=outdata)


def wavenumber(per, h):
    w = 2 * math.pi / per
    k = w * w / G
    for _ in range(100):
        f = G * k * math.tanh(k * h) - w * w
        df = G * math.tanh(k * h) + G * k * h / math.cosh(k * h) ** 2
        k -= f / df
    return k


def soulsby_van_rijn(r):
    h, d50 = r["D"], r["D50"]
    if not 0.0001 <= d50 <= 0.002:
        return None
    s = 2650.0 / 1025.0
    z0 = 0.006
    u = r["U"] * (math.log(h / z0) - 1) / math.log(1 / z0)  # depth average from U at 1 m
    uw = 0.0
    if r["WHT"] > 0:
        k = wavenumber(r["PER"], h)
        uw = math.pi * r["WHT"] / (r["PER"] * math.sinh(k * h))
    urms = uw / math.sqrt(2)
    cd = (0.40 / (math.log(h / z0) - 1)) ** 2
    d90 = 2 * d50
    if d50 <= 0.0005:
        ucr = 0.19 * d50 ** 0.1 * math.log10(4 * h / d90)
    else:
        ucr = 8.5 * d50 ** 0.6 * math.log10(4 * h / d90)
    dstar = d50 * (G * (s - 1) / NU ** 2) ** (1 / 3)
    base = ((s - 1) * G * d50) ** 1.2
    a_s = 0.005 * h * (d50 / h) ** 1.2 / base + 0.012 * d50 * dstar ** -0.6 / base
    excess = math.sqrt(u * u + 0.018 / cd * urms * urms) - ucr
    return a_s * u * excess ** 2.4 if excess > 0 else 0.0


def percentile(v, p):
    v = sorted(v)
    x = (len(v) - 1) * p
    i = int(math.floor(x))
    return v[i] if i + 1 >= len(v) else v[i] + (v[i + 1] - v[i]) * (x - i)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--runs", type=int, default=10000)
    ap.add_argument("--seed", type=int, default=18)
    ap.add_argument("--keep", default="")
    a = ap.parse_args()
    runs = corpus(a.runs, a.seed)
    work = a.keep or tempfile.mkdtemp()
    res = {}
    for m in range(1, 8):
        text = indata(runs, m)
        for name, exe in (("old", a.old), ("new", a.new)):
            res[m, name] = run(os.path.abspath(exe), os.path.join(work, "%s%d" % (name, m)), text)
            r = res[m, name]
            idx = included(runs, m)
            assert r["status"] == 0 and len(r["rates"]) == len(idx) == len(r["sedout"]), \
                (m, name, r["status"], len(r["rates"]), len(r["sedout"]))
            # By run of the corpus; a run not given to the method moves nothing.
            rates, lines = [0.0] * len(runs), [""] * len(runs)
            for k, i in enumerate(idx):
                rates[i], lines[i] = r["rates"][k], r["sedout"][k]
            r["rates"], r["sedout"] = rates, lines
    kinds = {k: sum(1 for r in runs if r["flow"] == k)
             for k in ("current", "waves", "combined", "none")}
    print("corpus: %d runs (%s), seed %d" % (len(runs), ", ".join(
        "%d %s" % (n, k) for k, n in kinds.items()), a.seed))

    # Method 3 with waves.
    old3, new3 = res[3, "old"], res[3, "new"]
    rk = [float(x) for x in re.findall(r"^ rk= +(\S+)", old3["console"], re.M)]
    est = [float(x) for x in re.findall(r"^ est= +(\S+)", old3["console"], re.M)]
    comb = [i for i, r in enumerate(runs) if r["flow"] == "combined"]
    changed = [i for i in comb if old3["sedout"][i] != new3["sedout"][i]]
    # The runs whose report (new build) carries the limit warning: it stands
    # before the run's RESULTS section.
    before = new3["outdata"].split("   RESULTS:")[:-1]
    idx = included(runs, 3)
    warned = {idx[k] for k, text in enumerate(before) if "BAGNOLD EFFICIENCY FACTOR" in text}
    exact = "yes" if warned == set(changed) and len(warned) == sum(1 for x in rk if x > 1) else "no"
    print("method 3 with waves: %d combined runs, %d reach the formula, RK > 1 in %d (%.0f %%), "
          "highest EST %.4g; SEDOUT lines changed %d (exactly those with RK > 1: %s); "
          "limit warnings (new) %d" % (
              len(comb), len(est), sum(1 for x in rk if x > 1),
              100.0 * sum(1 for x in rk if x > 1) / len(comb), max(est), len(changed), exact,
              new3["console"].count("BAGNOLD EFFICIENCY FACTOR")))
    for name in ("old", "new"):
        r3 = res[3, name]
        stars = sum(1 for l in r3["sedout"] if "*" in l)
        water = sum(1 for i, r in enumerate(runs) if r["U"] > 0 and r3["rates"][i] > r["U"] * r["D"])
        print("method 3 %s: SEDOUT lines with asterisks %d, SEDV > U100 D in %d runs (%d with waves)" % (
            name, stars, water, sum(1 for i in comb if r3["rates"][i] > runs[i]["U"] * runs[i]["D"])))
        ratios = []
        for i in comb:
            q = soulsby_van_rijn(runs[i])
            if q and q > 0 and r3["rates"][i] > 0 and math.isfinite(r3["rates"][i]):
                ratios.append(r3["rates"][i] / q)
        print("method 3 %s: Bagnold / Soulsby-van Rijn over %d combined runs: median %.3g, "
              "10 %% %.3g, 90 %% %.3g" % (name, len(ratios), statistics.median(ratios),
                                           percentile(ratios, 0.1), percentile(ratios, 0.9)))
    for m, label in ((3, "Bagnold"), (4, "Yalin")):
        o, n = res[m, "old"], res[m, "new"]
        cur = [i for i, r in enumerate(runs) if r["flow"] == "current"]
        zeroed = [i for i in cur if o["rates"][i] != 0 and n["rates"][i] == 0]
        neg = sum(1 for i in zeroed if o["rates"][i] < 0)
        other = sum(1 for i in cur if o["sedout"][i] != n["sedout"][i]) - len(zeroed)
        d50s = [runs[i]["D50"] * 1000 for i in zeroed]
        print("method %d (%s) current alone: %d runs changed to 0 (%d were negative), D50 %s mm; "
              "other current-alone runs changed %d" % (
                  m, label, len(zeroed), neg,
                  "%.3f-%.3f" % (min(d50s), max(d50s)) if d50s else "-", other))
    print("capacity check, SEDV > 0.635 U100 D (old / new), and warnings written (new):")
    for m in range(1, 8):
        counts = []
        for name in ("old", "new"):
            rr = res[m, name]["rates"]
            counts.append(sum(1 for i, r in enumerate(runs)
                              if r["U"] > 0 and rr[i] > 0.635 * r["U"] * r["D"]))
        warned = res[m, "new"]["console"].count("IS MORE THAN THE FLOW CAN CARRY")
        unchanged = sum(1 for i in range(len(runs))
                        if res[m, "old"]["sedout"][i] != res[m, "new"]["sedout"][i])
        print("  method %d: %d / %d, warnings %d; SEDOUT lines changed %d" % (
            m, counts[0], counts[1], warned, unchanged))
    if not a.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
