#include "concn.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cstring>

#include "blcom.h"
#include "record_format.h"
#include "fourier.h"
#include "kelvin.h"
#include "romberg.h"
#include "settle.h"
#include "precision.h"
#include "channels.h"

namespace shoalrun {

namespace {

// Sines and cosines of the phase k W t of a multiple k of the wave frequency
// at the two ends of the window.
struct WindowPhase {
    double sin1 = 0, cos1 = 0;  // at T1
    double sin2 = 0, cos2 = 0;  // at T2
};

WindowPhase windowPhase(double k, double W, double T1, double T2) {
    return {std::sin(k * W * T1), std::cos(k * W * T1), std::sin(k * W * T2),
            std::cos(k * W * T2)};
}

// The integrals of harmonic M from the phases of the multiples M (`m`),
// M - 1 (`pw`, the difference frequency) and M + 1 (`sw`, the sum frequency).
HarmonicIntegrals harmonicIntegrals(INT M, double W, double T1, double T2, const WindowPhase& m,
                                    const WindowPhase& pw, const WindowPhase& sw) {
    HarmonicIntegrals r;
    const double rm = M;
    r.RI3 = (m.sin2 - m.sin1) / (rm * W);
    r.RI4 = -(m.cos2 - m.cos1) / (rm * W);
    if (M == 1) return r;
    const double p = rm - 1;  // difference frequency
    const double s = rm + 1;  // sum frequency
    const double sinP = (pw.sin2 - pw.sin1) / (2 * p * W);
    const double sinS = (sw.sin2 - sw.sin1) / (2 * s * W);
    const double cosP = (pw.cos2 - pw.cos1) / (2 * p * W);
    const double cosS = (sw.cos2 - sw.cos1) / (2 * s * W);
    const double n = 1 - rm;  // the difference frequency taken as 1 - m
    const double cosN = (std::cos(n * W * T2) - std::cos(n * W * T1)) / (2 * n * W);
    r.RI6 = sinP + sinS;
    r.RI8 = sinP - sinS;
    r.RI10 = -cosP - cosS;
    r.RI11 = -cosN - cosS;
    return r;
}

// Number of reference-concentration samples per wave period, and the length
// of the coefficient arrays.
constexpr INT kSamples = 50;
constexpr int kCoefLen = 100;

void writeRslt(double RSLT) {
    if (writingText()) toConsole(Rec(" RSLT = ").E(10, 3, RSLT));
}

// The method suspends grains while 0.8 w_s stays below the sum of its shear
// velocities USTAR1 + USTARM; with the settling exponent PN = w_s / (VK
// (USTAR1 + USTARM)) that is PN <= 1 / (0.8 VK) = 3.125.
constexpr double kLargestSettlingExponent = 3.125;

void settlingExponentWarning(double PN) {
    const std::string value = std::fabs(PN) < 1e5 ? editF(10, 4, PN) : editE(11, 4, PN);
    warning("smith_settling_exponent_too_large",
            {"", "",
             " ***WARNING*** - SMITH (1977) SETTLING EXPONENT PN =" + value + " ABOVE 3.125:",
             Rec().T(18).A("0.8 X SETTLING VELOCITY EXCEEDS USTAR1 + USTARM, SO THE").str(),
             Rec().T(18)
                 .A("GRAINS ARE NOT SUSPENDED AND THE SUSPENDED LOAD IS SET TO ZERO")
                 .str()});
}

// The integrals over the suspension window of the wave harmonics depend on
// the wave frequency and the window only, not on the height: they are formed
// once for the window of the run and used at every height of the
// integration (one set per thread, for runs computed side by side).
struct WindowHarmonics {
    double W = 0, T1 = 0, T2 = 0;
    bool formed = false;
    WindowIntegrals wi;
    HarmonicIntegrals hi[kHighestHarmonic50 + 1];  // index 1..25
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const WindowHarmonics& windowHarmonics(double W, double T1, double T2) {
    thread_local WindowHarmonics h;
    if (!(h.formed && sameBits(h.W, W) && sameBits(h.T1, T1) && sameBits(h.T2, T2))) {
        h.W = W;
        h.T1 = T1;
        h.T2 = T2;
        h.wi = windowIntegrals(W, T1, T2);
        // The phases of each multiple of the frequency serve three
        // harmonics (as the harmonic, its sum and its difference frequency):
        // formed once each.
        WindowPhase phase[kHighestHarmonic50 + 2];
        for (INT k = 1; k <= kHighestHarmonic50 + 1; ++k) phase[k] = windowPhase(k, W, T1, T2);
        for (INT M = 1; M <= kHighestHarmonic50; ++M)
            h.hi[M] = harmonicIntegrals(M, W, T1, T2, phase[M], phase[M - 1], phase[M + 1]);
        h.formed = true;
    }
    return h;
}

}  // namespace

WindowIntegrals windowIntegrals(double W, double T1, double T2) {
    WindowIntegrals r;
    r.RI1 = (std::sin(W * T2) - std::sin(W * T1)) / W;
    r.RI2 = -(std::cos(W * T2) - std::cos(W * T1)) / W;
    const double sin2 = std::sin(2 * W * T2) - std::sin(2 * W * T1);
    r.RI5 = 0.5 * (T2 - T1) + sin2 / (4 * W);
    r.RI7 = 0.5 * (T2 - T1) - sin2 / (4 * W);
    const double s2 = std::sin(W * T2), s1 = std::sin(W * T1);
    r.RI9 = (s2 * s2 - s1 * s1) / (2 * W);
    return r;
}

HarmonicIntegrals harmonicIntegrals(INT M, double W, double T1, double T2) {
    const double rm = M;
    return harmonicIntegrals(M, W, T1, T2, windowPhase(rm, W, T1, T2),
                             windowPhase(rm - 1, W, T1, T2), windowPhase(rm + 1, W, T1, T2));
}

void CONCN(const SuspensionInput& in, double& SEDX) {
    const double &D50 = in.D50, &RHOS = in.RHOS, &RHOW = in.RHOW, &F = in.F, &PER = in.PER;
    const double &UCRS = in.UCRS, &FCW = in.FCW, &UB = in.UB;
    Blcom& bl = BLCOM();
    double CNZA[kCoefLen + 1] = {};  // samples, index 1..100
    for (int i = 1; i <= kCoefLen; ++i) bl.AM[i] = bl.BM[i] = 0;

    bl.U0 = UB;
    bl.NSAMP = kSamples;
    const double GRAV = 981;
    bl.VK = SP(0.4f);
    const double VISC = 0.013;
    const double DRHO = RHOS - RHOW;
    bl.W = 2 * kPi / PER;

    // Resuspension coefficient and critical bed stress for suspension.
    const double GAMN = SP(0.635f) * F;
    const double TAUCS = (FCW / 2) * RHOW * (UCRS * UCRS);

    const double FALL = settlingVelocity(D50, GRAV, RHOW, DRHO, VISC, UnitSystem::CGS);

    // Settling exponent of the profile and the reference height.
    bl.PN = FALL / bl.EVK0;
    bl.ZA = 2 * D50;
    // Beyond the largest settling exponent the method suspends nothing, and
    // the profile is not formed.
    const bool suspends = !(bl.PN > kLargestSettlingExponent);

    if (suspends) {
        const double XIA = 2 * std::sqrt(bl.ZA * bl.W / bl.EVK0);
        KELVIN(2, 0, bl.PN, XIA, bl.XIAKER, bl.XIAKEI);

        // Wave boundary-layer solution at the roughness length.
        const double XI0 = 2 * std::sqrt(bl.W * bl.Z0 / bl.EVK0);
        KELVIN(1, 0, 0, XI0, bl.XI0KER, bl.XI0KEI);
        double XI0KER1 = 0, XI0KEI1 = 0;
        KELVIN(1, 1, 0, XI0, XI0KER1, XI0KEI1);

        // Logarithmic derivative (ker' + i kei') / (ker + i kei) of order 0 at XI0.
        const double S0 = bl.XI0KER * bl.XI0KER + bl.XI0KEI * bl.XI0KEI;
        const double root2 = std::sqrt(2.0);
        const double DF1 =
            ((XI0KER1 + XI0KEI1) * bl.XI0KER + (XI0KEI1 - XI0KER1) * bl.XI0KEI) / (root2 * S0);
        const double DF2 =
            -((XI0KER1 + XI0KEI1) * bl.XI0KEI - (XI0KEI1 - XI0KER1) * bl.XI0KER) / (root2 * S0);

        // Reference concentration GAMN (tau(t) / TAUCS - 1): mean C1, amplitude
        // C2 and phase of the wave part.
        const double stressScale = GAMN * RHOW / TAUCS;
        const double C1 =
            stressScale * (bl.EVK0 * bl.USTAR1 / bl.VK) / (bl.USTARM / bl.USTAR1 + 1) - GAMN;
        const double C2 =
            stressScale * (bl.EVK0 * bl.U0 * XI0 / 2) * std::sqrt(DF1 * DF1 + DF2 * DF2);
        const double PHASE = std::atan2(DF2, DF1);

        // One period from the wave crest in NSAMP equal steps. The bed stress of
        // the boundary-layer solution goes as -cos(W t + PHASE) (PHASE near -3,
        // so it peaks just before the crest); where it is below the critical
        // stress nothing is in suspension, and the concentration is 0, not
        // negative.
        const double DT = PER / bl.NSAMP;
        for (INT IT = 1; IT <= bl.NSAMP; ++IT) {
            const double T = (IT - 1) * DT;
            CNZA[IT] = std::max(0.0, C1 - C2 * std::cos(bl.W * T + PHASE));
        }
        fourier50(CNZA + 1, bl.AM, bl.BM);
    }

    toConsole(" BEGIN INTEGRATION OVER WATER DEPTH");
    double RSLT = 0, ERR = 0;
    if (!suspends) {
        settlingExponentWarning(bl.PN);
        writeRslt(RSLT);
    } else if (bl.ZA <= bl.Z0) {
        // The flux is integrated from the roughness length up to the reference
        // height; with the reference height at or below the roughness length
        // there is no such layer, and no suspended transport.
        writeRslt(RSLT);
        toOutdata("");
        toOutdata(
            " REFERENCE HEIGHT 2*D50 NOT ABOVE ROUGHNESS LENGTH Z0 THEREFORE THE SUSPENDED "
            "LOAD IS SET TO ZERO");
    } else if (bl.T2 == bl.T1) {
        // No suspension phase in the wave cycle: nothing is carried.
        writeRslt(RSLT);
    } else {
        ROMBZ(6, bl.Z0, bl.ZA, 5, RSLT, ERR);
    }
    toConsole(" END INTEGRATION OVER WATER DEPTH");

    // RSLT is the height integral of the flux averaged over the window T1..T2
    // after the crest; the same span before the crest doubles it, and the
    // rest of the period carries nothing, so the period average is 2 RSLT
    // (T2 - T1) / PER. There is no component across the common direction of
    // waves and current.
    SEDX = 2 * RSLT * (bl.T2 - bl.T1) / PER;
    const double SEDY = 0;
    if (writingText()) {
        toConsole(Rec(" SEDX = ").E(11, 4, SEDX));
        toConsole(Rec(" SEDY = ").E(11, 4, SEDY));
    }
}

namespace {

thread_local bool profileRootForm = false;

}  // namespace

void setProfileRootForm(bool on) { profileRootForm = on; }

namespace {

// The flux integrand F9Z of the run's boundary layer (BLCOM) at several
// heights at once. What depends on the run alone (the series terms of the
// reference concentration, the window integrals) is taken once; the sums
// over the harmonics of a few heights are formed side by side, each in the
// order and arithmetic of one height alone, so every value is the one F9Z
// gives at that height.
class FluxProfile {
public:
    static constexpr int kBatch = 4;  // heights side by side

    explicit FluxProfile(const Blcom& bl)
        : bl_(bl),
          window_(windowHarmonics(bl.W, bl.T1, bl.T2)),
          harmonics_(std::min<INT>(bl.NSAMP / 2, kHighestHarmonic50)),
          rootForm_(profileRootForm) {
        for (INT M = 1; M <= harmonics_; ++M) terms_[M] = seriesTerm50(bl.AM, bl.BM, M);
    }

    // FZ[i] = F9Z at Z[i] for i < n (n at most kBatch), the heights taken in
    // order (a height the Kelvin functions cannot take ends the run there).
    void operator()(const double* Z, double* FZ, int n) const {
        const Blcom& bl = bl_;
        double C3[kBatch], C4[kBatch], C5[kBatch], C6[kBatch], D1[kBatch], D2[kBatch];
        double F1P[kBatch], F2P[kBatch];
        for (int k = 0; k < n; ++k) {
            // Mean current inside the wave boundary layer, logarithmic in height.
            const double C30 =
                (bl.USTAR1 / bl.VK) * std::log(Z[k] / bl.Z0) / (bl.USTARM / bl.USTAR1 + 1);

            // Mean concentration grows below ZA as q^PN, its wave part as q^(PN/2).
            const double q = bl.ZA / Z[k];
            const double qPN = std::pow(q, bl.PN);
            const double qHalf = rootForm_ ? std::sqrt(qPN) : std::pow(q, bl.PN / 2);
            C3[k] = qPN * C30 * bl.AM[1];
            C4[k] = qHalf * C30;
            C5[k] = bl.U0 * bl.AM[1] * qPN;
            C6[k] = qHalf * bl.U0;

            // Wave velocity U0 (D1 cos wt + D2 sin wt): vanishes at Z0.
            const double XI = 2 * std::sqrt(bl.W * Z[k] / bl.EVK0);
            double XIKER = 0, XIKEI = 0;
            KELVIN(1, 0, 0, XI, XIKER, XIKEI);
            double F1 = 1, F2 = 0;
            if (!(std::fabs(XIKER - bl.XI0KER) < 1e-14 && std::fabs(XIKEI - bl.XI0KEI) < 1e-14)) {
                const double S0 = bl.XI0KER * bl.XI0KER + bl.XI0KEI * bl.XI0KEI;
                F1 = (XIKER * bl.XI0KER + XIKEI * bl.XI0KEI) / S0;
                F2 = (XIKEI * bl.XI0KER - XIKER * bl.XI0KEI) / S0;
            }
            D1[k] = 1 - F1;
            D2[k] = F2;

            // Concentration structure relative to the reference height.
            double XIKERP = 0, XIKEIP = 0;
            KELVIN(2, 0, bl.PN, XI, XIKERP, XIKEIP);
            F1P[k] = 1;
            F2P[k] = 0;
            if (!(std::fabs(XIKERP - bl.XIAKER) < 1e-14 && std::fabs(XIKEIP - bl.XIAKEI) < 1e-14)) {
                const double Sa = bl.XIAKER * bl.XIAKER + bl.XIAKEI * bl.XIAKEI;
                F1P[k] = (XIKERP * bl.XIAKER + XIKEIP * bl.XIAKEI) / Sa;
                F2P[k] = (XIKERP * bl.XIAKEI - XIKEIP * bl.XIAKER) / Sa;
            }
        }

        // Harmonic M of the concentration at ZA, a cos Mwt + b sin Mwt, is
        // Re[(a - i b) exp(i M w t)]; at height z its complex amplitude is
        // multiplied by the Kelvin ratio F1P - i F2P (F2P carries the
        // opposite sign of the ratio's imaginary part), which gives the
        // cosine part a F1P - b F2P and the sine part a F2P + b F1P.
        const WindowIntegrals& wi = window_.wi;
        double SUM1[kBatch] = {}, SUM2[kBatch] = {}, SUM3[kBatch] = {}, SUM4[kBatch] = {},
               SUM5[kBatch] = {};
        // Harmonics 1 to NSAMP / 2, the highest that NSAMP samples resolve.
        for (INT M = 1; M <= harmonics_; ++M) {
            const SeriesTerm& term = terms_[M];
            const HarmonicIntegrals& hi = window_.hi[M];
            for (int k = 0; k < n; ++k) {
                const double TRM12 = term.a * F1P[k] - term.b * F2P[k];
                const double TRM21 = term.a * F2P[k] + term.b * F1P[k];
                SUM1[k] = SUM1[k] + TRM12 * hi.RI3 + TRM21 * hi.RI4;
                if (M == 1) {
                    SUM2[k] += TRM12 * wi.RI5;
                    SUM3[k] += TRM21 * wi.RI7;
                    SUM4[k] += TRM21 * wi.RI9;
                    SUM5[k] += TRM12 * wi.RI9;
                } else {
                    SUM2[k] += TRM12 * hi.RI6;
                    SUM3[k] += TRM21 * hi.RI8;
                    SUM4[k] += TRM21 * hi.RI10;
                    SUM5[k] += TRM12 * hi.RI11;
                }
            }
        }

        for (int k = 0; k < n; ++k) {
            FZ[k] = C3[k] + (C4[k] * SUM1[k] + C5[k] * (D1[k] * wi.RI1 + D2[k] * wi.RI2) +
                             C6[k] * (D1[k] * SUM2[k] + D2[k] * SUM3[k] + D1[k] * SUM4[k] +
                                      D2[k] * SUM5[k])) /
                                (bl.T2 - bl.T1);
        }
    }

    double operator()(double Z) const {
        double FZ = 0;
        (*this)(&Z, &FZ, 1);
        return FZ;
    }

private:
    const Blcom& bl_;
    const WindowHarmonics& window_;
    INT harmonics_;
    bool rootForm_;  // (ZA/z)^(PN/2) as the root of (ZA/z)^PN
    SeriesTerm terms_[kHighestHarmonic50 + 1];  // index 1..25
};

}  // namespace

void ROMBZ(const INT& NLEV, const double& ZLOW, const double& ZUP, const INT& MEXT, double& RSLT,
           double& ERR) {
    const FluxProfile flux(BLCOM());
    RSLT = romberg(flux, ZLOW, ZUP, NLEV, MEXT, RombergEnds::UpperFirst, ERR);
    writeRslt(RSLT);
}

void F9Z(double& FZ, const double& Z) { FZ = FluxProfile(BLCOM())(Z); }

}  // namespace shoalrun
