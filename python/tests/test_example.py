"""The worked example examples/hindcast runs and its annual figures follow
from its hourly table."""
import subprocess
import sys

import numpy as np
import pandas as pd

from conftest import SOURCE_DIR


def test_hindcast_example(tmp_path):
    script = SOURCE_DIR / "examples" / "hindcast" / "hindcast.py"
    done = subprocess.run([sys.executable, str(script), "--out", str(tmp_path)], capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert "SYNTHETIC" in done.stdout
    for png in ("transport_rose.png", "exceedance.png"):
        data = (tmp_path / png).read_bytes()
        assert data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) > 20000, png
    hourly = pd.read_csv(tmp_path / "hourly.csv", index_col="time", parse_dates=True)
    summary = pd.read_csv(tmp_path / "annual_net.csv", index_col="method")
    assert len(hourly) == 8760 and hourly.index[0] == pd.Timestamp("2023-01-01")
    assert list(summary.index) == [1, 2, 3, 4, 5]
    # Plausible conditions: waves of 0.15 to 8 m, a tidal current with
    # spring tides about twice the neaps.
    assert 0.15 <= hourly.wave_height.min() and hourly.wave_height.max() <= 8
    daily_peak = hourly.current_speed.resample("D").max()
    assert daily_peak.quantile(0.95) > 1.8 * daily_peak.quantile(0.05)
    for method, row in summary.iterrows():
        assert row.hours_computed == (hourly[f"status_{method}"] == "computed").sum() == 8760
        rate = hourly[f"mass_rate_{method}"].to_numpy()
        direction = hourly[f"direction_{method}"].to_numpy()
        # An hour in which nothing moves has no direction (and carries nothing).
        assert (np.isnan(direction) == (rate == 0)).all()
        d = np.radians(np.where(rate == 0, 0.0, direction))
        east = (rate * np.sin(d)).sum() * 3600
        north = (rate * np.cos(d)).sum() * 3600
        assert np.isclose(row.net_east_kg_per_m, east, rtol=1e-5)
        assert np.isclose(row.net_north_kg_per_m, north, rtol=1e-5)
        assert np.isclose(row.net_magnitude_kg_per_m, np.hypot(east, north), rtol=1e-5)
        assert np.isclose(row.gross_kg_per_m, np.abs(rate).sum() * 3600, rtol=1e-5)
        assert row.gross_kg_per_m >= row.net_magnitude_kg_per_m > 0


def test_shelf_grid_example(tmp_path):
    import xarray as xr

    script = SOURCE_DIR / "examples" / "shelf_grid" / "shelf_grid.py"
    done = subprocess.run([sys.executable, str(script), "--out", str(tmp_path), "--small"],
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert "SYNTHETIC" in done.stdout and "(VMDR + 180) mod 360" in done.stdout
    for png in ("transport_map.png", "bed_change_map.png"):
        data = (tmp_path / png).read_bytes()
        assert data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) > 20000, png
    with xr.open_dataset(tmp_path / "transport.nc") as res, \
            xr.open_dataset(tmp_path / "bed_change.nc") as bed, \
            xr.open_dataset(tmp_path / "currents.nc") as cur:
        assert res.attrs["Conventions"].startswith("CF-") and res.status.dtype == np.int8
        land = cur.deptho.isnull().values
        assert (res.status.values[:, land] == 1).all() and (res.status.values[:, ~land] == 0).all()
        rate = bed.bed_change_rate
        assert rate.attrs["units"] == "m s-1"
        assert np.isnan(rate.values[land]).all() and np.isfinite(rate.values[~land]).all()
