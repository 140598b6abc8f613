// Transport rates under waves and a current together: the steady formulas
// applied to the instantaneous flow of the wave cycle and integrated over the
// phases in which the sediment moves.
#include <cmath>

#include "cohesive.h"
#include "record_format.h"
#include "romberg.h"
#include "precision.h"
#include "transpo.h"
#include "channels.h"

namespace shoalrun {

namespace {

// Adds K dt P(u) over one phase of the half period into `sum`, with the wave
// part of the along-wave shear velocity averaged over each step, and doubles
// it for the mirror phase on the other side of the crest (or trough).
template <class Power>
void phaseSum(double K, double ustAlong, double USTWSX, double W, double start, INT steps,
              double dt, Power P, double& sum) {
    // The wave phase at the end of a step is the start of the next one.
    double cosStart = std::cos(W * (start + 0 * dt));
    for (INT i = 0; i < steps; ++i) {
        const double tb = start + (i + 1) * dt;
        const double cosEnd = std::cos(W * tb);
        const double u = ustAlong + USTWSX * (cosStart + cosEnd) / 2;
        sum += K * dt * P(u);
        cosStart = cosEnd;
    }
    sum *= 2;
}

// The fixed-step wave-cycle form of a formula K P(u*), P applied to the along-
// and across-wave shear velocities separately.
template <class Power>
void fixedStepCycle(double K, Power P, const double& USTCSX, const double& USTWSX,
                    const double& PHIB, const double& W, const INT& NPH1, const INT& NPH2,
                    const double& TPH1, const double& TPH2, const double& DTPH1,
                    const double& DTPH2, const double& TPH2S, double& SEDXC, double& SEDXT,
                    double& SEDYC, double& SEDYT) {
    const double ustAlong = USTCSX * std::cos(PHIB);
    const double ustAcross = USTCSX * std::sin(PHIB);
    phaseSum(K, ustAlong, USTWSX, W, 0, NPH1, DTPH1, P, SEDXC);
    if (TPH2 != 0) phaseSum(K, ustAlong, USTWSX, W, TPH2S, NPH2, DTPH2, P, SEDXT);
    SEDYC = 2 * K * TPH1 * P(ustAcross);
    SEDYT = 2 * K * TPH2 * P(ustAcross);
}

// A progress line of the Bagnold formula on the console: the label and the
// value in free form.
void consoleValue(const char* label, double v) {
    if (writingText()) toConsole(Rec(" ").A(label).PE(16, 8, v).str());
}

}  // namespace

void ENGHANB(const double& RHOW, const double& DGAMMA, const double& D50, const double& U100,
             const double& USTCSX, const double& USTWSX, const double& PHIB, const double& W,
             const INT& NPH1, const INT& NPH2, const double& TPH1, const double& TPH2,
             const double& DTPH1, const double& DTPH2, const double& TPH2S, double& SEDXC,
             double& SEDXT, double& SEDYC, double& SEDYT) {
    const double r = RHOW * U100 / DGAMMA;
    const double K = SP(0.05f) * (r * r) / D50;
    fixedStepCycle(
        K, [](double u) { return u * u * u; }, USTCSX, USTWSX, PHIB, W, NPH1, NPH2, TPH1, TPH2,
        DTPH1, DTPH2, TPH2S, SEDXC, SEDXT, SEDYC, SEDYT);
}

void EINBWNB(const double& RHOW, const double& DGAMMA, const double& D50, const double& FALL,
             const double& USTCSX, const double& USTWSX, const double& PHIB, const double& W,
             const INT& NPH1, const INT& NPH2, const double& TPH1, const double& TPH2,
             const double& DTPH1, const double& DTPH2, const double& TPH2S, double& SEDXC,
             double& SEDXT, double& SEDYC, double& SEDYT) {
    const double r = RHOW / (DGAMMA * D50);
    const double K = 40 * FALL * D50 * (r * r * r);
    // Sixth power of the shear velocity, with its sign (direction of motion).
    fixedStepCycle(
        K,
        [](double u) {
            const double u2 = u * u;
            const double u6 = u2 * u2 * u2;
            return u < 0 ? -u6 : u6;
        },
        USTCSX, USTWSX, PHIB, W, NPH1, NPH2, TPH1, TPH2, DTPH1, DTPH2, TPH2S, SEDXC, SEDXT,
        SEDYC, SEDYT);
}

void YALINB(const double& RHOW, const double& RHOS, const double& DGAMMA, const double& D50,
            const double& USTCSX, const double& USTWSX, const double& USTCR, const double& PHIB,
            const double& W, const INT& NPH1, const INT& NPH2, const double& DTPH1,
            const double& DTPH2, const double& TPH2S, double& SEDXC, double& SEDXT,
            double& SEDYC, double& SEDYT) {
    const double YA = SP(2.45f) * std::pow(RHOW / RHOS, SP(0.4f)) *
                      std::sqrt(RHOW * (USTCR * USTCR) / (DGAMMA * D50));
    const double ustAcross = USTCSX * std::sin(PHIB);
    const double ustAlong = USTCSX * std::cos(PHIB);
    const double ucr2 = USTCR * USTCR;
    // Yalin's transport function of the instantaneous shear velocity magnitude.
    auto transportFunction = [&](double along) {
        const double m = std::sqrt(ustAcross * ustAcross + along * along);
        double s = m * m / ucr2 - 1;  // excess shear over the threshold
        if (s < 0) s = 0;
        return std::fabs(std::log(1 + YA * s) / YA - s);
    };
    // Trapezoidal sums over one phase, doubled for its mirror phase.
    // The end of a step is the start of the next: its shear velocity and
    // transport function are kept.
    auto phase = [&](double start, INT steps, double dt, double& X, double& Y) {
        double ua = ustAlong + USTWSX * std::cos(W * (start + 0 * dt));
        double fa = transportFunction(ua);
        for (INT i = 0; i < steps; ++i) {
            const double ub = ustAlong + USTWSX * std::cos(W * (start + (i + 1) * dt));
            const double fb = transportFunction(ub);
            const double fmean = (fa + fb) / 2;
            X += SP(0.635f) * D50 * (ua + ub) / 2 * dt * fmean;
            Y += SP(0.635f) * D50 * ustAcross * dt * fmean;
            ua = ub;
            fa = fb;
        }
    };
    phase(0, NPH1, DTPH1, SEDXC, SEDYC);
    phase(TPH2S, NPH2, DTPH2, SEDXT, SEDYT);
    SEDXC *= 2;
    SEDYC *= 2;
    SEDXT *= 2;
    SEDYT *= 2;
}

void BAGNLDB(const INT& IRUN, const double& RHOW, const double& USTCSX, const double& USTWSX,
             const double& USTCWSX, const double& USTCR, const double& U100,
             const double& DGAMMA, const double& DIR, const double& WDIR, const double& PHIB,
             double& SEDV, double& SEDIR, double& RK) {
    const double TAUCR = RHOW * (USTCR * USTCR);
    const double TAUMAX = RHOW * (USTCWSX * USTCWSX);  // peak combined bed stress
    const double EST = (TAUMAX - TAUCR) / TAUCR;       // excess stress ratio
    consoleValue("est= ", EST);
    RK = 0;
    if (EST < 0) {
        SEDV = 0;
        return;
    }
    // The efficiency grows without bound with the excess stress, but the
    // transport cannot do more work than the stream power supplies: it is
    // limited to 1 (reached at EST of about 7.569).
    const double efficiency = SP(0.005f) * std::exp(SP(0.7f) * EST);
    const bool limited = efficiency > 1;
    RK = limited ? 1.0 : efficiency;
    SEDV = RK * TAUMAX * U100 / DGAMMA;
    consoleValue("taumax= ", TAUMAX);
    consoleValue("rk= ", RK);
    consoleValue("u100= ", U100);
    consoleValue("dgamma= ", DGAMMA);
    consoleValue("sed= ", SEDV);
    if (limited) {
        warning("bagnold_efficiency_limited", {"", "", " ***WARNING***",
                Rec(" FOR BT#")
                    .I(3, IRUN)
                    .A(" BAGNOLD EFFICIENCY FACTOR 0.005*EXP(0.7*EST) ABOVE 1, SET TO 1:"),
                " THE WORK OF TRANSPORT CANNOT EXCEED THE STREAM POWER AVAILABLE"});
    }
    // Transport goes the way of the peak combined shear velocity under the crest.
    const double x = USTCSX * std::cos(PHIB) + USTWSX;
    const double y = USTCSX * std::sin(PHIB);
    SEDIR = transportDirection(x, y, PHIB, DIR, WDIR);
}

void FNDVAL(const double& TBEDOFF, const double& TBEDON, const double& TSUSOFF,
            const double& TSUSON, double& THI1, double& THI2, double& TLO1, double& TLO2,
            const double& PER, const INT& NLEV, const INT& MEXT, const double& QAWK,
            double& SEDXC, double& SEDYC, double& SEDXT, double& SEDYT, const double& UAX,
            const double& UAY, const double& UB, const double& W, const double& FGRK,
            const double& AWM) {
    // The along-wave (FN7) and across-wave (FN8) integrals of a phase share
    // their points: one evaluation of the mobility serves both.
    auto integral = [&](double a, double b) {
        RombergPair err;
        return romberg([&](double t) { return FN7FN8(t, UAX, UAY, UB, W, FGRK, AWM); }, a, b,
                       NLEV, MEXT, RombergEnds::LowerFirst, err);
    };
    const double half = PER / 2;
    const bool neverStops = TBEDOFF == half || TSUSOFF == half;
    // Crest-side phase: from the crest until the sediment comes to rest.
    TLO1 = 0;
    THI1 = TBEDOFF != 0 ? TBEDOFF : TSUSOFF;
    const RombergPair crest = integral(TLO1, THI1);
    SEDXC = 2 * QAWK * crest.first;
    SEDYC = 2 * QAWK * crest.second;
    // Trough-side phase: from the restart of motion until the trough. When
    // the motion never stops the crest-side phase covers the half period and
    // there is no trough-side phase.
    if (neverStops) {
        TLO2 = 0;
        THI2 = 0;
    } else if (TBEDON != 0) {
        TLO2 = TBEDON;
        THI2 = half;
    } else if (TSUSON != 0) {
        TLO2 = TSUSON;
        THI2 = half;
    }
    const RombergPair trough = integral(TLO2, THI2);
    SEDXT = 2 * QAWK * trough.first;
    SEDYT = 2 * QAWK * trough.second;
}

void ACKWHTB(const double& RHOW, const double& DGAMMA, const double& D50, const double& DGR,
             const double& AGR, const double& G, const double& FCW, const double& D,
             const double& PER, const double& W, const double& UAX, const double& UAY,
             const double& UB, const double& TBEDOFF, const double& TBEDON,
             const double& TSUSOFF, const double& TSUSON, const INT& NLEV, const INT& MEXT,
             double& THI1, double& THI2, double& TLO1, double& TLO2, double& SEDXC,
             double& SEDYC, double& SEDXT, double& SEDYT) {
    const double s1 = DGAMMA / (RHOW * G);
    double AWC = 0, AWM = 0, AWN = 0;
    INTVAL(DGR, AWC, AWM, AWN);
    // Mobility ratio FGR/AGR per unit of instantaneous speed.
    const double FGRK = std::pow(FCW / 2, AWN / 2) / (std::sqrt(s1 * G * D50) * AGR) *
                        std::pow(1 / (SP(5.75f) * std::log10(10 * D / D50)), 1 - AWN);
    // Transport rate per unit of velocity and of (r - 1)^m.
    const double QAWK = D50 * AWC * std::pow(2 / FCW, AWN / 2);
    FNDVAL(TBEDOFF, TBEDON, TSUSOFF, TSUSON, THI1, THI2, TLO1, TLO2, PER, NLEV, MEXT, QAWK,
           SEDXC, SEDYC, SEDXT, SEDYT, UAX, UAY, UB, W, FGRK, AWM);
}

void TARVGBB(const double& RHOW, const double& CINIT, const double& TAUCE, const double& TAUCD,
             const double& WSET, const double& PROBR, const double& ERCOEF, const double& FCW,
             const double& UB, const double& UAX, const double& UAY, const double& PER,
             const double& D, double& SEDM, double& CCALC) {
    const double ppm = SP(1000000.0f);
    const double dt = PER / 20;
    double ER = 0;  // period mean of the excess stress over the erosion threshold
    double PD = 0;  // period mean of the deposition factor
    for (int i = 1; i <= 20; ++i) {
        const double t = (i - 1) * dt;
        const double ux = UB * std::cos(2 * kPi * t / PER) + UAX;
        const double uy = UAY;
        const double tau = RHOW * FCW / 2 * (ux * ux + uy * uy);
        if (tau > TAUCE) ER += (tau - TAUCE) * dt / PER;
        PD += depositionFactor(tau, TAUCD) * dt / PER;
    }
    const double V = std::sqrt(UAX * UAX + UAY * UAY);  // the current speed
    if (CINIT == 0) {
        if (WSET * PD * PROBR == 0) {
            cohesiveUndefinedNote(WSET, PROBR, PD, TAUCD);
            SEDM = 0;
            CCALC = 0;
            return;
        }
        CCALC = ERCOEF * ER * ppm / (WSET * PD * PROBR);
        SEDM = (CCALC / ppm) * RHOW * D * V;
    } else {
        const double E = ERCOEF * ER;
        const double Q = (CINIT / ppm) * WSET * PD * PROBR;
        SEDM = (CINIT / ppm) * RHOW * D * V + (E - Q) * 1800;
        CCALC = SEDM * ppm / (RHOW * D * V);
    }
}

}  // namespace shoalrun
