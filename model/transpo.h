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

// ---------------------------------------------------------------------------
// Steady current (no waves).

void ENGHAN(const double& U100, const double& TAUB, const double& RHOW, const double& D50,
            const double& DGAMMA, double& SEDV);
void EINBWN(const double& FALL, const double& D50, const double& TAUB, const double& DGAMMA,
            double& SEDV);
void BAGNLD(const double& RHOS, const double& U100, const double& UCR, double& SEDV);
void YALIN(const double& FCW, const double& UA, const double& UCR, const double& RHOW,
           const double& RHOS, const double& TAUCR, const double& G, const double& DRHO,
           const double& D50, double& SEDV);
void ACKWHT(const double& RHOW, const double& DGAMMA, const double& G, const double& DGR,
            const double& UA, const double& FCW, const double& D50, const double& D,
            const double& AGR, double& SEDV);
// Ackers-White coefficient C and exponents m, n for the dimensionless grain
// size DGR; for DGR <= 1 (fine sediment) the run cannot be computed (fatalStop).
void INTVAL(const double& DGR, double& AWC, double& AWM, double& AWN);
void TARVGB(const double& RHOW, const double& CINIT, const double& TAUCE, const double& TAUCD,
            const double& TAUB, const double& WSET, const double& PROBR, const double& ERCOEF,
            const double& UA, const double& D, double& SEDM, double& CCALC);

// ---------------------------------------------------------------------------
// Waves and a current: integrals over the wave cycle.

void ENGHANB(const double& RHOW, const double& DGAMMA, const double& D50, const double& U100,
             const double& USTCSX, const double& USTWSX, const double& PHIB, const double& W,
             const INT& NPH1, const INT& NPH2, const double& TPH1, const double& TPH2,
             const double& DTPH1, const double& DTPH2, const double& TPH2S, double& SEDXC,
             double& SEDXT, double& SEDYC, double& SEDYT);
void EINBWNB(const double& RHOW, const double& DGAMMA, const double& D50, const double& FALL,
             const double& USTCSX, const double& USTWSX, const double& PHIB, const double& W,
             const INT& NPH1, const INT& NPH2, const double& TPH1, const double& TPH2,
             const double& DTPH1, const double& DTPH2, const double& TPH2S, double& SEDXC,
             double& SEDXT, double& SEDYC, double& SEDYT);
void YALINB(const double& RHOW, const double& RHOS, const double& DGAMMA, const double& D50,
            const double& USTCSX, const double& USTWSX, const double& USTCR, const double& PHIB,
            const double& W, const INT& NPH1, const INT& NPH2, const double& DTPH1,
            const double& DTPH2, const double& TPH2S, double& SEDXC, double& SEDXT,
            double& SEDYC, double& SEDYT);
// RK receives the efficiency factor used (0 when the peak stress is below the
// threshold, at most 1), for the report; when the limit of 1 acts, a warning
// names the run IRUN.
void BAGNLDB(const INT& IRUN, const double& RHOW, const double& USTCSX, const double& USTWSX,
             const double& USTCWSX, const double& USTCR, const double& U100,
             const double& DGAMMA, const double& DIR, const double& WDIR, const double& PHIB,
             double& SEDV, double& SEDIR, double& RK);
void ACKWHTB(const double& RHOW, const double& DGAMMA, const double& D50, const double& DGR,
             const double& AGR, const double& G, const double& FCW, const double& D,
             const double& PER, const double& W, const double& UAX, const double& UAY,
             const double& UB, const double& TBEDOFF, const double& TBEDON,
             const double& TSUSOFF, const double& TSUSON, const INT& NLEV, const INT& MEXT,
             double& THI1, double& THI2, double& TLO1, double& TLO2, double& SEDXC,
             double& SEDYC, double& SEDXT, double& SEDYT);
void FNDVAL(const double& TBEDOFF, const double& TBEDON, const double& TSUSOFF,
            const double& TSUSON, double& THI1, double& THI2, double& TLO1, double& TLO2,
            const double& PER, const INT& NLEV, const INT& MEXT, const double& QAWK,
            double& SEDXC, double& SEDYC, double& SEDXT, double& SEDYT, const double& UAX,
            const double& UAY, const double& UB, const double& W, const double& FGRK,
            const double& AWM);
void TARVGBB(const double& RHOW, const double& CINIT, const double& TAUCE, const double& TAUCD,
             const double& WSET, const double& PROBR, const double& ERCOEF, const double& FCW,
             const double& UB, const double& UAX, const double& UAY, const double& PER,
             const double& D, double& SEDM, double& CCALC);

}  // namespace shoalrun
