// The recover stage: each block's analysis before and after limiting, the curve that restores
// what the limiter took, and the equaliser that applies it.

#include "dsp/KX_Orvel_Algorithm.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <emmintrin.h>

namespace
{
constexpr double magnitudeFloor = 1.0e-7;
// Recover ratios are kept within -25 .. +25 dB.
constexpr double ratioMin = 0.05623;
constexpr double ratioMax = 17.783;

/** How much the limiter took from one bin: before / after within -25 .. +25 dB. Where the band
    is silent before and after limiting there is nothing to restore, so the ratio is neutral
    rather than whatever the floor makes of two silences. */
double recoverRatio (double before, double after) noexcept
{
    if (before < magnitudeFloor && after < magnitudeFloor)
        return 1.0;
    return std::clamp (before / std::max (magnitudeFloor, after), ratioMin, ratioMax);
}

/** Whether two columns of one length hold the same bits. */
bool sameBits (const arma::vec& a, const arma::vec& b) noexcept
{
    return a.n_elem == b.n_elem && std::memcmp (a.memptr(), b.memptr(), sizeof (double) * a.n_elem) == 0;
}
} // namespace

void KX_Orvel_Algorithm::holdAboveHostBand (arma::vec& ratios) const noexcept
{
    if (recoverHoldFrom >= ratios.n_elem || recoverHoldAverageFrom >= recoverHoldFrom)
        return;

    double logSum = 0.0;
    for (arma::uword k = recoverHoldAverageFrom; k < recoverHoldFrom; ++k)
        logSum += std::log (ratios[k]);
    const double held = std::exp (logSum / (double) (recoverHoldFrom - recoverHoldAverageFrom));
    for (arma::uword k = recoverHoldFrom; k < ratios.n_elem; ++k)
        ratios[k] = held;
}

template <int N>
void KX_Orvel_Algorithm::runRecover (const double* before, const double* after, double strength) noexcept
{
    for (int c = 0; c < N; ++c)
    {
        recoverBefore[(size_t) c][(arma::uword) recoverFill] = before[c];
        recoverAfter[(size_t) c][(arma::uword) recoverFill] = after[c];
    }
    if (++recoverFill < recoverBlock)
        return;
    runRecoverBlock<N> (strength);
}

template <int N> void KX_Orvel_Algorithm::runRecoverBlock (double strength) noexcept
{
    recoverFill = 0;
    for (int c = 0; c < N; ++c)
    {
        auto& filter = recoverFilters[(size_t) c];
        const auto& before = recoverBefore[(size_t) c];
        const auto& after = recoverAfter[(size_t) c];
        filter.process_block_get_mags (after, &afterMags);
        // Where the limiter took nothing from the block, one analysis serves both.
        if (sameBits (before, after))
            std::copy (afterMags.begin(), afterMags.end(), beforeMags.begin());
        else
            filter.get_mags (before, beforeMags);

        const arma::uword read = recoverRatiosRead();
        for (arma::uword k = 0; k < read; ++k)
            ratio[k] = recoverRatio (beforeMags[k], afterMags[k]);
        holdAboveHostBand (ratio);

        // The curve is a function of the ratios alone: the same ratios as last time (all 1
        // while nothing is limited) give the same curve.
        if (! interpolatedValid || ! sameBits (ratio, interpolatedFrom))
        {
            rebin.calc (ratio, rebinned);
            interpolation.calc (rebinned, interpolated);
            std::copy (ratio.begin(), ratio.end(), interpolatedFrom.begin());
            interpolatedValid = true;
        }

        auto& smoothed = smoothedGains[(size_t) c];
        // Two bins per register, with the scalar loop's operations (max_pd and min_pd in this
        // order clamp as std::clamp does, a NaN included).
        const __m128d lowest = _mm_set1_pd (ratioMin), highest = _mm_set1_pd (ratioMax);
        const __m128d rate = _mm_set1_pd (recoverSmoothing), depth = _mm_set1_pd (strength), one = _mm_set1_pd (1.0);
        double* curve = reinterpret_cast<double*> (recoverCurve.memptr());
        arma::uword k = 0;
        for (; k + 1 < smoothed.n_elem; k += 2)
        {
            const __m128d target = _mm_min_pd (highest, _mm_max_pd (lowest, _mm_loadu_pd (interpolated.memptr() + k)));
            __m128d s = _mm_loadu_pd (smoothed.memptr() + k);
            s = _mm_add_pd (s, _mm_mul_pd (_mm_sub_pd (target, s), rate));
            _mm_storeu_pd (smoothed.memptr() + k, s);
            const __m128d gains = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (s, one), depth), one);
            _mm_storeu_pd (curve + 2 * k, _mm_unpacklo_pd (gains, _mm_setzero_pd()));
            _mm_storeu_pd (curve + 2 * k + 2, _mm_unpackhi_pd (gains, _mm_setzero_pd()));
        }
        for (; k < smoothed.n_elem; ++k)
        {
            smoothed[k] += (std::clamp (interpolated[k], ratioMin, ratioMax) - smoothed[k]) * recoverSmoothing;
            recoverCurve[k] = std::complex<double> ((smoothed[k] - 1.0) * strength + 1.0, 0.0);
        }

        filter.eq_block (recoverCurve, recoverScratch);
        recoverOut[(size_t) c].swap (recoverScratch);
    }
    recoverReadPos = 0;
    recoverHasOutput = true;
}

template void KX_Orvel_Algorithm::runRecover<1> (const double*, const double*, double) noexcept;
template void KX_Orvel_Algorithm::runRecover<2> (const double*, const double*, double) noexcept;
template void KX_Orvel_Algorithm::runRecoverBlock<1> (double) noexcept;
template void KX_Orvel_Algorithm::runRecoverBlock<2> (double) noexcept;
