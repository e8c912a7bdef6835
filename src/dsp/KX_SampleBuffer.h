#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

/** A multichannel ring of doubles used as a delay line with a fixed read delay. Sized and
    cleared between blocks; one write and one delayed read per sample on the audio thread.
    Positions wrap by comparison, never by division. */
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
    void addValueStereo (double l, double r) noexcept
    {
        assert (channels == 2);
        if (channels < 2)
            return;
        double* dst = storage.data() + writeOffset();
        dst[0] = l;
        dst[1] = r;
        advance();
    }

    /** Writes one frame of a one-channel buffer. Audio thread. */
    void addValueMono (double x) noexcept
    {
        assert (channels == 1);
        if (channels < 1)
            return;
        storage[writeOffset()] = x;
        advance();
    }

    /** The frame written delay writes before the newest (0 = the newest), copied into the
        output frame. */
    const std::vector<double>& getDelayedSample() noexcept { return getDelayedSample (delay); }
    /** The same with d (clamped to 0 .. length - 1) in place of the stored delay. */
    const std::vector<double>& getDelayedSample (int d) noexcept;
    /** The frame at the stored delay of a two-channel buffer. Audio thread. */
    void getDelayedStereo (double& l, double& r) const noexcept
    {
        assert (channels == 2);
        if (channels < 2)
        {
            l = r = 0.0;
            return;
        }
        const double* src = storage.data() + readOffset (static_cast<uint32_t> (delay));
        l = src[0];
        r = src[1];
    }

    /** The value at the stored delay of a one-channel buffer. Audio thread. */
    double getDelayedMono() const noexcept
    {
        assert (channels == 1);
        if (channels < 1)
            return 0.0;
        return storage[readOffset (static_cast<uint32_t> (delay))];
    }
    /** A one-channel buffer's position held in a local for a run of frames: through writes a
        value and reads the one at the stored delay, as addValueMono then getDelayedMono do;
        store puts the position back. Nothing else may use the buffer meanwhile. Audio thread. */
    class MonoRun
    {
    public:
        explicit MonoRun (KX_SampleBuffer& b) noexcept
            : buffer (b), data (b.storage.data()), position (b.writePosition), length (b.length),
              lag (static_cast<uint32_t> (b.delay)), used (b.channels >= 1)
        {
            assert (b.channels == 1);
        }

        [[gnu::always_inline]] double through (double x) noexcept
        {
            if (! used)
                return 0.0;
            data[position] = x;
            position = nextPosition (position, length);
            return data[slotBefore (position, length, lag)];
        }

        void store() const noexcept { buffer.writePosition = position; }

    private:
        KX_SampleBuffer& buffer;
        double* data;
        uint32_t position, length, lag;
        bool used;
    };

    /** A run of frames of N channels (1 or 2) in arrays: through writes in and reads the
        frame at the stored delay into out (which may be in). One channel's run keeps its
        position in a local, as MonoRun; store puts it back. Audio thread. */
    template <int N> class FrameRun
    {
    public:
        explicit FrameRun (KX_SampleBuffer& b) noexcept : buffer (b) {}

        [[gnu::always_inline]] void through (const double* in, double* out) noexcept
        {
            buffer.addValueStereo (in[0], in[1]);
            buffer.getDelayedStereo (out[0], out[1]);
        }

        void store() const noexcept {}

    private:
        KX_SampleBuffer& buffer;
    };

    /** The frame round(rel * (length - 1)) writes before the newest (rel 0 = newest, 1 = oldest). */
    const std::vector<double>& getRelSample (float rel) noexcept;

    int getNumChannels() const noexcept { return channels; }
    uint32_t getLength() const noexcept { return length; }

private:
    uint32_t ringLength() const noexcept { return length > 1 ? length : 1u; }

    /** The first value of the frame d writes before the newest, d in 0 .. length - 1. */
    uint32_t readOffset (uint32_t d) const noexcept
    {
        return slotBefore (writePosition, length, d) * static_cast<uint32_t> (channels);
    }

    uint32_t writeOffset() const noexcept { return writePosition * static_cast<uint32_t> (channels); }

    void advance() noexcept { writePosition = nextPosition (writePosition, length); }

    /** The frame slot d writes before the newest, with position the next one to write. */
    [[gnu::always_inline]] static uint32_t slotBefore (uint32_t position, uint32_t length, uint32_t d) noexcept
    {
        if (length <= 1)
            return 0;
        // The slot lies within one ring length past the end: one subtraction wraps it.
        uint32_t slot = position + length - 1 - d;
        if (slot >= length)
            slot -= length;
        return slot;
    }

    [[gnu::always_inline]] static uint32_t nextPosition (uint32_t position, uint32_t length) noexcept
    {
        return position + 1 >= length ? 0 : position + 1;
    }
    int clampDelay (int d) const noexcept;

    std::vector<double> storage;
    std::vector<double> outputFrame;
    uint32_t writePosition = 0;
    int channels = 0;
    uint32_t length = 0;
    int delay = 0;
};

template <> class KX_SampleBuffer::FrameRun<1>
{
public:
    explicit FrameRun (KX_SampleBuffer& b) noexcept : run (b) {}

    [[gnu::always_inline]] void through (const double* in, double* out) noexcept { out[0] = run.through (in[0]); }

    void store() const noexcept { run.store(); }

private:
    MonoRun run;
};
