"""What a run's path does not compute is NaN in the frame, as it is an empty
cell in the command line's CSV: a current alone, waves alone, both, a rate
of 0, the Smith and the cohesive methods; and the rule of docs/library.md
("When a result is defined") on the conditions that need no wave cycle."""
import io
import re
import subprocess

import numpy as np
import pandas as pd

import shoalrun

from conftest import SOURCE_DIR

RUNS = pd.DataFrame([
    dict(what="current alone", depth=10.0, current_speed=0.8, wave_height=0.0, wave_period=0.0, method=1),
    dict(what="waves alone", depth=10.0, current_speed=0.0, wave_height=1.0, wave_period=8.0, method=1),
    dict(what="waves and a current", depth=10.0, current_speed=0.8, wave_height=1.0, wave_period=8.0,
         method=2),
    dict(what="a rate of 0", depth=10.0, current_speed=0.05, wave_height=0.0, wave_period=0.0, method=1),
    dict(what="Smith", depth=10.0, current_speed=0.5, wave_height=1.0, wave_period=8.0, method=6),
    dict(what="cohesive", depth=10.0, current_speed=0.5, wave_height=1.0, wave_period=8.0, method=7,
         grain_size=1e-5, initial_concentration=100.0, erosion_stress=0.1, deposition_stress=0.08,
         settling_velocity=5e-4, resuspension_probability=5e-4, erosion_coefficient=2.5e-4),
]).assign(current_height=1.0, current_direction=45.0, wave_direction=45.0)
RUNS["grain_size"] = RUNS["grain_size"].fillna(3e-4)
RUNS = RUNS.fillna(0.0)


def real_results():
    return [f.name for f in shoalrun.FIELDS.results() if f.type == "real"]


def test_nan_where_the_csv_is_empty(tmp_path, shrbatch):
    runs = RUNS.drop(columns="what")
    runs.to_csv(tmp_path / "runs.csv", index=False)
    done = subprocess.run([str(shrbatch.parent / "shoalrun"), "run", "runs.csv", "-q"], cwd=tmp_path,
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    cells = pd.read_csv(io.StringIO(done.stdout), keep_default_na=False, dtype=str)
    out = shoalrun.compute(runs)
    assert (out["status"] == "computed").all()
    for name in real_results():
        empty = (cells[name] == "").to_numpy()
        assert (np.isnan(out[name].to_numpy()) == empty).all(), (name, list(RUNS["what"][empty]))
    # The zero rate: no direction, the vector 0.
    zero = RUNS.index[RUNS["what"] == "a rate of 0"][0]
    assert out["mass_rate"][zero] == 0 and np.isnan(out["direction"][zero])
    assert out["mass_rate_east"][zero] == 0 and out["volume_rate_north"][zero] == 0


def library_rules():
    """field -> its conditions, from the table of docs/library.md."""
    text = (SOURCE_DIR / "docs" / "library.md").read_text(encoding="utf-8")
    section = text.split("## When a result is defined", 1)[1]
    rules = {}
    for m in re.finditer(r"^\| `([a-z0-9_]+)` \| `([^`]+)` \|", section, re.M):
        rules[m.group(1)] = m.group(2).split(" and ")
    return rules


def test_the_rule_of_the_documentation():
    rules = library_rules()
    assert set(real_results()) <= set(rules)
    out = shoalrun.compute(RUNS.drop(columns="what"))
    # Conditions judged from the run's values alone; the others (the wave
    # cycle's phases, the yardstick) are left to the C++ test of the table.
    judged = {
        "always": lambda r, o: True,
        "waves": lambda r, o: r.wave_height > 0,  # every wave here reaches the bed
        "surface waves": lambda r, o: r.wave_height > 0,
        "current": lambda r, o: r.current_speed > 0,
        "not method 7": lambda r, o: r.method != 7,
        "method 3": lambda r, o: r.method == 3,
        "method 5": lambda r, o: r.method == 5,
        "method 7": lambda r, o: r.method == 7,
        "method 1, 2, 4 or 5": lambda r, o: r.method in (1, 2, 4, 5),
        "no Smith friction": lambda r, o: True,
        "ripples": lambda r, o: False,
        "rate computable": lambda r, o: True,
        "moving": lambda r, o: o.mass_rate != 0,
        "direction rule": lambda r, o: True,
    }
    checked = 0
    for i, r in RUNS.iterrows():
        o = out.loc[i]
        for name in real_results():
            conditions = rules[name]
            if not all(c in judged for c in conditions):
                continue
            defined = all(judged[c](r, o) for c in conditions)
            assert np.isnan(o[name]) == (not defined), (r.what, name, o[name])
            checked += 1
    assert checked > 200
