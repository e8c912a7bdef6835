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

//==============================================================================
namespace
{
/** The folded stereo dot product with two stereo values per 256-bit vector, for processors
    that have the wider registers (the build itself targets the x86-64 baseline). */
__attribute__ ((target ("avx"))) S_Sample foldedStereoDotWide (const S_Sample* history, const S_Sample* kernel,
                                                               unsigned n) noexcept
{
    const unsigned half = n / 2;
    const double* h = &history->left;
    const double* k = &kernel->left;
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd(), a2 = _mm256_setzero_pd(), a3 = _mm256_setzero_pd();
// Taps t and t + 1 on the values they meet from the front and, turned round, from the back.
#define ORVEL_FOLDED_TERM(t)                                                                                           \
    _mm256_mul_pd (_mm256_add_pd (_mm256_loadu_pd (h + 2 * (t)),                                                       \
                                  _mm256_permute2f128_pd (_mm256_loadu_pd (h + 2 * (n - 2 - (t))),                     \
                                                          _mm256_loadu_pd (h + 2 * (n - 2 - (t))), 1)),                \
                   _mm256_loadu_pd (k + 2 * (t)))
    unsigned i = 0;
    for (; i + 8 <= half; i += 8)
    {
        a0 = _mm256_add_pd (a0, ORVEL_FOLDED_TERM (i));
        a1 = _mm256_add_pd (a1, ORVEL_FOLDED_TERM (i + 2));
        a2 = _mm256_add_pd (a2, ORVEL_FOLDED_TERM (i + 4));
        a3 = _mm256_add_pd (a3, ORVEL_FOLDED_TERM (i + 6));
    }
    for (; i + 2 <= half; i += 2)
        a0 = _mm256_add_pd (a0, ORVEL_FOLDED_TERM (i));
#undef ORVEL_FOLDED_TERM
    __m128d rest = _mm_setzero_pd();
    for (; i < half; ++i)
        rest = _mm_add_pd (rest, _mm_mul_pd (_mm_add_pd (_mm_loadu_pd (h + 2 * i), _mm_loadu_pd (h + 2 * (n - 1 - i))),
                                             _mm_loadu_pd (k + 2 * i)));
    if ((n & 1u) != 0)
        rest = _mm_add_pd (rest, _mm_mul_pd (_mm_loadu_pd (h + 2 * half), _mm_loadu_pd (k + 2 * half)));
    const __m256d sum = _mm256_add_pd (_mm256_add_pd (a0, a1), _mm256_add_pd (a2, a3));
    return _mm_add_pd (_mm_add_pd (_mm256_castpd256_pd128 (sum), _mm256_extractf128_pd (sum, 1)), rest);
}

S_Sample foldedStereoDotBaseline (const S_Sample* history, const S_Sample* kernel, unsigned n) noexcept
{
    return FirFilterBase<S_Sample, double>::fast_convolve_symmetric (history, kernel, n);
}

vfilters_detail::StereoDot chooseFoldedStereoDot() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") ? foldedStereoDotWide : foldedStereoDotBaseline;
}
} // namespace

// Chosen while the module loads, never on the audio thread.
const vfilters_detail::StereoDot vfilters_detail::foldedStereoDot = chooseFoldedStereoDot();
