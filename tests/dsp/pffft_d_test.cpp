// The double and stereo-pair FFT kernels: against a direct DFT for every radix, round trips,
// layouts, set-up sizes and the aligned storage.

#include "DftReference.h"
#include "dsp/pffft_d.h"
#include "dsp/pffft_s.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using orvel::test::binsToCheck;
using orvel::test::naiveDftBin;
using orvel::test::testSignal;

namespace
{

// Owns count doubles from pffft_d_aligned_malloc and frees them in the destructor. Copying is
// deleted because two copies would free the same pointer. The allocation is zero-filled, as the
// last test checks, and ConvolveAccumulate relies on that for its accumulator.
struct DoubleBuffer
{
    explicit DoubleBuffer (size_t n)
        : count (n), data (static_cast<double*> (pffft_d_aligned_malloc (n * sizeof (double))))
    {
    }
    ~DoubleBuffer() { pffft_d_aligned_free (data); }
    DoubleBuffer (const DoubleBuffer&) = delete;
    double& operator[] (size_t i) { return data[i]; }
    size_t count;
    double* data;
};

// Holds one setup for the length of a test. s is null when the size is refused, so tests check it
// with ASSERT_NE before using it.
struct SetupD
{
    SetupD (int n, pffft_d_transform_t kind) : s (pffft_d_new_setup (n, kind)) {}
    ~SetupD() { pffft_d_destroy_setup (s); }
    PFFFT_D_Setup* s;
};

// Largest magnitude among the reference bins; it is the divisor that makes the error checks
// relative.
double maxAbs (const std::vector<std::complex<double>>& v)
{
    double m = 0;
    for (auto c : v)
        m = std::max (m, std::abs (c));
    return m;
}

// Bin k of an ordered real spectrum.
std::complex<double> orderedBin (const double* X, int n, int k)
{
    // In the ordered real layout the purely real DC and Nyquist values share the first pair: X[0]
    // is bin 0 and X[1] is bin n/2. For n = 32, bin 16 comes from X[1] and bin 3 from X[6] and
    // X[7].
    if (k == 0)
        return {X[0], 0.0};
    if (k == n / 2)
        return {X[1], 0.0};
    return {X[2 * k], X[2 * k + 1]};
}

} // namespace

class KernelRealSizes : public testing::TestWithParam<int>
{
};

TEST_P (KernelRealSizes, OrderedForwardMatchesDirectDftAndRoundTripsToNTimesInput)
{
    const int n = GetParam();
    SetupD setup (n, PFFFT_D_REAL);
    ASSERT_NE (setup.s, nullptr);
    const auto x = testSignal (size_t (n), unsigned (n));
    DoubleBuffer in{size_t (n)}, out{size_t (n)}, work{size_t (n)}, back{size_t (n)};
    std::copy (x.begin(), x.end(), in.data);

    // Forward real transform into the ordered layout. Only bins 0 to n / 2 are compared, since a
    // real input's other bins mirror them.
    pffft_d_transform_ordered (setup.s, in.data, out.data, work.data, PFFFT_D_FORWARD);

    std::vector<std::complex<double>> xc (x.begin(), x.end());
    std::vector<std::complex<double>> ref, got;
    for (int k : binsToCheck (n / 2 + 1))
    {
        ref.push_back (naiveDftBin (xc, k));
        got.push_back (orderedBin (out.data, n, k));
    }
    double err = 0;
    for (size_t i = 0; i < ref.size(); ++i)
        err = std::max (err, std::abs (ref[i] - got[i]));
    EXPECT_LT (err / maxAbs (ref), 1e-12) << "N = " << n;

    // The backward transform does not divide by n, so the round trip returns n times the input,
    // and the error bound grows with n.
    pffft_d_transform_ordered (setup.s, out.data, back.data, work.data, PFFFT_D_BACKWARD);
    double roundTrip = 0;
    for (int i = 0; i < n; ++i)
        roundTrip = std::max (roundTrip, std::abs (back[size_t (i)] - n * x[size_t (i)]));
    EXPECT_LT (roundTrip, 1e-12 * n) << "N = " << n;
}

// Powers of two (radix 4 and 2) and sizes that need the radix-3 and radix-5 passes.
INSTANTIATE_TEST_SUITE_P (Sizes, KernelRealSizes,
                          testing::Values (2, 4, 8, 32, 48, 60, 64, 90, 96, 120, 150, 240, 256, 360, 1000, 1024, 2048,
                                           4096, 3 * 1024, 5 * 2048, 32768));

class KernelComplexSizes : public testing::TestWithParam<int>
{
};

TEST_P (KernelComplexSizes, ForwardAndBackwardMatchDirectDft)
{
    const int n = GetParam();
    SetupD setup (n, PFFFT_D_COMPLEX);
    ASSERT_NE (setup.s, nullptr);
    // 2n doubles, read as n interleaved re/im pairs.
    const auto x = testSignal (size_t (2 * n), unsigned (n + 7));
    std::vector<std::complex<double>> xc (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        xc[size_t (i)] = {x[size_t (2 * i)], x[size_t (2 * i + 1)]};
    DoubleBuffer in{size_t (2 * n)}, out{size_t (2 * n)}, work{size_t (2 * n)};
    std::copy (x.begin(), x.end(), in.data);

    // Forward uses exponent sign -1 and backward +1. Both passes read the same in, so the forward
    // call must leave its input unchanged.
    for (auto [direction, sign] : {std::pair{PFFFT_D_FORWARD, -1}, std::pair{PFFFT_D_BACKWARD, 1}})
    {
        pffft_d_transform (setup.s, in.data, out.data, work.data, direction);
        std::vector<std::complex<double>> ref, got;
        for (int k : binsToCheck (n))
        {
            ref.push_back (naiveDftBin (xc, k, sign));
            // Complex output is interleaved re/im in natural bin order.
            got.push_back ({out[size_t (2 * k)], out[size_t (2 * k + 1)]});
        }
        double err = 0;
        for (size_t i = 0; i < ref.size(); ++i)
            err = std::max (err, std::abs (ref[i] - got[i]));
        EXPECT_LT (err / maxAbs (ref), 1e-12) << "N = " << n << " sign " << sign;
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, KernelComplexSizes,
                          testing::Values (1, 2, 3, 4, 5, 16, 30, 48, 60, 64, 80, 100, 120, 256, 360, 1000, 4096));

TEST (Kernel, SetupAcceptsOnlySizesOfTwoThreeAndFive)
{
    struct Case
    {
        int n;
        pffft_d_transform_t kind;
        bool accepted;
    };
    // 7, 14 = 2 * 7 and 22 = 2 * 11 have a factor other than 2, 3 or 5; 48 = 16 * 3 and 60 = 4 * 3
    // * 5 do not. Size 1 is accepted for a real transform.
    for (auto c : {Case{7, PFFFT_D_REAL, false}, Case{14, PFFFT_D_COMPLEX, false}, Case{22, PFFFT_D_REAL, false},
                   Case{48, PFFFT_D_REAL, true}, Case{60, PFFFT_D_REAL, true}, Case{1, PFFFT_D_REAL, true},
                   Case{48, PFFFT_D_COMPLEX, true}, Case{60, PFFFT_D_COMPLEX, true}})
    {
        SetupD setup (c.n, c.kind);
        EXPECT_EQ (setup.s != nullptr, c.accepted) << "N = " << c.n << " kind " << c.kind;
        // The stereo-pair kernel must accept and refuse exactly the same sizes as the double
        // kernel.
        PFFFT_S_Setup* stereo = pffft_s_new_setup (c.n, c.kind == PFFFT_D_REAL ? PFFFT_S_REAL : PFFFT_S_COMPLEX);
        EXPECT_EQ (stereo != nullptr, c.accepted) << "N = " << c.n;
        pffft_s_destroy_setup (stereo);
    }
}

TEST (Kernel, ImpulseOfSize32GivesAllOnesAndDcNyquistFirst)
{
    SetupD setup (32, PFFFT_D_REAL);
    DoubleBuffer in (32), out (32);
    in[0] = 1.0;
    // A null work buffer is passed here. The transform of a unit impulse is 1 in every bin: the
    // real DC and Nyquist values sit in out[0] and out[1], and every other bin is 1 + 0i.
    pffft_d_transform_ordered (setup.s, in.data, out.data, nullptr, PFFFT_D_FORWARD);
    EXPECT_EQ (out[0], 1.0);
    EXPECT_EQ (out[1], 1.0);
    for (int k = 1; k < 16; ++k)
    {
        EXPECT_NEAR (out[size_t (2 * k)], 1.0, 1e-15);
        EXPECT_NEAR (out[size_t (2 * k + 1)], 0.0, 1e-15);
    }
}

TEST (Kernel, InternalLayoutIsReorderedExactlyBothWays)
{
    SetupD setup (60, PFFFT_D_REAL);
    const auto x = testSignal (60);
    DoubleBuffer in (60), internal (60), ordered (60), back (60), direct (60);
    std::copy (x.begin(), x.end(), in.data);
    // One unordered output in the kernel's own layout, and one ordered transform of the same input
    // to compare against.
    pffft_d_transform (setup.s, in.data, internal.data, nullptr, PFFFT_D_FORWARD);
    pffft_d_transform_ordered (setup.s, in.data, direct.data, nullptr, PFFFT_D_FORWARD);

    pffft_d_zreorder (setup.s, internal.data, ordered.data, PFFFT_D_FORWARD);
    EXPECT_EQ (ordered[0], internal[0]);
    // For n = 60 the Nyquist value sits last in the internal layout and moves to position 1 when
    // ordered.
    EXPECT_EQ (ordered[1], internal[59]);
    for (size_t k = 0; k < 60; ++k)
        EXPECT_EQ (ordered[k], direct[k]);

    // Reordering backward restores the internal layout exactly, with no rounding.
    pffft_d_zreorder (setup.s, ordered.data, back.data, PFFFT_D_BACKWARD);
    for (size_t k = 0; k < 60; ++k)
        EXPECT_EQ (back[k], internal[k]);
}

TEST (Kernel, InPlaceTransformEqualsOutOfPlace)
{
    for (int n : {64, 96})
    {
        SetupD setup (n, PFFFT_D_REAL);
        const auto x = testSignal (size_t (n));
        DoubleBuffer a{size_t (n)}, b{size_t (n)}, work{size_t (n)};
        std::copy (x.begin(), x.end(), a.data);
        std::copy (x.begin(), x.end(), b.data);
        // Input and output are the same pointer. The result must equal the out-of-place transform
        // bit for bit, and the in-place backward pass must give n times the input.
        pffft_d_transform_ordered (setup.s, a.data, a.data, work.data, PFFFT_D_FORWARD);
        DoubleBuffer ref{size_t (n)};
        pffft_d_transform_ordered (setup.s, b.data, ref.data, work.data, PFFFT_D_FORWARD);
        for (size_t k = 0; k < size_t (n); ++k)
            EXPECT_EQ (a[k], ref[k]) << "N = " << n;
        pffft_d_transform_ordered (setup.s, a.data, a.data, work.data, PFFFT_D_BACKWARD);
        for (size_t k = 0; k < size_t (n); ++k)
            EXPECT_NEAR (a[k], n * x[k], 1e-12);
    }
}

TEST (Kernel, ConvolveAccumulateGivesCircularConvolution)
{
    for (auto kind : {PFFFT_D_REAL, PFFFT_D_COMPLEX})
    {
        const int n = 48;
        // A complex signal of n points takes 2n doubles.
        const size_t len = kind == PFFFT_D_REAL ? n : 2 * n;
        SetupD setup (n, kind);
        const auto a = testSignal (len, 3), b = testSignal (len, 4);
        DoubleBuffer A (len), B (len), AB (len), out (len), tmp (len);
        std::copy (a.begin(), a.end(), tmp.data);
        pffft_d_transform (setup.s, tmp.data, A.data, nullptr, PFFFT_D_FORWARD);
        std::copy (b.begin(), b.end(), tmp.data);
        pffft_d_transform (setup.s, tmp.data, B.data, nullptr, PFFFT_D_FORWARD);
        // Multiplies the two internal-layout spectra, scales the product by 1/n and adds it into
        // AB, which starts at zero from the zero-filled allocation. The unscaled backward
        // transform then yields the circular convolution directly.
        pffft_d_zconvolve_accumulate (setup.s, A.data, B.data, AB.data, 1.0 / n);
        pffft_d_transform (setup.s, AB.data, out.data, nullptr, PFFFT_D_BACKWARD);

        for (int i = 0; i < n; ++i)
        {
            std::complex<double> expected;
            for (int j = 0; j < n; ++j)
            {
                // Circular index: for n = 48, i = 0 and j = 1 give m = 47.
                const int m = (i - j + n) % n;
                if (kind == PFFFT_D_REAL)
                    expected += a[size_t (j)] * b[size_t (m)];
                else
                    expected += std::complex<double> (a[size_t (2 * j)], a[size_t (2 * j + 1)]) *
                                std::complex<double> (b[size_t (2 * m)], b[size_t (2 * m + 1)]);
            }
            if (kind == PFFFT_D_REAL)
                EXPECT_NEAR (out[size_t (i)], expected.real(), 1e-12);
            else
            {
                EXPECT_NEAR (out[size_t (2 * i)], expected.real(), 1e-12);
                EXPECT_NEAR (out[size_t (2 * i + 1)], expected.imag(), 1e-12);
            }
        }
    }
}

TEST (Kernel, StereoCopyTransformsEachLaneLikeTheDoubleCopy)
{
    for (int n : {32, 60, 1024})
    {
        SetupD mono (n, PFFFT_D_REAL);
        PFFFT_S_Setup* stereo = pffft_s_new_setup (n, PFFFT_S_REAL);
        ASSERT_NE (stereo, nullptr);
        const auto left = testSignal (size_t (n), 5), right = testSignal (size_t (n), 6);
        // Each S_Sample holds a left and a right double, so each array carries two real signals
        // that are transformed together.
        auto* in = static_cast<S_Sample*> (pffft_s_aligned_malloc (sizeof (S_Sample) * size_t (n)));
        auto* out = static_cast<S_Sample*> (pffft_s_aligned_malloc (sizeof (S_Sample) * size_t (n)));
        auto* work = static_cast<S_Sample*> (pffft_s_aligned_malloc (sizeof (S_Sample) * size_t (n)));
        for (int i = 0; i < n; ++i)
            in[i] = S_Sample (left[size_t (i)], right[size_t (i)]);
        pffft_s_transform_ordered (stereo, in, out, work, PFFFT_S_FORWARD);

        for (const auto* lane : {&left, &right})
        {
            DoubleBuffer din{size_t (n)}, dout{size_t (n)};
            std::copy (lane->begin(), lane->end(), din.data);
            pffft_d_transform_ordered (mono.s, din.data, dout.data, nullptr, PFFFT_D_FORWARD);
            const int l = lane == &left ? 0 : 1;
            for (int k = 0; k < n; ++k)
                EXPECT_EQ (out[k][l], dout[size_t (k)]) << "N = " << n << " lane " << l;
        }

        // A silent right lane stays silent.
        for (int i = 0; i < n; ++i)
            in[i] = S_Sample (left[size_t (i)], 0.0);
        pffft_s_transform_ordered (stereo, in, out, work, PFFFT_S_FORWARD);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ (out[k].right, 0.0);

        // The scaling of the convolution applies per lane.
        auto* acc = static_cast<S_Sample*> (pffft_s_aligned_malloc (sizeof (S_Sample) * size_t (n)));
        // The scale is given per lane, 1 for left and 2 for right. The right spectrum is all
        // zeros, so its product stays 0 whatever the scale.
        pffft_s_zconvolve_accumulate (stereo, out, out, acc, S_Sample (1.0, 2.0));
        for (int k = 0; k < n; ++k)
            EXPECT_EQ (acc[k].right, 0.0);
        EXPECT_EQ (acc[0].left, out[0].left * out[0].left);

        for (auto* p : {in, out, work, acc})
            pffft_s_aligned_free (p);
        pffft_s_destroy_setup (stereo);
    }
}

TEST (Kernel, AlignedStorageIsZeroFilledAndAlignedTo64Bytes)
{
    for (size_t bytes : {size_t (1), size_t (100), size_t (4096)})
    {
        auto* p = static_cast<unsigned char*> (pffft_d_aligned_malloc (bytes));
        ASSERT_NE (p, nullptr);
        // Alignment to 64 bytes and zero fill are checked for a 1-byte, a small and a page-sized
        // request. Freeing null must also be accepted.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 64, 0u);
        EXPECT_TRUE (std::all_of (p, p + bytes, [] (unsigned char c) { return c == 0; }));
        pffft_d_aligned_free (p);
    }
    pffft_d_aligned_free (nullptr);
    // Both kernels report a SIMD width of 1.
    EXPECT_EQ (pffft_d_simd_size(), 1);
    EXPECT_EQ (pffft_s_simd_size(), 1);
}
