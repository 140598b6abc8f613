"""Runs on any dimensions: an xarray Dataset of run values to a Dataset of
results, chunk by chunk when the values are dask arrays."""
import numbers
from typing import Any, Iterable, Optional, Union

import numpy as np

from . import _cf, _shoalrun
from ._frame import (DEFAULTS, FIELDS, INPUTS, REQUIRED, RESULTS, _errors, _prepare, _run,
                     _select, _threads, result_dtype)
from ._progress import progress_bar

# The result variables of a Dataset that are text: given only when asked for
# (by name in results=, or texts=True); the status is a flag variable.
TEXT_RESULTS = tuple(n for n in RESULTS if FIELDS[n].type == "text" and n != "status")


def _units_of(da):
    return da.attrs.get("units") if hasattr(da, "attrs") else None


def _dataset_inputs(ds, names):
    """Each input given: a DataArray (of the Dataset, or formed from its
    CF variables) or a number; and the notes of the conversions made."""
    import xarray as xr

    given = {}
    notes = []
    sources = {}
    for name, source in names.items():
        if name not in FIELDS or FIELDS[name].kind != "input":
            raise ValueError(f"'{name}' is not an input column (the inputs are: {', '.join(INPUTS)})")
    for name in INPUTS:
        source = names.get(name, name if name in ds.variables else None)
        if source is None:
            continue
        if isinstance(source, str):
            if source not in ds.variables:
                raise ValueError(f"column {name!r}: the Dataset has no variable {source!r}")
            _cf.check_units(name, source, _units_of(ds[source]))
            given[name] = ds[source]
            sources[name] = source
        elif isinstance(source, xr.DataArray):
            _cf.check_units(name, source.name or name, _units_of(source))
            given[name] = source
        elif isinstance(source, numbers.Real) and not isinstance(source, bool):
            given[name] = source
        else:
            raise ValueError(f"column {name!r}: give the name of a variable, a DataArray or a number, "
                             f"not {type(source).__name__}")
    # The inputs not given by name: from variables with CF standard names or
    # the names of common hindcast products.
    candidates = {v: ds[v].attrs.get("standard_name") for v in ds.data_vars
                  if v not in sources.values()}
    standard = {v: s or _cf.HINDCAST_NAMES.get(v) for v, s in candidates.items()}
    for name, (kind, variables) in _cf.resolve(candidates, set(given)).items():
        if kind == "components":
            e, n = variables
            for v in variables:
                _cf.check_units(name, v, _units_of(ds[v]), _cf._COMPONENT_UNITS)
            speed, direction = _cf.speed_and_direction(ds[e], ds[n])
            given["current_speed"] = speed
            given["current_direction"] = direction
            sources["current_speed"] = sources["current_direction"] = f"{e}, {n}"
        else:
            (v,) = variables
            _cf.check_units(name, v, _units_of(ds[v]))
            given[name] = _cf.towards(ds[v]) if kind == "from" else ds[v]
            sources[name] = v
        notes.append(_cf.conversion_note(name, kind, variables, standard))
    missing = [n for n in REQUIRED if n not in given]
    if missing:
        raise ValueError(f"missing column {missing[0]!r} (every run needs: {', '.join(REQUIRED)}; "
                         "name a variable with compute_dataset(ds, depth='h', ...), or give the "
                         "variable its CF standard_name)")
    return given, notes, sources


def compute_dataset(ds: "xr.Dataset", *, threads: Optional[int] = None, errors: str = "raise",
                    results: Optional[Union[str, Iterable[str]]] = None, texts: bool = False,
                    inputs: bool = False, progress: bool = False,
                    **names: Union[str, "xr.DataArray", float]) -> "xr.Dataset":
    """Computes a run at every point of a Dataset.

    ds       an xarray Dataset whose variables hold the run values on any
             dimensions (time, lat, lon, ...); variables named as the inputs
             of FIELDS are taken as they are; inputs not given are looked
             for by CF standard_name (sea_floor_depth_below_sea_surface [m],
             sea_surface_wave_significant_height [m],
             sea_surface_wave_period_at_variance_spectral_density_maximum
             [s], sea_surface_wave_from_direction or _to_direction [degree],
             sea_water_speed [m s-1] with direction_of_sea_water_velocity
             [degree], or eastward_/northward_sea_water_velocity [m s-1]) and
             by the names of common hindcast products (swh, pp1d, mwd, VHM0,
             VTPK, VMDR, uo, vo, deptho); directions from are turned into
             directions towards, components into speed and direction, and
             each conversion is noted in .attrs["input_conversions"]. Other
             names are never guessed. Units are checked where a variable
             gives them (a mismatch is a ValueError naming the variable).
    names    input column = name of a variable of ds, a DataArray or a number
             (depth="h", grain_size=0.0002 [m], current_height=1.0 [m], ...);
             numbers broadcast
    threads  threads per chunk (None: one per processor for numpy-backed
             inputs, 1 for dask-backed ones, whose chunks dask computes side
             by side; 0: one per processor)
    errors   "raise", "flag" or "mask", as for compute(); the message names
             the column and the point (its dimensions' coordinates). "mask":
             a point whose values hold NaN (land under a NaN depth, a gap in
             time) has status missing (4) and NaN results, quietly
    results  the result variables to return (default: every number, and
             `status`)
    texts    also the text variables (message, warnings, rejected_fields,
             warning_codes, the bedform classification): object arrays,
             slow to write; a text named in `results` is given as well
    inputs   also the inputs the model took (after any conversion), with
             their attributes
    progress a progress bar while a numpy-backed Dataset is computed (in a
             terminal or a notebook; for dask, use dask's own progress)

    Returns a Dataset of the result variables on the dimensions of the
    inputs, with CF attributes: long_name, UDUNITS units ("kg m-1 s-1",
    "degree", "1"), standard_name where CF has one, the direction
    convention in comment; `status` is a flag variable (int8: 0 computed,
    1 rejected, 2 not_computable, 3 unreadable, 4 missing; flag_values and
    flag_meanings), `breaking` a 0/1 flag; the global attributes
    Conventions, title, source, history, references. Dask-backed inputs give
    dask-backed results: nothing is computed until the results are, and
    then each chunk once.
    """
    import xarray as xr

    flag = _errors(errors, mask=True)
    mask = errors == "mask"
    nthreads = _threads(threads) if threads is not None else None
    keep = _select(results)
    if keep is None:
        out_names = [n for n in RESULTS if n not in TEXT_RESULTS or texts]
    else:
        out_names = [n for n in RESULTS if n in keep or (texts and n in TEXT_RESULTS)]
    given, notes, sources = _dataset_inputs(ds, names)

    names_in = [n for n in given if isinstance(given[n], xr.DataArray)]
    scalars = {n: v for n, v in given.items() if not isinstance(v, xr.DataArray)}
    arrays = list(xr.broadcast(*[given[n] for n in names_in])) if names_in else []
    if arrays:
        # The dimensions in the order of the input that has most of them
        # (time, lat, lon of a hindcast), the others after them.
        widest = max((given[n] for n in names_in), key=lambda a: a.ndim)
        order = list(widest.dims) + [d for d in arrays[0].dims if d not in widest.dims]
        arrays = [a.transpose(*order) for a in arrays]
    dims = arrays[0].dims if arrays else ()
    shape = arrays[0].shape if arrays else ()
    lazy = any(a.chunks is not None for a in arrays)
    if nthreads is None:
        nthreads = 1 if lazy else 0

    # The flat position of every point, so that a chunk can say where its
    # offending point stands in the whole.
    size = int(np.prod(shape)) if shape else 1
    if lazy:
        import dask.array as dsa

        # Each dimension chunked as the first dask input with it is chunked
        # (the inputs came broadcast, so every array has every dimension).
        chunking = {}
        for name in names_in:
            a = given[name]
            if a.chunks is not None:
                for d, c in zip(a.dims, a.chunks):
                    chunking.setdefault(d, c)
        arrays = [a.chunk({d: chunking.get(d, -1) for d in a.dims}) for a in arrays]
        arrays = list(xr.unify_chunks(*arrays))
        chunks = arrays[0].data.chunks
        position = xr.DataArray(dsa.arange(size, chunks=-1).reshape(shape).rechunk(chunks), dims=dims)
    else:
        position = xr.DataArray(np.arange(size).reshape(shape), dims=dims)

    coords = {d: (ds[d].values if d in ds.coords else None) for d in dims}

    def where(pos):
        if not dims:
            return "the point"
        idx = np.unravel_index(int(pos), shape)
        parts = []
        for d, i in zip(dims, idx):
            c = coords[d]
            parts.append(f"{d}={c[i]!r}" if c is not None else f"{d}[{i}]")
        return "point " + ", ".join(parts)

    # Numbers in float64 (integers and flags as their own small types), texts
    # as object arrays.
    def out_dtype(k):
        if k == "status" or FIELDS[k].type == "boolean":
            return np.dtype(np.int8)
        return result_dtype(k)

    def convert(k, values):
        if k == "status":
            return _cf.status_codes(values)
        if FIELDS[k].type == "boolean":
            return np.asarray(values, dtype=bool).astype(np.int8)
        return np.asarray(values, dtype=result_dtype(k))

    bar = progress_bar(size, progress and not lazy, "runs")

    def block(pos, *values):
        block_shape = pos.shape
        cols = dict(zip(names_in, values))
        cols.update(scalars)
        flat = {k: np.broadcast_to(np.asarray(v, dtype=np.float64), block_shape).ravel()
                for k, v in cols.items()}
        prepared, bad, _ = _prepare(flat)
        n = int(np.prod(block_shape)) if block_shape else 1
        positions = pos.ravel()
        if bar is None:
            res = _run(prepared, bad, n, nthreads, flag, lambda row: where(positions[row]), out_names, mask)
        else:
            res = _run_in_slices(prepared, bad, n, nthreads, flag, lambda row: where(positions[row]), bar,
                                 out_names, mask)
        return tuple(convert(k, res[k]).reshape(block_shape) for k in out_names)

    try:
        outputs = xr.apply_ufunc(
            block, position, *arrays,
            input_core_dims=[[]] * (1 + len(names_in)),
            output_core_dims=[[]] * len(out_names),
            dask="parallelized",
            output_dtypes=[out_dtype(k) for k in out_names],
            keep_attrs=False,
        )
    finally:
        if bar is not None:
            bar.close()
    if len(out_names) == 1:
        outputs = (outputs,)
    result = xr.Dataset()
    if inputs:
        for name in INPUTS:
            value = given.get(name, DEFAULTS.get(name))
            if value is None:
                continue
            if isinstance(value, xr.DataArray):
                da = value.copy()
                da.attrs = dict(value.attrs)
                da.name = None
            else:
                da = xr.DataArray(value)
            attrs = _cf.variable_attrs(FIELDS[name])
            if name in sources and sources[name] != name:
                attrs["source_variables"] = sources[name]
            if name in ("current_speed", "current_direction", "wave_direction") and name in sources \
                    and sources[name] != name and "standard_name" in da.attrs \
                    and da.attrs["standard_name"] != _cf.STANDARD_NAMES_OUT.get(name):
                # A converted variable: its own CF name no longer holds.
                del da.attrs["standard_name"]
            for k, v in attrs.items():
                da.attrs.setdefault(k, v)
            if "units" in attrs:
                da.attrs["units"] = attrs["units"]
            result[name] = da
    for name, da in zip(out_names, outputs):
        result[name] = da.assign_attrs(_cf.variable_attrs(FIELDS[name]))
    result = result.assign_coords({d: ds.coords[d] for d in dims if d in ds.coords})
    result.attrs = _cf.global_attrs(_shoalrun.version(), ds.attrs, conversions=notes)
    return result


def _run_in_slices(prepared, bad, n, nthreads, flag, where, bar, keep=None, mask=False):
    """_run over slices of the rows, the bar moved on after each (every slice
    with the same result columns: those of `keep`, and the status and the
    message where a value is not a number or, with `mask`, may be NaN)."""
    if keep is not None and (bad or mask):
        keep = list(keep) + [k for k in ("status", "message") if k not in keep]
    for name, items in bad.items():
        if not flag:  # the first value that is not a number, before anything is computed
            _run(prepared, {name: items}, n, nthreads, flag, where)
    step = max(16384, -(-n // 100))
    parts = []
    for start in range(0, n, step):
        stop = min(n, start + step)
        cols = {k: v[start:stop] for k, v in prepared.items()}
        sub_bad = {k: [(r - start, v) for r, v in items if start <= r < stop] for k, items in bad.items()}
        sub_bad = {k: v for k, v in sub_bad.items() if v}
        parts.append(_run(cols, sub_bad, stop - start, nthreads, flag, lambda row, s=start: where(row + s),
                          keep, mask))
        bar.update(stop - start)
    if len(parts) == 1:
        return parts[0]
    return {k: np.concatenate([p[k] for p in parts]) for k in parts[0]}
