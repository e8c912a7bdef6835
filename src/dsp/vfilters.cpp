#include "dsp/vfilters.h"

#include <numbers>

namespace
{
// A 7-term Blackman-Harris window: sidelobes low enough that the 125-tap half-band stays
// far below the noise floor of double-precision audio in its stop band.
constexpr double blackmanHarris7[] = {0.2712203605850388,   0.4334446123274422,  0.2180041228929303,
                                      0.06578534329560609,  0.01076186730534183, 0.0007700127105808265,
                                      1.368088305992921e-05};

double halfBandSinc (double x)
{
    if (x == 0.0)
        return 1.0;
    // The half-band's taps at even distances from the centre are exact zeros, never sin() residue.
    if (std::floor (x) == x)
        return 0.0;
    return std::sin (std::numbers::pi * x) / (std::numbers::pi * x);
}

double blackmanHarris (double t)
{
    const double* a = blackmanHarris7;
    constexpr double pi = std::numbers::pi;
    return a[0] - a[1] * std::cos (2.0 * pi * t) + a[2] * std::cos (4.0 * pi * t) - a[3] * std::cos (6.0 * pi * t) +
           a[4] * std::cos (8.0 * pi * t) - a[5] * std::cos (10.0 * pi * t) + a[6] * std::cos (12.0 * pi * t);
}
} // namespace

std::vector<double> designHalfBandKernel (unsigned taps)
{
    std::vector<double> kernel (taps, 0.0);
    if (taps < 2)
    {
        std::fill (kernel.begin(), kernel.end(), 1.0);
        return kernel;
    }
    const double n = static_cast<double> (taps - 1);
    for (unsigned j = 0; j < taps; ++j)
    {
        const double x = (static_cast<double> (j) - 0.5 * n) * 0.5;
        kernel[j] = halfBandSinc (x) * blackmanHarris (static_cast<double> (j) / n) * 0.5;
    }
    return kernel;
}
