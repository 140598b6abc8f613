"""The package's file readers and writers against broken and careless files:
each says what is wrong, naming the file and line, instead of a silent
zero, a NaN or an exception of Python's own."""
import math
import warnings

import numpy as np
import pandas as pd
import pytest

import shoalrun

from conftest import run_shrbatch

# A line of SEDOUT as the batch program writes it (I3, 7 F8.4, F11.7, I5; the
# first run of the case ref_combined_gm).
LINE = "  1  0.0090  0.0219  0.0219  0.0341  0.0400  0.0542  0.0000  0.0138909   61"
HEADER = " BT  FCWS    USTCS1  USTCS    USTWS  USTCWS  USTCWSM  USTCW   SEDM    SEDIR"
INDATA_HEADER = " IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n"
COHESIVE_RUN = "1 10 0.5 1 0 0 0 0 0.000008 0 1 2650 1025 7 1\n"


def test_sedout_line_is_the_full_width():
    assert len(LINE) == 3 + 7 * 8 + 11 + 5


def test_read_indata_unreadable_cohesive_warns(tmp_path):
    (tmp_path / "INDATA").write_text(INDATA_HEADER + COHESIVE_RUN)
    (tmp_path / "COHESIVE").write_text("50 0.1 abc 0.0005 0.3 0.0002\n")
    with pytest.warns(shoalrun.IndataWarning, match="COHESIVE: cannot be read .*taken as zero"):
        df = shoalrun.read_indata(tmp_path / "INDATA")
    # The six parameters zero, as the batch program takes them then.
    for c in ("initial_concentration", "erosion_stress", "deposition_stress", "settling_velocity",
              "resuspension_probability", "erosion_coefficient"):
        assert df[c].iloc[0] == 0, c
    assert "COHESIVE" in df.attrs["cohesive_warning"]


def test_read_indata_without_line_ends(tmp_path):
    # The zero device: no line end ever; refused at the 16 MiB line limit.
    with pytest.raises(ValueError, match=r"/dev/zero, line 1: longer than 16777216 bytes"):
        shoalrun.read_indata("/dev/zero")
    # A file whose third line has no end and is longer than the limit: the
    # run before it is kept, with a warning naming the line.
    path = tmp_path / "INDATA"
    path.write_bytes((INDATA_HEADER + "1 10 0.5 1 0 0 0 0 0.0003 0 1 2650 1025 1 1\n").encode()
                     + b"2 " * (9 << 20))
    with pytest.warns(shoalrun.IndataWarning, match=r"line 3: longer than 16777216 bytes"):
        df = shoalrun.read_indata(path)
    assert list(df["line"]) == [2]


@pytest.mark.parametrize("body,rows,nan_from", [
    # "0.0138909" cut to "0.0": mass_rate and direction NaN, the fields
    # before them as printed.
    (LINE[:62], 1, "mass_rate"),
    # Cut inside the last field.
    (LINE[:72], 1, "direction"),
    # Cut after the run number.
    (LINE[:3], 1, "friction_factor"),
])
def test_read_sedout_line_cut_short(tmp_path, body, rows, nan_from):
    path = tmp_path / "SEDOUT"
    path.write_text(HEADER + "\n" + LINE + "\n" + body + "\n")
    with pytest.warns(shoalrun.SedoutWarning, match=r"SEDOUT: 1 line\(s\) cut short \(the first: line 3"):
        table = shoalrun.read_sedout(path)
    assert len(table) == 2
    full, cut = table.iloc[0], table.iloc[1]
    assert full.mass_rate == 0.0138909 and full.direction == 61
    columns = list(table.columns)
    for c in columns[:columns.index(nan_from)]:
        assert cut[c] == full[c], c
    for c in columns[columns.index(nan_from):]:
        assert pd.isna(cut[c]), c


def test_read_sedout_without_header_keeps_the_first_run(tmp_path):
    path = tmp_path / "SEDOUT"
    path.write_text(LINE + "\n" + LINE.replace("  1  0.0090", "  2  0.0090") + "\n")
    with pytest.warns(shoalrun.SedoutWarning, match="line 1: no SEDOUT header line"):
        table = shoalrun.read_sedout(path)
    assert list(table.run_number) == [1, 2]


@pytest.mark.parametrize("line,says", [
    ("1.5" + LINE[3:], r"line 2: run_number '1.5' is not a whole number"),
    (LINE[:70] + "1e300", r"line 2: direction '1e300' is not a whole number"),
    (LINE[:70] + "  nan", r"line 2: direction 'nan' is not a whole number"),
    (LINE[:11] + "    abcd" + LINE[19:], r"line 2: ustar_current_sternberg 'abcd' is not a number"),
])
def test_read_sedout_bad_numbers_name_file_and_line(tmp_path, line, says):
    path = tmp_path / "SEDOUT"
    path.write_text(HEADER + "\n" + line + "\n")
    assert len(line) == len(LINE)
    with pytest.raises(ValueError, match=says) as e:
        shoalrun.read_sedout(path)
    assert str(path) in str(e.value)


def test_read_sedout_without_line_ends():
    with pytest.raises(ValueError, match=r"/dev/zero, line 1: longer than 16777216 bytes"):
        shoalrun.read_sedout("/dev/zero")


def test_write_indata_cohesive_defaults_replace_an_older_cohesive(tmp_path, shrbatch):
    # An older COHESIVE whose parameters would give transport (the case
    # ref_cohesive's kind of values).
    (tmp_path / "COHESIVE").write_text("50 0.1 0.06 0.0005 0.3 0.0002\n")
    runs = dict(depth=[10], current_speed=[0.5], current_height=1, current_direction=0, wave_height=0,
                wave_period=0, wave_direction=0, grain_size=8e-6, method=7)
    computed = shoalrun.compute(**runs)
    # compute() takes the cohesive defaults, zero: without a settling velocity
    # and a probability of resuspension the concentration, and so the rate,
    # cannot be computed (NaN; the report and the table print 0).
    assert np.isnan(computed.mass_rate.iloc[0])
    assert "cohesive_undefined" in computed.warning_codes.iloc[0]
    shoalrun.write_indata(path=tmp_path / "INDATA", **runs)
    assert [float(x) for x in (tmp_path / "COHESIVE").read_text().split()[:6]] == [0.0] * 6
    run_shrbatch(shrbatch, tmp_path)
    table = shoalrun.read_sedout(tmp_path / "SEDOUT")
    assert table.mass_rate.iloc[0] == 0


@pytest.mark.parametrize("value", [10**400, -(10**400), 10**5000], ids=["1e400", "-1e400", "1e5000"])
def test_compute_integer_beyond_a_double(value):
    runs = dict(current_speed=0.5, current_height=1, current_direction=0, wave_height=0,
                wave_period=0, wave_direction=0, grain_size=0.0003, method=1)
    depth = np.array([10, value], dtype=object)
    with pytest.raises(ValueError, match=r"column 'depth', row 1: an integer of \d+ bits is beyond "
                                         r"the range of a double"):
        shoalrun.compute(depth=depth, **runs)
    out = shoalrun.compute(depth=depth, errors="flag", **runs)
    assert list(out.status) == ["computed", "rejected"]
    assert "beyond the range of a double" in out.message.iloc[1]
