/*
 * Tests KX_Plugin hosting two ProbeAlgorithm instances. The instances are observed only through
 * what ProbeAlgorithm records (frames processed, flushes, last sidechain values) and through the
 * output gain, which tells which instance is heard. PreparedHost does the setup every test relies
 * on, in this order: master entries, init, master prepare, channel preparation, flush. The tests
 * cover the per-factor oversampling latency, the crossfade between instances on structural
 * changes, how parameters are routed, the sidechain forms, allocation-free processing, and the
 * hand-over of a newly prepared instance pair when the oversampling factor changes.
 */
#include "dsp/KX_MasterStack.h"
#include "dsp/KX_Plugin.h"
#include "dsp/KX_Plugin_Algorithm.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A stand-in algorithm: multiplies by 1 + focus_listen, or passes the sidechain when asked
    to, and records what it saw. */
struct ProbeAlgorithm final : KX_Plugin_Algorithm
{
    // Recomputed from focus_listen on every parameter pass, so focus_listen 0 passes input
    // unchanged and 1 doubles it; the tests read the output level to tell which instance is heard.
    double gain = 1.0;
    // Counts every process call, including each oversampled sub-sample, so 400 host frames at 4x
    // add 1600.
    int frames = 0;
    // Counts parameter passes that found flushPending set, which happens once per setParameters
    // call.
    int flushes = 0;
    // Only the stereo sidechain form writes index 1.
    double lastSc[2] = {0.0, 0.0};

    // Copies the whole source stack, marks a flush pending and applies it at once, so the gain and
    // the flush count are current before the next frame.
    void setParameters (KX_ParameterStack& source)
    {
        parameters.copyFrom (source);
        flushPending = true;
        findParameterChanges();
    }

    void findParameterChanges() override
    {
        gain = 1.0 + parameters.getValue (KXP.focus_listen);
        if (flushPending)
        {
            ++flushes;
            flushPending = false;
        }
        parameters.consumeChanges();
    }

    void processMono (double& in, double& out) override
    {
        ++frames;
        out = gain * in;
    }

    void processStereo (double& inL, double& inR, double& outL, double& outR) override
    {
        ++frames;
        outL = gain * inL;
        outR = gain * inR;
    }

    void processMonoSidechain (double& in, double& sc, double& out) override
    {
        ++frames;
        lastSc[0] = sc;
        // The output is the sidechain alone, so a sidechain impulse reaches the output delayed
        // only by the oversampling chain.
        out = sc + 0.0 * in;
    }

    void processStereoSidechain (double& inL, double& inR, double& scL, double& scR, double& outL,
                                 double& outR) override
    {
        // The stereo sidechain form keeps the plain gain path, so the output still follows the
        // main inputs while the sidechain is only recorded.
        processStereo (inL, inR, outL, outR);
        lastSc[0] = scL;
        lastSc[1] = scR;
    }
};

/** A host prepared like the processor does: master entries, init, prepare for the channels,
    flush. */
struct PreparedHost
{
    KX_Plugin<ProbeAlgorithm> host;

    // Rate and channel count default to 48 kHz stereo; the factor goes only to the master prepare,
    // and instance id 7 is what the first test checks.
    explicit PreparedHost (int factor, int rate = 48000, int channels = 2)
    {
        KX_MasterStack::addEntries (host.master);
        host.init (7);
        KX_MasterStack::prepare (host.master, rate, channels, factor);
        host.prepareChannels (channels);
        host.flush();
    }

    double stereo (double x)
    {
        double l = x, r = -x, outL = 0.0, outR = 0.0;
        host.processStereo (l, r, outL, outR);
        // The right input is the negated left and the whole path is linear, so every call checks
        // the mirror before returning only the left output.
        EXPECT_DOUBLE_EQ (outR, -outL);
        return outL;
    }
};
} // namespace

TEST (KX_Plugin, InitSetsUpTwoInstancesWithTheMaster)
{
    PreparedHost p (1);
    for (int i = 0; i < 2; ++i)
    {
        auto& instance = p.host.getInstance (i);
        EXPECT_EQ (instance.slotIndex, i);
        EXPECT_EQ (instance.instanceId, 7);
        // The instance stack has 18 entries, so index 18 is the first out-of-range index used
        // further down.
        EXPECT_EQ (instance.parameters.size(), 18);
        EXPECT_EQ (instance.parameters.getValue (KXP.hostSampleRate), 48000.0f);
        // Instances keep the construction-time timing.
        EXPECT_EQ (instance.parameters.smoothingInterval, 64);
    }
    // Zero after the flush shows the changes made by prepare were consumed.
    EXPECT_EQ (p.host.master.totalChanges, 0);
    EXPECT_EQ (p.host.getInstance (0).guiBridge, p.host.getBridge());
    // Only the heard instance holds the GUI bridge.
    EXPECT_EQ (p.host.getInstance (1).guiBridge, nullptr);
    EXPECT_EQ (p.host.getCrossfade().getValue(), 1.0f);
}

TEST (KX_Plugin, ImpulseLatencyOfTheChains)
{
    struct Case
    {
        int factor;
        int latency;
    };
    // Latency is counted in host-rate samples: 0 at 1x, then 61, 92 and 107 for 2x, 4x and 8x.
    for (const auto c : {Case{1, 0}, Case{2, 61}, Case{4, 92}, Case{8, 107}})
    {
        SCOPED_TRACE (c.factor);
        PreparedHost p (c.factor);
        EXPECT_EQ (p.host.getOversamplingFactor(), c.factor);
        EXPECT_EQ (p.host.getOversamplingLatency(), c.latency);

        int peakAt = -1;
        double peak = 0.0;
        // 400 frames leave room past the longest latency of 107.
        for (int n = 0; n < 400; ++n)
        {
            const double y = p.stereo (n == 0 ? 1.0 : 0.0);
            if (std::abs (y) > peak)
            {
                peak = std::abs (y);
                peakAt = n;
            }
        }
        EXPECT_EQ (peakAt, c.latency);
        // Instance 0 runs factor sub-samples per host frame; instance 1 never runs without a
        // structural change.
        EXPECT_EQ (p.host.getInstance (0).frames, 400 * c.factor);
        EXPECT_EQ (p.host.getInstance (1).frames, 0);
    }
}

TEST (KX_Plugin, AFactorWithoutItsOwnChainRunsTheEightTimesPath)
{
    // Factors other than 1, 2 and 4 take the 8x path: each frame then runs the eight
    // sub-samples that path makes, and the impulse comes back after its 107 samples.
    for (int raw : {3, 16})
    {
        SCOPED_TRACE (raw);
        PreparedHost p (1);
        p.host.setParam (KXP.oversampling, (float) raw);
        // One processed frame applies the new factor before it is read back.
        p.stereo (0.0);
        EXPECT_EQ (p.host.getOversamplingFactor(), 8);
        EXPECT_EQ (p.host.getOversamplingLatency(), 107);

        const int before = p.host.getInstance (0).frames;
        int peakAt = -1;
        double peak = 0.0;
        for (int n = 0; n < 200; ++n)
        {
            const double y = p.stereo (n == 0 ? 1.0 : 0.0);
            ASSERT_TRUE (std::isfinite (y));
            if (std::abs (y) > peak)
            {
                peak = std::abs (y);
                peakAt = n;
            }
        }
        // 200 frames at eight sub-samples each give 1600 calls.
        EXPECT_EQ (p.host.getInstance (0).frames - before, 200 * 8);
        EXPECT_EQ (peakAt, 107);
    }
}

TEST (KX_Plugin, OnlyInstanceZeroRunsAfterAFlushAndItsOutputIsHeardExactly)
{
    PreparedHost p (1);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ (p.stereo (0.01 * n), 0.01 * n);
    EXPECT_EQ (p.host.getInstance (1).frames, 0);
}

TEST (KX_Plugin, StructuralChangeCrossfadesWithoutAJump)
{
    PreparedHost p (1, 48000);
    const int waitFrames = 480, windowFrames = 480; // 10 ms each at 48 kHz

    p.stereo (1.0);
    // focus_listen acts as a structural entry here: it starts a crossfade to instance 1, which
    // then runs with gain 2.
    p.host.setParam (KXP.focus_listen, 1.0f); // the incoming instance doubles its input

    std::vector<double> out;
    for (int n = 0; n < 2000; ++n)
        out.push_back (p.stereo (1.0));

    // During the wait instance 1 runs unheard; then a straight ramp from 1 to 2.
    for (int n = 0; n < waitFrames - 2; ++n)
        EXPECT_EQ (out[(size_t) n], 1.0) << n;
    double largestStep = 0.0;
    for (size_t n = 1; n < out.size(); ++n)
        largestStep = std::max (largestStep, std::abs (out[n] - out[n - 1]));
    // A ramp of height 1 spread over 480 frames moves about 1/480 per frame; a jump would break
    // this bound.
    EXPECT_LT (largestStep, 1.0 / windowFrames + 1e-4);
    // Frame 720 is halfway through the window, where the mix of 1 and 2 is 1.5.
    EXPECT_NEAR (out[(size_t) (waitFrames + windowFrames / 2)], 1.5, 0.01);
    EXPECT_EQ (out.back(), 2.0);

    EXPECT_TRUE (p.host.getCrossfade().isFinished());
    EXPECT_EQ (p.host.getParamValue (KXP.focus_listen), 1.0f);
    EXPECT_EQ (p.host.getInstance (1).guiBridge, p.host.getBridge());
    EXPECT_EQ (p.host.getInstance (0).guiBridge, nullptr);

    // Afterwards only instance 1 runs; the master change never reached instance 0.
    const int before = p.host.getInstance (0).frames;
    p.stereo (1.0);
    // An unchanged count shows that instance 0 no longer runs once the fade is over.
    EXPECT_EQ (p.host.getInstance (0).frames, before);
    EXPECT_EQ (p.host.getInstance (0).parameters.getValue (KXP.focus_listen), 0.0f);
}

TEST (KX_Plugin, ASecondStructuralChangeWaitsForTheRunningCrossfade)
{
    PreparedHost p (1, 48000);
    p.host.setParam (KXP.focus_listen, 1.0f);
    // 600 frames is past the 480-frame wait, so the second change arrives during the ramp.
    for (int n = 0; n < 600; ++n) // into the ramp
        p.stereo (1.0);
    p.host.setParam (KXP.focus_listen, 2.0f);

    int finishedAt = -1, restartedAt = -1;
    for (int n = 0; n < 3000; ++n)
    {
        // The state is captured before the call so that a crossfade restarting within a single
        // frame is still seen.
        const bool wasFinished = p.host.getCrossfade().isFinished();
        p.stereo (1.0);
        if (finishedAt < 0 && p.host.getCrossfade().isFinished())
            finishedAt = n;
        if (wasFinished && ! p.host.getCrossfade().isFinished() && restartedAt < 0)
            restartedAt = n;
    }
    // The second crossfade starts in the frame right after the first one finishes, not before.
    EXPECT_EQ (restartedAt, finishedAt + 1);
    // Back on instance 0, which now holds the newest master value.
    EXPECT_EQ (p.host.getCrossfade().getValue(), 1.0f);
    EXPECT_EQ (p.host.getParamValue (KXP.focus_listen), 2.0f);
    // Gain is 1 + 2 = 3 on instance 0, which was refreshed with the newest master value.
    EXPECT_EQ (p.stereo (1.0), 3.0);
}

TEST (KX_Plugin, ResetChangeFlushesAndEndsARunningCrossfade)
{
    PreparedHost p (1, 48000);
    p.host.setParam (KXP.focus_listen, 1.0f);
    for (int n = 0; n < 700; ++n)
        p.stereo (1.0);
    ASSERT_FALSE (p.host.getCrossfade().isFinished());

    const int flushesBefore = p.host.getInstance (0).flushes;
    // An oversampling change is a reset change: it flushes the heard instance and cuts the running
    // crossfade short.
    p.host.setParam (KXP.oversampling, 2.0f);
    p.stereo (1.0);

    EXPECT_TRUE (p.host.getCrossfade().isFinished());
    EXPECT_EQ (p.host.getCrossfade().getValue(), 1.0f);
    EXPECT_EQ (p.host.getOversamplingFactor(), 2);
    EXPECT_EQ (p.host.getOversamplingLatency(), 61);
    EXPECT_EQ (p.host.getInstance (0).flushes, flushesBefore + 1);
    // The flush hands the pending focus_listen value of 1 to instance 0, which is heard again
    // afterwards.
    EXPECT_EQ (p.host.getInstance (0).parameters.getValue (KXP.focus_listen), 1.0f);
    EXPECT_EQ (p.host.getInstance (0).guiBridge, p.host.getBridge());
}

TEST (KX_Plugin, SmoothedChangesReachOnlyHeardOrFadingInstances)
{
    PreparedHost p (1, 48000);
    // tilt is a smoothed entry: the master and the heard instance 0 get it, with smoothing towards
    // 6 instead of a jump, while idle instance 1 keeps 0.
    p.host.setParam (KXP.tilt, 6.0f);
    EXPECT_EQ (p.host.master.getValue (KXP.tilt), 6.0f);
    EXPECT_EQ (p.host.getInstance (0).parameters.parameters[(size_t) KXP.tilt].target, 6.0f);
    EXPECT_TRUE (p.host.getInstance (0).parameters.parameters[(size_t) KXP.tilt].smoothing);
    EXPECT_EQ (p.host.getInstance (1).parameters.getValue (KXP.tilt), 0.0f);

    // Structural entries go to the master only.
    p.host.setParam (KXP.ch_mode, 1.0f);
    EXPECT_EQ (p.host.getInstance (0).parameters.getValue (KXP.ch_mode), 0.0f);
    EXPECT_EQ (p.host.master.getValue (KXP.ch_mode), 1.0f);

    // Out-of-range reads return 0, and out-of-range writes are dropped.
    EXPECT_EQ (p.host.getParamValue (-1), 0.0f);
    EXPECT_EQ (p.host.getParamValue (18), 0.0f);
    p.host.setParam (40, 1.0f); // ignored
}

TEST (KX_Plugin, SidechainForms)
{
    // Stereo at 4x: every sub-sample of a frame sees the frame's sidechain values unchanged.
    {
        PreparedHost p (4);
        // The same sidechain values are passed each frame, so any interpolation would show up as a
        // change in lastSc.
        double l = 0.3, r = 0.1, scL = 0.25, scR = -0.5, outL, outR;
        for (int n = 0; n < 3; ++n)
        {
            const int before = p.host.getInstance (0).frames;
            p.host.processStereoSidechain (l, r, scL, scR, outL, outR);
            // At 4x each host frame runs the algorithm four times.
            EXPECT_EQ (p.host.getInstance (0).frames - before, 4);
            EXPECT_EQ (p.host.getInstance (0).lastSc[0], 0.25);
            EXPECT_EQ (p.host.getInstance (0).lastSc[1], -0.5);
        }
    }

    // Mono at 2x: the sidechain is up-sampled like a second channel, so an algorithm that
    // outputs its sidechain returns it delayed by the chain.
    {
        PreparedHost p (2, 48000, 1);
        int peakAt = -1;
        double peak = 0.0;
        for (int n = 0; n < 200; ++n)
        {
            double in = 0.0, sc = n == 0 ? 1.0 : 0.0, out = 0.0;
            p.host.processMonoSidechain (in, sc, out);
            if (std::abs (out) > peak)
            {
                peak = std::abs (out);
                peakAt = n;
            }
        }
        EXPECT_EQ (peakAt, 61);
        // The impulse is spread by the resampling filters, so its peak is below 1.
        EXPECT_NEAR (peak, 0.9736, 1e-3);
    }
}

TEST (KX_Plugin, ProcessingAllocatesNothing)
{
    // Both hosts run at 8x, the costliest path; the tilt changes and the ch_mode crossfade at
    // frame 100 all happen while allocations are being counted.
    PreparedHost p (8, 48000), mono (8, 48000, 1);
    orvel::test::AllocationCounter counter;
    for (int n = 0; n < 5000; ++n)
    {
        if (n % 1000 == 10)
            p.host.setParam (KXP.tilt, (float) (n % 7));
        if (n == 100)
            p.host.setParam (KXP.ch_mode, 1.0f);
        p.stereo (std::sin (0.01 * n));
    }
    double in = 0.5, sc = 0.25, out;
    mono.host.processMonoSidechain (in, sc, out);
    mono.host.processMono (in, out);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (KX_Plugin, ANewFactorIsHandedOverOnlyWithAPairPreparedForIt)
{
    // The test thread plays the preparing thread: it runs prepareRequested when woken.
    PreparedHost p (1);
    int wakes = 0;
    // The waker stands in for signalling the preparing thread; it only counts wakes here.
    p.host.setPreparationWaker ([&] { ++wakes; });
    // The address of instance 0 shows whether a new pair was swapped in.
    const auto* firstPair = &p.host.getInstance (0);
    // One call stands for the audio thread servicing a factor change at the start of a block.
    const auto block = [&]
    {
        orvel::test::AllocationCounter counter;
        const bool handedOver = p.host.serviceFactorChange();
        EXPECT_EQ (counter.count(), 0u) << "the audio thread's side allocates nothing";
        return handedOver;
    };

    p.host.requestFactor (2);
    EXPECT_FALSE (block());
    // The first request wakes the preparer once; the second request below does not add a wake.
    EXPECT_EQ (wakes, 1);
    p.host.requestFactor (4); // automation moves on while 2x is being built
    p.host.prepareRequested();
    EXPECT_TRUE (p.host.isFactorChangeReady());
    // A pair is handed over only if it was built for the factor requested now.
    EXPECT_FALSE (block()) << "the pair for 2x is not taken for 4x";
    EXPECT_EQ (p.host.getOversamplingFactor(), 1);
    EXPECT_EQ (p.stereo (0.5), 0.5) << "the current pair plays on";

    p.host.prepareRequested();
    EXPECT_TRUE (block());
    EXPECT_EQ (p.host.getOversamplingFactor(), 4);
    EXPECT_EQ (p.host.getOversamplingLatency(), 92);
    EXPECT_EQ (p.host.master.getValue (KXP.oversampling), 4.0f);
    EXPECT_NE (&p.host.getInstance (0), firstPair);
    EXPECT_EQ (p.host.getInstance (0).parameters.getValue (KXP.oversampling), 4.0f);
    // One flush when the pair was prepared and one at the hand-over.
    EXPECT_EQ (p.host.getInstance (0).flushes, 2) << "set up when prepared, restarted at the hand-over";
    EXPECT_EQ (p.host.getInstance (0).guiBridge, p.host.getBridge());
    EXPECT_FALSE (p.host.isFactorChangePending());
    p.host.prepareRequested(); // frees the pair swapped out
    EXPECT_FALSE (p.host.isFactorChangeReady());

    // Asking for the running factor restarts at once, with nothing to build.
    const int wakesBefore = wakes;
    p.host.requestFactor (4);
    // The running factor needs no new pair: the block restarts at once without a wake.
    EXPECT_TRUE (block());
    EXPECT_EQ (wakes, wakesBefore);

    // A change taken back before its pair was used lets the pair go.
    p.host.requestFactor (8);
    EXPECT_FALSE (block());
    p.host.prepareRequested();
    p.host.requestFactor (4);
    // Going back to 4 restarts at once; the next block finds nothing pending, and the following
    // preparation frees the unused 8x pair.
    EXPECT_TRUE (block());
    EXPECT_FALSE (block());
    p.host.prepareRequested();
    EXPECT_FALSE (p.host.isFactorChangeReady());
    EXPECT_EQ (p.host.getOversamplingFactor(), 4);

    // A preparation for another rate forgets the request.
    p.host.requestFactor (2);
    EXPECT_FALSE (block());
    p.host.prepareRequested();
    // Cancelling before a new master prepare drops the pending request, so the next block keeps 4x
    // at the new rate.
    p.host.cancelFactorChange();
    KX_MasterStack::prepare (p.host.master, 44100, 2, 4);
    p.host.flush();
    p.host.prepareRequested();
    EXPECT_FALSE (block());
    EXPECT_EQ (p.host.getOversamplingFactor(), 4);
    EXPECT_EQ (p.host.master.getValue (KXP.hostSampleRate), 44100.0f);
}
