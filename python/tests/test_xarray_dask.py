"""compute_dataset on eager and dask-backed Datasets, and shoalrun.dask on a
dask DataFrame with the local scheduler: the same numbers as compute()."""
import numpy as np
import pandas as pd
import pytest
import xarray as xr

import dask
import dask.dataframe as dd
import shoalrun
import shoalrun.dask

from test_compute import mixed_runs, same


def shelf_grid(seed=0):
    g = np.random.default_rng(seed)
    time = pd.date_range("2021-01-01", periods=30, freq="H")
    lat, lon = np.linspace(50, 51, 6), np.linspace(1, 2, 5)
    shape = (30, 6, 5)
    return xr.Dataset(
        {"h": (("lat", "lon"), g.uniform(10, 60, (6, 5))),
         "hs": (("time", "lat", "lon"), g.uniform(0.3, 4, shape)),
         "tp": (("time", "lat", "lon"), g.uniform(4, 13, shape)),
         "cs": (("time", "lat", "lon"), g.uniform(0, 1.2, shape)),
         "cdir": (("time",), g.uniform(0, 360, 30)),
         "mwd": (("time", "lat", "lon"), g.uniform(0, 360, shape))},
        coords={"time": time, "lat": lat, "lon": lon})


NAMES = dict(depth="h", wave_height="hs", wave_period="tp", current_speed="cs",
             current_direction="cdir", wave_direction="mwd", current_height=1.0, grain_size=2.5e-4,
             method=1)


def equal_datasets(a, b):
    assert set(a.data_vars) == set(b.data_vars)
    for k in a.data_vars:
        x, y = a[k].values, b[k].values
        assert a[k].dims == b[k].dims, k
        if x.dtype.kind == "f":
            assert np.array_equal(x, y, equal_nan=True), k
        else:
            assert (x == y).all(), k


def test_dataset_equals_compute_point_by_point():
    ds = shelf_grid()
    out = shoalrun.compute_dataset(ds, texts=True, **NAMES)
    assert out.mass_rate.dims == ("time", "lat", "lon")
    assert out.mass_rate.attrs["units"] == "kg m-1 s-1" and out.mass_rate.attrs["long_name"]
    assert out.direction.attrs["record_name"] == "SEDIR"
    # The status and the breaking-wave warning as CF flag variables; the
    # texts only when asked for.
    assert out.status.dtype == np.int8 and out.breaking.dtype == np.int8
    assert "message" in out and "warnings" in out
    assert "message" not in shoalrun.compute_dataset(ds, **NAMES)
    # The same runs as a table.
    b = xr.broadcast(*[ds[v] for v in ("h", "hs", "tp", "cs", "cdir", "mwd")])
    b = [a.transpose("time", "lat", "lon").values.ravel() for a in b]
    table = shoalrun.compute(depth=b[0], wave_height=b[1], wave_period=b[2], current_speed=b[3],
                             current_direction=b[4], wave_direction=b[5], current_height=1.0,
                             grain_size=2.5e-4, method=1)
    for k in ("mass_rate", "direction", "ustar_combined_skin", "mass_rate_east", "status", "warnings"):
        flat = out[k].values.ravel()
        want = table[k].to_numpy()
        if k == "status":
            want = table[k].map(shoalrun.STATUS_CODES).to_numpy()
        assert (np.array_equal(flat, want, equal_nan=True) if flat.dtype.kind == "f" else (flat == want).all()), k


def test_dask_chunks_equal_eager():
    ds = shelf_grid(1)
    eager = shoalrun.compute_dataset(ds, **NAMES)
    lazy = shoalrun.compute_dataset(ds.chunk({"time": 7, "lat": 4}), **NAMES)
    assert isinstance(lazy.mass_rate.data, dask.array.Array)
    assert lazy.mass_rate.data.chunks == ((7, 7, 7, 7, 2), (4, 2), (5,))
    with dask.config.set(scheduler="threads"):
        equal_datasets(lazy.compute(), eager)
    # Nothing is computed until asked: a graph of one task per chunk and output.
    assert lazy.mass_rate.data.npartitions == 10


def test_dataset_bad_value_names_the_point():
    ds = shelf_grid(2)
    ds["hs"][5, 2, 3] = -1.0
    with pytest.raises(ValueError, match=r"column 'wave_height', point time=.*2021-01-01T05.*lat=50.4.*lon=1.75"):
        shoalrun.compute_dataset(ds, **NAMES)
    lazy = shoalrun.compute_dataset(ds.chunk({"time": 4}), **NAMES)
    with pytest.raises(ValueError, match=r"column 'wave_height', point time=.*lat=50.4.*lon=1.75"):
        lazy.compute(scheduler="sync")
    flagged = shoalrun.compute_dataset(ds.chunk({"time": 4}), errors="flag", **NAMES).compute()
    assert flagged.status.values[5, 2, 3] == shoalrun.STATUS_CODES["rejected"] == 1
    assert (flagged.status.values == shoalrun.STATUS_CODES["computed"]).sum() == flagged.status.size - 1


def test_dataset_missing_variable():
    ds = shelf_grid()
    with pytest.raises(ValueError, match="no variable 'depth_m'"):
        shoalrun.compute_dataset(ds, **{**NAMES, "depth": "depth_m"})
    names = dict(NAMES)
    del names["grain_size"]
    with pytest.raises(ValueError, match="missing column 'grain_size'"):
        shoalrun.compute_dataset(ds, **names)


def test_dask_dataframe_equals_compute():
    runs = mixed_runs(5000, seed=11)
    runs.index = pd.RangeIndex(100, 5100, name="hour")
    ddf = dd.from_pandas(runs, npartitions=7)
    lazy = shoalrun.dask.compute(ddf)
    assert lazy.npartitions == 7 and lazy.divisions == ddf.divisions
    assert list(lazy.columns) == list(shoalrun.RESULTS)
    assert dict(lazy.dtypes) == dict(shoalrun.compute(runs.iloc[:1]).dtypes)
    got = lazy.compute(scheduler="threads")
    same(got, shoalrun.compute(runs))
    assert got.index.equals(runs.index)
    # Numbers for columns the frame does not hold.
    coarse = shoalrun.dask.compute(ddf.drop(columns="grain_size"), grain_size=1e-3)
    same(coarse.compute(scheduler="sync"), shoalrun.compute(runs, grain_size=1e-3))


def test_dask_dataframe_bad_row():
    runs = mixed_runs(300, seed=12)
    runs.loc[217, "depth"] = 0.0
    ddf = dd.from_pandas(runs, npartitions=4)
    with pytest.raises(ValueError, match=r"column 'depth', row \d+ \(index 217\)"):
        shoalrun.dask.compute(ddf).compute(scheduler="sync")
    flagged = shoalrun.dask.compute(ddf, errors="flag").compute(scheduler="sync")
    assert flagged.loc[217, "status"] == "rejected" and (flagged.status == "computed").sum() == 299
