// The nine steps of a run, called by the driver in this order with run-record
// fields by reference (results are assigned in place).
#pragma once

#include "precision.h"
#include <cstdint>

namespace shoalrun {

struct RunRecord;


// Step 1. Reads the next accepted run from the INDATA stream. Returns false at the end of
// INDATA, after writing the closing lines to the console, and also, without
// the closing lines, when INDATA cannot be read any further (a read error: the
// stream is then marked bad and the driver reports it).
bool READBCH(INT& IRUN, double& D, double& U, double& Z, double& DIR, double& WHT, double& PER,
             double& WDIR, double& D50, double& RH, double& F, double& RHOS, double& RHOW, INT& IP1,
             INT& IP2);

// Step 2. Banner (run 1) and the input section of the report, from the
// record's values and the roughness height as the run was entered (`RH`: the
// friction step may since have replaced the record's).
void INOUT(const RunRecord& r, const double& RH);

// Step 3. Linear wave theory at the bed. IRUN names the run in the warning
// written when the dispersion equation does not converge.
void OSCIL(const double& WHT, const double& PER, const double& D, double& UB, double& AB,
           double& WL, INT& IBRK, const INT& IRUN = 0);

// Step 4. Friction factors, near-bed current and shear velocities, from the
// record's current, waves at the bed, grains and friction method; assigns
// Z0C, FCW, UA, PHIB, U100, PHI100 and the six shear velocities, and may
// replace RH (the grain size for a roughness height of 0 with a current
// alone, the Smith method's grain roughness in combined flow).
void FRICFAC(RunRecord& r);

// Step 5 (not for method 7). Thresholds of motion, from the record's waves
// at the bed, grains, method and friction factor; assigns USTCR, USTCRS,
// UCR and UCRS, and for the Ackers-White method DGR, AGR and (with waves)
// AWFAC. A grain too fine for that method ends the run (fatalStop).
void THRESH(RunRecord& r);

// Step 6 (not for method 7). Timing of the transport phases in the wave
// cycle, from the record's flow, shear velocities and thresholds; assigns
// TBEDOFF, TBEDON, TSUSOFF, TSUSON, PCTBED, PCTSUS and the shear velocities
// used for transport (USTCS1, USTCSX, USTWSX, USTCWSX, USTCWSM).
void TIMING(RunRecord& r);

// Step 7. Net transport rate and direction, from the record's flow, grains,
// thresholds and phase timing; assigns SEDV, SEDM, SEDIR, SEDXC, SEDXT,
// SEDYM, CCALC and EFFK (the Bagnold efficiency factor shown in the report,
// see OUTOUT). IRUN names the run in the warning of the Bagnold efficiency
// limit.
void TRANSPO(RunRecord& r);

// Step 8. RESULTS section of the report and the run's SEDOUT line, from the
// record the steps filled.
void OUTOUT(const RunRecord& r);

// Step 9. The report's section of the expected bedforms and ripple
// dimensions, from the record's near-bed current (U100, UA), waves at the
// bed (UB, AB), angle PHIB, friction factor, fluid, grains and method.
void BEDFORM(const RunRecord& r);

}  // namespace shoalrun
