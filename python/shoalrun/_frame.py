"""Runs from columns: the table of fields and compute() on pandas frames,
arrays and scalars."""
import collections
import numbers
import re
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


def _errors(errors, mask=False):
    """Whether refused rows are flagged (errors="flag"); errors="mask" is
    taken where `mask` says so."""
    allowed = ("raise", "flag", "mask") if mask else ("raise", "flag")
    if errors not in allowed:
        names = " or ".join(f'"{a}"' for a in allowed) if len(allowed) == 2 else \
            ", ".join(f'"{a}"' for a in allowed[:-1]) + f' or "{allowed[-1]}"'
        raise ValueError(f"errors must be {names}, not {errors!r}")
    return errors == "flag"


# Column names that look like an input's but are none (the same rule as the
# command line's CSV input): another case, spaces, underscores or hyphens, a
# unit after the name, or up to two letters added, dropped, changed or
# swapped. Such a column would be left alone and its runs computed with the
# default in its place.
_SEPARATORS = " _-\t."
_UNIT_WORDS = {
    "m", "mm", "cm", "km", "ft", "s", "sec", "secs", "second", "seconds", "ms", "mps", "m/s",
    "m s-1", "ms-1", "m_s", "m_s-1", "cm/s", "deg", "degs", "degree", "degrees", "degt", "degn",
    "degrees true", "degree_true", "degrees_true", "rad", "kg", "kgm3", "kg/m3", "kg/m^3", "kgm-3",
    "kg m-3", "kg_m3", "kg_m-3", "pa", "n/m2", "ppm", "mg/l", "g/l", "pct", "percent", "%", "1", "-"}


def _without_unit(name):
    s = name.strip(" \t")
    if s.endswith(")") or s.endswith("]"):
        at = s.rfind("(" if s.endswith(")") else "[")
        if at > 0:
            head = s[:at].rstrip(_SEPARATORS)
            if head:
                return head
        return s
    low = s.lower()
    for k in range(1, len(s) - 1):
        if s[k] in _SEPARATORS and s[k - 1] not in _SEPARATORS and low[k + 1:] in _UNIT_WORDS:
            return s[:k]
    return s


def _compacted(name):
    return "".join(c.lower() for c in name if c not in _SEPARATORS)


def _edits(a, b, limit):
    """The edits (add, drop, change a letter, swap two neighbours) between
    two names; limit + 1 for any number above limit."""
    n, m = len(a), len(b)
    if abs(n - m) > limit:
        return limit + 1
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1]))
            if i > 1 and j > 1 and a[i - 1] == b[j - 2] and a[i - 2] == b[j - 1]:
                d[i][j] = min(d[i][j], d[i - 2][j - 2] + 1)
    return min(d[n][m], limit + 1)


def _meant_input(name):
    """The input a column name that names none seems meant for, or None."""
    if not isinstance(name, str) or name == "line" or name in FIELDS:
        return None
    bare = _compacted(_without_unit(name))
    whole = _compacted(name)
    best, best_edits = None, 3
    for f in FIELDS.inputs():
        target = _compacted(f.name)
        if bare == target or whole == target:
            return f
        if len(bare) < 3:
            continue
        e = _edits(bare, target, 2)
        if e < best_edits:
            best, best_edits = f, e
    return best


def _misspelt_message(name, field, keep):
    """The sentence the command line's CSV input gives for such a column."""
    unit = f" (its values in {field.unit})" if field.unit != "-" else ""
    return f"{name}: is this {field.name}? Name the column {field.name}{unit}, or {keep}"


def _carry(carry):
    """The column names of carry= as a tuple."""
    if carry is None:
        return ()
    names = (carry,) if isinstance(carry, str) else tuple(carry)
    for n in names:
        if n in FIELDS or n == "line":
            raise ValueError(f"carry: {n!r} is a column that shoalrun reads or writes, not one to leave alone")
    return names


def _check_columns(data, carry, recognised=()):
    """A ValueError for a column of `data` whose name looks like an input's
    but is none, unless `carry` names it or the CF layer takes it."""
    if not isinstance(data, (pd.DataFrame, collections.abc.Mapping)):
        if carry:
            raise ValueError("carry names columns of a DataFrame or mapping, and there is none")
        return
    for n in carry:
        if n not in data:
            raise ValueError(f"carry: the data have no column {n!r}")
    for name in data:
        if name in carry or name in recognised:
            continue
        meant = _meant_input(name)
        if meant is not None:
            raise ValueError(_misspelt_message(name, meant, f"leave it alone with carry=[{name!r}]"))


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


def _reads_as_number(value):
    try:
        float(value)
        return True
    except (TypeError, ValueError):
        return False


def _first_not_a_number(items):
    """The (row, value) to name of a column's values that are no numbers:
    where pandas read a column as texts because of one cell ("0,45"), that
    cell rather than the first text that reads as a number."""
    for row, value in items:
        if not (isinstance(value, str) and _reads_as_number(value)):
            return row, value
    return items[0]


def _texts_hint(items, row):
    if any(isinstance(v, str) and _reads_as_number(v) for _, v in items):
        return (" (the column holds texts: pandas reads a whole column as texts where a cell is no "
                "number; each text is refused)")
    return ""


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
            meant = _meant_input(name)
            raise ValueError(f"'{name}' is not an input column"
                             + (f": is this {meant.name}?" if meant is not None else "")
                             + f" (the inputs are: {', '.join(INPUTS)})")
        given[name] = value
    missing = [n for n in required if n not in given]
    if missing:
        raise ValueError(f"missing column {missing[0]!r} (every run needs: {', '.join(required)})")
    return given


def _collect_cf(data, columns, required=REQUIRED, carry=()):
    """As _collect, with the inputs that neither `data` nor the keywords
    name found among the columns of `data` by their CF standard names or the
    names of common hindcast products (directions from turned into towards,
    components into speed and direction). A column whose name looks like
    an input's but is none (wave_heigth, depth_m) is a ValueError that
    names both, unless `carry` names it. Returns the columns and the notes
    of the conversions."""
    notes = []
    _check_columns(data, carry, set(_cf.HINDCAST_NAMES) | set(_cf.STANDARD_NAMES_IN))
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


def _gaps(arrays, n):
    """The rows whose given values hold NaN (a land point, a gap in a
    hindcast), and for each row the columns that do (bit k: the k-th of
    `arrays`)."""
    which = np.zeros(n, dtype=np.int64)
    for k, a in enumerate(arrays.values()):
        which |= np.isnan(a).astype(np.int64) << k
    return which != 0, which


_UNCOMPUTED = {}


def _uncomputed(name):
    """The value of a result column in a row that was not computed, as the
    library leaves it (the bedform flow of a run that never ran, ...): the
    text and flag columns of a refused run, without its reasons."""
    if not _UNCOMPUTED:
        refused = _shoalrun.compute_columns({"depth": np.array([-1.0]), "grain_size": np.array([1.0])},
                                            1, 1, True, None)[1]
        for k, v in refused.items():
            if FIELDS[k].type in ("text", "boolean"):
                _UNCOMPUTED[k] = v[0]
        for k in ("message", "rejected_fields", "warning_codes", "warnings"):
            _UNCOMPUTED[k] = ""
    return _UNCOMPUTED.get(name)


def _masked(arrays, n, threads, where, keep, gap_rows, which):
    """The results of the runs, those with gaps in their values not
    computed: status "missing", a message naming the columns without a
    value, NaN numbers (False flags, empty texts)."""
    names = list(arrays)
    kept = np.flatnonzero(~gap_rows)
    sub = {k: np.ascontiguousarray(v[kept]) for k, v in arrays.items()}
    inner = _run(sub, {}, len(kept), threads, False, lambda row: where(int(kept[row])), keep)
    out = {}
    for name, values in inner.items():
        values = np.asarray(values)
        if values.dtype.kind == "f":
            full = np.full(n, np.nan)
        elif values.dtype.kind in "bO":
            full = np.full(n, _uncomputed(name), dtype=values.dtype)
        else:
            full = np.zeros(n, dtype=values.dtype)
        full[kept] = values
        out[name] = full
    if "status" in out:
        out["status"][gap_rows] = "missing"
    if "message" in out:
        codes, inverse = np.unique(which[gap_rows], return_inverse=True)
        texts = np.array(["no value for " + ", ".join(nm for k, nm in enumerate(names) if int(c) >> k & 1)
                          for c in codes], dtype=object)
        out["message"][gap_rows] = texts[inverse]
    return out


def _run(arrays, bad, n, threads, flag, where, keep=None, mask=False):
    """Computes n runs from 1-D columns: the result columns by name (those
    of `keep`, default all: no room is taken for the others).
    `where(row)` says where a row is, for the messages. With `mask` the
    rows whose values hold NaN are not computed but marked missing; any
    other value that cannot be computed raises (as without `flag`)."""
    for name, items in bad.items():
        if not flag:
            row, value = _first_not_a_number(items)
            raise ValueError(f"column {name!r}, {where(row)}: {_not_a_number(value)}"
                             + _texts_hint(items, row))
    if mask:
        gap_rows, which = _gaps(arrays, n)
        if gap_rows.any():
            if keep is not None:
                keep = list(keep) + [k for k in ("status", "message") if k not in keep]
            return _masked(arrays, n, threads, where, keep, gap_rows, which)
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
            carry: Optional[Union[str, Iterable[str]]] = None, **columns: Any) -> pd.DataFrame:
    """Computes one run per row.

    data     a pandas DataFrame (or a mapping) whose columns named as the
             inputs of FIELDS are the runs' values; other columns are left
             alone (but a column whose name looks like an input's and is
             none, such as wave_heigth, Depth or depth_m, is a ValueError
             naming both: see carry), and for inputs not named otherwise columns named by CF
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
             others are computed;
             "mask": rows whose values hold NaN (None, pd.NA), a land point
             or a gap in a hindcast, are not computed: their status is
             "missing", their message "no value for" the columns, their
             numbers NaN, without a word; any other value that cannot be
             computed raises as with "raise". NaN is never taken as an
             input's default, whatever `errors` is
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
    carry    names of columns of `data` to leave alone although their names
             look like an input's (a column depth_m beside depth)

    Returns a DataFrame with one row per input row and the input's index,
    the result columns of FIELDS (units in .attrs["units"], also by
    shoalrun.units(frame)); `status` says what became of each run
    ("computed", "rejected", "not_computable", "missing"), and real columns of runs that
    were not computed are NaN. mass_rate is in kg/s/m, volume_rate in
    m3/s/m (of grains, per metre of bed width), direction in degrees true
    towards; mass_rate_east/north and volume_rate_east/north are the net
    transport as a vector.
    """
    from ._progress import progress_bar

    flag = _errors(errors, mask=True)
    mask = errors == "mask"
    nthreads = _threads(threads)
    keep = _select(results)
    chosen = _methods(methods)
    carried = _carry(carry)
    if chosen is not None and "method" in columns:
        raise ValueError("give either the method column or methods=, not both")
    required = REQUIRED if chosen is None else tuple(n for n in REQUIRED if n != "method")
    given, notes = _collect_cf(data, columns, required, carried)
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
            out = _run(arrays, bad, n, nthreads, flag, where, keep, mask)
        else:
            from ._xarray import _run_in_slices
            out = _run_in_slices(arrays, bad, n, nthreads, flag, where, bar, keep, mask)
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
