// Expected bedforms: the Wentworth size class of the grains, the kind of flow,
// empirical speed bands per class, and the ripple dimensions.
#include <cmath>
#include <initializer_list>
#include <limits>

#include "record_format.h"
#include "precision.h"
#include "record.h"
#include "bedform.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {

namespace {

// Which list a bedform text goes to, as data.
enum class Names { Nothing, Wave, Current, Mixed };

// The classification being built, and the text of the report's bedform
// section where it is wanted (nullptr where only the data is); whether the
// names of the bedforms are kept in it as texts, and which list the texts
// written now go to. Handed to every step of the classification.
struct Classifying {
    BedformClassification* current = nullptr;
    std::string* reportText = nullptr;
    bool keepNames = true;
    Names naming = Names::Nothing;
};

// A line of the section, straight onto the end of its text.
RecordInto reportLine(Classifying& s) { return RecordInto(*s.reportText); }

// Joins texts with "; " and puts no separator before the first, so two calls with A and B leave
// "A; B".
void appendName(std::string& to, const char* text) {
    if (!to.empty()) to += "; ";
    to += text;
}

void line(Classifying& s, const char* text) {
    if (s.reportText) reportLine(s).T(21).A(text);
    if (!s.keepNames) return;
    switch (s.naming) {
        case Names::Wave: appendName(s.current->waveBedforms, text); break;
        case Names::Current: appendName(s.current->currentBedforms, text); break;
        case Names::Mixed: appendName(s.current->mixedBedforms, text); break;
        case Names::Nothing: break;
    }
}
void empty(Classifying& s) {
    if (s.reportText) *s.reportText += '\n';
}
// The heading of the section.
void heading(Classifying& s, const char* text) {
    if (s.reportText) reportLine(s).T(11).A(text);
}
// A line of ripple dimensions.
void dimension(Classifying& s, const char* text, double metres) {
    if (s.reportText) reportLine(s).T(21).A(text).F(7, 3, metres).A("M");
}

// Names the bedforms of one list: the texts `list` writes are kept as the
// wave (or current) bedforms of the classification.
void named(Classifying& s, Names kind, void (*list)(Classifying&, double), double speed) {
    const Names outer = s.naming;
    s.naming = kind;
    if (kind == Names::Wave) s.current->waveBedforms.clear();
    if (kind == Names::Current) s.current->currentBedforms.clear();
    list(s, speed);
    s.naming = outer;
}

// One band of a speed list: the speeds from `lower` on (up to the next band's
// lower bound) give `text`.
struct Band {
    // The first band's bound is never compared, so its 0 is only a placeholder. Upper bounds come
    // from the following entry, so a list must be in ascending order.
    double lower;
    const char* text;
};

// A list of half-open bands [lower, next lower); the first band holds every
// speed below the second band's bound.
void halfOpenList(Classifying& s, double speed, std::initializer_list<Band> bands) {
    const Band* b = bands.begin();
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const bool aboveLower = i == 0 || speed >= b[i].lower;
        const bool belowUpper = i + 1 == bands.size() || speed < b[i + 1].lower;
        if (aboveLower && belowUpper) line(s, b[i].text);
    }
}

// Wave-orbital lists.
void listA(Classifying& s, double UB) {
    halfOpenList(s, UB, {{0, "NO TRANSPORT"},
                         {SP(0.3f), "WAVE RIPPLES"},
                         {1, "WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED"},
                         {2, "WAVE-INDUCED (UPPER) FLAT BED"}});
}
void listB(Classifying& s, double UB) {
    halfOpenList(s, UB, {{0, "NO TRANSPORT"},
                         {SP(0.2f), "WAVE RIPPLES"},
                         {SP(0.9f), "WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED"},
                         {SP(1.25f), "WAVE-INDUCED (UPPER) FLAT BED"}});
}
void listC(Classifying& s, double UB) {
    halfOpenList(s, UB, {{0, "NO TRANSPORT"},
                         {SP(0.13f), "WAVE RIPPLES"},
                         {SP(0.8f), "WAVE RIPPLES OR WAVE-INDUCED (UPPER) FLAT BED"},
                         {1, "WAVE-INDUCED (UPPER) FLAT BED"}});
}
void listD(Classifying& s, double UB) {
    halfOpenList(s, UB, {{0, "NO TRANSPORT"},
                         {SP(0.1f), "WAVE RIPPLES"},
                         {SP(0.7f), "WAVE-INDUCED (UPPER) FLAT BED"}});
}

// Current list of very coarse sand: closed bands, a speed on a shared bound
// belongs to both neighbours.
void listE(Classifying& s, double U100) {
    const double b1 = SP(0.4f), b2 = SP(0.45f), b3 = SP(0.5f), b4 = SP(0.6f), b5 = 1,
                 b6 = SP(2.95f);
    if (U100 < b1) line(s, "NO TRANSPORT");
    if (U100 >= b1 && U100 <= b2) line(s, "2-D MEGARIPPLES OR SAND WAVES");
    if (U100 >= b2 && U100 <= b3) line(s, "FLAT BED (LOWER) OR 2-D MEGARIPPLES OR SAND WAVES");
    if (U100 >= b3 && U100 <= b4) line(s, "2-D MEGARIPPLES OR SAND WAVES");
    if (U100 >= b4 && U100 <= b5) line(s, "SAND WAVES");
    if (U100 >= b5 && U100 <= b6) line(s, "FLAT BED (UPPER) AND SAND RIBBONS");
    if (U100 >= b6) line(s, "SEDIMENT IN SUSPENSION");
}

// Current lists of coarse, medium and fine sand.
void listF(Classifying& s, double U100) {
    halfOpenList(s, U100, {{0, "NO TRANSPORT"},
                           {SP(0.25f), "CURRENT RIPPLES"},
                           {SP(0.35f), "FLAT BED (LOWER)"},
                           {SP(0.4f), "FLAT BED (LOWER) OR 2-D MEGARIPPLES"},
                           {SP(0.45f), "2-D MEGARIPPLES"},
                           {SP(0.5f), "2-D MEGARIPPLES OR SAND WAVES"},
                           {SP(0.6f), "SAND WAVES OR 3-D MEGARIPPLES"},
                           {1, "3-D MEGARIPPLES"},
                           {SP(1.5f), "FLAT BED (UPPER) AND SAND RIBBONS"},
                           {SP(2.4f), "SEDIMENT IN SUSPENSION"}});
}
void listG(Classifying& s, double U100) {
    halfOpenList(s, U100, {{0, "NO TRANSPORT"},
                           {SP(0.2f), "CURRENT RIPPLES"},
                           {SP(0.5f), "2-D MEGARIPPLES"},
                           {SP(0.6f), "SAND WAVES OR 3-D MEGARIPPLES"},
                           {1, "3-D MEGARIPPLES"},
                           {SP(1.5f), "FLAT BED (UPPER) AND SAND RIBBONS"},
                           {SP(1.7f), "SEDIMENT IN SUSPENSION"}});
}
void listH(Classifying& s, double U100) {
    halfOpenList(s, U100, {{0, "NO TRANSPORT"},
                           {SP(0.13f), "CURRENT RIPPLES"},
                           {SP(0.6f), "FLAT BED (UPPER) AND SAND RIBBONS"},
                           {SP(0.85f), "SEDIMENT IN SUSPENSION"}});
}

// Ripple height from its length (Allen 1970), both in metres.
double allenHeight(double length) { return SP(0.00074f) * std::pow(100 * length, SP(1.19f)); }

void waveRippleDimensions(Classifying& s, double UB, double AB, double nu, double thetaC, double S) {
    if (thetaC < SP(0.04f) && S >= SP(0.04f) && S < SP(0.18f)) {
        line(s, "POORLY DEVELOPED RIPPLES MAY EXIST DEPENDING ON");
        line(s, "LOCAL BIOTURBATION RATES AND BROADNESS OF WAVE SPECTRUM");
    }
    // Length from the orbital excursion and the wave Reynolds number (Boyd et al 1988).
    const double length = 557 * AB * std::pow(UB * AB / nu, SP(-0.68f));
    const double height = allenHeight(length);
    s.current->waveRippleLength = length;
    s.current->waveRippleHeight = height;
    dimension(s, "WAVE RIPPLE LENGTH FROM BOYD ET AL (1988) = ", length);
    dimension(s, "WAVE RIPPLE HEIGHT FROM ALLEN (1970)        = ", height);
}

void currentRippleDimensions(Classifying& s, double D50) {
    const double length = 1000 * D50;  // a thousand grain diameters (Yalin 1964)
    const double height = allenHeight(length);
    s.current->currentRippleLength = length;
    s.current->currentRippleHeight = height;
    dimension(s, "CURRENT RIPPLE LENGTH FROM YALIN (1964) = ", length);
    dimension(s, " RIPPLE HEIGHT FROM ALLEN (1970)        = ", height);
}

// Opening of the mixed-flow classification; returns true when the wave
// ripples dominate (after writing the dominant list).
bool mixedFlowPreamble(Classifying& s, bool coDirectional, double R, void (*waveList)(Classifying&, double),
                       void (*currentList)(Classifying&, double), double UB, double U100) {
    if (coDirectional) {
        line(s, "BEDFORMS UNKNOWN FOR CO-DIRECTIONAL MIXED FLOW");
        line(s, "CONDITIONS BUT:");
    } else {
        line(s, "BEDFORMS UNKNOWN FOR ORTHOGONAL MIXED FLOW CONDITIONS ");
        line(s, "FOR OTHER THAN FINE-MEDIUM SAND BUT:");
    }
    line(s, "WORK BY TARV ET AL (1987) SHOWS THAT INDEPENDENT");
    line(s, "WAVE AND CURRENT BEDFORMS MAY EXIST WHICH WOULD BE:");
    empty(s);
    if (R >= 1) {
        s.current->dominance = BedformClassification::Dominance::Waves;
        line(s, "WAVE RIPPLES DOMINATE");
        named(s, Names::Wave, waveList, UB);
        return true;
    }
    s.current->dominance = BedformClassification::Dominance::Current;
    line(s, "CURRENT RIPPLES DOMINATE");
    named(s, Names::Current, currentList, U100);
    return false;
}

// Waves and a current at more than 45 degrees on fine or medium sand, from
// the wave and current Shields parameters.
void orthogonalClassification(Classifying& s, double thetaW, double thetaC, double S, double R, double UB,
                              double AB, double nu) {
    line(s, "WORK BY TARV ET AL (1987) SHOWS THAT INDEPENDENT");
    line(s, "WAVE AND CURRENT BEDFORMS EXIST WHICH ARE:");
    empty(s);
    s.naming = Names::Mixed;
    if (S > 1) {
        line(s, "BEYOND DATA RANGE.");
        line(s, "POSSIBLE WAVE/CURRENT INDUCED FLAT BED");
        line(s, "AND/OR SEDIMENT IN SUSPENSION");
        s.naming = Names::Nothing;
        return;
    }
    if (S < SP(0.04f)) {
        line(s, "NO TRANSPORT  FLAT BED");
    } else if (R < 1) {
        s.current->dominance = BedformClassification::Dominance::Current;
        line(s, "CURRENT RIPPLES DOMINATE");
        line(s, S > SP(0.08f) ? "LINGUOID FORMS DOMINATE"
                           : "STRAIGHT CRESTED AND LINGUOID FORMS PRESENT");
    } else {
        using Dominance = BedformClassification::Dominance;
        const double lnC = std::log(thetaC);
        if (thetaW < std::exp(1.314 * lnC + 1.8212)) {
            s.current->dominance = Dominance::Current;
            line(s, "CURRENT RIPPLES WITH SUBORDINATE WAVE RIPPLES");
        } else if (thetaW < std::exp(1.52 * lnC + 3.49)) {
            line(s, "WAVE AND CURRENT RIPPLES");
        } else if (thetaW < std::exp(3.322 * lnC + 15.3)) {
            s.current->dominance = Dominance::Waves;
            line(s, "WAVE RIPPLES WITH SUBORDINATE CURRENT RIPPLES");
        } else {
            s.current->dominance = Dominance::Waves;
            line(s, "WAVE RIPPLES DOMINATE");
        }
    }
    s.naming = Names::Nothing;
    waveRippleDimensions(s, UB, AB, nu, thetaC, S);
}

}  // namespace

namespace {

void classify(Classifying& s, BedformClassification& c, double U100, double UA, double UB, double D50, double FCW,
              double PHIB, double RHOW, double RHOS, double AB, INT IP1) {
    using Size = BedformClassification::SizeClass;
    using Flow = BedformClassification::FlowKind;
    c.flow = UB != 0 && UA != 0 ? (PHIB * 180 / kPi <= 45 ? Flow::CoDirectional : Flow::Orthogonal)
             : UB != 0          ? Flow::WavesOnly
             : UA != 0          ? Flow::CurrentOnly
                                : Flow::Still;
    if (IP1 == 7) {
        c.sizeClass = Size::Cohesive;
        empty(s);
        empty(s);
        heading(s, "NO BEDFORMS ESTIMATES FOR COHESIVE SEDIMENTS ");
        return;
    }
    empty(s);
    empty(s);
    heading(s, "EXPECTED BEDFORMS ARE (J. K. TARV):");
    empty(s);
    if (D50 > SP(0.002f)) {
        c.sizeClass = Size::Gravel;
        line(s, "POSSIBLE GRAVEL RIPPLES (E.G. .2 M HIGH & 2 M LONG)");
        line(s, "(SEE P.T. HALVOR OF OSTRAVEN FOR FURTHER DETAIL)");
        return;
    }
    if (D50 <= SP(0.000125f)) {
        c.sizeClass = Size::VeryFineSandOrFiner;
        line(s, "VERY FINE SAND OR CLAY OR SILT (WENTWORTH SCALE)");
        line(s, "NO BEDFORM DATA AVAILABLE");
        return;
    }

    const double G = GRAV_SI;
    const double nu = 0.0013 / RHOW;  // kinematic viscosity of sea water
    const double twoDrho = (RHOS - RHOW) + (RHOS - RHOW);
    // Shields parameters of the waves (with the friction factor) and of the
    // current (with a fixed drag factor).
    const double thetaW = RHOW * FCW * (UB * UB) / (twoDrho * G * D50);
    const double thetaC = RHOW * SP(0.006f) * (UA * UA) / (twoDrho * G * D50);
    const double S = thetaW + thetaC;
    const double R = thetaW / thetaC;

    // Wentworth class; each bound belongs to the coarser class.
    const double dmm = 1000 * D50;
    const int sizeClass = dmm >= 1 ? 1 : dmm >= 0.5 ? 2 : dmm >= 0.25 ? 3 : 4;
    c.sizeClass = sizeClass == 1   ? Size::VeryCoarseSand
                  : sizeClass == 2 ? Size::CoarseSand
                  : sizeClass == 3 ? Size::MediumSand
                                   : Size::FineSand;

    const bool mixed = UB != 0 && UA != 0;
    const bool coDirectional = PHIB * 180 / kPi <= 45;

    switch (sizeClass) {
        case 1:
        case 2: {
            const bool veryCoarse = sizeClass == 1;
            line(s, veryCoarse ? "VERY COARSE SAND (WENTWORTH SCALE)" : "COARSE SAND (WENTWORTH SCALE)");
            line(s, "BEDFORM DIMENSIONS NOT YET AVAILABLE");
            void (*currentList)(Classifying&, double) = veryCoarse ? listE : listF;
            if (mixed) mixedFlowPreamble(s, coDirectional, R, listA, currentList, UB, U100);
            if (UB != 0) {
                line(s, "WAVE INDUCED BEDFORMS:");
                named(s, Names::Wave, veryCoarse ? listA : listB, UB);
            }
            if (UA != 0) {
                line(s, "CURRENT INDUCED BEDFORMS:");
                named(s, Names::Current, currentList, U100);
            }
            return;
        }
        case 3:
        case 4: {
            const bool medium = sizeClass == 3;
            line(s, medium ? "MEDIUM SAND (WENTWORTH SCALE)" : "FINE SAND (WENTWORTH SCALE)");
            void (*waveList)(Classifying&, double) = medium ? listC : listD;
            void (*currentList)(Classifying&, double) = medium ? listG : listH;
            if (mixed) {
                if (!coDirectional) {
                    orthogonalClassification(s, thetaW, thetaC, S, R, UB, AB, nu);
                } else if (mixedFlowPreamble(s, true, R, waveList, currentList, UB, U100)) {
                    waveRippleDimensions(s, UB, AB, nu, thetaC, S);
                } else {
                    currentRippleDimensions(s, D50);
                }
            } else if (UB != 0) {
                if (medium) line(s, "WAVE INDUCED BEDFORMS:");
                named(s, Names::Wave, waveList, UB);
                waveRippleDimensions(s, UB, AB, nu, thetaC, S);
            } else if (!medium || UA != 0) {
                if (medium) line(s, "CURRENT INDUCED BEDFORMS:");
                named(s, Names::Current, currentList, U100);
                currentRippleDimensions(s, D50);
            }
            return;
        }
    }
}

}  // namespace

void classifyBedforms(BedformClassification& c, bool names, double U100, double UA, double UB,
                      double D50, double FCW, double PHIB, double RHOW, double RHOS, double AB,
                      INT IP1, std::string* text) {
    // As a fresh classification, the texts' room kept.
    c.sizeClass = BedformClassification::SizeClass::None;
    c.flow = BedformClassification::FlowKind::Still;
    c.dominance = BedformClassification::Dominance::None;
    c.waveBedforms.clear();
    c.currentBedforms.clear();
    c.mixedBedforms.clear();
    c.waveRippleLength = c.waveRippleHeight = std::numeric_limits<double>::quiet_NaN();
    c.currentRippleLength = c.currentRippleHeight = std::numeric_limits<double>::quiet_NaN();
    Classifying s{&c, text, names, Names::Nothing};
    classify(s, c, U100, UA, UB, D50, FCW, PHIB, RHOW, RHOS, AB, IP1);
}

BedformClassification classifyBedforms(double U100, double UA, double UB, double D50, double FCW,
                                       double PHIB, double RHOW, double RHOS, double AB, INT IP1,
                                       std::string* text) {
    BedformClassification c;
    classifyBedforms(c, true, U100, UA, UB, D50, FCW, PHIB, RHOW, RHOS, AB, IP1, text);
    return c;
}

void BEDFORM(const RunRecord& r) {
    classifyBedforms(r.U100, r.UA, r.UB, r.D50, r.FCW, r.PHIB, r.RHOW, r.RHOS, r.AB, r.IP1,
                     &channels().outdata);
}

}  // namespace shoalrun
