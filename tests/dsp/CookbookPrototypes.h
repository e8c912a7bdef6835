#pragma once

#include <cmath>
#include <complex>
#include <numbers>

namespace orvel::test
{
using cplx = std::complex<double>;

/** Where the bilinear transform s = K (1 - 1/z) / (1 + 1/z) puts the normalised digital
    frequency f (frequency over sample rate). */
inline cplx bilinearS (double K, double f)
{
    return {0.0, K * std::tan (std::numbers::pi * f)};
}

/** The frequency response of a filter at normalised f, from 20000 samples of its impulse
    response; step runs one sample through it. */
template <typename Step> cplx measuredResponse (Step step, double f)
{
    cplx sum = 0.0;
    const double w = 2.0 * std::numbers::pi * f;
    for (int n = 0; n < 20000; ++n)
        sum += step (n == 0 ? 1.0 : 0.0) * std::polar (1.0, -w * n);
    return sum;
}

/** The cookbook's analog prototypes at s, by type: 0 low-pass, 1 high-pass, 2 band-pass
    (peak gain Q), 3 band-pass (0 dB peak), 4 notch, 5 all-pass, 6 peak, 7 low shelf,
    8 high shelf; gain linear. */
inline cplx cookbookPrototype (int type, cplx s, double q, double gain)
{
    const double A = std::sqrt (gain), rA = std::sqrt (A);
    const cplx d = s * s + s / q + 1.0;
    switch (type)
    {
    case 0:
        return 1.0 / d;
    case 1:
        return s * s / d;
    case 2:
        return s / d;
    case 3:
        return (s / q) / d;
    case 4:
        return (s * s + 1.0) / d;
    case 5:
        return (s * s - s / q + 1.0) / d;
    case 6:
        return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
    case 7:
        return A * (s * s + (rA / q) * s + A) / (A * s * s + (rA / q) * s + 1.0);
    default:
        return A * (A * s * s + (rA / q) * s + 1.0) / (s * s + (rA / q) * s + A);
    }
}

/** The cookbook response of a filter designed at f0 Hz, evaluated at f Hz. */
inline cplx prototypeResponse (int type, double fs, double f0, double q, double gain, double f)
{
    return cookbookPrototype (type, bilinearS (1.0 / std::tan (std::numbers::pi * f0 / fs), f / fs), q, gain);
}

} // namespace orvel::test
