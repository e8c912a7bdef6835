// The overlap-add equaliser: block sizes and latencies, exactness against a direct
// convolution, flat curves, overlap factors, curve changes and their cross-fade, analysis
// magnitudes, flush, copies and allocation.

#include "AllocationCounter.h"
#include "DftReference.h"
#include "dsp/KX_OLA_Filter.h"
#include "dsp/KX_Window.h"
#include "dsp/vfilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using orvel::test::AllocationCounter;
using orvel::test::testSignal;

namespace
{
constexpr double pi = std::numbers::pi;

// Builds a half spectrum of B/2 + 1 bins, the layout eq_block takes, with every bin at one real
// gain. A gain of 0 gives the silent curve used further down.
arma::cx_vec flatCurve (int B, double gain = 1.0)
{
    return arma::cx_vec (arma::uword (B / 2 + 1), arma::fill::value (std::complex<double> (gain, 0.0)));
}

// A smooth zero-phase gain curve: a low shelf around bin `corner`.
arma::cx_vec shelfCurve (int B, double corner, double low, double high)
{
    arma::cx_vec curve (static_cast<arma::uword> (B / 2 + 1));
    for (arma::uword k = 0; k < curve.n_elem; ++k)
    {
        // t is 1 at bin 0, 1/2 at the corner and falls towards 0 above it; the fourth power makes
        // the step steep. With corner 12, bin 12 gets (low + high) / 2 and bin 24 gets t = 1/17,
        // which is already close to high.
        const double t = 1.0 / (1.0 + std::pow (double (k) / corner, 4.0));
        curve[k] = {high + (low - high) * t, 0.0};
    }
    return curve;
}

// Runs a stream through the filter block by block; curveFor(j) gives the curve of block j.
std::vector<double> runStream (KX_OLA_Filter& filter, int B, const std::vector<double>& x,
                               const std::function<arma::cx_vec (int)>& curveFor)
{
    std::vector<double> y;
    arma::vec block (arma::uword (B), arma::fill::zeros), out;
    // Only whole blocks are run, so any tail shorter than B is dropped and y's length is x's
    // rounded down to a multiple of B.
    for (size_t start = 0; start + size_t (B) <= x.size(); start += size_t (B))
    {
        std::copy_n (x.begin() + long (start), B, block.begin());
        // The block is handed over before eq_block filters it. The null pointer takes no
        // magnitudes back, where other tests pass a vector.
        filter.process_block_get_mags (block, nullptr);
        filter.eq_block (curveFor (int (start) / B), out);
        y.insert (y.end(), out.begin(), out.end());
    }
    return y;
}

// The linear-phase kernel the filter designs from a zero-phase curve, computed directly.
std::vector<double> linearKernel (const arma::cx_vec& curve, int B)
{
    std::vector<double> impulse (static_cast<size_t> (B));
    for (int n = 0; n < B; ++n)
    {
        // This is an inverse real DFT written out: bins 0 and B/2 count once, with the Nyquist
        // term alternating in sign, and each bin in between counts twice through its real part, as
        // its conjugate twin would.
        double sum = curve[0].real() + curve[arma::uword (B / 2)].real() * (n % 2 == 0 ? 1.0 : -1.0);
        for (int k = 1; k < B / 2; ++k)
            sum += 2.0 * (curve[arma::uword (k)] * std::polar (1.0, 2.0 * pi * k * n / B)).real();
        impulse[size_t (n)] = sum / B;
    }
    // Rotating by B/2 centres the zero-phase response. For a flat gain of 1 the impulse at n = 0
    // moves to n = B/2, where the periodic Hann window is exactly 1, which gives the pure B/2
    // delay that the flat-curve test expects.
    std::rotate (impulse.begin(), impulse.begin() + B / 2, impulse.end());
    const arma::vec window = KX_Window::get_hann_window (B, true);
    for (int n = 0; n < B; ++n)
        impulse[size_t (n)] *= window[arma::uword (n)];
    return impulse;
}

// A causal convolution that starts from silence and is cut to x's length, matching a filter that
// begins with empty history.
std::vector<double> convolve (const std::vector<double>& x, const std::vector<double>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t m = 0; m < h.size() && m <= n; ++m)
            y[n] += h[m] * x[n - m];
    return y;
}

// Compares from index `from` over the shorter of the two vectors. It returns 0 when there is
// nothing to compare.
double maxDifference (const std::vector<double>& a, const std::vector<double>& b, size_t from = 0)
{
    double d = 0;
    for (size_t i = from; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

// Reads the kernel state from the printed text. The result is 0 only if the text contains "active
// state 0"; any other text reads as 1.
int activeState (const KX_OLA_Filter& filter)
{
    testing::internal::CaptureStdout();
    filter.print_realtime_info();
    const std::string info = testing::internal::GetCapturedStdout();
    return info.find ("active state 0") != std::string::npos ? 0 : 1;
}
} // namespace

TEST (KX_OLA_Filter, BlockSizeAndLatencyFollowTheRate)
{
    struct Case
    {
        int rate, reference, block;
        const char* mode;
        int expectedBlock, expectedLatency;
    };
    // The block scales by a power of two with the rate's ratio to the reference. 48000 Hz keeps
    // it, 88.2 and 96 kHz double it, 176.4 and 192 kHz quadruple it, and 8000 Hz quarters it.
    // Latency is 3B/2 - 1 for linear and B - 1 for minimum, so 8000 Hz with 2048 gives a block of
    // 512 and 768 - 1 = 767.
    for (auto c : {Case{44100, 44100, 2048, "linear", 2048, 3071}, Case{44100, 44100, 512, "minimum", 512, 511},
                   Case{48000, 44100, 2048, "linear", 2048, 3071}, Case{48000, 44100, 512, "minimum", 512, 511},
                   Case{88200, 44100, 2048, "linear", 4096, 6143}, Case{96000, 44100, 2048, "linear", 4096, 6143},
                   Case{96000, 44100, 512, "minimum", 1024, 1023}, Case{176400, 44100, 2048, "linear", 8192, 12287},
                   Case{192000, 44100, 512, "minimum", 2048, 2047}, Case{8000, 44100, 2048, "linear", 512, 767},
                   Case{8000, 44100, 512, "minimum", 128, 127}})
    {
        KX_OLA_Filter filter;
        EXPECT_EQ (filter.init (c.rate, c.reference, c.block, c.mode, 0.5), c.expectedBlock) << c.rate << " " << c.mode;
        EXPECT_EQ (KX_OLA_Filter::get_blocksize (c.rate, c.reference, c.block), c.expectedBlock);
        EXPECT_EQ (filter.get_latency_samples(), c.expectedLatency) << c.rate << " " << c.mode;
        arma::vec freqs;
        filter.get_freqs (freqs);
        ASSERT_EQ (freqs.n_elem, arma::uword (c.expectedBlock / 2 + 1));
        // The last of the B/2 + 1 bins sits at Nyquist.
        EXPECT_NEAR (freqs[freqs.n_elem - 1], c.rate / 2.0, 1e-9);
    }

    // An unknown mode filters like "linear" and keeps the previous latency.
    KX_OLA_Filter filter;
    filter.init (44100, 512, "minimum", 0.5);
    // 511 is the minimum-phase latency at B = 512, left unchanged. Switching to "linear" then
    // gives 3 * 512 / 2 - 1 = 767.
    filter.setPhaseMode ("other");
    EXPECT_EQ (filter.get_latency_samples(), 511);
    filter.setPhaseMode ("linear");
    EXPECT_EQ (filter.get_latency_samples(), 767);
}

TEST (KX_OLA_Filter, LinearModeMatchesADirectConvolutionWithTheDesignedKernel)
{
    const int B = 256;
    KX_OLA_Filter filter;
    filter.init (44100, B, "linear", 0.5);
    const auto curve = shelfCurve (B, 12.0, 2.0, 0.25);
    const auto x = testSignal (size_t (B * 8));
    const auto y = runStream (filter, B, x, [&] (int) { return curve; });
    const auto expected = convolve (x, linearKernel (curve, B));
    // The filter and the convolution both start from silence, so the whole stream is compared. The
    // tolerance only has to cover FFT rounding.
    EXPECT_LT (maxDifference (y, expected), 2e-5);
}

TEST (KX_OLA_Filter, FlatCurveIsAPureDelayInLinearAndTheIdentityInMinimumPhase)
{
    const int B = 512;
    const auto x = testSignal (size_t (B * 6), 9);
    // Linear phase delays by B/2 because its kernel is centred; minimum phase passes the input
    // through undelayed.
    for (auto [mode, delay] : {std::pair{"linear", B / 2}, std::pair{"minimum", 0}})
    {
        KX_OLA_Filter filter;
        filter.init (44100, B, mode, 0.5);
        const auto y = runStream (filter, B, x, [&] (int) { return flatCurve (B); });
        std::vector<double> delayed (x.size(), 0.0);
        // Shifts x right by the delay, with zeros in front; x's last `delay` samples fall off the
        // end.
        std::copy (x.begin(), x.end() - delay, delayed.begin() + delay);
        EXPECT_LT (maxDifference (y, delayed), 1e-5) << mode;
    }
}

TEST (KX_OLA_Filter, MinimumPhaseKeepsTheLinearKernelsMagnitude)
{
    const int B = 512;
    const auto curve = shelfCurve (B, 20.0, 3.0, 0.5);
    // The impulse is three blocks long, but only the first B output samples are compared, which is
    // the length of one kernel.
    std::vector<double> impulse (size_t (B * 3), 0.0);
    impulse[0] = 1.0;
    std::vector<double> responses[2];
    int i = 0;
    for (const char* mode : {"linear", "minimum"})
    {
        KX_OLA_Filter filter;
        filter.init (44100, B, mode, 0.5);
        responses[i++] = runStream (filter, B, impulse, [&] (int) { return curve; });
    }
    // Energy of the minimum-phase response comes first; magnitudes agree.
    const arma::vec lin (std::vector<double> (responses[0].begin(), responses[0].begin() + B));
    const arma::vec min (std::vector<double> (responses[1].begin(), responses[1].begin() + B));
    // At least 95 % of the minimum-phase response's energy lies in its first B/8 samples.
    EXPECT_GT (arma::accu (arma::square (min.head (B / 8))) / arma::accu (arma::square (min)), 0.95);
    const arma::cx_vec L = arma::fft (lin), M = arma::fft (min);
    for (arma::uword k = 0; k <= arma::uword (B / 2); ++k)
        EXPECT_NEAR (std::abs (M[k]), std::abs (L[k]), 2e-3 * std::abs (L[k]) + 1e-4) << "bin " << k;
}

TEST (KX_OLA_Filter, OverlapFactorsGiveTheSameOutputThroughACurveChange)
{
    const int B = 256;
    const auto x = testSignal (size_t (B * 10), 4);
    const auto a = shelfCurve (B, 10.0, 2.0, 0.5), b = shelfCurve (B, 40.0, 0.3, 1.5);
    // The curve changes at block 5, so every overlap also goes through a switch and its
    // cross-fade.
    const auto curveFor = [&] (int j) { return j < 5 ? a : b; };
    for (const char* mode : {"linear", "minimum"})
    {
        std::vector<double> outputs[3];
        int i = 0;
        for (double overlap : {0.5, 0.75, 0.875})
        {
            KX_OLA_Filter filter;
            filter.init (44100, B, mode, overlap);
            outputs[i++] = runStream (filter, B, x, curveFor);
        }
        // The three overlaps change how many chunks make up a block, but the outputs must agree to
        // 1e-5.
        EXPECT_LT (maxDifference (outputs[0], outputs[1]), 1e-5) << mode;
        EXPECT_LT (maxDifference (outputs[0], outputs[2]), 1e-5) << mode;
    }
}

TEST (KX_OLA_Filter, SwitchesAfterIrregularCallsPrimeFromTheInputThatWasHandedOver)
{
    // With one chunk per block a switch primes from the previous block's kept transform; a
    // block filtered twice or handed over without filtering must not leave a stale one. A hop
    // of B/2 keeps nothing and primes from the input ring alone: the reference.
    const int B = 256;
    const auto x = testSignal (size_t (B * 12), 9);
    const auto a = shelfCurve (B, 10.0, 2.0, 0.5), b = shelfCurve (B, 40.0, 0.3, 1.5);
    // Per block: 0 hand over and filter, 1 also filter a second time, 2 hand over only.
    const int calls[12] = {0, 0, 1, 0, 0, 2, 0, 0, 1, 2, 0, 0};
    std::vector<double> outputs[2];
    int i = 0;
    for (double overlap : {0.5, 0.75})
    {
        KX_OLA_Filter filter;
        filter.init (44100, B, "minimum", overlap);
        arma::vec block (static_cast<arma::uword> (B)), out;
        bool useA = true;
        for (int j = 0; j < 12; ++j)
        {
            std::copy_n (x.begin() + j * B, B, block.begin());
            filter.process_block_get_mags (block, nullptr);
            // A block that is only handed over gives no output, so both runs skip the same blocks
            // and their outputs stay aligned.
            if (calls[j] == 2)
                continue;
            // Flipping before each first filtering makes every filtered block a switch. The second
            // eq_block of a type-1 block reuses the same curve, so it does not switch.
            useA = ! useA; // a switch in every filtered block
            filter.eq_block (useA ? a : b, out);
            outputs[i].insert (outputs[i].end(), out.begin(), out.end());
            if (calls[j] == 1)
            {
                filter.eq_block (useA ? a : b, out);
                outputs[i].insert (outputs[i].end(), out.begin(), out.end());
            }
        }
        ++i;
    }
    ASSERT_EQ (outputs[0].size(), outputs[1].size());
    EXPECT_LT (maxDifference (outputs[0], outputs[1]), 1e-5);
}

TEST (KX_OLA_Filter, CurveChangesWithinOneNanoDoNotSwitchAndLargerOnesDo)
{
    const int B = 256;
    const auto base = shelfCurve (B, 10.0, 2.0, 0.5);
    struct Case
    {
        double change;
        bool switches;
    };
    // The curve changes in bin 7 only. 0.99e-9 keeps state 1, while 2e-9 and 1e-3 switch to state
    // 0.
    for (auto c : {Case{0.0, false}, Case{0.99e-9, false}, Case{2e-9, true}, Case{1e-3, true}})
    {
        KX_OLA_Filter filter;
        filter.init (44100, B, "linear", 0.5);
        arma::vec block (arma::uword (B), arma::fill::randu), out;
        filter.process_block_get_mags (block, nullptr);
        filter.eq_block (base, out);
        // Installing the first curve on a fresh filter leaves state 1, so state 0 below can only
        // come from a switch.
        EXPECT_EQ (activeState (filter), 1);
        auto changed = base;
        changed[7] += std::complex<double> (c.change, 0.0);
        filter.process_block_get_mags (block, nullptr);
        filter.eq_block (changed, out);
        EXPECT_EQ (activeState (filter), c.switches ? 0 : 1) << c.change;
    }

    // A NaN always counts as a change.
    KX_OLA_Filter filter;
    filter.init (44100, B, "linear", 0.5);
    auto withNaN = base;
    // base is installed first, so the NaN in bin 3 is the only difference that could cause the
    // switch.
    withNaN[3] = {std::nan (""), 0.0};
    arma::vec block (arma::uword (B), arma::fill::zeros), out;
    filter.process_block_get_mags (block, nullptr);
    filter.eq_block (base, out);
    filter.process_block_get_mags (block, nullptr);
    filter.eq_block (withNaN, out);
    EXPECT_EQ (activeState (filter), 0);
}

TEST (KX_OLA_Filter, ASwitchCrossFadesFromTheOldToTheNewFilterOverOneBlock)
{
    const int B = 256;
    const auto x = testSignal (size_t (B * 6), 12);
    const auto a = shelfCurve (B, 10.0, 2.0, 0.5), b = shelfCurve (B, 30.0, 0.2, 1.0);
    KX_OLA_Filter switching, onlyA, onlyB;
    for (auto* f : {&switching, &onlyA, &onlyB})
        f->init (44100, B, "linear", 0.5);
    const auto y = runStream (switching, B, x, [&] (int j) { return j < 3 ? a : b; });
    const auto ya = runStream (onlyA, B, x, [&] (int) { return a; });
    const auto yb = runStream (onlyB, B, x, [&] (int) { return b; });

    // Before the switch, the switching filter matches one that only ever had a to within 1e-12.
    EXPECT_LT (maxDifference (std::vector<double> (y.begin(), y.begin() + 3 * B), ya), 1e-12);
    double fadeError = 0;
    for (int i = 0; i < B; ++i)
    {
        const size_t n = size_t (3 * B + i);
        // Over the switch block the weight of the new filter rises linearly from 0 to 1. With B =
        // 256, sample 0 is entirely a, sample 255 is entirely b and sample 128 has w of about
        // 0.502.
        const double w = double (i) / (B - 1);
        // yb ran b from the start, so matching it shows that the new kernel has been primed with
        // the earlier input rather than starting from silence.
        fadeError = std::max (fadeError, std::abs (y[n] - (yb[n] * w + ya[n] * (1.0 - w))));
    }
    EXPECT_LT (fadeError, 1e-5);
    // From block 4 on, only b is heard.
    EXPECT_LT (maxDifference (y, yb, size_t (4 * B)), 1e-5);
}

TEST (KX_OLA_Filter, ACurveAfterASilentKernelIsInstalledWithoutACrossFade)
{
    const int B = 256;
    const auto x = testSignal (size_t (B * 3), 2);
    const auto b = shelfCurve (B, 30.0, 0.2, 1.0);
    KX_OLA_Filter filter, fresh;
    filter.init (44100, B, "linear", 0.5);
    fresh.init (44100, B, "linear", 0.5);
    // The two blocks of gain 0 are followed by b, and state 1 afterwards shows that b went in
    // without a switch.
    const auto y = runStream (filter, B, x, [&] (int j) { return j < 2 ? flatCurve (B, 0.0) : b; });
    EXPECT_EQ (activeState (filter), 1);

    // The same as a filter that met only the last block, since the silent kernel left no history.
    std::vector<double> lastOnly (x.size(), 0.0);
    // The fresh filter sees silence for two blocks and then x, so its output is what the silent
    // kernel produced up to that point.
    std::copy (x.begin() + 2 * B, x.end(), lastOnly.begin() + 2 * B);
    const auto expected = runStream (fresh, B, lastOnly, [&] (int) { return b; });
    // Only samples from block 2 on are compared, where b is in force in both filters.
    EXPECT_LT (maxDifference (y, expected, size_t (2 * B)), 1e-6);
}

TEST (KX_OLA_Filter, ASecondEqBlockFiltersSilenceAndFlushForgetsEverything)
{
    const int B = 256;
    KX_OLA_Filter filter;
    filter.init (44100, B, "linear", 0.5);
    arma::vec ones (arma::uword (B), arma::fill::ones), first, second;
    filter.process_block_get_mags (ones, nullptr);
    filter.eq_block (flatCurve (B), first);
    filter.eq_block (flatCurve (B), second);
    // Delayed by B/2: the second call emits only the tail of the first block.
    EXPECT_NEAR (second[0], 1.0, 1e-5);
    EXPECT_NEAR (second[arma::uword (B / 2 - 1)], 1.0, 1e-5);
    EXPECT_LT (arma::abs (second.subvec (arma::uword (B / 2), arma::uword (B - 1))).max(), 1e-5);

    // After a switch to state 0, flush returns to state 1 and blocks of silence give silence.
    filter.process_block_get_mags (ones, nullptr);
    // Flat at 0.5 differs from the flat 1 installed before, so this is a switch.
    filter.eq_block (flatCurve (B, 0.5), first);
    EXPECT_EQ (activeState (filter), 0);
    filter.flush();
    EXPECT_EQ (activeState (filter), 1);
    arma::vec silence (arma::uword (B), arma::fill::zeros), out;
    for (int j = 0; j < 3; ++j)
    {
        filter.process_block_get_mags (silence, nullptr);
        filter.eq_block (flatCurve (B, 0.5), out);
        // The check is for exact zero. The ones still held in memory must not leak into the output
        // after the flush, and keeping the 0.5 curve causes no further switch.
        EXPECT_EQ (arma::abs (out).max(), 0.0);
        EXPECT_EQ (activeState (filter), 1);
    }
}

TEST (KX_OLA_Filter, AfterAFlushItFiltersExactlyAsAFreshFilterWhetherTheCurveStaysOrNot)
{
    // A flush keeps the kernel for the curve it had and leaves the old signal in memory, only
    // marked as gone: the first block after it must be filtered with a kernel for its own
    // curve alone (never cross-faded from the old one), and a switch right after it must prime
    // from the input since the flush only.
    const int B = 256;
    const auto x = testSignal (size_t (B * 5), 3);
    const auto a = shelfCurve (B, 10.0, 2.0, 0.5), b = shelfCurve (B, 30.0, 0.2, 1.0),
               c = shelfCurve (B, 20.0, 1.5, 0.7);
    for (const char* mode : {"linear", "minimum"})
        for (double overlap : {0.5, 0.875})
        {
            KX_OLA_Filter filter;
            filter.init (44100, B, mode, overlap);
            // Ends on b after a switch, so the kept kernel sits in the other state.
            runStream (filter, B, x, [&] (int j) { return j < 3 ? a : b; });
            // The same curve as the kept kernel's, another one, the same again; then c.
            for (const auto* after : {&b, &a, &a})
            {
                // Each round flushes again, and the fresh filter runs the same x with the same
                // curves, so bit-exact equality is required.
                filter.flush();
                KX_OLA_Filter fresh;
                fresh.init (44100, B, mode, overlap);
                const auto curveFor = [&] (int j) { return j < 2 ? *after : c; };
                const auto expected = runStream (fresh, B, x, curveFor);
                const auto y = runStream (filter, B, x, curveFor);
                EXPECT_EQ (maxDifference (y, expected), 0.0) << mode << " " << overlap;
            }

            // A block filtered before any was handed over after the flush: a switch at the
            // next one primes from silence, not from what the ring held before.
            filter.flush();
            KX_OLA_Filter fresh;
            fresh.init (44100, B, mode, overlap);
            arma::vec silence;
            // Both filters get an eq_block before any input has been handed over, so each call is
            // made on the same terms.
            filter.eq_block (a, silence);
            fresh.eq_block (a, silence);
            const auto y = runStream (filter, B, x, [&] (int) { return c; });
            const auto expected = runStream (fresh, B, x, [&] (int) { return c; });
            EXPECT_EQ (maxDifference (y, expected), 0.0) << mode << " " << overlap << " without a block";
        }
}

TEST (KX_OLA_Filter, FiltersSharingKernelDesignsFilterAsFiltersOfTheirOwn)
{
    // The channels of a split hand each other the kernel for a curve; a filter whose curve or
    // phase mode differs must still design its own.
    const int B = 256;
    const auto a = shelfCurve (B, 10.0, 2.0, 0.5), b = shelfCurve (B, 30.0, 0.2, 1.0),
               c = shelfCurve (B, 20.0, 1.5, 0.7);
    // Channels 0, 1 and 3 get b in blocks 2 and 5 and a otherwise.
    const auto inStep = [&] (int j) { return j % 3 == 2 ? b : a; };
    struct Channel
    {
        const char* mode;
        std::function<arma::cx_vec (int)> curveFor;
    };
    const std::vector<Channel> channels = {
        {"linear", inStep},
        {"linear", inStep},
        // Gets another curve right after the others got b, and b two blocks late.
        {"linear", [&] (int j) { return j == 5 ? c : (j % 3 == 1 && j > 1 ? b : a); }},
        {"minimum", inStep},
    };
    std::vector<KX_OLA_Filter> shared (channels.size()), own (channels.size());
    for (size_t c = 0; c < channels.size(); ++c)
    {
        // Every channel after the first is given the first channel's filter at init, so all of
        // them share designs through it.
        shared[c].init (44100, B, channels[c].mode, 0.5, c > 0 ? &shared[0] : nullptr);
        shared[c].share_kernel_designs();
        own[c].init (44100, B, channels[c].mode, 0.5);
    }

    // Block by block, each channel in turn, as a split runs them.
    std::vector<std::vector<double>> ySharing (channels.size()), yOwn (channels.size());
    arma::vec block (static_cast<arma::uword> (B)), out;
    for (int j = 0; j < 8; ++j)
        for (size_t c = 0; c < channels.size(); ++c)
        {
            // The seed 10j + c gives every channel and block a different signal.
            const auto x = testSignal (size_t (B), unsigned (10 * j + c));
            std::copy (x.begin(), x.end(), block.begin());
            for (auto* f : {&shared[c], &own[c]})
            {
                f->process_block_get_mags (block, nullptr);
                f->eq_block (channels[c].curveFor (j), out);
                auto& y = f == &shared[c] ? ySharing[c] : yOwn[c];
                y.insert (y.end(), out.begin(), out.end());
            }
        }
    for (size_t c = 0; c < channels.size(); ++c)
        EXPECT_EQ (maxDifference (ySharing[c], yOwn[c]), 0.0) << "channel " << c;
}

TEST (KX_OLA_Filter, SineAtABinCentreReadsHalfItsAmplitude)
{
    for (int B : {512, 2048})
    {
        KX_OLA_Filter filter;
        filter.init (44100, B, "linear", 0.5);
        for (auto [k, amplitude] : {std::pair{5, 1.0}, std::pair{100, 0.8}, std::pair{B / 2 - 3, 0.25}})
        {
            arma::vec block (static_cast<arma::uword> (B));
            for (int n = 0; n < B; ++n)
                block[arma::uword (n)] = amplitude * std::sin (2.0 * pi * k * n / B + 0.3);
            arma::vec mags, probe;
            filter.process_block_get_mags (block, &mags);
            ASSERT_EQ (mags.n_elem, arma::uword (B / 2 + 1));
            EXPECT_NEAR (mags[arma::uword (k)], amplitude / 2, 1e-6) << "B " << B << " bin " << k;
            filter.get_mags (block, probe);
            // get_mags on the same block must give exactly the magnitudes that
            // process_block_get_mags handed back.
            EXPECT_TRUE (arma::approx_equal (mags, probe, "absdiff", 0.0));
            arma::cx_vec spectrum;
            filter.get_complex_spectrum (block, spectrum);
            EXPECT_NEAR (std::abs (spectrum[arma::uword (k)]), amplitude / 2, 1e-6);
        }
    }
}

TEST (KX_OLA_Filter, MagnitudesBeyondThoseReadAreLeftAsTheyWere)
{
    const int B = 1024;
    const auto bins = arma::uword (B / 2 + 1);
    KX_OLA_Filter filter;
    filter.init (44100, B, "minimum", 0.5);
    arma::vec block (static_cast<arma::uword> (B));
    const auto x = testSignal (size_t (B), 4);
    std::copy (x.begin(), x.end(), block.begin());
    arma::vec all;
    filter.get_mags (block, all);
    ASSERT_EQ (all.n_elem, bins);

    // Counts inside the spectrum, on a pair boundary or not, the Nyquist bin, and beyond.
    for (arma::uword read :
         {arma::uword (0), arma::uword (1), arma::uword (64), arma::uword (65), bins - 1, bins, bins + 7})
    {
        filter.set_magnitudes_read (read);
        arma::vec probe (bins), handed (bins);
        // Filling with -1 makes any bin that was not written visible.
        probe.fill (-1.0);
        handed.fill (-1.0);
        filter.get_mags (block, probe);
        filter.process_block_get_mags (block, &handed);
        for (arma::uword k = 0; k < bins; ++k)
        {
            // Only the first `read` bins are written. Counts at bins or above write all of them,
            // since the loop stops at bins.
            const double expected = k < read ? all[k] : -1.0;
            EXPECT_EQ (probe[k], expected) << "read " << read << " bin " << k;
            EXPECT_EQ (handed[k], expected) << "read " << read << " bin " << k;
        }
    }

    // A new configuration writes every magnitude again.
    filter.init (44100, B, "minimum", 0.5);
    arma::vec again (bins, arma::fill::value (-1.0));
    filter.get_mags (block, again);
    EXPECT_TRUE (arma::approx_equal (again, all, "absdiff", 0.0));
}

TEST (KX_OLA_Filter, HannWindowValues)
{
    const arma::vec periodic = KX_Window::get_hann_window (4, true);
    const arma::vec symmetric = KX_Window::get_hann_window (4, false);
    // The periodic window takes 0.5(1 - cos(2πn/4)), giving 0, 0.5, 1, 0.5. The symmetric window
    // divides by N - 1 = 3 instead, giving 0, 0.75, 0.75, 0.
    EXPECT_TRUE (arma::approx_equal (periodic, arma::vec{0, 0.5, 1, 0.5}, "absdiff", 1e-15));
    EXPECT_TRUE (arma::approx_equal (symmetric, arma::vec{0, 0.75, 0.75, 0}, "absdiff", 1e-15));
    // A length of zero or a negative length gives an empty window, and a length of 1 gives the
    // single value 1.
    EXPECT_TRUE (KX_Window::get_hann_window (0, true).is_empty());
    EXPECT_TRUE (KX_Window::get_hann_window (-3, false).is_empty());
    EXPECT_EQ (KX_Window::get_hann_window (1, true)[0], 1.0);
}

TEST (KX_OLA_Filter, CopiesFilterIndependently)
{
    const int B = 256;
    const auto x = testSignal (size_t (B * 4), 8);
    const auto a = shelfCurve (B, 10.0, 2.0, 0.5), b = shelfCurve (B, 30.0, 0.2, 1.0);
    KX_OLA_Filter original;
    original.init (44100, B, "minimum", 0.5);
    runStream (original, B, x, [&] (int) { return a; });
    // The copy is taken after a full run with a, so it starts with the original's history and
    // kernel.
    KX_OLA_Filter copy (original);

    // Both copies switch to b at block 2, and their outputs must stay bit-identical.
    const auto yOriginal = runStream (original, B, x, [&] (int j) { return j < 2 ? a : b; });
    const auto yCopy = runStream (copy, B, x, [&] (int j) { return j < 2 ? a : b; });
    EXPECT_EQ (maxDifference (yOriginal, yCopy), 0.0);
}

TEST (KX_OLA_Filter, NothingAllocatesPerBlockAfterTheFirstCurve)
{
    const int B = 512;
    for (double overlap : {0.5, 0.875})
    {
        KX_OLA_Filter filter;
        filter.init (44100, B, "minimum", overlap);
        arma::vec block (arma::uword (B), arma::fill::randu), out (static_cast<arma::uword> (B)),
            mags (static_cast<arma::uword> (B / 2 + 1));
        const auto a = shelfCurve (B, 10.0, 2.0, 0.5), b = shelfCurve (B, 30.0, 0.2, 1.0);
        filter.process_block_get_mags (block, &mags);
        // The first curve is installed before counting starts, so only later blocks are checked
        // for allocations.
        filter.eq_block (a, out);

        AllocationCounter counter;
        for (int j = 0; j < 6; ++j)
        {
            filter.process_block_get_mags (block, &mags);
            // The curves run b, a, a, b, a, a: four switches and two unchanged blocks.
            filter.eq_block (j % 3 == 0 ? b : a, out); // unchanged blocks and switches
            filter.get_mags (block, mags);
        }
        EXPECT_EQ (counter.count(), 0u) << overlap;
    }
}

TEST (KX_OLA_Filter, StoringTheFirstCurveAfterAFlushAllocatesNothing)
{
    // A host starting a crossfade flushes the incoming instance and runs it at once.
    const int B = 512;
    for (const char* mode : {"linear", "minimum"})
    {
        KX_OLA_Filter filter;
        filter.init (44100, B, mode, 0.5);
        arma::vec block (arma::uword (B), arma::fill::randu), out (static_cast<arma::uword> (B));
        const auto a = shelfCurve (B, 10.0, 2.0, 0.5);
        // The flush comes before counting starts. Inside the counter are the first curve after a
        // flush, another flush with the same curve, and an eq_block without a curve.
        filter.flush();

        AllocationCounter counter;
        filter.process_block_get_mags (block, nullptr);
        filter.eq_block (a, out);
        filter.flush();
        filter.process_block_get_mags (block, nullptr);
        filter.eq_block (a, out);
        filter.process_block_get_mags (block, nullptr);
        filter.eq_block (out);
        EXPECT_EQ (counter.count(), 0u) << mode;
    }
}

TEST (KX_OLA_Filter, MinimumPhaseKernelFadesToZeroAtItsEnd)
{
    // A narrow resonance rings through the whole kernel; the last 2 % of it fade out.
    const int B = 512, T = 10;
    arma::cx_vec curve (static_cast<arma::uword> (B / 2 + 1));
    for (arma::uword k = 0; k < curve.n_elem; ++k)
        curve[k] = {1.0 + 9.0 * std::exp (-std::pow ((double (k) - 20.0) / 0.7, 2.0)), 0.0};
    std::vector<double> impulse (static_cast<size_t> (B * 2), 0.0);
    impulse[0] = 1.0;
    KX_OLA_Filter filter;
    filter.init (44100, B, "minimum", 0.5);
    const auto h = runStream (filter, B, impulse, [&] (int) { return curve; });
    // T = 10 is about 2 % of 512. The sample just before the fade must still ring above 1e-4.
    const double beforeFade = std::abs (h[size_t (B - T - 1)]);
    EXPECT_GT (beforeFade, 1e-4);
    EXPECT_LT (std::abs (h[size_t (B - 1)]), 1e-6);
    EXPECT_LT (std::abs (h[size_t (B - T / 2)]), beforeFade * 0.7);
    // Nothing comes out after the first B samples.
    EXPECT_LT (arma::abs (arma::vec (std::vector<double> (h.begin() + B, h.end()))).max(), 1e-6);
}

TEST (KX_OLA_Filter, EqBlockWithoutACurveStartsFlat)
{
    const int B = 256;
    const auto x = testSignal (static_cast<size_t> (B * 3), 6);
    KX_OLA_Filter filter;
    filter.init (44100, B, "minimum", 0.5);
    std::vector<double> y;
    arma::vec block (static_cast<arma::uword> (B)), out;
    for (int j = 0; j < 3; ++j)
    {
        std::copy_n (x.begin() + j * B, B, block.begin());
        filter.process_block_get_mags (block, nullptr);
        // With no curve ever given, the minimum-phase filter must pass x through unchanged to
        // within 1e-5.
        filter.eq_block (out);
        y.insert (y.end(), out.begin(), out.end());
    }
    EXPECT_LT (maxDifference (y, x), 1e-5);
}

TEST (KX_OLA_Filter, MagnitudesOfTheWindowedCurveEqualThoseOfItsCentredHannWindowedResponse)
{
    // The minimum-phase design takes these magnitudes from the curve instead of transforming
    // it to a response, centring and windowing that and transforming it back.
    const int N = 256;
    const auto bins = arma::uword (N / 2 + 1);
    arma::cx_vec jagged (bins);
    arma::cx_vec complexValued (bins);
    for (arma::uword k = 0; k < bins; ++k)
    {
        // Every seventh bin from bin 3 dips to 0.05, and the other bins ripple around 1.
        jagged[k] = {k % 7 == 3 ? 0.05 : 1.0 + 0.5 * std::sin (0.3 * double (k)), 0.0};
        // Imaginary parts at bins 0 and N/2 never reach a real response.
        complexValued[k] = {0.8 + 0.1 * std::cos (0.2 * double (k)), 0.3 * std::sin (0.05 * double (k * k))};
    }
    const struct
    {
        const char* name;
        arma::cx_vec curve;
    } cases[] = {{"flat", flatCurve (N, 0.7)},
                 {"shelf", shelfCurve (N, 20.0, 17.0, 0.06)},
                 {"jagged", jagged},
                 {"complex", complexValued}};

    KX_FFT reference;
    reference.init (N, false, FFT_PRECISION_DOUBLE);
    const arma::vec window = KX_Window::get_hann_window (N, true);
    for (const auto& c : cases)
    {
        arma::vec response (static_cast<arma::uword> (N));
        // The reference path takes the inverse real FFT, centres the response with ifftshift,
        // applies the periodic Hann window and transforms forward again.
        reference.irfft_realtime (c.curve, response);
        KX_FFT::ifftshift (response);
        response %= window;
        arma::cx_vec spectrum (bins);
        reference.rfft_realtime (response, spectrum);

        // Filling with -1 makes any bin that was left unwritten fail the comparison.
        arma::vec magnitudes (bins, arma::fill::value (-1.0));
        KX_OLA_Filter::magnitudes_of_windowed_curve (c.curve, magnitudes);
        for (arma::uword k = 0; k < bins; ++k)
            ASSERT_NEAR (magnitudes[k], std::abs (spectrum[k]), 1e-12) << c.name << ", bin " << k;
    }
}

TEST (KX_OLA_Filter, OverlapSaveFiltersAsOverlapAddToSinglePrecision)
{
    // Steady, switching every block, flushed in the middle, and a block filtered without one
    // handed over at the end: overlap-save must give overlap-add's output but for rounding,
    // and after a flush must start from silence whatever it filtered before.
    const int B = 256;
    const auto x = testSignal (size_t (B * 8), 5);
    const auto a = shelfCurve (B, 10.0, 2.0, 0.5), b = shelfCurve (B, 30.0, 0.2, 1.0);
    const struct
    {
        const char* name;
        std::function<arma::cx_vec (int)> curveFor;
    } cases[] = {{"steady", [&] (int) { return a; }},
                 {"switching", [&] (int j) { return j % 2 == 0 ? a : b; }},
                 {"switching twice then steady", [&] (int j) { return j == 2 ? b : a; }}};

    for (const char* mode : {"linear", "minimum"})
        for (const auto& c : cases)
        {
            KX_OLA_Filter added, saved;
            added.init (44100, B, mode, 0.5);
            saved.init (44100, B, mode, 0.5);
            saved.use_overlap_save();
            // Each run goes through the stream, flushes, runs it again with the curves shifted one
            // block on, and ends with an eq_block that has no block handed over.
            const auto run = [&] (KX_OLA_Filter& f)
            {
                auto y = runStream (f, B, x, c.curveFor);
                f.flush();
                const auto z = runStream (f, B, x, [&] (int j) { return c.curveFor (j + 1); });
                y.insert (y.end(), z.begin(), z.end());
                arma::vec out;
                f.eq_block (out);
                y.insert (y.end(), out.begin(), out.end());
                return y;
            };
            const auto expected = run (added);
            const auto y = run (saved);
            ASSERT_EQ (y.size(), expected.size());
            double peak = 0.0;
            for (double v : expected)
                peak = std::max (peak, std::abs (v));
            // The output must have a real peak, so that the 1e-6 relative tolerance below is
            // meaningful.
            EXPECT_GT (peak, 0.1) << mode << ", " << c.name;
            EXPECT_LT (maxDifference (y, expected), 1e-6 * peak) << mode << ", " << c.name;
        }

    // With more than one chunk per block it keeps adding.
    KX_OLA_Filter added, saved;
    added.init (44100, B, "minimum", 0.875);
    saved.init (44100, B, "minimum", 0.875);
    saved.use_overlap_save();
    const auto curveFor = [&] (int j) { return j % 2 == 0 ? a : b; };
    // With 0.875 the two filters must agree exactly, not just to rounding.
    EXPECT_EQ (maxDifference (runStream (saved, B, x, curveFor), runStream (added, B, x, curveFor)), 0.0);
}

TEST (KX_OLA_Filter, ProductsAndSumsInWideRegistersGiveTheSameBits)
{
    // Without AVX there is only one form of the products to compare, so the test is skipped.
    if (! vfilters_detail::cpuHasAvx())
        GTEST_SKIP() << "the processor has no AVX";
    // Steady blocks and kernel switches (the switch path primes and cross-fades with the same
    // products and sums) through both forms of the bin products and the history sums.
    const int B = 512;
    const auto x = testSignal (size_t (B * 8), 7);
    const auto a = shelfCurve (B, 12.0, 2.0, 0.4), b = shelfCurve (B, 40.0, 0.3, 1.2);
    // Switches happen at blocks 3, 5 and 6, and the other blocks keep their curve.
    const auto curveFor = [&] (int j) { return j < 3 || j == 5 ? a : b; };
    for (const char* mode : {"linear", "minimum"})
    {
        KX_OLA_Filter narrow, wide;
        narrow.init (48000, B, mode, 0.5);
        wide.init (48000, B, mode, 0.5);
        // The same filter is forced onto the narrow and the wide path of the bin products, and the
        // outputs must be bit-identical.
        narrow._set_wide_products (false);
        wide._set_wide_products (true);
        EXPECT_EQ (maxDifference (runStream (wide, B, x, curveFor), runStream (narrow, B, x, curveFor)), 0.0) << mode;
    }
}
