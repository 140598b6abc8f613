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


# -- Smith suspended load: the closed-form window averages of the flux at one
# height against a brute-force time average of u(z, t) c(z, t) built with
# numpy's FFT and complex Kelvin ratios; the height integral against quad.
import numpy  # noqa: E402
from scipy import special  # noqa: E402

for line in ('1 10 0.4 1 30 1.5 8 30 0.0002 0 1 2650 1025 6 1',
             '4 8 0.8 2 90 1 7 80 0.0002 0 1 2650 1025 6 2'):
    p = whole_program(line)
    r = p.r
    captured = {}
    real_rombz = p.rombz

    def capture(nlev, zlow, zup, mext, f, real_rombz=real_rombz):
        captured.update(f=f, zlow=zlow, zup=zup)
        return real_rombz(nlev, zlow, zup, mext, f)

    p.rombz = capture
    p.transpo()
    f9z, z0, za = captured['f'], captured['zlow'], captured['zup']
    bl = p.bl
    u1, um, ev = bl['USTAR1'], bl['USTARM'], bl['EVK0']
    rhow, rhos, d50 = r.RHOW / 1000, r.RHOS / 1000, 100 * r.D50
    u0, w, per, t2 = 100 * r.UB, 2 * math.pi / r.PER, r.PER, r.TSUSOFF
    gamn = 0.635 * r.F
    taucs = r.FCW / 2 * rhow * (100 * r.UCRS) ** 2
    rad = d50 / 2
    fall = ((-3 * 0.013 + math.sqrt(9 * 0.013 ** 2 + rad * rad * 981 * rhow * (rhos - rhow)
                                    * (0.015476 + 0.099205 * d50)))
            / (rhow * (0.011607 + 0.074405 * d50)))
    pn = fall / ev

    def kc(nu, x):
        return numpy.exp(-1j * nu * math.pi / 2) * special.kv(nu, x * numpy.exp(1j * math.pi / 4))

    xi0 = 2 * math.sqrt(w * z0 / ev)
    dlog = (special.kerp(xi0) + 1j * special.keip(xi0)) / kc(0, xi0)
    c1 = gamn * (rhow * u1 * u1 / taucs - 1)
    c2 = gamn * rhow / taucs * (ev * u0 * xi0 / 2) * abs(dlog)
    ph = math.atan2(dlog.imag, dlog.real)
    samples = numpy.array([c2 * math.cos(w * j * per / 49 + ph) + c1 for j in range(50)])
    spec_ = numpy.fft.fft(samples) / 50
    am = numpy.concatenate(([0.0], spec_.real, [0.0]))
    bm = numpy.concatenate(([0.0], -spec_.imag, [0.0]))
    check('Smith: mean of the samples is the mean concentration', close(am[1], samples.mean(), 1e-12))
    tt = numpy.linspace(0.0, t2, 40001)
    for frac in (0.05, 0.3, 0.7, 1.0):
        z = z0 + frac * (za - z0)
        ratio_u = kc(0, 2 * math.sqrt(w * z / ev)) / kc(0, xi0)
        ratio_c = kc(pn, 2 * math.sqrt(w * z / ev)) / kc(pn, 2 * math.sqrt(za * w / ev))
        f1p, f2p = ratio_c.real, -ratio_c.imag
        c30 = (u1 / 0.4) * math.log(z / z0) / (um / u1 + 1)
        u = c30 + u0 * ((1 - ratio_u.real) * numpy.cos(w * tt) + ratio_u.imag * numpy.sin(w * tt))
        q = za / z
        c = am[1] * q ** pn + numpy.zeros_like(tt)
        for M in range(1, 51):
            trm12 = am[M + 1] * f1p + bm[M + 1] * f2p
            trm21 = am[M + 1] * f2p + bm[M + 1] * f1p
            c = c + q ** (pn / 2) * (trm12 * numpy.cos(M * w * tt) + trm21 * numpy.sin(M * w * tt))
        brute = numpy.trapz(u * c, tt) / t2
        got = f9z(z)
        check('Smith: flux at z = Z0 + %.2f (ZA - Z0) by time average' % frac,
              close(got, brute, 1e-5), '%r / %r' % (got, brute))
    check('Smith: flux at Z0 is 0', f9z(z0) == 0.0)
    # the model's fixed 64-interval Romberg sum against adaptive quadrature:
    # the flux varies steeply just above Z0, so they agree to a few 0.1 %
    total = 2 * integrate.quad(f9z, z0, za, limit=200)[0] / 10000
    check('Smith: height integral by quad', close(r.SEDV, total, 5e-3), '%r / %r' % (r.SEDV, total))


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
