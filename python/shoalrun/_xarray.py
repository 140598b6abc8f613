"""Runs on any dimensions: an xarray Dataset of run values to a Dataset of
results, chunk by chunk when the values are dask arrays."""
import numbers

import numpy as np

from ._frame import (DEFAULTS, FIELDS, INPUTS, REQUIRED, RESULTS, _errors, _prepare, _run,
                     _select, _threads, result_dtype)


def _dataset_inputs(ds, names):
    """Each input given: a DataArray of the Dataset, or a number."""
    import xarray as xr

    given = {}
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
            given[name] = ds[source]
        elif isinstance(source, xr.DataArray):
            given[name] = source
        elif isinstance(source, numbers.Real) and not isinstance(source, bool):
            given[name] = source
        else:
            raise ValueError(f"column {name!r}: give the name of a variable, a DataArray or a number, "
                             f"not {type(source).__name__}")
    missing = [n for n in REQUIRED if n not in given]
    if missing:
        raise ValueError(f"missing column {missing[0]!r} (every run needs: {', '.join(REQUIRED)}; "
                         "name a variable with compute_dataset(ds, depth='h', ...))")
    return given


def compute_dataset(ds, *, threads=None, errors="raise", results=None, **names):
    """Computes a run at every point of a Dataset.

    ds       an xarray Dataset whose variables hold the run values on any
             dimensions (time, lat, lon, ...); variables named as the inputs
             of FIELDS are taken as they are
    names    input column = name of a variable of ds, a DataArray or a number
             (depth="h", grain_size=0.0002, ...); numbers broadcast
    threads  threads per chunk (None: one per processor for numpy-backed
             inputs, 1 for dask-backed ones, whose chunks dask computes side
             by side; 0: one per processor)
    errors   "raise" or "flag", as for compute(); the message names the
             column and the point (its dimensions' coordinates)
    results  the result variables to return (default: all)

    Returns a Dataset of the result variables on the dimensions of the
    inputs with `units` and `long_name` attributes (text variables are
    object arrays). Dask-backed inputs give dask-backed results: nothing is
    computed until the results are, chunk by chunk.
    """
    import xarray as xr

    flag = _errors(errors)
    nthreads = _threads(threads) if threads is not None else None
    keep = _select(results)
    out_names = [n for n in RESULTS if keep is None or n in keep]
    given = _dataset_inputs(ds, names)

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

    def block(pos, *values):
        block_shape = pos.shape
        cols = dict(zip(names_in, values))
        cols.update(scalars)
        flat = {k: np.broadcast_to(np.asarray(v, dtype=np.float64), block_shape).ravel()
                for k, v in cols.items()}
        prepared, bad, _ = _prepare(flat)
        n = int(np.prod(block_shape)) if block_shape else 1
        positions = pos.ravel()
        res = _run(prepared, bad, n, nthreads, flag, lambda row: where(positions[row]), out_names)
        return tuple(np.asarray(res[k], dtype=result_dtype(k)).reshape(block_shape) for k in out_names)

    outputs = xr.apply_ufunc(
        block, position, *arrays,
        input_core_dims=[[]] * (1 + len(names_in)),
        output_core_dims=[[]] * len(out_names),
        dask="parallelized",
        output_dtypes=[result_dtype(k) for k in out_names],
        keep_attrs=False,
    )
    if len(out_names) == 1:
        outputs = (outputs,)
    result = xr.Dataset()
    for name, da in zip(out_names, outputs):
        da = da.assign_attrs(units=FIELDS[name].unit, long_name=FIELDS[name].meaning)
        if FIELDS[name].record_name:
            da.attrs["record_name"] = FIELDS[name].record_name
        result[name] = da
    result = result.assign_coords({d: ds.coords[d] for d in dims if d in ds.coords})
    return result
