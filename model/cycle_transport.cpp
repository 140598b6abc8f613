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
void fixedStepCycle(double K, Power P, const TransportInput& c, const PhaseSetup& ph,
                    CycleTransport& t) {
    const double ustAlong = c.USTCSX * std::cos(c.PHIB);
    const double ustAcross = c.USTCSX * std::sin(c.PHIB);
    phaseSum(K, ustAlong, c.USTWSX, c.W, 0, ph.NPH1, ph.DTPH1, P, t.SEDXC);
    if (ph.TPH2 != 0) phaseSum(K, ustAlong, c.USTWSX, c.W, ph.TPH2S, ph.NPH2, ph.DTPH2, P, t.SEDXT);
    t.SEDYC = 2 * K * ph.TPH1 * P(ustAcross);
    t.SEDYT = 2 * K * ph.TPH2 * P(ustAcross);
}

// A progress line of the Bagnold formula on the console: the label and the
// value in free form.
void consoleValue(const char* label, double v) {
    if (writingText()) toConsole(Rec(" ").A(label).PE(16, 8, v).str());
}

}  // namespace

void ENGHANB(const TransportInput& c, const PhaseSetup& ph, CycleTransport& t) {
    const double r = c.RHOW * c.U100 / c.DGAMMA;
    const double K = SP(0.05f) * (r * r) / c.D50;
    fixedStepCycle(K, [](double u) { return u * u * u; }, c, ph, t);
}

void EINBWNB(const TransportInput& c, const PhaseSetup& ph, CycleTransport& t) {
    const double r = c.RHOW / (c.DGAMMA * c.D50);
    const double K = 40 * c.FALL * c.D50 * (r * r * r);
    // Sixth power of the shear velocity, with its sign (direction of motion).
    fixedStepCycle(
        K,
        [](double u) {
            const double u2 = u * u;
            const double u6 = u2 * u2 * u2;
            return u < 0 ? -u6 : u6;
        },
        c, ph, t);
}

void YALINB(const TransportInput& c, const PhaseSetup& ph, CycleTransport& t) {
    const double D50 = c.D50, USTCR = c.USTCR, USTWSX = c.USTWSX, W = c.W;
    const double YA = SP(2.45f) * std::pow(c.RHOW / c.RHOS, SP(0.4f)) *
                      std::sqrt(c.RHOW * (USTCR * USTCR) / (c.DGAMMA * D50));
    const double ustAcross = c.USTCSX * std::sin(c.PHIB);
    const double ustAlong = c.USTCSX * std::cos(c.PHIB);
    const double ucr2 = USTCR * USTCR;
    // Yalin's transport function of the instantaneous shear velocity magnitude.
    auto transportFunction = [&](double along) {
        const double m = std::sqrt(ustAcross * ustAcross + along * along);
        double s = m * m / ucr2 - 1;  // excess shear over the threshold
        if (s < 0) s = 0;
        return std::fabs(std::log(1 + YA * s) / YA - s);
    };
    // Trapezoidal sums over one phase, doubled for its mirror phase. The end
    // of a step is the start of the next: its shear velocity and transport
    // function are kept.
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
    phase(0, ph.NPH1, ph.DTPH1, t.SEDXC, t.SEDYC);
    phase(ph.TPH2S, ph.NPH2, ph.DTPH2, t.SEDXT, t.SEDYT);
    t.SEDXC *= 2;
    t.SEDYC *= 2;
    t.SEDXT *= 2;
    t.SEDYT *= 2;
}

void BAGNLDB(const TransportInput& c, double& SEDV, double& SEDIR, double& RK) {
    const INT IRUN = c.IRUN;
    const double RHOW = c.RHOW, USTCSX = c.USTCSX, USTWSX = c.USTWSX, USTCWSX = c.USTCWSX;
    const double USTCR = c.USTCR, U100 = c.U100, DGAMMA = c.DGAMMA, PHIB = c.PHIB;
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
    SEDIR = transportDirection(x, y, PHIB, c.DIR, c.WDIR);
}

void FNDVAL(const TransportInput& c, const INT& NLEV, const INT& MEXT, const double& QAWK,
            const double& FGRK, const double& AWM, AckersWhiteLimits& limits, CycleTransport& t) {
    const double TBEDOFF = c.TBEDOFF, TBEDON = c.TBEDON, TSUSOFF = c.TSUSOFF, TSUSON = c.TSUSON;
    const double PER = c.PER, UAX = c.UAX, UAY = c.UAY, UB = c.UB, W = c.W;
    double &THI1 = limits.THI1, &THI2 = limits.THI2, &TLO1 = limits.TLO1, &TLO2 = limits.TLO2;
    // The along-wave (FN7) and across-wave (FN8) integrals of a phase share
    // their points: one evaluation of the mobility serves both.
    const AwParameters p{UAX, UAY, UB, W, FGRK, AWM};
    auto integral = [&](double a, double b) {
        RombergPair value, err;
        ROMB2(NLEV, a, b, p, MEXT, value, err);
        return value;
    };
    const double half = PER / 2;
    const bool neverStops = TBEDOFF == half || TSUSOFF == half;
    // Crest-side phase: from the crest until the sediment comes to rest.
    TLO1 = 0;
    THI1 = TBEDOFF != 0 ? TBEDOFF : TSUSOFF;
    const RombergPair crest = integral(TLO1, THI1);
    t.SEDXC = 2 * QAWK * crest.first;
    t.SEDYC = 2 * QAWK * crest.second;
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
    t.SEDXT = 2 * QAWK * trough.first;
    t.SEDYT = 2 * QAWK * trough.second;
}

void ACKWHTB(const TransportInput& c, const INT& NLEV, const INT& MEXT, AckersWhiteLimits& limits,
             CycleTransport& t) {
    const double G = c.G, D50 = c.D50, FCW = c.FCW;
    const double s1 = c.DGAMMA / (c.RHOW * G);
    double AWC = 0, AWM = 0, AWN = 0;
    INTVAL(c.DGR, AWC, AWM, AWN);
    // Mobility ratio FGR/AGR per unit of instantaneous speed.
    const double FGRK = std::pow(FCW / 2, AWN / 2) / (std::sqrt(s1 * G * D50) * c.AGR) *
                        std::pow(1 / (SP(5.75f) * std::log10(10 * c.D / D50)), 1 - AWN);
    // Transport rate per unit of velocity and of (r - 1)^m.
    const double QAWK = D50 * AWC * std::pow(2 / FCW, AWN / 2);
    FNDVAL(c, NLEV, MEXT, QAWK, FGRK, AWM, limits, t);
}

void TARVGBB(const TransportInput& c, double& SEDM, double& CCALC) {
    const double RHOW = c.RHOW, CINIT = c.CINIT, TAUCE = c.TAUCE, TAUCD = c.TAUCD;
    const double WSET = c.WSET, PROBR = c.PROBR, ERCOEF = c.ERCOEF, FCW = c.FCW, UB = c.UB;
    const double UAX = c.UAX, UAY = c.UAY, PER = c.PER, D = c.D;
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
