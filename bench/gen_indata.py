#!/usr/bin/env python3
"""Writes a large INDATA file of plausible shelf conditions, the same bytes for
the same arguments on every machine (a generator of its own, no library
random numbers).

    gen_indata.py KIND RUNS [--seed N] > INDATA

KIND
  mixed    every transport method (1-7), both friction methods, currents
           alone, waves alone and combined flows; now and then a null value
           (carried over from the previous run) or a repeat count.
  smith    the Smith suspended-load method (IP1 = 6) under waves and a
           current, with either friction method.
  hostile  the mixed runs plus what a batch must get through: null values
           of every field (the roughness height among them, which the
           friction step may have rewritten), lines that cannot be read, runs
           that are rejected, Smith runs without waves, runs split over two
           lines and a slash that ends a run early. Add --stop K for a run
           that cannot be computed (a grain too fine for the Ackers-White
           method) after about K runs; the batch goes on after it.
"""
import argparse
import sys

MASK = (1 << 64) - 1


class Stream:
    """xorshift64* : a small generator whose sequence is fixed by its seed."""

    def __init__(self, seed):
        self.s = (seed * 0x9E3779B97F4A7C15 + 0x2545F4914F6CDD1D) & MASK or 1

    def next(self):
        s = self.s
        s ^= s >> 12
        s ^= (s << 25) & MASK
        s ^= s >> 27
        self.s = s
        return (s * 0x2545F4914F6CDD1D) & MASK

    def uniform(self, lo, hi):
        return lo + (hi - lo) * (self.next() >> 11) / float(1 << 53)

    def pick(self, items):
        return items[self.next() % len(items)]

    def chance(self, p):
        return self.uniform(0, 1) < p


def fmt(v, d):
    return f"{v:.{d}f}"


def run_values(g, irun, kind):
    """The fifteen values of one run as text."""
    if kind == "smith":
        ip1 = 6
        ip2 = g.pick([1, 2])
        flow = "combined"
    else:
        ip1 = g.pick([1, 2, 3, 4, 5, 6, 7])
        flow = g.pick(["current", "waves", "combined", "combined"])
        if ip1 == 6 and flow == "current":
            flow = "combined"  # the suspended-load method needs waves
        ip2 = g.pick([1, 2]) if flow != "current" else 1
    depth = g.uniform(5, 60)
    u = g.uniform(0.05, 1.2) if flow != "waves" else 0.0
    z = g.pick([0.5, 1.0, 1.0, 2.0])
    cdir = g.uniform(0, 360)
    if flow == "current":
        wht, per, wdir = 0.0, 0.0, 0.0
    else:
        wht = g.uniform(0.3, 4.0)
        per = g.uniform(5, 15)
        if ip1 == 6 or ip2 == 2:
            # The Smith method takes waves and current along one line; most
            # runs keep to that, some do not.
            wdir = cdir if g.chance(0.7) else (cdir + g.uniform(-40, 40)) % 360
        else:
            wdir = g.uniform(0, 360)
    if ip1 == 7:
        d50 = g.uniform(0.000004, 0.00003)
    else:
        d50 = g.uniform(0.00012, 0.0012)
    rh = 0.0 if g.chance(0.5) else g.uniform(0.005, 0.08)
    f = g.pick([1.0, 1.0, 0.8, 0.5])
    rhos = g.pick([2650.0, 2650.0, 2700.0])
    rhow = g.pick([1025.0, 1025.0, 1000.0])
    return [str(irun), fmt(depth, 2), fmt(u, 3), fmt(z, 2), fmt(cdir, 1), fmt(wht, 2),
            fmt(per, 2), fmt(wdir, 1), fmt(d50, 6), fmt(rh, 4), fmt(f, 2), fmt(rhos, 1),
            fmt(rhow, 1), str(ip1), str(ip2)]


def with_nulls(g, vals, fields):
    """The run written with commas, the given fields left null."""
    return ",".join("" if k in fields else v for k, v in enumerate(vals))


def line_mixed(g, vals):
    if g.chance(0.02):
        # A null value keeps the previous run's value: the densities, the
        # fraction or the roughness height (which the friction step of the
        # previous run may have replaced).
        return with_nulls(g, vals, {g.pick([9, 10, 11, 12])})
    if g.chance(0.01) and vals[13] == vals[14]:
        # The two method codes as one repeat count ("2*1"): the same values.
        return " ".join(vals[:13]) + " 2*" + vals[13]
    return " ".join(vals)


def hostile_lines(g, irun, vals):
    """One run in a form that tests the batch's handling of INDATA."""
    c = g.uniform(0, 1)
    if c < 0.10:
        # Any field but the grain size, and the method of a cohesive run: a
        # fine cohesive grain under the Ackers-White method is not computed.
        fields = [0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14]
        if vals[13] != "7":
            fields.append(13)
        return [with_nulls(g, vals, {g.pick(fields) for _ in range(1 + g.next() % 3)})]
    if c < 0.16:
        return [with_nulls(g, vals, {9})]  # the roughness height carried over
    if c < 0.19:
        bad = list(vals)
        bad[g.next() % 15] = g.pick(["X", "1.2.3", "--1", "4e", "0x10"])
        return [" ".join(bad)]  # cannot be read: dropped with a warning
    if c < 0.23:
        bad = list(vals)
        k = g.pick([1, 3, 5, 8, 9, 11])
        bad[k] = "-" + bad[k] if bad[k] != "0.0000" else "-0.1"
        return [" ".join(bad)]  # rejected with a message
    if c < 0.26:
        bad = list(vals)
        bad[5] = "0"
        bad[14] = "2"
        return [" ".join(bad)]  # the Smith method without waves
    if c < 0.29:
        return [" ".join(vals[:7]), " ".join(vals[7:])]  # over two lines
    if c < 0.31 and vals[13] != "7":
        # (not after a fine cohesive grain: a carried Ackers-White method
        # could not compute it)
        return [" ".join(vals[:12]) + " /"]  # a slash: the rest carried over
    if c < 0.33:
        return [" ".join(vals) + " 99 extra values"]
    return [" ".join(vals)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("kind", choices=["mixed", "smith", "hostile"])
    ap.add_argument("runs", type=int)
    ap.add_argument("--seed", type=int, default=1992)
    ap.add_argument("--stop", type=int, default=0,
                    help="hostile only: a run that cannot be computed after about this many runs")
    a = ap.parse_args()
    g = Stream(a.seed)
    out = sys.stdout
    out.write(" #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\r\n")
    buf = []
    for i in range(1, a.runs + 1):
        irun = (i - 1) % 999 + 1  # the report shows three digits
        vals = run_values(g, irun, "smith" if a.kind == "smith" else "mixed")
        if a.kind == "hostile":
            if a.stop and i == a.stop:
                # Ackers-White with a grain too fine for it: not computed.
                vals = [str(irun), "10", "0.5", "1", "0", "0", "0", "0", "0.00002", "0", "1",
                        "2650", "1025", "5", "1"]
                buf.append(" ".join(vals))
            else:
                buf.extend(hostile_lines(g, irun, vals))
        else:
            buf.append(line_mixed(g, vals))
        if len(buf) >= 4096:
            out.write("\r\n".join(buf) + "\r\n")
            buf = []
    if buf:
        out.write("\r\n".join(buf) + "\r\n")


if __name__ == "__main__":
    main()
