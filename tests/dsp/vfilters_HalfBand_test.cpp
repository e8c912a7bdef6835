/*
 * Tests the half-band FIR filters that make up the 2x, 4x and 8x oversampling chains, and the
 * primitives beneath them. The designed kernel is checked for its half-band shape. The 2x
 * interpolator, which pushes one sample into its history and then reads two outputs, and the 2x
 * decimator, which takes pairs, are compared with direct convolution. Whole chains from
 * OversamplingChains are checked for latency, DC gain and reset, and for bit-exact agreement
 * between stereo and mono lanes, between block and per-sample forms, and between wide and baseline
 * register runs. The ring history and the dot-product helpers get tests of their own.
 */
#include "AllocationCounter.h"
#include "OversamplingChains.h"
#include "TestSignals.h"
#include "dsp/vfilters_HalfBand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

using orvel::test::OversamplingChains;

namespace
{
using orvel::test::noise;
// 125 taps put the centre at index 62 and give 62 odd-index taps; the chain latencies 61, 92 and
// 107 below follow from that.
constexpr unsigned taps = 125;

// Feeds a unit impulse at sample 0, then zeros, through one chain at the given factor, and returns
// length host-rate outputs.
std::vector<double> impulseResponse (OversamplingChains<double>& chains, int factor, std::size_t length)
{
    std::vector<double> out (length);
    for (std::size_t t = 0; t < length; ++t)
        out[t] = chains.process (factor, t == 0 ? 1.0 : 0.0);
    return out;
}
} // namespace

TEST (HalfBandKernel, DesignedKernelHasTheHalfBandShape)
{
    const auto kernel = designHalfBandKernel (taps);
    ASSERT_EQ (kernel.size(), taps);
    // The centre index (125 - 1) / 2 = 62 holds 0.5, and every other even index holds exactly 0,
    // so only the odd-index taps need multiplying.
    EXPECT_EQ (kernel[62], 0.5);
    // The sum, which is the DC gain, is 1 only to about 1e-11; the expected value pins it to
    // 1e-13.
    EXPECT_NEAR (std::accumulate (kernel.begin(), kernel.end(), 0.0), 1.0000000000136, 1e-13);
    for (unsigned j = 0; j < taps; ++j)
    {
        // Symmetric to 1e-16, so the response is linear phase.
        EXPECT_NEAR (kernel[j], kernel[taps - 1 - j], 1e-16) << j;
        if (j != 62 && j % 2 == 0)
        {
            EXPECT_EQ (kernel[j], 0.0) << j;
        }
    }
}

TEST (HalfBandFilter, SplitsIntoCentreTapAndOddBranch)
{
    const FirFilterHalfBandBase<double, double> interpolator (taps, 2.0, nullptr);
    const Downsampler2xBase<double> decimator (taps, nullptr);
    // Odd indices 1, 3, ..., 123 give 62 taps. The interpolator's gain of 2 makes the centre tap 2
    // * 0.5 = 1.0, so its even output is a pure delay of the input.
    EXPECT_EQ (interpolator.getOddLength(), 62u);
    EXPECT_EQ (decimator.getOddLength(), 62u);
    EXPECT_EQ (interpolator.getCentreTap(), 1.0);
    EXPECT_EQ (interpolator.history.size(), 63u);

    const auto& kernel = interpolator.getKernel();
    for (unsigned i = 0; i < 62; ++i)
        EXPECT_EQ (interpolator.getOddKernel()[i], 2.0 * kernel[2 * i + 1]) << i;
    // The padding up to a whole block of 8 is zero.
    EXPECT_EQ (interpolator.getOddKernel()[62], 0.0);
    EXPECT_EQ (interpolator.getOddKernel()[63], 0.0);
}

// Shorter kernels whose centre lies at an even index behave alike; they also show that the
// dot products' reads past the newest window stay inside the history's storage.
constexpr unsigned tapCounts[] = {5, 13, 29, taps};

TEST (HalfBandFilter, InterpolatorEqualsZeroStuffedConvolution)
{
    // Long enough for the history to wrap many times at every alignment of its window.
    const auto x = noise (1000, 1);
    // The 2x interpolator is equivalent to inserting a zero after each input and filtering with
    // 2h; stuffed holds that zero-stuffed signal.
    std::vector<double> stuffed (2 * x.size(), 0.0);
    for (std::size_t t = 0; t < x.size(); ++t)
        stuffed[2 * t] = x[t];

    for (unsigned n : tapCounts)
    {
        FirFilterHalfBandBase<double, double> interpolator (n, 2.0, nullptr);
        const auto& h = interpolator.getKernel();
        const std::size_t centreDelay = n / 4; // 31 for 125 taps
        for (std::size_t t = 0; t < x.size(); ++t)
        {
            double out[2];
            interpolator.history.pushSample (x[t]);
            interpolator.getSamples (out);
            // The even output is the input delayed by n / 4 samples, exactly, because the centre
            // tap is 1. For n = 5 the delay is 1.
            ASSERT_EQ (out[0], t >= centreDelay ? x[t - centreDelay] : 0.0) << n << " " << t;

            double expected = 0.0;
            // The odd output is the stuffed convolution at index 2t + 1. The check j <= m stops
            // the sum before the start of the signal, matching the history's initial zeros.
            const std::size_t m = 2 * t + 1;
            for (std::size_t j = 0; j < n && j <= m; ++j)
                expected += 2.0 * h[j] * stuffed[m - j];
            ASSERT_NEAR (out[1], expected, 1e-13) << n << " " << t;
        }
    }
}

TEST (HalfBandFilter, DecimatorEqualsConvolutionOfPairs)
{
    const auto s = noise (2000, 2);
    for (unsigned n : tapCounts)
    {
        Downsampler2xBase<double> decimator (n, nullptr);
        const auto h = designHalfBandKernel (n);
        for (std::size_t t = 0; t < s.size() / 2; ++t)
        {
            // Each call consumes the pair s[2t], s[2t + 1].
            const double out = decimator.processSample (&s[2 * t]);
            double expected = 0.0;
            // The pair's newest sample, s[2t + 1], meets h[1]. h[0] is an even non-centre tap and
            // therefore zero, which is why the sum can start at j = 1 with newest = 2t + 2.
            const std::size_t newest = 2 * t + 2;
            for (std::size_t j = 1; j < n && j <= newest; ++j)
                expected += h[j] * s[newest - j];
            ASSERT_NEAR (out, expected, 1e-13) << n << " " << t;
        }
    }
}

TEST (HalfBandFilter, GivenCoefficientsReproduceTheDesign)
{
    const auto kernel = designHalfBandKernel (taps);
    FirFilterHalfBandBase<double, double> designed (taps, 2.0, nullptr);
    // Passing the designed coefficients instead of nullptr must give the same bits.
    FirFilterHalfBandBase<double, double> given (taps, 2.0, kernel.data());
    for (double x : noise (300, 3))
    {
        double a[2], b[2];
        designed.history.pushSample (x);
        given.history.pushSample (x);
        designed.getSamples (a);
        given.getSamples (b);
        ASSERT_EQ (a[0], b[0]);
        ASSERT_EQ (a[1], b[1]);
    }
}

struct ChainCase
{
    int factor;
    std::size_t latency;
};

class HalfBandChain : public testing::TestWithParam<ChainCase>
{
};

TEST_P (HalfBandChain, ImpulsePeaksAtTheLatencyWithUnitSum)
{
    // Latency in host samples: 61, 92 and 107 for 2x, 4x and 8x.
    const auto [factor, latency] = GetParam();
    OversamplingChains<double> chains;
    const auto response = impulseResponse (chains, factor, 400);

    const auto peak = std::max_element (response.begin(), response.end());
    EXPECT_EQ (static_cast<std::size_t> (peak - response.begin()), latency);
    EXPECT_NEAR (*peak, 0.9736, 5e-5);
    // A unit sum means a DC gain of 1, and equal samples mirrored around the peak mean linear
    // phase.
    EXPECT_NEAR (std::accumulate (response.begin(), response.end(), 0.0), 1.0, 1e-9);
    for (std::size_t k = 1; k <= latency; ++k)
        EXPECT_NEAR (response[latency - k], response[latency + k], 1e-12) << k;
}

TEST_P (HalfBandChain, ConstantInputSettlesToOne)
{
    OversamplingChains<double> chains;
    double y = 0.0;
    // 1000 samples is far beyond the longest latency, 107, so the output has settled.
    for (int t = 0; t < 1000; ++t)
        y = chains.process (GetParam().factor, 1.0);
    EXPECT_NEAR (y, 1.0, 1e-10);
}

TEST_P (HalfBandChain, ResetReturnsToExactSilence)
{
    const int factor = GetParam().factor;
    OversamplingChains<double> chains;
    for (double x : noise (500, 4))
        chains.process (factor, x);
    chains.reset();
    // After reset every output must be exactly 0.0, not just small, so no state survives the
    // reset.
    for (int t = 0; t < 500; ++t)
        ASSERT_EQ (chains.process (factor, 0.0), 0.0) << t;
    // After reset the impulse response is that of a new chain.
    OversamplingChains<double> fresh;
    EXPECT_EQ (impulseResponse (chains, factor, 200), impulseResponse (fresh, factor, 200));
}

TEST_P (HalfBandChain, StereoLanesMatchTwoMonoLanesBitForBit)
{
    const int factor = GetParam().factor;
    const auto left = noise (600, 5);
    const auto right = noise (600, 6);
    OversamplingChains<S_Sample> stereo;
    OversamplingChains<double> monoLeft, monoRight;
    for (std::size_t t = 0; t < left.size(); ++t)
    {
        const S_Sample y = stereo.process (factor, S_Sample (left[t], right[t]));
        const double l = monoLeft.process (factor, left[t]), r = monoRight.process (factor, right[t]);
        // memcmp compares bytes, so even -0.0 against 0.0 would fail; this is stricter than ==.
        ASSERT_EQ (std::memcmp (&y.left, &l, sizeof (l)), 0) << t;
        ASSERT_EQ (std::memcmp (&y.right, &r, sizeof (r)), 0) << t;
    }
}

TEST_P (HalfBandChain, ProcessingAllocatesNothing)
{
    const int factor = GetParam().factor;
    OversamplingChains<double> mono;
    OversamplingChains<S_Sample> stereo;
    const auto x = noise (300, 7);
    // Both chains are built before the counter exists, so only processing and reset fall within
    // its life.
    orvel::test::AllocationCounter counter;
    for (double v : x)
    {
        mono.process (factor, v);
        stereo.process (factor, S_Sample (v, -v));
    }
    mono.reset();
    stereo.reset();
    EXPECT_EQ (counter.count(), 0u);
}

namespace
{
template <typename T> T sampleOf (double a, double b)
{
    // A mono sample takes the sum of the two noise values, so mono and stereo runs draw the same
    // number of values.
    if constexpr (std::is_same_v<T, double>)
        return a + b;
    else
        return S_Sample (a, b);
}

template <typename T> bool sameBits (const std::vector<T>& a, const std::vector<T>& b)
{
    // Byte comparison of the whole vectors; a difference in size fails before any bytes are
    // compared.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (T)) == 0;
}

/** Runs fresh per-sample chains beside chains that were used and reset, through runs of many
    lengths (over many wraps of the histories); every run but every third goes through the
    block forms, the rest sample by sample, as the host mixes them. The up- and downsamplers
    get separate noise. */
template <typename T> void expectBlockFormsMatchSampleBySample (int factor, bool wideRuns)
{
    OversamplingChains<T> single, blocks;
    // Wide runs are set on the block chains only; the per-sample chains keep their default.
    blocks.setWideRuns (wideRuns);
    {
        // Warm-up: 700 host samples of noise go through the block forms and the chain is then
        // reset, so blocks is a used-and-reset chain checked against the fresh single. Only the
        // first 1400 noise values are read.
        const auto dirt = noise (2 * 700 * 8, 8);
        std::vector<T> up (700 * 8), down (700);
        std::vector<T> in (700);
        for (std::size_t t = 0; t < in.size(); ++t)
            in[t] = sampleOf<T> (dirt[2 * t], dirt[2 * t + 1]);
        blocks.upsampleBlock (factor, in.data(), up.data(), 700);
        blocks.downsampleBlock (factor, up.data(), down.data(), 700);
        blocks.reset();
    }

    // The run lengths sum to 2535 host samples. x needs 2 values each, 5070 of its 6000, and w
    // needs 2 per working sample, at most 8 * 2535 * 2 = 40560 of its 48000.
    const unsigned lengths[] = {1, 3, 64, 2, 255, 256, 257, 1, 31, 500, 7, 129, 1024, 5};
    const auto x = noise (2 * 3000, 9), w = noise (2 * 3000 * 8, 10);
    std::size_t xAt = 0, wAt = 0;
    for (std::size_t r = 0; r < std::size (lengths); ++r)
    {
        const unsigned n = lengths[r];
        const auto sub = static_cast<std::size_t> (factor) * n;
        std::vector<T> in (n), work (sub);
        for (auto& v : in)
        {
            v = sampleOf<T> (x[xAt], x[xAt + 1]);
            xAt += 2;
        }
        for (auto& v : work)
        {
            v = sampleOf<T> (w[wAt], w[wAt + 1]);
            wAt += 2;
        }

        std::vector<T> upSingle (sub), upBlocks (sub), downSingle (n), downBlocks (n);
        for (unsigned t = 0; t < n; ++t)
        {
            single.upsample (factor, in[t], upSingle.data() + t * factor);
            // The downsampler gets its own noise rather than the upsampled output, so each
            // direction is tested independently.
            downSingle[t] = single.downsample (factor, work.data() + t * factor);
        }
        // Runs 2, 5, 8 and 11 go sample by sample through the block chain, so block and per-sample
        // calls take turns on the same histories.
        if (r % 3 == 2)
            for (unsigned t = 0; t < n; ++t)
            {
                blocks.upsample (factor, in[t], upBlocks.data() + t * factor);
                downBlocks[t] = blocks.downsample (factor, work.data() + t * factor);
            }
        else
        {
            blocks.upsampleBlock (factor, in.data(), upBlocks.data(), n);
            blocks.downsampleBlock (factor, work.data(), downBlocks.data(), n);
        }
        ASSERT_TRUE (sameBits (upSingle, upBlocks)) << "run " << r << " of " << n;
        ASSERT_TRUE (sameBits (downSingle, downBlocks)) << "run " << r << " of " << n;
    }
}
} // namespace

TEST_P (HalfBandChain, BlockFormsEqualSampleBySampleBitForBit)
{
    const int factor = GetParam().factor;
    {
        SCOPED_TRACE ("stereo, wide registers where the processor has them");
        expectBlockFormsMatchSampleBySample<S_Sample> (factor, true);
    }
    {
        SCOPED_TRACE ("stereo, baseline registers");
        expectBlockFormsMatchSampleBySample<S_Sample> (factor, false);
    }
    {
        SCOPED_TRACE ("mono");
        expectBlockFormsMatchSampleBySample<double> (factor, false);
    }
}

namespace
{
// Compares a mono buffer with the left lane of the stereo samples byte by byte, over stereo.size()
// values.
bool sameBitsAsLeftLane (const double* mono, const std::vector<S_Sample>& stereo)
{
    for (std::size_t t = 0; t < stereo.size(); ++t)
        if (std::memcmp (mono + t, &stereo[t].left, sizeof (double)) != 0)
            return false;
    return true;
}
} // namespace

TEST_P (HalfBandChain, MonoBlocksEqualTheStereoLeftLaneBitForBit)
{
    // Mono block forms on four windows per register (where the processor has AVX) and on
    // two, and sample by sample, beside the stereo chains as the host runs them; the stereo
    // right lane carries other noise. Every other run reads and writes one value off the
    // 16-byte alignment.
    const int factor = GetParam().factor;
    OversamplingChains<S_Sample> stereo;
    OversamplingChains<double> wide, narrow, single;
    // wide keeps the default, which uses wide runs where the processor has AVX; narrow is forced
    // off them.
    narrow.setWideRuns (false);

    const unsigned lengths[] = {1, 2, 3, 5, 64, 65, 127, 255, 256, 257, 31, 500, 7, 129, 1024, 6, 4};
    const auto x = noise (2 * 3000, 12), w = noise (2 * 3000 * 8, 13);
    std::size_t xAt = 0, wAt = 0;
    for (std::size_t r = 0; r < std::size (lengths); ++r)
    {
        const unsigned n = lengths[r];
        // Odd-numbered runs start one double into their buffers; the extra slot in each mono
        // buffer makes room for that.
        const std::size_t shift = r % 2, sub = static_cast<std::size_t> (factor) * n;
        std::vector<S_Sample> in (n), work (sub), upStereo (sub), downStereo (n);
        std::vector<double> inMono (n + 1), workMono (sub + 1);
        for (unsigned t = 0; t < n; ++t, xAt += 2)
        {
            in[t] = S_Sample (x[xAt], x[xAt + 1]);
            // Mono gets only the left value of each noise pair, matching the stereo left lane.
            inMono[shift + t] = x[xAt];
        }
        for (std::size_t t = 0; t < sub; ++t, wAt += 2)
        {
            work[t] = S_Sample (w[wAt], w[wAt + 1]);
            workMono[shift + t] = w[wAt];
        }
        stereo.upsampleBlock (factor, in.data(), upStereo.data(), n);
        stereo.downsampleBlock (factor, work.data(), downStereo.data(), n);

        for (auto* chains : {&wide, &narrow})
        {
            std::vector<double> up (sub + 1), down (n + 1);
            chains->upsampleBlock (factor, inMono.data() + shift, up.data() + shift, n);
            chains->downsampleBlock (factor, workMono.data() + shift, down.data() + shift, n);
            ASSERT_TRUE (sameBitsAsLeftLane (up.data() + shift, upStereo))
                << (chains == &wide ? "wide" : "narrow") << " run " << r << " of " << n;
            ASSERT_TRUE (sameBitsAsLeftLane (down.data() + shift, downStereo))
                << (chains == &wide ? "wide" : "narrow") << " run " << r << " of " << n;
        }
        std::vector<double> up (sub), down (n);
        for (unsigned t = 0; t < n; ++t)
        {
            // The per-sample chain reads the same shifted mono input as the block chains.
            single.upsample (factor, inMono[shift + t], up.data() + t * static_cast<unsigned> (factor));
            down[t] = single.downsample (factor, workMono.data() + shift + t * static_cast<unsigned> (factor));
        }
        ASSERT_TRUE (sameBitsAsLeftLane (up.data(), upStereo)) << "single, run " << r << " of " << n;
        ASSERT_TRUE (sameBitsAsLeftLane (down.data(), downStereo)) << "single, run " << r << " of " << n;
    }
}

TEST (HalfBandFilter, MonoEqualsTheStereoLeftLaneForEveryKernel)
{
    // Short kernels take the runs' general path, a lopsided one (whose odd branch does not
    // mirror) the plain sum.
    std::vector<std::vector<double>> kernels;
    for (unsigned n : tapCounts)
        kernels.push_back (designHalfBandKernel (n));
    kernels.push_back (designHalfBandKernel (taps));
    // Scaling h[1] by 1.5 breaks the mirror symmetry of the odd taps.
    kernels.back()[1] *= 1.5;

    const auto x = noise (2 * 700, 14);
    std::vector<S_Sample> in (700);
    std::vector<double> inMono (700);
    for (std::size_t t = 0; t < in.size(); ++t)
    {
        in[t] = S_Sample (x[2 * t], x[2 * t + 1]);
        inMono[t] = x[2 * t];
    }
    for (const auto& kernel : kernels)
    {
        const auto n = static_cast<unsigned> (kernel.size());
        SCOPED_TRACE (n);
        for (const bool wideRuns : {true, false})
        {
            FirFilterHalfBandBase<S_Sample, double> up (n, 2.0, kernel.data());
            FirFilterHalfBandBase<double, double> upMono (n, 2.0, kernel.data());
            Downsampler2xBase<S_Sample> down (n, kernel.data());
            Downsampler2xBase<double> downMono (n, kernel.data());
            upMono.setWideRuns (wideRuns);
            downMono.setWideRuns (wideRuns);
            std::vector<S_Sample> upOut (2 * in.size()), downOut (in.size() / 2);
            std::vector<double> upMonoOut (upOut.size()), downMonoOut (downOut.size());
            // Runs of 1, 7 and 342 inputs: the remainders of both register layouts.
            for (const auto& [from, count] : {std::pair (0u, 1u), std::pair (1u, 7u), std::pair (8u, 342u)})
            {
                // The runs start at 0, 1 and 8 and cover 350 inputs in all. That is 700 upsampler
                // outputs, and 700 decimator inputs read as pairs into 350 outputs.
                up.processBlock (in.data() + from, upOut.data() + 2 * from, count);
                upMono.processBlock (inMono.data() + from, upMonoOut.data() + 2 * from, count);
                down.processBlock (in.data() + 2 * from, downOut.data() + from, count);
                downMono.processBlock (inMono.data() + 2 * from, downMonoOut.data() + from, count);
            }
            EXPECT_TRUE (sameBitsAsLeftLane (upMonoOut.data(), upOut)) << wideRuns;
            EXPECT_TRUE (sameBitsAsLeftLane (downMonoOut.data(), downOut)) << wideRuns;
        }
    }
}

TEST (HalfBandChain, WideRunsNeedTheProcessorAndAFoldingKernel)
{
    FirFilterHalfBandBase<S_Sample, double> designed (taps, 2.0, nullptr);
    // By default a designed kernel uses wide runs exactly when the processor has AVX.
    EXPECT_EQ (designed.usesWideRuns(), vfilters_detail::cpuHasAvx());
    designed.setWideRuns (false);
    EXPECT_FALSE (designed.usesWideRuns());

    // A kernel whose odd branch does not mirror keeps the plain sum, in runs too.
    auto lopsided = designHalfBandKernel (taps);
    lopsided[1] *= 1.5;
    FirFilterHalfBandBase<S_Sample, double> plain (taps, 2.0, lopsided.data());
    // The lopsided kernel cannot fold, so wide runs stay off.
    EXPECT_FALSE (plain.usesWideRuns());
    const auto x = noise (600, 11);
    std::vector<S_Sample> in (300), runs (600);
    for (std::size_t t = 0; t < in.size(); ++t)
        in[t] = S_Sample (x[2 * t], x[2 * t + 1]);
    FirFilterHalfBandBase<S_Sample, double> single (taps, 2.0, lopsided.data());
    // The 300-sample block must equal, byte for byte, a push and read per sample on a second
    // filter with the same kernel.
    plain.processBlock (in.data(), runs.data(), 300);
    for (std::size_t t = 0; t < in.size(); ++t)
    {
        S_Sample out[2];
        single.history.pushSample (in[t]);
        single.getSamples (out);
        ASSERT_EQ (std::memcmp (out, runs.data() + 2 * t, sizeof (out)), 0) << t;
    }
}

// Test names carry the factor, as in 2x.
INSTANTIATE_TEST_SUITE_P (Factors, HalfBandChain,
                          testing::Values (ChainCase{2, 61}, ChainCase{4, 92}, ChainCase{8, 107}),
                          [] (const auto& info) { return std::to_string (info.param.factor) + "x"; });

TEST (HalfBandChain, LatencyFollowsFromTheOddBranchLength)
{
    const unsigned o = Downsampler2xBase<double> (taps, nullptr).getOddLength();
    // With o = 62, the 2x latency is o - 1 = 61. The 4x latency is (61 >> 1) + 62 = 30 + 62 = 92,
    // and the 8x latency is 62 + (92 >> 1) - 1 = 62 + 46 - 1 = 107.
    EXPECT_EQ (o - 1, 61u);
    EXPECT_EQ (((o - 1) >> 1) + o, 92u);
    EXPECT_EQ (o + ((((o - 1) >> 1) + o) >> 1) - 1, 107u);
}

TEST (FirHistory, KeepsTheNewestValuesContiguousAcrossWraps)
{
    FirHistoryBase<double> history (5);
    for (int k = 1; k <= 23; ++k)
    {
        history.pushSample (k);
        // history[age] is the value pushed age steps ago, with age 0 the newest; slots not yet
        // written read 0. The 23 pushes wrap the 5-slot history four times.
        for (int age = 0; age < 5; ++age)
            ASSERT_EQ (history[age], k - age > 0 ? k - age : 0) << k << " " << age;
    }
    history.reset();
    // reset zeroes the values and sets the write index to the length, 5.
    EXPECT_EQ (history.getWriteIndex(), 5u);
    for (int age = 0; age < 5; ++age)
        EXPECT_EQ (history[age], 0.0);

    // A zero-length history accepts a push without moving its write index.
    FirHistoryBase<double> inert (0);
    inert.pushSample (1.0);
    EXPECT_EQ (inert.getWriteIndex(), 0u);
}

//==============================================================================
namespace
{
// Reference dot product over the indices first, first + step, ... below n.
template <typename T, typename K> T naiveDot (const T* h, const K* k, unsigned n, unsigned step = 1, unsigned first = 0)
{
    T sum{};
    for (unsigned i = first; i < n; i += step)
        sum = sum + h[i] * k[i];
    return sum;
}
} // namespace

TEST (FastConvolve, DoubleHandlesZeroCountPaddingAndAlignment)
{
    alignas (16) double kernel[64] = {};
    alignas (16) double history[80] = {};
    for (unsigned i = 0; i < 62; ++i)
        kernel[i] = 0.01 * (i + 1);
    for (unsigned i = 0; i < 80; ++i)
        history[i] = std::sin (0.3 * i);

    using Fir = FirFilterBase<double, double>;
    // A count of zero gives exactly 0.
    EXPECT_EQ (Fir::fast_convolve (history, kernel, 0), 0.0);
    // n = 62 reads the two zero-padded kernel values beyond it, so history[62..63] do not count.
    EXPECT_NEAR (Fir::fast_convolve (history, kernel, 62), naiveDot (history, kernel, 62), 1e-12);
    // history + 1 is off the 16-byte alignment that history itself has, so the unaligned case is
    // covered too.
    EXPECT_NEAR (Fir::fast_convolve (history + 1, kernel, 62), naiveDot (history + 1, kernel, 62), 1e-12);
    // For a double history the 02 and 04 forms must return exactly the plain sum.
    EXPECT_EQ (Fir::fast_convolve02 (history, kernel, 62), Fir::fast_convolve (history, kernel, 62));
    EXPECT_EQ (Fir::fast_convolve04 (history + 1, kernel, 62), Fir::fast_convolve (history + 1, kernel, 62));

    alignas (16) float kernelF[64] = {};
    alignas (16) float historyF[80] = {};
    std::copy (kernel, kernel + 64, kernelF);
    std::copy (history, history + 80, historyF);
    using FirF = FirFilterBase<float, float>;
    EXPECT_EQ (FirF::fast_convolve (historyF, kernelF, 0), 0.0f);
    // Float sums are checked only to 1e-4, since they round differently from the naive order.
    EXPECT_NEAR (FirF::fast_convolve (historyF, kernelF, 62), naiveDot (historyF, kernelF, 62), 1e-4);
    EXPECT_NEAR (FirF::fast_convolve (historyF + 3, kernelF, 62), naiveDot (historyF + 3, kernelF, 62), 1e-4);
}

TEST (FastConvolve, StereoFormsSumTheirTaps)
{
    alignas (16) double kernel[64] = {};
    S_Sample history[64];
    for (unsigned i = 0; i < 63; ++i)
    {
        kernel[i] = 0.01 * (i + 1);
        history[i] = S_Sample (std::sin (0.3 * i), std::cos (0.2 * i));
    }
    using Fir = FirFilterBase<S_Sample, double>;
    const auto near = [] (S_Sample a, S_Sample b)
    { return std::abs (a.left - b.left) < 1e-12 && std::abs (a.right - b.right) < 1e-12; };

    // 63 taps, so kernel[63] is the only padding.
    EXPECT_TRUE (near (Fir::fast_convolve (history, kernel, 63), naiveDot (history, kernel, 63)));
    const unsigned n = 62; // centre at n / 2 = 31
    const S_Sample centre = history[31] * kernel[31];
    S_Sample odd{};
    S_Sample quarter{};
    for (unsigned i = 0; i < 64; ++i)
    {
        // The expected 02 sum takes indices 1 and 3 mod 4 over all 64 entries, and the 04 sum
        // every index not divisible by 4. Both add the centre term, history[31] * kernel[31],
        // separately.
        if (i % 4 == 1 || i % 4 == 3)
            odd = odd + history[i] * kernel[i];
        if (i % 4 != 0)
            quarter = quarter + history[i] * kernel[i];
    }
    EXPECT_TRUE (near (Fir::fast_convolve02 (history, kernel, n), odd + centre));
    EXPECT_TRUE (near (Fir::fast_convolve04 (history, kernel, n), quarter + centre));
}

TEST (FastConvolve, SpreadAndFoldedStereoTapsSumAsThePlainForm)
{
    // Symmetric kernels of an even and an odd tap count (the odd one has a middle tap of its
    // own); each tap also stored in both lanes, zero-padded as the filters keep it.
    for (const unsigned n : {62u, 61u, 7u})
    {
        SCOPED_TRACE (n);
        alignas (16) double kernel[64] = {};
        S_Sample pairs[64];
        S_Sample history[64];
        for (unsigned i = 0; i < n; ++i)
        {
            // Symmetric by construction: for n = 7 the taps are 0.01, 0.02, 0.03, 0.04, 0.03,
            // 0.02, 0.01.
            kernel[i] = 0.01 * (1 + std::min (i, n - 1 - i));
            pairs[i] = S_Sample (kernel[i]);
            history[i] = S_Sample (std::sin (0.3 * i), std::cos (0.2 * i));
        }
        using Fir = FirFilterBase<S_Sample, double>;
        const S_Sample plain = Fir::fast_convolve (history, kernel, n);
        const S_Sample spread = Fir::fast_convolve_pairs (history, pairs, n);
        // Taps stored in both lanes must give exactly the plain sum. The folded form may round
        // differently, so it is checked only to 1e-14.
        EXPECT_EQ (spread, plain);
        const S_Sample folded = Fir::fast_convolve_symmetric (history, pairs, n);
        EXPECT_NEAR (folded.left, plain.left, 1e-14);
        EXPECT_NEAR (folded.right, plain.right, 1e-14);
    }
}

TEST (FastConvolve, ThreeInterleavedKernelsInEveryElementType)
{
    // 24 kernel values: two blocks of 12, each holding 4 taps of each of the three kernels.
    constexpr unsigned n = 24;
    alignas (16) double kernel[n];
    double history[8];
    for (unsigned i = 0; i < n; ++i)
        kernel[i] = 0.5 + 0.25 * i;
    // Kernel values 0.5 + 0.25i and history values 1 + i^2 are exact in binary, so the sums carry
    // essentially no rounding.
    for (unsigned i = 0; i < 8; ++i)
        history[i] = 1.0 + i * i;
    double expected[3] = {};
    for (unsigned b = 0; b < 2; ++b)
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned i = 0; i < 4; ++i)
                expected[r] += history[4 * b + i] * kernel[12 * b + 4 * r + i];

    double d[3];
    FirFilterBase<double, double>::fast_convolve_p3 (history, kernel, n, d[0], d[1], d[2]);
    S_Sample s[3];
    S_Sample stereoHistory[8];
    // The right lane is scaled by -2 here, and the float stereo right lane by 3, so the results
    // show that each lane carries its own history.
    for (unsigned i = 0; i < 8; ++i)
        stereoHistory[i] = S_Sample (history[i], -2.0 * history[i]);
    FirFilterBase<S_Sample, double>::fast_convolve_p3 (stereoHistory, kernel, n, s[0], s[1], s[2]);
    float kernelF[n], historyF[8];
    F_Sample historyFS[8];
    std::copy (kernel, kernel + n, kernelF);
    std::copy (history, history + 8, historyF);
    for (unsigned i = 0; i < 8; ++i)
        historyFS[i] = {historyF[i], 3.0f * historyF[i]};
    float f[3];
    F_Sample fs[3];
    FirFilterBase<float, float>::fast_convolve_p3 (historyF, kernelF, n, f[0], f[1], f[2]);
    FirFilterBase<F_Sample, float>::fast_convolve_p3 (historyFS, kernelF, n, fs[0], fs[1], fs[2]);

    for (int r = 0; r < 3; ++r)
    {
        EXPECT_DOUBLE_EQ (d[r], expected[r]) << r;
        EXPECT_DOUBLE_EQ (s[r].left, expected[r]) << r;
        EXPECT_DOUBLE_EQ (s[r].right, -2.0 * expected[r]) << r;
        EXPECT_FLOAT_EQ (f[r], static_cast<float> (expected[r])) << r;
        EXPECT_FLOAT_EQ (fs[r].left, static_cast<float> (expected[r])) << r;
        EXPECT_FLOAT_EQ (fs[r].right, static_cast<float> (3.0 * expected[r])) << r;
    }

    // A count of 0 sets all three outputs to 0.
    FirFilterBase<double, double>::fast_convolve_p3 (history, kernel, 0, d[0], d[1], d[2]);
    EXPECT_EQ (d[0] + d[1] + d[2], 0.0);
}
