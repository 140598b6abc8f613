"""The CSV files of tests/cli/cells_table read with pandas and computed by
the package, against the table that tests/cli/cells_table_test.py holds
the command line to (the rules are in the table's docstring); the same
rule for names that look like an input's; errors="mask" on a frame and on
a land-masked Dataset."""
import importlib.util

import numpy as np
import pandas as pd
import pytest

import shoalrun
from conftest import SOURCE_DIR

TABLE_DIR = SOURCE_DIR / "tests" / "cli" / "cells_table"
_found = importlib.util.spec_from_file_location("cells_table", TABLE_DIR / "table.py")
table = importlib.util.module_from_spec(_found)
_found.loader.exec_module(table)


def read(name):
    return pd.read_csv(TABLE_DIR / name)


@pytest.mark.parametrize("name", sorted(table.PY_CASES))
def test_each_file_as_the_table_says(name):
    case = table.PY_CASES[name]
    frame = read(name)
    if case["raise"] is None:
        shoalrun.compute(frame)
    else:
        with pytest.raises(ValueError) as raised:
            shoalrun.compute(frame)
        text = str(raised.value)
        assert text == case["raise"] if case.get("whole") else text.startswith(case["raise"]), text
    if "flag" in case:
        assert list(shoalrun.compute(frame, errors="flag")["status"]) == case["flag"]
    if "mask" in case:
        if isinstance(case["mask"], str):
            with pytest.raises(ValueError) as raised:
                shoalrun.compute(frame, errors="mask")
            assert str(raised.value).startswith(case["mask"]), str(raised.value)
        else:
            out = shoalrun.compute(frame, errors="mask")
            want = [s if isinstance(s, str) else s[0] for s in case["mask"]]
            assert list(out["status"]) == want
            for (status, message), got in zip(
                    [s if isinstance(s, tuple) else (s, "") for s in case["mask"]], out["message"]):
                assert got == message
            missing = out["status"] == "missing"
            assert out.loc[missing, "mass_rate"].isna().all()
            assert out.loc[~missing, "mass_rate"].notna().all()


@pytest.mark.parametrize("name,meant", table.NAMES)
def test_a_name_that_looks_like_an_input(name, meant):
    frame = pd.DataFrame({"depth": [12.0], "grain_size": [0.0003], name: [1.0]})
    if meant is None:
        assert shoalrun.compute(frame)["status"][0] == "computed"
        return
    with pytest.raises(ValueError) as raised:
        shoalrun.compute(frame)
    assert str(raised.value) == table.py_misspelt(name, meant)
    # The sentence the command line writes, word for word, before what each
    # door offers to keep the column.
    assert table.asked(name, meant) in table.cli_misspelt("f.csv", 3, name, meant)
    assert shoalrun.compute(frame, carry=[name])["status"][0] == "computed"
    assert shoalrun.cycle(frame, carry=name, samples=4)["status"][0] == "computed"


def test_carry_names_a_column_to_leave_alone():
    frame = pd.DataFrame({"depth": [12.0], "grain_size": [0.0003], "depth_m": [12.0]})
    with pytest.raises(ValueError, match=r"carry: the data have no column 'wave_heigth'"):
        shoalrun.compute(frame, carry=["depth_m", "wave_heigth"])
    with pytest.raises(ValueError, match=r"carry: 'depth' is a column that shoalrun reads or writes"):
        shoalrun.compute(frame, carry="depth")
    # A keyword that is no input says which input it looks like.
    with pytest.raises(ValueError, match=r"'wave_heigth' is not an input column: is this wave_height\?"):
        shoalrun.compute(frame.drop(columns="depth_m"), wave_heigth=1.5)
    # Names of hindcast products are taken by the CF layer, not refused
    # (deptho is one letter from depth).
    out = shoalrun.compute(pd.DataFrame({"deptho": [12.0], "grain_size": [0.0003]}))
    assert out["status"][0] == "computed"


def test_nan_is_never_an_optional_columns_default():
    base = {"depth": [12.0, 12.0], "grain_size": [0.0003, 0.0003]}
    for name in ("current_height", "fraction", "water_density", "method"):
        frame = pd.DataFrame({**base, name: [np.nan, np.nan]})
        assert list(shoalrun.compute(frame, errors="flag")["status"]) == ["rejected"] * 2, name
        masked = shoalrun.compute(frame, errors="mask")
        assert list(masked["status"]) == ["missing"] * 2, name
        assert list(masked["message"]) == [f"no value for {name}"] * 2


def test_mask_names_every_column_without_a_value_and_keeps_the_index():
    frame = pd.DataFrame({"depth": [np.nan, 12.0, np.nan], "grain_size": [0.0003, 0.0003, None],
                          "current_speed": [0.5, 0.5, 0.5]}, index=["a", "b", "c"])
    out = shoalrun.compute(frame, errors="mask", results=["mass_rate"])
    assert list(out.columns) == ["status", "mass_rate"]
    assert list(out.index) == ["a", "b", "c"]
    assert list(out["status"]) == ["missing", "computed", "missing"]
    full = shoalrun.compute(frame, errors="mask")
    assert list(full["message"]) == ["no value for depth", "", "no value for depth, grain_size"]
    # The computed row is the one compute gives alone.
    alone = shoalrun.compute(frame.iloc[[1]])
    assert full["mass_rate"]["b"] == alone["mass_rate"]["b"]
    assert full.loc["a", "warnings"] == "" and not full.loc["a", "breaking"]
    with pytest.raises(ValueError, match='errors must be "raise", "flag" or "mask"'):
        shoalrun.compute(frame, errors="skip")


def test_a_land_mask_on_a_dataset():
    xr = pytest.importorskip("xarray")
    depth = np.array([[np.nan, 8.0], [15.0, np.nan]])
    ds = xr.Dataset({"depth": (("lat", "lon"), depth), "current_speed": 0.6, "grain_size": 0.0002},
                    coords={"lat": [50.0, 50.1], "lon": [1.0, 1.1]})
    out = shoalrun.compute_dataset(ds, errors="mask", results=["mass_rate"])
    codes = shoalrun.STATUS_CODES
    assert codes["missing"] == 4
    assert out["status"].values.tolist() == [[codes["missing"], codes["computed"]],
                                             [codes["computed"], codes["missing"]]]
    assert np.isnan(out["mass_rate"].values[~np.isnan(depth)]).sum() == 0
    assert np.isnan(out["mass_rate"].values[np.isnan(depth)]).all()
    assert "missing" in out["status"].attrs["flag_meanings"].split()
    assert list(out["status"].attrs["flag_values"]) == [0, 1, 2, 3, 4]
    with pytest.raises(ValueError, match=r"column 'depth', point lat=50\.0, lon=1\.0"):
        shoalrun.compute_dataset(ds)


def test_mask_and_carry_on_a_dask_frame():
    dd = pytest.importorskip("dask.dataframe")
    import shoalrun.dask

    frame = pd.DataFrame({"depth": [12.0, np.nan, 9.0, np.nan], "grain_size": 0.0003,
                          "current_speed": 0.5, "depth_m": [12.0, 0.0, 9.0, 0.0]})
    ddf = dd.from_pandas(frame, npartitions=2)
    out = shoalrun.dask.compute(ddf, errors="mask", carry=["depth_m"], results=["mass_rate"]).compute()
    assert list(out["status"]) == ["computed", "missing", "computed", "missing"]
    assert list(out["mass_rate"].isna()) == [False, True, False, True]
    with pytest.raises(ValueError, match=r"depth_m: is this depth\?"):
        shoalrun.dask.compute(ddf)
