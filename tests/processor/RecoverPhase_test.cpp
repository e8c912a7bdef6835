// The recover equaliser through the processor at every Quality: what limiting adds to the top
// octave must not depend on the Quality. The Depth 7 output is set against the Depth 0 output of
// the same Quality, which has the same oversampling chain but a flat recover curve.

#include "Render.h"

#include "dsp/KXP.h"

#include <gtest/gtest.h>

#include <complex>

using namespace orvel::test;

namespace
{
constexpr int blockSize = 512;
const char* const qualityNames[] = {"Off", "Normal", "High", "Ultra"};

juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double rate, int quality, double depth)
{
    OrvelProcessor p;
    setLogical (p, KXP.oversampling, quality);
    setLogical (p, KXP.depth, depth);
    setLogical (p, KXP.recover, 100.0);
    prepare (p, rate, blockSize);
    return runBlocks (p, input, blockSize);
}

/** Transfer from x to y at f (Hz): cross spectrum over half-overlapping Hann segments of both
    channels from sample `from` on, divided by the spectrum of x. */
std::complex<double> transfer (const juce::AudioBuffer<float>& y, const juce::AudioBuffer<float>& x, double rate,
                               double f, int from)
{
    constexpr int segment = 4096;
    std::vector<std::complex<double>> kernel (segment);
    for (int i = 0; i < segment; ++i)
        kernel[(size_t) i] = std::polar (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / segment),
                                         -juce::MathConstants<double>::twoPi * f * i / rate);
    std::complex<double> cross;
    double power = 0.0;
    for (int ch = 0; ch < x.getNumChannels(); ++ch)
        for (int s = from; s + segment <= x.getNumSamples(); s += segment / 2)
        {
            std::complex<double> X, Y;
            for (int i = 0; i < segment; ++i)
            {
                X += (double) x.getSample (ch, s + i) * kernel[(size_t) i];
                Y += (double) y.getSample (ch, s + i) * kernel[(size_t) i];
            }
            cross += Y * std::conj (X);
            power += std::norm (X);
        }
    return cross / power;
}

double phaseDegrees (std::complex<double> h)
{
    return std::arg (h) * 180.0 / juce::MathConstants<double>::pi;
}

double peakFrom (const juce::AudioBuffer<float>& b, int from)
{
    return std::max (b.getMagnitude (0, from, b.getNumSamples() - from),
                     b.getMagnitude (1, from, b.getNumSamples() - from));
}

/** Uniform noise: bounded samples, whose peak shows any smearing of the waveform. */
juce::AudioBuffer<float> boundedNoise (int samples, double rms, uint32_t seed)
{
    juce::AudioBuffer<float> b (2, samples);
    std::mt19937 random (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i,
                         (float) (rms * std::sqrt (3.0) * (2.0 * ((double) random() + 0.5) / 4294967296.0 - 1.0)));
    return b;
}

class RecoverAtEveryQuality : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P (RecoverAtEveryQuality, LimitingShiftsTheTopOctaveAndRaisesPeaksNoMoreThanWithoutOversampling)
{
    // -20 dBFS noise, independent channels: the Depth 7 output against the Depth 0 output.
    const double rate = GetParam();
    const int samples = (int) (1.2 * rate), settled = (int) (0.3 * rate);
    const auto gaussian = gaussianNoise (2, samples, 0.1, 22u);
    const auto bounded = boundedNoise (samples, 0.1, 23u);
    const double frequencies[] = {8000.0, 16000.0, 20000.0};

    double offPhase[3] = {}, offPeakRise = 0.0;
    for (int quality = 0; quality < 4; ++quality)
    {
        SCOPED_TRACE (juce::String (qualityNames[quality]) + " at " + juce::String (rate) + " Hz");
        const auto open = render (gaussian, rate, quality, 0.0);
        const auto limited = render (gaussian, rate, quality, 7.0);
        for (int k = 0; k < 3; ++k)
        {
            const double phase = phaseDegrees (transfer (limited, open, rate, frequencies[k], settled));
            if (quality == 0)
                offPhase[k] = phase;
            EXPECT_NEAR (phase, offPhase[k], 10.0) << frequencies[k] << " Hz";
        }

        const double rise = juce::Decibels::gainToDecibels (peakFrom (render (bounded, rate, quality, 7.0), settled) /
                                                            peakFrom (render (bounded, rate, quality, 0.0), settled));
        if (quality == 0)
            offPeakRise = rise;
        EXPECT_LE (rise, offPeakRise + 0.5) << "sample peak rise in dB";
    }
}

INSTANTIATE_TEST_SUITE_P (HostRates, RecoverAtEveryQuality, ::testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const ::testing::TestParamInfo<double>& info)
                          { return std::to_string ((int) info.param) + "Hz"; });

TEST (RecoverAtEveryQuality, ALowSineWithASilentHighBandPassesWithoutAPhaseShift)
{
    // A 1 kHz tone under a 4 kHz crossover: the high band holds only its faint residue, which the
    // limiter leaves alone, and nothing else. Recover has nothing to restore at Depth 7 either.
    for (double rate : {44100.0, 96000.0})
        for (int quality = 0; quality < 4; ++quality)
        {
            SCOPED_TRACE (juce::String (qualityNames[quality]) + " at " + juce::String (rate) + " Hz");
            juce::AudioBuffer<float> tone (2, (int) (0.6 * rate));
            tone.clear();
            for (int c = 0; c < 2; ++c)
                addSine (tone, c, rate, 1000.0, 0.5, 0, tone.getNumSamples());
            const auto open = render (tone, rate, quality, 0.0);
            const auto limited = render (tone, rate, quality, 7.0);
            const auto h = transfer (limited, open, rate, 1000.0, (int) (0.25 * rate));
            EXPECT_NEAR (phaseDegrees (h), 0.0, 1e-3);
            EXPECT_NEAR (std::abs (h), 1.0, 1e-5);
        }
}
