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

// Where READBCH takes the roughness height of a run that leaves it null, in
// the calling thread. Without a source (nullptr, as SHRBATCH reads and
// computes one run after another) it is the record's, which the friction step
// of the last accepted run may have replaced. A reader that runs ahead of the
// computation (the parallel batch) gives a function that returns that
// roughness height (or one that stands for it, see the parallel batch); it is
// asked only for a run that leaves the roughness height null. READBCH notes
// in `carried` whether the run it hands on left it null.
struct CarriedRoughness {
    double (*get)(void* context) = nullptr;
    void* context = nullptr;
    bool carried = false;  // the run READBCH last handed on left its roughness height null
};
CarriedRoughness& carriedRoughness();

struct RunRecord;
// The fifteen values of an INDATA run that the record holds, and those
// values put into a record (its cohesive parameters left as they are).
RunInput runValuesOf(const RunRecord& r);
void putRunValues(const RunInput& v, RunRecord& r);

}  // namespace shoalrun
