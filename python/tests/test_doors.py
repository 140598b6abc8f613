"""Bad and edge inputs through every door: the Python package (errors="flag"
and errors="raise"), the command line's CSV input, compute() on the
library's INDATA reader and SHRBATCH on INDATA give each the same verdict
and name the same field, each in its own words. Where the batch file's
rules differ (a null value of INDATA keeps the last accepted run's value; a
method or friction code outside its set is computed as 1, with a warning),
the case says so."""
import io
import pathlib
import subprocess

import numpy as np
import pandas as pd
import pytest

import shoalrun
from shoalrun import _shoalrun
from conftest import run_shrbatch

BASE = dict(depth=20.0, current_speed=0.5, current_height=1.0, current_direction=0.0,
            wave_height=1.5, wave_period=8.0, wave_direction=0.0, grain_size=3e-4,
            roughness_height=0.0, fraction=1.0, sediment_density=2650.0, water_density=1025.0,
            method=1, friction=1)
INTEGERS = ("method", "friction")
# The cohesive parameters, in the order of the file COHESIVE (CINIT TAUCE
# TAUCD WSET PROBR ERCOEF): given to every door for both runs of a case.
COHESIVE = dict(initial_concentration=100.0, erosion_stress=0.1, deposition_stress=0.05,
                settling_velocity=0.0005, resuspension_probability=0.5, erosion_coefficient=0.002)

# name: (changed values; the INDATA text of the changed values where it is
# not the number; verdict of compute(), the command line on CSV and Python;
# record name of the refused field; that verdict's message, from the rule of
# the field table broken (column: value, then the rule); SHRBATCH's verdict,
# and the words of its report for run 2). The batch file's rules differ for
# a code outside its set: SHRBATCH computes it as code 1 and warns.
CASES = {
    "not a number": ({"depth": np.nan}, {"depth": "NaN"}, "rejected", "D",
                     "depth: NaN is not a finite number", "rejected",
                     " FOR BT#  2 D  THE VALUE IS NOT A FINITE NUMBER"),
    "negative depth": ({"depth": -5.0}, {}, "rejected", "D", "depth: -5 is not above 0", "rejected",
                       " FOR BT#  2 D = -5  THE WATER DEPTH MUST BE GREATER THAN 0"),
    "Smith without waves": ({"method": 6, "wave_height": 0.0, "wave_period": 0.0}, {}, "rejected",
                            "WHT", "wave_height: 0 is not above 0 where method is 6", "rejected",
                            " THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES"),
    "Smith friction without waves": ({"friction": 2, "wave_height": 0.0, "wave_period": 0.0}, {},
                                     "rejected", "WHT", "wave_height: 0 is not above 0 where friction is 2",
                                     "rejected",
                                     " THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES"),
    "period 0 with waves": ({"wave_period": 0.0}, {}, "rejected", "PER",
                            "wave_period: 0 is not above 0 where wave_height is above 0", "rejected",
                            " FOR BT#  2 PER = 0  THE WAVE PERIOD MUST BE GREATER THAN 0 WHEN THERE ARE WAVES"),
    "sediment lighter than water": ({"sediment_density": 1000.0}, {}, "rejected", "RHOS",
                                    "sediment_density: 1000 is not above water_density (1025)", "rejected",
                                    " FOR BT#  2 RHOS = 1000  THE SEDIMENT DENSITY MUST BE GREATER THAN THE "
                                    "FLUID DENSITY RHOW = 1025"),
    "method 9": ({"method": 9}, {}, "rejected", "IP1", "method: 9 is not one of 1 to 7", "computed",
                 " ***WARNING*** - IP1 = 9 IS NOT A TRANSPORT METHOD (1 TO 7)\n" + " " * 17 +
                 "FOR IRUN =   2, THE RUN IS COMPUTED WITH IP1 = 1 (ENGELUND-HANSEN)"),
    "friction 7": ({"friction": 7}, {}, "rejected", "IP2", "friction: 7 is not 1 or 2", "computed",
                   " ***WARNING*** - IP2 = 7 IS NOT A FRICTION METHOD (1 OR 2)\n" + " " * 17 +
                   "FOR IRUN =   2, THE RUN IS COMPUTED WITH IP2 = 1 (GRANT AND MADSEN)"),
    "cohesive run": ({"method": 7, "grain_size": 1e-5}, {}, "computed", "", "", "computed",
                     "NO BEDFORMS ESTIMATES FOR COHESIVE SEDIMENTS"),
}
ORDER = ["depth", "current_speed", "current_height", "current_direction", "wave_height",
         "wave_period", "wave_direction", "grain_size", "roughness_height", "fraction",
         "sediment_density", "water_density", "method", "friction"]


def text_of(name, value):
    return str(int(value)) if name in INTEGERS else repr(float(value))


def indata_line(run, values, texts):
    return " ".join([str(run)] + [texts.get(n, text_of(n, values[n])) for n in ORDER])


def column_of(record_name):
    return next(f.name for f in shoalrun.FIELDS.values() if f.record_name == record_name)


@pytest.mark.parametrize("case", list(CASES))
def test_every_door_gives_the_same_verdict(case, shrbatch, tmp_path):
    changed, texts, verdict, field, message, batch_verdict, batch_words = CASES[case]
    good = {**BASE, **COHESIVE}
    bad = {**good, **changed}
    computed = verdict == "computed"

    # Python, errors="flag": the second row's status, refused field and message.
    frame = pd.DataFrame([good, bad])
    flagged = shoalrun.compute(frame, errors="flag")
    assert list(flagged["status"]) == ["computed", verdict]
    assert flagged["rejected_fields"][1] == field
    assert flagged["message"][1] == message
    # Python, errors="raise": the column of the field named, or computed.
    if not computed:
        with pytest.raises(ValueError, match=f"column '{column_of(field)}', row 1: ") as e:
            shoalrun.compute(frame)
        # The same rule in the package's words (a NaN is a value missing).
        assert str(e.value).endswith("the value is missing (NaN)" if "NaN" in message
                                     else message.split(" ", 2)[2]), str(e.value)
    else:
        assert list(shoalrun.compute(frame)["status"]) == ["computed", "computed"]

    # The command line on the same runs as CSV.
    names = ["run_number"] + ORDER + list(COHESIVE)
    csv_text = ",".join(names) + "\n"
    for run, values in ((1, good), (2, bad)):
        csv_text += ",".join([str(run)] + [text_of(n, values[n]) for n in names[1:]]) + "\n"
    (tmp_path / "runs.csv").write_text(csv_text)
    cli = pathlib.Path(shrbatch).parent / "shoalrun"
    done = subprocess.run([str(cli), "run", "runs.csv", "-q"], cwd=tmp_path, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == (0 if computed else 2), done.stderr
    rows = pd.read_csv(io.StringIO(done.stdout), keep_default_na=False, float_precision="round_trip")
    assert list(rows["status"]) == ["computed", verdict]
    assert rows["rejected_fields"][1] == field
    assert rows["message"][1] == message
    assert float(rows["mass_rate"][0]) == flagged["mass_rate"][0]
    if computed:
        assert float(rows["mass_rate"][1]) == flagged["mass_rate"][1]

    # SHRBATCH on the same runs as INDATA (the cohesive parameters from the
    # file COHESIVE): the report's words for run 2, and its table line only
    # for a run computed.
    folder = tmp_path / "batch"
    folder.mkdir()
    (folder / "INDATA").write_text(" IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n" +
                                   indata_line(1, good, {}) + "\n" + indata_line(2, bad, texts) + "\n")
    (folder / "COHESIVE").write_text(" ".join(repr(v) for v in COHESIVE.values()) + "\n")
    status = run_shrbatch(shrbatch, folder)
    outdata = (folder / "OUTDATA").read_text()
    table = (folder / "SEDOUT").read_text().splitlines()[1:]
    assert batch_words in outdata
    assert status == (0 if batch_verdict == "computed" else 2)
    assert len(table) == (2 if batch_verdict == "computed" else 1)
    if batch_verdict == "computed" and not computed:
        # The code outside its set is computed as 1: run 1's line but for
        # its number.
        assert table[1][3:] == table[0][3:]
    if computed:
        assert abs(float(table[1].split()[8]) - flagged["mass_rate"][1]) <= 0.51e-7

    # compute() itself, on the runs of the same INDATA as the library's
    # reader takes them: the verdict and field of the other doors.
    if _shoalrun.have_indata:
        _, direct = _shoalrun.compute_indata_direct(str(folder / "INDATA"))
        assert list(direct["status"]) == ["computed", verdict]
        assert direct["rejected_fields"][1] == field
        assert direct["message"][1] == message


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
