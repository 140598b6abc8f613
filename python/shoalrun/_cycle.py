"""The wave cycle of runs as a DataFrame: the near-bed velocity, the
instantaneous skin-friction shear velocity against the thresholds of
motion, and the transport phase at equal steps of one wave period."""
import collections
from typing import Any, Iterable, Mapping, Optional, Union

import numpy as np
import pandas as pd

from . import _shoalrun
from ._frame import _carry, _collect_cf, _errors, _index_of, _label, _prepare, _raise_fault

CycleField = collections.namedtuple("CycleField", "name unit meaning type")
CycleField.__doc__ = """One column of the wave cycle (as `shoalrun cycle` writes it).

name     the column name
unit     SI unit ("m/s", "s", "-" for none)
meaning  one line for a user of the table
type     "real", "integer" or "text"
"""

# The columns of a sample, as the command line's cycle rows have them.
CYCLE_FIELDS = collections.OrderedDict((t[0], CycleField(*t)) for t in _shoalrun.cycle_fields())


def cycle(data: Optional[Union[pd.DataFrame, Mapping[str, Any]]] = None, *, samples: int = 100,
          errors: str = "raise", carry: Optional[Union[str, Iterable[str]]] = None,
          **columns: Any) -> pd.DataFrame:
    """The wave cycle of each run, sampled `samples` times over one period.

    data, columns  the runs' values, as for compute() (a DataFrame, a
                   mapping, arrays, Series or scalars; CF names taken)
    samples        samples N per period (1 to 1000000): sample k at
                   k * period / N seconds after the passage of the crest
    errors         "raise": a ValueError names the column and row of the
                   first value that cannot be computed; "flag": such a run
                   gets one row with its status, message and NaN numbers
    carry          columns to leave alone although their names look like
                   an input's, as for compute()

    Returns a DataFrame of one row per sample of each run, in run order:
      run                      the index label of the run in the input
                               (0, 1, ... for arrays and scalars)
      sample                   k, 0 to N-1 (-1 in the one row of a run
                               without a cycle)
      time [s], period [s]     time after the crest, the wave period (0
                               without wave motion at the bed: N copies of
                               the steady values at time 0)
      velocity_along, velocity_across [m/s]   near-bed velocity along and
                               across the direction of wave travel
      ustar_combined [m/s]     instantaneous combined skin-friction shear
                               velocity: the magnitude of
      ustar_current_transport [m/s]   the current's part (the current
                               shear velocity used for transport, at the
                               angle of the current to the waves) plus
      ustar_wave [m/s]         the wave's part along the waves (signed)
      threshold_bedload, threshold_suspension [m/s]   critical shear
                               velocities
      phase                    "none", "bedload" or "suspension"
      status, message          "computed", or why the run has no cycle
                               (rejected, not_computable: the cohesive
                               method has no thresholds of motion)
    with the units in .attrs["units"]. The columns and units are those of
    `shoalrun cycle` (shoalrun.CYCLE_FIELDS lists them).
    """
    flag = _errors(errors)
    if isinstance(samples, bool) or not isinstance(samples, (int, np.integer)) or not 1 <= samples <= 1000000:
        raise ValueError(f"samples must be a whole number from 1 to 1000000, not {samples!r}")
    given, notes = _collect_cf(data, columns, carry=_carry(carry))
    arrays, bad, shape = _prepare(given)
    n = shape[0]
    if isinstance(data, pd.DataFrame) and len(data.index) != n:
        raise ValueError(f"the columns have {n} rows, the DataFrame {len(data.index)}")
    index = _index_of(data, given, n)

    def where(row):
        label = _label(index, row)
        return f"row {row}" + ("" if isinstance(index, pd.RangeIndex) and label == row else f" (index {label!r})")

    for name, items in bad.items():
        if not flag:
            row, value = items[0]
            raise ValueError(f"column {name!r}, {where(row)}: {value!r} is not a number")
    arrays = {k: np.ascontiguousarray(v, dtype=np.float64) for k, v in arrays.items()}
    for name, items in bad.items():  # flagged: NaN, which the binding rejects by name
        for row, _ in items:
            arrays[name][row] = np.nan
    outcome = _shoalrun.cycle_columns(arrays, n, int(samples), flag)
    _raise_fault(outcome, where)
    cols = outcome[1]
    runs = cols.pop("run")
    message = np.array(cols.pop("message"), dtype=object)
    status = np.array(cols.pop("status"), dtype=object)
    phase = np.array(cols.pop("phase"), dtype=object)
    for name, items in bad.items():
        for row, value in items:
            message[runs == row] = f"column '{name}' = {value!r} is not a number"
    frame = {"run": np.asarray(index)[runs] if len(runs) else np.asarray(index)[:0]}
    frame.update(cols)
    frame["phase"] = phase
    frame["status"] = status
    frame["message"] = message
    df = pd.DataFrame(frame)
    df.attrs["units"] = {"run": "-", **{k: f.unit for k, f in CYCLE_FIELDS.items()},
                         "status": "-", "message": "-"}
    df.attrs["long_names"] = {"run": "index label of the run in the input",
                              **{k: f.meaning for k, f in CYCLE_FIELDS.items()},
                              "status": "what became of the run", "message": "why the run has no cycle"}
    if notes:
        df.attrs["conversions"] = notes
    return df
