// Logarithmic rebinning: the limiter's layout at 44.1 kHz, the rebuild of irregular low bands,
// degenerate ranges and allocation.

#include "AllocationCounter.h"
#include "dsp/KX_LogRebinSpectrum.h"

#include <gtest/gtest.h>

using orvel::test::AllocationCounter;

namespace
{
// The recover analysis grid: 257 bins of a 512-point FFT at 44.1 kHz, bin 0 moved to 1 Hz.
arma::vec recoverGrid()
{
    arma::vec freqs = arma::regspace (0.0, 256.0) * (44100.0 / 512.0);
    freqs[0] = 1.0;
    return freqs;
}

// Linear interpolation of in[k] = k over the grid at f, as calc does for narrow bands.
double rampAt (const arma::vec& freqs, double f)
{
    if (f <= freqs[0])
        return 0.0;
    arma::uword k = 1;
    while (freqs[k] < f)
        ++k;
    return double (k - 1) + (f - freqs[k - 1]) / (freqs[k] - freqs[k - 1]);
}
} // namespace

TEST (KX_LogRebinSpectrum, LimiterLayoutAt44100Hz)
{
    KX_LogRebinSpectrum rebin;
    const arma::vec freqs = recoverGrid();
    const arma::vec centres = rebin.init (freqs, 20.0, 22050.0, 3.0, 1);
    ASSERT_EQ (centres.n_elem, 32u);
    EXPECT_EQ (centres[0], 20.0);
    for (int k = -13; k <= 16; ++k)
        EXPECT_NEAR (centres[arma::uword (k + 14)], 440.0 * std::pow (2.0, k / 3.0), 1e-9) << k;
    EXPECT_EQ (centres[31], 22050.0);

    // Averaging a ramp in[k] = k over a band of bins b … e − 1 gives (b + e − 1) / 2, so the
    // averaged bands reveal their edge indices.
    const std::vector<int> edges{1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  3,   3,   4,   5,   6,  8,
                                 10, 12, 15, 19, 23, 29, 37, 46, 58, 73, 92, 116, 146, 184, 230, 256};
    const arma::vec ramp = arma::regspace (0.0, 256.0);
    arma::vec out (32);
    rebin.calc (ramp, out);
    for (arma::uword j = 0; j < 32; ++j)
    {
        const int b = edges[j], e = edges[j + 1];
        if (e > b)
            EXPECT_NEAR (out[j], (b + e - 1) / 2.0, 1e-12) << "band " << j;
        else // an empty band is interpolated at its centre
            EXPECT_NEAR (out[j], rampAt (freqs, centres[j]), 1e-12) << "band " << j;
    }
}

TEST (KX_LogRebinSpectrum, IrregularLowBandsAreRebuiltFromTheLinearBins)
{
    const arma::vec freqs = arma::regspace (0.0, 30.0, 1770.0);
    ASSERT_EQ (freqs.n_elem, 60u);
    KX_LogRebinSpectrum rebin;
    const arma::vec centres = rebin.init (freqs, 100.0, 1000.0, 12.0, 1);
    ASSERT_EQ (centres.n_elem, 28u);
    EXPECT_EQ (centres[0], 100.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (centres[arma::uword (1 + i)], 120.0 + 30.0 * i);
    EXPECT_NEAR (centres[17], 440.0 * std::pow (2.0, 5.0 / 12.0), 1e-9);
    EXPECT_NEAR (centres[26], 440.0 * std::pow (2.0, 14.0 / 12.0), 1e-9);
    EXPECT_EQ (centres[27], 1000.0);

    std::vector<double> expected{10.0 / 3.0};
    for (int v = 4; v <= 23; ++v)
        expected.push_back (v);
    for (double v : {24.5, 26.0, 27.5, 29.5, 31.0, 32.5, 100.0 / 3.0})
        expected.push_back (v);
    arma::vec out (28);
    rebin.calc (arma::regspace (0.0, 59.0), out);
    for (arma::uword j = 0; j < 28; ++j)
        EXPECT_NEAR (out[j], expected[j], 1e-12) << "band " << j;
}

TEST (KX_LogRebinSpectrum, DegenerateRangesAndSettings)
{
    const arma::vec freqs = arma::regspace (0.0, 10.0, 1000.0);
    struct Case
    {
        const char* name;
        double fmin, fmax, perOctave;
        std::vector<double> centres;
    };
    const Case cases[] = {
        {"no bands per octave", 100.0, 900.0, 0.0, {100.0, 900.0}},
        {"negative bands per octave", 100.0, 900.0, -2.0, {100.0, 900.0}},
        {"no note in range", 441.0, 460.0, 1.0, {441.0, 460.0}},
        {"empty range", 500.0, 500.0, 12.0, {500.0}},
        {"reversed range", 600.0, 500.0, 12.0, {550.0}},
        {"one note inside", 400.0, 500.0, 1.0, {400.0, 440.0, 500.0}},
    };
    for (const auto& c : cases)
    {
        KX_LogRebinSpectrum rebin;
        const arma::vec centres = rebin.init (freqs, c.fmin, c.fmax, c.perOctave, 1);
        ASSERT_EQ (centres.n_elem, c.centres.size()) << c.name;
        for (arma::uword j = 0; j < centres.n_elem; ++j)
            EXPECT_NEAR (centres[j], c.centres[j], 1e-9) << c.name;
        arma::vec out (centres.n_elem);
        rebin.calc (arma::regspace (0.0, 100.0), out);
        EXPECT_TRUE (out.is_finite()) << c.name;
    }

    // A range from 0 Hz gives a finite grid that reaches down from the notes above it.
    KX_LogRebinSpectrum fromZero;
    const arma::vec centres = fromZero.init (freqs, 0.0, 50.0, 1.0, 1);
    EXPECT_EQ (centres[0], 0.0);
    EXPECT_EQ (centres[centres.n_elem - 1], 50.0);
    EXPECT_NEAR (centres[centres.n_elem - 2], 27.5, 1e-12);
    EXPECT_LT (centres.n_elem, 50u);
}

TEST (KX_LogRebinSpectrum, MaxDiffIsClampedAndDecidesBetweenMeanAndInterpolation)
{
    // Bands of 30 Hz bins in 12-per-octave notes: the bin counts vary between 0 and 4.
    const arma::vec freqs = arma::regspace (0.0, 30.0, 3000.0);
    const arma::vec ramp = arma::regspace (0.0, 100.0);
    struct Case
    {
        int maxDiff, actsAs;
    };
    for (auto c : {Case{0, 1}, Case{-4, 1}, Case{2, 2}, Case{3, 3}, Case{7, 3}})
    {
        KX_LogRebinSpectrum rebin, reference;
        const arma::vec centres = rebin.init (freqs, 1000.0, 2900.0, 12.0, c.maxDiff);
        const arma::vec expectedCentres = reference.init (freqs, 1000.0, 2900.0, 12.0, c.actsAs);
        ASSERT_TRUE (arma::approx_equal (centres, expectedCentres, "absdiff", 0.0)) << c.maxDiff;
        arma::vec out (centres.n_elem), expected (centres.n_elem);
        rebin.calc (ramp, out);
        reference.calc (ramp, expected);
        EXPECT_TRUE (arma::approx_equal (out, expected, "absdiff", 0.0)) << c.maxDiff;
    }

    // With max_diff 3 a band of one bin is interpolated at its centre instead of taking the bin.
    KX_LogRebinSpectrum rebin;
    const arma::vec centres = rebin.init (freqs, 1000.0, 2900.0, 12.0, 3);
    arma::vec out (centres.n_elem);
    rebin.calc (ramp, out);
    EXPECT_NEAR (out[0], 1000.0 / 30.0, 1e-12);
}

TEST (KX_LogRebinSpectrum, WithoutLinearBinsOrWithShortColumnsNothingFails)
{
    KX_LogRebinSpectrum rebin;
    const arma::vec centres = rebin.init (arma::vec(), 20.0, 20000.0, 3.0, 1);
    ASSERT_GT (centres.n_elem, 2u);
    arma::vec out (centres.n_elem, arma::fill::value (5.0));
    rebin.calc (arma::vec(), out);
    EXPECT_TRUE (arma::all (out == 0.0));

    // Too short an input or output leaves the output alone.
    const arma::vec freqs = recoverGrid();
    KX_LogRebinSpectrum layout;
    const arma::uword bands = layout.init (freqs, 20.0, 22050.0, 3.0, 1).n_elem;
    arma::vec shortOut (bands - 1, arma::fill::value (5.0)), fullOut (bands, arma::fill::value (5.0));
    layout.calc (arma::vec (257, arma::fill::ones), shortOut);
    layout.calc (arma::vec (100, arma::fill::ones), fullOut);
    EXPECT_TRUE (arma::all (shortOut == 5.0));
    EXPECT_TRUE (arma::all (fullOut == 5.0));

    // An unused object has no bands.
    KX_LogRebinSpectrum unused;
    unused.calc (arma::vec (10, arma::fill::ones), fullOut);
    EXPECT_TRUE (arma::all (fullOut == 5.0));
}

TEST (KX_LogRebinSpectrum, RebinningAllocatesNothing)
{
    KX_LogRebinSpectrum rebin;
    const arma::vec centres = rebin.init (recoverGrid(), 20.0, 22050.0, 3.0, 1);
    const arma::vec in (257, arma::fill::randu);
    arma::vec out (centres.n_elem);
    AllocationCounter counter;
    rebin.calc (in, out);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (KX_LogRebinSpectrum, DiagnosticPrintsFiveLayouts)
{
    KX_LogRebinSpectrum rebin;
    testing::internal::CaptureStdout();
    rebin.test();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE (printed.find ("uniform 512-point grid at 44.1 kHz, 3 per octave: 32 bands"), std::string::npos);
    EXPECT_NE (printed.find ("uniform 30 Hz grid, 12 per octave: 28 bands"), std::string::npos);
    EXPECT_NE (printed.find ("no notes in range"), std::string::npos);
}
