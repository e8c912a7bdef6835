#pragma once

#include <utility>
#include <vector>

/** A piecewise-linear bend of a parameter's normalised scale. Each point (a, b) puts the
    proportion b of the logical range (0..1 from the minimum) at the slider position a.
    Points are expected ascending in both a and b, within 0..1; no points means no bend. */
class InterpolationMap
{
public:
    /** From a normalised slider position to a proportion of the range. Positions outside
        0..1 are returned unchanged. Allocates nothing. */
    float linear_to_interpolation (float position) const noexcept;

    /** From a proportion of the range back to a normalised slider position. */
    float interpolation_to_linear (float proportion) const noexcept;

    bool isEmpty() const noexcept { return points.empty(); }

    std::vector<std::pair<float, float>> points;
};
