// Transport rates: the steady-current formulas, their wave-cycle forms, the
// phase set-up of the wave cycle and the direction rule of net transport.
// TRANSPO itself (the dispatcher) is declared with the other steps in steps.h.
#pragma once

#include "precision.h"
#include <cstdint>

namespace shoalrun {


// ---------------------------------------------------------------------------
// Shared by the dispatcher and the wave-cycle Bagnold formula.

// Compass bearing (degrees true, 0 <= result < 360) of a transport vector given
// along the wave line (X) and across it on the current's side (Y). PHI is the
// wave-current angle of the frame (rad), DIR and WDIR the current and wave
// directions. When |DIR - WDIR| exceeds 360 no bearing is formed and 0 is
// returned.
double transportDirection(double X, double Y, double PHI, double DIR, double WDIR);

// Durations and step counts of the two transport phases of the half wave
// period, from the times at which bedload and suspension cease and recommence
// (the suspension times when there is no bedload-only phase).
struct PhaseSetup {
    double TPH1 = 0;   // duration of the crest-side phase (s), from the crest
    double TPH2 = 0;   // duration of the trough-side phase (s), ending at the trough
    double TPH2S = 0;  // start of the trough-side phase after the crest (s)
    INT NPH1 = 0;      // steps over the crest-side phase
    INT NPH2 = 0;      // steps over the trough-side phase
    double DTPH1 = 0;  // step length of the crest-side phase (s)
    double DTPH2 = 0;  // step length of the trough-side phase (s)
};
PhaseSetup phaseSetup(double PER, double TBEDOFF, double TBEDON, double TSUSOFF, double TSUSON);

// Volume concentration of a packed bed: a net rate above this concentration
// moving at the current speed through the whole depth cannot be carried.
const double PACKED_BED_CONCENTRATION = SP(0.635f);

// Warns (console, then OUTDATA) when the net volume rate SEDV of run IRUN is
// more than PACKED_BED_CONCENTRATION * U100 * D: the transport formula is then
// outside its range. The rate itself is left as it is.
void transportCapacityCheck(const INT& IRUN, const double& SEDV, const double& U100,
                            const double& D);

// What the transport formulas read: the run's fluid and grains, the flow at
// the bed, the thresholds and the timing of the phases, and the cohesive
// parameters. TRANSPO fills it from the run record (each formula reads only
// its own part of it).
struct TransportInput {
    INT IRUN = 0;        // run number, named in the Bagnold warning
    double RHOW = 0;     // fluid density (kg/m3)
    double RHOS = 0;     // sediment density (kg/m3)
    double DRHO = 0;     // submerged density of the grains RHOS - RHOW (kg/m3)
    double DGAMMA = 0;   // submerged specific weight of the grains (N/m3)
    double G = GRAV_SI;  // gravity (m/s2)
    double D50 = 0;      // grain size (m)
    double D = 0;        // water depth (m)
    double FALL = 0;     // settling velocity of the grains (m/s)
    double UA = 0;       // current speed used in the bottom-stress calculations (m/s)
    double U100 = 0;     // current speed 1 m above the bed (m/s)
    double USTCSX = 0;   // current shear velocity used for transport (m/s)
    double USTWSX = 0;   // skin-friction wave shear velocity used for transport (m/s)
    double USTCWSX = 0;  // skin-friction combined shear velocity used for transport (m/s)
    double USTCR = 0;    // critical shear velocity for bedload (m/s)
    double TAUCR = 0;    // critical bed stress for bedload (Pa)
    double UCR = 0;      // critical near-bed velocity for bedload (m/s)
    double PHIB = 0;     // wave-current angle within the wave boundary layer (rad)
    double DIR = 0;      // current direction (degrees true)
    double WDIR = 0;     // wave direction (degrees true)
    double PER = 0;      // wave period (s)
    double W = 0;        // wave angular frequency (rad/s)
    double FCW = 0;      // bottom friction factor
    double DGR = 0;      // Ackers-White dimensionless grain size
    double AGR = 0;      // Ackers-White critical mobility number
    double UAX = 0;      // current along the wave line (m/s)
    double UAY = 0;      // current across the wave line (m/s)
    double UB = 0;       // maximum bottom orbital velocity (m/s)
    double TBEDOFF = 0, TBEDON = 0;    // bedload ceases, recommences (s after the crest)
    double TSUSOFF = 0, TSUSON = 0;    // suspension ceases, recommences (s after the crest)
    double CINIT = 0, TAUCE = 0, TAUCD = 0, WSET = 0, PROBR = 0, ERCOEF = 0;  // cohesive
};

// ---------------------------------------------------------------------------
// Steady current (no waves).

void ENGHAN(const double& U100, const double& TAUB, const double& RHOW, const double& D50,
            const double& DGAMMA, double& SEDV);
void EINBWN(const double& FALL, const double& D50, const double& TAUB, const double& DGAMMA,
            double& SEDV);
void BAGNLD(const double& RHOS, const double& U100, const double& UCR, double& SEDV);
// Yalin from the friction factor FCW, current UA, threshold UCR and TAUCR,
// fluid and grains (RHOW, RHOS, DRHO, G, D50).
void YALIN(const TransportInput& c, double& SEDV);
// Ackers-White from the fluid and grains (RHOW, DGAMMA, G, D50, DGR), the
// current UA, the friction factor FCW, the depth D and the critical mobility
// number AGR.
void ACKWHT(const TransportInput& c, double& SEDV);
// Ackers-White coefficient C and exponents m, n for the dimensionless grain
// size DGR; for DGR <= 1 (fine sediment) the run cannot be computed (fatalStop).
void INTVAL(const double& DGR, double& AWC, double& AWM, double& AWN);
struct RunRecord;
// The cohesive-sediment method under the bed stress TAUB of a steady current,
// from the record's fluid density, cohesive parameters (CINIT, TAUCE, TAUCD,
// WSET, PROBR, ERCOEF), current UA and depth D.
void TARVGB(const RunRecord& r, const double& TAUB, double& SEDM, double& CCALC);

// ---------------------------------------------------------------------------
// Waves and a current: integrals over the wave cycle.

// The transport of the crest-side (C) and trough-side (T) phases along (X)
// and across (Y) the wave line (m3/m), summed over the wave period.
struct CycleTransport {
    double SEDXC = 0, SEDXT = 0, SEDYC = 0, SEDYT = 0;
};

// The fixed-step forms of Engelund-Hansen, Einstein-Brown and Yalin over the
// phases `ph`; they add to `t`.
void ENGHANB(const TransportInput& c, const PhaseSetup& ph, CycleTransport& t);
void EINBWNB(const TransportInput& c, const PhaseSetup& ph, CycleTransport& t);
void YALINB(const TransportInput& c, const PhaseSetup& ph, CycleTransport& t);
// RK receives the efficiency factor used (0 when the peak stress is below the
// threshold, at most 1), for the report; when the limit of 1 acts, a warning
// names the run c.IRUN.
void BAGNLDB(const TransportInput& c, double& SEDV, double& SEDIR, double& RK);

// The limits of the Ackers-White integrals over the phases (s after the
// crest): crest side TLO1 to THI1, trough side TLO2 to THI2.
struct AckersWhiteLimits {
    double THI1 = 0, THI2 = 0, TLO1 = 0, TLO2 = 0;
};
// The Romberg integrals of FN7 and FN8 with NLEV halvings and MEXT columns.
void ACKWHTB(const TransportInput& c, const INT& NLEV, const INT& MEXT, AckersWhiteLimits& limits,
             CycleTransport& t);
// The integrals themselves, with QAWK the rate per unit of velocity and of
// (r - 1)^m, FGRK the mobility ratio per unit of speed and AWM the exponent m.
void FNDVAL(const TransportInput& c, const INT& NLEV, const INT& MEXT, const double& QAWK,
            const double& FGRK, const double& AWM, AckersWhiteLimits& limits, CycleTransport& t);
void TARVGBB(const TransportInput& c, double& SEDM, double& CCALC);

}  // namespace shoalrun
