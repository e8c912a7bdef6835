#include "dsp/KX_RMS.h"

#include <cmath>

void KX_RMS::setWindow (float ms) noexcept
{
    window = ms;
    if (ms == 0.0f)
    {
        coefficient = 0.0f;
        complement = 1.0f;
        return;
    }
    coefficient = std::exp (-1.0f / (ms * 0.001f * sampleRate));
    complement = 1.0f - coefficient;
}

float KX_RMS::getValue() const noexcept
{
    return isSquareMode() ? std::sqrt (level) : level;
}

float KX_RMS::calc (float x) noexcept
{
    const float u = rectify ? std::fabs (x) : x;
    if (window == 0.0f)
        // The pass-through answers in the unit of every other output: the root of x² is |x|.
        return isSquareMode() ? std::fabs (x) : u;
    if (iterations <= 0)
        return getValue();
    if (isSquareMode())
    {
        level = coefficient * level + complement * (x * x);
        return std::sqrt (level);
    }
    level = coefficient * level + complement * u;
    return level;
}
