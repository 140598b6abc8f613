// The plain answer of a run for the person at the quay: whether the bed
// moves and for how much of the wave cycle, the net rate and its direction
// with units, the yardstick beside the rate, and every warning in words.
// Everything comes from the run's result as the library computed it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "shoalrun/cycle.h"
#include "shoalrun/run.h"

namespace shoalrun {

// A warning of the run in words a user understands, from its code; the
// report's own text where the code is not one of the model's known ones.
QString plainWarning(const Warning& warning);

// Why the model did not compute a run, in words: the reason a step gave for
// a run it could not compute, or what the model refused in a rejected run.
QString notComputedReason(const RunResult& result);

// A combination of values the model has no calculation for, in words that
// name it: the Smith friction or the Smith suspended-load method without
// waves, waves with a period of 0.
struct UncomputableCombination {
    enum class Kind { SmithFrictionWithoutWaves, SmithMethodWithoutWaves, WavesWithoutPeriod };
    Kind kind;
    QString text;
};
// The combinations that made the model refuse the run (none for a run it
// computed, or refused for another reason), from the library's verdict.
QList<UncomputableCombination> uncomputableCombinations(const RunInput& input, const RunResult& result);

// As notComputedReason, naming the combination of values of the run's inputs
// that the model cannot compute where that is why.
QString notComputedReason(const RunInput& input, const RunResult& result);

// Why the waves entered leave no motion at the bed (depth and period), or
// an empty text when there are no waves or they reach the bed.
QString wavesNotAtBed(const RunInput& input, const RunResult& result);

// The net rate in tonnes per metre of seabed width per day.
double tonnesPerMetreDay(double massRateKgPerSecondPerMetre);

// A number to three significant digits, without a needless exponent.
QString threeDigits(double value);

// The yardstick of a computed run: the Soulsby-van Rijn total load the
// library computes beside every rate (shoalrun/reference.h), its bed-load
// and suspended parts, the ratio of the run's rate to it and whether the
// run lies within the formula's range. `present` is false for a run that
// has none (no current).
struct Yardstick {
    bool present = false;
    double rate = 0;           // kg/s/m
    double bedload = 0;        // kg/s/m
    double suspended = 0;      // kg/s/m
    double ratio = 0;
    bool ratioKnown = false;   // false where the yardstick is 0
    bool inRange = false;
};
Yardstick yardstickOf(const RunResult& result);

struct RunSummary {
    QString heading;       // "Run 3 · Engelund-Hansen · Grant and Madsen"
    QString motion;        // does the bed move, bedload / suspension, % of the cycle
    QString timing;        // when in the wave cycle: the phases from the crest, in seconds
    QString rate;          // net rate and direction with units, tonnes per metre per day
    QString yardstick;     // the reference estimate, the ratio, within range
    QStringList warnings;  // every warning of the run in words
};
// With the run's wave cycle, the summary also says when in the cycle the
// sediment moves (the phases of phaseSpans, from the crest).
RunSummary summarize(const RunInput& input, const RunResult& result, const WaveCycle* cycle = nullptr);

// The phases of a wave cycle in words: "in suspension 0.00–1.68 s, bedload
// alone 1.68–2.18 s, ...", empty for a cycle without samples or a current
// alone.
QString phaseTimes(const WaveCycle& cycle);

// The summary as rich text for the results panel.
QString summaryHtml(const RunSummary& summary);

}  // namespace shoalrun
