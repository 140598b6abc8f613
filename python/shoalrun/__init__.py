"""Shoalrun: sediment transport on a continental shelf under waves, a current
or both, for tables and grids of runs.

    import shoalrun
    out = shoalrun.compute(depth=20, current_speed=[0.3, 0.5], current_height=1,
                           current_direction=90, wave_height=1.5, wave_period=9,
                           wave_direction=60, grain_size=2e-4, method=1)
    out[["status", "mass_rate", "direction"]]

compute()          runs from a DataFrame, arrays or scalars, to a DataFrame
compute_dataset()  runs on any dimensions of an xarray Dataset (lazily on dask)
shoalrun.dask      runs of a dask DataFrame on any dask scheduler or cluster
FIELDS             every input and result column: unit, meaning, record name
read_indata(), write_indata(), read_sedout()   the batch program's files

See docs/python.md.
"""
from . import _shoalrun
from ._files import IndataWarning, SedoutWarning, read_indata, read_sedout, write_indata
from ._frame import DEFAULTS, FIELDS, INPUTS, REQUIRED, RESULTS, Field, compute
from ._xarray import compute_dataset

__version__ = _shoalrun.version()

__all__ = ["compute", "compute_dataset", "read_indata", "write_indata", "read_sedout", "FIELDS",
           "Field", "INPUTS", "RESULTS", "REQUIRED", "DEFAULTS", "IndataWarning",
           "SedoutWarning"]
