#include "spline.h"

#include <string>

#include "record_format.h"
#include "precision.h"
#include "channels.h"

namespace shoalrun {

namespace {

// Element (i, j) of the column-major coefficient matrix, 1-based.
inline double& C(double* COEF, INT LDCOEF, INT i, INT j) {
    return COEF[(j - 1) * LDCOEF + (i - 1)];
}
inline double C(const double* COEF, INT LDCOEF, INT i, INT j) {
    return COEF[(j - 1) * LDCOEF + (i - 1)];
}

// Interval where the last search ended; the next search starts there. One per
// thread, so that runs computed side by side do not disturb each other's
// search (it never changes a result).
thread_local INT lastInterval = 1;

}  // namespace

void ICSICU(const double* XT, const double* YT, const INT& NT, const double* ENDPAR, double* COEF,
            const INT& LDCOEF, INT& IER) {
    IER = 0;
    if (LDCOEF < NT - 1) {
        IER = 129;
    } else if (NT < 2) {
        IER = 130;
    }
    if (IER != 0) {
        UERTST(IER, "ICSICU");
        return;
    }
    const INT n = NT;
    const INT ld = LDCOEF;
    if (n > 2) {
        // Interval weights and second divided differences of the interior knots.
        for (INT i = 2; i <= n - 1; ++i) {
            const double h1 = XT[i - 1] - XT[i - 2];
            const double h2 = XT[i] - XT[i - 1];
            if (!(h1 > 0) || !(h2 > 0)) {
                IER = 131;
                UERTST(IER, "ICSICU");
                return;
            }
            const double m1 = (YT[i - 1] - YT[i - 2]) / h1;
            const double m2 = (YT[i] - YT[i - 1]) / h2;
            C(COEF, ld, i, 1) = h2 / (h1 + h2);
            C(COEF, ld, i, 2) = 1 - C(COEF, ld, i, 1);
            C(COEF, ld, i, 3) = 6 * (m2 - m1) / (h1 + h2);
        }
    }
    // Forward elimination of the tridiagonal system for the second derivatives.
    C(COEF, ld, 1, 1) = -ENDPAR[0] / 2;
    C(COEF, ld, 1, 2) = ENDPAR[1] / 2;
    for (INT i = 2; i <= n - 1; ++i) {
        const double p = 2 + C(COEF, ld, i, 2) * C(COEF, ld, i - 1, 1);
        C(COEF, ld, i, 1) = -C(COEF, ld, i, 1) / p;
        C(COEF, ld, i, 2) = (C(COEF, ld, i, 3) - C(COEF, ld, i, 2) * C(COEF, ld, i - 1, 2)) / p;
    }
    // Back substitution, turning each row into the cubic of its interval.
    double s2next = (ENDPAR[3] - ENDPAR[2] * C(COEF, ld, n - 1, 2)) /
                    (ENDPAR[2] * C(COEF, ld, n - 1, 1) + 2);
    for (INT i = n - 1; i >= 1; --i) {
        const double s2 = C(COEF, ld, i, 1) * s2next + C(COEF, ld, i, 2);
        const double h = XT[i] - XT[i - 1];
        C(COEF, ld, i, 3) = (s2next - s2) / 6 / h;
        C(COEF, ld, i, 2) = s2 / 2;
        C(COEF, ld, i, 1) =
            (YT[i] - YT[i - 1]) / h - (C(COEF, ld, i, 3) * h + C(COEF, ld, i, 2)) * h;
        s2next = s2;
    }
}

void ICSEVU(const double* XT, const double* YT, const INT& NT, const double* COEF,
            const INT& LDCOEF, const double* XE, double* YE, const INT& NE, INT& IER) {
    if (NE <= 0) return;
    bool below = false, above = false;
    INT i = lastInterval;
    if (i < 1 || i > NT - 1) i = 1;
    for (INT k = 0; k < NE; ++k) {
        const double x = XE[k];
        while (i > 1 && x < XT[i - 1]) --i;
        while (i < NT - 1 && x >= XT[i]) ++i;
        double d = x - XT[i - 1];
        if (x < XT[0]) {
            below = true;  // first cubic, extrapolated to the left
        } else if (x >= XT[NT - 1]) {
            if (x > XT[NT - 1]) above = true;  // last cubic, extrapolated to the right
        } else if (d == 0) {
            YE[k] = YT[i - 1];  // a knot gives its ordinate exactly
            continue;
        }
        YE[k] = ((C(COEF, LDCOEF, i, 3) * d + C(COEF, LDCOEF, i, 2)) * d + C(COEF, LDCOEF, i, 1)) *
                    d +
                YT[i - 1];
    }
    lastInterval = i;
    IER = above ? 34 : below ? 33 : 0;
    if (below) UERTST(33, "ICSEVU");
    if (above) UERTST(34, "ICSEVU");
}

void UERTST(const INT& IER, const char* RNAME) {
    const char* level = "NON-DEFINED";
    INT shown = IER;
    if (IER >= 128) {
        level = "TERMINAL";
        shown = IER - 128;
    } else if (IER >= 64) {
        level = "WARNING(WITH FIX)";
        shown = IER - 64;
    } else if (IER >= 32) {
        level = "WARNING";
        shown = IER - 32;
    }
    std::string levelField(level);
    levelField.resize(20, ' ');
    std::string name(RNAME);
    name.resize(6, ' ');
    const std::string line = Rec(" ****** (UERTST) *******  ")
                                 .A(levelField)
                                 .A("    ")
                                 .A(name)
                                 .A("    ")
                                 .I(2, shown)
                                 .A(" (IER = ")
                                 .I(3, IER)
                                 .A(")")
                                 .str();
    toConsole(line);
    noteWarning("spline_outside_table", {line});
}

namespace {

// A natural cubic spline through a fixed table, built once.
template <int N>
struct FixedSpline {
    double XT[N];
    double YT[N];
    double COEF[3 * (N - 1)];
    double eval(double x) const {
        double y = 0;
        INT ier = 0;
        const INT nt = N, ld = N - 1, ne = 1;
        ICSEVU(XT, YT, nt, COEF, ld, &x, &y, ne, ier);
        return y;
    }
};

template <int N>
FixedSpline<N> buildSpline(const double (&x)[N], const float (&y)[N]) {
    FixedSpline<N> s{};
    for (int i = 0; i < N; ++i) {
        s.XT[i] = x[i];
        s.YT[i] = SP(y[i]);  // the ordinates are single-precision values
    }
    const double endpar[4] = {0, 0, 0, 0};  // natural spline
    INT ier = 0;
    const INT nt = N, ld = N - 1;
    ICSICU(s.XT, s.YT, nt, endpar, s.COEF, ld, ier);
    return s;
}

// Table A: W*Z0/U0 -> RK0U0 (0.4 x maximum wave shear velocity / orbital velocity).
constexpr double kTableAX[28] = {1e-10, 2e-10, 6e-10, 1e-9, 2e-9, 6e-9, 1e-8, 2e-8, 6e-8, 1e-7,
                                 2e-7,  6e-7,  1e-6,  2e-6, 6e-6, 1e-5, 2e-5, 6e-5, 1e-4, 2e-4,
                                 6e-4,  0.001, 0.002, 0.006, 0.01, 0.02, 0.06, 0.1};
constexpr float kTableAY[28] = {0.0097f, 0.0100f, 0.0103f, 0.0106f, 0.0109f, 0.0116f, 0.0123f,
                                0.0130f, 0.0138f, 0.0147f, 0.0156f, 0.0170f, 0.0180f, 0.0191f,
                                0.0209f, 0.0229f, 0.0250f, 0.0289f, 0.0316f, 0.0356f, 0.0438f,
                                0.0478f, 0.0554f, 0.0723f, 0.0813f, 0.1000f, 0.1304f, 0.1557f};

// Table B: roughness Reynolds number RSTAR -> ZFKS (roughness length / grain
// roughness); the end values are 1/27 and 1/30 rounded to single precision,
// where the smooth and rough closed forms take over.
constexpr double kTableBX[14] = {3, 4, 5, 6, 8, 10, 13, 15, 20, 30, 40, 60, 80, 100};
constexpr float kTableBY[14] = {1.0f / 27,  0.0290f, 0.0253f, 0.0230f, 0.0217f,
                                0.0214f,     0.0218f, 0.0223f, 0.0236f, 0.0265f,
                                0.0290f,     0.0310f, 0.0323f, 1.0f / 30};

}  // namespace

double splineTableA(double x) {
    static const FixedSpline<28> s = buildSpline(kTableAX, kTableAY);
    return s.eval(x);
}

double splineTableB(double x) {
    static const FixedSpline<14> s = buildSpline(kTableBX, kTableBY);
    return s.eval(x);
}

}  // namespace shoalrun
