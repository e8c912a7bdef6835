#pragma once

#include "dsp/vfilters.h"

namespace orvel::test
{

/** The oversampling chains of one signal lane as the algorithm host runs them, with nothing
    between up- and downsampling: one 2x interpolator and decimator, two 4x of each. */
template <typename T> struct OversamplingChains
{
    static constexpr unsigned taps = 125;

    FirFilterHalfBandBase<T, double> up2{taps, 2.0, nullptr};
    Downsampler2xBase<T> down2{taps, nullptr};
    Upsampler4xBase<T> up4{taps};
    Upsampler4xBase<T> up4second{taps};
    Downsampler4xBase<T> down4{taps};
    Downsampler4xBase<T> down4second{taps};

    T process (int factor, T x) noexcept
    {
        switch (factor)
        {
        case 2:
            return process2x (x);
        case 4:
            return process4x (x);
        default:
            return process8x (x);
        }
    }

    T process2x (T x) noexcept
    {
        T up[2];
        up2.history.pushSample (x);
        up2.getSamples (up);
        return down2.processSample (up);
    }

    T process4x (T x) noexcept
    {
        T up[4];
        up4.processSample (x, up);
        return down4.processSample (up);
    }

    T process8x (T x) noexcept
    {
        T z[2], up[8];
        up2.history.pushSample (x);
        up2.getSamples (z);
        up4second.processSample (z[0], up);
        up4second.processSample (z[1], up + 4);
        const T d[2] = {down4second.processSample (up), down4second.processSample (up + 4)};
        return down2.processSample (d);
    }

    void reset() noexcept
    {
        up2.reset();
        down2.reset();
        up4.reset();
        up4second.reset();
        down4.reset();
        down4second.reset();
    }
};

} // namespace orvel::test
