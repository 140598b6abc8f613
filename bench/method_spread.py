#!/usr/bin/env python3
"""The spread of the transport methods against the yardstick on one
synthetic year at a shelf site: every hour computed with every method that
applies (shoalrun.compute(methods="all")), each method's rate held against
the Soulsby-van Rijn total load of the same hour.

The year (fixed seed, so the same numbers on every machine): 8760 hours at
a site of 25 m mean depth on 0.25 mm quartz sand, flat bed; waves as the
significant height Hs and peak period Tp of a sea that is rougher in winter
(a seasonal log-normal Hs with storms that build and decay over a day or
two, Tp growing with Hs), travelling mostly towards the coast (60 degrees)
and spread about it; the tide a rectilinear M2 and S2 current along
30/210 degrees (0.55 and 0.18 m/s 2 m above the bed: spring and neap), the
tidal rise and fall of the water (1.2 m) in the depth, and a residual
current that the wind drives in storms (up to 0.25 m/s towards 100
degrees) on a steady 0.05 m/s drift. The current is given 2 m above the
bed; the wave of each run is the sea's Hs and Tp, so that the orbital
velocity at the bed is the significant one and the yardstick's
U_rms = UB / sqrt(2) that of the sea.

    method_spread.py [--depth M] [--hours N] [--seed N] [--csv FILE]

(--depth: the mean depth, 25 m by default; the yardstick's stated range
ends at 20 m, so --depth 15 gives a year within it.)

Prints, for each method, over the hours whose yardstick is above 0: the
median and the 10 % and 90 % points of rate_to_reference, the share of
hours in which the method moves sediment, and the year's total transport
(tonnes per metre of seabed width, magnitudes) against the yardstick's;
then the same over the hours within the yardstick's range. --csv writes
the hourly rows (every method) for a closer look.
"""
import argparse
import math
import sys

import numpy as np
import pandas as pd

import shoalrun

NAMES = {1: "Engelund-Hansen", 2: "Einstein-Brown", 3: "Bagnold", 4: "Yalin",
         5: "Ackers-White", 6: "Smith suspended load"}


def synthetic_year(hours, seed, depth=25.0):
    g = np.random.default_rng(seed)
    t = np.arange(hours, dtype=float)  # hours from 1 January
    day = t / 24.0
    # Sea state: log Hs an AR(1) process (a storm lasts about a day and a
    # half) about a seasonal mean (1.6 m in January, 0.8 m in July).
    mean_log = np.log(1.2) + 0.35 * np.cos(2 * np.pi * (day - 15) / 365.25)
    phi = math.exp(-1 / 36.0)
    noise = np.empty(hours)
    noise[0] = 0.0
    shocks = g.normal(0, 0.55 * math.sqrt(1 - phi * phi), hours)
    for k in range(1, hours):
        noise[k] = phi * noise[k - 1] + shocks[k]
    hs = np.exp(mean_log + noise)
    tp = np.clip(3.6 * np.sqrt(hs) + 2.5 + g.normal(0, 0.7, hours), 3.0, 18.0)
    wave_dir = 60 + g.normal(0, 25, hours)
    # Tide: M2 and S2 along 30/210 degrees, the water level with them.
    m2 = 2 * np.pi * t / 12.4206
    s2 = 2 * np.pi * t / 12.0
    along = 0.55 * np.cos(m2) + 0.18 * np.cos(s2)
    level = 0.9 * np.sin(m2) + 0.3 * np.sin(s2)
    # Residual: a steady drift and a wind-driven part in storms.
    storm = np.clip((hs - 1.2) / 2.5, 0, 1)
    east = 0.05 + 0.25 * storm * np.sin(np.radians(100))
    north = 0.25 * storm * np.cos(np.radians(100))
    u_east = along * np.sin(np.radians(30)) + east
    u_north = along * np.cos(np.radians(30)) + north
    speed = np.hypot(u_east, u_north)
    direction = np.degrees(np.arctan2(u_east, u_north)) % 360
    return pd.DataFrame({
        "depth": depth + level, "current_speed": speed, "current_height": 2.0,
        "current_direction": direction, "wave_height": hs, "wave_period": tp,
        "wave_direction": wave_dir % 360, "grain_size": 2.5e-4, "roughness_height": 0.0,
        "friction": 1,
    }, index=pd.Index(pd.date_range("2026-01-01", periods=hours, freq="h"), name="time"))


def summary(out, hours_mask=None):
    ref = out.xs(1, level="method")["reference_rate"]
    moving = ref > 0
    if hours_mask is not None:
        moving &= hours_mask
    rows = []
    ref_total = ref[moving].sum() * 3600 / 1000  # t/m over the hours counted
    for m in sorted(set(out.index.get_level_values("method"))):
        o = out.xs(m, level="method")
        computed = o["status"] == "computed"
        use = moving & computed
        ratio = o["rate_to_reference"][use]
        rows.append({
            "method": m, "name": NAMES.get(m, str(m)), "hours": int(use.sum()),
            "median": ratio.median(), "p10": ratio.quantile(0.1), "p90": ratio.quantile(0.9),
            "moves": float((o["mass_rate"][use] > 0).mean()),
            "total_t_per_m": o["mass_rate"][use].sum() * 3600 / 1000,
            "total_to_reference": o["mass_rate"][use].sum() * 3600 / 1000 / ref_total,
        })
    return pd.DataFrame(rows).set_index("method"), ref_total, int(moving.sum())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--depth", type=float, default=25.0)
    ap.add_argument("--hours", type=int, default=8760)
    ap.add_argument("--seed", type=int, default=2026)
    ap.add_argument("--csv")
    args = ap.parse_args()
    year = synthetic_year(args.hours, args.seed, args.depth)
    out = shoalrun.compute(year, methods="all", errors="flag")
    if args.csv:
        out.to_csv(args.csv)
    first = out.xs(1, level="method")
    print("%d hours: Hs median %.2f m (max %.2f), Tp median %.1f s, current 2 m above the bed "
          "median %.2f m/s (max %.2f), depth %.1f-%.1f m" % (
              len(year), year.wave_height.median(), year.wave_height.max(),
              year.wave_period.median(), year.current_speed.median(), year.current_speed.max(),
              year.depth.min(), year.depth.max()))
    print("depth-mean current median %.2f m/s; waves at the bed in %.0f %% of hours; "
          "yardstick above 0 in %.0f %%, in its range in %.0f %%" % (
              first.reference_mean_current.median(), 100 * (first.orbital_velocity > 0).mean(),
              100 * (first.reference_rate > 0).mean(), 100 * first.reference_in_range.mean()))
    statuses = out["status"].value_counts().to_dict()
    print("runs: %s" % ", ".join("%s %d" % kv for kv in statuses.items()))
    pd.set_option("display.width", 160)
    table, total, n = summary(out)
    print("\nall hours with a yardstick above 0 (%d h; yardstick's year: %.1f t/m):" % (n, total))
    print(table.to_string(float_format=lambda v: "%.3g" % v))
    medians = table["median"][table["median"] > 0]
    print("spread of the medians: %.0fx (%s %.3g to %s %.3g)" % (
        medians.max() / medians.min(), table.loc[medians.idxmax(), "name"], medians.max(),
        table.loc[medians.idxmin(), "name"], medians.min()))
    in_range = first["reference_in_range"]
    if in_range.sum() > 0:
        table, total, n = summary(out, in_range)
        print("\nhours within the yardstick's range (%d h; yardstick: %.1f t/m):" % (n, total))
        print(table.to_string(float_format=lambda v: "%.3g" % v))
    return 0


if __name__ == "__main__":
    sys.exit(main())
