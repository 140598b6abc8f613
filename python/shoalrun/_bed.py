"""The rate of bed-level change on a grid from the net transport vectors:
the Exner equation (1 - porosity) dz/dt = -div q, in flux form on the cells
of a regular grid, so that what leaves a cell enters its neighbour."""
from typing import Optional, Union

import numpy as np

EARTH_RADIUS = 6371000.0  # m, the mean radius: the local metric of a lat/lon grid

_RATE_UNITS = {"m2 s-1", "m2/s", "m^2/s", "m3/s/m", "m3 s-1 m-1", "m3 m-1 s-1", "m**2 s**-1",
               "m2.s-1"}
_GRIDS = (("y", "x"), ("lat", "lon"), ("latitude", "longitude"))


def _spacing(coord, name):
    """The constant step of a coordinate (signed), or a ValueError."""
    v = np.asarray(coord, dtype=np.float64)
    if v.size < 2:
        raise ValueError(f"coordinate {name!r}: a grid needs at least 2 points along it")
    d = np.diff(v)
    step = (v[-1] - v[0]) / (v.size - 1)
    if step == 0 or not np.all(np.abs(d - step) <= 1e-6 * abs(step)):
        raise ValueError(f"coordinate {name!r} is not regularly spaced (steps from {d.min()!r} to "
                         f"{d.max()!r}); bed_change takes a regular grid")
    return step


def _faces(q, sea, step, axis, scheme, edges):
    """The transport through the faces between the cells along `axis` (the
    last or last-but-one), n + 1 faces for n cells: between two sea cells
    the upwind cell's transport (upwind, by the sign of the mean of the two)
    or the mean of the two (centred); 0 at a face of a land cell; at the
    edges of the grid 0 (closed) or the edge cell's own transport (open)."""
    qa = np.moveaxis(q, axis, -1)
    sa = np.moveaxis(sea, axis, -1)
    left, right = qa[..., :-1], qa[..., 1:]
    mean = 0.5 * (left + right)
    if scheme == "centred":
        inner = mean
    else:
        # Along the index where the step is positive, against it where the
        # coordinate decreases with the index (latitudes from north to south).
        inner = np.where(mean * np.sign(step) >= 0, left, right)
    inner = np.where(sa[..., :-1] & sa[..., 1:], inner, 0.0)
    if edges == "open":
        first = np.where(sa[..., :1], qa[..., :1], 0.0)
        last = np.where(sa[..., -1:], qa[..., -1:], 0.0)
    else:
        first = np.zeros_like(qa[..., :1])
        last = np.zeros_like(qa[..., -1:])
    return np.moveaxis(np.concatenate([first, inner, last], axis=-1), -1, axis)


def _divergence(qe, qn, sea, ystep, xstep, lat, scheme, edges):
    """div q on cells (..., ny, nx); lat: the cells' latitudes in degrees
    for a lat/lon grid (steps in degrees), None for a grid in metres."""
    fx = _faces(qe, sea, xstep, -1, scheme, edges)
    fy = _faces(qn, sea, ystep, -2, scheme, edges)
    if lat is None:
        return (np.diff(fx, axis=-1) / xstep) + (np.diff(fy, axis=-2) / ystep)
    # On the sphere: 1/(R cos phi) (dFx/dlambda + d(Fy cos phi)/dphi), the
    # meridional faces at the latitudes half a step on either side.
    phi = np.radians(lat)
    dphi, dlam = np.radians(ystep), np.radians(xstep)
    phi_faces = np.concatenate([[phi[0] - dphi / 2], phi[:-1] + np.diff(phi) / 2,
                                [phi[-1] + dphi / 2]])
    cos_c = np.cos(phi)[:, None]
    cos_f = np.cos(phi_faces)[:, None]
    return (np.diff(fx, axis=-1) / dlam + np.diff(fy * cos_f, axis=-2) / dphi) / (EARTH_RADIUS * cos_c)


def bed_change(ds: "xr.Dataset", porosity: float = 0.4, *, east: str = "volume_rate_east",
               north: str = "volume_rate_north", scheme: str = "upwind", edges: str = "closed",
               land: Optional["xr.DataArray"] = None) -> "xr.DataArray":
    """The rate of change of the bed level from the net transport vectors.

    ds        an xarray Dataset with the net transport by volume of grains
              as eastward and northward components (m2 s-1, i.e. m3/s per
              metre; as compute_dataset returns them) on a regular grid:
              dimensions y and x with coordinates in metres, or lat and lon
              (latitude and longitude) in degrees, other dimensions (time)
              beside them
    porosity  the bed's porosity, 0 <= porosity < 1 (0.4 for sand)
    east, north  the names of the two components in ds
    scheme    how the transport through the face between two cells is
              taken: "upwind" (the transport of the cell it comes from,
              first order, no new extremes) or "centred" (the mean of the
              two, second order on a smooth field)
    edges     the grid's edges: "closed" (nothing crosses them: the volume
              of the bed is conserved) or "open" (the transport crosses an
              edge as it is in the edge cell)
    land      a boolean DataArray on the grid, True on land; also land: the
              points where a component is NaN (no run computed there, or
              no rate: the cohesive method without its parameters; a point
              where nothing moves has the vector 0 and stays sea).
              Nothing crosses a face of a land cell (a coast is closed), and
              the result is NaN on land

    Returns a DataArray "bed_change_rate" in m s-1 (positive: deposition,
    negative: erosion): dz/dt = -(1/(1 - porosity)) div q by the Exner
    equation, the divergence in flux form on the cells of the grid (on the
    sphere of radius 6371 km for lat/lon), so that the sum over the sea of
    the rate times the cells' areas is 0 on a closed domain. Multiply by
    86400 for metres a day.
    """
    import xarray as xr

    if not isinstance(ds, xr.Dataset):
        raise TypeError(f"bed_change takes an xarray Dataset, not {type(ds).__name__}")
    if isinstance(porosity, bool) or not isinstance(porosity, (int, float, np.floating)) \
            or not 0 <= porosity < 1:
        raise ValueError(f"porosity must be a number from 0 to less than 1, not {porosity!r}")
    if scheme not in ("upwind", "centred"):
        raise ValueError(f'scheme must be "upwind" or "centred", not {scheme!r}')
    if edges not in ("closed", "open"):
        raise ValueError(f'edges must be "closed" or "open", not {edges!r}')
    for v in (east, north):
        if v not in ds.variables:
            raise ValueError(f"the Dataset has no variable {v!r} (compute_dataset gives "
                             "volume_rate_east and volume_rate_north)")
        u = ds[v].attrs.get("units")
        if u is not None and " ".join(str(u).split()) not in _RATE_UNITS:
            raise ValueError(f"variable {v!r}: units {u!r}, expected 'm2 s-1' (volume of grains per "
                             "second and metre of bed width)")
    qe, qn = xr.broadcast(ds[east], ds[north])
    grid = next((g for g in _GRIDS if g[0] in qe.dims and g[1] in qe.dims), None)
    if grid is None:
        raise ValueError(f"the transport is on the dimensions {qe.dims}: bed_change needs a grid "
                         "on y and x (metres) or lat and lon (degrees)")
    ydim, xdim = grid
    for d in grid:
        if d not in ds.coords:
            raise ValueError(f"dimension {d!r} has no coordinate: the grid's spacing is not known")
    ystep = _spacing(ds[ydim].values, ydim)
    xstep = _spacing(ds[xdim].values, xdim)
    lat = None if ydim == "y" else np.asarray(ds[ydim].values, dtype=np.float64)
    if lat is not None and np.any(np.abs(lat) + abs(ystep) / 2 > 90):
        raise ValueError(f"coordinate {ydim!r}: latitudes must lie within -90 to 90 degrees with "
                         "half a step to spare")
    if land is None:
        land_mask = xr.zeros_like(qe.isel({d: 0 for d in qe.dims if d not in grid}, drop=True),
                                  dtype=bool)
    else:
        if not isinstance(land, xr.DataArray) or ydim not in land.dims or xdim not in land.dims:
            raise ValueError(f"land must be a boolean DataArray on ({ydim}, {xdim})")
        land_mask = land.astype(bool)
    qe = qe.transpose(..., ydim, xdim)
    qn = qn.transpose(..., ydim, xdim)
    land_mask = land_mask.transpose(..., ydim, xdim)

    def rate(e, n, landm):
        sea = ~landm & np.isfinite(e) & np.isfinite(n)
        e0 = np.where(sea, e, 0.0)
        n0 = np.where(sea, n, 0.0)
        div = _divergence(e0, n0, sea, ystep, xstep, lat, scheme, edges)
        return np.where(sea, -div / (1.0 - porosity), np.nan)

    out = xr.apply_ufunc(rate, qe, qn, land_mask,
                         input_core_dims=[[ydim, xdim]] * 3, output_core_dims=[[ydim, xdim]],
                         dask="parallelized", output_dtypes=[np.float64],
                         dask_gufunc_kwargs={"allow_rechunk": True})
    out.name = "bed_change_rate"
    out.attrs = {
        "long_name": "rate of change of the bed level (positive: deposition, negative: erosion)",
        "units": "m s-1",
        "comment": (f"Exner equation: (1 - porosity) dz/dt = -div q with porosity {porosity}, q the net "
                    f"transport by volume of grains ({east}, {north}); divergence in flux form, "
                    f"{scheme} transport through the faces between cells, {edges} edges, no transport "
                    "through the faces of land cells (NaN on land)"
                    + ("; lat/lon grid on a sphere of radius 6371 km" if lat is not None else "")),
        "porosity": float(porosity),
    }
    return out
