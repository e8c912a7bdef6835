/*
 * Computes trapezoidal state-variable coefficients for each stage and sets the three tilt shelves.
 * From g = tan(π·f/rate), k = 1/Q and A = √gain, update fills the integrator gains a1 to a3 and
 * the output mix m0·x + m1·band + m2·low that Stage::step applies.
 */
#include "dsp/KX_TiltFilter.h"

#include <cmath>
#include <numbers>

void KX_TiltFilter::Stage::setup (int newType, double newFrequency, double newQ, double newGain) noexcept
{
    type = newType;
    frequency = newFrequency;
    q = newQ;
    gain = newGain;
    update();
}

void KX_TiltFilter::Stage::update() noexcept
{
    // Before setup the type is notSet, so setSampleRate only stores the rate in that stage.
    if (type < lowPass || type > lowShelfReciprocal)
        return;

    double g = std::tan (std::numbers::pi * frequency / sampleRate);
    const double k = 1.0 / q;
    const double A = std::sqrt (gain);

    switch (type)
    {
    case lowPass:
        m0 = 0.0;
        m1 = 0.0;
        m2 = 1.0;
        break;
    case highPass:
        m0 = 1.0;
        m1 = -k;
        m2 = -1.0;
        break;
    case bandPass:
        m0 = 0.0;
        m1 = 1.0;
        m2 = 0.0;
        break;
    case lowShelf:
        g /= std::sqrt (A);
        m0 = 1.0;
        m1 = k * (A - 1.0);
        // At DC the band output is 0 and the low output equals the input, so the gain there is m0
        // + m2 = A² = gain.
        m2 = A * A - 1.0;
        break;
    case highShelf:
        g *= std::sqrt (A);
        m0 = A * A;
        m1 = k * (1.0 - A) * A;
        m2 = 1.0 - A * A;
        break;
    case bell:
        m0 = 1.0;
        m1 = k * (A * A - 1.0);
        m2 = 0.0;
        break;
    case lowShelfReciprocal:
        g /= std::sqrt (1.0 / A);
        m0 = 1.0;
        m1 = k * (1.0 / A - 1.0);
        m2 = 1.0 / (A * A) - 1.0;
        break;
    default:
        break;
    }

    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void KX_TiltFilter::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& s : stages)
    {
        s.sampleRate = newSampleRate;
        s.update();
    }
}

void KX_TiltFilter::setTilt (double newTilt, double q) noexcept
{
    tilt = newTilt;
    // Each shelf carries half the tilt: gain 10^(-tilt/40) is -tilt/2 dB below its corner.
    const double stageGain = std::pow (10.0, -newTilt / 40.0);
    // Corners 10·2000^(j/4) are about 66.9, 447.2 and 2990.7 Hz. Tilt 6 gives 10^-0.15 ≈ 0.708 per
    // stage, which is -3 dB each and -9 dB in all at the lowest frequencies.
    for (int j = 1; j <= 3; ++j)
        stages[(size_t) j - 1].setup (Stage::lowShelf, 10.0 * std::pow (2000.0, j / 4.0), q, stageGain);
}
