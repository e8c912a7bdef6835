// The forwarding layer over the three kernels: one ordered layout and scaling for all, the
// float kernel's convolution, refused sizes, and set-ups made from several threads at once.

#include "DftReference.h"
#include "dsp/pffft_wrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

using orvel::test::testSignal;

namespace
{
// Four aligned arrays of n elements of T from the wrapper's allocator, freed together. Copying is
// deleted so that no pointer is freed twice.
template <typename T> struct Buffers
{
    explicit Buffers (int n)
    {
        for (auto** p : {&in, &out, &work, &back})
            *p = static_cast<T*> (PFFFTBase<T>::aligned_malloc (sizeof (T) * size_t (n)));
    }
    ~Buffers()
    {
        for (auto* p : {in, out, work, back})
            PFFFTBase<T>::aligned_free (p);
    }
    Buffers (const Buffers&) = delete;
    T *in = nullptr, *out = nullptr, *work = nullptr, *back = nullptr;
};

// The lane overloads turn every element type into a double for comparison. Scalar types ignore the
// lane index; S_Sample picks its left (0) or right (1) value.
double lane (double v, int)
{
    return v;
}
double lane (float v, int)
{
    return v;
}
double lane (const S_Sample& v, int l)
{
    return v[l];
}

// Forward ordered spectrum and the round trip of one element type, as doubles.
template <typename T>
std::pair<std::vector<double>, std::vector<double>> transformBothWays (int n, const std::vector<double>& x)
{
    // A new engine on every call: a real setup of size n, then a forward and a backward pass
    // through the ordered layout.
    PFFFTBase<T> engine;
    engine.new_setup (n, PFFFTBase<T>::REAL);
    EXPECT_TRUE (engine.has_setup());
    Buffers<T> b (n);
    for (int i = 0; i < n; ++i)
        b.in[i] = T (x[size_t (i)]);
    engine.transform_ordered (b.in, b.out, b.work, PFFFTBase<T>::FORWARD);
    engine.transform_ordered (b.out, b.back, b.work, PFFFTBase<T>::BACKWARD);
    std::vector<double> spectrum, roundTrip;
    for (int i = 0; i < n; ++i)
    {
        spectrum.push_back (lane (b.out[i], 0));
        roundTrip.push_back (lane (b.back[i], 1)); // a stereo input fills both lanes
    }
    return {spectrum, roundTrip};
}
} // namespace

TEST (PFFFTBase, AllKernelsShareTheOrderedLayoutAndScaling)
{
    for (int n : {32, 256, 4096})
    {
        const auto x = testSignal (size_t (n), 3);
        const auto [spectrumD, backD] = transformBothWays<double> (n, x);
        const auto [spectrumF, backF] = transformBothWays<float> (n, x);
        const auto [spectrumS, backS] = transformBothWays<S_Sample> (n, x);
        double peak = 0;
        for (double v : spectrumD)
            peak = std::max (peak, std::abs (v));
        for (size_t i = 0; i < size_t (n); ++i)
        {
            // The float error is bounded relative to the largest spectral value, while the stereo
            // kernel must equal the double kernel exactly. Round trips are unscaled, so they give
            // n times the input.
            EXPECT_NEAR (spectrumF[i], spectrumD[i], 1e-5 * peak) << "N " << n << " position " << i;
            EXPECT_EQ (spectrumS[i], spectrumD[i]);
            EXPECT_NEAR (backD[i], n * x[i], 1e-12 * n);
            EXPECT_NEAR (backF[i], n * x[i], 1e-5 * n);
            EXPECT_NEAR (backS[i], n * x[i], 1e-12 * n);
        }
    }
}

TEST (PFFFTBase, FloatConvolutionAccumulateMultipliesOrderedSpectra)
{
    const int n = 64;
    PFFFTBase<float> engine;
    engine.new_setup (n, PFFFTBase<float>::REAL);
    Buffers<float> a (n), b (n), ab (n);
    const auto xa = testSignal (size_t (n), 1), xb = testSignal (size_t (n), 2);
    for (int i = 0; i < n; ++i)
    {
        a.in[i] = float (xa[size_t (i)]);
        b.in[i] = float (xb[size_t (i)]);
    }
    engine.transform (a.in, a.out, a.work, PFFFTBase<float>::FORWARD);
    engine.transform (b.in, b.out, b.work, PFFFTBase<float>::FORWARD);
    // The convolution below works on the internal layout in a.out, not on this reordered copy.
    engine.zreorder (a.out, a.back, PFFFTBase<float>::FORWARD);
    EXPECT_EQ (a.back[5], a.out[5]);
    // Scaling by 1/n here cancels the factor n of the unscaled backward transform, so ab.out holds
    // the circular convolution of xa and xb.
    engine.zconvolve_accumulate (a.out, b.out, ab.in, 1.0f / n);
    engine.transform (ab.in, ab.out, ab.work, PFFFTBase<float>::BACKWARD);
    for (int i = 0; i < n; ++i)
    {
        double expected = 0;
        for (int j = 0; j < n; ++j)
            expected += xa[size_t (j)] * xb[size_t ((i - j + n) % n)];
        EXPECT_NEAR (ab.out[i], expected, 1e-4);
    }
}

TEST (PFFFTBase, FloatTransformsOnPaddedBuffersEqualTheOrderedOnesBitForBit)
{
    for (int n : {32, 4096, 32768})
    {
        PFFFTBase<float> engine;
        engine.new_setup (n, PFFFTBase<float>::REAL);
        // n + 2 floats, because the padded transform may use the two floats past the end as
        // scratch.
        Buffers<float> ordered (n + 2), padded (n + 2);
        const auto x = testSignal (size_t (n), 5);
        for (int i = 0; i < n; ++i)
            ordered.in[i] = padded.in[i] = float (x[size_t (i)]);
        // The floats past N are scratch: what they hold must not matter.
        padded.in[n] = padded.in[n + 1] = std::numeric_limits<float>::quiet_NaN();
        padded.out[n] = padded.out[n + 1] = std::numeric_limits<float>::quiet_NaN();

        engine.transform_ordered (ordered.in, ordered.out, ordered.work, PFFFTBase<float>::FORWARD);
        // Runs on the raw kernel setup. It must leave its input as it was and produce, in the
        // first n outputs, the ordered transform bit for bit.
        fftf_transform_padded (engine.kernel_setup, padded.in, padded.out, FFTF_FORWARD);
        EXPECT_EQ (std::memcmp (ordered.out, padded.out, sizeof (float) * size_t (n)), 0) << "forward, N " << n;
        EXPECT_EQ (std::memcmp (ordered.in, padded.in, sizeof (float) * size_t (n)), 0) << "input kept, N " << n;

        // Backward from the spectrum, which the padded transform may overwrite.
        std::copy_n (ordered.out, n, padded.in);
        padded.in[n] = padded.in[n + 1] = std::numeric_limits<float>::quiet_NaN();
        engine.transform_ordered (ordered.out, ordered.back, ordered.work, PFFFTBase<float>::BACKWARD);
        fftf_transform_padded (engine.kernel_setup, padded.in, padded.out, FFTF_BACKWARD);
        EXPECT_EQ (std::memcmp (ordered.back, padded.out, sizeof (float) * size_t (n)), 0) << "backward, N " << n;

        // Arrays the plan cannot run on directly (misaligned, or one array for both) give the
        // same values through the set-up's own buffers.
        std::vector<float> spare (size_t (n) + 8);
        // Steps one float past a 16-byte boundary, or keeps an address that is already off one, so
        // shifted is never 16-byte aligned. spare's 8 extra floats leave room for the shift.
        float* shifted = spare.data() + (reinterpret_cast<std::uintptr_t> (spare.data()) % 16 == 0 ? 1 : 0);
        std::copy_n (ordered.in, n, shifted);
        fftf_transform_padded (engine.kernel_setup, shifted, padded.out, FFTF_FORWARD);
        EXPECT_EQ (std::memcmp (ordered.out, padded.out, sizeof (float) * size_t (n)), 0) << "misaligned, N " << n;
        std::copy_n (ordered.in, n, padded.in);
        // Input and output are one array.
        fftf_transform_padded (engine.kernel_setup, padded.in, padded.in, FFTF_FORWARD);
        EXPECT_EQ (std::memcmp (ordered.out, padded.in, sizeof (float) * size_t (n)), 0) << "one array, N " << n;
    }
}

TEST (PFFFTBase, SetUpsFollowTheirSizeAndKind)
{
    PFFFTBase<float> f;
    // Zero, a negative size and the prime 31 are all refused and leave no setup.
    for (int n : {0, -4, 31})
    {
        f.new_setup (n, PFFFTBase<float>::REAL);
        EXPECT_FALSE (f.has_setup()) << n;
    }
    f.new_setup (48, PFFFTBase<float>::COMPLEX);
    EXPECT_TRUE (f.has_setup());
    EXPECT_EQ (f.setup_size, 48);
    EXPECT_EQ (f.setup_kind, PFFFTBase<float>::COMPLEX);
    // destroy_setup also sets the recorded size and kind back to 0.
    f.destroy_setup();
    EXPECT_FALSE (f.has_setup());
    EXPECT_EQ (f.setup_size, 0);
    EXPECT_EQ (f.setup_kind, 0);

    PFFFTBase<double> d;
    d.new_setup (7, PFFFTBase<double>::REAL);
    EXPECT_FALSE (d.has_setup());
    d.new_setup (60, PFFFTBase<double>::REAL);
    EXPECT_TRUE (d.has_setup());
}

TEST (PFFFTBase, FloatSetUpsMayBeMadeFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [&failures, t]
            {
                for (int i = 0; i < 40; ++i)
                {
                    // Sizes run from 32 << 0 up to 32 << 7 = 4096. The thread index staggers them,
                    // so the threads make different sizes at the same moment.
                    const int n = 32 << ((i + t) % 8);
                    PFFFTBase<float> engine;
                    engine.new_setup (n, PFFFTBase<float>::REAL);
                    Buffers<float> b (n);
                    // A single 1 at index 1. The DC bin, out[0], is the sum of the input, so it is
                    // 1 when the rest of in is zero.
                    b.in[1] = 1.0f;
                    engine.transform_ordered (b.in, b.out, b.work, PFFFTBase<float>::FORWARD);
                    // Failures are counted atomically and checked after join, rather than asserted
                    // inside the threads.
                    if (! engine.has_setup() || b.out[0] != 1.0f)
                        ++failures;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
}
