/*
 * Sizes, clears and fills the ring and serves delayed reads copied into a shared output frame.
 * Frames are stored interleaved, with frame slot p at index p * channels. The ring always keeps at
 * least one slot, so a length of 0 still holds one frame and every delay clamps to 0.
 */
#include "dsp/KX_SampleBuffer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

void KX_SampleBuffer::setSize (int newLength, int newChannels)
{
    length = static_cast<uint32_t> (std::max (newLength, 0));
    channels = std::max (newChannels, 0);
    const uint32_t L = ringLength();
    storage.resize (static_cast<std::size_t> (L) * static_cast<std::size_t> (channels), 0.0);
    outputFrame.resize (static_cast<std::size_t> (channels), 0.0);
    writePosition = 0;
    // The stored delay is re-clamped to the new ring: delay 150 on a 100-frame ring becomes 99.
    delay = clampDelay (delay);
}

void KX_SampleBuffer::setDelay (int frames)
{
    delay = clampDelay (frames);
}

// ringLength is at least 1, so the upper bound is never below 0, as std::clamp requires.
int KX_SampleBuffer::clampDelay (int d) const noexcept
{
    // A delay beyond the ring would wrap round to a newer frame than asked for.
    return std::clamp (d, 0, static_cast<int> (ringLength() - 1));
}

void KX_SampleBuffer::flush()
{
    flush (0.0);
}

void KX_SampleBuffer::flush (double v)
{
    writePosition = 0;
    std::fill (storage.begin(), storage.end(), v);
}

void KX_SampleBuffer::addValue (const std::vector<double>& frame) noexcept
{
    if (storage.empty())
        return;
    const std::size_t given = std::min (frame.size(), static_cast<std::size_t> (channels));
    double* dst = storage.data() + writeOffset();
    std::copy (frame.begin(), frame.begin() + static_cast<std::ptrdiff_t> (given), dst);
    std::fill (dst + given, dst + channels, 0.0);
    advance();
}

const std::vector<double>& KX_SampleBuffer::getDelayedSample (int d) noexcept
{
    if (! storage.empty())
    {
        const double* src = storage.data() + readOffset (static_cast<uint32_t> (clampDelay (d)));
        std::copy (src, src + channels, outputFrame.begin());
    }
    return outputFrame;
}

const std::vector<double>& KX_SampleBuffer::getRelSample (float rel) noexcept
{
    const float clamped = rel >= 0.0f ? std::min (rel, 1.0f) : 0.0f; // NaN reads the newest
    // Example: length 101 and rel 0.25 read round(25.0) = 25 frames back.
    const auto d = static_cast<int> (std::lround (clamped * static_cast<float> (ringLength() - 1)));
    return getDelayedSample (d);
}
