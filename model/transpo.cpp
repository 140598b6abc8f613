// The transport step: chooses the formula by method and kind of flow, forms
// the quantities the formulas share, and turns the result into the net
// transport rate by volume and mass and its direction.
#include "record.h"
#include "transpo.h"

#include <cmath>

#include "settle.h"
#include "precision.h"
#include "smith.h"
#include "steps.h"
#include "channels.h"
#include "record_format.h"

namespace shoalrun {

double transportDirection(double X, double Y, double PHI, double DIR, double WDIR) {
    const double ANGQ = std::atan2(Y, X);  // direction of the vector from the wave line
    // Deviation of the transport from the current, turned towards the waves.
    double DEVQ = std::fabs((PHI - ANGQ) * 180 / kPi);
    if (DIR - WDIR < 0) DEVQ = -DEVQ;
    const double d = std::fabs(DIR - WDIR);
    double SEDIR = 0;
    if (d <= 90)
        SEDIR = DIR - DEVQ;
    else if (d <= 180)
        SEDIR = DIR + DEVQ;
    else if (d <= 270)
        SEDIR = DIR - DEVQ;
    else if (d <= 360)
        SEDIR = DIR + DEVQ;
    if (SEDIR < 0) SEDIR += 360;
    if (SEDIR >= 360) SEDIR -= 360;
    return SEDIR;
}

PhaseSetup phaseSetup(double PER, double TBEDOFF, double TBEDON, double TSUSOFF, double TSUSON) {
    PhaseSetup p;
    // Without a bedload-only phase (the grains go straight into suspension)
    // the sediment moves while it is in suspension.
    const double stop = TBEDOFF != 0 ? TBEDOFF : TSUSOFF;
    const double restart = TBEDON != 0 ? TBEDON : TSUSON;
    if (TBEDOFF == PER / 2 || TSUSOFF == PER / 2) {
        // Transport never stops: the half period is split at its middle.
        p.TPH1 = p.TPH2 = p.TPH2S = PER / 4;
    } else if (stop > 0 && restart > 0) {
        p.TPH1 = stop;
        p.TPH2 = PER / 2 - restart;
        p.TPH2S = restart;
    } else {
        p.TPH1 = stop;
        p.TPH2 = 0;
    }
    p.NPH1 = p.TPH1 >= 10 ? 20 : 10;
    p.NPH2 = p.TPH2 >= 10 ? 20 : 10;
    p.DTPH1 = p.TPH1 / p.NPH1;
    p.DTPH2 = p.TPH2 / p.NPH2;
    return p;
}

namespace {

void noPureBedloadNote(const char* formula) {
    toOutdata("");
    toOutdata(std::string(" NO \"PURE\" BEDLOAD TRANSPORT PHASE THEREFORE THE ") + formula +
              " EQUATION MAY BE INAPPROPRIATE");
}

}  // namespace

void transportCapacityCheck(const INT& IRUN, const double& SEDV, const double& U100,
                            const double& D) {
    const double capacity = PACKED_BED_CONCENTRATION * U100 * D;
    if (!(SEDV > capacity)) return;
    warning("transport_exceeds_capacity", {"", "", " ***WARNING***",
            Rec(" FOR BT#").I(3, IRUN).A(" NET TRANSPORT RATE").PE(10, 3, SEDV)
                .A(" M**3/S/M IS MORE THAN THE FLOW CAN CARRY"),
            " (A PACKED BED, VOLUME CONCENTRATION 0.635, MOVING WITH THE CURRENT",
            Rec(" THROUGH THE WHOLE DEPTH:").PE(10, 3, capacity).A(" M**3/S/M)"),
            " THE TRANSPORT FORMULA IS OUTSIDE ITS RANGE FOR THIS RUN; THE RATE IS NOT CHANGED"});
}

void TRANSPO(RunRecord& r) {
    // The record's fields under the names of the method's description.
    const INT& IRUN = r.IRUN;
    const double &D = r.D, &UA = r.UA, &UB = r.UB, &U100 = r.U100, &PHIB = r.PHIB;
    const double &PHI100 = r.PHI100, &FCW = r.FCW, &PER = r.PER, &D50 = r.D50;
    const double &RHOS = r.RHOS, &RHOW = r.RHOW, &UCR = r.UCR;
    const double &USTCR = r.USTCR, &USTCSX = r.USTCSX, &USTWSX = r.USTWSX, &USTCWSX = r.USTCWSX;
    const double &AGR = r.AGR, &DGR = r.DGR, &DIR = r.DIR, &WDIR = r.WDIR;
    const double &TBEDOFF = r.TBEDOFF, &TBEDON = r.TBEDON, &TSUSOFF = r.TSUSOFF, &TSUSON = r.TSUSON;
    const double &PCTBED = r.PCTBED, &PCTSUS = r.PCTSUS;
    const INT& IP1 = r.IP1;
    const double &CINIT = r.CINIT, &TAUCD = r.TAUCD, &TAUCE = r.TAUCE, &WSET = r.WSET;
    const double &PROBR = r.PROBR, &ERCOEF = r.ERCOEF;
    double &SEDV = r.SEDV, &SEDM = r.SEDM, &SEDIR = r.SEDIR, &SEDXC = r.SEDXC, &SEDXT = r.SEDXT;
    double &SEDYM = r.SEDYM, &CCALC = r.CCALC, &EFFK = r.EFFK;
    const double G = GRAV_SI;
    const double DRHO = RHOS - RHOW;
    const double DGAMMA = DRHO * G;  // submerged specific weight of the grains
    const double FALL = settlingVelocity(D50, G, RHOW, DRHO, VISC_SI, UnitSystem::SI);
    const double TAUCR = RHOW * (USTCR * USTCR);  // critical bed stress for bedload
    // The current's components along and across the wave line.
    const double UAX = UA * std::cos(PHIB);
    const double UAY = UA * std::sin(PHIB);
    const double W = PER != 0 ? 2 * kPi / PER : 0;  // wave angular frequency
    // The same, as the formulas read them.
    TransportInput c;
    c.IRUN = IRUN;
    c.RHOW = RHOW;
    c.RHOS = RHOS;
    c.DRHO = DRHO;
    c.DGAMMA = DGAMMA;
    c.G = G;
    c.D50 = D50;
    c.D = D;
    c.FALL = FALL;
    c.UA = UA;
    c.U100 = U100;
    c.USTCSX = USTCSX;
    c.USTWSX = USTWSX;
    c.USTCWSX = USTCWSX;
    c.USTCR = USTCR;
    c.TAUCR = TAUCR;
    c.UCR = UCR;
    c.PHIB = PHIB;
    c.DIR = DIR;
    c.WDIR = WDIR;
    c.PER = PER;
    c.W = W;
    c.FCW = FCW;
    c.DGR = DGR;
    c.AGR = AGR;
    c.UAX = UAX;
    c.UAY = UAY;
    c.UB = UB;
    c.TBEDOFF = TBEDOFF;
    c.TBEDON = TBEDON;
    c.TSUSOFF = TSUSOFF;
    c.TSUSON = TSUSON;
    c.CINIT = CINIT;
    c.TAUCE = TAUCE;
    c.TAUCD = TAUCD;
    c.WSET = WSET;
    c.PROBR = PROBR;
    c.ERCOEF = ERCOEF;

    const INT method = (IP1 >= 1 && IP1 <= 7) ? IP1 : 1;
    SEDV = 0;
    SEDM = 0;
    SEDIR = 0;
    // The report's efficiency factor belongs to this run's Bagnold formula.
    if (method == 3) EFFK = 0;

    if (UA == 0) return;  // waves alone carry no net transport

    if (UB == 0) {
        // A steady current.
        if (method != 7) {
            if (PCTBED == 0 && PCTSUS == 0) return;  // below the threshold of motion
            if (PCTBED == 0) {
                if (method == 2) noPureBedloadNote("EINSTEIN-BROWN");
                if (method == 4) noPureBedloadNote("YALIN");
            }
        }
        const double TAUB = RHOW * FCW * (UA * UA) / 2;  // bed shear stress of the current
        switch (method) {
            case 1: ENGHAN(U100, TAUB, RHOW, D50, DGAMMA, SEDV); break;
            case 2: EINBWN(FALL, D50, TAUB, DGAMMA, SEDV); break;
            case 3: BAGNLD(RHOS, U100, UCR, SEDV); break;
            case 4: YALIN(c, SEDV); break;
            case 5: ACKWHT(c, SEDV); break;
            case 6: return;  // the suspended-load method needs waves
            case 7:
                TARVGB(r, TAUB, SEDM, CCALC);
                SEDV = SEDM / RHOS;
                break;
        }
        SEDIR = DIR;
        SEDM = RHOS * SEDV;
        return;
    }

    // Waves and a current together.
    if (method != 7) {
        if (TBEDOFF == 0 && TSUSOFF == 0) return;
        if (PCTBED == 0 && PCTSUS == 0) return;
    }
    // The along-wave transport of the phases: 0 for the methods that do not
    // integrate over them.
    SEDXC = 0;
    SEDXT = 0;
    const INT NLEV = 6, MEXT = 5;
    const PhaseSetup ph = phaseSetup(PER, TBEDOFF, TBEDON, TSUSOFF, TSUSON);
    CycleTransport t;

    switch (method) {
        case 1: ENGHANB(c, ph, t); break;
        case 2: EINBWNB(c, ph, t); break;
        case 3:
            BAGNLDB(c, SEDV, SEDIR, EFFK);
            SEDM = RHOS * SEDV;
            return;
        case 4: YALINB(c, ph, t); break;
        case 5: {
            AckersWhiteLimits limits;
            limits.TLO2 = ph.TPH2S;
            ACKWHTB(c, NLEV, MEXT, limits, t);
            break;
        }
        case 6: {
            SMITH(r, SEDV);
            SEDIR = DIR;
            SEDM = RHOS * SEDV;
            return;
        }
        case 7:
            TARVGBB(c, SEDM, CCALC);
            SEDIR = DIR;
            SEDV = SEDM / RHOS;
            SEDM = RHOS * SEDV;
            return;
    }
    // The record keeps the along-wave transport of the two phases.
    SEDXC = t.SEDXC;
    SEDXT = t.SEDXT;
    const double SEDYC = t.SEDYC, SEDYT = t.SEDYT;

    // Net transport from its time-averaged components along and across the
    // wave line.
    const double SEDXM = (SEDXC + SEDXT) / PER;
    SEDYM = (SEDYC + SEDYT) / PER;
    SEDV = std::sqrt(SEDXM * SEDXM + SEDYM * SEDYM);
    SEDIR = (SEDYM == 0 && SEDXM == 0) ? 0 : transportDirection(SEDXM, SEDYM, PHI100, DIR, WDIR);
    SEDM = RHOS * SEDV;
}

}  // namespace shoalrun
