#pragma once

#include <cstring>

// Two doubles side by side (GCC and clang vector extensions, an SSE2 register), and the few functions
// the engine needs in that form, so that loops over bands or samples run in vector lanes without a
// call; the iterations of such a loop are independent, so the processor overlaps their chains. Each
// result is within a few units of the last place of the double result, far below what the float
// values built from them can show: after rounding to float they agree with the C library's functions
// but for a rare last bit.
using Doubles2 = double __attribute__ ((vector_size (16)));

#define VOSSMERE_VECTOR_INLINE __attribute__ ((always_inline)) inline

namespace vectormath
{
// 1 / n! for n = 0 .. 13.
constexpr double inverseFactorials[] { 1.0, 1.0, 1.0 / 2.0, 1.0 / 6.0, 1.0 / 24.0, 1.0 / 120.0, 1.0 / 720.0,
                                       1.0 / 5040.0, 1.0 / 40320.0, 1.0 / 362880.0, 1.0 / 3628800.0,
                                       1.0 / 39916800.0, 1.0 / 479001600.0, 1.0 / 6227020800.0 };

template <typename Vector>
using MaskOf = decltype (Vector {} < Vector {});

template <typename Vector>
VOSSMERE_VECTOR_INLINE Vector broadcast (double value) noexcept
{
    return value - Vector {}; // not "+", which would turn -0 into +0
}

// Lane-wise choice: where mask is set, a, else b.
template <typename Vector>
VOSSMERE_VECTOR_INLINE Vector select (MaskOf<Vector> mask, Vector a, Vector b) noexcept
{
    using Mask = MaskOf<Vector>;
    return (Vector) ((mask & (Mask) a) | (~mask & (Mask) b));
}

template <typename Vector>
VOSSMERE_VECTOR_INLINE Vector withSignOf (Vector magnitude, Vector sign) noexcept
{
    using Mask = MaskOf<Vector>;
    const auto signBit = (Mask) broadcast<Vector> (-0.0);
    return (Vector) (((Mask) magnitude & ~signBit) | ((Mask) sign & signBit));
}

template <typename Vector>
VOSSMERE_VECTOR_INLINE Vector abs (Vector x) noexcept
{
    return withSignOf (x, broadcast<Vector> (0.0));
}

// e^g - 1 for |g| <= ln 2 / 2, from the series to the given degree: at 13 the remainder is below
// 1e-17 relative, at 9 below 1e-11, which still leaves float results correctly rounded all but about
// once in 10^4.
template <int degree, typename Vector>
VOSSMERE_VECTOR_INLINE Vector expm1Series (Vector g) noexcept
{
    auto p = broadcast<Vector> (inverseFactorials[degree]);

    for (int n = degree - 1; n >= 1; --n)
        p = p * g + inverseFactorials[n];

    return p * g;
}

// 2^y for |y| <= 1000: 2^n e^r with n = y rounded to an integer and r = (y - n) ln 2. Adding
// 1.5 × 2^52 rounds y and leaves n in the low bits, from which the bits of 2^n are built. Also gives
// 2^y - 1 = 2^n (e^r - 1) + (2^n - 1): exact where n is 0, and without harmful cancellation elsewhere.
template <int degree, typename Vector>
VOSSMERE_VECTOR_INLINE Vector exp2InRange (Vector y, Vector* minusOne = nullptr) noexcept
{
    using Mask = MaskOf<Vector>;
    constexpr double roundingShift = 6755399441055744.0, ln2 = 0.6931471805599453;

    const auto shifted = y + roundingShift;
    const auto n = shifted - roundingShift;
    const auto scale = (Vector) ((((Mask) shifted + 1023) & 0x7ff) << 52);
    const auto em = expm1Series<degree> ((y - n) * ln2);

    if (minusOne != nullptr)
        *minusOne = scale * em + (scale - 1.0);

    return scale * em + scale;
}

// 2^y for any y, held to -1000..1000.
template <int degree = 13, typename Vector>
VOSSMERE_VECTOR_INLINE Vector exp2 (Vector y) noexcept
{
    y = select (y < -1000.0, broadcast<Vector> (-1000.0), y);
    return exp2InRange<degree> (select (y > 1000.0, broadcast<Vector> (1000.0), y));
}

// tanh x = (e^2|x| - 1) / (e^2|x| + 1), with the sign of x. From 2|x| = 40 on the quotient rounds to
// 1, so larger values are held there; not a number stays not a number.
template <typename Vector>
VOSSMERE_VECTOR_INLINE Vector tanh (Vector x) noexcept
{
    constexpr double log2e = 1.4426950408889634;
    const auto y = 2.0 * abs (x);
    Vector em;
    exp2InRange<9> (select (y > 40.0, broadcast<Vector> (40.0), y) * log2e, &em);
    return withSignOf (em / (em + 2.0), x);
}

// tan x for |x| < π/2: up to π/4 as x + x z P(z) / Q(z) with z = x² (the rational approximation of
// the Cephes library, within 1 unit of the last place there), beyond it as the reciprocal at
// π/2 - |x|, with π/2 in two parts so that the difference is exact.
template <typename Vector>
VOSSMERE_VECTOR_INLINE Vector tan (Vector x) noexcept
{
    constexpr double halfPiHigh = 1.5707963267948966, halfPiLow = 6.123233995736766e-17;
    const auto magnitude = abs (x);
    const auto reflected = magnitude > 0.7853981633974483;
    const auto r = select (reflected, (halfPiHigh - magnitude) + halfPiLow, magnitude);
    const auto z = r * r;
    const auto p = (z * -1.30936939181383777646e4 + 1.15351664838587416140e6) * z - 1.79565251976484877988e7;
    const auto q = (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z
                   - 5.38695755929454629881e7;
    // tan r = r (q + z p) / q; beyond π/4 its reciprocal, with one division either way.
    const auto numerator = r * (q + z * p);
    return withSignOf (select (reflected, q, numerator) / select (reflected, numerator, q), x);
}

// Lanes to and from memory, with no alignment assumed.
template <typename Vector>
VOSSMERE_VECTOR_INLINE void load (Vector& lanes, const double* values) noexcept
{
    std::memcpy (&lanes, values, sizeof (Vector));
}

template <typename Vector>
VOSSMERE_VECTOR_INLINE void store (double* values, const Vector& lanes) noexcept
{
    std::memcpy (values, &lanes, sizeof (Vector));
}

} // namespace vectormath
