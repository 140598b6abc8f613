// The run record: every value that passes between the steps of a run.
// Created zero-filled when the program starts and never cleared between runs,
// so a field that a run does not assign keeps the previous run's value.
#pragma once

#include "precision.h"

namespace shoalrun {

struct RunRecord {
    INT IRUN = 0;  // run number
    double D = 0;           // water depth (m)
    double U = 0;           // current speed at height Z (m/s)
    double Z = 0;           // height above the bed of the current measurement (m)
    double DIR = 0;         // current direction (degrees true)
    double WHT = 0;         // wave height (m)
    double PER = 0;         // wave period (s)
    double WDIR = 0;        // wave direction (degrees true)
    double D50 = 0;         // grain size (m)
    double RH = 0;          // bottom roughness (ripple) height (m)
    double F = 0;           // fraction of the seabed material of grain size D50
    double RHOS = 0;        // sediment density (kg/m3)
    double RHOW = 0;        // fluid density (kg/m3)
    INT IP1 = 0;   // transport method 1..7
    INT IP2 = 0;   // combined-flow friction method: 1 Grant-Madsen, 2 Smith
    double CINIT = 0;       // cohesive: initial concentration estimate (ppm)
    double TAUCE = 0;       // cohesive: critical stress for erosion (Pa)
    double TAUCD = 0;       // cohesive: critical stress for deposition (Pa)
    double WSET = 0;        // cohesive: settling velocity (m/s)
    double PROBR = 0;       // cohesive: probability of resuspension
    double ERCOEF = 0;      // cohesive: erosion-rate coefficient
    double UB = 0;          // maximum bottom orbital velocity (m/s)
    double AB = 0;          // maximum bottom orbital excursion (m)
    double WL = 0;          // wavelength (m)
    INT IBRK = 0;  // 1 when the breaking warning was written
    double Z0C = 0;         // apparent bottom roughness felt by the current (m)
    double FCW = 0;         // bottom friction factor
    double UA = 0;          // current speed used in the bottom-stress calculations (m/s)
    double PHIB = 0;        // wave-current angle within the wave boundary layer (rad)
    double U100 = 0;        // current speed 1 m above the bed (m/s)
    double PHI100 = 0;      // wave-current angle folded to 0..pi/2 (rad)
    double USTCS = 0;       // skin-friction current shear velocity (m/s)
    double USTWS = 0;       // skin-friction wave shear velocity (m/s)
    double USTCWS = 0;      // skin-friction combined shear velocity (m/s)
    double USTC = 0;        // total-roughness current shear velocity (m/s)
    double USTW = 0;        // total-roughness wave shear velocity (m/s)
    double USTCW = 0;       // total-roughness combined shear velocity (m/s)
    double USTCR = 0;       // critical shear velocity for bedload (m/s)
    double USTCRS = 0;      // critical shear velocity for suspension (m/s)
    double UCR = 0;         // critical near-bed velocity for bedload (m/s)
    double UCRS = 0;        // critical near-bed velocity for suspension (m/s)
    double DGR = 0;         // Ackers-White dimensionless grain size
    double AGR = 0;         // Ackers-White critical mobility number
    double AWFAC = 0;       // wave-case factor of AGR
    double TBEDOFF = 0;     // time after the crest at which bedload ceases (s)
    double TBEDON = 0;      // time after the crest at which bedload recommences (s)
    double TSUSOFF = 0;     // time after the crest at which suspension ceases (s)
    double TSUSON = 0;      // time after the crest at which suspension recommences (s)
    double PCTBED = 0;      // percent of the period in the bedload-only phase
    double PCTSUS = 0;      // percent of the period in the suspended-load phase
    double USTCS1 = 0;      // Sternberg current shear velocity (m/s)
    double USTCSX = 0;      // current shear velocity used for transport (m/s)
    double USTWSX = 0;      // skin-friction wave shear velocity used for transport (m/s)
    double USTCWSX = 0;     // skin-friction combined shear velocity used for transport (m/s)
    double USTCWSM = 0;     // skin-friction combined shear velocity of Grant-Madsen (m/s)
    double SEDV = 0;        // net transport rate by volume (m3/s/m)
    double SEDM = 0;        // net transport rate by mass (kg/s/m)
    double SEDIR = 0;       // direction of net transport (degrees true)
    double SEDXC = 0;       // along-wave transport of the crest-side phase (m3/m)
    double SEDXT = 0;       // along-wave transport of the trough-side phase (m3/m)
    double SEDYM = 0;       // time-averaged transport across the wave line (m3/s/m)
    double CCALC = 0;       // calculated concentration of the cohesive method (ppm)
    double EFFK = 0;        // Bagnold efficiency factor as shown in the report
};

}  // namespace shoalrun
