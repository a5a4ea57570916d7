#include "ol/core/Elementary.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "ol/core/ElementaryTables.h"

namespace ol {
namespace {

using elementary::k128OverPi;
using elementary::kAtan16;
using elementary::kAtanTerms;
using elementary::kCosTerms;
using elementary::kHalfPiPair;
using elementary::kHalfPiParts;
using elementary::kPiPair;
using elementary::kSinCos128;
using elementary::kSinTerms;

// Adding then taking away 1.5 * 2^52 rounds a double below 2^51 to a whole number.
constexpr double kRoundToWhole = 0x1.8p52;

inline double Abs(double v) { return v < 0 ? -v : v; }

// A double-double: hi + lo, |lo| at most half an ulp of hi.
struct DD {
    double hi, lo;
};

inline DD Neg(DD a) { return {-a.hi, -a.lo}; }

// a + b exactly.
inline DD TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, where |a| >= |b| or a == 0.
inline DD FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly (Dekker: halves of 26 bits multiply without rounding).
inline DD TwoProd(double a, double b) {
    const double p = a * b;
    const double ca = 134217729.0 * a, cb = 134217729.0 * b;
    const double ah = ca - (ca - a), al = a - ah;
    const double bh = cb - (cb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline DD Add(DD a, DD b) {
    DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = FastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return FastTwoSum(s.hi, s.lo);
}

inline DD Mul(DD a, DD b) {
    DD p = TwoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

inline DD Mul(DD a, double b) {
    DD p = TwoProd(a.hi, b);
    p.lo += a.lo * b;
    return FastTwoSum(p.hi, p.lo);
}

DD Div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = Add(a, Neg(Mul(b, q1)));
    const double q2 = r.hi / b.hi;
    r = Add(r, Neg(Mul(b, q2)));
    const double q3 = r.hi / b.hi;
    return Add(FastTwoSum(q1, q2), DD{q3, 0.0});
}

// c[0] + z (c[1] + z (... c[n-1])), every coefficient a {hi, lo} pair; the
// terms from c[exact] on are small enough to be summed in doubles.
DD Horner(DD z, const double (*c)[2], int n, int exact) {
    double tail = c[n - 1][0];
    for (int i = n - 2; i >= exact; --i) tail = tail * z.hi + c[i][0];
    DD acc{tail, 0.0};
    for (int i = exact - 1; i >= 0; --i) acc = Add(Mul(acc, z), DD{c[i][0], c[i][1]});
    return acc;
}

// The double nearest v when v's error is below 2^-62 of it and that cannot
// change the rounding: false when v lies too near a halfway point to tell.
inline bool Decided(DD v, double& out) {
    const double e = 0x1p-62 * Abs(v.hi);
    const double below = v.hi + (v.lo - e), above = v.hi + (v.lo + e);
    out = below;
    return below == above;
}

// x = k pi/128 + r with |r| <= pi/256 and a hair, r = th + tl to about 2^-110
// for |x| below 2^25 pi/128 (some 800,000), where k times each 28-bit part of
// pi/128 is exact. k gives the table row (k mod 64) and the quarter turns.
struct Reduced {
    double th, tl;
    int row;       // k mod 64
    int quadrant;  // k / 64 mod 4
};

inline Reduced Reduce(double x) {
    const double k = (x * k128OverPi + kRoundToWhole) - kRoundToWhole;
    const double t1 = x - k * (kHalfPiParts[0] * 0x1p-6);  // exact
    const DD a = TwoSum(t1, -(k * (kHalfPiParts[1] * 0x1p-6)));
    const DD b = TwoSum(a.hi, -(k * (kHalfPiParts[2] * 0x1p-6)));
    const double tl = (a.lo + b.lo) - k * (kHalfPiParts[3] * 0x1p-6);
    // k mod 64 and k / 64 mod 4 (rounded down) from k's two's complement bits.
    const std::uint64_t whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(k));
    return {b.hi, tl, static_cast<int>(whole & 63), static_cast<int>((whole >> 6) & 3)};
}

// sin and cos of a = j pi/128 + r (j the row), to some 2^-66 of each and left
// as an unrounded hi + lo: sin a = S + C r + [S (cos r - 1) + C (sin r - r)],
// cos a = C - S r + [C (cos r - 1) - S (sin r - r)], S and C from the table
// (sin and cos of j pi/128). S and C r never cancel: S is 0 or at least
// twice |C r|, and so is C against S r.
inline void FastSinCos(const Reduced& red, DD* sine, DD* cosine) {
    const double* row = kSinCos128[red.row];
    const double th = red.th, tl = red.tl;
    const double z = th * th;
    const double sinTail = th * z * (kSinTerms[0][0] + z * (kSinTerms[1][0] + z * kSinTerms[2][0]));
    const double cosTail =
        z * (kCosTerms[0][0] +
             z * (kCosTerms[1][0] + z * (kCosTerms[2][0] + z * kCosTerms[3][0]))) -
        th * tl;
    const double split = 134217729.0 * th;
    const double thHi = split - (split - th), thLo = th - thHi;
    if (sine != nullptr) {
        const double p = row[2] * th;
        const double pErr = ((row[6] * thHi - p) + row[6] * thLo + row[7] * thHi) + row[7] * thLo;
        const DD h = FastTwoSum(row[0], p);
        const double small = ((h.lo + pErr) + row[1] + row[3] * th) + row[2] * (tl + sinTail);
        *sine = {h.hi, small + row[0] * cosTail};
    }
    if (cosine != nullptr) {
        const double p = row[0] * th;
        const double pErr = ((row[4] * thHi - p) + row[4] * thLo + row[5] * thHi) + row[5] * thLo;
        const DD h = FastTwoSum(row[2], -p);
        const double small = ((h.lo - pErr) + row[3] - row[1] * th) - row[0] * (tl + sinTail);
        *cosine = {h.hi, small + row[2] * cosTail};
    }
}

// The same in double-double throughout, for the rare r whose rounding the
// fast sum cannot decide.
double SlowSinOrCos(const Reduced& red, bool cosine) {
    const double* row = kSinCos128[red.row];
    const DD t = TwoSum(red.th, red.tl);
    const DD z = Mul(t, t);
    const DD sinR = Add(t, Mul(Mul(t, z), Horner(z, kSinTerms, 7, 3)));
    const DD cosTail = Mul(z, Horner(z, kCosTerms, 7, 3));  // cos r - 1
    const DD s{row[0], row[1]}, c{row[2], row[3]};
    const DD v = cosine ? Add(c, Add(Mul(c, cosTail), Neg(Mul(s, sinR))))
                        : Add(s, Add(Mul(s, cosTail), Mul(c, sinR)));
    return v.hi + v.lo;
}

// Where sin and cos round x itself and 1: below 2^-27, x^3/6 and x^2/2 lie
// under half an ulp.
constexpr double kTiny = 0x1p-27;
constexpr double kHuge = 0x1p50;

// sin x and cos x (either may be left out) from a = j pi/128 + r, x = a + q pi/2:
// by quarter turn q = 0..3, sin x is sin a, cos a, -sin a, -cos a and cos x is
// cos a, -sin a, -cos a, sin a.
void SinCosOf(double x, double* sine, double* cosine) {
    const Reduced red = Reduce(x);
    const int q = red.quadrant;
    const bool odd = (q & 1) != 0;
    const bool wantSinA = (sine != nullptr && !odd) || (cosine != nullptr && odd);
    const bool wantCosA = (sine != nullptr && odd) || (cosine != nullptr && !odd);
    DD s, c;
    FastSinCos(red, wantSinA ? &s : nullptr, wantCosA ? &c : nullptr);
    double sinA = 0, cosA = 0;
    if (wantSinA && !Decided(s, sinA)) sinA = SlowSinOrCos(red, false);
    if (wantCosA && !Decided(c, cosA)) cosA = SlowSinOrCos(red, true);
    if (sine != nullptr) *sine = (q & 2) != 0 ? -(odd ? cosA : sinA) : (odd ? cosA : sinA);
    if (cosine != nullptr) *cosine = q == 1 || q == 2 ? -(odd ? sinA : cosA) : (odd ? sinA : cosA);
}

// atan t for 0 <= t <= 1: t = j/16 + a bit, atan t = atan(j/16) + atan u with
// u = (t - j/16) / (1 + t j/16), |u| <= 1/32.
DD AtanUnit(DD t) {
    const double fj = (t.hi * 16.0 + kRoundToWhole) - kRoundToWhole;
    const int j = static_cast<int>(fj);
    const double c = fj * 0x1p-4;
    const DD u = j == 0 ? t : Div(Add(t, DD{-c, 0.0}), Add(DD{1.0, 0.0}, Mul(t, c)));
    const DD z = Mul(u, u);
    const DD atanU = Add(u, Mul(Mul(u, z), Horner(z, kAtanTerms, 11, 5)));
    return Add(DD{kAtan16[j][0], kAtan16[j][1]}, atanU);
}

bool SignBit(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) != 0;
}

// atan2 of finite non-zero y and x as a double-double, its sign left to the caller:
// the angle of (|x| or -|x|, |y|).
DD Atan2Magnitude(double y, double x) {
    double ax = Abs(x), ay = Abs(y);
    // Scaled by a power of two, the ratio and its remainder stay in range.
    const double larger = ax > ay ? ax : ay;
    if (larger > 0x1p500) {
        ax *= 0x1p-600;
        ay *= 0x1p-600;
    } else if (larger < 0x1p-500) {
        ax *= 0x1p600;
        ay *= 0x1p600;
    }
    const bool steep = ay > ax;
    const double n = steep ? ax : ay, d = steep ? ay : ax;
    const double th = n / d;
    const DD p = TwoProd(th, d);
    const DD t = FastTwoSum(th, ((n - p.hi) - p.lo) / d);
    DD a = AtanUnit(t);
    if (steep) a = Add(DD{kHalfPiPair[0], kHalfPiPair[1]}, Neg(a));
    if (x < 0) a = Add(DD{kPiPair[0], kPiPair[1]}, Neg(a));
    return a;
}

// atan2 for zeros and infinities, as C's atan2 gives it; false for the rest.
bool Atan2Special(double y, double x, double& out) {
    const double ax = Abs(x), ay = Abs(y);
    const double inf = std::numeric_limits<double>::infinity();
    double v;
    if (y == 0)
        v = SignBit(x) ? kPiPair[0] : 0.0;
    else if (x == 0)
        v = kHalfPiPair[0];
    else if (ax == inf)
        v = ay == inf ? (x > 0 ? kHalfPiPair[0] / 2 : 3 * kHalfPiPair[0] / 2)
                      : (x > 0 ? 0.0 : kPiPair[0]);
    else if (ay == inf)
        v = kHalfPiPair[0];
    else
        return false;
    out = SignBit(y) ? -v : v;
    return true;
}

}  // namespace

double Sin(double x) {
    const double ax = Abs(x);
    if (ax < kTiny) return x;
    if (!(ax < kHuge)) return std::numeric_limits<double>::quiet_NaN();
    double s;
    SinCosOf(x, &s, nullptr);
    return s;
}

double Cos(double x) {
    const double ax = Abs(x);
    if (ax < kTiny) return 1.0;
    if (!(ax < kHuge)) return std::numeric_limits<double>::quiet_NaN();
    double c;
    SinCosOf(x, nullptr, &c);
    return c;
}

void SinCos(double x, double& s, double& c) {
    const double ax = Abs(x);
    if (ax < kTiny || !(ax < kHuge)) {
        s = Sin(x);
        c = Cos(x);
        return;
    }
    SinCosOf(x, &s, &c);
}

double Atan2(double y, double x) {
    if (x != x || y != y) return x + y;
    double out;
    if (Atan2Special(y, x, out)) return out;
    const DD a = Atan2Magnitude(y, x);
    out = a.hi + a.lo;
    return SignBit(y) ? -out : out;
}

float Atan2f(float y, float x) {
    if (x != x || y != y) return x + y;
    double special;
    if (Atan2Special(y, x, special)) return static_cast<float>(special);
    const DD a = Atan2Magnitude(y, x);
    // Rounded to float from hi + lo, not from hi alone: where hi lies halfway
    // between two floats, lo says which side the angle is on.
    float f = static_cast<float>(a.hi);
    const double gap = a.hi - static_cast<double>(f);  // exact
    const double other = static_cast<double>(f) + 2 * gap;
    if (gap != 0 && static_cast<double>(static_cast<float>(other)) == other &&
        (a.lo > 0) == (gap > 0) && a.lo != 0)
        f = static_cast<float>(other);
    return SignBit(y) ? -f : f;
}

double PowInt(double base, int n) {
    unsigned m = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    DD acc{1.0, 0.0}, square{base, 0.0};
    while (m != 0) {
        if ((m & 1) != 0) acc = Mul(acc, square);
        m >>= 1;
        if (m != 0) square = Mul(square, square);
    }
    if (n < 0) acc = Div(DD{1.0, 0.0}, acc);
    return acc.hi + acc.lo;
}

}  // namespace ol
