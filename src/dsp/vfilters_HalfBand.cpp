#include "dsp/vfilters_HalfBand.h"

#include <numbers>

#include <immintrin.h>

namespace
{
// A 7-term Blackman-Harris window: sidelobes low enough that the 125-tap half-band stays
// far below the noise floor of double-precision audio in its stop band.
constexpr double blackmanHarris7[] = {0.2712203605850388,   0.4334446123274422,  0.2180041228929303,
                                      0.06578534329560609,  0.01076186730534183, 0.0007700127105808265,
                                      1.368088305992921e-05};

double halfBandSinc (double x)
{
    if (x == 0.0)
        return 1.0;
    // The half-band's taps at even distances from the centre are exact zeros, never sin() residue.
    if (std::floor (x) == x)
        return 0.0;
    return std::sin (std::numbers::pi * x) / (std::numbers::pi * x);
}

double blackmanHarris (double t)
{
    const double* a = blackmanHarris7;
    constexpr double pi = std::numbers::pi;
    return a[0] - a[1] * std::cos (2.0 * pi * t) + a[2] * std::cos (4.0 * pi * t) - a[3] * std::cos (6.0 * pi * t) +
           a[4] * std::cos (8.0 * pi * t) - a[5] * std::cos (10.0 * pi * t) + a[6] * std::cos (12.0 * pi * t);
}
} // namespace

std::vector<double> designHalfBandKernel (unsigned taps)
{
    std::vector<double> kernel (taps, 0.0);
    if (taps < 2)
    {
        std::fill (kernel.begin(), kernel.end(), 1.0);
        return kernel;
    }
    const double n = static_cast<double> (taps - 1);
    for (unsigned j = 0; j < taps; ++j)
    {
        const double x = (static_cast<double> (j) - 0.5 * n) * 0.5;
        kernel[j] = halfBandSinc (x) * blackmanHarris (static_cast<double> (j) / n) * 0.5;
    }
    return kernel;
}

namespace vfilters_detail
{
/** TwoWindows with its stores: the newer window (high lane) to out[0]. */
struct TwoWindowsRun : TwoWindows
{
    static constexpr unsigned windows = 2;
    static void store (Vec v, double* out, unsigned stride) noexcept
    {
        _mm_storeh_pd (out, v);
        _mm_storel_pd (out + stride, v);
    }
};

// 62: the odd branch of the 125-tap half-band that every chain uses.
constexpr unsigned usualOddLength = 62;

[[gnu::flatten]] static void convolveMonoRunSse2 (const double* first, const double* kernel, unsigned n, unsigned count,
                                                  double* out, unsigned stride) noexcept
{
    if (n == usualOddLength)
        symmetricRun<TwoWindowsRun, OneLane, usualOddLength> (first, kernel, n, count, out, stride);
    else
        symmetricRun<TwoWindowsRun, OneLane, 0> (first, kernel, n, count, out, stride);
}
} // namespace vfilters_detail

// Everything up to the pop below is built for AVX: the runs, their register layouts and their own
// copy of the folded sums. The sums' 256-bit vectors pass between functions in registers that
// only AVX code has, so no function here may be called with one from code built without it.
// Clang ignores GCC's target pragma and takes the attribute onto every function instead.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

namespace vfilters_detail::avx_forms
{
/** Four doubles of an AVX register, as a plain vector type. */
typedef double Quad __attribute__ ((vector_size (32)));

[[gnu::always_inline]] inline Quad loadQuad (const double* p) noexcept
{
    Quad v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

/** A stereo pair of each of two neighbouring windows per AVX register: p in the low half,
    p + 1 in the high half. */
struct StereoPairAvx
{
    using Elem = S_Sample;
    using Vec = Quad;
    static constexpr unsigned windows = 2;
    [[gnu::always_inline]] static Vec zero() noexcept { return Vec{}; }
    [[gnu::always_inline]] static Vec load (const S_Sample* p) noexcept { return loadQuad (&p->left); }
    /** A tap holds the same value in both lanes: one broadcast load spreads it. */
    [[gnu::always_inline]] static Vec tap (const S_Sample* k) noexcept
    {
        return Vec{k->left, k->left, k->left, k->left};
    }
    [[gnu::always_inline]] static Vec add (Vec a, Vec b) noexcept { return a + b; }
    [[gnu::always_inline]] static Vec mul (Vec a, Vec b) noexcept { return a * b; }
    /** The newer window (high half) to out[0], the older to out[stride]. */
    [[gnu::always_inline]] static void store (Vec v, S_Sample* out, unsigned stride) noexcept
    {
        out[0] = S_Sample (v[2], v[3]);
        out[stride] = S_Sample (v[0], v[1]);
    }
};

/** Four neighbouring windows of one channel per AVX register: p in the lowest lane. */
struct FourWindowsAvx
{
    using Elem = double;
    using Vec = Quad;
    static constexpr unsigned windows = 4;
    [[gnu::always_inline]] static Vec zero() noexcept { return Vec{}; }
    [[gnu::always_inline]] static Vec load (const double* p) noexcept { return loadQuad (p); }
    [[gnu::always_inline]] static Vec tap (const double* k) noexcept { return Vec{*k, *k, *k, *k}; }
    [[gnu::always_inline]] static Vec add (Vec a, Vec b) noexcept { return a + b; }
    [[gnu::always_inline]] static Vec mul (Vec a, Vec b) noexcept { return a * b; }
    /** The window of the highest lane to out[0], down to the lowest at out[3 * stride]. */
    [[gnu::always_inline]] static void store (Vec v, double* out, unsigned stride) noexcept
    {
        out[0] = v[3];
        out[stride] = v[2];
        out[2 * stride] = v[1];
        out[3 * stride] = v[0];
    }
};

#include "dsp/vfilters_FoldedSums.h"
} // namespace vfilters_detail::avx_forms

namespace vfilters_detail
{
[[gnu::flatten]] ORVEL_AVX void convolveSymmetricRunAvx (const S_Sample* first, const S_Sample* kernel, unsigned n,
                                                         unsigned count, S_Sample* out, unsigned stride) noexcept
{
    if (n == usualOddLength)
        avx_forms::symmetricRun<avx_forms::StereoPairAvx, StereoLanes, usualOddLength> (first, kernel, n, count, out,
                                                                                        stride);
    else
        avx_forms::symmetricRun<avx_forms::StereoPairAvx, StereoLanes, 0> (first, kernel, n, count, out, stride);
}

[[gnu::flatten]] ORVEL_AVX static void convolveMonoRunAvx (const double* first, const double* kernel, unsigned n,
                                                           unsigned count, double* out, unsigned stride) noexcept
{
    if (n == usualOddLength)
        avx_forms::symmetricRun<avx_forms::FourWindowsAvx, OneLane, usualOddLength> (first, kernel, n, count, out,
                                                                                     stride);
    else
        avx_forms::symmetricRun<avx_forms::FourWindowsAvx, OneLane, 0> (first, kernel, n, count, out, stride);
}
} // namespace vfilters_detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace vfilters_detail
{
void convolveSymmetricRun (const double* first, const double* kernel, unsigned n, unsigned count, double* out,
                           unsigned stride, bool avx) noexcept
{
    if (avx)
        convolveMonoRunAvx (first, kernel, n, count, out, stride);
    else
        convolveMonoRunSse2 (first, kernel, n, count, out, stride);
}
} // namespace vfilters_detail
