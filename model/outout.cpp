// The RESULTS section of a run's report in OUTDATA and the run's line of the
// SEDOUT table.
#include <cmath>

#include "record.h"
#include "record_format.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {
namespace {

// The run's report lines, straight onto the end of OUTDATA's text.
struct ReportLines {
    // A reference, not a copy: a ReportLines owns no text, so line() and blank() can be const and
    // still append to the string it was built on. That string must outlive it.
    std::string& text;
    RecordInto line() const { return RecordInto(text); }
    void blank() const { text += '\n'; }
};

// The transport formula used for the run, and the friction method behind it.
void methodLines(const ReportLines& out, const INT& IP1, const INT& IP2, const double& UB,
                 const double& EFFK, const double& CCALC) {
    // Only one branch runs, and each names a single formula. The numbers it prints with the name,
    // EFFK or CCALC, come from the record; nothing is computed here.
    switch (IP1) {
        case 2:
            out.line().T(11).A("(EINSTEIN-BROWN (1950) BEDLOAD EQUATION)");
            break;
        case 3:
            // The exact test works because OSCIL assigns UB a plain 0 when the waves do not reach
            // the bed. Method 3 then goes by its bedload form, with K to three decimals; with wave
            // motion it is the total load form, with K to two.
            if (UB == 0) {
                out.line().T(11).A("(MODIFIED BAGNOLD (GADD, 1978) BEDLOAD EQUATION");
                out.line().T(11).A(" EFFICIENCY FACTOR, K = ").F(5, 3, EFFK);
            } else {
                out.line().T(11).A("(BAGNOLD (1963) TOTAL LOAD EQUATION)");
                out.line().T(11).A(" EFFICIENCY FACTOR, K = ").F(4, 2, EFFK);
            }
            break;
        case 4:
            out.line().T(11).A("(YALIN (1963) BEDLOAD EQUATION)");
            break;
        case 5:
            out.line().T(11).A("(ACKERS-WHITE TOTAL LOAD EQUATION)");
            break;
        case 6:
            out.line().T(11).A("(SMITH (1977) SUSPENDED LOAD EQUATION)");
            break;
        case 7:
            // CCALC appears in this section for method 7 alone, and only when the run has a
            // current, as OUTOUT skips methodLines when UA is 0.
            out.line().T(11).A("TARV AND GREENBERG (1980) COHESIVE SEDIMENT ").A("SUSPENDED LOAD");
            out.blank();
            out.line()
                .T(11)
                .A("CALCULATED SEDIMENT CONCENTRATION (ppm) (ie mg/l) = ")
                .PE(8, 2, CCALC);
            break;
        default:  // 1, and any code outside 1..7
            out.line().T(11).A("(ENGELUND-HANSEN (1967) TOTAL LOAD EQUATION)");
            break;
    }
    // Independent of the formula above: any IP2 other than 1 or 2 adds no friction lines.
    if (IP2 == 1) {
        out.line().T(11).A(" FRICTION FACTOR FROM GRANT & MADSEN (1979) ").A(" ");
        out.line().T(11).A(" (FOR WAVE-DOMINATED FLOWS)");
    } else if (IP2 == 2) {
        out.line().T(11).A(" FRICTION FACTOR FROM SMITH (1977) ").A(" ");
        out.line().T(11).A(" (FOR CURRENT-DOMINATED FLOWS)");
    }
}

}  // namespace

// Reads the record and changes nothing in it, so it must come after the steps that fill it. A
// field no step assigned is printed as it stands.
void OUTOUT(const RunRecord& r) {
    // The record's fields under the names of the report's description.
    const INT &IRUN = r.IRUN, &IP1 = r.IP1, &IP2 = r.IP2;
    const double &UB = r.UB, &AB = r.AB, &WL = r.WL, &FCW = r.FCW, &UA = r.UA, &U100 = r.U100;
    const double &PHIB = r.PHIB, &USTCS1 = r.USTCS1, &USTCS = r.USTCS, &USTWSX = r.USTWSX;
    const double &USTCWSX = r.USTCWSX, &USTCWSM = r.USTCWSM, &USTCW = r.USTCW;
    const double &USTCR = r.USTCR, &USTCRS = r.USTCRS, &TSUSOFF = r.TSUSOFF, &TBEDOFF = r.TBEDOFF;
    const double &TSUSON = r.TSUSON, &TBEDON = r.TBEDON, &PCTBED = r.PCTBED, &PCTSUS = r.PCTSUS;
    const double &EFFK = r.EFFK, &SEDM = r.SEDM, &SEDV = r.SEDV, &SEDIR = r.SEDIR, &CCALC = r.CCALC;
    Channels& c = channels();
    // Bound to the OUTDATA text of the channels in force at this call. ReportWriter swaps in
    // separate channels for each block of runs, which keeps the lines of runs computed side by
    // side apart.
    const ReportLines out{c.outdata};
    out.blank();
    out.line().T(4).A("RESULTS:");
    out.blank();

    // Near-bed waves.
    out.line().T(11).A("MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE");
    // T(56) fixes the column of the equals sign whatever the label's length. When the waves do not
    // reach the bed, OSCIL leaves UB, AB and WL at 0, and all three values print as zeros.
    out.line().T(11).A("VELOCITY, FROM LINEAR WAVE THEORY").T(56).A("=").F(7, 2, UB).A(" M/SEC");
    out.line().T(11).A("MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE");
    out.line().T(11).A("DISPLACEMENT, FROM LINEAR WAVE THEORY").T(56).A("=").F(8, 2, AB).A(" M");
    out.line().T(11).A("WAVELENGTH, FROM LWT DISPERSION EQUATION =").F(7, 2, WL).A(" M");
    out.blank();

    // Friction factor and where it comes from.
    out.line().T(11).A("BOTTOM FRICTION FACTOR =").F(7, 4, FCW);
    // The order of the tests matters: no wave motion is decided first, then no current, and IP2
    // counts only when both are present. With UB = 0, UA = 0.4 and IP2 = 1 the line names
    // Sternberg, not Grant and Madsen.
    if (UB == 0) {
        out.line().T(11).A("(STERNBERG, 1971)");
    } else if (UA == 0) {
        out.line().T(11).A("(JONSSON, 1966)");
    } else if (IP2 == 1) {
        out.line().T(11).A("(GRANT AND MADSEN, 1979)");
    } else if (IP2 == 2) {
        out.line().T(11).A("(SMITH, 1977)");
    }

    // Currents.
    const double degrees = PHIB * 90 / std::asin(1.0);
    out.line().T(11).A("CURRENT SPEED 1 M. ABOVE SEABED").T(53).A("=").F(7, 2, U100).A(" M/SEC");
    out.line().T(11).A("CURRENT SPEED TO BE USED IN BOTTOM STRESS");
    out.line().T(11).A("CALCULATIONS").T(53).A("=").F(7, 2, UA).A(" M/SEC");
    out.line().T(11).A("ANGLE BETWEEN WAVE AND CURRENT DIRECTIONS");
    // asin(1) is pi/2, so the conversion above is PHIB * 180 / pi: a PHIB of 0.7854 rad prints as
    // 45.00.
    out.line().T(11).A("WITHIN WAVE BOUNDARY LAYER").T(53).A("=").F(7, 2, degrees).A(" DEGREES");
    out.line().T(11).A("NOTE:  THIS APPLIES TO MIXED FLOW CONDITIONS ONLY");
    out.blank();

    // For method 7 the thresholds, phase times and percentages are all left out, and the report
    // goes straight on to the net transport.
    if (IP1 != 7) {
        // Thresholds of motion.
        out.line().T(11).A("CRITICAL SHEAR VELOCITY FOR INITIATION OF");
        out.line().T(11).A("BEDLOAD TRANSPORT").T(53).A("=").F(7, 4, USTCR).A(" M/SEC");
        out.line().T(11).A("CRITICAL SHEAR VELOCITY FOR INITIATION OF");
        out.line().T(11).A("SUSPENDED LOAD TRANSPORT").T(53).A("=").F(7, 4, USTCRS).A(" M/SEC");
        out.blank();
        // This only explains the two values just printed. USTCRS is not set here, so the note
        // holds only as long as the threshold step makes it equal to USTCR for method 5.
        if (IP1 == 5) {
            out.line().T(11).A("NOTE:  CRITICAL VELOCITY FOR BEDLOAD TRANSPORT ");
            out.line().T(17).A("IS CALCULATED USING THE ACKERS-WHITE METHOD RATHER THAN");
            out.line().T(17).A("THE SHIELDS CURVE.  THE CRITICAL VELOCITY FOR SUSPENDED");
            out.line().T(17).A("LOAD TRANSPORT IS NOT USED AND HAS BEEN SET EQUAL TO THE");
            out.line().T(17).A("CRITICAL VELOCITY FOR BEDLOAD TRANSPORT");
            out.blank();
        }

        // Timing of the transport phases after the crest.
        out.line().T(11).A("TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH");
        out.line().T(11).A("SUSPENDED LOAD TRANSPORT CEASES").T(54).A("=").F(6, 2, TSUSOFF).A(" SEC");
        out.line().T(11).A("TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH");
        out.line().T(11).A("BEDLOAD TRANSPORT CEASES").T(54).A("=").F(6, 2, TBEDOFF).A(" SEC");
        out.line().T(11).A("TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH");
        // Spaces inside the label, not T(54), line up the equals sign here and in the bedload line
        // below: 43 characters from column 11 put it in column 54. A changed label must keep that
        // length.
        out.line()
            .T(11)
            .A("SUSPENDED LOAD TRANSPORT RECOMMENCES       =")
            .F(6, 2, TSUSON)
            .A(" SEC");
        out.line().T(11).A("TIME, AFTER PASSAGE OF WAVE CREST, AT WHICH");
        out.line()
            .T(11)
            .A("BEDLOAD TRANSPORT RECOMMENCES              =")
            .F(6, 2, TBEDON)
            .A(" SEC");
        out.blank();

        // Shares of the wave period.
        out.line().T(11).A("PERCENT OF TIME IN ONLY BEDLOAD TRANSPORT PHASE =").F(7, 2, PCTBED);
        out.line().T(11).A("PERCENT OF TIME IN SUSPENDED LOAD TRANSPORT PHASE =").F(7, 2, PCTSUS);
        out.blank();
    }

    // Net transport.
    out.line().T(11).A("DIRECTION OF NET SEDIMENT TRANSPORT =").F(7, 2, SEDIR).A(" DEGREES TRUE");
    // G switches to an exponent for small values; with four fixed decimals a rate of 0.00001 would
    // print as 0.0000. The label ends in column 43, so T(44) on the next line sets the mass rate
    // right under the volume rate.
    out.line().T(6).A("TIME-AVERAGED NET SEDIMENT TRANSPORT =").G(12, 4, SEDV).A(" M**3/S/M ");
    out.line().T(44).G(12, 4, SEDM).A(" KG/S/M");
    // The table line that follows goes to SEDOUT, so in OUTDATA the method lines come directly
    // after this blank line.
    out.blank();

    // The run's line of the table.
    RecordInto(c.sedout)
        .I(3, IRUN)
        .F(8, 4, FCW)
        .F(8, 4, USTCS1)
        .F(8, 4, USTCS)
        .F(8, 4, USTWSX)
        .F(8, 4, USTCWSX)
        .F(8, 4, USTCWSM)
        .F(8, 4, USTCW)
        .F(11, 7, SEDM)
        .I(5, SEDIR);

    // A run without a current has no net transport formula to name.
    if (UA != 0) methodLines(out, IP1, IP2, UB, EFFK, CCALC);
}

}  // namespace shoalrun
