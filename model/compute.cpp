// The library interface: one run or many through the same steps as the batch
// program, from a fresh run record, with the results as data.
#include <algorithm>
#include <memory>
#include <new>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "bedform.h"
#include "blcom.h"
#include "concn.h"
#include "channels.h"
#include "cohesive.h"
#include "readbch.h"
#include "record.h"
#include "run_checks.h"
#include "run_driver.h"
#include "warning_sentences.h"
#include "shoalrun/applicability.h"
#include "shoalrun/compute.h"
#include "shoalrun/fields.h"
#include "shoalrun/reference.h"
#include "finite_results.h"
#include "not_applicable.h"

#if defined(__MINGW32__)
// With mingw-w64 a thread's own variables live in emulated storage that the
// threads library frees at the end of the thread, by a per-thread key made
// at the first touch of such a variable, before the variables' destructors
// register theirs: a worker thread of the batch call that ends could then
// destroy its strings after their storage is gone. A destructor registered
// before any thread's own variable is touched puts the destructors' key
// first. (SHRBATCH does the same at its start.)
extern "C" int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* dso);
namespace {
void nothingToDestroy(void*) {}
const int threadStorageOrdered = __cxa_thread_atexit(nothingToDestroy, nullptr, nullptr);
}  // namespace
#endif

namespace shoalrun {

namespace {

void takeResults(const RunRecord& r, RunResult& out) {
    out.orbital_velocity = r.UB;
    out.orbital_excursion = r.AB;
    out.wavelength = r.WL;
    out.breaking = r.IBRK != 0;
    out.roughness_height_used = r.RH;
    out.apparent_roughness = r.Z0C;
    out.friction_factor = r.FCW;
    out.current_speed_bl = r.UA;
    out.angle_bl = r.PHIB;
    out.current_speed_1m = r.U100;
    out.angle_folded = r.PHI100;
    out.ustar_current_skin = r.USTCS;
    out.ustar_wave_skin = r.USTWS;
    out.ustar_combined_skin = r.USTCWS;
    out.ustar_current = r.USTC;
    out.ustar_wave = r.USTW;
    out.ustar_combined = r.USTCW;
    out.ustar_critical_bedload = r.USTCR;
    out.ustar_critical_suspension = r.USTCRS;
    out.velocity_critical_bedload = r.UCR;
    out.velocity_critical_suspension = r.UCRS;
    out.dimensionless_grain_size = r.DGR;
    out.critical_mobility = r.AGR;
    out.time_bedload_off = r.TBEDOFF;
    out.time_bedload_on = r.TBEDON;
    out.time_suspension_off = r.TSUSOFF;
    out.time_suspension_on = r.TSUSON;
    out.percent_bedload = r.PCTBED;
    out.percent_suspension = r.PCTSUS;
    out.ustar_current_sternberg = r.USTCS1;
    out.ustar_current_transport = r.USTCSX;
    out.ustar_wave_transport = r.USTWSX;
    out.ustar_combined_transport = r.USTCWSX;
    out.ustar_combined_gm = r.USTCWSM;
    out.volume_rate = r.SEDV;
    out.mass_rate = r.SEDM;
    out.direction = r.SEDIR;
    out.crest_transport = r.SEDXC;
    out.trough_transport = r.SEDXT;
    out.across_rate = r.SEDYM;
    out.concentration = r.CCALC;
    out.bagnold_efficiency = r.EFFK;
}

// The warnings of results computed before on this thread, emptied, whose
// texts keep their room for the next warnings worded (a batch of runs then
// words its warnings without making room for each). Kept to a few: a run
// has only a handful of warnings.
std::vector<Warning>& spareWarnings() {
    thread_local std::vector<Warning> spare;
    return spare;
}
constexpr std::size_t kSpareWarnings = 32;

// A new last warning of `list`, its texts empty (with the room of a spare one).
Warning& newWarning(std::vector<Warning>& list) {
    std::vector<Warning>& spare = spareWarnings();
    if (spare.empty()) return list.emplace_back();
    list.push_back(std::move(spare.back()));
    spare.pop_back();
    return list.back();
}

// Makes `result` a fresh RunResult{} again while its texts and lists keep
// their room (their contents are cleared, not freed).
void resetResult(RunResult& result) {
    std::string message = std::move(result.message);
    std::vector<std::string> rejected = std::move(result.rejected_fields);
    std::vector<Warning> warnings = std::move(result.warnings);
    std::string wave = std::move(result.bedforms.waveBedforms);
    std::string current = std::move(result.bedforms.currentBedforms);
    std::string mixed = std::move(result.bedforms.mixedBedforms);
    // Made anew where it lies from its members' initial values (every member
    // of RunResult has one): no temporary to build, assign and destroy, and
    // no clearing of the whole record before the initial values are set.
    std::destroy_at(&result);
    ::new (static_cast<void*>(&result)) RunResult;
    message.clear();
    rejected.clear();
    std::vector<Warning>& spare = spareWarnings();
    for (Warning& w : warnings) {
        if (spare.size() >= kSpareWarnings) break;
        w.code.clear();
        w.text.clear();
        spare.push_back(std::move(w));
    }
    warnings.clear();
    wave.clear();
    current.clear();
    mixed.clear();
    result.message = std::move(message);
    result.rejected_fields = std::move(rejected);
    result.warnings = std::move(warnings);
    result.bedforms.waveBedforms = std::move(wave);
    result.bedforms.currentBedforms = std::move(current);
    result.bedforms.mixedBedforms = std::move(mixed);
}

// A run whose results are not all finite numbers is not computed: its
// status says so and names the first quantity that is not finite; its
// results are 0, as those of any run not computed (the roughness the
// friction step chose stays, as the run record keeps it for the next run).
void markNotFinite(const RunRecord& r, RunResult& result) {
    std::string why = notFiniteMessage(r);
    if (why.empty()) return;
    resetResult(result);
    result.roughness_height_used = r.RH;
    result.status = RunStatus::NotComputable;
    result.message = std::move(why);
}

// Runs `work` with the calling thread's channels empty and taking no text
// (the warnings are noted as data), and gives them back as they were
// afterwards (a caller may have lines of its own in them). The channels a run
// writes to are kept from run to run, so that their room is not made anew
// for every run.
void exchange(Channels& a, Channels& b) {
    a.console.swap(b.console);
    a.outdata.swap(b.outdata);
    a.sedout.swap(b.sedout);
    a.warnings.swap(b.warnings);
    std::swap(a.text, b.text);
}

template <class Work>
void withOwnChannels(Work&& work) {
    thread_local Channels scratch;
    Channels& c = channels();
    // Channels with nothing in them (a batch of the library's runs) are used
    // as they are, and left empty again, with their text setting as it was.
    if (c.console.empty() && c.outdata.empty() && c.sedout.empty() && c.warnings.empty()) {
        struct Restore {
            Channels& c;
            bool text;
            ~Restore() {
                c.clear();
                c.text = text;
            }
        } restore{c, c.text};
        c.text = false;
        work(c);
        return;
    }
    exchange(c, scratch);
    c.clear();
    c.text = false;
    work(c);
    exchange(c, scratch);
}

// A run whose values break a rule of the field table: the fields named by
// their record names, the message one sentence for each fault, and the
// warning that says so (the Smith method without waves, or values for which
// the model is undefined).
void reject(const std::vector<InputFault>& faults, RunResult& result) {
    result.status = RunStatus::Rejected;
    for (const InputFault& f : faults) {
        result.rejected_fields.push_back(f.field->record_name);
        if (!result.message.empty()) result.message += "; ";
        result.message += f.sentence();
    }
    result.warnings.push_back(
        {faults.front().rule->method_requirement ? "smith_needs_waves" : "run_rejected", result.message});
}

// Whether a run reaches the Smith boundary layer (the Smith friction method
// or the Smith suspended load): only such a run reads the shared
// boundary-layer state, which it must find as at the start of a batch.
bool usesBoundaryLayer(const RunInput& in) { return in.method == 6 || in.friction == 2; }

// Sets the thread's faster forms for the duration of one run.
class FastForms {
public:
    explicit FastForms(bool on) : on_(on) {
        if (on_) setProfileRootForm(true);
    }
    ~FastForms() {
        if (on_) setProfileRootForm(false);
    }
    FastForms(const FastForms&) = delete;
    FastForms& operator=(const FastForms&) = delete;

private:
    bool on_;
};

}  // namespace

void putInput(const RunInput& in, RunRecord& r) {
    putRunValues(in, r);
    applyCohesiveParameters(in.cohesive, r);
}

void compute(const RunInput& input, RunResult& result, const ComputeOptions& options) {
    resetResult(result);
    const FastForms fastForms(options.fastForms);
    withOwnChannels([&](Channels& c) {
        RunRecord r;
        putInput(input, r);
        // A fresh boundary-layer state too, for a run that reads it: nothing
        // of another run is read.
        if (usesBoundaryLayer(input)) BLCOM().clear();
        try {
            const std::vector<InputFault> faults = checkInput(input);
            if (!faults.empty()) {
                reject(faults, result);
            } else {
                acceptedRunWarnings(input);
                computeRun(r);
                // The bedforms of step 9, as data (they write no warning).
                classifyBedforms(result.bedforms, options.bedformTexts, r.U100, r.UA, r.UB, r.D50,
                                 r.FCW, r.PHIB, r.RHOW, r.RHOS, r.AB, r.IP1);
                takeResults(r, result);
                fillReference(input, result);
                const bool cohesiveUndefined =
                    std::any_of(c.warnings.begin(), c.warnings.end(),
                                [](const WarningNote& w) { return w.code == "cohesive_undefined"; });
                markNotApplicable(r, cohesiveUndefined, result);
                markNotFinite(r, result);
            }
        } catch (const ProgramStop& stop) {
            resetResult(result);
            // The roughness the friction step chose stays in the record for
            // the next run of a batch, as after any run.
            result.roughness_height_used = r.RH;
            result.status = RunStatus::NotComputable;
            result.message = stopSentence(stop.message, input, r);
        }
        result.warnings.reserve(result.warnings.size() + c.warnings.size());
        for (const WarningNote& note : c.warnings) {
            Warning& w = newWarning(result.warnings);
            w.code.assign(note.code);
            writeWarningSentence(w.text, note.code, input, r);
        }
        // Values no method is made for, said with the run's result only (the
        // report of the batch does not show them).
        if (result.status != RunStatus::Rejected) {
            for (auto& w : applicabilityWarnings(input)) result.warnings.push_back(std::move(w));
        }
    });
}

RunResult compute(const RunInput& input, const ComputeOptions& options) {
    RunResult result;
    compute(input, result, options);
    return result;
}

void compute(std::span<const RunInput> inputs, std::span<RunResult> results, unsigned threads,
             const ComputeOptions& options) {
    const std::size_t n = std::min(inputs.size(), results.size());
    // Each result depends on its own input only, so the order in which
    // threads take the blocks does not matter.
    forEachBlock(n, threads, 64, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) compute(inputs[i], results[i], options);
    });
}

const char* version() { return SHOALRUN_VERSION; }

const char* statusName(RunStatus status) {
    switch (status) {
        case RunStatus::Computed: return "computed";
        case RunStatus::Rejected: return "rejected";
        case RunStatus::NotComputable: return "not_computable";
        case RunStatus::Unreadable: return "unreadable";
        case RunStatus::Missing: return "missing";
    }
    return "unknown";
}

const char* sizeClassName(BedformClassification::SizeClass c) {
    using S = BedformClassification::SizeClass;
    switch (c) {
        case S::None: return "";
        case S::Cohesive: return "cohesive";
        case S::Gravel: return "gravel";
        case S::VeryCoarseSand: return "very_coarse_sand";
        case S::CoarseSand: return "coarse_sand";
        case S::MediumSand: return "medium_sand";
        case S::FineSand: return "fine_sand";
        case S::VeryFineSandOrFiner: return "very_fine_sand_or_finer";
    }
    return "";
}

const char* flowKindName(BedformClassification::FlowKind k) {
    using F = BedformClassification::FlowKind;
    switch (k) {
        case F::Still: return "still";
        case F::WavesOnly: return "waves_only";
        case F::CurrentOnly: return "current_only";
        case F::CoDirectional: return "co_directional";
        case F::Orthogonal: return "orthogonal";
    }
    return "";
}

const char* dominanceName(BedformClassification::Dominance d) {
    using D = BedformClassification::Dominance;
    switch (d) {
        case D::None: return "";
        case D::Waves: return "waves";
        case D::Current: return "current";
    }
    return "";
}

bool RunResult::hasWarning(const std::string& code) const {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const Warning& w) { return w.code == code; });
}

}  // namespace shoalrun
