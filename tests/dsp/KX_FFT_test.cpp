// The FFT wrapper: both back ends against a direct DFT, scaling, layouts of short and long
// columns, minimum phase, the static helpers, copies and moves, and no allocation.

#include "AllocationCounter.h"
#include "DftReference.h"
#include "dsp/KX_FFT.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <numeric>

using orvel::test::AllocationCounter;
using orvel::test::binsToCheck;
using orvel::test::naiveDftBin;
using orvel::test::testSignal;

namespace
{
// Copies a std::vector into an Armadillo column, for the transforms that take columns.
arma::vec column (const std::vector<double>& v)
{
    return arma::vec (v);
}

// The default is single precision with minimum phase enabled. The object is returned by value,
// which relies on the copy and move behaviour tested further down.
KX_FFT makeFft (int n, FFT_Precision precision = FFT_PRECISION_FLOAT, bool minimumPhase = true)
{
    KX_FFT fft;
    fft.init (n, minimumPhase, precision);
    return fft;
}
} // namespace

// One back end at one size, with the largest relative error it may show against the direct DFT.
struct BackEndCase
{
    FFT_Precision precision;
    int n;
    double tolerance;
};

class KX_FFT_BackEnds : public testing::TestWithParam<BackEndCase>
{
};

TEST_P (KX_FFT_BackEnds, ForwardMatchesDirectDftAndInverseReturnsTheInput)
{
    // The error is taken over the bins returned by binsToCheck and divided by the peak reference
    // magnitude, so the bound is relative.
    const auto [precision, n, tolerance] = GetParam();
    const KX_FFT fft = makeFft (n, precision);
    ASSERT_EQ (fft.get_fft_size(), n);
    const auto x = testSignal (size_t (n), unsigned (n) + 11u);
    // A real transform of n samples gives n/2 + 1 bins, for example 17 bins for n = 32.
    arma::cx_vec spectrum (static_cast<arma::uword> (n / 2 + 1));
    fft.rfft_realtime (column (x), spectrum);

    std::vector<std::complex<double>> xc (x.begin(), x.end());
    double err = 0, peak = 0;
    for (int k : binsToCheck (n / 2 + 1))
    {
        const auto ref = naiveDftBin (xc, k);
        err = std::max (err, std::abs (ref - spectrum[arma::uword (k)]));
        peak = std::max (peak, std::abs (ref));
    }
    EXPECT_LT (err / peak, tolerance) << "N = " << n;
    // For real input the DC and Nyquist bins have an imaginary part of exactly zero.
    EXPECT_EQ (spectrum[0].imag(), 0.0);
    EXPECT_EQ (spectrum[arma::uword (n / 2)].imag(), 0.0);

    // Forward unscaled, inverse scaled by 1/N: together the identity.
    arma::vec back (static_cast<arma::uword> (n));
    fft.irfft_realtime (spectrum, back);
    double roundTrip = 0;
    for (int i = 0; i < n; ++i)
        roundTrip = std::max (roundTrip, std::abs (back[arma::uword (i)] - x[size_t (i)]));
    // The bound is ten times looser here because the round trip adds the errors of both
    // directions.
    EXPECT_LT (roundTrip, tolerance * 10) << "N = " << n;
}

// Covers the eleven powers of two from 32 to 32768, each in double and float, which makes 22
// cases.
std::vector<BackEndCase> backEndCases()
{
    std::vector<BackEndCase> cases;
    for (int n = 32; n <= 32768; n *= 2)
    {
        cases.push_back ({FFT_PRECISION_DOUBLE, n, 1e-12});
        cases.push_back ({FFT_PRECISION_FLOAT, n, 1e-5});
    }
    return cases;
}

// Names each case by precision and size, for example float_1024.
INSTANTIATE_TEST_SUITE_P (Sizes, KX_FFT_BackEnds, testing::ValuesIn (backEndCases()),
                          [] (const auto& info)
                          {
                              return std::string (info.param.precision == FFT_PRECISION_FLOAT ? "float_" : "double_") +
                                     std::to_string (info.param.n);
                          });

TEST (KX_FFT, RawTransformsMatchColumnsAndScaleTheRoundTrip)
{
    for (auto precision : {FFT_PRECISION_FLOAT, FFT_PRECISION_DOUBLE})
    {
        const KX_FFT fft = makeFft (64, precision);
        const auto x = testSignal (64);
        arma::cx_vec spectrum (33);
        fft.rfft_realtime (column (x), spectrum);
        std::vector<std::complex<double>> raw (33);
        // The raw pointer interface must give bit-identical bins to the column interface.
        fft.rfft_raw (x.data(), raw.data(), x.size());
        for (size_t k = 0; k < 33; ++k)
            EXPECT_EQ (raw[k], spectrum[k]);

        // irfft_raw writes only the samples asked for.
        std::vector<double> out (64, -7.0);
        // Asks for only 10 output samples, so out[10] must keep its -7 sentinel.
        fft.irfft_raw (raw.data(), out.data(), 10);
        for (size_t i = 0; i < 10; ++i)
            EXPECT_NEAR (out[i], x[i], 1e-5);
        EXPECT_EQ (out[10], -7.0);
    }
}

// An impulse at sample 0 has every bin exactly 1 + 0i, even in single precision.
TEST (KX_FFT, UnitImpulseGivesOnesAndBack)
{
    const KX_FFT fft = makeFft (2048);
    arma::vec impulse (2048, arma::fill::zeros);
    impulse[0] = 1.0;
    arma::cx_vec spectrum (1025);
    fft.rfft_realtime (impulse, spectrum);
    for (auto bin : spectrum)
        EXPECT_EQ (bin, std::complex<double> (1.0, 0.0));
    arma::vec back (2048);
    fft.irfft_realtime (spectrum, back);
    EXPECT_NEAR (back[0], 1.0, 1e-6);
    EXPECT_LT (arma::abs (back.subvec (1, 2047)).max(), 1e-6);
}

TEST (KX_FFT, LongInputIsTruncatedAndShortInputZeroPadded)
{
    const KX_FFT fft = makeFft (32, FFT_PRECISION_DOUBLE);
    const auto x = testSignal (40);
    arma::cx_vec fromLong (17), fromFirst (17), fromShort (17), fromPadded (17);
    // The 40-sample input must give exactly the spectrum of its first 32 samples.
    fft.rfft_realtime (column (x), fromLong);
    fft.rfft_realtime (column (std::vector<double> (x.begin(), x.begin() + 32)), fromFirst);
    EXPECT_TRUE (arma::approx_equal (fromLong, fromFirst, "absdiff", 0.0));

    std::vector<double> shortInput (x.begin(), x.begin() + 10), padded = shortInput;
    padded.resize (32, 0.0);
    // The 10-sample input must give exactly the spectrum of itself padded with zeros to 32.
    fft.rfft_realtime (column (shortInput), fromShort);
    fft.rfft_realtime (column (padded), fromPadded);
    EXPECT_TRUE (arma::approx_equal (fromShort, fromPadded, "absdiff", 0.0));

    // The output column is written in place, not resized.
    arma::cx_vec longer (20, arma::fill::value (std::complex<double> (9.0, 9.0)));
    // The 20-element output keeps its length. Only the first 17 bins are written, so element 19
    // stays 9 + 9i.
    fft.rfft_realtime (column (x), longer);
    EXPECT_EQ (longer.n_elem, 20u);
    EXPECT_EQ (longer[19], std::complex<double> (9.0, 9.0));
}

TEST (KX_FFT, InverseReadsTheNyquistBinOnlyFromAFullHalfSpectrum)
{
    const KX_FFT fft = makeFft (32, FFT_PRECISION_DOUBLE);
    arma::cx_vec full (17, arma::fill::zeros);
    // The Nyquist bin 1 + 5i gives the alternating sequence ±1/32, because the inverse scales by
    // 1/N. Its imaginary part has no effect.
    full[16] = {1.0, 5.0}; // the imaginary part of the Nyquist bin is ignored
    arma::vec out (32);
    fft.irfft_realtime (full, out);
    for (arma::uword i = 0; i < 32; ++i)
        EXPECT_NEAR (out[i], (i % 2 == 0 ? 1.0 : -1.0) / 32.0, 1e-15);

    // With only 16 bins, the inverse treats the Nyquist bin as absent. DC = 32 scaled by 1/32 then
    // gives a constant 1.
    arma::cx_vec missingNyquist (16, arma::fill::zeros);
    missingNyquist[0] = {32.0, 0.0};
    fft.irfft_realtime (missingNyquist, out);
    for (arma::uword i = 0; i < 32; ++i)
        EXPECT_NEAR (out[i], 1.0, 1e-15);
}

TEST (KX_FFT, MinimumPhaseKeepsTheMagnitudesAndMovesTheEnergyToTheStart)
{
    const int n = 2048;
    const KX_FFT fft = makeFft (n);
    // A symmetric (linear-phase) windowed low-pass centred on n/2.
    arma::vec symmetric (size_t (n), arma::fill::zeros);
    // The kernel is a sinc with cutoff 0.25 times π, shaped by a Hann window centred on n/2. Its
    // value at t = 0 is the limit 0.25, and sample 0 stays zero.
    for (int i = 1; i < n; ++i)
    {
        const double t = i - n / 2;
        const double sinc = t == 0 ? 0.25 : std::sin (0.25 * M_PI * t) / (M_PI * t);
        symmetric[arma::uword (i)] = sinc * 0.5 * (1.0 - std::cos (2.0 * M_PI * i / n));
    }
    arma::vec minimum (static_cast<arma::uword> (n)), scratch (static_cast<arma::uword> (n / 2 + 1));
    // The arguments are input, output, scratch of n/2 + 1 entries, a requested length (-1 for the
    // full length), and a flag. Call 327 shows the effect of setting the flag.
    fft.minimum_phase_realtime (symmetric, minimum, scratch, -1, false);

    arma::cx_vec a (static_cast<arma::uword> (n / 2 + 1)), b (static_cast<arma::uword> (n / 2 + 1));
    fft.rfft_realtime (symmetric, a);
    fft.rfft_realtime (minimum, b);
    for (arma::uword k = 0; k < a.n_elem; ++k)
        EXPECT_NEAR (std::abs (b[k]), std::abs (a[k]), 1e-4 + 1e-3 * std::abs (a[k])) << "bin " << k;

    const double total = arma::accu (arma::square (minimum));
    const double head = arma::accu (arma::square (minimum.head (n / 8)));
    // At least 99 % of the energy must fall in the first n/8 = 256 samples.
    EXPECT_GT (head / total, 0.99);
    // Confirms that the low-pass passes DC, so the magnitude comparison above is not between
    // near-zero spectra.
    EXPECT_GT (std::abs (a[0]), 0.9);

    arma::vec half (size_t (n), arma::fill::value (-3.0));
    // With requested 0 and the flag set, only the first n/2 samples are written. half[n/2] keeps
    // its -3 while half[n/2 - 1] changes, and sample 0 matches the full result.
    fft.minimum_phase_realtime (symmetric, half, scratch, 0, true);
    EXPECT_NEAR (half[0], minimum[0], 1e-12);
    EXPECT_EQ (half[arma::uword (n / 2)], -3.0);
    EXPECT_NE (half[arma::uword (n / 2 - 1)], -3.0);
}

TEST (KX_FFT, MinimumPhaseRunsOnlyForItsOwnSize)
{
    const KX_FFT fft = makeFft (2048);
    arma::vec input (2048, arma::fill::zeros), scratch (1025);
    input[5] = 1.0;
    struct Case
    {
        int requested;
        bool runs;
    };
    // A request larger than the size, 4096, does nothing. The values -1, 0, 1500 and 2048 all run.
    // Since 100 < 1500, sample 100 is rewritten in each running case.
    for (auto c : {Case{4096, false}, Case{-1, true}, Case{0, true}, Case{1500, true}, Case{2048, true}})
    {
        arma::vec out (2048, arma::fill::value (7.0));
        fft.minimum_phase_realtime (input, out, scratch, c.requested, false);
        EXPECT_EQ (out[100] != 7.0, c.runs) << "requested " << c.requested;
    }

    // A delayed impulse becomes the impulse at 0: its minimum-phase counterpart.
    arma::vec out (2048);
    // An impulse at sample 5 has a flat magnitude spectrum, and the minimum-phase signal with that
    // spectrum is the impulse at sample 0.
    fft.minimum_phase_realtime (input, out, scratch, -1, false);
    EXPECT_NEAR (out[0], 1.0, 1e-5);
    EXPECT_LT (arma::abs (out.subvec (1, 2047)).max(), 1e-5);
}

TEST (KX_FFT, MinimumPhaseFromMagnitudesEqualsTheConversionOfTheInputTheyBelongTo)
{
    const int n = 1024;
    arma::vec input (static_cast<arma::uword> (n), arma::fill::zeros);
    // The input is an exponentially decaying cosine centred on n/2. It is real, so its
    // double-precision magnitudes feed both back ends.
    for (int i = 0; i < n; ++i)
        input[arma::uword (i)] = std::exp (-0.01 * std::abs (i - n / 2)) * std::cos (0.3 * i);
    arma::cx_vec spectrum (static_cast<arma::uword> (n / 2 + 1));
    makeFft (n, FFT_PRECISION_DOUBLE).rfft_realtime (input, spectrum);
    const arma::vec magnitudes = arma::abs (spectrum);

    for (const auto precision : {FFT_PRECISION_FLOAT, FFT_PRECISION_DOUBLE})
    {
        const KX_FFT fft = makeFft (n, precision);
        arma::vec expected (static_cast<arma::uword> (n)), scratch (static_cast<arma::uword> (n / 2 + 1));
        fft.minimum_phase_realtime (input, expected, scratch, -1, false);

        // Only the samples asked for are written.
        arma::vec fromMagnitudes (static_cast<arma::uword> (n), arma::fill::value (5.0));
        // Converting magnitudes directly must give, for the first n - 10 samples, what converting
        // the input itself gives at the same precision.
        fft.minimum_phase_from_magnitudes (magnitudes.memptr(), fromMagnitudes, arma::uword (n - 10));
        const double tolerance = precision == FFT_PRECISION_FLOAT ? 1e-5 : 1e-12;
        for (arma::uword i = 0; i < arma::uword (n - 10); ++i)
            ASSERT_NEAR (fromMagnitudes[i], expected[i], tolerance) << "sample " << i;
        // Sample n - 10 was not requested, so it keeps its sentinel 5.
        EXPECT_EQ (fromMagnitudes[arma::uword (n - 10)], 5.0);
    }

    // Without minimum phase enabled, nothing happens.
    arma::vec untouched (static_cast<arma::uword> (n), arma::fill::value (5.0));
    makeFft (n, FFT_PRECISION_FLOAT, false).minimum_phase_from_magnitudes (magnitudes.memptr(), untouched, n);
    EXPECT_EQ (untouched[0], 5.0);
}

TEST (KX_FFT, OperationsWithoutBackEndOrMinimumPhaseDoNothing)
{
    // A default-constructed object has size 0. Every transform and flush on it must leave the
    // outputs untouched.
    KX_FFT empty;
    EXPECT_EQ (empty.get_fft_size(), 0);
    arma::vec in (32, arma::fill::ones), out (32, arma::fill::value (2.0)), scratch (17);
    arma::cx_vec spectrum (17, arma::fill::value (std::complex<double> (3.0, 0.0)));
    empty.rfft_realtime (in, spectrum);
    empty.irfft_realtime (spectrum, out);
    empty.minimum_phase_realtime (in, out, scratch, -1, false);
    empty.flush();
    EXPECT_EQ (spectrum[0], std::complex<double> (3.0, 0.0));
    EXPECT_EQ (out[0], 2.0);

    const KX_FFT plain = makeFft (32, FFT_PRECISION_FLOAT, false);
    plain.minimum_phase_realtime (in, out, scratch, -1, false);
    EXPECT_EQ (out[0], 2.0);

    // Too short an output is left alone rather than overrun.
    arma::cx_vec tooShort (10, arma::fill::value (std::complex<double> (4.0, 0.0)));
    // Ten elements are fewer than the 17 bins of size 32, so the output is left entirely as it
    // was.
    plain.rfft_realtime (in, tooShort);
    EXPECT_EQ (tooShort[0], std::complex<double> (4.0, 0.0));
}

TEST (KX_FFT, StaticHelpersEdgeCases)
{
    struct Pow2
    {
        int n, expected;
    };
    // Requests at or below 32, including zero and negatives, give 32. Anything larger rounds up to
    // the next power of two, for example 33 to 64 and 2049 to 4096.
    for (auto c : {Pow2{-5, 32}, Pow2{0, 32}, Pow2{1, 32}, Pow2{2, 32}, Pow2{32, 32}, Pow2{33, 64}, Pow2{2048, 2048},
                   Pow2{2049, 4096}})
        EXPECT_EQ (KX_FFT::next_power_of_2 (c.n), c.expected) << c.n;

    struct Valid
    {
        int n;
        bool valid;
    };
    // In these cases only powers of two from 32 upwards are accepted. 16, 31, 48, 0 and -32 are
    // rejected.
    for (auto c : {Valid{16, false}, Valid{31, false}, Valid{32, true}, Valid{48, false}, Valid{64, true},
                   Valid{0, false}, Valid{-32, false}})
        EXPECT_EQ (KX_FFT::is_valid_fft_size (c.n), c.valid) << c.n;

    EXPECT_EQ (makeFft (2048).get_rfft_output_size(), 1025);
    // rfftfreq gives n/2 + 1 bin frequencies spaced 1/(n·d). At 44100 Hz and n = 2048 the spacing
    // is about 21.53 Hz and the last bin is 22050 Hz. For n = 5 there are 3 bins.
    const arma::vec f = KX_FFT::rfftfreq (2048, 1.0 / 44100.0);
    ASSERT_EQ (f.n_elem, 1025u);
    EXPECT_EQ (f[0], 0.0);
    EXPECT_NEAR (f[1], 44100.0 / 2048.0, 1e-12);
    EXPECT_NEAR (f[1024], 22050.0, 1e-9);
    EXPECT_EQ (KX_FFT::rfftfreq (5, 1.0).n_elem, 3u);

    // ifftshift rotates left by n/2 rounded down. Five elements shift by 2, giving {2,3,4,0,1},
    // and four shift by 2, giving {2,3,0,1}. One element or none stays as it is.
    arma::vec odd{0, 1, 2, 3, 4}, even{0, 1, 2, 3}, one{7}, none;
    KX_FFT::ifftshift (odd);
    KX_FFT::ifftshift (even);
    KX_FFT::ifftshift (one);
    KX_FFT::ifftshift (none);
    EXPECT_TRUE (arma::approx_equal (odd, arma::vec{2, 3, 4, 0, 1}, "absdiff", 0.0));
    EXPECT_TRUE (arma::approx_equal (even, arma::vec{2, 3, 0, 1}, "absdiff", 0.0));
    EXPECT_EQ (one[0], 7.0);
    arma::cx_vec complexColumn{{0, 1}, {1, 1}, {2, 1}};
    // The same helper works on complex and float columns: three complex elements shift by 1.
    KX_FFT::ifftshift (complexColumn);
    EXPECT_EQ (complexColumn[0], std::complex<double> (1, 1));
    arma::fvec floats{0, 1, 2, 3};
    KX_FFT::ifftshift (floats);
    EXPECT_EQ (floats[0], 2.0f);
}

TEST (KX_FFT, CopiesAreDeepAndMovesLeaveTheSourceEmpty)
{
    for (auto precision : {FFT_PRECISION_FLOAT, FFT_PRECISION_DOUBLE})
    {
        KX_FFT source = makeFft (256, precision);
        KX_FFT copy (source);
        KX_FFT assigned;
        // Both the copy constructor and copy assignment must produce transforms identical to the
        // source's.
        assigned = source;
        const auto x = testSignal (256);
        arma::cx_vec a (129), b (129), c (129);
        source.rfft_realtime (column (x), a);
        copy.rfft_realtime (column (x), b);
        assigned.rfft_realtime (column (x), c);
        EXPECT_TRUE (arma::approx_equal (a, b, "absdiff", 0.0));
        EXPECT_TRUE (arma::approx_equal (a, c, "absdiff", 0.0));

        // Re-initialising the source leaves the copy as it was.
        source.init (64, true, precision);
        EXPECT_EQ (copy.get_fft_size(), 256);
        copy.rfft_realtime (column (x), b);
        EXPECT_TRUE (arma::approx_equal (a, b, "absdiff", 0.0));

        KX_FFT moved (std::move (copy));
        EXPECT_EQ (moved.get_fft_size(), 256);
        EXPECT_EQ (copy.get_fft_size(), 0);
        // A moved-from object has size 0, so its output size is 0/2 + 1 = 1.
        EXPECT_EQ (copy.get_rfft_output_size(), 1);

        KX_FFT target = makeFft (32, precision);
        target = std::move (moved);
        EXPECT_EQ (target.get_fft_size(), 256);
        // Move assignment leaves the target's previous state, size 32, in the source.
        EXPECT_EQ (moved.get_fft_size(), 32);

        // The free swap exchanges the two objects' sizes.
        swap (target, moved);
        EXPECT_EQ (target.get_fft_size(), 32);
        EXPECT_EQ (moved.get_fft_size(), 256);
    }
}

TEST (KX_FFT, TransformsMinimumPhaseAndFlushAllocateNothing)
{
    for (auto precision : {FFT_PRECISION_FLOAT, FFT_PRECISION_DOUBLE})
    {
        KX_FFT fft = makeFft (1024, precision);
        arma::vec in (1024, arma::fill::randu), out (1024), scratch (513);
        arma::cx_vec spectrum (513);
        // The counter is created after construction and initialisation, so it sees only the calls
        // below.
        AllocationCounter counter;
        fft.rfft_realtime (in, spectrum);
        fft.irfft_realtime (spectrum, out);
        fft.minimum_phase_realtime (in, out, scratch, -1, false);
        fft.flush();
        EXPECT_EQ (counter.count(), 0u);
    }
}

TEST (KX_FFT, TheCounterSeesAnAllocationInsideTheTransformLibrary)
{
    // The single-precision transforms run in a shared library: the test above means something
    // only if what that library allocates is counted.
    AllocationCounter counter;
    // fftwf_malloc is the single-precision FFTW allocator. A nonzero count shows the counter
    // reaches into that library.
    void* p = fftwf_malloc (256);
    EXPECT_GT (counter.count(), 0u);
    fftwf_free (p);
}
