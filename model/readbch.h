// READBCH, step 1 of a run: the runs of INDATA one after another, read with
// the free-form reader (free_form.h) and checked (run_checks.h).
#pragma once

#include "free_form.h"
#include "precision.h"
#include "run_checks.h"

namespace shoalrun {

// How far READBCH has come in INDATA, in the calling thread: the lines read
// (the header line included) and the runs taken from them. The driver puts
// it back to its start once it has read the header line; the warning on an
// unreadable value counts its line number from here.
struct IndataProgress {
    long long lines = 1;        // lines of INDATA read so far (line 1: the header)
    long long runsTaken = 0;    // runs whose values were all read (computed or rejected)
    long long runsDropped = 0;  // runs dropped for a value that could not be read
};
IndataProgress& indataProgress();

// Whether the run READBCH last handed on, in the calling thread, left its
// roughness height null. Such a run takes the roughness height the friction
// step left for the last accepted run, which READBCH takes from the record
// (where the batch computes one run after another, the friction step of the
// last run left it there). A reader that runs ahead of the computation (the
// parallel batch) hands such a run on with the record's value, one that the
// last accepted run was given, and the computation puts in the one its
// friction step left; the checks do not depend on which: every friction
// method leaves a finite roughness height of 0 or more for a run that passed
// them (the one given, the grain size for 0, or the grain roughness of
// Smith's method; a combined flow without a solution is computed again from
// the one given).
struct CarriedRoughness {
    bool carried = false;
};
CarriedRoughness& carriedRoughness();

struct RunRecord;
// The fifteen values of an INDATA run that the record holds, and those
// values put into a record (its cohesive parameters left as they are).
RunInput runValuesOf(const RunRecord& r);
void putRunValues(const RunInput& v, RunRecord& r);

}  // namespace shoalrun
