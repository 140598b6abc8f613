"""CF data in and out: a reanalysis-like wave file (directions *from*) and an
ocean-model-like current (eastward/northward components) computed with no
renaming, equal to the same runs entered by hand in the model's convention;
units checked, unknown names never guessed; the result written as CF netCDF
and read back by netCDF4 with its units parsed by UDUNITS and its times by
cftime; the lazy write computing each chunk once."""
import ctypes
import ctypes.util
import math

import numpy as np
import pandas as pd
import pytest
import xarray as xr

import shoalrun
from shoalrun import _shoalrun

# Hand-picked conditions whose conversion is known without the package:
# waves from 270 travel towards 90, from 0 towards 180, from 45 towards 225,
# from 190 towards 10; a current of (east, north) = (0.3, 0.4) m/s has the
# speed 0.5 towards atan2(0.3, 0.4) = 36.87 degrees, (0, -0.6) 0.6 towards
# 180, (-0.5, 0) 0.5 towards 270, (0.6, 0.8) 1.0 towards 36.87.
FROM = np.array([270.0, 0.0, 45.0, 190.0])
TOWARDS = np.array([90.0, 180.0, 225.0, 10.0])
EAST = np.array([0.3, 0.0, -0.5, 0.6])
NORTH = np.array([0.4, -0.6, 0.0, 0.8])
SPEED = np.array([0.5, 0.6, 0.5, 1.0])
CDIR = np.array([math.degrees(math.atan2(0.3, 0.4)), 180.0, 270.0, math.degrees(math.atan2(0.6, 0.8))])
HS = np.array([1.2, 2.5, 0.8, 3.1])
TP = np.array([8.0, 11.0, 6.5, 12.0])


def hindcast(tmp_path, times=4, points=3):
    """A wave file and a current file as a hindcast gives them: CF standard
    names and units, the waves' direction from, the current as components;
    merged into one Dataset as a user would (xr.open_mfdataset / merge)."""
    time = pd.date_range("2023-03-01", periods=times, freq="h")
    lat = np.linspace(53.0, 53.2, points)
    lon = np.linspace(2.0, 2.4, points)
    shape = (times, points, points)

    def field(values):
        return np.broadcast_to(values[:times, None, None], shape).copy()

    waves = xr.Dataset(
        {"VHM0": (("time", "latitude", "longitude"), field(HS),
                  {"standard_name": "sea_surface_wave_significant_height", "units": "m"}),
         "VTPK": (("time", "latitude", "longitude"), field(TP),
                  {"standard_name": "sea_surface_wave_period_at_variance_spectral_density_maximum",
                   "units": "s"}),
         "VMDR": (("time", "latitude", "longitude"), field(FROM),
                  {"standard_name": "sea_surface_wave_from_direction", "units": "degree"})},
        coords={"time": time, "latitude": lat, "longitude": lon},
        attrs={"title": "made-up waves for a test", "source": "synthetic", "history": "made by hand"})
    currents = xr.Dataset(
        {"uo": (("time", "latitude", "longitude"), field(EAST),
                {"standard_name": "eastward_sea_water_velocity", "units": "m s-1"}),
         "vo": (("time", "latitude", "longitude"), field(NORTH),
                {"standard_name": "northward_sea_water_velocity", "units": "m s-1"}),
         "deptho": (("latitude", "longitude"), np.full((points, points), 25.0),
                    {"standard_name": "sea_floor_depth_below_sea_surface", "units": "m"})},
        coords={"time": time, "latitude": lat, "longitude": lon})
    wpath, cpath = tmp_path / "waves.nc", tmp_path / "currents.nc"
    waves.to_netcdf(wpath, engine="netcdf4")
    currents.to_netcdf(cpath, engine="netcdf4")
    return wpath, cpath


def test_cf_files_equal_runs_by_hand(tmp_path):
    wpath, cpath = hindcast(tmp_path)
    with xr.open_dataset(wpath) as w, xr.open_dataset(cpath) as c:
        ds = xr.merge([w, c], combine_attrs="override")
        out = shoalrun.compute_dataset(ds, current_height=1.0, grain_size=2.5e-4, method=1,
                                       inputs=True)
    # The same runs in the model's convention, entered by hand.
    hand = shoalrun.compute(depth=25.0, wave_height=HS, wave_period=TP, wave_direction=TOWARDS,
                            current_speed=SPEED, current_direction=CDIR, current_height=1.0,
                            grain_size=2.5e-4, method=1)
    assert out.mass_rate.dims == ("time", "latitude", "longitude")
    for k in ("mass_rate", "direction", "mass_rate_east", "mass_rate_north", "ustar_combined_skin"):
        got = out[k].values
        for p in np.ndindex(got.shape[1:]):
            np.testing.assert_allclose(got[(slice(None),) + p], hand[k].to_numpy(), rtol=1e-13,
                                       atol=1e-300, err_msg=k)
    np.testing.assert_array_equal(out.status.values[:, 0, 0], 0)
    # The inputs the model took, beside the results.
    np.testing.assert_allclose(out.wave_direction.values[:, 1, 1], TOWARDS, rtol=0, atol=1e-12)
    np.testing.assert_allclose(out.current_speed.values[:, 1, 1], SPEED, rtol=1e-15)
    np.testing.assert_allclose(out.current_direction.values[:, 1, 1], CDIR, rtol=1e-14)
    assert out.wave_direction.attrs["standard_name"] == "sea_surface_wave_to_direction"
    assert out.wave_direction.attrs["source_variables"] == "VMDR"
    assert out.current_direction.attrs["units"] == "degree"
    assert out.wave_height.attrs["standard_name"] == "sea_surface_wave_significant_height"
    # Every conversion noted.
    notes = out.attrs["input_conversions"]
    assert "wave_direction = (VMDR + 180) mod 360" in notes
    assert "current_speed = hypot(uo, vo)" in notes and "atan2(uo, vo)" in notes
    assert "depth = deptho" in notes and "wave_height = VHM0" in notes and "wave_period = VTPK" in notes
    assert "synthetic" in out.attrs["source"] and out.attrs["history"].startswith("made by hand\n")


def test_dataframe_with_cf_columns():
    df = pd.DataFrame({"sea_floor_depth_below_sea_surface": 25.0, "VHM0": HS, "VTPK": TP,
                       "mwd": FROM, "uo": EAST, "vo": NORTH, "site": "A"})
    out = shoalrun.compute(df, current_height=1.0, grain_size=2.5e-4, method=1, inputs=True)
    hand = shoalrun.compute(depth=25.0, wave_height=HS, wave_period=TP, wave_direction=TOWARDS,
                            current_speed=SPEED, current_direction=CDIR, current_height=1.0,
                            grain_size=2.5e-4, method=1)
    np.testing.assert_allclose(out["mass_rate"], hand["mass_rate"], rtol=1e-13)
    np.testing.assert_allclose(out["wave_direction"], TOWARDS, atol=1e-12)
    assert any("mwd" in n for n in out.attrs["conversions"])
    # A column named as an input is taken as it stands, the CF one left alone.
    df2 = df.assign(wave_direction=TOWARDS, mwd=np.zeros(4))
    same = shoalrun.compute(df2, current_height=1.0, grain_size=2.5e-4, method=1)
    np.testing.assert_allclose(same["mass_rate"], hand["mass_rate"], rtol=1e-13)


@pytest.mark.parametrize("variable,units,message", [
    ("VHM0", "cm", r"variable 'VHM0' \(wave_height\): units 'cm', expected 'm'"),
    ("VMDR", "radian", r"variable 'VMDR' \(wave_direction\): units 'radian'"),
    ("uo", "cm s-1", r"variable 'uo' \(current_speed\): units 'cm s-1'"),
    ("deptho", "ft", r"variable 'deptho' \(depth\): units 'ft'"),
    ("VTPK", "h", r"variable 'VTPK' \(wave_period\): units 'h'"),
])
def test_units_mismatch_names_the_variable(tmp_path, variable, units, message):
    wpath, cpath = hindcast(tmp_path)
    ds = xr.merge([xr.open_dataset(wpath), xr.open_dataset(cpath)], combine_attrs="override")
    ds[variable].attrs["units"] = units
    with pytest.raises(ValueError, match=message):
        shoalrun.compute_dataset(ds, current_height=1.0, grain_size=2.5e-4, method=1)
    # Also where the variable is named by hand.
    if variable == "deptho":
        with pytest.raises(ValueError, match=message):
            shoalrun.compute_dataset(ds, depth="deptho", current_height=1.0, grain_size=2.5e-4, method=1)


def test_unknown_names_are_never_guessed():
    base = dict(current_height=1.0, grain_size=2.5e-4, method=1)
    ds = xr.Dataset({"hs": ("t", HS), "tp": ("t", TP), "dir": ("t", FROM), "h": ("t", np.full(4, 20.0)),
                     "cs": ("t", SPEED), "cdir": ("t", CDIR)})
    with pytest.raises(ValueError, match="missing column 'depth'"):
        shoalrun.compute_dataset(ds, **base)
    # A standard name the package does not take is not guessed either.
    ds["h"].attrs["standard_name"] = "sea_floor_depth_below_geoid"
    with pytest.raises(ValueError, match="missing column 'depth'"):
        shoalrun.compute_dataset(ds, **base)
    # Named by hand they are taken as they stand (no conversion).
    out = shoalrun.compute_dataset(ds, depth="h", wave_height="hs", wave_period="tp",
                                   wave_direction="dir", current_speed="cs",
                                   current_direction="cdir", **base)
    assert "input_conversions" not in out.attrs


def test_ambiguous_or_incomplete_cf_inputs():
    base = dict(current_height=1.0, grain_size=2.5e-4, method=1, wave_height=1.0, wave_period=8.0,
                wave_direction=0.0)
    ds = xr.Dataset({"a": ("t", np.full(4, 20.0), {"standard_name": "sea_floor_depth_below_sea_surface"}),
                     "deptho": ("t", np.full(4, 21.0)),
                     "uo": ("t", EAST)})
    with pytest.raises(ValueError, match="both give depth"):
        shoalrun.compute_dataset(ds, **base)
    with pytest.raises(ValueError, match="'uo' .* has no northward partner"):
        shoalrun.compute_dataset(ds, depth="a", **base)
    ds["vo"] = ("t", NORTH)
    ds["sea_water_speed"] = ("t", SPEED)
    with pytest.raises(ValueError, match="are both given"):
        shoalrun.compute_dataset(ds, depth="a", **base)


def _udunits():
    """UDUNITS-2 through its C library, or None where it is not installed."""
    name = ctypes.util.find_library("udunits2")
    if not name:
        return None
    lib = ctypes.CDLL(name)
    lib.ut_read_xml.restype = ctypes.c_void_p
    lib.ut_read_xml.argtypes = [ctypes.c_char_p]
    lib.ut_parse.restype = ctypes.c_void_p
    lib.ut_parse.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.ut_set_error_message_handler.argtypes = [ctypes.c_void_p]
    lib.ut_set_error_message_handler(lib.ut_ignore)
    system = lib.ut_read_xml(None)
    if not system:
        return None
    return lambda text: bool(lib.ut_parse(system, text.encode(), 0))


def test_cf_output_read_by_netcdf4(tmp_path):
    netCDF4 = pytest.importorskip("netCDF4")
    cftime = pytest.importorskip("cftime")
    wpath, cpath = hindcast(tmp_path)
    with xr.open_dataset(wpath) as w, xr.open_dataset(cpath) as c:
        # In memory before it is chunked: the write's threads read no file.
        ds = xr.merge([w, c], combine_attrs="override").load()
    out = shoalrun.compute_dataset(ds.chunk({"time": 2}), current_height=1.0, grain_size=2.5e-4,
                                   method=1, inputs=True)
    path = tmp_path / "transport.nc"
    out.to_netcdf(path, engine="netcdf4")
    parse = _udunits()
    with netCDF4.Dataset(path) as nc:
        g = {k: nc.getncattr(k) for k in nc.ncattrs()}
        assert g["Conventions"].startswith("CF-1.")
        for k in ("title", "source", "history", "references"):
            assert g[k], k
        assert shoalrun.__version__ in g["source"]
        status = nc["status"]
        assert status.dtype == np.int8
        assert list(status.flag_values) == [0, 1, 2, 3, 4]
        assert status.flag_meanings.split() == ["computed", "rejected", "not_computable", "unreadable", "missing"]
        assert nc["breaking"].dtype == np.int8 and list(nc["breaking"].flag_values) == [0, 1]
        for name, var in nc.variables.items():
            attrs = var.ncattrs()
            assert "dtype" not in attrs, name  # no boolean stored as int8 with a note
            assert var.dtype != str, name      # no variable-length strings by default
            if name in ("time",):
                continue
            if name not in ("latitude", "longitude"):
                assert "long_name" in attrs, name
            if "units" in attrs and parse is not None:
                assert parse(var.units), (name, var.units)
        assert nc["mass_rate"].units == "kg m-1 s-1"
        assert nc["volume_rate_east"].units == "m2 s-1"
        assert nc["direction"].units == "degree" and "towards" in nc["direction"].comment
        assert nc["percent_bedload"].units == "percent"
        assert nc["depth"].standard_name == "sea_floor_depth_below_sea_surface"
        assert nc["current_direction"].standard_name == "direction_of_sea_water_velocity"
        # Time as CF time decoded by cftime.
        t = cftime.num2date(nc["time"][:], nc["time"].units,
                            getattr(nc["time"], "calendar", "standard"))
        assert [x.isoformat() for x in t][:2] == ["2023-03-01T00:00:00", "2023-03-01T01:00:00"]
        np.testing.assert_allclose(nc["mass_rate"][:], out.mass_rate.values, rtol=0)
    if parse is not None:
        assert not parse("degrees true") and parse("degree")  # the reader is strict


def test_lazy_write_computes_each_chunk_once(tmp_path, monkeypatch):
    calls = []
    real = _shoalrun.compute_columns

    def counted(*args, **kwargs):
        calls.append(args[1])
        return real(*args, **kwargs)

    monkeypatch.setattr(_shoalrun, "compute_columns", counted)
    rng = np.random.default_rng(5)
    shape = (6, 8, 8)
    ds = xr.Dataset(
        {"depth": (("y", "x"), rng.uniform(10, 40, (8, 8))),
         "current_speed": (("time", "y", "x"), rng.uniform(0.1, 1.0, shape)),
         "wave_height": (("time", "y", "x"), rng.uniform(0.5, 3, shape))},
        coords={"time": np.arange(6), "y": np.arange(8) * 100.0, "x": np.arange(8) * 100.0})
    ds = ds.chunk({"time": -1, "y": 4, "x": 4})  # 4 chunks
    out = shoalrun.compute_dataset(ds, current_height=1.0, current_direction=30.0, wave_period=8.0,
                                   wave_direction=90.0, grain_size=2e-4, method=1)
    assert calls == []  # lazy
    out.to_netcdf(tmp_path / "grid.nc", engine="netcdf4")
    assert len(calls) == 4 and sum(calls) == 6 * 8 * 8
    back = xr.open_dataset(tmp_path / "grid.nc")
    assert back.status.dtype == np.int8 and int(back.status.sum()) == 0
    # The texts on request: there, and each a computation of its own (so
    # docs/python.md says to load them first).
    calls.clear()
    texts = shoalrun.compute_dataset(ds, current_height=1.0, current_direction=30.0, wave_period=8.0,
                                     wave_direction=90.0, grain_size=2e-4, method=1,
                                     results=["mass_rate", "message"])
    assert list(texts.data_vars) == ["status", "message", "mass_rate"]
    texts.load()
    assert len(calls) == 4
