#!/usr/bin/python3
"""Expected files of the case smith_edges, and an independent check of its
suspended-load numbers.

The report, table and console lines come from the project's Python reference
(tests/reference/shoalrun_ref.py), which leaves open one of the situations
this case is about; here it gets the model's behaviour:

  * a reference height 2*D50 at or below the roughness length Z0 (very fine
    grains): no suspended transport, and a note in OUTDATA.

The reference itself covers the others:

  * an empty suspension window (a bedload phase but no suspension phase,
    TSUSOFF = 0): no suspended transport;
  * a settling exponent PN above 3.125 (0.8 w_s above USTAR1 + USTARM): no
    suspension by the method's own criterion, with a warning instead of
    the note on the reference height;
  * silt (D50 below 0.0625 mm): a grain-size warning in OUTDATA.

All still write the method's five console lines, with RSLT = 0.

Every non-zero transport of the Smith method is then recomputed in a second
way: the reference concentration max(0, C1 - C2 cos(w t + PHASE)) over one
period, its real series from numpy's real FFT, the window mean of velocity
times concentration by Gauss-Legendre quadrature in time (instead of the
closed-form window integrals), Kelvin functions of every order from the
modified Bessel function K_nu of complex argument, the same Romberg rule over
height, and the period average 2 x (window mean) x (T2 - T1) / PER. For IP2 other than 2 the shear velocities are recomputed as well.
The script stops with an error if any number disagrees by more than 1e-7
(relative): the model's Kelvin series hold Euler's constant in single
precision, which moves them from the exact functions by about 1e-9.

Usage:  /usr/bin/python3 tests/cases/smith_edges/check.py
(writes OUTDATA.expected, SEDOUT.expected and CONSOLE.expected beside it)
"""

import cmath
import math
import os
import sys

import numpy
from scipy import special
from scipy.interpolate import CubicSpline

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'reference'))
import shoalrun_ref as ref  # noqa: E402

NOTE = (' REFERENCE HEIGHT 2*D50 NOT ABOVE ROUGHNESS LENGTH Z0 THEREFORE THE'
        ' SUSPENDED LOAD IS SET TO ZERO')


def f32(x):
    return float(numpy.float32(x))


def kelvin(nu, x):
    """ker_nu(x) + i kei_nu(x)."""
    return cmath.exp(-0.5j * nu * math.pi) * special.kv(nu, x * cmath.exp(0.25j * math.pi))


ROUGH_X = [3, 4, 5, 6, 8, 10, 13, 15, 20, 30, 40, 60, 80, 100]
ROUGH_Y = [f32(v) for v in (0.037037037, 0.029, 0.0253, 0.023, 0.0217, 0.0214, 0.0218,
                            0.0223, 0.0236, 0.0265, 0.029, 0.031, 0.0323, 0.03333333)]
ROUGH = CubicSpline(ROUGH_X, ROUGH_Y, bc_type='natural')


def shear_velocities(ub, d50, rhow, fcw, ua):
    """USTAR1, USTARM, Z0, EVK0 of the friction-factor route (CGS)."""
    ustarm = ub * math.sqrt(fcw / 2)
    ustar1 = ua * math.sqrt(fcw / 2)
    rstar = ustarm * d50 * rhow / 0.013
    if rstar < 3:
        zfks = 1 / (9 * rstar)
    elif rstar > 100:
        zfks = f32(1 / 30)
    else:
        zfks = float(ROUGH(rstar))
    return ustar1, ustarm, zfks * d50, f32(0.4) * (ustar1 + ustarm)


def suspended_transport(d50, rhos, rhow, frac, per, ucrs, fcw, ub, ustar1, ustarm, z0, evk0,
                        t1, t2):
    """SEDX (cm2/s) with time averages by quadrature."""
    vk = f32(0.4)
    w = 2 * math.pi / per
    gamn = f32(0.635) * frac
    taucs = fcw / 2 * rhow * ucrs ** 2
    r = d50 / 2
    fall = ((-3 * 0.013 + math.sqrt(9 * 0.013 ** 2 + r * r * 981 * rhow * (rhos - rhow)
                                   * (f32(0.015476) + f32(0.099205) * d50)))
            / (rhow * (f32(0.011607) + f32(0.074405) * d50)))
    pn = fall / evk0
    za = 2 * d50

    def xi(z):
        return 2 * math.sqrt(w * z / evk0)

    k00, ka = kelvin(0, xi(z0)), kelvin(pn, xi(za))
    zz = xi(z0) * cmath.exp(0.25j * math.pi)
    df = -cmath.exp(0.25j * math.pi) * special.kv(1, zz) / special.kv(0, zz)
    c1 = gamn * (rhow * ustar1 ** 2 / taucs - 1)
    c2 = gamn * rhow / taucs * evk0 * ub * xi(z0) / 2 * abs(df)
    if pn > 3.125:
        return 0.0
    t = numpy.arange(50) * per / 50
    spectrum = numpy.fft.rfft(numpy.maximum(0.0, c1 - c2 * numpy.cos(w * t + cmath.phase(df)))) / 50
    # c = mean + sum over m of Re[amp_m e^{i m w t}], m = 1..25
    mean = spectrum[0].real
    amp = 2 * spectrum[1:]
    amp[-1] = spectrum[25].real
    nodes, weights = numpy.polynomial.legendre.leggauss(400)
    tq = t1 + (nodes + 1) * (t2 - t1) / 2
    wq = weights * (t2 - t1) / 2
    phases = numpy.exp(1j * numpy.outer(numpy.arange(1, 26), w * tq))

    def window_mean(z):
        mean_current = (ustar1 / vk) * math.log(z / z0) / (ustarm / ustar1 + 1)
        q = za / z
        v = kelvin(0, xi(z)) / k00
        cp = kelvin(pn, xi(z)) / ka if z != za else 1.0
        u = mean_current + ub * ((1 - v.real) * numpy.cos(w * tq) + v.imag * numpy.sin(w * tq))
        wave = (amp[:, None] * cp * phases).real.sum(0)
        c = mean * q ** pn + q ** (pn / 2) * wave
        return float((u * c * wq).sum() / (t2 - t1))

    nlev, mext = 6, 5
    R = [[0.0] * (mext + 1) for _ in range(nlev + 2)]
    H = za - z0
    R[1][1] = (window_mean(za) + window_mean(z0)) * H / 2
    for n in range(1, nlev + 1):
        h = H / 2 ** n
        R[n + 1][1] = h * sum(window_mean(z0 + i * h) for i in range(1, 2 ** n, 2)) + R[n][1] / 2
    for j in range(2, mext + 1):
        for i in range(1, nlev + 3 - j):
            R[i][j] = (4 ** (j - 1) * R[i + 1][j - 1] - R[i][j - 1]) / (4 ** (j - 1) - 1)
    return 2 * R[nlev - mext + 2][mext] * (t2 - t1) / per


checks = []
original_concn = ref.Program.concn
original_smith = ref.Program.smith


def concn(self, d50, rhos, rhow, frac, per, ucrs, fcw, ub, t1, t2):
    za, z0 = 2.0 * d50, self.bl['Z0']
    try:
        sedx = original_concn(self, d50, rhos, rhow, frac, per, ucrs, fcw, ub, t1, t2)
        if sedx == 0.0:
            why = 'PN > 3.125' if any('SETTLING EXPONENT' in l for l in self.out[-4:]) else \
                'empty window' if t2 == t1 else 'no concentration'
            checks.append((self.r.IRUN, 'no suspended load', why))
        return sedx
    except NotImplementedError:
        pass
    self.con.append(' BEGIN INTEGRATION OVER WATER DEPTH')
    self.con.append(' RSLT = ' + ref.fE(0.0, 10, 3))
    if za <= z0:
        self.o('', NOTE)
    self.con.append(' END INTEGRATION OVER WATER DEPTH')
    self.con.append(' SEDX = ' + ref.fE(0.0, 11, 4))
    self.con.append(' SEDY = ' + ref.fE(0.0, 11, 4))
    checks.append((self.r.IRUN, 'no suspended load', 'ZA <= Z0'))
    return 0.0


def smith(self):
    sedv = original_smith(self)
    r = self.r
    d50, ua, ub, ucrs = 100 * r.D50, 100 * r.UA, 100 * r.UB, 100 * r.UCRS
    rhow, rhos = r.RHOW / 1000, r.RHOS / 1000
    bl = self.bl
    if r.IP2 != 2:
        mine = shear_velocities(ub, d50, rhow, r.FCW, ua)
        for name, v in zip(('USTAR1', 'USTARM', 'Z0', 'EVK0'), mine):
            assert abs(v - bl[name]) <= 1e-12 * abs(v), (r.IRUN, name, v, bl[name])
    if sedv != 0.0:
        sedx = suspended_transport(d50, rhos, rhow, r.F, r.PER, ucrs, r.FCW, ub, bl['USTAR1'],
                                   bl['USTARM'], bl['Z0'], bl['EVK0'], 0.0, r.TSUSOFF)
        rel = abs(sedx / 10000 - sedv) / abs(sedv)
        assert rel < 1e-7, (r.IRUN, sedx / 10000, sedv)
        checks.append((r.IRUN, 'SEDV %.10e' % sedv, 'quadrature %.10e' % (sedx / 10000)))
    return sedv


ref.Program.concn = concn
ref.Program.smith = smith

if __name__ == '__main__':
    sys.argv = [sys.argv[0], HERE]
    ref.main()
    for c in checks:
        print('run %3d: %s; %s' % c)
