"""The wave cycle in Python against the derived cycle table and the command
line; the net transport vector; the inputs beside the results; a progress
bar only where there is a terminal; type hints and py.typed."""
import csv
import inspect
import io
import os
import pathlib
import subprocess
import sys
import textwrap

import numpy as np
import pandas as pd
import pytest

import shoalrun

from conftest import SOURCE_DIR

GOLDEN = SOURCE_DIR / "tests" / "cycle" / "golden"
BASE = dict(depth=20.0, current_speed=0.5, current_height=1.0, current_direction=90.0,
            wave_height=1.5, wave_period=9.0, wave_direction=60.0, grain_size=2e-4, method=1)


def shoalrun_program():
    exe = os.environ.get("SHOALRUN_SHRBATCH")
    if exe:
        p = pathlib.Path(exe).with_name("shoalrun")
        if p.exists():
            return p
    for build in ("build",):
        p = SOURCE_DIR / build / "bin" / "shoalrun"
        if p.exists():
            return p
    return None


def test_cycle_equals_the_derived_table():
    # tests/cycle/golden: the cycle derived from the reference calculation
    # and the timing step's formulas (tests/cycle/derive.py), 12 samples.
    runs = shoalrun.read_indata(GOLDEN / "INDATA")
    out = shoalrun.cycle(runs, samples=12, errors="flag")
    with open(GOLDEN / "cycle.csv.expected") as f:
        want = list(csv.DictReader(f))
    assert len(out) == len(want)
    numbers = ["time", "period", "velocity_along", "velocity_across", "ustar_combined",
               "ustar_current_transport", "ustar_wave", "threshold_bedload", "threshold_suspension"]
    # The command line's columns, by the same names.
    assert [c for c in want[0] if c not in ("line", "run_number")] == \
        [c for c in out.columns if c not in ("run", "message")]
    lines = runs["line"].to_numpy()
    for (_, got), w in zip(out.iterrows(), want):
        assert lines[got["run"]] == int(w["line"])
        assert got["status"] == w["status"]
        if w["status"] != "computed":
            assert got["sample"] == -1 and np.isnan(got["time"]) and got["phase"] is None
            assert got["message"]
            continue
        assert got["sample"] == int(w["sample"]) and got["phase"] == w["phase"]
        for c in numbers:
            b = float(w[c])
            assert abs(got[c] - b) <= max(1e-13 * abs(b), 1e-15), (c, got[c], b)
    assert out.attrs["units"]["ustar_current_transport"] == "m/s"
    assert out.attrs["units"]["time"] == "s"
    assert list(shoalrun.CYCLE_FIELDS) == [c for c in want[0] if c not in ("line", "run_number", "status")]


def test_cycle_equals_the_command_line(tmp_path):
    exe = shoalrun_program()
    if exe is None:
        pytest.skip("the command line shoalrun is not built")
    runs = pd.DataFrame({**{k: [v, v] for k, v in BASE.items()},
                         "current_speed": [0.5, 0.9], "method": [1, 3]})
    runs.to_csv(tmp_path / "runs.csv", index=False)
    p = subprocess.run([str(exe), "cycle", str(tmp_path / "runs.csv"), "--samples", "16"],
                       capture_output=True, text=True, timeout=60)
    assert p.returncode == 0, p.stderr
    cli = pd.read_csv(io.StringIO(p.stdout), float_precision="round_trip")
    py = shoalrun.cycle(runs, samples=16)
    for c in shoalrun.CYCLE_FIELDS:
        if c == "phase":
            assert list(cli[c]) == list(py[c])
        else:
            np.testing.assert_array_equal(cli[c].to_numpy(), py[c].to_numpy(), err_msg=c)
    assert list(py["run"]) == [0] * 16 + [1] * 16


def test_cycle_bad_values():
    with pytest.raises(ValueError, match=r"column 'depth', row 1: -3.0 is not above 0"):
        shoalrun.cycle(**{**BASE, "depth": [20.0, -3.0]})
    with pytest.raises(ValueError, match="samples must be a whole number from 1 to 1000000"):
        shoalrun.cycle(**BASE, samples=0)
    out = shoalrun.cycle(**{**BASE, "depth": [20.0, -3.0], "method": [1, 1]}, samples=4, errors="flag")
    assert list(out["status"]) == ["computed"] * 4 + ["rejected"]
    assert "DEPTH" in out["message"].iloc[-1].upper()
    # The cohesive method has no thresholds of motion: no cycle.
    coh = shoalrun.cycle(**{**BASE, "method": 7}, samples=4, errors="flag")
    assert list(coh["status"]) == ["not_computable"] and coh["sample"].iloc[0] == -1


def test_vector_is_the_rate_along_the_direction():
    from test_compute import mixed_runs

    runs = mixed_runs(3000, seed=7)
    runs["method"] = np.arange(3000) % 6 + 1
    # Smith runs (method 6) whose net suspended transport is negative.
    signed = pd.DataFrame([
        dict(depth=12.96, current_speed=1.313, current_height=1.427, current_direction=91.43,
             wave_height=3.653, wave_period=14.42, wave_direction=131.12, grain_size=0.001118,
             roughness_height=0.03644, method=6, friction=2),
        dict(depth=8.962, current_speed=0.6961, current_height=3.36, current_direction=84.1,
             wave_height=2.652, wave_period=14.85, wave_direction=283.36, grain_size=0.000785,
             roughness_height=0.0, method=6, friction=2)])
    runs = pd.concat([runs, signed], ignore_index=True)
    out = shoalrun.compute(runs, errors="flag")
    ok = out["status"] == "computed"
    assert ok.sum() > 2000
    # A rate of 0 has no direction (NaN) and the vector 0, never NaN.
    still = ok & (out["mass_rate"] == 0)
    assert still.sum() > 100
    assert out["direction"][still].isna().all()
    for c in ("mass_rate_east", "mass_rate_north", "volume_rate_east", "volume_rate_north"):
        assert (out[c][still] == 0).all() and not np.signbit(out[c][still]).any(), c
    moving = ok & (out["mass_rate"] != 0)
    rad = np.radians(out["direction"][moving])
    for rate in ("mass_rate", "volume_rate"):
        np.testing.assert_allclose(out[f"{rate}_east"][moving], out[rate][moving] * np.sin(rad),
                                   rtol=1e-12, atol=1e-15 * out[rate][moving].abs().max())
        np.testing.assert_allclose(out[f"{rate}_north"][moving], out[rate][moving] * np.cos(rad),
                                   rtol=1e-12, atol=1e-15 * out[rate][moving].abs().max())
    # Methods 3 and 6 give signed rates: a negative rate points against the
    # direction; the others give magnitudes.
    negative = ok & (out["mass_rate"] < 0)
    assert set(runs["method"][negative]) <= {3, 6} and negative.sum() > 0
    east, north = out["mass_rate_east"][negative], out["mass_rate_north"][negative]
    bearing = np.degrees(np.arctan2(east, north)) % 360
    np.testing.assert_allclose(np.cos(np.radians(bearing - out["direction"][negative])), -1, atol=1e-9)
    assert out.attrs["units"]["mass_rate_east"] == "kg/s/m"
    assert np.isnan(out["mass_rate_east"][~ok]).all()


def test_inputs_beside_the_results():
    out = shoalrun.compute(**{**BASE, "current_speed": [0.3, 0.6]}, inputs=True)
    assert list(out.columns[:len(shoalrun.INPUTS)]) == list(shoalrun.INPUTS)
    assert list(out.columns[len(shoalrun.INPUTS):]) == list(shoalrun.RESULTS)
    assert list(out["current_speed"]) == [0.3, 0.6]
    assert list(out["sediment_density"]) == [2650.0, 2650.0]  # a default
    assert out["method"].dtype == np.int64 and out["friction"].tolist() == [1, 1]
    assert out.attrs["units"]["depth"] == "m" and out.attrs["units"]["mass_rate"] == "kg/s/m"
    # The units by name, also after pd.concat has dropped the attributes.
    both = pd.concat([out, out])
    assert shoalrun.units(both)["current_speed"] == "m/s"
    assert shoalrun.units(["direction", "not_a_field"]) == {"direction": "degrees true"}


PROGRESS = textwrap.dedent("""
    import shoalrun, numpy as np
    out = shoalrun.compute(depth=20, current_speed=np.linspace(0.1, 1, 40000), current_height=1,
                           current_direction=90, wave_height=1.5, wave_period=9,
                           wave_direction=60, grain_size=2e-4, method=1, progress=True)
    assert len(out) == 40000 and (out.status == "computed").all()
    import xarray as xr
    ds = xr.Dataset({"current_speed": (("t", "x"), np.linspace(0.1, 1, 30000).reshape(300, 100))})
    grid = shoalrun.compute_dataset(ds, depth=20, current_height=1, current_direction=90,
                                    wave_height=1.5, wave_period=9, wave_direction=60,
                                    grain_size=2e-4, method=1, progress=True)
    assert (grid.status == 0).all()
    print("done")
""")


def test_progress_only_on_a_terminal():
    pytest.importorskip("tqdm")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    # Not a terminal: no bar, the same result.
    p = subprocess.run([sys.executable, "-c", PROGRESS], capture_output=True, text=True,
                       env=env, timeout=120)
    assert p.returncode == 0 and p.stdout.strip() == "done", p.stderr
    assert p.stderr == ""
    # A terminal: the bar to 100 %.
    import pty

    pid, fd = pty.fork()
    if pid == 0:
        os.execve(sys.executable, [sys.executable, "-c", PROGRESS], env)
    text = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        text += chunk
    _, status = os.waitpid(pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0, text
    assert b"shoalrun: 100%" in text and b"40.0k/40.0k" in text and b"30.0k/30.0k" in text
    assert b"done" in text


def test_type_hints_and_py_typed():
    import shoalrun as s

    for f in (s.compute, s.compute_dataset, s.cycle, s.bed_change, s.units):
        hints = f.__annotations__
        assert "return" in hints and len(hints) > 1, f.__name__
        assert f.__doc__ and ("m/s" in f.__doc__ or "m s-1" in f.__doc__ or "units" in f.__doc__), f.__name__
    assert (pathlib.Path(s.__file__).parent / "py.typed").exists()
    assert inspect.signature(s.compute).parameters["inputs"].default is False
