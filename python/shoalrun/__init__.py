"""Shoalrun: sediment transport on a continental shelf under waves, a current
or both, for tables and grids of runs.

    import shoalrun
    out = shoalrun.compute(depth=20, current_speed=[0.3, 0.5], current_height=1,
                           current_direction=90, wave_height=1.5, wave_period=9,
                           wave_direction=60, grain_size=2e-4, method=1)
    out[["status", "mass_rate", "direction"]]

compute()          runs from a DataFrame, arrays or scalars, to a DataFrame
compute_dataset()  runs on any dimensions of an xarray Dataset (lazily on
                   dask), CF names and attributes in and out
cycle()            the wave cycle of runs, sample by sample
bed_change()       the rate of bed-level change (Exner) from transport vectors
shoalrun.dask      runs of a dask DataFrame on any dask scheduler or cluster
FIELDS             every input and result column: unit, meaning, record name
CYCLE_FIELDS       the columns of the wave cycle
units()            the units of a frame's columns (when .attrs were lost)
read_indata(), write_indata(), read_sedout()   the batch program's files

See docs/python.md.
"""
from . import _shoalrun
from ._bed import bed_change
from ._cf import STATUS_CODES
from ._cycle import CYCLE_FIELDS, CycleField, cycle
from ._files import IndataWarning, SedoutWarning, read_indata, read_sedout, write_indata
from ._frame import DEFAULTS, FIELDS, INPUTS, REQUIRED, RESULTS, Field, compute, units
from ._xarray import compute_dataset

__version__: str = _shoalrun.version()

__all__ = ["compute", "compute_dataset", "cycle", "bed_change", "read_indata", "write_indata",
           "read_sedout", "units", "FIELDS", "Field", "CYCLE_FIELDS", "CycleField", "INPUTS",
           "RESULTS", "REQUIRED", "DEFAULTS", "STATUS_CODES", "IndataWarning", "SedoutWarning"]
