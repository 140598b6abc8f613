// INOUT: opens a run's section of the report with the banner (for run number
// 1) and the run's input values with their units.
#include "record.h"
#include "record_format.h"
#include "steps.h"
#include "channels.h"

namespace shoalrun {

namespace {
// The run's report lines, straight onto the end of OUTDATA's text.
struct ReportLines {
    // Held by reference, so the object adds to the caller's string and must not outlive it. The
    // two methods can be const because they change that string and not the member.
    std::string& text;
    RecordInto line() const { return RecordInto(text); }
    void blank() const { text += '\n'; }
};
}  // namespace

// Reads the record without changing it and appends in call order, so the order of the statements
// is the layout of the section. The roughness height printed is the argument RH; r.RH is not
// looked at here.
void INOUT(const RunRecord& r, const double& RH) {
    // The record's fields under the names of the report's description.
    const INT &IRUN = r.IRUN, &IP1 = r.IP1;
    const double &D = r.D, &U = r.U, &DIR = r.DIR, &Z = r.Z, &WHT = r.WHT, &PER = r.PER;
    const double &WDIR = r.WDIR, &D50 = r.D50, &RHOS = r.RHOS, &RHOW = r.RHOW, &F = r.F;
    const double &CINIT = r.CINIT, &TAUCE = r.TAUCE, &TAUCD = r.TAUCD, &WSET = r.WSET;
    const double &PROBR = r.PROBR, &ERCOEF = r.ERCOEF;
    // Bound to the string object itself, so it stays good while the banner below makes the text
    // grow, and later lines land after the banner.
    const ReportLines out{channels().outdata};
    // The test is on the run's own number, not its place in the input: a first run numbered 5 gets
    // no banner, and two runs numbered 1 get it twice.
    if (IRUN == 1) {
        toBoth({"",
                Rec().T(11).A("SHR92:  A SEDIMENT TRANSPORT MODEL "),
                Rec().T(11).A("        FOR CONTINENTAL SHELF CONDITIONS"),
                "",
                Rec().T(11).A("OSTRAVEN      SEPTEMBER, 1992"),
                "",
                Rec().T(11).A("THE USER SHOULD BE FAMILIAR WITH THE EQUATIONS USED"),
                Rec().T(11).A("AND THEIR LIMITATIONS"),
                "",
                Rec().T(11).A("ALL DIMENSIONAL VARIABLES ARE IN SI UNITS"),
                ""});
    }

    out.blank();
    out.blank();
    out.line().T(21).A("RUN NUMBER ").I(9, IRUN);
    out.line().T(4).A("INPUT DATA:");
    out.blank();
    out.line().T(11).A("WATER DEPTH =").F(7, 2, D).A(" M");
    out.line().T(11).A("CURRENT SPEED =").F(7, 2, U).A("  M/SEC");
    out.line().T(11).A("CURRENT DIRECTION =").F(7, 2, DIR).A(" DEGREES TRUE");
    out.line().T(11).A("HEIGHT ABOVE BED =").F(7, 2, Z).A("  M");
    out.line().T(11).A("WAVE HEIGHT =").F(7, 2, WHT).A(" M");
    out.line().T(11).A("WAVE PERIOD =").F(6, 2, PER).A(" SEC");
    out.line().T(11).A("WAVE DIRECTION =").F(7, 2, WDIR).A(" DEGREES TRUE");
    out.blank();
    // Six columns with five decimals hold just the point and the digits, in steps of 0.00001 m: a
    // grain of 0.000063 m shows as .00006.
    out.line().T(11).A("SEDIMENT GRAIN SIZE =").F(6, 5, D50).A(" M ");
    out.line().T(11).A("SEDIMENT DENSITY =").F(7, 1, RHOS).A(" KG/CUBIC M");
    out.line().T(11).A("FRACTION OF SEABED MATERIAL = ").F(5, 2, F);
    out.line().T(11).A("BOTTOM ROUGHNESS HEIGHT =").F(7, 4, RH).A(" M");
    out.blank();
    out.line().T(11).A("FLUID DENSITY =").F(7, 1, RHOW).A(" KG/CUBIC M");

    // For other method codes the section ends with the fluid density.
    if (IP1 == 7) {
        // The parameters of the cohesive-sediment method.
        out.line()
            .T(11)
            .A("THE INITIAL ESTIMATE OF SEDIMENT CONCENTR. =")
            .F(7, 2, CINIT)
            .A(" (ppm) (ie. mg/l)");
        out.line().T(11).A("THE CRITICAL STRESS FOR EROSION = ").F(7, 3, TAUCE).A(" (Pa)");
        out.line().T(11).A("THE CRITICAL STRESS FOR DEPOSITION  = ").F(7, 3, TAUCD).A(" (Pa)");
        // Five decimals keep slow settling visible: 0.0005 m/s would show as 0.00 with two.
        out.line().T(11).A("THE SETTLING VELOCITY  = ").F(7, 5, WSET).A(" (m/s)");
        out.line().T(11).A("THE PROBABILITY OF RESUSPENSION = ").F(7, 1, PROBR);
        out.line().T(11).A("THE PROPORTIONALITY COEFFICIENT FOR EROSION RATE = ").F(7, 1, ERCOEF);
    }
}

}  // namespace shoalrun
