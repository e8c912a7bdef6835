#pragma once

// A direct DFT, the reference the FFT tests compare against.

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace orvel::test
{

/** Bin k of the DFT of x (sign −1 forward, +1 backward), accumulated in long double. */
inline std::complex<double> naiveDftBin (const std::vector<std::complex<double>>& x, int k, int sign = -1)
{
    const auto n = (long long) x.size();
    long double re = 0, im = 0;
    for (long long i = 0; i < n; ++i)
    {
        // Reduce the phase index first so that large sizes keep full precision.
        const long long phase = ((long long) k * i) % n;
        const long double angle = sign * 2.0L * std::numbers::pi_v<long double> * (long double) phase / (long double) n;
        re += (long double) x[(size_t) i].real() * std::cos (angle) -
              (long double) x[(size_t) i].imag() * std::sin (angle);
        im += (long double) x[(size_t) i].real() * std::sin (angle) +
              (long double) x[(size_t) i].imag() * std::cos (angle);
    }
    return {(double) re, (double) im};
}

/** The bins to check: all of them for small sizes, a spread of about 80 for large ones. */
inline std::vector<int> binsToCheck (int bins)
{
    std::vector<int> result;
    const int step = bins <= 160 ? 1 : bins / 80;
    for (int k = 0; k < bins; k += step)
        result.push_back (k);
    if (result.back() != bins - 1)
        result.push_back (bins - 1);
    return result;
}

/** Deterministic pseudo-random values in [−1, 1). */
inline std::vector<double> testSignal (size_t n, unsigned seed = 1)
{
    std::vector<double> x (n);
    unsigned state = seed * 2654435761u + 12345u;
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        v = double (state >> 8) / double (1u << 23) - 1.0;
    }
    return x;
}

} // namespace orvel::test
