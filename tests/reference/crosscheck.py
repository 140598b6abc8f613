#!/usr/bin/python3
"""Checks of the reference calculation itself, before its expected files
are trusted: the edit notation against worked examples of the notation,
the model's steps against worked values and against a second, different
way of solving the same relations (root finding with scipy in place of
the fixed-point loops, adaptive quadrature in place of the fixed-step and
Romberg sums).  Prints one line per check and exits non-zero on a failure.

Usage:  /usr/bin/python3 crosscheck.py
"""

import math
import os
import sys

from scipy import integrate, optimize

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shoalrun_ref as ref  # noqa: E402

failures = 0


def check(name, ok, detail=''):
    global failures
    print('%-4s %s %s' % ('ok' if ok else 'FAIL', name, detail))
    if not ok:
        failures += 1


def close(a, b, rel):
    return abs(a - b) <= rel * max(abs(a), abs(b))


# -- edit notation ----------------------------------------------------------
table = [
    (ref.fF, (0.0005, 6, 5), '.00050'),        # no room for the leading 0
    (ref.fF, (-0.001, 5, 2), '-0.00'),         # negative, rounds to zero
    (ref.fF, (0.125, 5, 2), ' 0.13'),          # exact tie, away from zero
    (ref.fF, (0.375, 5, 2), ' 0.38'),
    (ref.fF, (2.675, 5, 2), ' 2.67'),          # the double lies below 2.675
    (ref.fF, (1000.0, 11, 7), '*' * 11),       # too wide for F11.7
    (ref.fF, (1.0, 6, 5), '******'),
    (ref.fF, (20.0, 12, 7), '  20.0000000'),
    (ref.fI, (1000, 3), '***'),
    (ref.fI, (123.9, 5), '  123'),             # a real is truncated
    (ref.fI, (-45.6, 5), '  -45'),
    (ref.fE, (0.00001234, 10, 4), '0.1234E-04'),
    (ref.fE, (0.00001234, 9, 4), '.1234E-04'),
    (ref.fE, (123.0, 8, 2, 1), '1.23E+02'),
    (ref.fE, (0.0, 8, 2, 1), '0.00E+00'),
    (ref.fE, (99.96, 8, 2, 1), '1.00E+02'),    # rounding moves the decade
    (ref.fG, (0.1234, 12, 4), '  0.1234    '),
    (ref.fG, (0.00001234, 12, 4), '  0.1234E-04'),
    (ref.fG, (0.0, 12, 4), '  0.0000E+00'),
    (ref.fG, (0.99999, 12, 4), '  1.0000    '),
    (ref.fG, (9999.7, 12, 4), '  10000.    '),
    (ref.fG, (12345.0, 12, 4), '  0.1235E+05'),
    (ref.fG, (1.5, 12, 4), '   1.500    '),
]
for f, args, want in table:
    got = f(*args)
    check('%s%r' % (f.__name__, args), got == want, '%r' % got)
check('T11 then text', ref.rec(11, 'AB') == ' ' * 10 + 'AB')
check('trailing blanks of a text are written', ref.rec(' X ', ' ') == ' X  ')


# -- linear wave theory: H = 1 m, T = 8 s, h = 10 m --------------------------
p = ref.Program(' h\n1 10 0 1 0 1 8 0 0.0002 0 1 2650 1025 1 1\n')
p.read_values()
p.oscil()
r = p.r
check('wavelength 70.90 m', ref.fF(r.WL, 7, 2) == '  70.90', '%r' % r.WL)
check('UB 0.390 m/s', ref.fF(r.UB, 6, 3) == ' 0.390', '%r' % r.UB)
check('AB 0.497 m', ref.fF(r.AB, 6, 3) == ' 0.497', '%r' % r.AB)
# the same wavelength by a root finder on the dispersion relation
om = 2 * math.pi / 8.0
k = optimize.brentq(lambda k: om * om - ref.G * k * math.tanh(k * 10.0), 1e-6, 10.0)
check('dispersion root (brentq)', close(r.WL, 2 * math.pi / k, 1e-4), '%r' % (2 * math.pi / k))

# -- thresholds: 0.2 mm sand, 2650 / 1025 -----------------------------------
r.FCW = 0.006
r.IP1 = 1
p.thresh()
check('USTCR 0.0128', ref.fF(r.USTCR, 6, 4) == '0.0128', '%r' % r.USTCR)
check('USTCRS 0.0162', ref.fF(r.USTCRS, 6, 4) == '0.0162', '%r' % r.USTCRS)
ws = ref.Program.fall_velocity(0.0002, 1025.0, 1625.0)
check('settling velocity 0.0202', ref.fF(ws, 6, 4) == '0.0202', '%r' % ws)

# -- steady Bagnold worked value --------------------------------------------
sedv = (1.73 / 2650.0) * (0.5 - 0.3) ** 3
check('BAGNLD 5.2226e-6', ref.fE(sedv, 11, 5) == '0.52226E-05', '%r' % sedv)

# -- waves-only timing with USTWSX = 2 USTCRS --------------------------------
p = ref.Program(' h\n')
r = p.r
r.UB, r.UA, r.PER, r.USTCR, r.USTCRS, r.USTWS, r.USTCWS = 1.0, 0.0, 9.0, 0.01, 0.02, 0.04, 0.04
p.timing()
check('TSUSOFF = PER/6', close(r.TSUSOFF, 1.5, 1e-12), '%r' % r.TSUSOFF)
check('TSUSON = PER/3', close(r.TSUSON, 3.0, 1e-12), '%r' % r.TSUSON)
check('PCTSUS 66.67', ref.fF(r.PCTSUS, 6, 2) == ' 66.67', '%r' % r.PCTSUS)


# -- Grant and Madsen: the reference loop against a root finder --------------
def gm_by_root(U, Z, UB, PER, phi, kb):
    """Solve the Grant-Madsen relations for the wave-current factor CR by
    brentq, with the friction factor solved by brentq too."""
    omega = 2 * math.pi / PER
    z0 = kb / 30.0

    def state(cr):
        a = cr * UB / (omega * z0)
        X = optimize.brentq(lambda X: 0.24 * X - 1.65 + math.log10(a * X) - 1 / X, 1e-3, 1e3,
                            xtol=1e-14)
        fcw = (X / 4) ** 2
        ustw = math.sqrt(0.5 * cr * fcw) * UB
        ustcw = math.sqrt(cr) * ustw
        delta = 0.8 * ustcw / omega
        B = math.log(delta / z0) / ustcw
        C = math.log(Z / delta)
        ustc = (math.sqrt(C * C + 4 * B * 0.4 * U) - C) / (2 * B)
        z0c = delta * math.exp(-ustc * B)
        q = ustc / ustw
        crn = math.sqrt(1 + 2 * q * q * math.cos(phi) + q ** 4)
        return crn, fcw, ustc, ustw, ustcw, delta, z0c

    cr = optimize.brentq(lambda c: state(c)[0] - c, 1.0, 50.0, xtol=1e-14)
    crn, fcw, ustc, ustw, ustcw, delta, z0c = state(cr)
    ua = ustc / 0.4 * math.log(delta / z0c)
    u100 = ustc / 0.4 * math.log(1 / z0c) if delta <= 1 else ustc / ustcw * ustc / 0.4 * math.log(1 / z0)
    return fcw, ua, u100, ustcw


for line in ('1 12 0.4 1 90 1.2 9 60 0.00025 0 1 2650 1025 1 1',
             '2 10 0.5 1 200 1.5 8 10 0.0003 0.02 1 2650 1025 2 1',
             '6 10 1.2 1 100 0.3 6 100 0.0003 0 1 2650 1025 1 1'):
    p = ref.Program(' h\n' + line + '\n')
    p.read_values()
    p.oscil()
    r = p.r
    d = abs(r.DIR - r.WDIR)
    r.PHI100 = min(d, abs(d - 180), 360 - d) * math.pi / 180
    kb = 2.5 * r.D50 + 27.7 * r.RH * 0.1
    z0c, fcw, ua, phib, u100, ustc, ustw, ustcw = p.fric2(kb)
    fcw2, ua2, u1002, ustcw2 = gm_by_root(r.U, r.Z, r.UB, r.PER, r.PHI100, kb)
    check('Grant-Madsen run %d by root finding' % r.IRUN,
          close(fcw, fcw2, 2e-4) and close(ua, ua2, 2e-4) and close(u100, u1002, 2e-4)
          and close(ustcw, ustcw2, 2e-4),
          'FCW %.6f/%.6f UA %.5f/%.5f U100 %.5f/%.5f' % (fcw, fcw2, ua, ua2, u100, u1002))


# -- wave-cycle sums against adaptive quadrature -----------------------------
def whole_program(line):
    p = ref.Program(' h\n' + line + '\n')
    p.readbch()
    p.oscil()
    p.fricfac()
    p.thresh()
    p.timing()
    return p


# Ackers-White: Romberg over the moving phases against scipy.quad of the
# same instantaneous rate over the whole period.
p = whole_program('4 10 0.6 1 30 1.5 10 40 0.0006 0 1 2650 1025 5 1')
r = p.r
p.transpo()
drho = r.RHOS - r.RHOW
s1 = drho * ref.G / (r.RHOW * ref.G)
awc, awm, awn = ref.Program.intval(r.DGR)
fgrk = ((r.FCW / 2) ** (awn / 2) / (math.sqrt(s1 * ref.G * r.D50) * r.AGR)
        * (1 / (5.75 * math.log10(10 * r.D / r.D50))) ** (1 - awn))
qawk = r.D50 * awc * (2 / r.FCW) ** (awn / 2)
W = 2 * math.pi / r.PER
uax, uay = r.UA * math.cos(r.PHIB), r.UA * math.sin(r.PHIB)


def rate(t, comp):
    ux = r.UB * math.cos(W * t) + uax
    m = math.hypot(ux, uay) * fgrk
    if m <= 1:
        return 0.0
    return qawk * (m - 1) ** awm * (ux if comp == 0 else uay)


qx = integrate.quad(rate, 0, r.PER, args=(0,), limit=400, points=[r.TSUSOFF, r.PER - r.TSUSOFF])[0] / r.PER
qy = integrate.quad(rate, 0, r.PER, args=(1,), limit=400, points=[r.TSUSOFF, r.PER - r.TSUSOFF])[0] / r.PER
check('Ackers-White wave cycle by quad', close(r.SEDV, math.hypot(qx, qy), 2e-3),
      '%r / %r' % (r.SEDV, math.hypot(qx, qy)))

# Engelund-Hansen: fixed-step sum against quad of the same cubic law over
# the crest-side and trough-side phases (midpoint-averaged cosine sums
# converge to the integral at second order; ten steps give about 1 %).
p = whole_program('1 12 0.4 1 90 1.2 9 60 0.00025 0 1 2650 1025 1 1')
r = p.r
p.transpo()
dgamma = (r.RHOS - r.RHOW) * ref.G
K = 0.05 * (r.RHOW * r.U100 / dgamma) ** 2 / r.D50
W = 2 * math.pi / r.PER
ux = lambda t: r.USTCSX * math.cos(r.PHIB) + r.USTWSX * math.cos(W * t)  # noqa: E731
tph1 = r.TBEDOFF
tph2s = r.TBEDON if r.TBEDON > 0 else r.PER / 2
sx = 2 * K * (integrate.quad(lambda t: ux(t) ** 3, 0, tph1)[0]
              + integrate.quad(lambda t: ux(t) ** 3, tph2s, r.PER / 2)[0])
sy = 2 * K * (tph1 + r.PER / 2 - tph2s) * (r.USTCSX * math.sin(r.PHIB)) ** 3
check('Engelund-Hansen wave cycle by quad', close(r.SEDV, math.hypot(sx, sy) / r.PER, 2e-2),
      '%r / %r' % (r.SEDV, math.hypot(sx, sy) / r.PER))

# Romberg with NLEV 6, MEXT 5 integrates a degree-9 polynomial exactly.
poly = lambda t: 3 * t ** 9 - t ** 4 + 2  # noqa: E731
got = ref.Program.romb2(6, 0.5, 2.0, poly, 5)
want = 0.3 * (2.0 ** 10 - 0.5 ** 10) - (2.0 ** 5 - 0.5 ** 5) / 5 + 2 * 1.5
check('Romberg, degree-9 polynomial', close(got, want, 1e-12), '%r / %r' % (got, want))


# -- Smith suspended load, from first principles: the wave boundary layer of
# the eddy viscosity EVK0 z solved with scipy's Kelvin functions, the bed
# stress from its height derivative at Z0, the reference concentration
# GAMN (tau / TAUCS - 1) bounded below by 0, its real series from numpy's
# real FFT, and the flux u(z, t) c(z, t) integrated over time and height by
# adaptive quadrature (scipy) instead of the closed-form window integrals and
# the 65-point Romberg sum.
import numpy  # noqa: E402
from scipy import special  # noqa: E402


def kc(nu, x):
    """ker_nu(x) + i kei_nu(x)."""
    return complex(numpy.exp(-1j * nu * math.pi / 2) * special.kv(nu, x * numpy.exp(1j * math.pi / 4)))


def smith_setup(p):
    """Everything the method defines for the run of p, computed here."""
    r, bl = p.r, p.bl
    u1, um, ev, z0 = bl['USTAR1'], bl['USTARM'], bl['EVK0'], bl['Z0']
    rhow, rhos, d50 = r.RHOW / 1000, r.RHOS / 1000, 100 * r.D50
    s = dict(u1=u1, um=um, ev=ev, z0=z0, za=2 * d50, u0=100 * r.UB, per=r.PER,
             w=2 * math.pi / r.PER)
    gamn = 0.635 * r.F
    taucs = r.FCW / 2 * rhow * (100 * r.UCRS) ** 2
    rad = d50 / 2
    fall = ((-3 * 0.013 + math.sqrt(9 * 0.013 ** 2 + rad * rad * 981 * rhow * (rhos - rhow)
                                    * (0.015476 + 0.099205 * d50)))
            / (rhow * (0.011607 + 0.074405 * d50)))
    s['pn'] = fall / ev
    w = s['w']
    xi = lambda z: 2 * math.sqrt(w * z / ev)  # noqa: E731
    s['xi'] = xi

    def u(z, t):
        """Current (log profile inside the layer) plus the wave solution
        U0 Re[(1 - K0(xi(z)) / K0(xi(Z0))) e^{i w t}], zero at Z0."""
        c30 = (u1 / 0.4) * math.log(z / z0) / (um / u1 + 1)
        return c30 + (s['u0'] * (1 - kc(0, xi(z)) / kc(0, xi(z0))) * numpy.exp(1j * w * t)).real

    s['u'] = u
    # bed stress rho EVK0 z du/dz at Z0 through the cycle, current and waves,
    # by a central difference in height (not the closed-form derivative)
    h = 1e-6 * z0

    def tau(t):
        # the current's share, rho USTAR1^2, comes from the log profile
        return rhow * ev * z0 * (u(z0 + h, t) - u(z0 - h, t)) / (2 * h)

    tt = numpy.linspace(0, r.PER, 20001)[:-1]
    s['t_peak_stress'] = tt[numpy.argmax(tau(tt))]
    samples_t = numpy.arange(50) * r.PER / 50
    samples = numpy.maximum(0.0, gamn * (tau(samples_t) / taucs - 1))
    s['samples'], s['samples_t'] = samples, samples_t
    X = numpy.fft.rfft(samples) / 50
    a = 2 * X.real
    b = -2 * X.imag
    a[0] /= 2
    a[25] /= 2
    b[0] = b[25] = 0.0
    s['a'], s['b'] = a, b
    m = numpy.arange(26)

    def c_ref(t):
        t = numpy.atleast_1d(t)
        return (a[None, :] * numpy.cos(numpy.outer(t, m * w))
                + b[None, :] * numpy.sin(numpy.outer(t, m * w))).sum(1)

    s['c_ref'] = c_ref

    def c(z, t):
        """The series carried down from ZA: the mean as (ZA/z)^PN, each
        harmonic a cos + b sin = Re[(a - i b) e^{i m w t}] multiplied by
        (ZA/z)^(PN/2) K_PN(xi(z)) / K_PN(xi(ZA))."""
        pn, za = s['pn'], s['za']
        ratio = kc(pn, xi(z)) / kc(pn, xi(za)) if z != za else 1.0
        t = numpy.atleast_1d(t)
        amp = (a[1:] - 1j * b[1:]) * ratio * (za / z) ** (pn / 2)
        osc = (amp[None, :] * numpy.exp(1j * numpy.outer(t, m[1:] * w))).real.sum(1)
        return a[0] * (za / z) ** pn + osc

    s['c'] = c
    return s


for line in ('1 10 0.4 1 30 1.5 8 30 0.0002 0 1 2650 1025 6 1',
             '4 8 0.8 2 90 1 7 80 0.0002 0 1 2650 1025 6 2',
             '5 10 0.3 1 0 1.5 9 20 0.0003 0 0.02 2650 1025 6 2'):
    p = whole_program(line)
    r = p.r
    captured = {}
    real_rombz = p.rombz

    def capture(nlev, zlow, zup, mext, f, real_rombz=real_rombz):
        captured.update(f=f, zlow=zlow, zup=zup)
        return real_rombz(nlev, zlow, zup, mext, f)

    p.rombz = capture
    p.transpo()
    s = smith_setup(p)
    run = 'Smith run %s: ' % line.split()[0]
    check(run + 'co-directional run with suspension moves sediment with the current', r.SEDV > 0,
          '%r' % r.SEDV)
    # peak stress and peak reference concentration within one sample
    dt = r.PER / 50
    model = numpy.array(p.smith_samples)
    check(run + 'reference concentration = GAMN (tau / TAUCS - 1), at least 0',
          numpy.max(abs(model - s['samples'])) <= 1e-6 * s['samples'].max(),
          '%r' % numpy.max(abs(model - s['samples'])))
    t_peak_c = s['samples_t'][numpy.argmax(model)]
    gap = abs((t_peak_c - s['t_peak_stress'] + r.PER / 2) % r.PER - r.PER / 2)
    check(run + 'peak bed stress and peak concentration within one sample', gap <= dt,
          '%.3f s / %.3f s' % (s['t_peak_stress'], t_peak_c))
    check(run + 'stress peaks before the crest', r.PER / 2 < s['t_peak_stress'] < r.PER,
          '%.3f s of %g' % (s['t_peak_stress'], r.PER))
    back = s['c_ref'](s['samples_t'])
    check(run + 'series gives the 50 samples back', numpy.max(abs(back - s['samples'])) <= 1e-12 * max(1e-30, s['samples'].max()))
    # the window mean at several heights and the period average, for windows
    # of 1 %, 30 % and 100 % of the half period, against the reference
    z0, za = s['z0'], s['za']
    d50, rhow, rhos = 100 * r.D50, r.RHOW / 1000, r.RHOS / 1000
    for frac in (0.01, 0.3, 1.0):
        t2 = frac * r.PER / 2
        p.con = []
        sedx = p.concn(d50, rhos, rhow, r.F, r.PER, 100 * r.UCRS, r.FCW, 100 * r.UB, 0.0, t2)
        f9z = captured['f']
        for zf in (0.05, 0.5, 1.0):
            z = z0 * (za / z0) ** zf
            brute = integrate.quad(lambda t: s['u'](z, t) * s['c'](z, t)[0], 0.0, t2,
                                   limit=400, epsabs=0, epsrel=1e-11)[0] / t2
            got = f9z(z)
            check(run + 'window %g %%: flux at z = Z0 (ZA/Z0)^%.2f by time quadrature' % (100 * frac, zf),
                  close(got, brute, 1e-6), '%r / %r' % (got, brute))
        # the 65-point Romberg of the time integrals, and adaptive quadrature
        # over both height and time: the method's sum keeps its own error
        # against the exact double integral (a few per cent where the flux is
        # steep above Z0). Agreement to 1e-6: the model's Kelvin functions of
        # order 0 hold Euler's constant in single precision.
        def time_integral(z):
            return integrate.quad(lambda t: s['u'](z, t) * s['c'](z, t)[0], 0.0, t2,
                                  limit=400, epsabs=0, epsrel=1e-11)[0]
        romb = ref.Program.romb2(6, z0, za, time_integral, 5)
        check(run + 'window %g %%: period average 2 x integral / PER' % (100 * frac),
              close(sedx, 2 * romb / r.PER, 1e-6), '%r / %r' % (sedx, 2 * romb / r.PER))
        exact = 2 * integrate.quad(time_integral, z0, za, limit=200, epsrel=1e-9)[0] / r.PER
        check(run + 'window %g %%: 65-point height sum within 5 %% of adaptive quadrature' % (100 * frac),
              close(sedx, exact, 5e-2), '%r / %r (%.2f %%)' % (sedx, exact, 100 * (sedx / exact - 1)))
    check(run + 'flux at Z0 is 0', captured['f'](z0) == 0.0)

# settling exponent at and beyond 1 / (0.8 x 0.4): coarse grains under weak
# flow give no suspended load and the warning, console first
p = whole_program('6 10 0.3 1 20 1 8 20 0.0008 0 1 2650 1025 6 1')
p.transpo()
s = smith_setup(p)
check('Smith: PN %.3f > 3.125 gives 0' % s['pn'], s['pn'] > 3.125 and p.r.SEDV == 0.0)
check('Smith: the settling-exponent warning is written',
      any('SETTLING EXPONENT PN =' in l for l in p.out) and any('SETTLING EXPONENT PN =' in l for l in p.con))


# -- Kelvin functions and the boundary-layer tables ---------------------------
from scipy.interpolate import CubicSpline  # noqa: E402

k0 = ref.kelvin0(1.0)
k1 = ref.kelvin1(1.0)
check('ker0, kei0 at 1', abs(k0[0] - 0.286706) < 1e-6 and abs(k0[1] + 0.494995) < 1e-6, '%r' % (k0,))
check('ker1, kei1 at 1', abs(k1[0] + 0.740322) < 1e-6 and abs(k1[1] + 0.241996) < 1e-6, '%r' % (k1,))
for x in (0.01, 0.07, 0.5, 2.0, 3.0):
    a0 = ref.kelvin0(x)
    b0 = (special.ker(x), special.kei(x))
    kp, kip = special.kerp(x), special.keip(x)
    a1 = ref.kelvin1(x)
    b1 = ((kp - kip) / math.sqrt(2), (kp + kip) / math.sqrt(2))
    ok = all(abs(a - b) <= 2e-7 for a, b in zip(a0 + a1, b0 + b1))
    check('Kelvin series at %g against scipy (single-precision Euler constant: 2e-7)' % x, ok)


def kelvin_real_series(nu, x):
    # ber and bei of orders +nu and -nu by 16-term series with 1/Gamma,
    # then ker_nu = (pi/2)/sin(a) (ber_-nu - cos(a) ber_nu - sin(a) bei_nu)
    h = x / 2
    q = h * h
    part = {}
    for v in (nu, -nu):
        S = sum(math.cos((3 * v / 4 + k / 2) * math.pi) * special.rgamma(v + 1 + k) * q ** k
                / math.factorial(k) for k in range(16))
        T = sum(math.sin((3 * v / 4 + k / 2) * math.pi) * special.rgamma(v + 1 + k) * q ** k
                / math.factorial(k) for k in range(16))
        part[v > 0] = (h ** v * S, h ** v * T)
    (berp, beip), (berm, beim) = part[True], part[False]
    a = nu * math.pi
    return ((math.pi / 2) / math.sin(a) * (berm - math.cos(a) * berp - math.sin(a) * beip),
            (math.pi / 2) / math.sin(a) * (beim - math.cos(a) * beip + math.sin(a) * berp))


for nu, x in ((0.3, 0.05), (0.3, 2.0), (1.5, 0.5), (2.7, 0.2), (0.999, 1.0)):
    a = ref.kelvin_nu(nu, x)
    b = kelvin_real_series(nu, x)
    check('real order %g at %g: complex K against the ber/bei series' % (nu, x),
          close(a[0], b[0], 1e-9) and close(a[1], b[1], 1e-9), '%r / %r' % (a, b))
near0 = ref.kelvin_nu(0.001, 1.0)
check('real order 0.001 within 1 % of order 0', close(near0[0], k0[0], 1e-2) and close(near0[1], k0[1], 1e-2))
near1 = ref.kelvin_nu(0.999, 1.0)
check('real order 0.999 within 1 % of order 1', close(near1[0], k1[0], 1e-2) and close(near1[1], k1[1], 1e-2))
sa = CubicSpline(ref._A_X, [ref.sp(v) for v in ref._A_Y], bc_type='natural')
sb = CubicSpline([float(v) for v in ref._B_X], [ref.sp(v) for v in ref._B_Y], bc_type='natural')
ok = all(close(ref.TABLE_A(x), float(sa(x)), 1e-13) for x in (1e-10, 3e-9, 1.4e-5, 3e-4, 0.05, 0.1))
ok = ok and all(close(ref.TABLE_B(x), float(sb(x)), 1e-13) for x in (3.0, 5.5753, 47.0, 100.0))
check('natural splines against scipy CubicSpline', ok)
check('table B ends 1/27 and 1/30', ref.TABLE_B(3.0) == ref.sp(1 / 27) and abs(ref.TABLE_B(100.0) - ref.sp(1 / 30)) < 1e-15)
check('RTAN3 cases', ref.rtan3(0, 1) == 0 and ref.rtan3(1, 0) == math.pi / 2
      and close(ref.rtan3(-1, -1), 1.25 * math.pi, 1e-15))


# -- spot checks of committed expected files by hand formulas ----------------
# Each recomputes one printed number of a case straight from the physics,
# without the reference's code paths, and reads the number from the file.
cases = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'cases')


def printed_rates(case):
    with open(os.path.join(cases, case, 'OUTDATA.expected')) as fh:
        return [float(line.split('=')[1].split()[0]) for line in fh
                if 'TIME-AVERAGED NET SEDIMENT TRANSPORT' in line]


g = 9.81
rates = printed_rates('ref_current_methods')
# run 1: Engelund-Hansen, U = 0.8 m/s at 1.5 m, D50 = 0.3 mm, roughness = D50
u100 = 0.8 * math.log(30 / 0.0003) / math.log(45 / 0.0003)
taub = 1025 * 0.006 * u100 ** 2 / 2
eh = 0.05 * u100 ** 2 * math.sqrt(1025 * taub ** 3) / ((1625 * g) ** 2 * 0.0003)
check('ref_current_methods run 1: Engelund-Hansen 0.3120E-04', close(rates[0], eh, 2e-4), '%r' % eh)
# run 2: Einstein-Brown, U = 0.6 m/s at 2 m, D50 = 0.2 mm
u100 = 0.6 * math.log(30 / 0.0002) / math.log(60 / 0.0002)
taub = 1025 * 0.006 * u100 ** 2 / 2
ws = (-3 * 0.0013 + math.sqrt(9 * 0.0013 ** 2 + 0.0001 ** 2 * g * 1025 * 1625 * (0.099205 * 0.0002 + 0.00015476))) \
    / (1025 * (0.074405 * 0.0002 + 0.00011607))
eb = 40 * ws * 0.0002 * (taub / (1625 * g * 0.0002)) ** 3
check('ref_current_methods run 2: Einstein-Brown', close(rates[1], eb, 2e-4), '%r' % eb)
# run 3: modified Bagnold, U = 1 m/s at 1 m, D50 = 0.5 mm: U100 = U, and the
# critical velocity from the Shields curve through the friction factor 0.006
nu = 0.0013 / 1025
xi = math.sqrt(1625 * g * 0.0005 ** 3 / (nu * nu * 1025))
L = math.log10(xi)
tauc = 1625 * g * 0.0005 * 10 ** (0.041 * L * L - 0.356 * L - 0.977) if xi <= 100 \
    else 1625 * g * 0.0005 * 10 ** (0.132 * L - 1.804)
ucr = math.sqrt(2 * tauc / (1025 * 0.006))
bag = 1.73 / 2650 * (1.0 - ucr) ** 3
check('ref_current_methods run 3: modified Bagnold', close(rates[2], bag, 2e-4), '%r' % bag)
# waves only, run 5 of ref_waves_only: Swart friction factor for H = 1.5 m,
# T = 8 s, h = 10 m, D50 = 0.3 mm
k = optimize.brentq(lambda k: (2 * math.pi / 8) ** 2 - g * k * math.tanh(k * 10), 1e-6, 10)
ub = math.pi * 1.5 / (8 * math.sinh(k * 10))
ab = ub / (2 * math.pi / 8)
fw = min(0.28, math.exp(5.213 * (0.0003 / ab) ** 0.194 - 5.977))
with open(os.path.join(cases, 'ref_waves_only', 'SEDOUT.expected')) as fh:
    fcws = float(fh.read().split('\n')[1].split()[1])
check('ref_waves_only run 5: wave friction factor %.4f' % fw, abs(fcws - fw) < 5e-5, '%r' % fcws)

print('%d failure(s)' % failures)
sys.exit(1 if failures else 0)
