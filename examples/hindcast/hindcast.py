#!/usr/bin/env python3
"""A year of hourly sediment transport at a shelf site, by several methods.

    PYTHONPATH=build/python python3 examples/hindcast/hindcast.py [--out out/hindcast]

THE CONDITIONS ARE SYNTHETIC: made up here from a plausible wave climate and
tide, not measured or modelled at any real place. They stand in for a
hindcast a user would read from a file (pd.read_csv, xr.open_dataset).

The site: 25 m of water (plus the tide) on a sandy shelf, median grain
0.25 mm. Waves: a seasonal climate (higher in winter) with storms lasting a
day or two, the period growing with the height (wave steepness of swell and
wind sea), travelling mostly towards the north-east. Current at 1 m above
the bed: a rectilinear tide along 70/250 degrees true, the principal lunar
and solar semidiurnal constituents beating into a spring-neap cycle of 14.77
days, and a weak residual drift.

Writes into --out:
  hourly.csv           every hour: the conditions and, per method, status,
                       mass_rate (kg/s/m) and direction (degrees true)
  annual_net.csv       per method: the annual net transport vector (east,
                       north, magnitude in kg/m per year, direction towards)
                       and the gross transport
  transport_rose.png   per method, the mass transported in a year by
                       direction sector
  exceedance.png       per method, the share of the hours in which the
                       transport rate exceeds a value
"""
import argparse
import contextlib
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

import shoalrun  # noqa: E402

METHODS = {1: "Engelund-Hansen", 2: "Einstein-Brown", 3: "Bagnold", 4: "Yalin", 5: "Ackers-White"}


@contextlib.contextmanager
def written_whole(path):
    """A name beside `path` to write the file to, renamed over `path` when the
    block ends and removed if it ends with an error or Ctrl-C: a file is
    never left half written, and an earlier one stays until the new one is
    complete. (The name keeps the extension, from which writers such as
    savefig take the format.)"""
    folder, base = os.path.split(path)
    stem, ext = os.path.splitext(base)
    temporary = os.path.join(folder, f".{stem}.{os.getpid()}.part{ext}")
    try:
        yield temporary
        os.replace(temporary, path)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.remove(temporary)
        raise


def synthetic_year(seed=2024):
    """One year of hourly conditions (synthetic, see the module's text)."""
    g = np.random.default_rng(seed)
    time = pd.date_range("2023-01-01", periods=8760, freq="H", name="time")
    hours = np.arange(8760.0)
    day = hours / 24.0

    # Tide: M2 (12.42 h) and S2 (12.00 h) beat with a period of 14.77 days.
    m2, s2 = 2 * np.pi / 12.4206, 2 * np.pi / 12.0
    elevation = 1.4 * np.cos(m2 * hours) + 0.45 * np.cos(s2 * hours + 0.6)
    along = 0.55 * np.cos(m2 * hours - 0.3) + 0.18 * np.cos(s2 * hours + 0.3)  # m/s at 1 m
    across = 0.06 * np.sin(m2 * hours - 0.3)
    axis = np.radians(70.0)
    drift_east, drift_north = 0.03, 0.01
    east = along * np.sin(axis) + across * np.cos(axis) + drift_east
    north = along * np.cos(axis) - across * np.sin(axis) + drift_north
    speed = np.hypot(east, north)
    current_direction = np.degrees(np.arctan2(east, north)) % 360

    # Waves: log Hs an AR(1) process about a seasonal mean (stormy winters).
    seasonal = np.log(1.1) + 0.45 * np.cos(2 * np.pi * (day - 15) / 365.25)
    noise = np.empty(8760)
    noise[0] = 0.0
    phi = np.exp(-1 / 30.0)  # a storm's memory of about 30 hours
    shocks = g.normal(0, 0.5 * np.sqrt(1 - phi ** 2), 8760)
    for i in range(1, 8760):
        noise[i] = phi * noise[i - 1] + shocks[i]
    height = np.clip(np.exp(seasonal + noise), 0.15, 8.0)
    period = np.clip(4.2 * np.sqrt(height) + 2.0 + g.normal(0, 0.6, 8760), 3.0, 17.0)
    wave_direction = (45.0 + 25.0 * np.sin(2 * np.pi * day / 9.3) + g.normal(0, 12, 8760)) % 360

    return pd.DataFrame({
        "depth": 25.0 + elevation,
        "current_speed": speed,
        "current_height": 1.0,
        "current_direction": current_direction,
        "wave_height": height,
        "wave_period": period,
        "wave_direction": wave_direction,
        "grain_size": 0.25e-3,
        "friction": 1,
    }, index=time)


def annual_vector(rate, direction):
    """The net transport of a year of hourly rates (kg/s/m, degrees true
    towards): east and north components and the gross, in kg/m."""
    rate = np.nan_to_num(rate)
    d = np.radians(np.nan_to_num(direction))
    east = float((rate * np.sin(d)).sum() * 3600)
    north = float((rate * np.cos(d)).sum() * 3600)
    return east, north, float(np.abs(rate).sum() * 3600)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default="out/hindcast")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    conditions = synthetic_year()
    hourly = conditions.copy()
    summary = []
    for method, name in METHODS.items():
        res = shoalrun.compute(conditions, method=method, errors="flag",
                               results=["mass_rate", "direction", "warning_codes"])
        hourly[f"status_{method}"] = res["status"]
        hourly[f"mass_rate_{method}"] = res["mass_rate"]
        hourly[f"direction_{method}"] = res["direction"]
        east, north, gross = annual_vector(res["mass_rate"].to_numpy(), res["direction"].to_numpy())
        summary.append({
            "method": method, "name": name,
            "hours_computed": int((res["status"] == "computed").sum()),
            "net_east_kg_per_m": east, "net_north_kg_per_m": north,
            "net_magnitude_kg_per_m": float(np.hypot(east, north)),
            "net_direction_deg_true": float(np.degrees(np.arctan2(east, north)) % 360),
            "gross_kg_per_m": gross,
        })
    summary = pd.DataFrame(summary).set_index("method")
    with written_whole(os.path.join(args.out, "hourly.csv")) as path:
        hourly.to_csv(path, float_format="%.9g")
    with written_whole(os.path.join(args.out, "annual_net.csv")) as path:
        summary.to_csv(path, float_format="%.6g")

    # Transport rose: mass moved in each of 16 direction sectors.
    sectors = 16
    width = 2 * np.pi / sectors
    fig, axes = plt.subplots(1, len(METHODS), subplot_kw={"projection": "polar"},
                             figsize=(4 * len(METHODS), 4.6))
    for ax, (method, name) in zip(axes, METHODS.items()):
        rate = np.nan_to_num(hourly[f"mass_rate_{method}"].to_numpy())
        d = np.radians(np.nan_to_num(hourly[f"direction_{method}"].to_numpy())) % (2 * np.pi)
        k = np.floor((d + width / 2) / width).astype(int) % sectors
        mass = np.bincount(k, weights=np.abs(rate) * 3600, minlength=sectors) / 1000.0  # t/m
        ax.bar(np.arange(sectors) * width, mass, width=width * 0.9, color="tab:blue", edgecolor="k")
        ax.set_theta_zero_location("N")
        ax.set_theta_direction(-1)
        ax.set_title(f"{name}\n(t/m per year, towards)", fontsize=10)
    fig.suptitle("Transport rose, SYNTHETIC one-year hourly series, 25 m, D50 0.25 mm")
    fig.tight_layout()
    with written_whole(os.path.join(args.out, "transport_rose.png")) as path:
        fig.savefig(path, dpi=110)
    plt.close(fig)

    # Exceedance: share of the hours with a rate above each value.
    fig, ax = plt.subplots(figsize=(7, 4.5))
    for method, name in METHODS.items():
        rate = np.sort(np.abs(hourly[f"mass_rate_{method}"].dropna().to_numpy()))[::-1]
        share = np.arange(1, rate.size + 1) / rate.size * 100
        positive = rate > 0
        ax.loglog(rate[positive], share[positive], label=name)
    ax.set_xlim(left=1e-6)
    ax.set_xlabel("transport rate (kg/s/m)")
    ax.set_ylabel("hours exceeding (%)")
    ax.set_title("Exceedance of the transport rate, SYNTHETIC one-year hourly series")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    with written_whole(os.path.join(args.out, "exceedance.png")) as path:
        fig.savefig(path, dpi=110)
    plt.close(fig)

    print("SYNTHETIC conditions: one year, hourly, 25 m, D50 0.25 mm")
    print(summary[["name", "hours_computed", "net_magnitude_kg_per_m", "net_direction_deg_true",
                   "gross_kg_per_m"]].to_string(float_format=lambda v: f"{v:,.1f}"))
    print(f"written: {', '.join(sorted(os.listdir(args.out)))} in {args.out}")


if __name__ == "__main__":
    main()
