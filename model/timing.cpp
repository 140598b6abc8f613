// Timing of the transport phases within the wave cycle: when, after the
// passage of the crest, the instantaneous skin-friction shear velocity falls
// below and rises again above the thresholds of suspension and bedload, and
// the shares of the period spent in each phase. Also fixes the shear
// velocities used by the transport formulas.
#include <algorithm>
#include <cmath>

#include "record.h"
#include "precision.h"
#include "steps.h"

namespace shoalrun {
namespace {

// Where, on the falling half of the wave cycle (c = cos(omega t) from 1 at the
// crest to -1 at the trough), the combined shear velocity crosses a threshold:
// it exceeds the threshold where |c - s| > sqrt(V).
struct Crossing {
    double s;  // centre: minus the along-wave current component over the wave amplitude
    double V;  // squared half-width: threshold less the cross-wave current, over the amplitude
};

Crossing crossing(double threshold, double USTCSX, double USTWSX, double phi) {
    const double across = USTCSX * std::sin(phi);
    return {-USTCSX * std::cos(phi) / USTWSX,
            (threshold * threshold - across * across) / (USTWSX * USTWSX)};
}

}  // namespace

void TIMING(RunRecord& r) {
    // The record's fields under the names of the method's description.
    const double &UA = r.UA, &PHIB = r.PHIB, &UB = r.UB, &PER = r.PER, &U100 = r.U100;
    const double &USTCR = r.USTCR, &USTCRS = r.USTCRS, &USTCS = r.USTCS, &USTWS = r.USTWS;
    const double& USTCWS = r.USTCWS;
    double &TBEDOFF = r.TBEDOFF, &TBEDON = r.TBEDON, &TSUSOFF = r.TSUSOFF, &TSUSON = r.TSUSON;
    double &PCTBED = r.PCTBED, &PCTSUS = r.PCTSUS, &USTCS1 = r.USTCS1, &USTCSX = r.USTCSX;
    double &USTWSX = r.USTWSX, &USTCWSX = r.USTCWSX, &USTCWSM = r.USTCWSM;
    TBEDOFF = TBEDON = TSUSOFF = TSUSON = PCTBED = PCTSUS = 0;
    USTCSX = USTWSX = USTCWSX = USTCWSM = 0;
    // Drag-law current shear velocity, drag coefficient 0.003 at 1 m.
    USTCS1 = std::sqrt(SP(0.003f) * (U100 * U100));

    if (UB == 0) {  // steady current: transport all the time or not at all
        if (USTCRS <= USTCS1) {
            PCTSUS = 100;
        } else if (USTCR <= USTCS1) {
            PCTBED = 100;
        }
        return;
    }

    const double pi = 2 * std::asin(1.0);
    const double omega = 2 * pi / PER;
    const double half = PER / 2;
    // Time after the crest at which cos(omega t) has the value v.
    auto timeAt = [omega](double v) { return std::acos(v) / omega; };

    USTWSX = USTWS;
    USTCWSX = USTCWS;
    USTCSX = std::max(USTCS, USTCS1);
    const double phi = PHIB;
    // Largest shear velocity of the cycle: current plus wave at the crest.
    const double along = USTCSX * std::cos(phi) + USTWSX;
    const double across = USTCSX * std::sin(phi);
    USTCWSM = std::max(USTCWSX, std::sqrt(across * across + along * along));

    if (UA == 0) {  // waves only: shear velocity USTWSX |cos(omega t)|
        if (USTWSX > USTCRS) {
            TSUSOFF = timeAt(USTCRS / USTWSX);
            TSUSON = half - TSUSOFF;
            PCTSUS = 400 * TSUSOFF / PER;
        }
        if (USTCRS > USTCR && USTWSX > USTCR) {
            TBEDOFF = timeAt(USTCR / USTWSX);
            TBEDON = half - TBEDOFF;
            PCTBED = 400 * (TBEDOFF - TSUSOFF) / PER;
        }
        return;
    }

    // Combined flow. Suspension first.
    auto suspendedAllCycle = [&] {
        TSUSOFF = half;
        PCTSUS = 100;
        PCTBED = 0;
    };
    if (USTCRS > USTCWSM) {
        PCTSUS = 0;
    } else {
        const Crossing x = crossing(USTCRS, USTCSX, USTWSX, phi);
        if (x.V <= 0) {  // the cross-wave current alone keeps the grains in suspension
            suspendedAllCycle();
            return;
        }
        const double cs1 = x.s + std::sqrt(x.V);
        if (cs1 <= -1) {
            suspendedAllCycle();
            return;
        }
        if (cs1 >= 1) {
            PCTSUS = 0;
        } else {
            TSUSOFF = timeAt(cs1);
            const double cs2 = x.s - std::sqrt(x.V);
            if (cs2 <= -1) {  // no recommencement before the trough
                PCTSUS = 200 * TSUSOFF / PER;
            } else {
                TSUSON = timeAt(cs2);
                PCTSUS = 100 * (PER - 2 * (TSUSON - TSUSOFF)) / PER;
            }
        }
    }

    // Bedload-only phase: bedload moving while nothing is suspended.
    if (!(USTCRS > USTCR)) return;
    if (USTCR > USTCWSM) {
        PCTBED = 0;
        return;
    }
    const Crossing x = crossing(USTCR, USTCSX, USTWSX, phi);
    if (x.V <= 0) {
        TBEDOFF = half;
        PCTBED = 100 - PCTSUS;
        return;
    }
    const double cb1 = x.s + std::sqrt(x.V);
    if (cb1 >= 1) {
        PCTBED = 0;
        return;
    }
    if (cb1 <= -1) {
        TBEDOFF = half;
        PCTBED = 100 - PCTSUS;
        return;
    }
    TBEDOFF = timeAt(cb1);
    const double cb2 = x.s - std::sqrt(x.V);
    if (cb2 <= -1) {
        PCTBED = 200 * TBEDOFF / PER - PCTSUS;
    } else {
        TBEDON = timeAt(cb2);
        PCTBED = 100 * (PER - 2 * (TBEDON - TBEDOFF)) / PER - PCTSUS;
    }
}

}  // namespace shoalrun
