// Fuzz target: the front end's reader of the cycle file (the CSV that
// `shoalrun cycle` writes) and the phase spans it draws, with QtCore alone
// (no display). An error names the file; a run read has its samples in
// order within the period, and its phase spans cover the whole period
// (0 .. period, or 0 .. 1 for a current alone), consecutive, without gaps
// or overlaps, every bound a finite number.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cycle_data.h"

using namespace shoalrun;

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_cycle_file: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString name = QStringLiteral("cycle.csv");
    const CycleFile file = parseCycleCsv(text, name);
    if (!file.error.isEmpty()) {
        require(file.error.startsWith(name), "an error that does not name the file");
        return 0;
    }
    for (const CycleRun& run : file.runs) {
        const QList<PhaseSpan> spans = phaseSpans(run);
        if (run.samples.isEmpty()) {
            require(spans.isEmpty(), "spans of a run without samples");
            continue;
        }
        require(run.status == QStringLiteral("computed"), "samples of a run not computed");
        require(std::isfinite(run.period) && run.period >= 0, "a period that is no time");
        for (qsizetype k = 0; k < run.samples.size(); ++k) {
            const double t = run.samples[k].time;
            require(run.period > 0 ? t >= 0 && t < run.period : t == 0, "a sample outside the period");
            if (k > 0 && run.period > 0) require(t > run.samples[k - 1].time, "samples out of order");
        }
        const double end = run.period > 0 ? run.period : 1.0;
        require(!spans.isEmpty(), "no span for a run with samples");
        require(spans.first().start == 0, "the spans do not start at 0");
        require(spans.last().end == end, "the spans do not end at the period's end");
        for (qsizetype k = 0; k < spans.size(); ++k) {
            require(std::isfinite(spans[k].start) && std::isfinite(spans[k].end), "a span bound not finite");
            require(spans[k].start <= spans[k].end, "a span that ends before it starts");
            if (k > 0) require(spans[k].start == spans[k - 1].end, "a gap or an overlap between spans");
        }
    }
    return 0;
}
