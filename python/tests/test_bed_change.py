"""bed_change: the Exner equation on a grid, against the exact solution of a
migrating hump, conserving the bed's volume on a closed domain, with land
cells closed to the transport."""
import numpy as np
import pytest
import xarray as xr

import shoalrun

# The migrating hump (the characteristic solution of the Exner equation, as
# in Hudson 2001): a steady discharge Q per metre over a bed z(x, t) under a
# fixed water surface H, depth H - z, velocity u = Q / (H - z), transport
# q = A u^3. Then (1 - p) dz/dt + dq/dx = 0 is dz/dt + c(z) dz/dx = 0 with
# the celerity c(z) = (dq/dz) / (1 - p) = 3 A Q^3 / ((1 - p) (H - z)^4): each
# bed level travels at its own speed, z(x, t) = z0(x - c(z) t), until the
# steepening lee side breaks into a shock.
A, Q, H, P = 1e-3, 10.0, 10.0, 0.4
AMP, WIDTH, X0, LENGTH = 1.0, 50.0, 300.0, 1000.0


def z0(x):
    return AMP * np.exp(-((x - X0) / WIDTH) ** 2)


def celerity(z):
    return 3 * A * Q ** 3 / ((1 - P) * (H - z) ** 4)


def transport(z):
    return A * (Q / (H - z)) ** 3


def exact(x, t):
    """z = z0(x - c(z) t) by fixed-point iteration (a contraction before
    the shock: |z0' c' t| < 1)."""
    z = z0(x)
    for _ in range(300):
        z = z0(x - celerity(z) * t)
    return z


def shock_time():
    # Characteristics first cross where d/dx0 of c(z0(x0)) is most negative.
    x = np.linspace(0, LENGTH, 200001)
    dcdx = np.gradient(celerity(z0(x)), x)
    return -1.0 / dcdx.min()


def rate(z, x):
    ds = xr.Dataset({"volume_rate_east": (("y", "x"), np.tile(transport(z), (3, 1))),
                     "volume_rate_north": (("y", "x"), np.zeros((3, x.size)))},
                    coords={"y": [0.0, 10.0, 20.0], "x": x})
    return shoalrun.bed_change(ds, porosity=P, edges="open").values[1]


def migrate(n, t_end):
    """The hump after t_end on n cells, Heun's method at a Courant number of 0.4."""
    dx = LENGTH / n
    x = (np.arange(n) + 0.5) * dx
    z = z0(x)
    steps = int(np.ceil(t_end / (0.4 * dx / celerity(AMP))))
    dt = t_end / steps
    for _ in range(steps):
        k1 = rate(z, x)
        k2 = rate(z + dt * k1, x)
        z = z + 0.5 * dt * (k1 + k2)
    return x, z


def crest(x, z):
    """The crest by a parabola through the highest cell and its neighbours."""
    i = int(np.argmax(z))
    a, b, c = z[i - 1], z[i], z[i + 1]
    return x[i] + 0.5 * (x[1] - x[0]) * (a - c) / (a - 2 * b + c)


def test_migrating_hump_converges_to_the_exact_solution():
    t_end = 0.5 * shock_time()
    travel = celerity(AMP) * t_end
    assert 50 < travel < 150  # the crest moves by one to three widths
    errors, crests = [], []
    for n in (200, 400, 800):
        x, z = migrate(n, t_end)
        dx = x[1] - x[0]
        errors.append(np.sum(np.abs(z - exact(x, t_end))) * dx)
        crests.append(crest(x, z))
        # The volume of the hump is kept (it stays clear of the edges).
        np.testing.assert_allclose(np.sum(z) * dx, np.sum(z0(x)) * dx, rtol=1e-10)
    want = X0 + travel
    # The exact solution itself keeps the volume of the hump.
    fine = np.linspace(0, LENGTH, 100001)
    np.testing.assert_allclose(np.trapz(exact(fine, t_end), fine), np.trapz(z0(fine), fine), rtol=1e-6)
    # First order: the error about halves with each halving of the cells.
    assert errors[1] < 0.65 * errors[0] and errors[2] < 0.65 * errors[1], errors
    # The crest within 2.5 cells of the finest grid, 4 % of its travel
    # (first-order upwind lags it by diffusion: by 1.9 cells there), and
    # nearer on each finer grid.
    misses = [abs(c - want) for c in crests]
    assert misses[2] < 2.5 * LENGTH / 800, (crests, want)
    assert misses[2] < misses[1] < misses[0], misses


def random_grid(rng, dims, coords, land=None):
    shape = tuple(len(coords[d]) for d in dims)
    ds = xr.Dataset({"volume_rate_east": (dims, rng.normal(0, 1e-5, shape)),
                     "volume_rate_north": (dims, rng.normal(0, 1e-5, shape))}, coords=coords)
    return ds


@pytest.mark.parametrize("scheme", ["upwind", "centred"])
@pytest.mark.parametrize("grid", ["metres", "degrees"])
def test_volume_conserved_on_a_closed_domain(scheme, grid):
    rng = np.random.default_rng(3)
    if grid == "metres":
        coords = {"time": [0, 1], "y": np.arange(12) * 250.0, "x": np.arange(15) * 250.0}
        dims = ("time", "y", "x")
        area = np.full((12, 15), 250.0 * 250.0)
        ydim, xdim = "y", "x"
    else:
        # Latitudes from north to south, as many reanalyses give them.
        lat = np.linspace(56.0, 54.9, 12)
        coords = {"time": [0, 1], "lat": lat, "lon": np.linspace(1.0, 2.4, 15)}
        dims = ("time", "lat", "lon")
        r = 6371000.0
        dlat, dlon = np.radians(0.1), np.radians(0.1)
        area = np.tile((r ** 2 * np.cos(np.radians(lat)) * dlat * dlon)[:, None], (1, 15))
        ydim, xdim = "lat", "lon"
    ds = random_grid(rng, dims, coords)
    land = xr.zeros_like(ds.volume_rate_east.isel(time=0), dtype=bool)
    land[4:7, 5:9] = True  # an island
    ds["volume_rate_east"][1, 0, 0] = np.nan  # no run computed there: land too
    out = shoalrun.bed_change(ds, porosity=0.35, scheme=scheme, land=land)
    assert out.dims == ("time", ydim, xdim) and out.attrs["units"] == "m s-1"
    assert np.isnan(out.values[:, 4:7, 5:9]).all()
    assert np.isnan(out.values[1, 0, 0]) and np.isfinite(out.values[0, 0, 0])
    for t in range(2):
        v = out.values[t] * area
        sea = np.isfinite(v)
        assert abs(np.sum(v[sea])) < 1e-12 * np.sum(np.abs(v[sea])), (t, np.sum(v[sea]))
    # Open edges let the volume change.
    opened = shoalrun.bed_change(ds, porosity=0.35, scheme=scheme, edges="open", land=land)
    v = opened.values[0] * area
    assert abs(np.nansum(v)) > 1e-3 * np.nansum(np.abs(v))


def test_transport_against_a_coast_deposits():
    # A uniform eastward transport q0 over four columns with land in the
    # last: the first column loses q0 through its east face and gets nothing
    # through the closed west edge, the second passes q0 on, the third
    # receives q0 and can pass nothing to the land.
    q0, dx, p = 2e-5, 100.0, 0.4
    ds = xr.Dataset({"volume_rate_east": (("y", "x"), np.full((3, 4), q0)),
                     "volume_rate_north": (("y", "x"), np.zeros((3, 4)))},
                    coords={"y": [0.0, 100.0, 200.0], "x": np.arange(4) * dx})
    land = xr.DataArray(np.tile([False, False, False, True], (3, 1)), dims=("y", "x"))
    for scheme in ("upwind", "centred"):
        out = shoalrun.bed_change(ds, porosity=p, land=land, scheme=scheme).values
        np.testing.assert_allclose(out[:, 0], -q0 / dx / (1 - p))
        np.testing.assert_allclose(out[:, 1], 0.0, atol=1e-20)
        np.testing.assert_allclose(out[:, 2], q0 / dx / (1 - p))
        assert np.isnan(out[:, 3]).all()


def test_uniform_northward_transport_on_the_sphere():
    # div of a uniform northward q0 on the sphere: (1/(R cos phi)) d(q0 cos phi)/dphi
    # = -q0 tan(phi) / R: deposition where the meridians converge.
    q0, r = 1e-5, 6371000.0
    lat = np.linspace(40.0, 60.0, 201)
    ds = xr.Dataset({"volume_rate_east": (("lat", "lon"), np.zeros((201, 5))),
                     "volume_rate_north": (("lat", "lon"), np.full((201, 5), q0))},
                    coords={"lat": lat, "lon": np.linspace(0, 0.4, 5)})
    out = shoalrun.bed_change(ds, porosity=0.0, edges="open").values
    want = q0 * np.tan(np.radians(lat)) / r
    np.testing.assert_allclose(out[:, 2], want, rtol=1e-5)


@pytest.mark.parametrize("change,message", [
    (lambda ds: ds.assign_coords(x=[0.0, 1.0, 3.0, 4.0]), "coordinate 'x' is not regularly spaced"),
    (lambda ds: ds.rename(x="east"), "needs a grid on y and x"),
    (lambda ds: ds.drop_vars("volume_rate_north"), "no variable 'volume_rate_north'"),
    (lambda ds: ds.assign(volume_rate_east=ds.volume_rate_east.assign_attrs(units="kg m-1 s-1")),
     "variable 'volume_rate_east': units 'kg m-1 s-1'"),
])
def test_bad_grids_are_named(change, message):
    ds = xr.Dataset({"volume_rate_east": (("y", "x"), np.ones((3, 4))),
                     "volume_rate_north": (("y", "x"), np.ones((3, 4)))},
                    coords={"y": [0.0, 1.0, 2.0], "x": [0.0, 1.0, 2.0, 3.0]})
    with pytest.raises(ValueError, match=message):
        shoalrun.bed_change(change(ds))
    with pytest.raises(ValueError, match="porosity"):
        shoalrun.bed_change(ds, porosity=1.0)


def test_bed_change_of_computed_transport():
    # compute_dataset's result goes in as it is (units m2 s-1).
    ds = xr.Dataset({"depth": (("y", "x"), np.linspace(12, 30, 20).reshape(4, 5))},
                    coords={"y": np.arange(4) * 500.0, "x": np.arange(5) * 500.0})
    out = shoalrun.compute_dataset(ds, current_speed=0.7, current_height=1.0, current_direction=90.0,
                                   wave_height=1.5, wave_period=8.0, wave_direction=60.0,
                                   grain_size=2.5e-4, method=1)
    dz = shoalrun.bed_change(out)
    assert dz.shape == (4, 5) and np.isfinite(dz.values).all()
    assert abs(float((dz * 500.0 * 500.0).sum())) < 1e-12 * float(abs(dz).sum() * 500 * 500)


def test_points_where_nothing_moves_are_sea():
    # A current that fades to nothing across the grid: where it is below the
    # threshold of motion the rate is 0, its direction NaN, its vector 0, and
    # the point stays sea (a finite rate of change), not land.
    ds = xr.Dataset({"current_speed": (("y", "x"), np.tile(np.linspace(0.0, 0.9, 6), (3, 1)))},
                    coords={"y": np.arange(3) * 500.0, "x": np.arange(6) * 500.0})
    out = shoalrun.compute_dataset(ds, depth=15.0, current_height=1.0, current_direction=90.0,
                                   grain_size=2.5e-4, method=1)
    still = (out.volume_rate == 0).values
    assert still[:, 0].all() and not still[:, -1].any()
    assert np.isnan(out.direction.values[still]).all()
    assert (out.volume_rate_east.values[still] == 0).all()
    dz = shoalrun.bed_change(out)
    assert np.isfinite(dz.values).all()
