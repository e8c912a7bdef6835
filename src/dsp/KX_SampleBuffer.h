#pragma once

#include <cstdint>
#include <vector>

/** A multichannel ring of doubles used as a delay line with a fixed read delay. Sized and
    cleared between blocks; one write and one delayed read per sample on the audio thread.
    Power-of-two lengths address the ring with a mask instead of a division. */
class KX_SampleBuffer
{
public:
    KX_SampleBuffer() = default;

    /** Sizes the ring to length frames (below 1 counts as 1) of channels values each; kept
        values keep their content, new ones are 0. Allocates. Call flush after it. */
    void setSize (int length, int channels);
    /** The read delay in frames, clamped to 0 .. length - 1. */
    void setDelay (int frames);
    int getDelay() const noexcept { return delay; }

    /** Write position 0, every stored value 0 (or v). */
    void flush();
    void flush (double v);

    /** Writes the first channels values of frame (missing ones as 0) and advances. */
    void addValue (const std::vector<double>& frame) noexcept;
    /** Writes one frame of a two-channel buffer. Audio thread. */
    void addValueStereo (double l, double r) noexcept;
    /** Writes one frame of a one-channel buffer. Audio thread. */
    void addValueMono (double x) noexcept;

    /** The frame written delay writes before the newest (0 = the newest), copied into the
        output frame. */
    const std::vector<double>& getDelayedSample() noexcept { return getDelayedSample (delay); }
    /** The same with d (clamped to 0 .. length - 1) in place of the stored delay. */
    const std::vector<double>& getDelayedSample (int d) noexcept;
    /** The frame at the stored delay of a two-channel buffer. Audio thread. */
    void getDelayedStereo (double& l, double& r) const noexcept;
    /** The value at the stored delay of a one-channel buffer. Audio thread. */
    double getDelayedMono() const noexcept;
    /** The frame round(rel * (length - 1)) writes before the newest (rel 0 = newest, 1 = oldest). */
    const std::vector<double>& getRelSample (float rel) noexcept;

    int getNumChannels() const noexcept { return channels; }
    uint32_t getLength() const noexcept { return length; }

private:
    uint32_t ringLength() const noexcept { return length > 1 ? length : 1u; }
    uint32_t wrap (uint32_t slot) const noexcept { return useMask ? (slot & mask) : slot % ringLength(); }
    /** The first value of the frame d writes before the newest, d in 0 .. length - 1. */
    uint32_t readOffset (uint32_t d) const noexcept;
    uint32_t writeOffset() const noexcept { return writePosition * static_cast<uint32_t> (channels); }
    void advance() noexcept;
    int clampDelay (int d) const noexcept;

    std::vector<double> storage;
    std::vector<double> outputFrame;
    uint32_t writePosition = 0;
    int channels = 0;
    uint32_t length = 0;
    uint32_t mask = 0;
    bool useMask = false;
    int delay = 0;
};
