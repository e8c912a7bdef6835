#pragma once

#include "dsp/vfilters_HalfBand.h"

#include <vector>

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
        T up[8];
        upsample (factor, x, up);
        return downsample (factor, up);
    }

    /** factor (2, 4 or 8) working-rate samples for one host sample, as the host makes them. */
    void upsample (int factor, T x, T* out) noexcept
    {
        if (factor == 4)
        {
            up4.processSample (x, out);
            return;
        }
        T z[2];
        up2.history.pushSample (x);
        up2.getSamples (z);
        if (factor == 2)
        {
            out[0] = z[0];
            out[1] = z[1];
            return;
        }
        up4second.processSample (z[0], out);
        up4second.processSample (z[1], out + 4);
    }

    /** One host sample from factor working-rate samples. */
    T downsample (int factor, const T* in) noexcept
    {
        if (factor == 2)
            return down2.processSample (in);
        if (factor == 4)
            return down4.processSample (in);
        const T d[2] = {down4second.processSample (in), down4second.processSample (in + 4)};
        return down2.processSample (d);
    }

    /** upsample on n host samples in turn, through the chains' block forms. */
    void upsampleBlock (int factor, const T* in, T* out, unsigned n) noexcept
    {
        if (factor == 2)
            up2.processBlock (in, out, n);
        else if (factor == 4)
            up4.processBlock (in, out, n);
        else
        {
            std::vector<T> z (2 * n);
            up2.processBlock (in, z.data(), n);
            up4second.processBlock (z.data(), out, 2 * n);
        }
    }

    /** downsample on n host samples' working-rate samples in turn, through the block forms. */
    void downsampleBlock (int factor, const T* in, T* out, unsigned n) noexcept
    {
        if (factor == 2)
            down2.processBlock (in, out, n);
        else if (factor == 4)
            down4.processBlock (in, out, n);
        else
        {
            std::vector<T> d (2 * n);
            down4second.processBlock (in, d.data(), 2 * n);
            down2.processBlock (d.data(), out, n);
        }
    }

    /** Runs of stereo samples in AVX registers where the processor has them, or never. */
    void setWideRuns (bool on) noexcept
    {
        up2.setWideRuns (on);
        down2.setWideRuns (on);
        up4.setWideRuns (on);
        up4second.setWideRuns (on);
        down4.setWideRuns (on);
        down4second.setWideRuns (on);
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
