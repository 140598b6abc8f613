"""shoalrun.compute on frames, arrays and scalars: broadcasting, the index,
dtypes, threads, the field table, and every kind of bad input."""
import os
import signal
import time

import numpy as np
import pandas as pd
import pytest

import shoalrun

BASE = dict(depth=20.0, current_speed=0.5, current_height=1.0, current_direction=90.0,
            wave_height=1.5, wave_period=9.0, wave_direction=60.0, grain_size=2e-4, method=1)


def mixed_runs(n, seed=1):
    """Plausible shelf runs of every method and both friction methods."""
    g = np.random.default_rng(seed)
    waves = g.random(n) < 0.8
    return pd.DataFrame({
        "depth": g.uniform(4, 80, n), "current_speed": g.uniform(0, 1.4, n),
        "current_height": g.uniform(0.3, 4, n), "current_direction": g.uniform(0, 360, n),
        "wave_height": np.where(waves, g.uniform(0.2, 5, n), 0.0),
        "wave_period": np.where(waves, g.uniform(4, 15, n), 0.0),
        "wave_direction": g.uniform(0, 360, n), "grain_size": g.uniform(1.6e-4, 2e-3, n),
        "roughness_height": np.where(g.random(n) < 0.3, g.uniform(0, 0.05, n), 0.0),
        "method": g.integers(1, 6, n), "friction": np.where(waves, g.integers(1, 3, n), 1)})


def same(a, b):
    """Frames equal value for value (NaN where NaN, floats to the bit)."""
    assert list(a.columns) == list(b.columns)
    for c in a.columns:
        x, y = a[c].to_numpy(), b[c].to_numpy()
        if x.dtype == np.float64:
            assert np.array_equal(x.view(np.int64), y.view(np.int64)), c
        else:
            assert list(x) == list(y), c


def test_scalars_broadcast_against_arrays():
    speeds = np.array([0.0, 0.2, 0.5, 0.9])
    out = shoalrun.compute(**{**BASE, "current_speed": speeds})
    assert len(out) == 4 and list(out.index) == [0, 1, 2, 3]
    # The same runs with every column spelled out in full.
    full = {k: np.full(4, v) for k, v in BASE.items()}
    full["current_speed"] = speeds
    same(out, shoalrun.compute(**full))
    # A length-1 array broadcasts too; all scalars give one run.
    same(out, shoalrun.compute(**{**BASE, "current_speed": speeds, "depth": [20.0]}))
    one = shoalrun.compute(**BASE)
    assert len(one) == 1
    same(one.reset_index(drop=True), out.iloc[[2]].reset_index(drop=True))


def test_lengths_that_do_not_broadcast():
    with pytest.raises(ValueError, match="cannot be broadcast"):
        shoalrun.compute(**{**BASE, "depth": [10, 20, 30], "current_speed": [0.1, 0.2]})
    with pytest.raises(ValueError, match="2 dimensions"):
        shoalrun.compute(**{**BASE, "depth": np.ones((2, 3))})


def test_frame_index_and_columns():
    runs = mixed_runs(50)
    runs.index = pd.date_range("2020-01-01", periods=50, freq="H", name="time")
    runs["site"] = "A"  # not an input: left alone
    out = shoalrun.compute(runs)
    assert out.index.equals(runs.index) and out.index.name == "time"
    # Keywords take the place of the frame's columns.
    coarse = shoalrun.compute(runs, grain_size=1e-3)
    same(coarse, shoalrun.compute(runs.assign(grain_size=1e-3)))
    # A Series among the keywords gives its index.
    s = pd.Series([10.0, 20.0], index=["north", "south"])
    assert list(shoalrun.compute(**{**BASE, "depth": s}).index) == ["north", "south"]
    # A shuffled frame gives the shuffled results.
    shuffled = runs.sample(frac=1, random_state=3)
    same(shoalrun.compute(shuffled), out.loc[shuffled.index])


def test_defaults():
    out = shoalrun.compute(**BASE)
    given = shoalrun.compute(**BASE, fraction=1, sediment_density=2650, water_density=1025,
                             roughness_height=0, friction=1, run_number=1)
    same(out, given)
    assert shoalrun.DEFAULTS["sediment_density"] == 2650 and shoalrun.DEFAULTS["water_density"] == 1025


def test_result_dtypes_and_units():
    out = shoalrun.compute(mixed_runs(30))
    assert list(out.columns) == list(shoalrun.RESULTS)
    want = {"real": np.float64, "boolean": np.bool_, "text": object}
    for name in out.columns:
        assert out[name].dtype == want[shoalrun.FIELDS[name].type], name
    assert out.attrs["units"]["mass_rate"] == "kg/s/m"
    assert out.attrs["units"]["direction"] == "degrees true"
    assert out.attrs["record_names"]["ustar_combined_skin"] == "USTCWS"
    assert set(out["status"]) <= {"computed", "rejected", "not_computable"}
    assert all(isinstance(t, str) for t in out["warnings"])
    some = shoalrun.compute(mixed_runs(5), results=["mass_rate", "direction"])
    assert list(some.columns) == ["status", "mass_rate", "direction"]


def test_columns_asked_for_are_those_of_the_whole_result():
    # Across several blocks of the worker threads (1024 rows each), with
    # texts that repeat and texts that differ from row to row.
    runs = mixed_runs(5000, seed=3)
    whole = shoalrun.compute(runs, threads=3)
    for keep in (["mass_rate"], ["warnings", "bedform_size_class", "direction"], ["message"]):
        some = shoalrun.compute(runs, threads=2, results=keep)
        assert set(some.columns) == {"status", *keep}
        same(some, whole[list(some.columns)])
    # A row that is not a number is marked in status and message even where
    # the message is not asked for.
    bad = runs.astype({"depth": object})
    bad.loc[7, "depth"] = "deep"
    flagged = shoalrun.compute(bad, errors="flag", results=["mass_rate"])
    assert list(flagged.columns) == ["status", "mass_rate"]
    assert flagged["status"][7] == "rejected" and np.isnan(flagged["mass_rate"][7])
    assert (flagged["status"].drop(7) == whole["status"].drop(7)).all()


def test_memory_only_for_the_columns_asked_for():
    # Every result column of 200,000 rows takes about 8 bytes x 50 columns x
    # 200,000 = 80 MB; mass_rate and status alone 3.2 MB. numpy tells
    # tracemalloc of its arrays.
    import tracemalloc
    n = 200_000
    depth = np.full(n, 20.0)
    tracemalloc.start()
    try:
        out = shoalrun.compute(**{**BASE, "depth": depth}, results=["mass_rate"])
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert list(out.columns) == ["status", "mass_rate"]
    assert peak < 12 * 8 * n, peak


def test_required_columns_and_defaults_as_the_command_line_takes_them(shrbatch, tmp_path):
    # The field table's rule for both doors: only the water depth and the
    # grain size must be given; the defaults of the others are the batch
    # program's usual values.
    import io
    import subprocess
    assert shoalrun.REQUIRED == ("depth", "grain_size")
    assert shoalrun.DEFAULTS["current_height"] == 1 and shoalrun.DEFAULTS["method"] == 1
    assert shoalrun.DEFAULTS["current_speed"] == 0 and shoalrun.DEFAULTS["wave_height"] == 0
    cli = shrbatch.parent / "shoalrun"
    (tmp_path / "runs.csv").write_text("depth,grain_size,current_speed\n20,0.0003,0.6\n8,0.0005,0\n")
    done = subprocess.run([str(cli), "run", "runs.csv", "-q"], cwd=tmp_path, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    rows = pd.read_csv(io.StringIO(done.stdout), float_precision="round_trip")
    py = shoalrun.compute(depth=[20.0, 8.0], grain_size=[3e-4, 5e-4], current_speed=[0.6, 0.0])
    assert list(rows["status"]) == list(py["status"]) == ["computed", "computed"]
    for name in ("mass_rate", "direction", "ustar_current_skin", "current_speed_1m"):
        # (NaN, an empty cell, where the run computes none: the direction of still water)
        assert np.array_equal(rows[name].to_numpy(), py[name].to_numpy(), equal_nan=True), name
    # Without the grain size: refused by both, the column named.
    (tmp_path / "bad.csv").write_text("depth,current_speed\n20,0.6\n")
    bad = subprocess.run([str(cli), "run", "bad.csv", "-q"], cwd=tmp_path, capture_output=True,
                         text=True, timeout=60)
    assert bad.returncode != 0 and "no column grain_size" in bad.stderr
    with pytest.raises(ValueError, match="missing column 'grain_size'"):
        shoalrun.compute(depth=20.0, current_speed=0.6)


def test_input_dtypes_give_the_same_runs():
    runs = mixed_runs(40)
    ref = shoalrun.compute(runs)
    as_types = runs.astype({"method": np.uint8, "friction": np.int16, "depth": np.float32})
    # float32 depths are other numbers: compare with the same numbers as float64.
    same(shoalrun.compute(as_types), shoalrun.compute(runs.assign(depth=runs.depth.astype(np.float32).astype(np.float64))))
    nullable = runs.astype({"method": "Int64", "depth": "Float64"})
    same(shoalrun.compute(nullable), ref)
    same(shoalrun.compute({k: runs[k].tolist() for k in runs.columns}), ref)


def test_threads_do_not_change_the_results():
    # More runs than one block of the conversion (16384).
    runs = mixed_runs(20000, seed=9)
    one = shoalrun.compute(runs, threads=1)
    same(one, shoalrun.compute(runs))
    same(one, shoalrun.compute(runs, threads=3))
    assert (one["status"] == "computed").mean() > 0.99
    for bad in (-1, 1.5, "4"):
        with pytest.raises(ValueError, match="threads"):
            shoalrun.compute(runs.iloc[:2], threads=bad)


def _threads_of_this_process():
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("Threads:"))


@pytest.mark.skipif(not hasattr(os, "fork") or not os.path.exists("/proc/self/status"),
                    reason="needs fork and /proc")
def test_a_forked_child_computes_on_threads_of_its_own():
    # The parent's threads are not in a child of a fork: the child starts its
    # own (three helpers for threads=4) and computes the same results.
    runs = mixed_runs(3000, seed=4)
    want = shoalrun.compute(runs, threads=4)
    reader, writer = os.pipe()
    child = os.fork()
    if child == 0:
        try:
            os.close(reader)
            got = shoalrun.compute(runs, threads=4)
            same(got, want)
            os.write(writer, b"%d" % _threads_of_this_process())
        finally:
            os._exit(0)
    os.close(writer)
    deadline = time.monotonic() + 60
    while os.waitpid(child, os.WNOHANG) == (0, 0):
        if time.monotonic() > deadline:
            os.kill(child, signal.SIGKILL)
            os.waitpid(child, 0)
            pytest.fail("the child still computes after a minute")
        time.sleep(0.01)
    text = os.read(reader, 64)
    os.close(reader)
    assert text, "the child's results differ from the parent's"
    assert int(text) >= 4, "the child computed on %s threads" % text.decode()


def test_field_table():
    f = shoalrun.FIELDS
    assert f["mass_rate"].record_name == "SEDM" and f["mass_rate"].unit == "kg/s/m"
    assert f["direction"].record_name == "SEDIR"
    assert f["ustar_combined_skin"].record_name == "USTCWS"
    assert [x.name for x in f.by_record_name("USTCR")] == ["ustar_critical_bedload"]
    assert f["depth"].kind == "input" and f["method"].type == "integer"
    assert all(x.meaning for x in f.values())
    table = f.frame()
    assert table.loc["wave_period", "unit"] == "s"
    assert set(shoalrun.REQUIRED) < set(shoalrun.INPUTS)


# Every kind of value that cannot be computed: (column, bad value, what the
# message says). The bad value stands in row 3 of five; row 4 is bad too.
BAD_VALUES = [
    # The words after the value are the broken rule of the field table.
    ("depth", 0.0, "0.0 is not above 0"),
    ("depth", -2.0, "-2.0 is not above 0"),
    ("depth", np.nan, "missing"),
    ("depth", np.inf, "not a finite number"),
    ("current_speed", -0.1, "is not at least 0"),
    ("current_height", 0.0, "is not above 0"),
    ("current_direction", np.nan, "missing"),
    ("wave_height", -1.0, "is not at least 0"),
    ("wave_period", 0.0, "is not above 0 where wave_height is above 0"),
    ("wave_direction", -np.inf, "not a finite number"),
    ("grain_size", 0.0, "is not above 0"),
    ("roughness_height", -0.01, "is not at least 0"),
    ("fraction", -0.5, "is not at least 0"),
    ("sediment_density", 1000.0, "is not above water_density (1025)"),
    ("water_density", 0.0, "is not above 0"),
    ("method", 1.5, "whole number"),
    ("method", np.nan, "missing"),
    ("method", 9.0, "9.0 is not one of 1 to 7"),
    ("friction", 7.0, "7.0 is not 1 or 2"),
    ("friction", 2.0**40, "whole number"),
    ("erosion_stress", np.nan, "missing"),
]


@pytest.mark.parametrize("column,value,says", BAD_VALUES,
                         ids=[f"{c}={v}" for c, v, _ in BAD_VALUES])
def test_bad_value_raises_and_flags(column, value, says):
    runs = mixed_runs(5, seed=4)
    runs["method"] = runs["method"].astype(float)
    runs["friction"] = runs["friction"].astype(float)
    runs.index = list("abcde")
    if column not in runs:
        runs[column] = float(shoalrun.DEFAULTS[column])
    bad = runs.copy()
    bad.loc[["d", "e"], column] = value
    with pytest.raises(ValueError) as e:
        shoalrun.compute(bad)
    msg = str(e.value)
    assert f"column '{column}'" in msg and "row 3 (index 'd')" in msg and says in msg, msg

    flagged = shoalrun.compute(bad, errors="flag")
    assert list(flagged["status"]) == ["computed"] * 3 + ["rejected"] * 2
    assert flagged.loc[["d", "e"], "mass_rate"].isna().all()
    assert (flagged.loc[["d", "e"], "message"] != "").all()
    # The library rejects what the checks reject, naming the same field.
    record = shoalrun.FIELDS[column].record_name
    assert all(record in f.split(";") for f in flagged.loc[["d", "e"], "rejected_fields"])
    # Its message is one plain sentence that begins with the column's name.
    assert all(m.startswith(column + ": ") and "\n" not in m and "*" not in m
               for m in flagged.loc[["d", "e"], "message"])
    same(flagged.iloc[:3], shoalrun.compute(runs.iloc[:3]))


def test_smith_without_waves():
    runs = pd.DataFrame([{**BASE, "method": 6, "friction": 1, "wave_height": 1.0},
                         {**BASE, "method": 6, "friction": 1, "wave_height": 0.0},
                         {**BASE, "method": 1, "friction": 2, "wave_height": 0.0}])
    with pytest.raises(ValueError, match=r"column 'wave_height', row 1: 0.0 is not above 0 where method is 6"):
        shoalrun.compute(runs)
    flagged = shoalrun.compute(runs, errors="flag")
    assert list(flagged["status"]) == ["computed", "rejected", "rejected"]
    assert list(flagged["message"][1:]) == ["wave_height: 0 is not above 0 where method is 6",
                                            "wave_height: 0 is not above 0 where friction is 2"]


@pytest.mark.parametrize("column,values,says", [
    ("depth", ["10", "20", "x", "40"], "holds"),
    ("depth", np.array([10, 20, "x", 40], dtype=object), "row 2: 'x' is not a number"),
    ("method", np.array([True, False, True, True]), "holds bool"),
    ("depth", pd.to_datetime(["2020-01-01"] * 4), "holds datetime64"),
])
def test_wrong_types(column, values, says):
    cols = {**BASE, column: values}
    with pytest.raises(ValueError, match=f"column '{column}'") as e:
        shoalrun.compute(**cols)
    assert says in str(e.value)


def test_object_column_flagged():
    depth = np.array([10.0, None, "deep", 40.0], dtype=object)
    out = shoalrun.compute(**{**BASE, "depth": depth}, errors="flag")
    assert list(out["status"]) == ["computed", "rejected", "rejected", "computed"]
    assert "'deep' is not a number" in out["message"][2]


def test_missing_and_unknown_columns():
    cols = dict(BASE)
    del cols["grain_size"]
    with pytest.raises(ValueError, match="missing column 'grain_size'"):
        shoalrun.compute(**cols)
    with pytest.raises(ValueError, match="missing column 'grain_size'"):
        shoalrun.compute(pd.DataFrame([cols]))
    with pytest.raises(ValueError, match="'wave_heigth' is not an input column"):
        shoalrun.compute(**BASE, wave_heigth=1)
    with pytest.raises(ValueError, match='errors must be "raise", "flag" or "mask"'):
        shoalrun.compute(**BASE, errors="ignore")
    with pytest.raises(TypeError):
        shoalrun.compute([1, 2, 3])


def test_not_computable_is_a_status():
    # A grain too fine for the Ackers-White method, among runs that compute.
    runs = pd.DataFrame([{**BASE, "method": 5, "grain_size": 4e-4},
                         {**BASE, "method": 5, "grain_size": 4e-5, "wave_height": 0, "wave_period": 0},
                         {**BASE, "method": 1}])
    out = shoalrun.compute(runs)  # no exception, also with errors="raise"
    assert list(out["status"]) == ["computed", "not_computable", "computed"]
    assert out["message"][1].startswith("grain_size: 4e-05 m is too fine for the Ackers-White method")
    assert np.isnan(out["mass_rate"][1]) and out["mass_rate"][[0, 2]].notna().all()
    same(out.iloc[[0, 2]], shoalrun.compute(runs.iloc[[0, 2]]))


def test_empty_frame():
    empty = pd.DataFrame({k: pd.Series([], dtype=float) for k in BASE})
    out = shoalrun.compute(empty)
    assert len(out) == 0 and list(out.columns) == list(shoalrun.RESULTS)
    assert out["mass_rate"].dtype == np.float64


def test_interpreter_runs_on_while_computing():
    # The runs are computed with the interpreter lock released: another
    # Python thread keeps running meanwhile.
    import threading
    import time

    runs = mixed_runs(30000, seed=13)
    done = threading.Event()
    ticks = []

    def work():
        shoalrun.compute(runs, threads=1)
        done.set()

    t = threading.Thread(target=work)
    start = time.perf_counter()
    t.start()
    while not done.is_set():
        ticks.append(time.perf_counter())
        time.sleep(0.001)
    t.join()
    elapsed = time.perf_counter() - start
    assert elapsed > 0.1, "too few runs to tell"
    # Ticks all through the computation, not only at its ends.
    assert len(ticks) > 0.3 * elapsed / 0.0011
    gaps = np.diff(ticks)
    assert gaps.max() < 0.25 * elapsed


def test_series_on_another_index():
    runs = mixed_runs(4)
    shifted = pd.Series(runs.depth.to_numpy(), index=[10, 11, 12, 13])
    with pytest.raises(ValueError, match="column 'depth': its index is not that of the DataFrame"):
        shoalrun.compute(runs, depth=shifted)
    with pytest.raises(ValueError, match="column 'grain_size': its index is not that of column 'depth'"):
        shoalrun.compute(**{**BASE, "depth": shifted, "grain_size": pd.Series([2e-4] * 4)})
    # The same index, or plain arrays, are fine.
    same(shoalrun.compute(runs, depth=runs.depth), shoalrun.compute(runs))
