#!/usr/bin/env python3
"""The lazy netCDF write of a grid: how many chunk computations and how long.

    PYTHONPATH=build/python python3 bench/python_lazy_write.py [--size 100] [--hours 24]
                                                              [--chunks 4] [--all]
                                                              [--results status,mass_rate]

A synthetic grid of size x size points over `hours` hours (made-up waves and
a tidal current, depth growing offshore), dask-chunked into chunks x chunks
tiles of all hours, computed with shoalrun.compute_dataset and written with
to_netcdf (netCDF4 engine) on `--workers` dask threads. Counts the calls of the compiled computation
(one per chunk computed) and times the write. --all writes every result
variable (with the text columns), else the default variables.
"""
import argparse
import os
import resource
import tempfile
import time

import dask

import numpy as np
import xarray as xr

import shoalrun
from shoalrun import _shoalrun


def grid(size, hours, chunks):
    t = np.arange(hours)
    y = np.arange(size) * 500.0
    x = np.arange(size) * 500.0
    depth = 15 + 20 * (x / x.max())[None, :] + 0 * y[:, None]
    tide = np.cos(2 * np.pi * t / 12.42)
    ds = xr.Dataset(
        {
            "depth": (("y", "x"), depth),
            "current_speed": (("time", "y", "x"), 0.2 + 0.5 * np.abs(tide)[:, None, None] * np.ones((1, size, size))),
            "current_direction": (("time",), np.where(tide >= 0, 70.0, 250.0)),
            "wave_height": (("time", "y", "x"), 1.0 + 0.5 * np.sin(t / 7.0)[:, None, None] * np.ones((1, size, size))),
            "wave_period": (("time",), 8.0 + np.sin(t / 5.0)),
            "wave_direction": (("time",), 30.0 + 10 * np.sin(t / 9.0)),
        },
        coords={"time": t, "y": y, "x": x},
    )
    step = -(-size // chunks)
    return ds.chunk({"time": -1, "y": step, "x": step})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--size", type=int, default=100)
    ap.add_argument("--hours", type=int, default=24)
    ap.add_argument("--chunks", type=int, default=4)
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--results", help="comma-separated result variables (default: the default ones)")
    ap.add_argument("--workers", type=int, default=8, help="dask threads (default 8)")
    a = ap.parse_args()
    calls = [0]
    real = _shoalrun.compute_columns

    def counted(*args, **kw):
        calls[0] += 1
        return real(*args, **kw)

    _shoalrun.compute_columns = counted
    ds = grid(a.size, a.hours, a.chunks)
    results = a.results.split(",") if a.results else None
    out = shoalrun.compute_dataset(ds, current_height=1.0, grain_size=2.5e-4, method=1, results=results)
    if a.all:
        extra = [n for n in shoalrun.RESULTS if n not in out]
        if extra:
            out = shoalrun.compute_dataset(ds, current_height=1.0, grain_size=2.5e-4, method=1,
                                           results=list(shoalrun.RESULTS))
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "out.nc")
        t0 = time.perf_counter()
        with dask.config.set(scheduler="threads", num_workers=a.workers):
            out.to_netcdf(path, engine="netcdf4")
        elapsed = time.perf_counter() - t0
        size = os.path.getsize(path)
    n_chunks = a.chunks * a.chunks
    in_memory = sum(v.dtype.itemsize * v.size for v in out.data_vars.values())
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1e3
    print(f"{a.size}x{a.size} points x {a.hours} h in {n_chunks} chunks, {len(out.data_vars)} variables: "
          f"{calls[0]} chunk computations, {elapsed:.2f} s, {size / 1e6:.1f} MB written "
          f"(the whole result: {in_memory / 1e6:.0f} MB of numbers), peak memory {peak:.0f} MB")


if __name__ == "__main__":
    main()
