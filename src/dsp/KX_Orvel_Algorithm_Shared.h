#pragma once

// What the limiter's set-up, its per-frame chain and its block runs share: the decibel
// constants, the threshold's limits and the meters' logarithm.

#include "dsp/KX_Orvel_Algorithm.h"
#include "dsp/S_Sample.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <type_traits>

namespace orvel_limiter
{
/** Whether a frame type carries two channels (S_Sample) or one (double). */
template <typename Frame> constexpr bool isStereo = std::is_same_v<Frame, S_Sample>;

/** Writes a frame of N channels, held in an array, into a delay line and reads the one it
    delays. */
template <int N> inline void delayFrame (KX_SampleBuffer& line, const double* in, double* out) noexcept
{
    KX_SampleBuffer::FrameRun<N> run (line);
    run.through (in, out);
    run.store();
}

// 20 / ln 10 as stored in single precision (thresholds, make-up, frequency axes) and in double
// precision (gain reductions and meters).
constexpr double dbPerNeperFloat = 8.68588924407959;
constexpr double dbPerNeper = 8.685889638065037;

constexpr double gainFloor = 1.0e-10;
// An effective threshold at or above this many dB switches the gain stage off.
constexpr double noLimitingDb = 29.99;
constexpr double maxThresholdDb = 30.0;

/** 10^(db / 20), with the 1e-37 floor far below any audible level. */
inline double dbToGain (double db) noexcept
{
    return db < -740.0 ? 1.0e-37 : std::exp (db / dbPerNeperFloat);
}

/** ln x of four lanes for the gain-reduction meters, within 3e-6 for positive x from 1e-10 up
    to the largest float; 1 gives exactly 0. In single precision and in registers throughout: a
    library log per lane costs the limiter's per-sample path more than all its filtering, while
    the meters show hundredths of a dB. */
[[gnu::always_inline]] inline __m128 meterLog (__m128 x) noexcept
{
    // x = 2^e m with m in [sqrt 0.5, sqrt 2): offsetting the bits by those of sqrt 0.5 moves the
    // exponent's boundary there.
    const __m128i offset = _mm_set1_epi32 (0x3f3504f3);
    const __m128i bits = _mm_sub_epi32 (_mm_castps_si128 (x), offset);
    const __m128 e = _mm_cvtepi32_ps (_mm_srai_epi32 (bits, 23));
    const __m128 m = _mm_castsi128_ps (_mm_add_epi32 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), offset));
    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172.
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 s = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    const __m128 s2 = _mm_mul_ps (s, s);
    __m128 series = _mm_add_ps (_mm_mul_ps (s2, _mm_set1_ps (2.0f / 7.0f)), _mm_set1_ps (2.0f / 5.0f));
    series = _mm_add_ps (_mm_mul_ps (series, s2), _mm_set1_ps (2.0f / 3.0f));
    series = _mm_add_ps (_mm_mul_ps (series, s2), _mm_set1_ps (2.0f));
    return _mm_add_ps (_mm_mul_ps (e, _mm_set1_ps (0.693147182f)), _mm_mul_ps (series, s));
}

/** A gain in both lanes as single precision, floored for the meters' logarithm. */
inline __m128 meterGain (S_Sample gain) noexcept
{
    return _mm_cvtpd_ps (_mm_max_pd (gain.vec(), _mm_set1_pd (gainFloor)));
}

/** Gain reduction in dB of both lanes for the meters. */
inline S_Sample meterDb (S_Sample gain) noexcept
{
    return dbPerNeper * S_Sample (_mm_cvtps_pd (meterLog (meterGain (gain))));
}
} // namespace orvel_limiter

// Per frame in the chain and in the block runs of two channels.
inline void KX_Orvel_Algorithm::coupleGains (double (&g)[2]) const noexcept
{
    if (channelMode == 0 && linkAmount > 0.001)
    {
        // L/R: each channel moves toward the deeper reduction by the link amount.
        const double m = std::min (g[0], g[1]);
        for (auto& gc : g)
            gc += (m - gc) * linkAmount;
    }
    else if (channelMode == 1)
    {
        // M/S: negative weights spare the mid, positive ones the side.
        const double w = std::abs (weightPercent) / 100.0;
        if (weightPercent < -0.01)
            g[0] = g[0] * (1.0 - w) + w;
        else if (weightPercent > 0.01)
            g[1] = g[1] * (1.0 - w) + w;
    }
}
