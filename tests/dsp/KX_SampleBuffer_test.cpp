/*
 * Tests KX_SampleBuffer, a ring of multichannel frames with a set delay. The tests cover exact
 * delays with both remainder and mask wrapping, degenerate lengths, clamping of the delay to the
 * ring, multichannel and relative reads, the unsized buffer, and allocation-free writes and reads.
 */
#include "AllocationCounter.h"
#include "dsp/KX_SampleBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Writes t + 1, so a read of 0 can only come from the flush fill and a delayed read equals t + 1 −
// delay.
std::vector<double> delayedMono (int length, int delay, int samples)
{
    KX_SampleBuffer buffer;
    buffer.setSize (length, 1);
    buffer.setDelay (delay);
    buffer.flush();
    std::vector<double> out;
    for (int t = 0; t < samples; ++t)
    {
        buffer.addValueMono (t + 1.0);
        out.push_back (buffer.getDelayedMono());
    }
    return out;
}
} // namespace

TEST (KX_SampleBuffer, DelaysByExactlyTheDelayWithEitherAddressing)
{
    struct Case
    {
        int length, delay;
    };
    // Lengths 5 and 7 wrap by remainder, 4, 8 and 16 by mask.
    for (const Case c : {Case{5, 3}, Case{8, 3}, Case{4, 2}, Case{7, 0}, Case{16, 15}})
    {
        const auto out = delayedMono (c.length, c.delay, 40);
        for (int t = 0; t < 40; ++t)
            ASSERT_EQ (out[t], t >= c.delay ? t + 1.0 - c.delay : 0.0) << c.length << " " << c.delay << " " << t;
    }
    // Both addressing modes yield the same sequence for the same delay.
    EXPECT_EQ (delayedMono (5, 3, 40), delayedMono (8, 3, 40));
}

TEST (KX_SampleBuffer, LengthOneReadsTheFrameJustWritten)
{
    // Lengths 1, 0 and −3 all act as a one-frame ring: any delay reads the frame just written.
    for (int length : {1, 0, -3})
    {
        KX_SampleBuffer buffer;
        buffer.setSize (length, 2);
        buffer.setDelay (5);
        buffer.flush();
        for (int t = 0; t < 4; ++t)
        {
            buffer.addValueStereo (t, -t);
            double l = -1.0, r = -1.0;
            buffer.getDelayedStereo (l, r);
            EXPECT_EQ (l, t);
            EXPECT_EQ (r, -t);
            EXPECT_EQ (buffer.getDelayedSample (3), (std::vector<double>{double (t), double (-t)}));
        }
    }
}

TEST (KX_SampleBuffer, DelayBeyondTheRingIsClampedToTheOldestFrame)
{
    KX_SampleBuffer buffer;
    buffer.setSize (6, 1);
    buffer.setDelay (100);
    // The delay is clamped to length − 1, the oldest frame the ring holds; a negative delay
    // becomes 0.
    EXPECT_EQ (buffer.getDelay(), 5);
    buffer.setDelay (-4);
    EXPECT_EQ (buffer.getDelay(), 0);

    buffer.setDelay (9);
    buffer.flush();
    for (int t = 1; t <= 20; ++t)
    {
        buffer.addValueMono (t);
        ASSERT_EQ (buffer.getDelayedMono(), t > 5 ? t - 5.0 : 0.0) << t;
        // A per-read delay is clamped in the same way: 50 reads the oldest frame and −2 reads the
        // newest.
        ASSERT_EQ (buffer.getDelayedSample (50)[0], t > 5 ? t - 5.0 : 0.0) << t;
        ASSERT_EQ (buffer.getDelayedSample (-2)[0], t);
    }
    // Shrinking the ring clamps a delay set before.
    buffer.setSize (3, 1);
    // The ring now holds 3 frames, so the stored delay of 5 drops to 2.
    EXPECT_EQ (buffer.getDelay(), 2);
}

TEST (KX_SampleBuffer, MultichannelFramesAndRelativeReads)
{
    KX_SampleBuffer buffer;
    buffer.setSize (5, 3);
    buffer.setDelay (2);
    // flush fills every channel of every frame with the given value.
    buffer.flush (0.5);
    EXPECT_EQ (buffer.getDelayedSample(), (std::vector<double>{0.5, 0.5, 0.5}));

    for (int t = 1; t <= 7; ++t)
        buffer.addValue ({double (t), 10.0 * t, 100.0 * t});
    // After seven writes with delay 2, the read is frame 5.
    EXPECT_EQ (buffer.getDelayedSample(), (std::vector<double>{5, 50, 500}));
    EXPECT_EQ (buffer.getRelSample (0.0f), (std::vector<double>{7, 70, 700}));
    // getRelSample scales 0 to 1 over the ring length minus one: 1.0 is four frames back (frame
    // 3), 0.5 is two back, and 7.0 is clamped to the oldest frame.
    EXPECT_EQ (buffer.getRelSample (1.0f), (std::vector<double>{3, 30, 300}));
    EXPECT_EQ (buffer.getRelSample (0.5f), (std::vector<double>{5, 50, 500}));
    EXPECT_EQ (buffer.getRelSample (7.0f), (std::vector<double>{3, 30, 300}));

    // A short frame fills the missing channels with 0.
    buffer.addValue ({1.0});
    EXPECT_EQ (buffer.getDelayedSample (0), (std::vector<double>{1, 0, 0}));
}

TEST (KX_SampleBuffer, UnsizedBufferReadsSilence)
{
    KX_SampleBuffer buffer;
    buffer.addValue ({1.0, 2.0});
    // Without setSize, writes are dropped and reads return empty frames.
    EXPECT_TRUE (buffer.getDelayedSample().empty());
    EXPECT_TRUE (buffer.getRelSample (0.5f).empty());
}

TEST (KX_SampleBuffer, WritesAndReadsAllocateNothing)
{
    KX_SampleBuffer stereo, mono, frames;
    stereo.setSize (100, 2);
    mono.setSize (64, 1);
    frames.setSize (10, 3);
    // Delays of capacity minus one make every read wrap around the ring.
    stereo.setDelay (98);
    mono.setDelay (63);
    const std::vector<double> frame{1.0, 2.0, 3.0};

    orvel::test::AllocationCounter counter;
    double l, r, sum = 0.0;
    for (int t = 0; t < 1000; ++t)
    {
        stereo.addValueStereo (t, t);
        stereo.getDelayedStereo (l, r);
        mono.addValueMono (t);
        frames.addValue (frame);
        sum += l + r + mono.getDelayedMono() + frames.getDelayedSample()[0];
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_GT (sum, 0.0);
}
