"""Runs from columns: the table of fields and compute() on pandas frames,
arrays and scalars."""
import collections
import numbers
from typing import Any, Dict, Iterable, List, Mapping, Optional, Union

import numpy as np
import pandas as pd

from . import _cf, _shoalrun

Field = collections.namedtuple("Field", "name unit meaning record_name kind type")
Field.__doc__ = """One input or result column.

name         the column name (as in the command line's CSV)
unit         SI unit ("m/s", "kg/s/m", "degrees true", "-" for none)
meaning      one line for a user of the report
record_name  the name in the report and run record ("SEDM"), "" where none
kind         "input" or "result"
type         "real", "integer", "boolean" or "text"
"""


class _FieldTable(collections.OrderedDict):
    """Every input and result column by name, in output order.

    FIELDS["mass_rate"].record_name == "SEDM"; FIELDS.frame() gives the table
    as a DataFrame; FIELDS.by_record_name("USTCWS") finds a column of the
    report."""

    def inputs(self):
        return [f for f in self.values() if f.kind == "input"]

    def results(self):
        return [f for f in self.values() if f.kind == "result"]

    def by_record_name(self, record_name):
        return [f for f in self.values() if f.record_name == record_name]

    def frame(self):
        return pd.DataFrame([f._asdict() for f in self.values()]).set_index("name")


FIELDS = _FieldTable((t[0], Field(*t)) for t in _shoalrun.fields())

# The inputs a frame must hold (no value could stand for them by default) and
# the defaults of the others, as the field table gives them (the same as the
# command line's CSV input takes).
REQUIRED = tuple(name for name, required, _ in _shoalrun.input_rules() if required)
DEFAULTS = {name: (int(default) if FIELDS[name].type == "integer" else default)
            for name, required, default in _shoalrun.input_rules() if not required}
INPUTS = tuple(f.name for f in FIELDS.inputs())
RESULTS = tuple(f.name for f in FIELDS.results())
_DTYPES = {"real": np.dtype(np.float64), "integer": np.dtype(np.int64),
           "boolean": np.dtype(bool), "text": np.dtype(object)}


def units(columns: Union[pd.DataFrame, Iterable[str]]) -> Dict[str, str]:
    """The units of the columns of a frame (or of column names) that are
    fields of the table, by name: what .attrs["units"] says, also for a
    frame whose .attrs were lost (pd.concat, a file read back)."""
    names = columns.columns if isinstance(columns, pd.DataFrame) else columns
    return {n: FIELDS[n].unit for n in names if n in FIELDS}


def result_dtype(name):
    """The dtype of a result column: float64, bool or object (str)."""
    return _DTYPES[FIELDS[name].type]


def _threads(threads):
    if threads is None:
        return 0
    if isinstance(threads, bool) or not isinstance(threads, numbers.Integral) or threads < 0:
        raise ValueError(f"threads must be a whole number >= 0 (0 or None: every processor), not {threads!r}")
    return int(threads)


def _errors(errors):
    if errors not in ("raise", "flag"):
        raise ValueError(f'errors must be "raise" or "flag", not {errors!r}')
    return errors == "flag"


def _as_numbers(name, value):
    """A column as float64 values (any shape), the positions of values that
    are not numbers (object columns), and the first such value."""
    if isinstance(value, (pd.Series, pd.Index)):
        if pd.api.types.is_extension_array_dtype(value.dtype) and (
                pd.api.types.is_numeric_dtype(value.dtype) and not pd.api.types.is_bool_dtype(value.dtype)):
            return value.to_numpy(dtype=np.float64, na_value=np.nan), None
        value = value.to_numpy()
    elif hasattr(value, "values") and not isinstance(value, np.ndarray) and hasattr(value, "dims"):
        value = value.values  # an xarray DataArray
    a = np.asarray(value)
    kind = a.dtype.kind
    if kind in "iuf":
        return a.astype(np.float64, copy=False), None
    if kind == "O":
        flat = a.ravel()
        out = np.empty(flat.shape, dtype=np.float64)
        bad = []
        for i, v in enumerate(flat):
            if v is None or v is pd.NA or (isinstance(v, float) and np.isnan(v)):
                out[i] = np.nan
            elif isinstance(v, numbers.Real) and not isinstance(v, (bool, np.bool_)):
                try:
                    out[i] = float(v)
                except OverflowError:  # an integer or fraction beyond the range of a double
                    out[i] = np.nan
                    bad.append((i, v))
            else:
                out[i] = np.nan
                bad.append((i, v))
        return out.reshape(a.shape), bad
    # booleans, texts, dates: not numbers at all
    flat = a.ravel()
    first = flat[0] if flat.size else None
    return None, [(0, first)] if flat.size else []


def _not_a_number(value):
    """Why a value of an object column is no run value, for the messages."""
    if isinstance(value, numbers.Integral) and not isinstance(value, (bool, np.bool_)):
        # (the text of a very long integer is not written out: Python refuses
        # to make one of more than a few thousand digits)
        return (f"an integer of {abs(int(value)).bit_length()} bits is beyond the range of a double "
                "(about 1.8e308)")
    if isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_)):
        return f"{value!r} is beyond the range of a double (about 1.8e308)"
    return f"{value!r} is not a number"


def _label(index, row):
    try:
        return index[row]
    except Exception:
        return row


def _collect(data, columns, required=REQUIRED):
    """The input columns by name from a frame (or mapping) and keywords."""
    given = {}
    if data is not None:
        if isinstance(data, pd.DataFrame) or isinstance(data, collections.abc.Mapping):
            for name in INPUTS:
                if name in data:
                    given[name] = data[name]
        else:
            raise TypeError("data must be a pandas DataFrame or a mapping of column names to values, "
                            f"not {type(data).__name__}")
    for name, value in columns.items():
        if name not in FIELDS or FIELDS[name].kind != "input":
            raise ValueError(f"'{name}' is not an input column (the inputs are: {', '.join(INPUTS)})")
        given[name] = value
    missing = [n for n in required if n not in given]
    if missing:
        raise ValueError(f"missing column {missing[0]!r} (every run needs: {', '.join(required)})")
    return given


def _collect_cf(data, columns, required=REQUIRED):
    """As _collect, with the inputs that neither `data` nor the keywords
    name found among the columns of `data` by their CF standard names or the
    names of common hindcast products (directions from turned into towards,
    components into speed and direction). Returns the columns and the notes
    of the conversions."""
    notes = []
    if not isinstance(data, (pd.DataFrame, collections.abc.Mapping)):
        return _collect(data, columns, required), notes
    named = {n for n in INPUTS if n in data} | set(columns)
    given_units = dict(data.attrs.get("units", {})) if isinstance(data, pd.DataFrame) else {}
    candidates = {c: None for c in data if c not in named}
    extra = {}
    for name, (kind, variables) in _cf.resolve(candidates, named).items():
        if kind == "components":
            e, n = variables
            for v in variables:
                _cf.check_units(name, v, given_units.get(v), _cf._COMPONENT_UNITS)
            east = _as_numbers(e, data[e])[0]
            north = _as_numbers(n, data[n])[0]
            if east is None or north is None:
                raise ValueError(f"column {e if east is None else n!r} holds values that are not numbers")
            extra["current_speed"], extra["current_direction"] = _cf.speed_and_direction(east, north)
        else:
            (v,) = variables
            _cf.check_units(name, v, given_units.get(v))
            if kind == "from":
                a = _as_numbers(v, data[v])[0]
                if a is None:
                    raise ValueError(f"column {v!r} holds values that are not numbers")
                extra[name] = _cf.towards(a)
            else:
                extra[name] = data[v]
        standard = {v: _cf.HINDCAST_NAMES.get(v, v) for v in variables}
        notes.append(_cf.conversion_note(name, kind, variables, standard))
    for name in named:
        if name in data and name not in columns:
            _cf.check_units(name, name, given_units.get(name))
    return _collect(data, {**extra, **columns}, required), notes


def _index_of(data, given, n):
    """The index of the result: that of the frame, else of the first Series.
    Series are taken by position, so a Series on another index would give
    its values to the wrong rows: that is an error."""
    index, source = None, None
    if isinstance(data, pd.DataFrame):
        index, source = data.index, "the DataFrame"
    for name, value in given.items():
        if not isinstance(value, pd.Series) or len(value) == 1:
            continue
        if index is None:
            index, source = value.index, f"column {name!r}"
        elif not value.index.equals(index):
            raise ValueError(f"column {name!r}: its index is not that of {source} "
                             "(align the Series first, e.g. with .reindex)")
    return index if index is not None else pd.RangeIndex(n)


def _prepare(given, ndim_allowed=1):
    """The columns as float64 arrays broadcast to one shape, and the values
    that are not numbers by column."""
    arrays = {}
    bad = {}
    for name, value in given.items():
        a, not_numbers = _as_numbers(name, value)
        if a is None:
            raise ValueError(f"column {name!r} holds {np.asarray(value).dtype} values, not numbers"
                             + (f" (first value {not_numbers[0][1]!r})" if not_numbers else ""))
        arrays[name] = a
        if not_numbers:
            bad[name] = not_numbers
    try:
        shape = np.broadcast_shapes(*(a.shape for a in arrays.values()))
    except ValueError:
        lengths = ", ".join(f"{k}: {v.shape}" for k, v in arrays.items() if v.ndim)
        raise ValueError(f"the columns cannot be broadcast to one length ({lengths})") from None
    if len(shape) > ndim_allowed:
        raise ValueError(f"the columns have {len(shape)} dimensions; compute() takes 1-D columns "
                         "(compute_dataset() takes values on any dimensions)")
    if len(shape) == 0:
        shape = (1,)
    arrays = {k: np.broadcast_to(v, shape) for k, v in arrays.items()}
    return arrays, bad, shape


def _raise_fault(outcome, where):
    """Raises the binding's first refused value, (row, column, value, reason),
    as a ValueError naming the column and the row; nothing when there is none."""
    if outcome[0] is None:
        return
    row, column, value, reason = outcome
    if isinstance(value, float) and np.isnan(value):
        raise ValueError(f"column {column!r}, {where(row)}: the value {reason}")
    raise ValueError(f"column {column!r}, {where(row)}: {value!r} {reason}")


def _run(arrays, bad, n, threads, flag, where, keep=None):
    """Computes n runs from 1-D columns: the result columns by name (those
    of `keep`, default all: no room is taken for the others).
    `where(row)` says where a row is, for the messages."""
    for name, items in bad.items():
        if not flag:
            row, value = items[0]
            raise ValueError(f"column {name!r}, {where(row)}: {_not_a_number(value)}")
    wanted = None
    if keep is not None:
        # A row that is not a number is marked in its status and message.
        wanted = list(keep) + (["status", "message"] if bad else [])
    outcome = _shoalrun.compute_columns(arrays, n, threads, flag, wanted)
    _raise_fault(outcome, where)
    results = outcome[1]
    for name, items in bad.items():
        status, message = results["status"], results["message"]
        for row, value in items:
            status[row] = "rejected"
            message[row] = f"column '{name}': {_not_a_number(value)}"
    return results


def _frame(results, index, keep=None):
    names = [n for n in RESULTS if keep is None or n in keep]
    # The compiled part gives every column in its dtype (float64, bool,
    # object arrays of str).
    df = pd.DataFrame({n: results[n] for n in names}, index=index, copy=False)
    df.attrs["units"] = {n: FIELDS[n].unit for n in names}
    df.attrs["long_names"] = {n: FIELDS[n].meaning for n in names}
    df.attrs["record_names"] = {n: FIELDS[n].record_name for n in names}
    return df


def _select(results):
    if results is None:
        return None
    keep = [results] if isinstance(results, str) else list(results)
    for n in keep:
        if n not in FIELDS or FIELDS[n].kind != "result":
            raise ValueError(f"'{n}' is not a result column")
    if "status" not in keep:
        keep.insert(0, "status")
    return keep


_COHESIVE = ("initial_concentration", "erosion_stress", "deposition_stress", "settling_velocity",
             "resuspension_probability", "erosion_coefficient")


def _methods(methods):
    """None, "all", or a list of distinct method numbers 1 to 7."""
    if methods is None:
        return None
    if isinstance(methods, str):
        if methods == "all":
            return "all"
        raise ValueError(f'methods must be "all" or a list of method numbers 1 to 7, not {methods!r}')
    items = [methods] if isinstance(methods, numbers.Integral) else list(methods)
    if not items:
        raise ValueError("methods is empty (\"all\", or a list of method numbers 1 to 7)")
    for m in items:
        if isinstance(m, (bool, np.bool_)) or not isinstance(m, numbers.Integral) or not 1 <= m <= 7:
            raise ValueError(f"methods: {m!r} is not a method number from 1 to 7")
    if len(set(int(m) for m in items)) != len(items):
        raise ValueError(f"methods: a method is named twice in {items!r}")
    return [int(m) for m in items]


def _expand(arrays, bad, n, methods):
    """The runs of every row with each of its methods, one after another:
    the expanded columns, the values that are not numbers at their new
    rows, the row of the input each run comes from, and its method. With
    "all", the methods that apply (as the library's applicableMethods and
    shoalrun run --methods all take them): 1 to 5 always, 6 where a wave
    height is given, 7 where any cohesive parameter is given."""
    if methods == "all":
        candidates = np.arange(1, 8)
        mask = np.ones((n, 7), dtype=bool)
        mask[:, 5] = arrays["wave_height"] > 0
        cohesive = np.zeros(n, dtype=bool)
        for name in _COHESIVE:
            if name in arrays:
                cohesive |= arrays[name] != 0
        mask[:, 6] = cohesive
    else:
        candidates = np.asarray(methods)
        mask = np.ones((n, len(methods)), dtype=bool)
    rows, which = np.nonzero(mask)
    expanded = {k: v[rows] for k, v in arrays.items()}
    method = candidates[which]
    expanded["method"] = method.astype(np.float64)
    starts = np.concatenate(([0], np.cumsum(mask.sum(axis=1))))
    moved = {name: [(int(j), value) for row, value in items for j in range(starts[row], starts[row + 1])]
             for name, items in bad.items()}
    return expanded, moved, rows, method


def compute(data: Optional[Union[pd.DataFrame, Mapping[str, Any]]] = None, *,
            threads: Optional[int] = None, errors: str = "raise",
            results: Optional[Union[str, Iterable[str]]] = None, inputs: bool = False,
            progress: bool = False, methods: Optional[Union[str, int, Iterable[int]]] = None,
            **columns: Any) -> pd.DataFrame:
    """Computes one run per row.

    data     a pandas DataFrame (or a mapping) whose columns named as the
             inputs of FIELDS are the runs' values; other columns are left
             alone, but for inputs not named otherwise columns named by CF
             standard names or common hindcast names are taken
             (sea_surface_wave_from_direction or mwd/VMDR turned from
             "from" to "towards", eastward/northward_sea_water_velocity or
             uo/vo into current_speed and current_direction; the
             conversions in .attrs["conversions"])
    columns  input columns by name: arrays, Series or scalars (scalars and
             length-1 arrays broadcast to every row); they take the place of
             columns of `data` of the same name. Units: depth,
             current_height, wave_height, grain_size, roughness_height in m;
             current_speed in m/s at current_height above the bed;
             directions in degrees clockwise from true north, towards;
             wave_period in s; densities in kg/m3
    threads  threads to compute on (None or 0: one per processor); the
             results do not depend on it
    errors   "raise": a ValueError names the column and the first row whose
             value cannot be computed (missing column, not a number, NaN, a
             value the batch reader refuses), and nothing is computed;
             "flag": such rows get status "rejected" and a message, the
             others are computed
    results  the result columns to return (default: all)
    inputs   True: the input columns the runs were computed with (given
             and defaults) before the results, with their units in .attrs
    progress True: a progress bar (tqdm) in a terminal or a notebook; none
             when the output is neither
    methods  None: each run with its own method (the method column);
             "all": each run with every method that applies to it (1 to 5;
             6, the Smith suspended load, where a wave height is given; 7,
             the cohesive method, where a cohesive parameter is given);
             a list of method numbers (e.g. [1, 4]): each run with those.
             The method column is then not needed (and not used); the
             result has one row per run and method, in method order, on a
             MultiIndex of the input's index and a level "method", so that
             e.g. frame["rate_to_reference"].unstack("method") sets the
             methods side by side, each against the yardstick.

    Returns a DataFrame with one row per input row and the input's index,
    the result columns of FIELDS (units in .attrs["units"], also by
    shoalrun.units(frame)); `status` says what became of each run
    ("computed", "rejected", "not_computable"), and real columns of runs that
    were not computed are NaN. mass_rate is in kg/s/m, volume_rate in
    m3/s/m (of grains, per metre of bed width), direction in degrees true
    towards; mass_rate_east/north and volume_rate_east/north are the net
    transport as a vector.
    """
    from ._progress import progress_bar

    flag = _errors(errors)
    nthreads = _threads(threads)
    keep = _select(results)
    chosen = _methods(methods)
    if chosen is not None and "method" in columns:
        raise ValueError("give either the method column or methods=, not both")
    required = REQUIRED if chosen is None else tuple(n for n in REQUIRED if n != "method")
    given, notes = _collect_cf(data, columns, required)
    if chosen is not None:
        given.pop("method", None)
    arrays, bad, shape = _prepare(given)
    n = shape[0]
    if isinstance(data, pd.DataFrame) and len(data.index) != n:
        raise ValueError(f"the columns have {n} rows, the DataFrame {len(data.index)}")
    index = _index_of(data, given, n)
    source = None
    if chosen is not None:
        # One run per row and method: the runs, their index and their count.
        arrays, bad, source, method = _expand(arrays, bad, n, chosen)
        levels = [index.get_level_values(k).take(source) for k in range(index.nlevels)]
        index_of_row = index
        index = pd.MultiIndex.from_arrays(levels + [method], names=list(index.names) + ["method"])
        n = len(source)

    def where(row):
        of_method = ""
        if source is not None:
            row, of_method = int(source[row]), f", method {int(method[row])}"
            label = _label(index_of_row, row)
            plain = isinstance(index_of_row, pd.RangeIndex) and label == row
        else:
            label = _label(index, row)
            plain = isinstance(index, pd.RangeIndex) and label == row
        return f"row {row}" + ("" if plain else f" (index {label!r})") + of_method

    bar = progress_bar(n, progress, "runs")
    try:
        if bar is None:
            out = _run(arrays, bad, n, nthreads, flag, where, keep)
        else:
            from ._xarray import _run_in_slices
            out = _run_in_slices(arrays, bad, n, nthreads, flag, where, bar, keep)
    finally:
        if bar is not None:
            bar.close()
    df = _frame(out, index, keep)
    if inputs:
        echo = {}
        for name in INPUTS:
            if name == "method" and source is not None:
                continue  # the index's level "method" holds it
            if name in arrays:
                a = np.asarray(arrays[name])
                v = a.astype(np.int64) if FIELDS[name].type == "integer" and np.isfinite(a).all() else a
            else:
                v = np.full(n, DEFAULTS[name], dtype=np.int64 if FIELDS[name].type == "integer" else np.float64)
            echo[name] = v
        front = pd.DataFrame(echo, index=index)
        attrs = df.attrs
        df = pd.concat([front, df], axis=1)
        names = list(df.columns)
        df.attrs = {"units": {c: FIELDS[c].unit for c in names},
                    "long_names": {c: FIELDS[c].meaning for c in names},
                    "record_names": {c: FIELDS[c].record_name for c in names}}
        del attrs
    if notes:
        df.attrs["conversions"] = notes
    return df
