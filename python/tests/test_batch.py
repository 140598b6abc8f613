"""read_indata + compute against the batch program on the same files: the
numbers SHRBATCH prints in SEDOUT and OUTDATA, at their printed precision,
and the library's fields exactly as the library computes them without
Python in between."""
import math
import re
import shutil

import numpy as np
import pandas as pd
import pytest

import shoalrun
from shoalrun import _shoalrun

from conftest import (SOURCE_DIR, copy_case, edit_f, edit_g, edit_i, edit_pe, gen_indata,
                      run_shrbatch)

CASES = sorted(p for p in (SOURCE_DIR / "tests" / "cases").iterdir() if (p / "INDATA").exists())

SEDOUT_FIELDS = ["friction_factor", "ustar_current_sternberg", "ustar_current_skin",
                 "ustar_wave_transport", "ustar_combined_transport", "ustar_combined_gm",
                 "ustar_combined"]


def as_printed(r, direction=0.0):
    """A run's results as the report and the table print them: the run
    record's 0 where the library gives NaN (a quantity the run's path does
    not compute), and `direction` for a direction the library does not give
    (a rate of 0 keeps the current's direction in the record where a formula
    ran, 0 elsewhere)."""
    p = r.map(lambda v: 0.0 if isinstance(v, float) and math.isnan(v) else v)
    if isinstance(r["direction"], float) and math.isnan(r["direction"]):
        p["direction"] = direction
    return p


def printed_versions(r, inputs):
    """The ways the batch may print a run: one, or two where the library
    gives no direction."""
    if math.isnan(r["direction"]):
        return [as_printed(r, 0.0), as_printed(r, float(inputs["current_direction"]))]
    return [as_printed(r)]


def sedout_line(run_number, r):
    return (edit_i(run_number, 3) + "".join(edit_f(r[c], 8, 4) for c in SEDOUT_FIELDS)
            + edit_f(r["mass_rate"], 11, 7) + edit_i(r["direction"], 5))


def degrees(phib):
    return phib * 90 / math.asin(1.0)


# (pattern of the report line, the printed text from the run's results)
REPORT_NUMBERS = [
    (r"VELOCITY, FROM LINEAR WAVE THEORY +=(.{7}) M/SEC$", lambda r: edit_f(r.orbital_velocity, 7, 2)),
    (r"DISPLACEMENT, FROM LINEAR WAVE THEORY +=(.{8}) M$", lambda r: edit_f(r.orbital_excursion, 8, 2)),
    (r"WAVELENGTH, FROM LWT DISPERSION EQUATION =(.{7}) M$", lambda r: edit_f(r.wavelength, 7, 2)),
    (r"BOTTOM FRICTION FACTOR =(.{7})$", lambda r: edit_f(r.friction_factor, 7, 4)),
    (r"CURRENT SPEED 1 M. ABOVE SEABED +=(.{7}) M/SEC$", lambda r: edit_f(r.current_speed_1m, 7, 2)),
    (r"^ +CALCULATIONS +=(.{7}) M/SEC$", lambda r: edit_f(r.current_speed_bl, 7, 2)),
    (r"WITHIN WAVE BOUNDARY LAYER +=(.{7}) DEGREES$", lambda r: edit_f(degrees(r.angle_bl), 7, 2)),
    (r"^ +BEDLOAD TRANSPORT +=(.{7}) M/SEC$", lambda r: edit_f(r.ustar_critical_bedload, 7, 4)),
    (r"^ +SUSPENDED LOAD TRANSPORT +=(.{7}) M/SEC$", lambda r: edit_f(r.ustar_critical_suspension, 7, 4)),
    (r"SUSPENDED LOAD TRANSPORT CEASES +=(.{6}) SEC$", lambda r: edit_f(r.time_suspension_off, 6, 2)),
    (r"^ +BEDLOAD TRANSPORT CEASES +=(.{6}) SEC$", lambda r: edit_f(r.time_bedload_off, 6, 2)),
    (r"SUSPENDED LOAD TRANSPORT RECOMMENCES +=(.{6}) SEC$", lambda r: edit_f(r.time_suspension_on, 6, 2)),
    (r"^ +BEDLOAD TRANSPORT RECOMMENCES +=(.{6}) SEC$", lambda r: edit_f(r.time_bedload_on, 6, 2)),
    (r"ONLY BEDLOAD TRANSPORT PHASE =(.{7})$", lambda r: edit_f(r.percent_bedload, 7, 2)),
    (r"SUSPENDED LOAD TRANSPORT PHASE =(.{7})$", lambda r: edit_f(r.percent_suspension, 7, 2)),
    (r"DIRECTION OF NET SEDIMENT TRANSPORT =(.{7}) DEGREES TRUE$", lambda r: edit_f(r.direction, 7, 2)),
    (r"TIME-AVERAGED NET SEDIMENT TRANSPORT =(.{12}) M\*\*3/S/M $", lambda r: edit_g(r.volume_rate, 12, 4)),
    (r"^ {43}(.{12}) KG/S/M$", lambda r: edit_g(r.mass_rate, 12, 4)),
    (r"EFFICIENCY FACTOR, K = (.{4,5})$",
     lambda r: edit_f(r.bagnold_efficiency, 5, 3) if r.orbital_velocity == 0 else edit_f(r.bagnold_efficiency, 4, 2)),
    (r"CALCULATED SEDIMENT CONCENTRATION \(ppm\) \(ie mg/l\) = (.{8})$", lambda r: edit_pe(r.concentration, 8, 2)),
]
REPORT_PATTERNS = [(re.compile(p), f) for p, f in REPORT_NUMBERS]


def result_blocks(outdata):
    """The lines of each run's RESULTS section, in the order of the report."""
    blocks, current = [], None
    for line in outdata.splitlines():
        if line.strip() == "RESULTS:":
            current = []
            blocks.append(current)
        elif "RUN NUMBER" in line:
            current = None
        elif current is not None:
            current.append(line)
    return blocks


def batch_runs(out):
    """The rows the batch program computes and reports: the computed ones
    (a run it cannot compute has its message and no results, and the batch
    goes on)."""
    return out[out["status"] == "computed"]


def check_against_batch(folder, exe):
    status = run_shrbatch(exe, folder)
    assert status in (0, 2), f"SHRBATCH exit status {status}"
    with _quiet_reader():
        df = shoalrun.read_indata(folder / "INDATA")
    out = shoalrun.compute(df, errors="flag")
    assert len(out) == len(df)
    assert (out.index == df.index).all()

    # The library's fields, exactly as the library computes them from the
    # reader's rows with nothing of Python between them.
    _, direct = _shoalrun.compute_indata_direct(str(folder / "INDATA"))
    for name in shoalrun.RESULTS:
        mine, ref = out[name].to_numpy(), np.asarray(direct[name])
        if mine.dtype == np.float64:
            assert np.array_equal(mine, ref, equal_nan=True), name
            computed = (out["status"] == "computed").to_numpy()
            assert np.array_equal(mine[computed].view(np.int64), ref[computed].view(np.int64)), name
        else:
            assert list(mine) == list(ref), name

    # A method code outside 1 to 7 or a friction code outside 1 and 2 is
    # refused by the package, naming the column and the codes allowed; the
    # batch file computes such a run as method 1 (Grant and Madsen for the
    # friction), so the batch's runs are those values computed.
    method_off = ~df["method"].between(1, 7)
    friction_off = ~df["friction"].between(1, 2)
    off = (method_off | friction_off).to_numpy()
    assert (out["status"][off] == "rejected").all()
    for i in np.flatnonzero(off):
        fields = out["rejected_fields"].iloc[i].split(";")
        assert ("IP1" in fields) == bool(method_off.iloc[i]) and ("IP2" in fields) == bool(friction_off.iloc[i])
        if method_off.iloc[i]:
            assert f"method: {df['method'].iloc[i]} is not one of 1 to 7" in out["message"].iloc[i]
        else:
            assert f"friction: {df['friction'].iloc[i]} is not 1 or 2" in out["message"].iloc[i]
    if off.any():
        as_batch = df.copy()
        as_batch.loc[method_off, "method"] = 1
        as_batch.loc[df["friction"] != 2, "friction"] = 1
        out = shoalrun.compute(as_batch, errors="flag")

    runs = batch_runs(out)
    numbers = df.loc[runs.index, "run_number"]
    table = (folder / "SEDOUT").read_text(encoding="latin-1").splitlines()[1:]
    assert len(table) == len(runs)
    for (i, r), line in zip(runs.iterrows(), table):
        assert line in [sedout_line(numbers[i], p) for p in printed_versions(r, df.loc[i])], \
            f"run on INDATA line {df.line[i]}"

    blocks = result_blocks((folder / "OUTDATA").read_text(encoding="latin-1"))
    assert len(blocks) == len(runs)
    compared = 0
    for (i, r), block in zip(runs.iterrows(), blocks):
        versions = printed_versions(r, df.loc[i])
        for line in block:
            for pattern, printed in REPORT_PATTERNS:
                m = pattern.search(line)
                if m:
                    assert m.group(1).strip() in [printed(p).strip() for p in versions], \
                        f"run on INDATA line {df.line[i]}: {line.strip()!r}"
                    compared += 1
    # Every report holds at least the wave, friction, current and net
    # transport numbers.
    assert compared >= 10 * len(runs)
    return df, out, runs


class _quiet_reader:
    def __enter__(self):
        import warnings
        self._w = warnings.catch_warnings()
        self._w.__enter__()
        warnings.simplefilter("ignore", shoalrun.IndataWarning)

    def __exit__(self, *a):
        self._w.__exit__(*a)


@pytest.mark.parametrize("case", CASES, ids=[c.name for c in CASES])
def test_case_equals_batch(case, tmp_path, shrbatch):
    copy_case(case, tmp_path)
    check_against_batch(tmp_path, shrbatch)


def test_random_corpus_equals_batch(tmp_path, shrbatch):
    gen_indata("mixed", 10000, 15, tmp_path / "INDATA")
    df, out, runs = check_against_batch(tmp_path, shrbatch)
    assert len(df) == 10000
    # The corpus reaches every method and both friction methods.
    assert set(df.method) == set(range(1, 8)) and set(df.friction) == {1, 2}
    assert len(runs) > 9000


def test_hostile_corpus_equals_batch(tmp_path, shrbatch):
    # Null values of every field, unreadable lines, rejected runs, Smith
    # runs without waves, runs over two lines, slashes.
    gen_indata("hostile", 3000, 4, tmp_path / "INDATA")
    with pytest.warns(shoalrun.IndataWarning, match="dropped by the reader"):
        dropped = shoalrun.read_indata(tmp_path / "INDATA").attrs["dropped"]
    assert dropped and all(isinstance(line, int) and msg for line, msg in dropped)
    df, out, runs = check_against_batch(tmp_path, shrbatch)
    assert (out["status"] == "rejected").sum() > 0


def test_read_indata_carries_null_values(tmp_path):
    (tmp_path / "INDATA").write_text(
        " header\n"
        "1 10 0.5 1 45 1 8 60 0.0002 0 1 2650 1025 1 1\n"
        "2,,0.7 /\n"
        "3 12 0.5 1 45 1 x 60 0.0002 0 1 2650 1025 1 1\n"
        "4 2*, 2*20 /\n")
    with pytest.warns(shoalrun.IndataWarning, match="line 4"):
        df = shoalrun.read_indata(tmp_path / "INDATA")
    assert list(df.line) == [2, 3, 5]
    assert list(df.run_number) == [1, 2, 4]
    # Run 2: depth carried, current speed given, the rest carried up to the slash.
    assert df.loc[1, "depth"] == 10 and df.loc[1, "current_speed"] == 0.7
    assert df.loc[1, "wave_period"] == 8
    # Run 4: two nulls, then current height and direction 20.
    assert df.loc[2, "current_speed"] == 0.7
    assert df.loc[2, "current_height"] == 20 and df.loc[2, "current_direction"] == 20
    assert df.dtypes["method"] == np.int64 and df.dtypes["depth"] == np.float64
    assert df.attrs["dropped"][0][0] == 4


def test_read_indata_missing_file(tmp_path):
    with pytest.raises(FileNotFoundError, match="INDATA"):
        shoalrun.read_indata(tmp_path / "INDATA")


def test_write_indata_then_batch_equals_compute(tmp_path, shrbatch):
    rng = np.random.default_rng(5)
    n = 300
    runs = pd.DataFrame({
        "run_number": np.arange(1, n + 1),
        "depth": rng.uniform(5, 60, n), "current_speed": rng.uniform(0, 1.2, n),
        "current_height": rng.uniform(0.5, 3, n), "current_direction": rng.uniform(0, 360, n),
        "wave_height": rng.uniform(0.2, 4, n), "wave_period": rng.uniform(4, 14, n),
        "wave_direction": rng.uniform(0, 360, n), "grain_size": rng.uniform(1.6e-4, 1e-3, n),
        "method": rng.integers(1, 6, n), "friction": rng.integers(1, 3, n)})
    shoalrun.write_indata(runs, tmp_path / "INDATA")
    back = shoalrun.read_indata(tmp_path / "INDATA")
    # Every value reads back to the same double.
    for c in runs.columns:
        assert np.array_equal(back[c].to_numpy(), runs[c].to_numpy()), c
    check_against_batch(tmp_path, shrbatch)


def test_write_indata_cohesive(tmp_path, shrbatch):
    cohesive = dict(initial_concentration=50.0, erosion_stress=0.1, deposition_stress=0.05,
                    settling_velocity=5e-4, resuspension_probability=0.5, erosion_coefficient=2e-4)
    shoalrun.write_indata(depth=[10, 12], current_speed=[0.5, 0.8], current_height=1,
                          current_direction=45, wave_height=[0, 1], wave_period=[0, 8],
                          wave_direction=60, grain_size=8e-6, method=7, path=tmp_path / "INDATA",
                          **cohesive)
    back = shoalrun.read_indata(tmp_path / "INDATA")
    for k, v in cohesive.items():
        assert (back[k] == v).all(), k
    check_against_batch(tmp_path, shrbatch)
    with pytest.raises(ValueError, match="cohesive parameters differ"):
        shoalrun.write_indata(depth=10, current_speed=0.5, current_height=1, current_direction=45,
                              wave_height=0, wave_period=0, wave_direction=0, grain_size=8e-6,
                              method=7, erosion_stress=[0.1, 0.2], path=tmp_path / "X")


def test_read_sedout(tmp_path, shrbatch):
    copy_case(SOURCE_DIR / "tests" / "cases" / "ref_combined_gm", tmp_path)
    run_shrbatch(shrbatch, tmp_path)
    table = shoalrun.read_sedout(tmp_path / "SEDOUT")
    runs = shoalrun.read_indata(tmp_path / "INDATA")
    # Run 8's friction code 3 is computed by the batch as Grant and Madsen (1).
    runs.loc[runs["friction"] != 2, "friction"] = 1
    out = batch_runs(shoalrun.compute(runs))
    assert len(table) == len(out)
    # The first line of the case's table, read by hand:
    #   1  0.0090  0.0219  0.0219  0.0341  0.0400  0.0542  0.0000  0.0138909   61
    first = table.iloc[0]
    assert first.run_number == 1 and first.direction == 61
    assert first.friction_factor == 0.009 and first.mass_rate == 0.0138909
    assert first.ustar_combined_gm == 0.0542
    for c in SEDOUT_FIELDS + ["mass_rate"]:
        decimals = 7 if c == "mass_rate" else 4
        # (the table prints 0 where the library gives no value)
        assert np.allclose(table[c], out[c].fillna(0).round(decimals), atol=0.6 * 10.0 ** -decimals), c
    assert table.dtypes["direction"] == "Int64"


@pytest.mark.parametrize("content,says", [(b"", "no header line"), (None, "folder")])
def test_read_indata_unreadable_file(tmp_path, content, says):
    path = tmp_path / "INDATA"
    if content is None:
        path.mkdir()
    else:
        path.write_bytes(content)
    with pytest.raises(ValueError, match=says) as e:
        shoalrun.read_indata(path)
    assert str(e.value).count(str(path)) == 1
