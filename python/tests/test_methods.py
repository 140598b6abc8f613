"""shoalrun.compute(methods=...): each run with every method that applies or
with the methods listed, one row per run and method on a MultiIndex, each
row that of the single-method run; the yardstick and the warnings of values
no method is made for in the frame."""
import numpy as np
import pandas as pd
import pytest

import shoalrun

COHESIVE = dict(initial_concentration=50.0, erosion_stress=0.1, deposition_stress=0.08,
                settling_velocity=5e-4, resuspension_probability=0.5, erosion_coefficient=2e-5)


def runs():
    """Waves and a current, a current alone, waves alone, cohesive mud, a
    rejected depth; on an index of station names."""
    frame = pd.DataFrame({
        "depth": [10.0, 25.0, 15.0, 8.0, -1.0],
        "current_speed": [0.8, 0.6, 0.0, 0.3, 0.5],
        "current_height": 1.0, "current_direction": [0.0, 45.0, 0.0, 90.0, 0.0],
        "wave_height": [1.5, 0.0, 2.0, 0.8, 0.0], "wave_period": [8.0, 0.0, 10.0, 6.0, 0.0],
        "wave_direction": 20.0, "grain_size": [2.5e-4, 4e-4, 2e-4, 1e-5, 3e-4],
        "method": 1}, index=pd.Index(["A", "B", "C", "D", "E"], name="station"))
    for k, v in COHESIVE.items():
        frame[k] = [0.0, 0.0, 0.0, v, 0.0]
    return frame


def same_row(a, b):
    for c in a.index:
        x, y = a[c], b[c]
        if isinstance(x, float):
            assert (np.isnan(x) and np.isnan(y)) or x == y, c
        else:
            assert x == y, c


def test_all_methods_one_row_each():
    frame = runs()
    out = shoalrun.compute(frame, methods="all", errors="flag")
    assert out.index.names == ["station", "method"]
    expected = ([("A", m) for m in range(1, 7)] + [("B", m) for m in range(1, 6)]
                + [("C", m) for m in range(1, 7)] + [("D", m) for m in range(1, 8)]
                + [("E", m) for m in range(1, 6)])
    assert list(out.index) == expected
    assert (out.xs("E", level="station")["status"] == "rejected").all()
    # Each row is the run of the same values with that method alone.
    for m in range(1, 8):
        single = shoalrun.compute(frame.assign(method=m), errors="flag")
        for station in frame.index:
            if (station, m) in out.index:
                same_row(out.loc[(station, m)], single.loc[station])


def test_the_yardstick_side_by_side():
    out = shoalrun.compute(runs().iloc[:2], methods="all")
    ratios = out["rate_to_reference"].unstack("method")
    assert list(ratios.columns) == [1, 2, 3, 4, 5, 6]
    # One yardstick per run, whatever the method.
    assert out["reference_rate"].groupby(level="station").nunique().eq(1).all()
    np.testing.assert_array_equal(out["rate_to_reference"],
                                  out["mass_rate"] / out["reference_rate"])
    assert np.isnan(ratios.loc["B", 6])  # no waves: no Smith suspended load


def test_a_list_of_methods():
    frame = runs().iloc[:3]
    out = shoalrun.compute(frame, methods=[4, 2], results=["mass_rate"])
    assert list(out.index) == [(s, m) for s in "ABC" for m in (4, 2)]
    assert list(out.columns) == ["status", "mass_rate"]
    assert list(shoalrun.compute(frame, methods=3).index) == [(s, 3) for s in "ABC"]
    # No method column is needed.
    assert len(shoalrun.compute(frame.drop(columns="method"), methods="all")) == 17


@pytest.mark.parametrize("methods, says", [
    ([0], "0 is not a method number"), ([1, 8], "8 is not a method number"),
    ([2, 2], "named twice"), ("some", "must be \"all\""), ([], "empty"), ([True], "True"),
    ([1.5], "1.5"),
])
def test_bad_methods(methods, says):
    with pytest.raises(ValueError, match=says):
        shoalrun.compute(runs(), methods=methods)


def test_bad_value_names_row_and_method():
    with pytest.raises(ValueError, match=r"column 'depth', row 4 \(index 'E'\), method 1: -1.0"):
        shoalrun.compute(runs(), methods="all")
    with pytest.raises(ValueError, match="either the method column or methods="):
        shoalrun.compute(runs().drop(columns="method"), methods="all", method=2)
    bad = runs().astype({"grain_size": object})
    bad.loc["B", "grain_size"] = "fine"
    out = shoalrun.compute(bad, methods=[1, 3], errors="flag")
    assert list(out.loc["B"]["status"]) == ["rejected", "rejected"]
    message = out.loc[("B", 3), "message"]
    assert "grain_size" in message and "'fine'" in message, message
    assert out.loc[("A", 3), "status"] == "computed"


def test_warnings_of_values_no_method_is_made_for():
    # 40 m above the bed in 25 m of water; 4 s waves in 20 m do not reach the bed.
    out = shoalrun.compute(depth=[25.0, 20.0, 20.0], current_speed=0.5,
                           current_height=[40.0, 1.0, 1.0], current_direction=0.0,
                           wave_height=[0.0, 1.0, 1.0], wave_period=[0.0, 4.0, 12.0],
                           wave_direction=0.0, grain_size=3e-4, method=1)
    assert list(out["warning_codes"]) == ["current_height_above_depth", "waves_do_not_reach_bed",
                                         "current_exceeds_waves"]
    assert "above the water depth of 25 m" in out["warnings"][0]
    # No wave at the bed: no orbital velocity (NaN), not 0.
    assert np.isnan(out["orbital_velocity"][1]) and out["orbital_velocity"][2] > 0


def test_the_year_of_the_method_comparison():
    """bench/method_spread.py (the figures of docs/model.md) on a short stretch
    of its year: one row per hour and method, and its summary's ratios those
    of the rows."""
    import importlib.util
    from conftest import SOURCE_DIR
    spec = importlib.util.spec_from_file_location("method_spread", SOURCE_DIR / "bench" / "method_spread.py")
    spread = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(spread)
    year = spread.synthetic_year(300, 2026)
    out = shoalrun.compute(year, methods="all", errors="flag")
    assert len(out) == 300 * 6 and (out["status"] == "computed").all()
    table, total, hours = spread.summary(out)
    assert list(table.index) == [1, 2, 3, 4, 5, 6] and hours > 50
    ref = out.xs(1, level="method")["reference_rate"]
    yalin = out.xs(4, level="method")
    use = ref > 0
    assert table.loc[4, "median"] == (yalin["mass_rate"][use] / ref[use]).median()
    assert total == ref[use].sum() * 3600 / 1000


def test_methods_with_the_inputs_and_a_progress_bar():
    frame = runs().iloc[:2]
    out = shoalrun.compute(frame, methods=[2, 5], inputs=True, progress=True,
                           results=["mass_rate"])
    # The method is the index's level, not a column as well.
    assert "method" not in out.columns
    assert list(out["depth"]) == [10.0, 10.0, 25.0, 25.0]
    assert out.groupby("method")["mass_rate"].size().to_dict() == {2: 2, 5: 2}
    single = shoalrun.compute(frame.assign(method=5), results=["mass_rate"])
    same_row(out.loc[("B", 5), ["status", "mass_rate"]], single.loc["B"])
