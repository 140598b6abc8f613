"""Runs of a dask DataFrame, partition by partition, on any dask scheduler
(threads of this process, or a distributed.Client on a cluster).

    import dask.dataframe as dd, shoalrun.dask
    client = shoalrun.dask.connect("tcp://scheduler:8786")   # or any Client
    ddf = dd.read_csv("hindcast/*.csv")     # or read_parquet where an engine is installed
    out = shoalrun.dask.compute(ddf)        # lazy: nothing computed yet
    out.to_csv("transport/part-*.csv")      # computed partition by partition

See docs/python.md for starting a cluster and sizing the partitions.
"""
import pandas as pd

from . import _frame


def _partition(part, threads, errors, results, columns, carry=None):
    return _frame.compute(part, threads=threads, errors=errors, results=results, carry=carry, **columns)


def compute(ddf, *, threads=1, errors="raise", results=None, carry=None, **columns):
    """The results of the runs of a dask DataFrame as a lazy dask DataFrame.

    ddf      a dask DataFrame with the input columns of shoalrun.compute
             (other columns are left alone)
    columns  numbers for inputs the frame does not hold (grain_size=2e-4)
    threads  threads for each partition (default 1: a worker with k threads
             computes k partitions side by side, the computation releasing
             the interpreter lock)
    errors   "raise" (the task fails with a ValueError naming the column and
             the row's index label), "flag" or "mask", as for shoalrun.compute
    results  the result columns to keep (default: all)
    carry    columns to leave alone although their names look like an
             input's, as for shoalrun.compute

    The result has the partitions, divisions and index of ddf and one row
    per row of it.
    """
    import dask.dataframe as dd

    if not isinstance(ddf, dd.DataFrame):
        raise TypeError(f"compute() takes a dask DataFrame, not {type(ddf).__name__}")
    for name, value in columns.items():
        if hasattr(value, "__len__") and not isinstance(value, str):
            raise ValueError(f"column {name!r}: only numbers can be given beside a dask DataFrame; "
                             "put columns into the frame")
    _frame._errors(errors, mask=True)
    _frame._threads(threads)
    # The frame of no rows with the right columns, dtypes and index.
    meta_in = ddf._meta
    meta = _frame.compute(meta_in, threads=1, errors="flag", results=results, carry=carry, **columns)
    return ddf.map_partitions(_partition, threads, errors, results, columns, carry, meta=meta,
                              align_dataframes=False, enforce_metadata=False)


def connect(address, timeout=10, **kwargs):
    """A distributed.Client of the scheduler at `address` ("tcp://host:port").

    Raises ConnectionError within about `timeout` seconds when no scheduler
    answers there, instead of waiting on."""
    from distributed import Client

    try:
        return Client(address, timeout=timeout, **kwargs)
    except (OSError, TimeoutError) as e:
        raise ConnectionError(f"no Dask scheduler answers at {address} within {timeout} s ({e}); "
                              "start one with `dask-scheduler` and workers with "
                              f"`dask-worker {address}`") from None
