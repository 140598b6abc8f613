#!/usr/bin/python3
"""The yardstick beside every rate, transcribed on its own: the total-load
rate of Soulsby and van Rijn (Soulsby 1997, Dynamics of Marine Sands, waves
and a current together, flat bed), as the model's documentation defines it,
evaluated with mpmath at 40 significant digits and rounded to doubles at
the end.

    g = 9.81, s = RHOS/RHOW, nu = 0.0013/RHOW, d90 = 2 D50,
    D* = (g (s-1) / nu^2)^(1/3) D50
    depth-mean current Ubar = U (ln(h/z0) - 1) / ln(Z/z0),
        z0 = ks/30, ks = 2.5 D50 + 2.77 RH
    Urms = UB / sqrt(2)  (UB the run's own maximum orbital velocity at the bed)
    CD = (0.40 / (ln(h/0.006) - 1))^2
    Ucr = 0.19 D50^0.1 log10(4h/d90) for D50 <= 0.5 mm, 8.5 D50^0.6 log10(4h/d90) above
    Ue = sqrt(Ubar^2 + (0.018/CD) Urms^2); no transport where Ue <= Ucr
    Asb = 0.005 h (D50/h)^1.2 / ((s-1) g D50)^1.2
    Ass = 0.012 D50 D*^-0.6 / ((s-1) g D50)^1.2
    q = (Asb + Ass) Ubar (Ue - Ucr)^2.4  (m3/s/m); mass rate RHOS q

in range where 1 <= h <= 20 m, 0.5 <= Ubar <= 5 m/s, 0.1 <= D50 <= 2 mm.
The direction is the current's; a rate of 0 has none (NaN).
A run without a current, or whose logarithmic profile has no depth mean
(Z at or below z0, h at or below e z0), or whose rate is beyond the range
of a double, has no estimate (None).
"""
import math

import mpmath

mpmath.mp.dps = 40


def estimate(depth, current_speed, current_height, current_direction, grain_size,
             roughness_height, sediment_density, water_density, orbital_velocity):
    """The estimate of one run as a dict of floats, or None where the run has
    none.  Arguments in SI units as the run's values hold them; the orbital
    velocity is the run's own UB."""
    mp = mpmath.mpf
    h, U, Z = mp(depth), mp(current_speed), mp(current_height)
    D50, RH = mp(grain_size), mp(roughness_height)
    rhos, rhow = mp(sediment_density), mp(water_density)
    if not U > 0:
        return None
    ks = mp('2.5') * D50 + mp('2.77') * RH
    z0 = ks / 30
    if Z <= z0 or h <= mpmath.e * z0:
        return None
    ubar = U * (mpmath.log(h / z0) - 1) / mpmath.log(Z / z0)

    g = mp('9.81')
    s = rhos / rhow
    nu = mp('0.0013') / rhow
    d90 = 2 * D50
    dstar = mpmath.cbrt(g * (s - 1) / nu ** 2) * D50
    urms = mp(orbital_velocity) / mpmath.sqrt(2)
    cd = (mp('0.40') / (mpmath.log(h / mp('0.006')) - 1)) ** 2
    if D50 <= mp('0.0005'):
        ucr = mp('0.19') * D50 ** mp('0.1') * mpmath.log10(4 * h / d90)
    else:
        ucr = mp('8.5') * D50 ** mp('0.6') * mpmath.log10(4 * h / d90)
    ue = mpmath.sqrt(ubar ** 2 + (mp('0.018') / cd) * urms ** 2)
    denom = ((s - 1) * g * D50) ** mp('1.2')
    asb = mp('0.005') * h * (D50 / h) ** mp('1.2') / denom
    ass = mp('0.012') * D50 * dstar ** mp('-0.6') / denom
    if ue > ucr:
        excess = (ue - ucr) ** mp('2.4')
        qb = asb * ubar * excess
        qs = ass * ubar * excess
    else:
        qb = qs = mp(0)
    if not math.isfinite(float(rhos * (qb + qs))):
        return None
    in_range = (1 <= h <= 20) and (mp('0.5') <= ubar <= 5) and (mp('0.0001') <= D50 <= mp('0.002'))
    return {
        'reference_rate': float(rhos * (qb + qs)),
        'reference_volume_rate': float(qb + qs),
        'reference_bedload_rate': float(rhos * qb),
        'reference_suspended_rate': float(rhos * qs),
        # A rate of 0 carries nothing anywhere: no direction.
        'reference_direction': float(current_direction) if qb + qs != 0 else math.nan,
        'reference_mean_current': float(ubar),
        'reference_in_range': in_range,
        'stirring_velocity': float(ue),
        'threshold_velocity': float(ucr),
    }
