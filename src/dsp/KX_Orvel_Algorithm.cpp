#include "dsp/KX_Orvel_Algorithm.h"

#include "dsp/KXP.h"
#include "dsp/KX_Algorithm_GUI_Bridge.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
// 20 / ln 10 as stored in single precision (thresholds, make-up, frequency axes) and in double
// precision (gain reductions and meters).
constexpr double dbPerNeperFloat = 8.68588924407959;
constexpr double dbPerNeper = 8.685889638065037;

constexpr double gainFloor = 1.0e-10;
constexpr double magnitudeFloor = 1.0e-7;
// Recover ratios are kept within -25 .. +25 dB.
constexpr double ratioMin = 0.05623;
constexpr double ratioMax = 17.783;
// Above the host's Nyquist frequency the oversampled band carries no signal of the host's; the
// recover ratio there is held at the geometric mean of the host's band from this fraction of
// its Nyquist frequency up.
constexpr double hostBandTop = 0.75;
// An effective threshold at or above this many dB switches the gain stage off.
constexpr double noLimitingDb = 29.99;
constexpr double maxThresholdDb = 30.0;

constexpr int crossoverReferenceBlock = 2048;
constexpr int recoverReferenceBlock = 512;
constexpr int referenceRate = 44100;
constexpr double detectorQ = 0.707;
constexpr int highPassType = 1;
constexpr int maxOversampling = 8;

/** 10^(db / 20), with the 1e-37 floor far below any audible level. */
double dbToGain (double db) noexcept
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
__m128 meterGain (S_Sample gain) noexcept
{
    return _mm_cvtpd_ps (_mm_max_pd (gain.vec(), _mm_set1_pd (gainFloor)));
}

/** Gain reduction in dB of both lanes for the meters. */
S_Sample meterDb (S_Sample gain) noexcept
{
    return dbPerNeper * S_Sample (_mm_cvtps_pd (meterLog (meterGain (gain))));
}

/** meterDb of n stereo gains in place, two frames per logarithm. */
void toMeterDb (S_Sample* gains, int n) noexcept
{
    int i = 0;
    for (; i + 1 < n; i += 2)
    {
        const __m128 ln = meterLog (_mm_movelh_ps (meterGain (gains[i]), meterGain (gains[i + 1])));
        gains[i] = dbPerNeper * S_Sample (_mm_cvtps_pd (ln));
        gains[i + 1] = dbPerNeper * S_Sample (_mm_cvtps_pd (_mm_movehl_ps (ln, ln)));
    }
    if (i < n)
        gains[i] = meterDb (gains[i]);
}

/** meterDb of n mono gains in place, four frames per logarithm. */
void toMeterDb (double* gains, int n) noexcept
{
    const __m128d floor = _mm_set1_pd (gainFloor), scale = _mm_set1_pd (dbPerNeper);
    int i = 0;
    for (; i + 3 < n; i += 4)
    {
        const __m128 low = _mm_cvtpd_ps (_mm_max_pd (_mm_loadu_pd (gains + i), floor));
        const __m128 high = _mm_cvtpd_ps (_mm_max_pd (_mm_loadu_pd (gains + i + 2), floor));
        const __m128 ln = meterLog (_mm_movelh_ps (low, high));
        _mm_storeu_pd (gains + i, _mm_mul_pd (scale, _mm_cvtps_pd (ln)));
        _mm_storeu_pd (gains + i + 2, _mm_mul_pd (scale, _mm_cvtps_pd (_mm_movehl_ps (ln, ln))));
    }
    for (; i < n; ++i)
        gains[i] = meterDb (S_Sample (gains[i])).left;
}

/** Piecewise-linear lookup over the crossover breakpoints. */
double interpolateTable (const double (&row)[7], double crossover) noexcept
{
    static constexpr double breakpoints[7] = {500.0, 1000.0, 2000.0, 4000.0, 6000.0, 9000.0, 15000.0};
    const double fc = std::clamp (crossover, breakpoints[0], breakpoints[6]);
    for (int i = 0; i < 6; ++i)
    {
        const double lo = breakpoints[i], hi = breakpoints[i + 1];
        if (fc >= lo && fc <= hi)
        {
            const double u = (fc - lo) / (hi - lo);
            return row[i] + u * (row[i + 1] - row[i]);
        }
    }
    return row[6];
}

/** How much the limiter took from one bin: before / after within -25 .. +25 dB. Where the band
    is silent before and after limiting there is nothing to restore, so the ratio is neutral
    rather than whatever the floor makes of two silences. */
double recoverRatio (double before, double after) noexcept
{
    if (before < magnitudeFloor && after < magnitudeFloor)
        return 1.0;
    return std::clamp (before / std::max (magnitudeFloor, after), ratioMin, ratioMax);
}

/** A frame of one or two channels: S_Sample lanes or a double. */
template <typename Lane> constexpr bool isStereo = std::is_same_v<Lane, S_Sample>;

/** Lane c of a frame (a double is its own only lane). */
double laneOf (S_Sample v, int c) noexcept
{
    return v[c];
}
double laneOf (double v, int) noexcept
{
    return v;
}

/** A frame from two channels' values; one channel takes the first. */
template <typename Lane> Lane pack (double l, [[maybe_unused]] double r) noexcept
{
    if constexpr (isStereo<Lane>)
        return S_Sample (l, r);
    else
        return l;
}

/** The frame at pos of per-channel columns, and its store. */
template <typename Lane> Lane gather (const std::vector<arma::vec>& columns, int pos) noexcept
{
    if constexpr (isStereo<Lane>)
        return S_Sample (columns[0][(arma::uword) pos], columns[1][(arma::uword) pos]);
    else
        return columns[0][(arma::uword) pos];
}
template <typename Lane> void scatter (std::vector<arma::vec>& columns, int pos, Lane v) noexcept
{
    for (int c = 0; c < (isStereo<Lane> ? 2 : 1); ++c)
        columns[(size_t) c][(arma::uword) pos] = laneOf (v, c);
}

/** Writes a frame into a delay line and reads the one it delays. */
template <typename Lane> Lane delayThrough (KX_SampleBuffer& line, Lane v) noexcept
{
    if constexpr (isStereo<Lane>)
    {
        line.addValueStereo (v.left, v.right);
        S_Sample d;
        line.getDelayedStereo (d.left, d.right);
        return d;
    }
    else
    {
        line.addValueMono (v);
        return line.getDelayedMono();
    }
}

/** Both lanes of a register, and a frame from them (one channel takes the first lane). */
__m128d toRegister (S_Sample v) noexcept
{
    return v.vec();
}
__m128d toRegister (double v) noexcept
{
    return _mm_set1_pd (v);
}
template <typename Lane> Lane fromRegister (__m128d v) noexcept
{
    if constexpr (isStereo<Lane>)
        return S_Sample (v);
    else
        return _mm_cvtsd_f64 (v);
}

/** A shelf stage per lane: KX_TiltFilter::Stage::process in each. */
template <typename Lane> struct TiltStageRun
{
    Lane a1, a2, a3, m0, m1, m2, ic1, ic2;

    TiltStageRun (const KX_TiltFilter::Stage& l, const KX_TiltFilter::Stage& r) noexcept
        : a1 (pack<Lane> (l.a1, r.a1)), a2 (pack<Lane> (l.a2, r.a2)), a3 (pack<Lane> (l.a3, r.a3)),
          m0 (pack<Lane> (l.m0, r.m0)), m1 (pack<Lane> (l.m1, r.m1)), m2 (pack<Lane> (l.m2, r.m2)),
          ic1 (pack<Lane> (l.ic1, r.ic1)), ic2 (pack<Lane> (l.ic2, r.ic2))
    {
    }

    Lane process (Lane x) noexcept
    {
        const Lane d = x - ic2;
        const Lane bp = a1 * ic1 + a2 * d;
        const Lane lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0 * bp - ic1;
        ic2 = 2.0 * lp - ic2;
        return m0 * x + m1 * bp + m2 * lp;
    }

    /** Back into the stages it was made from (for one channel, both are the same). */
    void storeState (KX_TiltFilter::Stage& l, KX_TiltFilter::Stage& r) const noexcept
    {
        r.ic1 = laneOf (ic1, 1), r.ic2 = laneOf (ic2, 1);
        l.ic1 = laneOf (ic1, 0), l.ic2 = laneOf (ic2, 0);
    }
};

/** Three stages of a tilt filter per lane, held locally for a run of frames. */
template <typename Lane> struct TiltRun
{
    TiltStageRun<Lane> stages[3];

    TiltRun (const KX_TiltFilter& l, const KX_TiltFilter& r) noexcept
        : stages{{l.stages[0], r.stages[0]}, {l.stages[1], r.stages[1]}, {l.stages[2], r.stages[2]}}
    {
    }

    Lane process (Lane x) noexcept { return stages[2].process (stages[1].process (stages[0].process (x))); }

    void storeState (KX_TiltFilter& l, KX_TiltFilter& r) const noexcept
    {
        for (size_t j = 0; j < 3; ++j)
            stages[j].storeState (l.stages[j], r.stages[j]);
    }
};

/** The current section of a biquad per lane: KX_RBJ_Filter::process in each while none
    cross-fades. */
template <typename Lane> struct BiquadRun
{
    Lane a1, a2, b0, b1, b2, w0, w1;

    BiquadRun (const KX_RBJ_Filter& lf, const KX_RBJ_Filter& rf) noexcept
    {
        const auto l = lf.getSection(), r = rf.getSection();
        a1 = pack<Lane> (l.a1, r.a1), a2 = pack<Lane> (l.a2, r.a2);
        b0 = pack<Lane> (l.b0, r.b0), b1 = pack<Lane> (l.b1, r.b1), b2 = pack<Lane> (l.b2, r.b2);
        w0 = pack<Lane> (l.w0, r.w0), w1 = pack<Lane> (l.w1, r.w1);
    }

    Lane process (Lane x) noexcept
    {
        const Lane w = x - a1 * w0 - a2 * w1;
        const Lane y = b0 * w + b1 * w0 + b2 * w1;
        w1 = w0;
        w0 = w;
        return y;
    }

    void storeState (KX_RBJ_Filter& l, KX_RBJ_Filter& r) const noexcept
    {
        r.setSectionState (laneOf (w0, 1), laneOf (w1, 1));
        l.setSectionState (laneOf (w0, 0), laneOf (w1, 0));
    }
};

/** KX_Limiter's one-pole step in both lanes: attack where the state lies above the input. */
S_Sample follow (S_Sample state, S_Sample input, S_Sample attack, S_Sample release) noexcept
{
    const __m128d above = _mm_cmpgt_pd (state, input);
    const S_Sample k = _mm_or_pd (_mm_and_pd (above, attack), _mm_andnot_pd (above, release));
    return k * state + (S_Sample (1.0) - k) * input;
}

/** Two PeakHolder::process steps side by side, one per lane, without branches: a noisy
    detector makes the scalar form's branches hard to predict. Counters are whole numbers
    held in doubles. */
struct StereoPeakHold
{
    __m128d peak, counter, holdLength, release;

    /** The step of PeakHolder::process: a rise is taken and held, then the peak decays. */
    __m128d process (__m128d v) noexcept
    {
        const __m128d rises = _mm_cmpge_pd (v, peak);
        const __m128d holding = _mm_cmpgt_pd (counter, _mm_setzero_pd());
        // std::max (v, peak · release) keeps v when either is NaN, as max_pd keeps its second.
        const __m128d decayed = _mm_max_pd (_mm_mul_pd (peak, release), v);
        const __m128d kept = select (holding, peak, decayed);
        const __m128d counted = select (holding, _mm_sub_pd (counter, _mm_set1_pd (1.0)), counter);
        peak = select (rises, v, kept);
        counter = select (rises, holdLength, counted);
        return peak;
    }

    static __m128d select (__m128d mask, __m128d yes, __m128d no) noexcept
    {
        return _mm_or_pd (_mm_and_pd (mask, yes), _mm_andnot_pd (mask, no));
    }
};

/** The limiters of a chunk, held locally: KX_Limiter::process per channel. Two channels run
    side by side; one channel runs its fast and slow cascades side by side instead, which
    are independent of each other until they are blended. */
template <typename Lane> struct LimiterRun;

template <> struct LimiterRun<S_Sample>
{
    S_Sample s1a, s1b, s2a, s2b, att1, rel1, att2, rel2;

    explicit LimiterRun (std::vector<KX_Limiter>& l) noexcept
        : s1a (l[0].s1a, l[1].s1a), s1b (l[0].s1b, l[1].s1b), s2a (l[0].s2a, l[1].s2a), s2b (l[0].s2b, l[1].s2b),
          att1 (l[0].att1, l[1].att1), rel1 (l[0].rel1, l[1].rel1), att2 (l[0].att2, l[1].att2),
          rel2 (l[0].rel2, l[1].rel2)
    {
    }

    S_Sample process (S_Sample target, double weight) noexcept
    {
        s1a = follow (s1a, target, att1, rel1);
        s1b = follow (s1b, s1a, att1, rel1);
        s2a = follow (s2a, target, att2, rel2);
        s2b = follow (s2b, s2a, att2, rel2);
        return (1.0 - weight) * s2b + weight * s1b;
    }

    void storeState (std::vector<KX_Limiter>& l) const noexcept
    {
        l[0].s1a = s1a.left, l[0].s1b = s1b.left, l[0].s2a = s2a.left, l[0].s2b = s2b.left;
        l[1].s1a = s1a.right, l[1].s1b = s1b.right, l[1].s2a = s2a.right, l[1].s2b = s2b.right;
    }
};

template <> struct LimiterRun<double>
{
    // The fast cascade in lane 0, the slow one in lane 1.
    S_Sample first, second, attack, release;

    explicit LimiterRun (std::vector<KX_Limiter>& l) noexcept
        : first (l[0].s1a, l[0].s2a), second (l[0].s1b, l[0].s2b), attack (l[0].att1, l[0].att2),
          release (l[0].rel1, l[0].rel2)
    {
    }

    double process (double target, double weight) noexcept
    {
        first = follow (first, S_Sample (target), attack, release);
        second = follow (second, first, attack, release);
        return (1.0 - weight) * second.right + weight * second.left;
    }

    void storeState (std::vector<KX_Limiter>& l) const noexcept
    {
        l[0].s1a = first.left, l[0].s2a = first.right, l[0].s1b = second.left, l[0].s2b = second.right;
    }
};

/** Whether two columns of one length hold the same bits. */
bool sameBits (const arma::vec& a, const arma::vec& b) noexcept
{
    return a.n_elem == b.n_elem && std::memcmp (a.memptr(), b.memptr(), sizeof (double) * a.n_elem) == 0;
}

/** Decibels of frequency, the axis on which the recover curve is interpolated. */
void toDbOfFrequency (arma::vec& v) noexcept
{
    for (auto& x : v)
        x = dbPerNeperFloat * std::log (std::max (1.0e-37, x));
}
} // namespace

//==============================================================================
void KX_Orvel_Algorithm::Crossover::setUp (int sr, int ch, const KX_OLA_Filter* shareWith)
{
    filters.resize ((size_t) ch);
    int block = 0;
    for (auto& f : filters)
    {
        block = f.init (sr, referenceRate, crossoverReferenceBlock, "linear", 0.5, shareWith);
        // Every channel of both splits filters with the one crossover curve.
        f.share_kernel_designs();
        shareWith = &f;
    }

    input.assign ((size_t) ch, arma::vec ((arma::uword) block, arma::fill::zeros));
    low.assign ((size_t) ch, arma::vec ((arma::uword) block, arma::fill::zeros));
    output.zeros ((arma::uword) block);
    fill = 0;
    ready = false;
    curveVersions.assign ((size_t) ch, 0);

    const int latency = filters.front().get_latency_samples();
    inputDelay.setSize (latency + 2, ch == 1 ? 1 : 2);
    inputDelay.setDelay (latency);
    inputDelay.flush();
    readPos = 0;
    hasOutput = false;
}

void KX_Orvel_Algorithm::Crossover::flush()
{
    // input is filled before a block is handed over and low before it is read: neither needs
    // clearing.
    for (auto& f : filters)
        f.flush();
    fill = 0;
    ready = false;
    inputDelay.flush();
    readPos = 0;
    hasOutput = false;
}

//==============================================================================
void KX_Orvel_Algorithm::init (int sr, int ch)
{
    assert (sr > 0 && (ch == 1 || ch == 2));
    sampleRate = sr;
    numChannels = ch;
    meterDecimation = std::max (1, (int) ((float) sr / 120.0f));

    for (auto* set : {&preEmphasis, &deEmphasis})
    {
        set->resize ((size_t) ch);
        for (auto& f : *set)
            f.setSampleRate (sr);
    }

    smoothedTilt = lastPreTilt = tiltTarget;
    tiltCoeff = 1.0 / (0.05 * sr);

    mainCrossover.setUp (sr, ch, nullptr);
    crossoverBlock = (int) mainCrossover.input.front().n_elem;
    crossoverLatency = mainCrossover.filters.front().get_latency_samples();
    mainCrossover.filters.front().get_freqs (crossoverFreqs);
    crossoverLogFreqs = arma::log (crossoverFreqs);
    crossoverCurve.zeros ((arma::uword) crossoverBlock / 2 + 1);
    curveCrossover = std::numeric_limits<double>::quiet_NaN();
    ++crossoverCurveVersion;
    recalcCrossoverGains();

    // Every high-pass, also one added by a change of channel count, gets its coefficients here.
    detectHP.resize ((size_t) ch);
    scDetectHP.resize ((size_t) ch);
    for (auto* set : {&detectHP, &scDetectHP})
        for (auto& f : *set)
        {
            f.setSampleRate (sr);
            f.calcCoeff (highPassType, crossover, detectorQ, 1.0);
        }

    scPreEmphasis.resize ((size_t) ch);
    for (auto& f : scPreEmphasis)
        f.setSampleRate (sr);
    recalcTiltFilters();

    // The sidechain's split runs right after the main one on the same thread: one workspace.
    scCrossover.setUp (sr, ch, &mainCrossover.filters.front());

    lookaheadCap = std::max (1, crossoverBlock / 2);
    detectorWindowMs = crossoverBlock * 1000.0 / sr;
    lookaheadSamples = std::max (1, (int) (sr * lookaheadMs / 1000.0));
    // Room for the look-ahead to grow by up to factor - 1 when the latency is rounded.
    const int lookaheadRoom = std::max (lookaheadSamples, lookaheadCap) + maxOversampling;
    highLookahead.setSize (lookaheadRoom + 2, ch == 1 ? 1 : 2);

    for (auto* rms : {&detector, &scDetector})
    {
        rms->setSampleRate ((float) sr);
        rms->setWindow ((float) detectorWindowMs);
        rms->setExponent (2.0f);
        rms->setInitValue (0.0f);
    }

    limiters.resize ((size_t) ch);
    for (auto& l : limiters)
    {
        l.att1 = l.att2 = std::exp (-1.0 / (0.0005 * sr));
        l.rel1 = std::exp (-1.0 / (0.01 * sr));
        l.rel2 = std::exp (-1.0 / (0.05 * sr));
    }
    for (auto* set : {&peakHolders, &scPeakHolders})
    {
        set->assign ((size_t) ch, PeakHolder{});
        for (auto& p : *set)
        {
            p.holdLength = lookaheadSamples;
            p.release = lookaheadSamples > 1 ? std::exp (-1.0 / (2.0 * lookaheadSamples)) : 0.0;
        }
    }

    meterAttack = std::exp (-1.0 / (0.002 * sr));
    meterRelease = std::exp (-1.0 / (0.02 * sr));
    meter[0] = meter[1] = 0.0;
    makeup = 1.0;
    makeupCoeff = 1.0 / (0.01 * sr);
    soloCoeff = 1.0 / (0.05 * sr);

    recoverFilters.resize ((size_t) ch);
    const KX_OLA_Filter* shareWith = nullptr;
    for (auto& f : recoverFilters)
    {
        recoverBlock = f.init (sr, referenceRate, recoverReferenceBlock, "minimum", 0.5, shareWith);
        // The recover stage tolerates single-precision differences in how it filters, and its
        // kernel changes nearly every block while the limiter works: overlap-save spares the
        // priming of every new kernel.
        f.use_overlap_save();
        shareWith = &f;
    }

    const auto br = (arma::uword) recoverBlock;
    const auto bins = br / 2 + 1;
    recoverBefore.assign ((size_t) ch, arma::vec (br, arma::fill::zeros));
    recoverAfter.assign ((size_t) ch, arma::vec (br, arma::fill::zeros));
    recoverOut.assign ((size_t) ch, arma::vec (br, arma::fill::zeros));
    smoothedGains.assign ((size_t) ch, arma::vec (bins, arma::fill::ones));
    recoverFill = 0;
    recoverScratch.zeros (br);
    beforeMags.zeros (bins);
    afterMags.zeros (bins);
    ratio.zeros (bins);
    recoverCurve.zeros (bins);
    // A chunk never spans more than one recover block.
    // One channel or two: the other's work areas go.
    stereoChunk.setUp (ch == 2 ? recoverBlock : 0);
    monoChunk.setUp (ch == 1 ? recoverBlock : 0);
    chunkLevel.assign ((size_t) recoverBlock, 0.0f);
    chunkKeyLevel.assign ((size_t) recoverBlock, 0.0f);
    chunkFade.assign ((size_t) recoverBlock, 0.0);
    recoverReadPos = 0;
    recoverHasOutput = false;

    recoverLatency = recoverFilters.front().get_latency_samples();
    // The low band waits for the look-ahead and then for the recover filter; one delay line
    // does both.
    lowDelay.setSize (lookaheadRoom + recoverLatency + 2, ch == 1 ? 1 : 2);
    lowDelay.setDelay (recoverLatency);
    lowDelay.flush();

    arma::vec freqs;
    recoverFilters.front().get_freqs (freqs);
    setUpRecoverHold (freqs);
    // Above the host's band the ratios are held, so their magnitudes are never read.
    for (auto& f : recoverFilters)
        f.set_magnitudes_read (recoverRatiosRead());
    freqs (0) = 1.0;
    arma::vec bands = rebin.init (freqs, 20.0, sr / 2.0, 3, 1);
    rebinned.zeros (bands.n_elem);
    toDbOfFrequency (bands);
    toDbOfFrequency (freqs);
    interpolation.init (bands, freqs, false, false);
    interpolated.zeros (bins);
    interpolatedFrom.zeros (bins);
    interpolatedValid = false;

    recalcLookahead();

    const int latency = recoverLatency + lookaheadDelay + crossoverLatency;
    parameters.set (KXP.latencySamples, (float) latency, true);
    tiltDelay.setSize (latency + 2, 1);
    tiltDelay.setDelay (latency);
    tiltLatency = latency;
    tiltSteadyFrames = 0;

    lastDeTilt = tiltTarget;
    for (auto& f : deEmphasis)
        f.setTilt (-tiltTarget);

    meterPayload.assign (2, arma::Col<double> (1, arma::fill::zeros));
    meterCounter = 0;
    meterHold[0] = meterHold[1] = 0.0;
}

void KX_Orvel_Algorithm::findParameterChanges()
{
    if (parameters.totalChanges > 0)
    {
        if (parameters.isChanged (KXP.active))
            active = readParameter (KXP.active);

        const int hostRate = (int) readParameter (KXP.hostSampleRate);
        const int factor = std::max (1, (int) readParameter (KXP.oversampling));
        const int channels = (int) readParameter (KXP.numChannels);
        if (parameters.isChanged (KXP.hostSampleRate) || parameters.isChanged (KXP.oversampling) ||
            parameters.isChanged (KXP.numChannels))
        {
            // A rate of 0 or an odd channel count cannot be processed; keep to what can.
            init (std::max (1, hostRate) * factor, std::clamp (channels, 1, 2));
        }

        if (parameters.isChanged (KXP.tilt))
            tiltTarget = readParameter (KXP.tilt);

        if (parameters.isChanged (KXP.crossover))
        {
            // The curve follows when a crossover block needs it.
            crossover = readParameter (KXP.crossover);
            recalcDetectHP();
            recalcTiltFilters();
        }

        focusListen = (int) readParameter (KXP.focus_listen);

        if (parameters.isChanged (KXP.depth))
            thresholdDb = maxThresholdDb - 3.0 * readParameter (KXP.depth);

        if (parameters.isChanged (KXP.recover))
        {
            recoverPercent = readParameter (KXP.recover);
            recoverFraction = recoverPercent / 100.0;
        }

        const bool modeChanged = parameters.isChanged (KXP.ch_mode);
        const bool linkChanged = parameters.isChanged (KXP.ch_link_lr);
        const bool weightChanged = parameters.isChanged (KXP.ch_weight_ms);
        if (modeChanged)
            channelMode = (int) readParameter (KXP.ch_mode);
        if (linkChanged)
            linkPercent = readParameter (KXP.ch_link_lr);
        if (weightChanged)
            weightPercent = readParameter (KXP.ch_weight_ms);
        if (modeChanged || linkChanged || weightChanged)
            linkAmount = channelMode == 1 ? 0.0 : linkPercent / 100.0;

        parameters.consumeChanges();
    }

    if (flushPending)
    {
        flush();
        flushPending = false;
    }
}

void KX_Orvel_Algorithm::setParameters (KX_ParameterStack& source)
{
    parameters.copyFrom (source);
    flushPending = true;
    findParameterChanges();
}

void KX_Orvel_Algorithm::flush()
{
    for (int c = 0; c < (int) preEmphasis.size(); ++c)
    {
        preEmphasis[(size_t) c].clear();
        deEmphasis[(size_t) c].clear();
    }
    for (auto& l : limiters)
        l.flush();

    mainCrossover.flush();
    highLookahead.flush();

    const double t = readParameter (KXP.tilt);
    tiltTarget = t;
    tiltDelay.flush (t);
    lastTiltWritten = t;
    tiltSteadyFrames = tiltLatency;
    lastDeTilt = t;
    for (auto& f : preEmphasis)
        f.setTilt (t);
    for (auto& f : deEmphasis)
        f.setTilt (-t);
    smoothedTilt = lastPreTilt = t;

    active = readParameter (KXP.active);
    thresholdDb = maxThresholdDb - 3.0 * readParameter (KXP.depth);
    crossover = readParameter (KXP.crossover);
    focusListen = (int) readParameter (KXP.focus_listen);
    soloFade = focusListen >= 1 ? 1.0 : 0.0;
    channelMode = (int) readParameter (KXP.ch_mode);
    linkPercent = readParameter (KXP.ch_link_lr);
    weightPercent = readParameter (KXP.ch_weight_ms);
    recoverPercent = readParameter (KXP.recover);
    recoverFraction = recoverPercent / 100.0;
    linkAmount = channelMode == 1 ? 0.0 : linkPercent / 100.0;

    recalcCrossoverGains();
    recalcDetectHP();
    recalcTiltFilters();
    recalcLookahead();

    for (auto& f : detectHP)
        f.flush();
    detector.flush();
    meter[0] = meter[1] = 0.0;
    // The deepest values held so far belong to the audio before the restart; an instance
    // linked to the bridge again later must not report them.
    meterHold[0] = meterHold[1] = 0.0;
    for (auto& p : peakHolders)
        p.peak = 0.0, p.counter = 0;
    makeup = 1.0;

    for (auto& f : scPreEmphasis)
        f.clear();
    for (auto& f : scDetectHP)
        f.flush();
    scDetector.flush();
    scCrossover.flush();
    for (auto& p : scPeakHolders)
        p.peak = 0.0, p.counter = 0;

    recoverFill = 0;
    for (auto* set : {&recoverBefore, &recoverAfter, &recoverOut})
        for (auto& c : *set)
            c.zeros();
    for (auto& f : recoverFilters)
        f.flush();
    for (auto& g : smoothedGains)
        g.ones();
    recoverReadPos = 0;
    recoverHasOutput = false;
    lowDelay.flush();
}

void KX_Orvel_Algorithm::coupleGains (double (&g)[2]) const noexcept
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

void KX_Orvel_Algorithm::recalcTiltFilters() noexcept
{
    for (auto& f : preEmphasis)
        f.setTilt (tiltTarget);
    for (auto& f : scPreEmphasis)
        f.setTilt (tiltTarget);
}

double KX_Orvel_Algorithm::crossoverSlope (double fc) noexcept
{
    // From 2 at 500 Hz to 4 at 4000 Hz (three octaves), constant outside.
    if (fc < 500.0)
        return 2.0;
    const double x = std::log (fc / 500.0) / std::log (8.0);
    return 2.0 + 2.0 * std::clamp (x, 0.0, 1.0);
}

void KX_Orvel_Algorithm::recalcCrossoverGains() noexcept
{
    if (mainCrossover.filters.empty() || crossoverCurve.n_elem != crossoverFreqs.n_elem ||
        crossoverLogFreqs.n_elem != crossoverFreqs.n_elem || crossover == curveCrossover)
        return;
    curveCrossover = crossover;

    const double p = crossoverSlope (crossover);
    // (f / fc)^p as exp (p (ln f − ln fc)) with ln f kept from init: one exp per bin where a
    // pow would take a log and an exp (bin 0 has ln f = −inf and so the gain 1).
    const double logCrossover = std::log (crossover);
    for (arma::uword k = 0; k < crossoverFreqs.n_elem; ++k)
    {
        const double ratioToThePowerP = std::exp (p * (crossoverLogFreqs[k] - logCrossover));
        crossoverCurve[k] = std::complex<double> (1.0 / (ratioToThePowerP + 1.0), 0.0);
    }
    ++crossoverCurveVersion;
}

void KX_Orvel_Algorithm::recalcDetectHP() noexcept
{
    for (auto* set : {&detectHP, &scDetectHP})
        for (auto& f : *set)
            f.calcCoeff (highPassType, crossover, detectorQ, 1.0);
}

void KX_Orvel_Algorithm::recalcLookahead() noexcept
{
    lookaheadDelay = std::min (std::max (1, lookaheadSamples), lookaheadCap);
    const int factor = sampleRate / std::max (1, (int) readParameter (KXP.hostSampleRate));
    const int lr = recoverFilters.empty() ? 0 : recoverFilters.front().get_latency_samples();

    // The total latency must be a whole number of host samples.
    if (factor > 1)
        if (const int r = (lookaheadDelay + crossoverLatency + lr) % factor; r != 0)
            lookaheadDelay += factor - r;

    highLookahead.setDelay (lookaheadDelay);
    lowDelay.setDelay (lookaheadDelay + lr);
    parameters.set (KXP.latencySamples, (float) (lookaheadDelay + crossoverLatency + lr), true);
}

double KX_Orvel_Algorithm::calcFocusListenCompensation (double crossover, double tilt) noexcept
{
    static constexpr double flat[7] = {1.4, 1.9, 2.7, 4.3, 5.8, 9.9, 18.4};
    static constexpr double upTilt[7] = {3.1, 3.3, 3.8, 4.9, 6.1, 10.0, 18.4};
    static constexpr double downTilt[7] = {-1.5, -0.3, 1.3, 3.7, 5.5, 9.7, 18.2};

    const double base = interpolateTable (flat, crossover);
    if (tilt > 0.0)
        return base + std::min (1.0, tilt / 12.0) * (interpolateTable (upTilt, crossover) - base);
    return base + std::min (1.0, -tilt / 12.0) * (interpolateTable (downTilt, crossover) - base);
}

double KX_Orvel_Algorithm::calcFocusListenCompensationLF (double crossover) noexcept
{
    static constexpr double lowBand[7] = {3.0, 3.0, 3.0, 3.0, 2.2, 1.4, 0.7};
    return interpolateTable (lowBand, crossover);
}

//==============================================================================
void KX_Orvel_Algorithm::processMono (double& in, double& out)
{
    sidechainActive = false;
    const double frame[1] = {in};
    processCommon<1> (frame, &out);
}

void KX_Orvel_Algorithm::processMonoSidechain (double& in, double& sc, double& out)
{
    sidechainActive = true;
    sidechain[0] = sc;
    const double frame[1] = {in};
    processCommon<1> (frame, &out);
}

void KX_Orvel_Algorithm::processStereo (double& inL, double& inR, double& outL, double& outR)
{
    sidechainActive = false;
    const double frame[2] = {inL, inR};
    double result[2];
    processCommon<2> (frame, result);
    outL = result[0];
    outR = result[1];
}

void KX_Orvel_Algorithm::processStereoSidechain (double& inL, double& inR, double& scL, double& scR, double& outL,
                                                 double& outR)
{
    sidechainActive = true;
    sidechain[0] = scL;
    sidechain[1] = scR;
    const double frame[2] = {inL, inR};
    double result[2];
    processCommon<2> (frame, result);
    outL = result[0];
    outR = result[1];
}

void KX_Orvel_Algorithm::applyTiltToPreEmphasis (double t) noexcept
{
    for (auto& f : preEmphasis)
        f.setTilt (t);
    for (auto& f : scPreEmphasis)
        f.setTilt (t);
}

template <int N> void KX_Orvel_Algorithm::splitBands (Crossover& x, const double* e, double* low, double* high) noexcept
{
    if constexpr (N == 2)
        x.inputDelay.addValueStereo (e[0], e[1]);
    else
        x.inputDelay.addValueMono (e[0]);

    for (int c = 0; c < N; ++c)
        x.input[(size_t) c][(arma::uword) x.fill] = e[c];
    ++x.fill;
    x.ready = x.fill >= (int) x.input.front().n_elem;

    if (x.ready)
        runCrossoverBlock<N> (x);

    if (! x.hasOutput)
    {
        for (int c = 0; c < N; ++c)
            low[c] = high[c] = 0.0;
        return;
    }

    double delayed[2];
    if constexpr (N == 2)
        x.inputDelay.getDelayedStereo (delayed[0], delayed[1]);
    else
        delayed[0] = x.inputDelay.getDelayedMono();

    for (int c = 0; c < N; ++c)
    {
        low[c] = x.low[(size_t) c][(arma::uword) x.readPos];
        high[c] = delayed[c] - low[c];
    }
    ++x.readPos;
    x.hasOutput = x.readPos < (int) x.low.front().n_elem;
}

template <int N> void KX_Orvel_Algorithm::runCrossoverBlock (Crossover& x) noexcept
{
    x.fill = 0;
    x.ready = false;
    // A crossover automated every host block moves several times per crossover block: the
    // curve is made for the value at the block's end only.
    recalcCrossoverGains();
    for (int c = 0; c < N; ++c)
    {
        auto& filter = x.filters[(size_t) c];
        filter.process_block_get_mags (x.input[(size_t) c], nullptr);
        // A filter that has the curve already need not compare it bin by bin.
        auto& version = x.curveVersions[(size_t) c];
        if (version == crossoverCurveVersion)
            filter.eq_block_kept_curve (x.output);
        else
            filter.eq_block (crossoverCurve, x.output);
        version = crossoverCurveVersion;
        x.low[(size_t) c].swap (x.output);
    }
    x.readPos = 0;
    x.hasOutput = true;
}

void KX_Orvel_Algorithm::setUpRecoverHold (const arma::vec& binFreqs) noexcept
{
    const int factor = sampleRate / std::max (1, (int) readParameter (KXP.hostSampleRate));
    recoverHoldFrom = binFreqs.n_elem;
    recoverHoldAverageFrom = binFreqs.n_elem;
    if (factor <= 1)
        return;

    const double hostNyquist = 0.5 * sampleRate / factor;
    for (arma::uword k = 0; k < binFreqs.n_elem; ++k)
    {
        if (recoverHoldAverageFrom == binFreqs.n_elem && binFreqs[k] >= hostBandTop * hostNyquist)
            recoverHoldAverageFrom = k;
        if (binFreqs[k] > hostNyquist)
        {
            recoverHoldFrom = k;
            break;
        }
    }
}

arma::uword KX_Orvel_Algorithm::recoverRatiosRead() const noexcept
{
    const bool held = recoverHoldFrom < ratio.n_elem && recoverHoldAverageFrom < recoverHoldFrom;
    return held ? recoverHoldFrom : ratio.n_elem;
}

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

template <int N> void KX_Orvel_Algorithm::feedMeter() noexcept
{
    if (guiBridge == nullptr)
        return;

    ++meterCounter;
    for (int c = 0; c < N; ++c)
        meterHold[c] = std::min (meterHold[c], meter[c]);

    if (meterCounter >= meterDecimation)
        pushMeterHold<N>();
}

template <int N> void KX_Orvel_Algorithm::pushMeterHold() noexcept
{
    meterCounter = 0;
    meterPayload[0][0] = meterHold[0];
    meterPayload[1][0] = meterHold[N - 1];
    guiBridge->pushData (meterPayload);
    meterHold[0] = meterHold[1] = 0.0;
}

template <int N>
void KX_Orvel_Algorithm::emphasise (std::vector<KX_TiltFilter>& filters, const double* x, double* e,
                                    bool midSide) noexcept
{
    // The filters run even while the low band is soloed, which hears the raw input.
    double emphasised[2] = {x[0], N == 2 ? x[1] : 0.0};
    KX_TiltFilter::processSideBySide (filters.data(), emphasised, N);
    for (int c = 0; c < N; ++c)
        e[c] = focusListen == 1 ? x[c] : emphasised[c];
    if (midSide)
    {
        const double mid = (e[0] + e[1]) * 0.5, side = (e[0] - e[1]) * 0.5;
        e[0] = mid;
        e[1] = side;
    }
}

template <int N>
float KX_Orvel_Algorithm::detect (std::vector<KX_RBJ_Filter>& highPasses, KX_RMS& follower, const double* e) noexcept
{
    double h[2] = {0.0, 0.0};
    for (int c = 0; c < N; ++c)
        h[c] = highPasses[(size_t) c].process (e[c]);
    return follower.calc ((float) (N == 2 ? (h[0] + h[1]) * 0.5 : h[0]));
}

template <int N> void KX_Orvel_Algorithm::processCommon (const double* in, double* out) noexcept
{
    if (parameters.totalChanges > 0 || flushPending)
        findParameterChanges();

    if (numChannels < N || mainCrossover.filters.empty())
    {
        // Set up for fewer channels than this call carries: pass the frame through untouched.
        assert (false);
        for (int c = 0; c < N; ++c)
            out[c] = in[c];
        return;
    }

    const bool withSidechain = sidechainActive;

    // Tilt: smoothed per frame; the pre-emphasis follows at once, the de-emphasis with the
    // audio's delay.
    smoothedTilt += (tiltTarget - smoothedTilt) * tiltCoeff;
    if (std::abs (smoothedTilt - lastPreTilt) > 0.001)
    {
        lastPreTilt = smoothedTilt;
        applyTiltToPreEmphasis (smoothedTilt);
    }

    // Once the tilt has held still for the whole latency, every slot the line will read holds
    // that value and the de-emphasis has caught up: the line rests until the tilt moves.
    const bool tiltSteady = smoothedTilt == lastTiltWritten;
    if (! tiltSteady || tiltSteadyFrames < tiltLatency)
    {
        tiltSteadyFrames = tiltSteady ? tiltSteadyFrames + 1 : 0;
        lastTiltWritten = smoothedTilt;

        tiltDelay.addValueMono (smoothedTilt);
        if (const double delayedTilt = tiltDelay.getDelayedMono(); delayedTilt != lastDeTilt)
        {
            lastDeTilt = delayedTilt;
            for (auto& f : deEmphasis)
                f.setTilt (-delayedTilt);
        }
    }

    const bool midSide = N == 2 && channelMode == 1;
    double e[2];
    emphasise<N> (preEmphasis, in, e, midSide);
    float level = detect<N> (detectHP, detector, e);

    // The main detector keeps running beside the sidechain, unheard.
    double es[2] = {0.0, 0.0};
    if (withSidechain)
    {
        emphasise<N> (scPreEmphasis, sidechain, es, midSide);
        level = detect<N> (scDetectHP, scDetector, es);
    }

    // Threshold relative to the level; inactive raises it to the no-limiting level.
    const double effectiveDb = thresholdDb + (maxThresholdDb - thresholdDb) * (1.0 - std::clamp (active, 0.0, 1.0));
    const bool limiting = effectiveDb < noLimitingDb;
    if (effectiveDb != thresholdFactorDb)
    {
        thresholdFactorDb = effectiveDb;
        thresholdFactor = dbToGain (effectiveDb);
    }
    const double threshold = std::max (gainFloor, (double) level * thresholdFactor);

    double low[2], high[2];
    splitBands<N> (mainCrossover, e, low, high);

    double scLow[2], scHigh[2];
    if (withSidechain)
        splitBands<N> (scCrossover, es, scLow, scHigh);

    double hd[2];
    if constexpr (N == 2)
    {
        highLookahead.addValueStereo (high[0], high[1]);
        highLookahead.getDelayedStereo (hd[0], hd[1]);
    }
    else
    {
        highLookahead.addValueMono (high[0]);
        hd[0] = highLookahead.getDelayedMono();
    }

    double hl[2];
    if (limiting)
    {
        double g[2];
        for (int c = 0; c < N; ++c)
        {
            auto& holder = withSidechain ? scPeakHolders[(size_t) c] : peakHolders[(size_t) c];
            const double peak = holder.process (std::abs (withSidechain ? scHigh[c] : high[c]));
            const double target = peak > threshold ? threshold / peak : 1.0;
            g[c] = limiters[(size_t) c].process (target, cascadeWeight);
        }

        if constexpr (N == 2)
            coupleGains (g);

        const S_Sample dbs = meterDb (S_Sample (g[0], g[N - 1]));
        for (int c = 0; c < N; ++c)
        {
            hl[c] = g[c] * hd[c];
            const double db = c == 0 ? dbs.left : dbs.right;
            const double k = meter[c] > db ? meterAttack : meterRelease;
            meter[c] = k * meter[c] + (1.0 - k) * db;
        }
    }
    else
    {
        for (int c = 0; c < N; ++c)
        {
            hl[c] = hd[c];
            meter[c] *= meterRelease;
        }
    }

    double lowAligned[2];
    if constexpr (N == 2)
    {
        lowDelay.addValueStereo (low[0], low[1]);
        lowDelay.getDelayedStereo (lowAligned[0], lowAligned[1]);
    }
    else
    {
        lowDelay.addValueMono (low[0]);
        lowAligned[0] = lowDelay.getDelayedMono();
    }

    // Focus listen: fade to one band with its make-up; delta stops the solo.
    const double delta = readParameter (KXP.delta);
    const double soloTarget = focusListen != 0 && delta < 0.5 ? 1.0 : 0.0;
    soloFade += (soloTarget - soloFade) * soloCoeff;
    // The goal follows focus listen, crossover and tilt, which move far more rarely than
    // frames pass: it is looked up again only when one of them has changed.
    if (focusListen != makeupFor.focusListen || crossover != makeupFor.crossover || tiltTarget != makeupFor.tilt)
    {
        makeupFor = {focusListen, crossover, tiltTarget};
        makeupGoal = 1.0;
        if (focusListen == 1)
            makeupGoal = dbToGain (calcFocusListenCompensationLF (crossover) - 3.0);
        else if (focusListen == 2)
            makeupGoal = dbToGain (calcFocusListenCompensation (crossover, tiltTarget) - 3.0);
    }
    makeup += (makeupGoal - makeup) * makeupCoeff;

    const double f = soloFade;
    const double lowGain = focusListen == 1 ? 1.0 - f + f * makeup : (focusListen == 2 ? 1.0 - f : 1.0);
    const double highGain = f > 0.001 ? (focusListen == 1 ? 1.0 - f : 1.0 - f + f * makeup) : 1.0;

    double before[2], after[2];
    for (int c = 0; c < N; ++c)
    {
        before[c] = highGain * hd[c];
        after[c] = highGain * hl[c];
    }

    // Neutral recover: the curve stays flat while the filter keeps running and its latency.
    double strength = recoverFraction;
    const bool deltaWithoutRecover = delta > 0.5 && readParameter (KXP.delta_include_recover) < 0.5;
    if (deltaWithoutRecover || ! limiting)
        strength = 0.0;
    if (strength <= 0.001)
        for (int c = 0; c < N; ++c)
            before[c] = after[c];

    runRecover<N> (before, after, strength);

    double y[2];
    for (int c = 0; c < N; ++c)
        y[c] = lowGain * lowAligned[c];
    if (recoverHasOutput)
    {
        for (int c = 0; c < N; ++c)
            y[c] += recoverOut[(size_t) c][(arma::uword) recoverReadPos];
        ++recoverReadPos;
        recoverHasOutput = recoverReadPos < recoverBlock;
    }

    if (midSide)
    {
        const double l = y[0] + y[1], r = y[0] - y[1];
        y[0] = l;
        y[1] = r;
    }

    double z[2] = {y[0], N == 2 ? y[1] : 0.0};
    KX_TiltFilter::processSideBySide (deEmphasis.data(), z, N);
    for (int c = 0; c < N; ++c)
        out[c] = (1.0 - f) * z[c] + f * y[c];

    feedMeter<N>();
}

//==============================================================================
template <typename Lane> void KX_Orvel_Algorithm::processBlock (Lane* frames, const Lane* keys, int n) noexcept
{
    constexpr int N = isStereo<Lane> ? 2 : 1;
    const bool keyed = keys != nullptr;
    sidechainActive = keyed;
    int i = 0;
    while (i < n)
    {
        if (canRunChunk<N> (keyed))
        {
            const int count = chunkLength (n - i, keyed);
            runChunk (frames + i, count, keyed ? keys + i : nullptr);
            i += count;
            continue;
        }
        if (keyed)
            for (int c = 0; c < N; ++c)
                sidechain[c] = laneOf (keys[i], c);
        double frame[2], result[2];
        for (int c = 0; c < N; ++c)
            frame[c] = laneOf (frames[i], c);
        processCommon<N> (frame, result);
        frames[i] = pack<Lane> (result[0], result[N - 1]);
        ++i;
    }
}

int KX_Orvel_Algorithm::framesBeforeSplit (bool keyed) const noexcept
{
    const int size = (int) mainCrossover.input.front().n_elem;
    const int main = std::max (0, size - 1 - mainCrossover.fill);
    return keyed ? std::min (main, std::max (0, size - 1 - scCrossover.fill)) : main;
}

template <int N> bool KX_Orvel_Algorithm::canRunChunk (bool keyed) const noexcept
{
    const auto n = (size_t) N;
    if (parameters.totalChanges > 0 || flushPending || numChannels != N || mainCrossover.filters.size() != n ||
        recoverFilters.size() != n || limiters.size() != n || peakHolders.size() != n)
        return false;
    if (keyed && (scCrossover.filters.size() != n || scPeakHolders.size() != n || scDetectHP.size() != n ||
                  std::any_of (scDetectHP.begin(), scDetectHP.end(), [] (auto& f) { return f.isCrossFading(); })))
        return false;
    // The frame's tilt step must change nothing: no new coefficients, nothing for the tilt's
    // delay line to do.
    const double nextTilt = smoothedTilt + (tiltTarget - smoothedTilt) * tiltCoeff;
    if (nextTilt != smoothedTilt || std::abs (smoothedTilt - lastPreTilt) > 0.001 || smoothedTilt != lastTiltWritten ||
        tiltSteadyFrames < tiltLatency)
        return false;
    return std::none_of (detectHP.begin(), detectHP.end(), [] (auto& f) { return f.isCrossFading(); });
}

int KX_Orvel_Algorithm::chunkLength (int remaining, bool keyed) const noexcept
{
    // A block may complete at a chunk's first frame only, so that every later stage of the
    // chunk reads one block's output.
    const auto framesUntil = [] (int fill, int block) { return fill == block - 1 ? block : block - 1 - fill; };
    const int crossoverSize = (int) mainCrossover.input.front().n_elem;
    const int length = std::min (
        {remaining, framesUntil (mainCrossover.fill, crossoverSize), framesUntil (recoverFill, recoverBlock)});
    return keyed ? std::min (length, framesUntil (scCrossover.fill, crossoverSize)) : length;
}

template <typename Lane> void KX_Orvel_Algorithm::runChunk (Lane* frames, int n, const Lane* keys) noexcept
{
    assert (n >= 1 && n <= (int) chunkLevel.size());
    constexpr bool stereo = isStereo<Lane>;
    constexpr int N = stereo ? 2 : 1;
    auto& work = chunkWork<Lane>();
    const bool midSide = stereo && channelMode == 1;
    const bool lowSolo = focusListen == 1;

    // Pre-emphasis, mid/side and the detector's high-pass, then the level follower. `sink`
    // takes each frame's emphasised signal and high-passed one.
    const auto emphasise = [n, midSide, lowSolo] (auto input, auto& pre, auto& highPass, auto sink)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto x = input (i);
            const auto v = pre.process (x);
            auto e = lowSolo ? x : v;
            if constexpr (stereo)
                if (midSide)
                    e = S_Sample ((e.left + e.right) * 0.5, (e.left - e.right) * 0.5);
            sink (i, e, highPass.process (e));
        }
    };
    const auto level = [] (Lane h)
    {
        if constexpr (stereo)
            return (float) ((h.left + h.right) * 0.5);
        else
            return (float) h;
    };
    const auto run = [&] (const Lane* input, auto& preState, auto& highPasses, auto& emphasised, auto& levels)
    {
        TiltRun<Lane> pre (preState[0], preState[N - 1]);
        BiquadRun<Lane> highPass (highPasses[0], highPasses[N - 1]);
        emphasise ([input] (int i) { return input[i]; }, pre, highPass,
                   [&] (int i, Lane e, Lane h)
                   {
                       emphasised[(size_t) i] = e;
                       levels[(size_t) i] = level (h);
                   });
        pre.storeState (preState[0], preState[N - 1]);
        highPass.storeState (highPasses[0], highPasses[N - 1]);
    };
    if (stereo || keys == nullptr)
    {
        run (frames, preEmphasis, detectHP, work.emphasised, chunkLevel);
        // The sidechain's own pre-emphasis, mid/side and high-pass; its level is the one the
        // threshold follows (the main detector keeps running, unheard).
        if (keys != nullptr)
            run (keys, scPreEmphasis, scDetectHP, work.keyEmphasised, chunkKeyLevel);
    }
    else if constexpr (! stereo)
    {
        // One channel and its key: the two chains side by side in the two lanes.
        TiltRun<S_Sample> pre (preEmphasis[0], scPreEmphasis[0]);
        BiquadRun<S_Sample> highPass (detectHP[0], scDetectHP[0]);
        emphasise ([frames, keys] (int i) { return S_Sample (frames[i], keys[i]); }, pre, highPass,
                   [&] (int i, S_Sample e, S_Sample h)
                   {
                       work.emphasised[(size_t) i] = e.left;
                       work.keyEmphasised[(size_t) i] = e.right;
                       chunkLevel[(size_t) i] = (float) h.left;
                       chunkKeyLevel[(size_t) i] = (float) h.right;
                   });
        pre.storeState (preEmphasis[0], scPreEmphasis[0]);
        highPass.storeState (detectHP[0], scDetectHP[0]);
    }
    detector.calcBlock (chunkLevel.data(), chunkLevel.data(), n);
    if (keys != nullptr)
        scDetector.calcBlock (chunkKeyLevel.data(), chunkKeyLevel.data(), n);
    const float* levels = keys != nullptr ? chunkKeyLevel.data() : chunkLevel.data();

    // Into the crossover, with the input delayed to meet its low band.
    const auto feed = [this, n] (Crossover& c, const std::vector<Lane>& emphasised, std::vector<Lane>& delayedOut)
    {
        const int size = (int) c.input.front().n_elem;
        for (int i = 0; i < n; ++i)
        {
            const Lane e = emphasised[(size_t) i];
            delayedOut[(size_t) i] = delayThrough (c.inputDelay, e);
            scatter (c.input, c.fill, e);
            if (++c.fill >= size)
            {
                assert (i == 0);
                runCrossoverBlock<N> (c);
            }
        }
    };
    Crossover& x = mainCrossover;
    feed (x, work.emphasised, work.delayed);
    Crossover& y = scCrossover;
    if (keys != nullptr)
        feed (y, work.keyEmphasised, work.keyDelayed);

    const double effectiveDb = thresholdDb + (maxThresholdDb - thresholdDb) * (1.0 - std::clamp (active, 0.0, 1.0));
    const bool limiting = effectiveDb < noLimitingDb;
    if (effectiveDb != thresholdFactorDb)
    {
        thresholdFactorDb = effectiveDb;
        thresholdFactor = dbToGain (effectiveDb);
    }

    const double delta = readParameter (KXP.delta);
    const double soloTarget = focusListen != 0 && delta < 0.5 ? 1.0 : 0.0;
    if (focusListen != makeupFor.focusListen || crossover != makeupFor.crossover || tiltTarget != makeupFor.tilt)
    {
        makeupFor = {focusListen, crossover, tiltTarget};
        makeupGoal = 1.0;
        if (focusListen == 1)
            makeupGoal = dbToGain (calcFocusListenCompensationLF (crossover) - 3.0);
        else if (focusListen == 2)
            makeupGoal = dbToGain (calcFocusListenCompensation (crossover, tiltTarget) - 3.0);
    }
    double strength = recoverFraction;
    const bool deltaWithoutRecover = delta > 0.5 && readParameter (KXP.delta_include_recover) < 0.5;
    if (deltaWithoutRecover || ! limiting)
        strength = 0.0;
    const bool restores = strength > 0.001;

    // Split, look-ahead, gain, the low band's delay and the recover filter's input.
    {
        auto& heldPeaks = keys != nullptr ? scPeakHolders : peakHolders;
        const auto& p0 = heldPeaks[0];
        const auto& p1 = heldPeaks[N - 1];
        // One channel's holder runs in both lanes alike.
        StereoPeakHold holders{
            S_Sample (p0.peak, p1.peak),
            S_Sample ((double) p0.counter, (double) p1.counter),
            S_Sample ((double) p0.holdLength, (double) p1.holdLength),
            S_Sample (p0.release, p1.release),
        };
        LimiterRun<Lane> limiter (limiters);
        double meters[2] = {meter[0], meter[1]};
        double fade = soloFade, gain = makeup;
        const int lowSize = (int) x.low.front().n_elem;
        TiltRun<Lane> de (deEmphasis[0], deEmphasis[N - 1]);

        for (int i = 0; i < n; ++i)
        {
            Lane low{}, high{};
            if (x.hasOutput)
            {
                low = gather<Lane> (x.low, x.readPos);
                high = work.delayed[(size_t) i] - low;
                ++x.readPos;
                x.hasOutput = x.readPos < lowSize;
            }

            // With a sidechain, its high band is what the peaks are taken from.
            Lane detected = high;
            if (keys != nullptr)
            {
                detected = Lane{};
                if (y.hasOutput)
                {
                    detected = work.keyDelayed[(size_t) i] - gather<Lane> (y.low, y.readPos);
                    ++y.readPos;
                    y.hasOutput = y.readPos < lowSize;
                }
            }

            const Lane hd = delayThrough (highLookahead, high);

            Lane hl = hd;
            if (limiting)
            {
                const double threshold = std::max (gainFloor, (double) levels[i] * thresholdFactor);
                const __m128d peak = holders.process (abs (S_Sample (toRegister (detected))));
                // threshold / peak where the peak lies above the threshold, else 1.
                const __m128d limit = _mm_set1_pd (threshold);
                const Lane t = fromRegister<Lane> (
                    StereoPeakHold::select (_mm_cmpgt_pd (peak, limit), _mm_div_pd (limit, peak), _mm_set1_pd (1.0)));
                Lane g = limiter.process (t, cascadeWeight);
                if constexpr (stereo)
                {
                    double coupled[2] = {g.left, g.right};
                    coupleGains (coupled);
                    g = S_Sample (coupled[0], coupled[1]);
                }
                hl = g * hd;
                work.gain[(size_t) i] = g;
            }

            const Lane lowAligned = delayThrough (lowDelay, low);

            fade += (soloTarget - fade) * soloCoeff;
            gain += (makeupGoal - gain) * makeupCoeff;
            const double f = fade;
            const double lowGain = focusListen == 1 ? 1.0 - f + f * gain : (focusListen == 2 ? 1.0 - f : 1.0);
            const double highGain = f > 0.001 ? (focusListen == 1 ? 1.0 - f : 1.0 - f + f * gain) : 1.0;

            const Lane after = highGain * hl;
            const Lane before = restores ? highGain * hd : after;
            scatter (recoverBefore, recoverFill, before);
            scatter (recoverAfter, recoverFill, after);
            if (++recoverFill >= recoverBlock)
            {
                assert (i == 0);
                runRecoverBlock<N> (strength);
            }

            // The recover filter's output joins the low band; back from mid/side; de-emphasis.
            Lane out = lowGain * lowAligned;
            if (recoverHasOutput)
            {
                out += gather<Lane> (recoverOut, recoverReadPos);
                ++recoverReadPos;
                recoverHasOutput = recoverReadPos < recoverBlock;
            }
            if constexpr (stereo)
                if (midSide)
                    out = S_Sample (out.left + out.right, out.left - out.right);
            const Lane z = de.process (out);
            frames[i] = (1.0 - f) * z + f * out;
        }
        de.storeState (deEmphasis[0], deEmphasis[N - 1]);

        // The meters after the audio, so that their logarithms run back to back.
        if (limiting)
            toMeterDb (work.gain.data(), n);
        for (int i = 0; i < n; ++i)
        {
            if (limiting)
            {
                const Lane db = work.gain[(size_t) i];
                for (int c = 0; c < N; ++c)
                {
                    const double k = meters[c] > laneOf (db, c) ? meterAttack : meterRelease;
                    meters[c] = k * meters[c] + (1.0 - k) * laneOf (db, c);
                }
            }
            else
            {
                for (int c = 0; c < N; ++c)
                    meters[c] *= meterRelease;
            }

            if (guiBridge != nullptr)
            {
                ++meterCounter;
                for (int c = 0; c < N; ++c)
                    meterHold[c] = std::min (meterHold[c], meters[c]);
                if (meterCounter >= meterDecimation)
                    pushMeterHold<N>();
            }
        }

        const S_Sample peaks (holders.peak), counters (holders.counter);
        for (int c = N - 1; c >= 0; --c)
        {
            heldPeaks[(size_t) c].peak = peaks[c];
            heldPeaks[(size_t) c].counter = (int) counters[c];
        }
        limiter.storeState (limiters);
        for (int c = 0; c < N; ++c)
            meter[c] = meters[c];
        soloFade = fade;
        makeup = gain;
    }
}

template <typename Lane> void KX_Orvel_Algorithm::ChunkWork<Lane>::setUp (int frames)
{
    for (auto* v : {&emphasised, &delayed, &low, &keyEmphasised, &keyDelayed, &gain})
        v->assign ((size_t) frames, Lane{});
}

template void KX_Orvel_Algorithm::processBlock (S_Sample*, const S_Sample*, int) noexcept;
template void KX_Orvel_Algorithm::processBlock (double*, const double*, int) noexcept;
