#pragma once

#include "params/PreciseFrequencyParameter.h"

/** A low frequency: as PreciseFrequencyParameter, but with one decimal up to 500 Hz. */
class LowFrequencyParameter : public PreciseFrequencyParameter
{
public:
    using PreciseFrequencyParameter::PreciseFrequencyParameter;

    Parameter* duplicate() const override { return new LowFrequencyParameter (*this); }

protected:
    int getDecimals (double value) const override { return value < 0.1 ? 3 : value < 1.0 ? 2 : value < 500.0 ? 1 : 0; }
};
