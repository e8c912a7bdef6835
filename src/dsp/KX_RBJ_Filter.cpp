/*
 * Turns type, frequency, Q and linear gain into biquad coefficients normalised by a0, and starts
 * the cross-fade that hides each change. calcCoeff and setSampleRate copy the running set, state
 * included, into the old slot before computeCoefficients dispatches to one rbj_ formula; each
 * formula ends in setNormalised. Until the first calcCoeff the type is -1, so a rate change only
 * stores the rate and fade length.
 */
#include "dsp/KX_RBJ_Filter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

void KX_RBJ_Filter::setSampleRate (double fs) noexcept
{
    sampleRate = fs;
    // 5 ms in samples, truncated: 44100 Hz gives 220. Below 200 Hz the product is under 1, and the
    // floor of 1 keeps the fade ratio from dividing by zero.
    fadeLength = std::max (1, static_cast<int> (crossFadeSeconds * fs));
    if (type >= 0)
    {
        startCrossFade();
        computeCoefficients();
    }
}

void KX_RBJ_Filter::calcCoeff (int newType, double f, double q, double newGain) noexcept
{
    // The first call finds type -1 and skips the fade, so the output does not blend in from the
    // all-zero set.
    if (type >= 0)
        startCrossFade();
    type = newType;
    frequency = f;
    Q = q;
    gain = newGain;
    computeCoefficients();
}

void KX_RBJ_Filter::startCrossFade() noexcept
{
    // A running fade restarts at full length, fading from the newest set, and the set it was
    // leaving is dropped.
    fadeRemaining = fadeLength;
    previous = current;
}

void KX_RBJ_Filter::computeCoefficients() noexcept
{
    switch (type)
    {
    case lowPass:
        rbj_lp();
        break;
    case highPass:
        rbj_hp();
        break;
    case bandPass:
        rbj_bp();
        break;
    case bandPassPeak0dB:
        rbj_bp2();
        break;
    case bandStop:
        rbj_bs();
        break;
    case allPass:
        rbj_ap();
        break;
    case peak:
        rbj_eq();
        break;
    case lowShelf:
        rbj_ls();
        break;
    case highShelf:
        rbj_hs();
        break;
    // A type outside 0 to 8 leaves the coefficients and state as they were.
    default:
        break;
    }
}

void KX_RBJ_Filter::flush() noexcept
{
    current.w0 = current.w1 = 0.0;
}

double KX_RBJ_Filter::rbj_w0() const noexcept
{
    // At 44100 Hz, 30000 Hz clamps to 21609 Hz, so w0 = 2π·0.49 ≈ 3.079.
    return 2.0 * std::numbers::pi * std::min (frequency, maxFrequencyRatio * sampleRate) / sampleRate;
}

double KX_RBJ_Filter::alpha() const noexcept
{
    return std::sin (rbj_w0()) / (2.0 * Q);
}

void KX_RBJ_Filter::setNormalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    current.b0 = b0 / a0;
    current.b1 = b1 / a0;
    current.b2 = b2 / a0;
    current.a1 = a1 / a0;
    current.a2 = a2 / a0;
    // Each new set starts from silence; the fade started before it covers the restart.
    current.w0 = current.w1 = 0.0;
}

void KX_RBJ_Filter::rbj_lp() noexcept
{
    const double c = std::cos (rbj_w0()), a = alpha();
    setNormalised ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + a, -2.0 * c, 1.0 - a);
}

void KX_RBJ_Filter::rbj_hp() noexcept
{
    const double c = std::cos (rbj_w0()), a = alpha();
    setNormalised ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + a, -2.0 * c, 1.0 - a);
}

void KX_RBJ_Filter::rbj_bp() noexcept
{
    const double c = std::cos (rbj_w0()), a = alpha();
    // b0 = Q·alpha = sin(w0)/2, so the centre gain is Q, where rbj_bp2 gives 1.
    setNormalised (Q * a, 0.0, -Q * a, 1.0 + a, -2.0 * c, 1.0 - a);
}

void KX_RBJ_Filter::rbj_bp2() noexcept
{
    const double c = std::cos (rbj_w0()), a = alpha();
    setNormalised (a, 0.0, -a, 1.0 + a, -2.0 * c, 1.0 - a);
}

void KX_RBJ_Filter::rbj_bs() noexcept
{
    const double c = std::cos (rbj_w0()), a = alpha();
    setNormalised (1.0, -2.0 * c, 1.0, 1.0 + a, -2.0 * c, 1.0 - a);
}

void KX_RBJ_Filter::rbj_ap() noexcept
{
    const double c = std::cos (rbj_w0()), a = alpha();
    // The numerator is the denominator reversed, so the magnitude is 1 at every frequency.
    setNormalised (1.0 - a, -2.0 * c, 1.0 + a, 1.0 + a, -2.0 * c, 1.0 - a);
}

void KX_RBJ_Filter::rbj_eq() noexcept
{
    // The centre gain is A² = gain; gain 1 makes the numerator equal the denominator, a flat
    // response.
    const double c = std::cos (rbj_w0()), a = alpha(), A = std::sqrt (gain);
    setNormalised (1.0 + a * A, -2.0 * c, 1.0 - a * A, 1.0 + a / A, -2.0 * c, 1.0 - a / A);
}

void KX_RBJ_Filter::rbj_ls() noexcept
{
    const double c = std::cos (rbj_w0()), a = alpha(), A = std::sqrt (gain);
    // With gain 1, A is 1 and both sides become 2+s, -4c, 2-s, so the shelf is flat.
    const double s = 2.0 * std::sqrt (A) * a;
    setNormalised (A * ((A + 1.0) - (A - 1.0) * c + s), 2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                   A * ((A + 1.0) - (A - 1.0) * c - s), (A + 1.0) + (A - 1.0) * c + s,
                   -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - s);
}

void KX_RBJ_Filter::rbj_hs() noexcept
{
    const double c = std::cos (rbj_w0()), a = alpha(), A = std::sqrt (gain);
    const double s = 2.0 * std::sqrt (A) * a;
    setNormalised (A * ((A + 1.0) + (A - 1.0) * c + s), -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                   A * ((A + 1.0) + (A - 1.0) * c - s), (A + 1.0) - (A - 1.0) * c + s,
                   2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - s);
}

void KX_RBJ_Filter::rbj_scale (double s) noexcept
{
    // The stored set is already normalised; s = 2 halves b0, b1, b2, a1 and a2 alike.
    setNormalised (current.b0, current.b1, current.b2, s, current.a1, current.a2);
}

void KX_RBJ_Filter::dbgOut (std::vector<std::string> tags) const
{
    if (std::find (tags.begin(), tags.end(), "KX_RBJ_Filter") == tags.end())
        return;
    std::printf ("---- KX_RBJ_Filter ----\n");
    std::printf ("fs %g a1 %.17g a2 %.17g b0 %.17g b1 %.17g b2 %.17g w0 %.17g w1 %.17g\n", sampleRate, current.a1,
                 current.a2, current.b0, current.b1, current.b2, current.w0, current.w1);
    std::printf ("-----------------------\n");
}
