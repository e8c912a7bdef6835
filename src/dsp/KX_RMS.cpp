/*
 * Derives the one-pole coefficient from the window and reads back the level.
 */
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
    // At 48 kHz, 10 ms gives exp(-1/480), about 0.99792.
    coefficient = std::exp (-1.0f / (ms * 0.001f * sampleRate));
    complement = 1.0f - coefficient;
}

float KX_RMS::getValue() const noexcept
{
    return isSquareMode() ? std::sqrt (level) : level;
}
