// The warnings of a run as plain sentences.
#include "warning_sentences.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "number_text.h"
#include "transpo.h"

namespace shoalrun {

namespace {

// A number as a value given (the shortest text that reads back to it).
struct Given {
    double v;
};
// A computed quantity to four significant digits.
struct Digits4 {
    double v;
};

// A sentence written straight into its string (a run may have several
// warnings, and every run of a batch is worded): the string is emptied and
// keeps its room.
class Sentence {
public:
    // Emptying here, not at the first write, means a Sentence that nothing is streamed into still
    // leaves the string empty. The fallback in writeWarningSentence counts on this when it appends
    // to the string directly.
    explicit Sentence(std::string& s) : s_(s) { s_.clear(); }
    Sentence& operator<<(std::string_view text) {
        s_ += text;
        return *this;
    }
    // A bare double matches no overload, so each number has to be wrapped and its format is chosen
    // at the call. NaN gets its own fixed spelling before any conversion. The conversion returns
    // the end of the text it wrote, so buf needs no terminating null.
    Sentence& operator<<(Given g) {
        char buf[40];
        if (std::isnan(g.v)) return *this << "NaN";
        s_.append(buf, toCharsShortest(buf, buf + sizeof buf, g.v).ptr);
        return *this;
    }
    Sentence& operator<<(Digits4 d) {
        char buf[40];
        s_.append(buf, toCharsGeneral(buf, buf + sizeof buf, d.v, 4).ptr);
        return *this;
    }

private:
    // Not owned: the string has to outlive the Sentence, and text streamed in is in it at once,
    // with no final step.
    std::string& s_;
};

// The caller has already cleared the same string through its own Sentence. The second clear here
// loses nothing because no text has been written yet.
void grainSizeSentence(std::string& out, const RunInput& in) {
    // The millimetre figure is rounded to 0.0001 mm: 0.00012344 m becomes 1234.4, then 1234, then
    // 0.1234 mm. Without rounding, the shortest text could show the stray last digits of the
    // multiplication. A size under 0.00005 mm prints as 0 mm.
    Sentence s(out);
    // The size in millimetres too, as the ranges of the formulas are given.
    s << "grain_size: " << Given{in.grain_size} << " m (" << Given{std::round(in.grain_size * 1e7) / 1e4}
      << " mm) ";
    // The size is not tested here; the text relies on the warning having been raised for this
    // method. Any method number not listed, 1 included, gets the Engelund-Hansen wording.
    switch (in.method) {
        case 2: s << "is outside 0.3 to 28.6 mm, the grain sizes of the experiments of the Einstein-Brown formula"; break;
        case 3: s << "is outside 0.18 to 0.45 mm, the grain sizes of the tests of the Bagnold formula"; break;
        case 4: s << "is below 0.2 mm, for which the Yalin formula is not recommended"; break;
        case 5: s << "is outside 0.05 to 29.1 mm, the grain sizes of the experiments of the Ackers-White formula"; break;
        case 6: s << "is below 0.0625 mm (silt), for which the Smith suspended-load method is not intended"; break;
        case 7: s << "is above 0.01 mm: the cohesive method is not intended for non-cohesive sediments"; break;
        default: s << "is below 0.15 mm, for which the Engelund-Hansen formula is not recommended"; break;
    }
}

// The report's lines as one line: the layout's runs of blanks and its line
// breaks made single spaces, the warning marks left out, in small letters.
std::string oneLine(const std::string& text) {
    std::string s;
    for (const char ch : text) {
        const char c = ch == '\n' ? ' ' : ch;
        // Drops leading blanks and all but the first of a run. Line breaks are already blanks by
        // now, so a break followed by an indent leaves one blank.
        if (c == ' ' && (s.empty() || s.back() == ' ')) continue;
        s += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The marks are spelled as the loop above leaves them: small letters and single blanks. The
    // bare stars come last: removed first, they would break up the longer marks and leave the word
    // "fatal" in the sentence.
    for (const std::string mark : {"***fatal**** ", "*** fatal **** ", "***"}) {
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;) s.erase(at, mark.size());
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// The code is compared exactly, and the first matching branch words it. An unknown code is not an
// error: "some_code" comes out as "some code". The view must not point into `out`, which is
// emptied before the first comparison.
void writeWarningSentence(std::string& out, std::string_view code, const RunInput& in, const RunRecord& r) {
    Sentence s(out);
    if (code == "breaking_waves") {
        s << "wave_height: " << Given{in.wave_height} << " m breaks in " << Given{in.depth}
          << " m of water (wavelength " << Digits4{r.WL} << " m): linear wave theory is not valid";
    } else if (code == "dispersion_not_converged") {
        s << "wave_period: the dispersion equation for " << Given{in.wave_period} << " s in " << Given{in.depth}
          << " m of water did not converge in 200 iterations: its last estimate of the wavelength is used";
    } else if (code == "friction_not_converged") {
        s << "friction: the Grant and Madsen friction calculation did not converge: its last values are used";
    } else if (code == "deltcw_above_z") {
        s << "current_height: " << Given{in.current_height}
          << " m lies inside the wave boundary layer: the Grant and Madsen method may not be appropriate";
    } else if (code == "phi100_above_10_degrees") {
        // The angle is held in radians and may be negative; only its size is told. For example,
        // -0.5 is printed as 28.65 degrees.
        s << "wave_direction: waves and current are " << Digits4{std::fabs(r.PHI100) * 180 / 3.14159265358979323846}
          << " degrees apart, more than 10: the Smith method may not be appropriate";
    } else if (code == "current_exceeds_waves" || code == "waves_exceed_current") {
        // The two codes are opposite cases of one comparison, so this flag picks both the relation
        // and the method named. "Not above" also covers equal velocities.
        const bool current = code == "current_exceeds_waves";
        s << "current_speed: the current in the wave boundary layer (" << Digits4{r.UA} << " m/s) is "
          << (current ? "above" : "not above") << " the wave orbital velocity (" << Digits4{r.UB} << " m/s): the "
          << (current ? "Grant and Madsen" : "Smith") << " method may not be appropriate";
    } else if (code == "weak_waves_neglected") {
        s << "wave_height: the wave motion at the bed of " << Given{in.wave_height}
          << " m waves is too weak for the combined-flow method: the run is computed as a current alone";
    } else if (code == "grain_size_outside_range") {
        grainSizeSentence(out, in);
    } else if (code == "smith_directions_differ") {
        s << "wave_direction: " << Given{in.wave_direction} << " degrees is not along current_direction "
          << Given{in.current_direction} << " degrees: the Smith method takes waves and current in one direction";
    } else if (code == "below_ackers_white_threshold") {
        s << "the Ackers-White mobility number is below its critical value " << Digits4{r.AGR}
          << ": the transport rate is 0";
    } else if (code == "cohesive_undefined") {
        // Counts how many of the three parameters are exactly 0. None means the bed stress is the
        // cause instead; otherwise the count chooses between "is" and "are". With only WSET and
        // TAUCD at 0 the text reads "settling_velocity, deposition_stress are 0 or missing".
        const int count = (r.WSET == 0) + (r.PROBR == 0) + (r.TAUCD == 0);
        s << "the cohesive concentration cannot be calculated: ";
        if (count == 0) {
            s << "the bed stress is not below deposition_stress " << Given{r.TAUCD}
              << " Pa, so no sediment deposits: the transport rate and concentration are set to 0";
        } else {
            // The parameters that are 0, named in the order of the file COHESIVE's check.
            bool first = true;
            // Puts the comma before every name but the first, so any of the three may be absent
            // without leaving a stray separator.
            auto add = [&](const char* name) {
                s << (first ? "" : ", ") << name;
                first = false;
            };
            if (r.WSET == 0) add("settling_velocity");
            if (r.PROBR == 0) add("resuspension_probability");
            if (r.TAUCD == 0) add("deposition_stress");
            s << (count > 1 ? " are" : " is") << " 0 or missing: the transport rate and concentration are set to 0";
        }
    } else if (code == "bagnold_efficiency_limited") {
        s << "the Bagnold efficiency factor came out above 1 and is set to 1: the work of transport cannot exceed "
             "the stream power";
    } else if (code == "transport_exceeds_capacity") {
        // The limit is worked out here from the recorded speed and depth: speed times depth is the
        // water flow per metre of width, and the constant is the share of it taken as sediment.
        // With U100 = 0.5 and D = 2 the limit is 1 times the constant.
        s << "volume_rate: " << Digits4{r.SEDV} << " m3/s/m is more than the flow can carry ("
          << Digits4{PACKED_BED_CONCENTRATION * r.U100 * r.D}
          << " m3/s/m, a packed bed moving with the current through the whole depth): the transport formula is "
             "outside its range";
    } else if (code == "smith_settling_exponent_too_large") {
        s << "the Smith settling exponent is above 3.125: the grains are not suspended and the suspended load is 0";
    } else if (code == "result_not_finite") {
        s << "a result is not a finite number: the run's values lie outside the range the formulas can compute";
    } else {
        // A warning of its own words alone: its code as words.
        for (const char c : code) out += c == '_' ? ' ' : c;
    }
}

// Makes a new string at each call; a caller wording many runs can pass one string to
// writeWarningSentence again and again and reuse its room.
std::string warningSentence(std::string_view code, const RunInput& in, const RunRecord& r) {
    std::string s;
    writeWarningSentence(s, code, in, r);
    return s;
}

// The stop is recognised by the report's own words, searched in capitals before oneLine makes them
// small. If the report's wording changes, these searches no longer match and the stop falls
// through to the general case at the end, with no error.
std::string stopSentence(const std::string& reportText, const RunInput& in, const RunRecord& r) {
    if (reportText.find("FINE SEDIMENT - THEORY NOT APPLICABLE") != std::string::npos) {
        std::string text;
        Sentence s(text);
        s << "grain_size: " << Given{in.grain_size}
          << " m is too fine for the Ackers-White method (its dimensionless grain size " << Digits4{r.DGR}
          << " is not above 1)";
        // The Sentence has written straight into `text`, so the string is complete here and
        // nothing is left to flush.
        return text;
    }
    if (reportText.find("KELVIN FUNCTIONS AT X=0 ARE INFINITE") != std::string::npos)
        return "the Kelvin functions of the boundary layer have an argument below 1e-6, where they are infinite";
    // Any other stop keeps the report's words, tidied to one line; an empty report gives an empty
    // sentence.
    return oneLine(reportText);
}

}  // namespace shoalrun
