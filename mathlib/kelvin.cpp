#include "kelvin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

#include "precision.h"
#include "channels.h"

namespace shoalrun {

namespace {

using cplx = std::complex<double>;


// Power-series coefficients of 1/Gamma(y) = sum c[k] y^k, k = 1..26, as
// tabulated by Abramowitz and Stegun (formula 6.1.34); c[0] is unused.
constexpr double kRGammaC[27] = {
    0.0,
    1.0000000000000000,
    0.5772156649015329,
    -0.6558780715202538,
    -0.0420026350340952,
    0.1665386113822915,
    -0.0421977345555443,
    -0.0096219715278770,
    0.0072189432466630,
    -0.0011651675918591,
    -0.0002152416741149,
    0.0001280502823882,
    -0.0000201348547807,
    -0.0000012504934821,
    0.0000011330272320,
    -0.0000002056338417,
    0.0000000061160950,
    0.0000000050020075,
    -0.0000000011812746,
    0.0000000001043427,
    0.0000000000077823,
    -0.0000000000036968,
    0.0000000000005100,
    -0.0000000000000206,
    -0.0000000000000054,
    0.0000000000000014,
    0.0000000000000001,
};

// 1/Gamma(y) from the series, sum c[k] y^k; accurate for |y| <= 1.
double rgammaSeries(double y) {
    double s = 0;
    for (int k = 26; k >= 1; --k) s = s * y + kRGammaC[k];
    return s * y;
}

// 1/Gamma(1 + y) = sum c[k] y^(k-1); accurate for |y| <= 1.
double rgammaOnePlus(double y) {
    double s = 0;
    for (int k = 26; k >= 1; --k) s = s * y + kRGammaC[k];
    return s;
}

// Integer orders whose series factors are tabulated (the model uses 0 and 1).
constexpr INT kMaxTabulatedOrder = 8;

// Angle of term k of the Kelvin series of order v, (3v/4 + k/2) pi.
double theta(double v, int k) { return (3 * v / 4 + k / 2.0) * kPi; }

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The factors of Temme's series that depend on the order alone. A profile
// evaluates one order at many arguments, so the last order's factors are
// kept (per thread).
struct TemmeFactors {
    double mu = std::numeric_limits<double>::quiet_NaN();
    double fact = 0;   // pi mu / sin(pi mu)
    double gampl = 0;  // 1/Gamma(1+mu)
    double gammi = 0;  // 1/Gamma(1-mu)
    double gam1 = 0;   // (1/Gamma(1-mu) - 1/Gamma(1+mu)) / (2 mu)
    double gam2 = 0;   // (1/Gamma(1-mu) + 1/Gamma(1+mu)) / 2
};

const TemmeFactors& temmeFactors(double mu) {
    thread_local TemmeFactors f;
    if (sameBits(f.mu, mu)) return f;
    f.mu = mu;
    const double mu2 = mu * mu;
    const double pimu = kPi * mu;
    f.fact = std::fabs(pimu) < 1e-300 ? 1.0 : pimu / std::sin(pimu);
    // 1/Gamma(1+mu), 1/Gamma(1-mu) and the even and odd parts of their
    // difference, from the same series without cancellation.
    f.gampl = rgammaOnePlus(mu);
    f.gammi = rgammaOnePlus(-mu);
    double gam1 = 0, gam2 = 0;
    for (int k = 26; k >= 2; k -= 2) gam1 = gam1 * mu2 + kRGammaC[k];
    f.gam1 = -gam1;
    for (int k = 25; k >= 1; k -= 2) gam2 = gam2 * mu2 + kRGammaC[k];
    f.gam2 = gam2;
    return f;
}

// |z| < bound, decided exactly as std::abs(z) < bound decides it, mostly
// without its square root: the squared modulus decides wherever it lies
// clearly (by 1e-12, far beyond the rounding of either way) on one side of
// bound^2. A bound too small for its square (0 then) is below any modulus
// whose square is in range. Only the rare case near the bound, or of moduli
// (or bounds) whose squares leave the range of the arithmetic, goes to
// std::abs.
bool modulusBelow(const cplx& z, double bound) {
    const double n = z.real() * z.real() + z.imag() * z.imag();
    const double b2 = bound * bound;
    const bool squareInRange = n >= 1e-280 && n < 1e280;  // (not for a NaN)
    if (squareInRange && (b2 == 0 || (b2 > 1e-280 && b2 < 1e280))) {
        if (n < b2 * (1 - 1e-12)) return true;
        if (n > b2 * (1 + 1e-12)) return false;
    }
    return std::abs(z) < bound;
}

// K_mu(z) and K_mu+1(z) for |mu| <= 1/2 and complex z with Re z > 0, times
// 2^-e2: Temme's series for |z| < 2 (e2 = 0), Steed's continued fraction
// above, where the factor exp(-Re z) goes into e2 so that large arguments do
// not underflow.
void besselKLowOrder(double mu, cplx z, cplx& kmu, cplx& kmu1, int& e2) {
    constexpr double eps = 1e-17;
    constexpr int maxIter = 100000;
    const double mu2 = mu * mu;
    if (modulusBelow(z, 2)) {
        const cplx x2 = z / 2.0;
        const TemmeFactors& tf = temmeFactors(mu);
        const double fact = tf.fact;
        cplx d = -std::log(x2);
        cplx e = mu * d;
        const cplx fact2 = modulusBelow(e, 1e-300) ? cplx(1.0) : std::sinh(e) / e;
        const double gampl = tf.gampl;
        const double gammi = tf.gammi;
        const double gam1 = tf.gam1;
        const double gam2 = tf.gam2;
        cplx ff = fact * (gam1 * std::cosh(e) + gam2 * fact2 * d);
        cplx sum = ff;
        e = std::exp(e);
        cplx p = 0.5 * e / gampl;
        cplx q = 0.5 / (e * gammi);
        cplx c = 1.0;
        d = x2 * x2;
        cplx sum1 = p;
        for (int i = 1; i <= maxIter; ++i) {
            ff = (double(i) * ff + p + q) / (double(i) * i - mu2);
            c *= d / double(i);
            p /= (i - mu);
            q /= (i + mu);
            const cplx del = c * ff;
            sum += del;
            const cplx del1 = c * (p - double(i) * ff);
            sum1 += del1;
            if (belowRelative(del, sum, eps) && belowRelative(del1, sum1, eps)) break;
        }
        kmu = sum;
        kmu1 = sum1 * (2.0 / z);
        e2 = 0;
        return;
    }
    cplx b = 2.0 * (1.0 + z);
    cplx d = 1.0 / b;
    cplx h = d, delh = d;
    cplx q1 = 0.0, q2 = 1.0;
    const double a1 = 0.25 - mu2;
    cplx q = a1;
    double c = a1;
    double a = -a1;
    cplx s = 1.0 + q * delh;
    for (int i = 2; i <= maxIter; ++i) {
        a -= 2 * (i - 1);
        c = -a * c / i;
        const cplx qnew = (q1 - b * q2) / a;
        q1 = q2;
        q2 = qnew;
        q += c * qnew;
        b += 2.0;
        d = 1.0 / (b + a * d);
        delh = (b * d - 1.0) * delh;
        h += delh;
        const cplx dels = q * delh;
        s += dels;
        if (belowRelative(dels, s, eps)) break;
    }
    h = a1 * h;
    // exp(-z) = 2^-n exp(-(Re z - n ln 2) - i Im z).
    const double ln2 = std::log(2.0);
    // The power of two stays an ordinary int however large the argument: far
    // beyond 2^-1e6 the function is zero to any precision anyway.
    double n = std::floor(z.real() / ln2);
    if (!(n > -1e6)) n = -1e6;  // also for an argument that is not a number
    if (n > 1e6) n = 1e6;
    e2 = -static_cast<int>(n);
    kmu = std::sqrt(kPi / (2.0 * z)) * std::exp(cplx(-(z.real() - n * ln2), -z.imag())) / s;
    kmu1 = kmu * (mu + z + 0.5 - h) / z;
}

}  // namespace

// |a| < |b| eps for complex a and b, decided as std::abs would decide it,
// mostly without its square roots: the squared moduli decide wherever their
// ratio lies clearly (by 1e-12, far beyond the rounding of either way) on
// one side of eps^2; only the rare case near the bound, or of moduli too
// small for their squares, goes to std::abs.
bool belowRelative(const cplx& a, const cplx& b, double eps) {
    const double na = a.real() * a.real() + a.imag() * a.imag();
    const double nb = b.real() * b.real() + b.imag() * b.imag();
    const double bound = nb * (eps * eps);
    if (bound > 1e-280 && bound < 1e280 && na < 1e280) {
        if (na < bound * (1 - 1e-12)) return true;
        if (na > bound * (1 + 1e-12)) return false;
    }
    return std::abs(a) < std::abs(b) * eps;
}

void FACT(double& F, const INT& N) {
    F = 1;
    for (INT i = 2; i <= N; ++i) F *= i;
}

void PSI(double& P, const INT& N) {
    P = -SP(0.5772157f);  // Euler's constant, held in single precision
    for (INT i = 1; i <= N - 1; ++i) P += 1.0 / i;
}

void RGAMMA(double& RG, const double& Z) {
    const double z = Z;
    if (std::isnan(z)) {
        RG = z;
    } else if (z > 180) {
        RG = 0;  // below the smallest double
    } else if (z > 2) {
        // Down to y in [1, 2) by Gamma(z) = (z-1)(z-2)...(z-n) Gamma(z-n).
        const int n = static_cast<int>(z - 1);
        const double y = z - n;
        const double s = rgammaOnePlus(y - 1);
        if (n <= 160) {
            double P = 1;
            for (int i = 1; i <= n; ++i) P *= z - i;
            RG = s / P;
        } else {
            // The product would leave the double range: divide step by step.
            double r = s;
            for (int i = 1; i <= n; ++i) r /= z - i;
            RG = r;
        }
    } else if (z > 1) {
        RG = rgammaOnePlus(z - 1);
    } else if (z > 0) {
        RG = rgammaSeries(z);
    } else if (z == std::floor(z)) {
        RG = 0;  // 1/Gamma vanishes at the non-positive integers
    } else {
        // Up into (0, 1) by 1/Gamma(z) = z (z+1) ... (z+m-1) / Gamma(z+m); the
        // last factors are exact differences, so that the value keeps its
        // relative accuracy next to the zeros at the non-positive integers.
        const double m = std::ceil(-z);
        if (m > 200) {
            // |1/Gamma| exceeds the double range; keep its sign, (-1)^m.
            RG = std::fmod(m, 2.0) == 0 ? std::numeric_limits<double>::infinity()
                                        : -std::numeric_limits<double>::infinity();
            return;
        }
        const int mi = static_cast<int>(m);
        double P = 1;
        for (int j = 0; j < mi; ++j) P *= z + j;
        RG = P * rgammaSeries(z + mi);
    }
}

namespace {

// The factors of the integer-order series that depend on the order and the
// term number only: the term angles' cosines and sines, the factorial and
// digamma weights. They are formed once per order, by the same expressions
// as term by term, so the sums are the same to the last bit.
struct IntegerOrderTerms {
    double bc[16], bs[16], bw[16];  // BER, BEI: k!(n+k)!
    double fc[kMaxTabulatedOrder], fs[kMaxTabulatedOrder], fw[kMaxTabulatedOrder];  // (n-k-1)!/k!
    double gc[31], gs[31], gw[31];  // (psi(k+1) + psi(n+k+1)) / (k!(n+k)!)
};

IntegerOrderTerms integerOrderTerms(INT n) {
    IntegerOrderTerms t{};
    for (int k = 0; k <= 15; ++k) {
        double fk = 0, fnk = 0;
        FACT(fk, k);
        FACT(fnk, n + k);
        t.bw[k] = fk * fnk;
        t.bc[k] = std::cos(theta(n, k));
        t.bs[k] = std::sin(theta(n, k));
    }
    for (INT k = 0; k <= n - 1; ++k) {
        double fa = 0, fk = 0;
        FACT(fa, n - k - 1);
        FACT(fk, k);
        t.fw[k] = fa / fk;
        t.fc[k] = std::cos(theta(n, k));
        t.fs[k] = std::sin(theta(n, k));
    }
    const int K = n <= 1 ? 30 : 16;
    for (int k = 0; k <= K; ++k) {
        double p1 = 0, p2 = 0, fk = 0, fnk = 0;
        PSI(p1, k + 1);
        PSI(p2, n + k + 1);
        FACT(fk, k);
        FACT(fnk, n + k);
        t.gw[k] = (p1 + p2) / (fk * fnk);
        t.gc[k] = std::cos(theta(n, k));
        t.gs[k] = std::sin(theta(n, k));
    }
    return t;
}

// The terms of orders 0 .. kMaxTabulatedOrder - 1, or null for a higher order.
const IntegerOrderTerms* termsOfOrder(INT n) {
    static const auto table = [] {
        std::array<IntegerOrderTerms, kMaxTabulatedOrder> all{};
        for (INT k = 0; k < kMaxTabulatedOrder; ++k) all[k] = integerOrderTerms(k);
        return all;
    }();
    return n >= 0 && n < kMaxTabulatedOrder ? &table[n] : nullptr;
}

}  // namespace

void BERBIN(const INT& NORD, const double& X, double& BER, double& BEI) {
    const INT n = NORD;
    const double h = X / 2;
    const double q = h * h;
    double hn = 1;
    for (INT i = 0; i < n; ++i) hn *= h;
    double S = 0, T = 0, qk = 1;
    if (const IntegerOrderTerms* t = termsOfOrder(n)) {
        for (int k = 0; k <= 15; ++k) {
            const double term = qk / t->bw[k];
            S += t->bc[k] * term;
            T += t->bs[k] * term;
            qk *= q;
        }
    } else {
        for (int k = 0; k <= 15; ++k) {
            double fk = 0, fnk = 0;
            FACT(fk, k);
            FACT(fnk, n + k);
            const double term = qk / (fk * fnk);
            S += std::cos(theta(n, k)) * term;
            T += std::sin(theta(n, k)) * term;
            qk *= q;
        }
    }
    BER = hn * S;
    BEI = hn * T;
}

void KELVNN(const INT& NORD, const double& X, double& VR, double& VI) {
    const INT n = NORD;
    const double h = X / 2;
    const double q = h * h;
    double hn = 1;
    for (INT i = 0; i < n; ++i) hn *= h;
    const IntegerOrderTerms* t = termsOfOrder(n);

    // Finite sum of the negative powers (orders 1 and above).
    double Fc = 0, Fs = 0;
    {
        double qk = 1;
        for (INT k = 0; k <= n - 1; ++k) {
            if (t) {
                const double term = t->fw[k] * qk;
                Fc += t->fc[k] * term;
                Fs += t->fs[k] * term;
            } else {
                double fa = 0, fk = 0;
                FACT(fa, n - k - 1);
                FACT(fk, k);
                const double term = fa / fk * qk;
                Fc += std::cos(theta(n, k)) * term;
                Fs += std::sin(theta(n, k)) * term;
            }
            qk *= q;
        }
    }

    // Series with the digamma weights.
    const int K = n <= 1 ? 30 : 16;
    double Gc = 0, Gs = 0;
    if (t) {
        // With ber and bei (BERBIN) in the same pass over the powers of q:
        // each sum as in its own loop, side by side.
        double qk = 1, S = 0, T = 0;
        for (int k = 0; k <= K; ++k) {
            const double w = t->gw[k] * qk;
            Gc += t->gc[k] * w;
            Gs += t->gs[k] * w;
            if (k <= 15) {
                const double term = qk / t->bw[k];
                S += t->bc[k] * term;
                T += t->bs[k] * term;
            }
            qk *= q;
        }
        const double BER = hn * S, BEI = hn * T;
        const double lh = std::log(h);
        VR = 0.5 / hn * Fc + 0.5 * hn * Gc - lh * BER + 0.25 * kPi * BEI;
        VI = -0.5 / hn * Fs + 0.5 * hn * Gs - lh * BEI - 0.25 * kPi * BER;
        return;
    }
    {
        double qk = 1;
        for (int k = 0; k <= K; ++k) {
            double p1 = 0, p2 = 0, fk = 0, fnk = 0;
            PSI(p1, k + 1);
            PSI(p2, n + k + 1);
            FACT(fk, k);
            FACT(fnk, n + k);
            const double w = (p1 + p2) / (fk * fnk) * qk;
            Gc += std::cos(theta(n, k)) * w;
            Gs += std::sin(theta(n, k)) * w;
            qk *= q;
        }
    }

    double BER = 0, BEI = 0;
    BERBIN(n, X, BER, BEI);
    const double lh = std::log(h);
    VR = 0.5 / hn * Fc + 0.5 * hn * Gc - lh * BER + 0.25 * kPi * BEI;
    VI = -0.5 / hn * Fs + 0.5 * hn * Gs - lh * BEI - 0.25 * kPi * BER;
}

void BERBEI(const double& RORD, const double& X, double& BERP, double& BERM, double& BEIP,
            double& BEIM) {
    const double h = X / 2;
    const double q = h * h;
    const double order = std::fabs(RORD);
    for (int pass = 0; pass < 2; ++pass) {
        const double v = pass == 0 ? order : -order;
        double S = 0, T = 0, qk = 1, fk = 1;
        for (int k = 0; k <= 15; ++k) {
            if (k > 0) fk *= k;
            double rg = 0;
            RGAMMA(rg, v + 1 + k);
            const double term = rg * qk / fk;
            S += std::cos(theta(v, k)) * term;
            T += std::sin(theta(v, k)) * term;
            qk *= q;
        }
        const double hv = std::pow(h, v);
        if (v > 0) {
            BERP = hv * S;
            BEIP = hv * T;
        } else {
            BERM = hv * S;
            BEIM = hv * T;
        }
    }
}

void KELVNR(const double& RORD, const double& X, double& VR, double& VI) {
    double kr = 0, ki = 0;
    int e2 = 0;
    kelvinRealScaled(RORD, X, kr, ki, e2);
    VR = std::ldexp(kr, e2);
    VI = std::ldexp(ki, e2);
}

void KELVIN(const INT& KTYPE, const INT& NORD, const double& RORD, const double& X, double& VR,
            double& VI) {
    if (X < SP(1e-6f)) {
        fatalStop({" *** FATAL ****", " KELVIN FUNCTIONS AT X=0 ARE INFINITE"});
    }
    if (KTYPE != 2) {
        KELVNN(NORD, X, VR, VI);
        return;
    }
    // An integer order goes to the integer-order series, ker(-n) = (-1)^n ker(n).
    if (RORD == std::trunc(RORD) && std::fabs(RORD) <= 1000) {
        const INT n = static_cast<INT>(std::fabs(RORD));
        KELVNN(n, X, VR, VI);
        if (RORD < 0 && n % 2 == 1) {
            VR = -VR;
            VI = -VI;
        }
        return;
    }
    KELVNR(RORD, X, VR, VI);
}

void kelvinRealScaled(double nu, double x, double& KR, double& KI, int& E2) {
    // The recurrence below takes one step per unit of the order: an order that
    // is not a number, or beyond any use, has no value here.
    if (!std::isfinite(nu) || !std::isfinite(x) || std::fabs(nu) > 1e5) {
        KR = KI = std::nan("");
        E2 = 0;
        return;
    }
    // ker + i kei of order nu is exp(-i nu pi/2) K_nu(z) at z = x exp(i pi/4),
    // with K_nu the modified Bessel function of the second kind, even in nu.
    const double order = std::fabs(nu);
    // x exp(i pi/4), as std::polar forms it, with the cosine and sine of
    // pi/4 taken once.
    static const double cosQuarterPi = std::cos(kPi / 4);
    static const double sinQuarterPi = std::sin(kPi / 4);
    const cplx z(x * cosQuarterPi, x * sinQuarterPi);
    const double nl = std::floor(order + 0.5);
    const double mu = order - nl;  // in [-1/2, 1/2)
    cplx k0, k1;                   // K_mu(z), K_mu+1(z), times 2^-e2
    int e2 = 0;
    besselKLowOrder(mu, z, k0, k1, e2);
    // Upward recurrence K_m+1 = K_m-1 + (2m/z) K_m, stable for K, rescaled
    // by powers of two so that high orders at small arguments do not overflow.
    for (double j = 1; j <= nl; ++j) {
        const cplx k2 = k0 + (2 * (mu + j) / z) * k1;
        k0 = k1;
        k1 = k2;
        const double big = std::max(std::fabs(k1.real()), std::fabs(k1.imag()));
        if (big > 0x1p400) {
            k0 = std::ldexp(1.0, -400) * k0;
            k1 = std::ldexp(1.0, -400) * k1;
            e2 += 400;
        }
    }
    // The phase exp(-i nu pi/2) has period 4 in nu; reduce nu first. (Kept
    // for the last order, per thread, like the series factors.)
    thread_local double phaseNu = std::numeric_limits<double>::quiet_NaN();
    thread_local double phaseCos = 0, phaseSin = 0;
    if (!sameBits(phaseNu, nu)) {
        const double r = std::fmod(nu, 4.0) * (kPi / 2);
        phaseNu = nu;
        phaseCos = std::cos(r);
        phaseSin = std::sin(r);
    }
    const cplx v = cplx(phaseCos, -phaseSin) * k0;
    const double big = std::max(std::fabs(v.real()), std::fabs(v.imag()));
    int eb = 0;
    std::frexp(big, &eb);
    KR = std::ldexp(v.real(), -eb);
    KI = std::ldexp(v.imag(), -eb);
    E2 = e2 + eb;
}

void kelvinRatio(double nu, double x, double xref, double& RE, double& IM) {
    if (x == xref) {
        RE = 1;
        IM = 0;
        return;
    }
    double a = 0, b = 0, c = 0, d = 0;
    int ea = 0, ec = 0;
    kelvinRealScaled(nu, x, a, b, ea);
    kelvinRealScaled(nu, xref, c, d, ec);
    const cplx r = cplx(a, b) / cplx(c, d);
    RE = std::ldexp(r.real(), ea - ec);
    IM = std::ldexp(r.imag(), ea - ec);
}

}  // namespace shoalrun
