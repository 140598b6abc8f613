/*
 * Puts a run's inputs and result into sentences, then into rich text. summarize leads: it words
 * the warnings through plainWarning, stops early with notComputedReason when the run was not
 * computed, and otherwise writes motion, timing, rate and yardstick. The transport figures are
 * taken from RunResult; only conversions, sums, comparisons and an explanatory wavelength are
 * worked out here. NaN stands for a value the run does not have, so it is tested before a number
 * is compared or rounded. The texts stay plain until summaryHtml escapes them.
 */
#include "summary.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "numeric_text.h"
#include "output_form.h"
#include "run_rows.h"

namespace shoalrun {

namespace {

// Used only for the deep-water wavelength quoted in wavesNotAtBed; no transport figure depends on
// it.
constexpr double kGravity = 9.81;  // m/s2
constexpr double kPi = 3.14159265358979323846;

QString percentText(double percent) { return QString::number(percent, 'f', 1) + QStringLiteral(" %"); }

// The report's text of a warning as a sentence: its lines joined, the
// markers dropped, in lower case but for its first letter.
QString reportTextAsSentence(const std::string& text) {
    // simplified() turns line breaks and runs of blanks into single spaces. The long marker has to
    // go before the bare asterisks, or the word WARNING would be left behind. "***WARNING*** -
    // WAVES ARE", line break, "BREAKING" ends as "Waves are breaking."
    QString joined = QString::fromStdString(text).simplified();
    joined.remove(QStringLiteral("***WARNING***"));
    joined.remove(QStringLiteral("***"));
    joined = joined.trimmed();
    if (joined.startsWith(QLatin1Char('-'))) joined = joined.mid(1).trimmed();
    // The report's capitals in sentence case; a sentence of the library
    // (it holds small letters: column names, units) keeps its letters.
    if (joined == joined.toUpper()) {
        joined = joined.toLower();
        if (!joined.isEmpty()) joined[0] = joined[0].toUpper();
    }
    // An empty text stays empty instead of becoming a lone full stop, and a text ending in a colon
    // is left as it is.
    if (!joined.isEmpty() && !joined.endsWith(QLatin1Char('.')) && !joined.endsWith(QLatin1Char(':')))
        joined += QLatin1Char('.');
    return joined;
}

}  // namespace

QString threeDigits(double value) {
    if (std::isnan(value)) return QStringLiteral("\u2013");  // a value the run does not have
    // Zero is answered here because the logarithm below has no finite value for it.
    if (value == 0) return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-3 && magnitude < 1e6) {
        // The power of ten of the leading digit sets the decimals. For 0.0123 the floor of the
        // logarithm is -2, so 4 decimals give 0.0123; for 24.98 it is 1, so 1 decimal gives 25.0.
        // From 100 upwards there are no decimals and the whole number is shown, 1234 as 1234.
        // Outside 0.001 to a million the exponent form is used, as in 1.23e-04.
        const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(magnitude))));
        return QString::number(value, 'f', decimals);
    }
    return QString::number(value, 'e', 2);
}

// 86400 seconds in a day, 1000 kg in a tonne: 0.01 kg/s/m is 0.864 t per metre per day. NaN passes
// through as NaN.
double tonnesPerMetreDay(double massRate) { return massRate * 86400.0 / 1000.0; }

// Codes are compared as exact strings, so a code renamed in the library drops out of its branch
// without an error and is shown in the report's wording by the last line. Where the detail differs
// from run to run, as for the grain size, the report's text is appended to the fixed sentence.
QString plainWarning(const Warning& warning) {
    const std::string& c = warning.code;
    if (c == "breaking_waves")
        return QStringLiteral("The waves are too high for this depth: they would break, and the wave "
                              "theory the model uses is not valid for breaking waves. Treat the rates "
                              "as rough.");
    if (c == "current_exceeds_waves")
        return QStringLiteral("The current is stronger than the wave motion at the bed: the Grant and "
                              "Madsen friction (made for wave-dominated flows) may not fit; try the "
                              "Smith friction.");
    if (c == "waves_exceed_current")
        return QStringLiteral("The wave motion at the bed is stronger than the current: the Smith "
                              "friction (made for current-dominated flows) may not fit; try Grant and "
                              "Madsen.");
    if (c == "deltcw_above_z")
        return QStringLiteral("The height of the current measurement lies inside the wave boundary "
                              "layer: the Grant and Madsen friction may not fit; give the current at a "
                              "greater height above the bed.");
    if (c == "friction_not_converged")
        return QStringLiteral("The friction calculation did not settle on a value; its last values were "
                              "used, so the shear velocities and rates are uncertain.");
    if (c == "dispersion_not_converged")
        return QStringLiteral("The wavelength could not be found exactly for this depth and period; the "
                              "last estimate was used.");
    if (c == "phi100_above_10_degrees")
        return QStringLiteral("Waves and current are more than about 10\u00b0 apart: the Smith friction "
                              "assumes they run along one line, so its results are doubtful here.");
    if (c == "transport_exceeds_capacity")
        return QStringLiteral("The computed rate is more than the flow could carry even as a packed bed "
                              "moving through the whole depth: the transport formula is outside its range "
                              "for this sea; the rate is not to be trusted.");
    if (c == "bagnold_efficiency_limited")
        return QStringLiteral("The Bagnold efficiency came out above 1 and was set to 1: the transport "
                              "cannot use more than the power of the flow.");
    if (c == "grain_size_outside_range")
        return QStringLiteral("The grain size lies outside the range this transport method was made "
                              "for: ") +
               reportTextAsSentence(warning.text);
    if (c == "cohesive_undefined")
        return QStringLiteral("The cohesive method lacks its parameters (file COHESIVE): the rate and "
                              "concentration are set to zero.");
    if (c == "smith_settling_exponent_too_large")
        return QStringLiteral("The grains settle too fast to be held in suspension by this flow: the "
                              "Smith suspended load is zero.");
    if (c == "weak_waves_neglected")
        return QStringLiteral("The wave motion at the bed is too weak for the combined-flow "
                              "calculation: the waves were left out and the run is computed as a "
                              "current alone.");
    if (c == "below_ackers_white_threshold")
        return QStringLiteral("The flow is below the Ackers-White threshold of motion: no transport by "
                              "this method.");
    if (c == "smith_needs_waves")
        return QStringLiteral("The Smith friction and the Smith suspended-load method need waves at the "
                              "bed; with a current alone choose Grant and Madsen and another method.");
    if (c == "smith_directions_differ")
        return QStringLiteral("Waves and current are at an angle: the Smith method takes them along one "
                              "line. ") +
               reportTextAsSentence(warning.text);
    // summarize lists this one only for a computed run; for a run that was not computed the
    // sentence reaches the user through notComputedReason.
    if (c == "run_rejected")
        return QStringLiteral("The model refused the run's values: ") + reportTextAsSentence(warning.text);
    return reportTextAsSentence(warning.text);
}

QString notComputedReason(const RunResult& r) {
    // A run that a step could not compute has its reason in the message, and so has a refusal that
    // left no warnings.
    if (r.status == RunStatus::NotComputable || r.warnings.empty()) return reportTextAsSentence(r.message);
    QStringList words;
    // Only these two codes explain a refusal. Other warnings may accompany it, but they would read
    // here as its cause; when neither is present the message is used.
    for (const Warning& w : r.warnings)
        if (w.code == "smith_needs_waves" || w.code == "run_rejected") words.append(plainWarning(w));
    return words.isEmpty() ? reportTextAsSentence(r.message) : words.join(QLatin1Char(' '));
}

QList<UncomputableCombination> uncomputableCombinations(const RunInput& input, const RunResult& r) {
    using Kind = UncomputableCombination::Kind;
    QList<UncomputableCombination> found;
    if (r.status == RunStatus::Computed) return found;
    // PER among the rejected fields is the library's verdict on the period. It is not enough by
    // itself: the test below also wants a wave height above 0 and a period that is not, so a
    // period refused for some other reason is not described as missing.
    const bool periodRefused =
        std::find(r.rejected_fields.begin(), r.rejected_fields.end(), "PER") != r.rejected_fields.end();
    // Written as a negation so that a NaN period counts as missing too; NaN <= 0 would be false.
    if (periodRefused && input.wave_height > 0 && !(input.wave_period > 0))
        found.append({Kind::WavesWithoutPeriod,
                      QStringLiteral("Waves of %1 m with a period of %2 s: the model cannot compute this "
                                     "run, waves need a period above 0. Enter the period, or a wave "
                                     "height of 0 for a current alone.")
                          .arg(shortestText(input.wave_height), shortestText(input.wave_period))});
    // The two cases are independent. With friction 2 (Smith) and method 6 (Smith suspended load)
    // the one warning yields two entries, because changing only one of the choices would still
    // leave a run the model refuses.
    if (r.hasWarning("smith_needs_waves")) {
        if (input.friction == 2)
            found.append({Kind::SmithFrictionWithoutWaves,
                          QStringLiteral("The Smith friction needs waves, and the wave height is 0: the "
                                         "model cannot compute this run. Enter the waves, or choose the "
                                         "Grant and Madsen friction for a current alone.")});
        if (input.method == 6)
            found.append({Kind::SmithMethodWithoutWaves,
                          QStringLiteral("The Smith suspended-load method (6) needs waves, and the wave "
                                         "height is 0: the model cannot compute this run. Enter the "
                                         "waves, or choose another method for a current alone.")});
    }
    return found;
}

QString notComputedReason(const RunInput& input, const RunResult& r) {
    const QList<UncomputableCombination> combinations = uncomputableCombinations(input, r);
    // Falls back to the library's own reason when no known combination explains the refusal;
    // otherwise the sentences are joined in the order they were found.
    if (combinations.isEmpty()) return notComputedReason(r);
    QStringList words;
    for (const UncomputableCombination& c : combinations) words.append(c.text);
    return words.join(QLatin1Char(' '));
}

QString wavesNotAtBed(const RunInput& input, const RunResult& result) {
    // The verdict is the library's orbital velocity, not a comparison of depth and wavelength made
    // here. An empty text means there is nothing to explain, and callers test for that.
    if (!(input.wave_height > 0) || result.orbital_velocity > 0) return QString();
    if (result.status != RunStatus::Computed) return QString();
    // A computed run without a usable period gets no explanation, since the wavelength below would
    // mean nothing.
    if (!(input.wave_period > 0)) return QString();
    // The deep-water wavelength serves the explanation only. A period of 4 s gives 9.81 x 16 /
    // 6.283 = 24.98 m, shown as 25.0 m and its half as 12.5 m.
    const double deepWavelength = kGravity * input.wave_period * input.wave_period / (2 * kPi);
    return QStringLiteral("No wave reaches the bed: waves of period %1 s stir the water down to "
                          "about half their wavelength (g\u00b7T\u00b2/2\u03c0 = %2 m, half of it %3 m), "
                          "and the water is %4 m deep, so the %5 m waves leave no motion at the bed. %6")
        .arg(shortestText(input.wave_period), threeDigits(deepWavelength), threeDigits(deepWavelength / 2),
             shortestText(input.depth), shortestText(input.wave_height),
             input.current_speed > 0 ? QStringLiteral("The run is computed with the current alone.")
                                     : QStringLiteral("There is no current either."));
}

Yardstick yardstickOf(const RunResult& r) {
    Yardstick y;
    // The reference rate alone decides whether there is a yardstick. Without one the defaults are
    // returned, so the zeros in the other fields mean nothing until present has been checked.
    if (!std::isfinite(r.reference_rate)) return y;
    y.present = true;
    y.rate = r.reference_rate;
    y.bedload = r.reference_bedload_rate;
    y.suspended = r.reference_suspended_rate;
    y.ratio = r.rate_to_reference;
    // The ratio is copied even when it is not finite; read it only after checking ratioKnown.
    y.ratioKnown = std::isfinite(r.rate_to_reference);
    y.inRange = r.reference_in_range;
    return y;
}

QString phaseTimes(const WaveCycle& cycle) {
    // Without samples or without a period above 0 there are no times to tell. Callers take the
    // empty text as a sign to leave the timing out.
    if (cycle.samples.empty() || !(cycle.period > 0)) return QString();
    // Run number 0 is a filler: the conversion is needed only to hand the samples to phaseSpans,
    // and the number does not appear in the text.
    const QList<PhaseSpan> spans = phaseSpans(cycleRunOf(cycle, 0));
    QStringList parts;
    const auto seconds = [](double t) { return QString::number(t, 'f', 2); };
    for (const PhaseSpan& span : spans) {
        // Times are shown to 0.01 s, so a span under half of that would mostly read as starting
        // and ending at the same moment. Dropping it can leave a small gap between its neighbours.
        if (span.end - span.start < 0.005) continue;
        const QString what = span.phase == CyclePhaseKind::Suspension ? QStringLiteral("in suspension")
                             : span.phase == CyclePhaseKind::Bedload  ? QStringLiteral("bedload alone")
                                                                      : QStringLiteral("at rest");
        parts.append(QStringLiteral("%1 %2\u2013%3 s").arg(what, seconds(span.start), seconds(span.end)));
    }
    return parts.join(QStringLiteral(", "));
}

// The cycle may be null; the summary then merely lacks its timing. Fields that do not apply stay
// empty, and summaryHtml skips them.
RunSummary summarize(const RunInput& input, const RunResult& r, const WaveCycle* cycle) {
    RunSummary s;
    // The first arg() fills %1 with the number; the two names then go in together, so neither is
    // searched for markers left by the other.
    s.heading = QStringLiteral("Run %1 \u00b7 %2 \u00b7 friction %3")
                    .arg(input.run_number)
                    .arg(methodName(input.method), frictionName(input.friction));
    for (const Warning& w : r.warnings)
        if (w.code != "run_rejected" || r.status == RunStatus::Computed) s.warnings.append(plainWarning(w));

    // Rate, timing and yardstick stay empty from here on, so no figure of a refused run is shown
    // as a result.
    if (r.status != RunStatus::Computed) {
        s.motion = QStringLiteral("The model did not compute this run: %1").arg(notComputedReason(input, r));
        return s;
    }

    const QString noWaves = wavesNotAtBed(input, r);
    const bool waves = r.orbital_velocity > 0;
    const bool current = input.current_speed > 0;
    // noWaves has to be tested first. Waves that were entered but leave no motion at the bed make
    // waves false, and with a current the later branch would claim that no waves were entered.
    QString flow = !noWaves.isEmpty() ? noWaves + QLatin1Char(' ')
                   : waves && current ? QStringLiteral("Waves and a current at the bed. ")
                   : waves            ? QStringLiteral("Waves alone at the bed (no current). ")
                   : current          ? QStringLiteral("A current alone (no waves entered). ")
                                      : QStringLiteral("Neither waves nor a current: nothing moves the bed. ");
    const double moving = r.percent_bedload + r.percent_suspension;
    // The largest shear velocity the run gives at the bed (none without a
    // flow: 0).
    double peakShear = 0;
    // A NaN compares false and is passed over, so a shear velocity the run does not have cannot
    // spoil the maximum.
    for (double v : {r.ustar_combined_skin, r.ustar_current_skin, r.ustar_current_sternberg})
        if (v > peakShear) peakShear = v;
    const QString span = waves ? QStringLiteral("of each wave period") : QStringLiteral("of the time");
    // Method 7 is the cohesive one and has no thresholds of motion. It comes before the test on
    // moving, where a share of 0 would be reported as a bed at rest below its threshold.
    if (input.method == 7) {
        s.motion = std::isnan(r.concentration)
                       ? flow + QStringLiteral("The cohesive method computes no concentration for this run "
                                               "(see the warnings); it has no thresholds of motion.")
                       : flow + QStringLiteral("The cohesive method computes a concentration of %1 ppm; it "
                                               "has no thresholds of motion.")
                                    .arg(threeDigits(r.concentration));
    } else if (moving <= 0) {
        s.motion = flow + QStringLiteral("The bed does not move: the shear velocity at the bed (%1 m/s at "
                                         "most) stays below the threshold of motion (%2 m/s).")
                              .arg(threeDigits(peakShear), threeDigits(r.ustar_critical_bedload));
    } else {
        // Only shares above 0 are named. With 30 % bedload and 20 % suspension under waves the
        // result is "The sand moves: as bedload alone for 30.0 % and in suspension for 20.0 % of
        // each wave period, and rests for 50.0 %."
        QStringList parts;
        if (r.percent_bedload > 0)
            parts.append(QStringLiteral("as bedload alone for %1").arg(percentText(r.percent_bedload)));
        if (r.percent_suspension > 0)
            parts.append(QStringLiteral("in suspension for %1").arg(percentText(r.percent_suspension)));
        s.motion = flow + QStringLiteral("The sand moves: %1 %2").arg(parts.join(QStringLiteral(" and ")), span);
        // From 99.95 % upwards the remainder would round to 0.0 %, so the rest is not mentioned.
        if (moving < 99.95) s.motion += QStringLiteral(", and rests for %1").arg(percentText(100 - moving));
        s.motion += QStringLiteral(".");
        if (waves) s.motion += QStringLiteral(" The chart \"Wave cycle\" shows when.");
        // Reached only when the sand moves under waves; a cohesive run, a bed at rest or a current
        // alone has no timing line.
        if (waves && cycle) {
            const QString times = phaseTimes(*cycle);
            if (!times.isEmpty())
                s.timing = QStringLiteral("When, from the wave crest over the %1 s period: %2.")
                               .arg(shortestText(cycle->period), times);
        }
    }

    // The order matters. NaN must be caught first, as it would fail the comparison with 0 and be
    // printed as a rate. A rate of 0 needs no direction, and a NaN direction has to be handled
    // before lround, which has no defined whole number for it.
    if (std::isnan(r.mass_rate)) {
        s.rate = QStringLiteral("Net rate: none; the method cannot compute one for this run (see the "
                                "warnings).");
    } else if (r.mass_rate == 0) {
        s.rate = QStringLiteral("Net rate: no net transport (0 kg/s/m).");
    } else if (std::isnan(r.direction)) {
        s.rate = QStringLiteral("Net rate: %1 kg/s/m, in a direction the model does not give for these "
                                "directions of waves and current.")
                     .arg(threeDigits(r.mass_rate));
    } else if (input.method == 7) {
        s.rate = QStringLiteral("Net rate: %1 kg/s/m towards %2\u00b0 true.")
                     .arg(threeDigits(r.mass_rate))
                     .arg(static_cast<int>(std::lround(r.direction)));
    } else {
        // Each arg() fills the lowest marker still open, so the calls must follow the order of the
        // numbers. A mass rate of 0.01 kg/s/m is followed by 0.864 t per day.
        s.rate = QStringLiteral("Net rate: %1 kg/s/m towards %2\u00b0 true, about %3 t per metre of "
                                "seabed width per day (%4 m\u00b3/s/m of grains).")
                     .arg(threeDigits(r.mass_rate))
                     .arg(static_cast<int>(std::lround(r.direction)))
                     .arg(threeDigits(tonnesPerMetreDay(r.mass_rate)), threeDigits(r.volume_rate));
        // Method 6 gives the suspended load alone, so its rate must not be read as a total.
        if (input.method == 6) s.rate += QStringLiteral(" (suspended load only)");
    }

    // Worded apart from the rate, so a run whose method gives no rate can still show the estimate.
    const Yardstick y = yardstickOf(r);
    if (!y.present) {
        s.yardstick = QStringLiteral("Yardstick: none for this run (the Soulsby-van Rijn estimate needs a "
                                     "current).");
    } else {
        s.yardstick = QStringLiteral("Yardstick (Soulsby-van Rijn total load, flat bed): %1 kg/s/m, of it %2 "
                                     "bed load and %3 suspended")
                          .arg(threeDigits(y.rate), threeDigits(y.bedload), threeDigits(y.suspended));
        // The ratio comes from the library and is not divided here: a run at twice the estimate
        // reads "2.00 ×". A ratio that is not finite gets words instead of a number.
        s.yardstick += y.ratioKnown ? QStringLiteral("; this method gives %1 \u00d7 the yardstick").arg(threeDigits(y.ratio))
                                    : QStringLiteral("; the yardstick is 0 here, so there is no ratio");
        s.yardstick += y.inRange ? QStringLiteral("; the run is within the yardstick's range (depth 1-20 m, "
                                                  "depth-mean current 0.5-5 m/s, grain size 0.1-2 mm).")
                                 : QStringLiteral("; the run is outside the yardstick's range (depth 1-20 m, "
                                                  "depth-mean current 0.5-5 m/s, grain size 0.1-2 mm), so the "
                                                  "yardstick is itself uncertain.");
    }
    return s;
}

QString summaryHtml(const RunSummary& s) {
    QString html = QStringLiteral("<p><b>%1</b></p>").arg(s.heading.toHtmlEscaped());
    // The order of this list is the order on the panel. Empty fields give no paragraph, so a
    // refused run shows its heading, the reason and the warnings part.
    for (const QString& line : {s.motion, s.timing, s.rate, s.yardstick})
        if (!line.isEmpty()) html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
    if (!s.warnings.isEmpty()) {
        html += QStringLiteral("<p><b>Warnings (%1):</b></p><ul>").arg(s.warnings.size());
        // Warnings can carry report text with characters such as < or &, so each is escaped.
        // Escaping is done only in this function; text escaped earlier would show its entities to
        // the user.
        for (const QString& w : s.warnings) html += QStringLiteral("<li>%1</li>").arg(w.toHtmlEscaped());
        html += QStringLiteral("</ul>");
    } else {
        html += QStringLiteral("<p>No warnings.</p>");
    }
    return html;
}

}  // namespace shoalrun
