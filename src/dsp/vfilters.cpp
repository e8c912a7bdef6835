#include "dsp/vfilters.h"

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
bool cpuHasAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
}

/** Tap i spread over all four lanes. */
ORVEL_AVX static inline __m256d tapAvx (const S_Sample* kernel, unsigned i) noexcept
{
    return _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (kernel + i));
}

ORVEL_AVX static inline __m256d loadPairAvx (const S_Sample* p) noexcept
{
    return _mm256_loadu_pd (&p->left);
}

/** (p[i] + p[n - 1 - i]) * tap i for the two windows p + 1 (high half) and p (low half). */
ORVEL_AVX static inline __m256d foldedTermAvx (const S_Sample* p, const S_Sample* kernel, unsigned n,
                                               unsigned i) noexcept
{
    return _mm256_mul_pd (_mm256_add_pd (loadPairAvx (p + i), loadPairAvx (p + (n - 1 - i))), tapAvx (kernel, i));
}

/** The folded odd-branch sums of the windows p + 1 (high half) and p (low half), with the
    accumulators, the order of every add and the final pairing of the two-lane form. */
ORVEL_AVX static inline __m256d symmetricPairAvx (const S_Sample* p, const S_Sample* kernel, unsigned n) noexcept
{
    const unsigned half = n / 2;
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd(), a2 = _mm256_setzero_pd(), a3 = _mm256_setzero_pd();
    unsigned i = 0;
    for (; i + 4 <= half; i += 4)
    {
        a0 = _mm256_add_pd (a0, foldedTermAvx (p, kernel, n, i));
        a1 = _mm256_add_pd (a1, foldedTermAvx (p, kernel, n, i + 1));
        a2 = _mm256_add_pd (a2, foldedTermAvx (p, kernel, n, i + 2));
        a3 = _mm256_add_pd (a3, foldedTermAvx (p, kernel, n, i + 3));
    }
    for (; i < half; ++i)
        a0 = _mm256_add_pd (a0, foldedTermAvx (p, kernel, n, i));
    if ((n & 1u) != 0)
        a1 = _mm256_add_pd (a1, _mm256_mul_pd (loadPairAvx (p + half), tapAvx (kernel, half)));
    return _mm256_add_pd (_mm256_add_pd (a2, a3), _mm256_add_pd (a0, a1));
}

/** The run for a branch length known here (fixed) or not (0): a known one unrolls fully,
    every load at a fixed offset. */
template <unsigned fixed>
ORVEL_AVX static void symmetricRunAvx (const S_Sample* first, const S_Sample* kernel, unsigned n, unsigned count,
                                       S_Sample* out, unsigned stride) noexcept
{
    if constexpr (fixed != 0)
        n = fixed;
    unsigned j = 0;
    for (; j + 2 <= count; j += 2)
    {
        // The taps' addresses are left to each pass: computed once for the whole run, they
        // would not all fit the registers and would be reloaded from the stack.
        const S_Sample* taps = kernel;
        __asm__ volatile("" : "+r"(taps));
        // Windows j + 1 and j lie one value apart: one unaligned load reads both.
        const __m256d sums = symmetricPairAvx (first - j - 1, taps, n);
        _mm_store_pd (&out[j * stride].left, _mm256_extractf128_pd (sums, 1));
        _mm_store_pd (&out[(j + 1) * stride].left, _mm256_castpd256_pd128 (sums));
    }
    if (j < count)
        out[j * stride] = FirFilterBase<S_Sample, double>::fast_convolve_symmetric (first - j, kernel, n);
}

void convolveSymmetricRunAvx (const S_Sample* first, const S_Sample* kernel, unsigned n, unsigned count, S_Sample* out,
                              unsigned stride) noexcept
{
    // 62: the odd branch of the 125-tap half-band that every chain uses.
    if (n == 62)
        symmetricRunAvx<62> (first, kernel, n, count, out, stride);
    else
        symmetricRunAvx<0> (first, kernel, n, count, out, stride);
}
} // namespace vfilters_detail
