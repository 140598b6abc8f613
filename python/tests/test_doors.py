"""Bad and edge inputs through every door: the Python package (errors="flag"
and errors="raise"), the command line's CSV input and SHRBATCH on INDATA
give each the same verdict and name the same field, each in its own words.
Where the batch file's rules differ (a null value of INDATA keeps the last
accepted run's value), the case says so."""
import io
import pathlib
import subprocess

import numpy as np
import pandas as pd
import pytest

import shoalrun
from conftest import run_shrbatch

BASE = dict(depth=20.0, current_speed=0.5, current_height=1.0, current_direction=0.0,
            wave_height=1.5, wave_period=8.0, wave_direction=0.0, grain_size=3e-4,
            roughness_height=0.0, method=1, friction=1)
ORDER = ["depth", "current_speed", "current_height", "current_direction", "wave_height",
         "wave_period", "wave_direction", "grain_size", "roughness_height"]

# name: (changed values; the INDATA text of the changed values where it is
# not the number; verdict; record name of the refused field; words of the
# report of SHRBATCH for run 2)
CASES = {
    "not a number": ({"depth": np.nan}, {"depth": "NaN"}, "rejected", "D",
                     " FOR BT#  2 D  THE VALUE IS NOT A FINITE NUMBER"),
    "negative depth": ({"depth": -5.0}, {}, "rejected", "D",
                       " FOR BT#  2 D = -5  THE WATER DEPTH MUST BE GREATER THAN 0"),
    "Smith without waves": ({"method": 6, "wave_height": 0.0, "wave_period": 0.0}, {}, "rejected",
                            "WHT", " THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES"),
    "Smith friction without waves": ({"friction": 2, "wave_height": 0.0, "wave_period": 0.0}, {},
                                     "rejected", "WHT",
                                     " THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES"),
    # A method outside 1 to 7 is computed as Engelund-Hansen (method 1) by
    # every door, as the batch program specifies.
    "method 9": ({"method": 9}, {}, "computed", "", "(ENGELUND-HANSEN (1967) TOTAL LOAD EQUATION)"),
}


def indata_line(run, values, texts):
    cells = [str(run)]
    for name in ORDER:
        cells.append(texts.get(name, repr(float(values[name]))))
    cells += [str(int(values["fraction"] if "fraction" in values else 1)), "2650", "1025",
              str(int(values["method"])), str(int(values["friction"]))]
    return " ".join(cells)


def column_of(record_name):
    return next(f.name for f in shoalrun.FIELDS.values() if f.record_name == record_name)


@pytest.mark.parametrize("case", list(CASES))
def test_every_door_gives_the_same_verdict(case, shrbatch, tmp_path):
    changed, texts, verdict, field, batch_words = CASES[case]
    good = dict(BASE)
    bad = {**BASE, **changed}

    # Python, errors="flag": the second row's status and refused field.
    frame = pd.DataFrame([good, bad])
    flagged = shoalrun.compute(frame, errors="flag")
    assert list(flagged["status"]) == ["computed", verdict]
    assert flagged["rejected_fields"][1] == field
    # Python, errors="raise": the column of the field named, or computed.
    if verdict == "rejected":
        with pytest.raises(ValueError, match=f"column '{column_of(field)}', row 1"):
            shoalrun.compute(frame)
    else:
        assert list(shoalrun.compute(frame)["status"]) == ["computed", "computed"]

    # The command line on the same runs as CSV.
    csv_text = "run_number," + ",".join(BASE) + "\n"
    for run, values in ((1, good), (2, bad)):
        csv_text += f"{run}," + ",".join(repr(float(values[n])) if n not in ("method", "friction")
                                          else str(int(values[n])) for n in BASE) + "\n"
    (tmp_path / "runs.csv").write_text(csv_text)
    cli = pathlib.Path(shrbatch).parent / "shoalrun"
    done = subprocess.run([str(cli), "run", "runs.csv", "-q"], cwd=tmp_path, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == (0 if verdict == "computed" else 2), done.stderr
    rows = pd.read_csv(io.StringIO(done.stdout), keep_default_na=False, float_precision="round_trip")
    assert list(rows["status"]) == ["computed", verdict]
    assert rows["rejected_fields"][1] == field
    assert float(rows["mass_rate"][0]) == flagged["mass_rate"][0]
    if verdict == "computed":
        assert float(rows["mass_rate"][1]) == flagged["mass_rate"][1]

    # SHRBATCH on the same runs as INDATA: the report's words for run 2, and
    # its table line only for a run computed.
    folder = tmp_path / "batch"
    folder.mkdir()
    (folder / "INDATA").write_text(" IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n" +
                                   indata_line(1, good, {}) + "\n" + indata_line(2, bad, texts) + "\n")
    status = run_shrbatch(shrbatch, folder)
    outdata = (folder / "OUTDATA").read_text()
    table = (folder / "SEDOUT").read_text().splitlines()[1:]
    assert batch_words in outdata
    assert status == (0 if verdict == "computed" else 2)
    assert len(table) == (2 if verdict == "computed" else 1)
    if verdict == "computed":
        # The method-9 run's line is the method-1 run's but for its number.
        assert table[1][3:] == table[0][3:]


def test_a_missing_value_by_door(shrbatch, tmp_path):
    """A value left out: NaN in a frame refuses the run and an empty CSV cell
    makes its row unreadable (never the default); a null value of INDATA
    keeps the last accepted run's value, as the batch program reads it."""
    frame = pd.DataFrame([BASE, {**BASE, "grain_size": np.nan}])
    flagged = shoalrun.compute(frame, errors="flag")
    assert list(flagged["status"]) == ["computed", "rejected"]
    with pytest.raises(ValueError, match="column 'grain_size', row 1: the value is missing"):
        shoalrun.compute(frame)

    (tmp_path / "runs.csv").write_text("depth,current_speed,wave_height,wave_period,grain_size\n"
                                       "20,0.5,1.5,8,0.0003\n20,0.5,1.5,8,\n")
    cli = pathlib.Path(shrbatch).parent / "shoalrun"
    done = subprocess.run([str(cli), "run", "runs.csv", "-q"], cwd=tmp_path, capture_output=True,
                          text=True, timeout=60)
    rows = pd.read_csv(io.StringIO(done.stdout), keep_default_na=False)
    assert list(rows["status"]) == ["computed", "unreadable"]
    assert list(rows["message"]) == ["", "runs.csv, line 3, column grain_size: the cell is empty"]
    assert list(rows["grain_size"]) == ["3e-04", ""]

    folder = tmp_path / "batch"
    folder.mkdir()
    (folder / "INDATA").write_text(" IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n"
                                   "1 20 0.5 1 0 1.5 8 0 0.0003 0 1 2650 1025 1 1\n"
                                   "2 20 0.5 1 0 1.5 8 0,,0 1 2650 1025 1 1\n")
    assert run_shrbatch(shrbatch, folder) == 0
    table = (folder / "SEDOUT").read_text().splitlines()[1:]
    assert len(table) == 2 and table[1][3:] == table[0][3:]
