#pragma once

#include <random>
#include <vector>

namespace orvel::test
{

/** n values of reproducible white noise in -1 .. 1. */
inline std::vector<double> noise (std::size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

} // namespace orvel::test
