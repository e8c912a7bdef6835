#include "params/InterpolationMap.h"

#include <cstddef>

namespace
{
float onSegment (float x, float x0, float x1, float y0, float y1) noexcept
{
    // Two points at the same position would divide by zero; the first one's value holds there.
    if (x1 == x0)
        return y0;
    return (x - x0) / (x1 - x0) * (y1 - y0) + y0;
}

/** The bend as a function from the "from" coordinate of each point to its "to" coordinate. */
template <typename From, typename To>
float lookUp (const std::vector<std::pair<float, float>>& points, float x, From from, To to) noexcept
{
    if (points.empty())
        return x;

    const auto& first = points.front();
    const auto& last = points.back();

    if (x >= 0.0f && x < from (first))
        return onSegment (x, 0.0f, from (first), 0.0f, to (first));

    if (x <= 1.0f && x > from (last))
        return onSegment (x, from (last), 1.0f, to (last), 1.0f);

    if (points.size() == 1)
    {
        // Exactly on the single point: its own value, so the bend stays continuous there.
        return x == from (first) ? to (first) : x;
    }

    for (std::size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& p = points[i];
        const auto& q = points[i + 1];
        if (from (p) <= x && x <= from (q))
            return onSegment (x, from (p), from (q), to (p), to (q));
    }

    return x;
}

float position (const std::pair<float, float>& p) noexcept
{
    return p.first;
}
float proportion (const std::pair<float, float>& p) noexcept
{
    return p.second;
}
} // namespace

float InterpolationMap::linear_to_interpolation (float x) const noexcept
{
    return lookUp (points, x, position, proportion);
}

float InterpolationMap::interpolation_to_linear (float y) const noexcept
{
    return lookUp (points, y, proportion, position);
}
