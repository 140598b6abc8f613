#!/usr/bin/env python3
"""Sediment transport and bed change on a shelf grid, from CF files to maps.

    PYTHONPATH=build/python /usr/bin/python3 examples/shelf_grid/shelf_grid.py [--out out/shelf_grid]

THE CONDITIONS ARE SYNTHETIC: made up here, not measured or modelled at any
real place. They stand in for a hindcast as it arrives: a wave file and a
current file in CF netCDF, written here the way such products give them
(significant height VHM0, peak period VTPK, the direction the waves come
FROM in VMDR; the current as eastward and northward components uo and vo;
the depth as deptho), each with its standard_name and units.

The shelf: 60 x 50 cells of 0.02 degrees (lon) by 0.0125 degrees (lat), about
1.3 x 1.4 km, at 53 degrees north; depth from 8 m near a coast in the west to
40 m offshore, with a sandbank of 10 m in the middle and an island (land).
48 hours of a semidiurnal tide along 40/220 degrees, stronger over the bank,
and waves from the west-south-west growing into a storm on the second day.
Sand of 0.25 mm, Engelund-Hansen total load (method 1), current height 1 m.

The package takes the files without renaming: compute_dataset turns the
directions from into towards and the components into a speed and a
direction, and notes both in the result; bed_change turns the mean net
transport vectors into the rate of bed change by the Exner equation.

Writes into --out:
  waves.nc, currents.nc   the synthetic hindcast (CF)
  transport.nc            the results (CF: status as flags, UDUNITS units),
                          computed chunk by chunk while it is written
  bed_change.nc           the rate of bed change of the 48 hours' mean transport
  transport_map.png       depth and the mean net transport vectors
  bed_change_map.png      erosion and deposition (mm a day)
"""
import argparse
import contextlib
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import xarray as xr  # noqa: E402

import shoalrun  # noqa: E402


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


def synthetic_hindcast(nx=60, ny=50, hours=48):
    lon = 2.0 + 0.02 * np.arange(nx)
    lat = 53.0 + 0.0125 * np.arange(ny)
    time = pd.date_range("2023-11-01", periods=hours, freq="h")
    X, Y = np.meshgrid((lon - lon[0]) / (lon[-1] - lon[0]), (lat - lat[0]) / (lat[-1] - lat[0]))
    bank = np.exp(-(((X - 0.55) / 0.12) ** 2 + ((Y - 0.5) / 0.3) ** 2))
    depth = 8.0 + 32.0 * X ** 0.7 - 24.0 * bank
    island = ((X - 0.2) / 0.06) ** 2 + ((Y - 0.75) / 0.08) ** 2 < 1
    depth = np.where(island, np.nan, np.maximum(depth, 4.0))

    t = np.arange(hours, dtype=float)
    tide = np.cos(2 * np.pi * t / 12.42)
    axis = np.radians(40.0)
    # Stronger where shallower (the same flux through less depth), 0.1 m/s residual eastward.
    amp = 0.6 * np.sqrt(25.0 / np.where(np.isnan(depth), 25.0, depth))
    along = tide[:, None, None] * amp[None]
    uo = along * np.sin(axis) + 0.05
    vo = along * np.cos(axis)
    storm = np.exp(-((t - 34.0) / 8.0) ** 2)
    hs = (0.8 + 2.6 * storm)[:, None, None] * np.ones((1, ny, nx))
    # Waves feel the bank: lower over the shallows.
    hs = hs * (0.75 + 0.25 * np.clip(np.where(np.isnan(depth), 40, depth) / 25.0, 0, 1))[None]
    tp = np.broadcast_to((6.5 + 4.0 * storm)[:, None, None], hs.shape).copy()
    vmdr = np.broadcast_to((245.0 + 10.0 * np.sin(2 * np.pi * t / 30.0))[:, None, None], hs.shape).copy()
    land = np.isnan(depth)
    for a in (uo, vo, hs, tp, vmdr):
        a[:, land] = np.nan

    dims = ("time", "latitude", "longitude")
    coords = {"time": time, "latitude": lat, "longitude": lon}
    waves = xr.Dataset(
        {"VHM0": (dims, hs, {"standard_name": "sea_surface_wave_significant_height", "units": "m"}),
         "VTPK": (dims, tp, {"standard_name": "sea_surface_wave_period_at_variance_spectral_density_maximum",
                             "units": "s"}),
         "VMDR": (dims, vmdr, {"standard_name": "sea_surface_wave_from_direction", "units": "degree"})},
        coords=coords, attrs={"title": "SYNTHETIC waves for the shelf-grid example", "Conventions": "CF-1.8"})
    currents = xr.Dataset(
        {"uo": (dims, uo, {"standard_name": "eastward_sea_water_velocity", "units": "m s-1"}),
         "vo": (dims, vo, {"standard_name": "northward_sea_water_velocity", "units": "m s-1"}),
         "deptho": (("latitude", "longitude"), depth,
                    {"standard_name": "sea_floor_depth_below_sea_surface", "units": "m"})},
        coords=coords, attrs={"title": "SYNTHETIC currents for the shelf-grid example", "Conventions": "CF-1.8"})
    return waves, currents


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default="out/shelf_grid")
    ap.add_argument("--small", action="store_true", help="a 20 x 16 grid of 12 hours (for tests)")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    print("THE CONDITIONS ARE SYNTHETIC (made up for this example, not of any real place)")

    waves, currents = synthetic_hindcast(*((20, 16, 12) if a.small else (60, 50, 48)))
    for data, name in ((waves, "waves.nc"), (currents, "currents.nc")):
        with written_whole(os.path.join(a.out, name)) as path:
            data.to_netcdf(path)

    # The files as a user opens them: lazily, in chunks of 12 hours.
    ds = xr.open_mfdataset([os.path.join(a.out, "waves.nc"), os.path.join(a.out, "currents.nc")],
                           chunks={"time": 12}, combine_attrs="drop_conflicts")
    land = ds.deptho.isnull().compute()
    # Land has no depth (NaN): its runs are rejected with NaN results, so
    # that bed_change takes it as land.
    out = shoalrun.compute_dataset(ds, current_height=1.0, grain_size=2.5e-4, method=1,
                                   errors="flag")
    print("conversions:\n  " + out.attrs["input_conversions"].replace("\n", "\n  "))
    with written_whole(os.path.join(a.out, "transport.nc")) as path:
        out.to_netcdf(path)  # computed chunk by chunk here

    res = xr.open_dataset(os.path.join(a.out, "transport.nc"))
    mean = res[["volume_rate_east", "volume_rate_north", "mass_rate_east", "mass_rate_north"]].mean("time")
    for v in mean.data_vars:
        mean[v].attrs = res[v].attrs
    # The grid is cut out of an open shelf: its edges let the transport
    # through as it is at the edge (the island's coast is closed).
    dz = shoalrun.bed_change(mean.rename(latitude="lat", longitude="lon"), porosity=0.4,
                             edges="open", land=land.rename(latitude="lat", longitude="lon"))
    with written_whole(os.path.join(a.out, "bed_change.nc")) as path:
        dz.to_netcdf(path)
    per_day = dz * 86400 * 1000  # mm a day

    lon, lat = res.longitude.values, res.latitude.values
    aspect = 1 / np.cos(np.radians(lat.mean()))
    fig, ax = plt.subplots(figsize=(8, 6.5))
    depth = np.where(land, np.nan, ds.deptho.values)
    im = ax.pcolormesh(lon, lat, depth, cmap="Blues", shading="nearest")
    fig.colorbar(im, ax=ax, label="depth (m)")
    step = max(1, len(lon) // 20)
    qe = mean.mass_rate_east.values[::step, ::step]
    qn = mean.mass_rate_north.values[::step, ::step]
    q = ax.quiver(lon[::step], lat[::step], qe, qn, color="darkred", angles="uv", scale_units="inches",
                  scale=np.nanmax(np.hypot(qe, qn)) * 2.5)
    ax.quiverkey(q, 0.80, 1.06, float(np.nanmax(np.hypot(qe, qn))),
                 f"{np.nanmax(np.hypot(qe, qn)) * 1000:.2g} g/s/m", labelpos="E")
    ax.contourf(lon, lat, land, levels=[0.5, 1.5], colors=["tan"])
    ax.set_aspect(aspect)
    ax.set_xlabel("longitude (degrees east)")
    ax.set_ylabel("latitude (degrees north)")
    ax.set_title("SYNTHETIC shelf: mean net transport over 48 h (Engelund-Hansen)", fontsize=10, loc="left")
    with written_whole(os.path.join(a.out, "transport_map.png")) as path:
        fig.savefig(path, dpi=110, bbox_inches="tight")
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(8, 6.5))
    lim = float(np.nanpercentile(np.abs(per_day.values), 98)) or 1.0
    im = ax.pcolormesh(lon, lat, per_day.values, cmap="RdBu", vmin=-lim, vmax=lim, shading="nearest")
    fig.colorbar(im, ax=ax, label="bed change (mm/day): red erosion, blue deposition")
    ax.contourf(lon, lat, land, levels=[0.5, 1.5], colors=["tan"])
    ax.contour(lon, lat, depth, levels=[10, 20, 30], colors="k", linewidths=0.6)
    ax.set_aspect(aspect)
    ax.set_xlabel("longitude (degrees east)")
    ax.set_ylabel("latitude (degrees north)")
    ax.set_title("SYNTHETIC shelf: erosion and deposition\n(Exner, porosity 0.4, upwind, open edges)",
                 fontsize=10)
    with written_whole(os.path.join(a.out, "bed_change_map.png")) as path:
        fig.savefig(path, dpi=110, bbox_inches="tight")
    plt.close(fig)

    area = (6371000.0 ** 2 * np.radians(lon[1] - lon[0]) * np.radians(lat[1] - lat[0])
            * np.cos(np.radians(lat))[:, None])
    net = float(np.nansum(dz.values * area))
    print(f"{int((res.status == 0).sum())} runs computed of {res.status.size} "
          f"({int((res.status == 1).sum())} on land rejected); "
          f"bed change from {float(per_day.min()):.3g} to {float(per_day.max()):.3g} mm/day; "
          f"net volume change of the grid {net:.3g} m3/s (the transport through its open edges)")


if __name__ == "__main__":
    main()
