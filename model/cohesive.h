// Cohesive-sediment method: its six parameters, read from the optional file
// COHESIVE, and the checks shared by its steady and wave-cycle forms.
#pragma once

#include <string>

#include "record.h"
#include "shoalrun/run.h"

namespace shoalrun {

// Reads the six values (CINIT, TAUCE, TAUCD, WSET, PROBR, ERCOEF, in the
// order in which COHESIVE holds them) in free form (blanks, commas and line ends separate
// values; r*c repeats, null values and a slash as in INDATA). A value that is
// not given stays 0. Returns false with a reason in `error` when the text
// cannot be read as six numbers.
bool parseCohesiveParameters(const std::string& text, CohesiveInput& p, std::string& error);

// Puts the six parameters into the run record's cohesive fields.
void applyCohesiveParameters(const CohesiveInput& p, RunRecord& r);

// Loads the file `path` (normally COHESIVE in the current folder) into the
// run record. Without the file the six fields are set to 0; a file that cannot
// be read gives a warning on the console and in OUTDATA and zeros as well.
void loadCohesiveParameters(RunRecord& r, const std::string& path = "COHESIVE");

// Probability-of-deposition factor 1 - TAU/TAUCD, not below 0. A critical
// stress for deposition of 0 means that nothing deposits (factor 0).
double depositionFactor(double TAU, double TAUCD);

// Writes to OUTDATA why the concentration of the cohesive method cannot be
// formed: which of the settling velocity, the probability of resuspension and
// the deposition factor is zero.
void cohesiveUndefinedNote(double WSET, double PROBR, double PDEP, double TAUCD);

}  // namespace shoalrun
