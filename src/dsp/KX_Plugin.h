#pragma once

#include "dsp/KXP.h"
#include "dsp/KX_Algorithm_GUI_Bridge.h"
#include "dsp/KX_LinearFade.h"
#include "dsp/KX_ParameterStack.h"
#include "dsp/vfilters_HalfBand.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

/** The algorithm host: runs an algorithm one host sample frame at a time through a 1x, 2x, 4x
    or 8x oversampling chain, keeps the master copy of the algorithm parameters, and owns two
    algorithm instances so that a change that cannot be smoothed is made in the silent one and
    crossfaded in. Everything runs on the audio thread except init and the preparation calls.
    Algo must offer the KX_Plugin_Algorithm operations, setParameters, and the public members
    parameters, instanceId and slotIndex. */
template <typename Algo> class KX_Plugin
{
public:
    KX_Plugin() { crossfade.setName ("Plugin_CrossfadeManager"); }

    /** Builds the two instances and the stereo oversampling filters and copies the master into
        both instances. Call once after the master entries are added; allocates. A mono input
        needs prepareChannels too. */
    void init (int instanceId)
    {
        instances.resize (2);
        hostInstanceId = instanceId;
        crossfadeWindow = defaultWindow;
        crossfadeWait = defaultWait;
        for (int i = 0; i < 2; ++i)
        {
            instances[(size_t) i].slotIndex = i;
            instances[(size_t) i].instanceId = instanceId;
        }

        // Stereo runs left and right side by side in one vector; mono runs its input, and
        // its sidechain, through chains of one lane, built by prepareChannels.
        stereoChains.build();

        instances[0].setParameters (master);
        instances[1].setParameters (master);
        master.consumeChanges();
        // Sized here, so that the audio thread only merges into it.
        preparationStack = master;
        stereoBuffers.setUp ((size_t) maxBlockFrames * maxFactor);
        fadeValues.assign ((size_t) maxBlockFrames * maxFactor, 0.0f);
        fadeRunning.assign ((size_t) maxBlockFrames * maxFactor, 0);
        lagCount = 0;
    }

    /** Gives a mono input (channels 1) its chains, those of its sidechain and its block work
        areas, or lets them go for a stereo one, which never uses them. The mono process calls
        need them. Call after init, while no block runs (a host changes the layout only
        between preparations); allocates. */
    void prepareChannels (int channels)
    {
        if (channels != 1)
        {
            monoChains = {};
            keyChains = {};
            monoBuffers = {};
            return;
        }
        if (monoChains.isBuilt())
            return;
        monoChains.build();
        keyChains.build();
        monoBuffers.setUp ((size_t) maxBlockFrames * maxFactor);
    }

    /** Restarts from silence: takes factor and rate from the master, clears the filters, copies
        the master into both instances and makes instance 0 heard alone. */
    void flush()
    {
        const float hostRate = master.getValue (KXP.hostSampleRate);
        const int rawFactor = (int) master.getValue (KXP.oversampling);
        // Chains exist for 2, 4 and 8; any other factor above 1 takes the 8x path, and a frame
        // then runs as many sub-samples as that path makes (never more than it holds).
        oversamplingFactor = rawFactor <= 1 ? 1 : (rawFactor == 2 || rawFactor == 4 ? rawFactor : maxFactor);
        const float effectiveRate = hostRate * (float) oversamplingFactor;
        msPerSubSample = effectiveRate > 0.0f ? 1000.0f / effectiveRate : 1000.0f / 44100.0f;

        stereoChains.reset();
        monoChains.reset();
        keyChains.reset();
        keyIdle = 0;
        oversamplingLatency = chainLatency (oversamplingFactor);

        instances[0].setParameters (master);
        instances[1].setParameters (master);
        master.consumeChanges();

        instances[0].linkGuiBridge (bridge.get());
        instances[1].linkGuiBridge (nullptr);
        lagCount = 0;
        crossfadePending = false;
        crossfade.resetTo (1.0f);
    }

    /** Runs the frames a silent instance left for later (see runCrossfadeStereo). The
        processor calls it at the start of every block, before any parameter reaches the
        instances; every run of the instances calls it too. Audio thread. */
    void catchUp() noexcept
    {
        if constexpr (canLag)
        {
            if (lagCount == 0)
                return;
            const int n = lagCount;
            lagCount = 0;
            // Its output is not heard: it only brings the instance's state up to date.
            auto& instance = instances[(size_t) lagInstance];
            if (lagMono)
                runInstanceBlock (instance, monoBuffers.lag.data(), lagKeyed ? monoBuffers.lagKeys.data() : nullptr, n);
            else
                runInstanceBlock (instance, stereoBuffers.lag.data(), lagKeyed ? stereoBuffers.lagKeys.data() : nullptr,
                                  n);
        }
    }

    /** Writes one algorithm parameter: into the master at once, and unless it is structural,
        with smoothing into every instance that is heard or fading. */
    void setParam (int id, float value) noexcept
    {
        catchUp();
        master.set (id, value, false);
        if (master.contains (id) && master.parameters[(size_t) id].changeType == KX_Parameter::crossfade)
            return;

        const float v = crossfade.getValue();
        const bool running = ! crossfade.isFinished();
        if (v > 0.0f || running)
            instances[0].parameters.set (id, value, true);
        if (v < 1.0f || running)
            instances[1].parameters.set (id, value, true);
    }

    /** The value of entry id in the heard instance's stack; 0 outside it. */
    float getParamValue (int id) const noexcept { return instances[heardInstance()].parameters.getValue (id); }

    /** Crossfade window and wait in ms, now and for every later init. */
    void setCrossfadeTiming (float windowMs, float waitMs) noexcept
    {
        crossfadeWindow = defaultWindow = windowMs;
        crossfadeWait = defaultWait = waitMs;
    }

    /** One mono host frame; the mono calls need prepareChannels (1) first. */
    void processMono (double& in, double& out) noexcept { process<false, false> (&in, nullptr, &out); }

    void processStereo (double& inL, double& inR, double& outL, double& outR) noexcept
    {
        double in[2] = {inL, inR};
        double out[2];
        process<true, false> (in, nullptr, out);
        outL = out[0];
        outR = out[1];
    }

    void processMonoSidechain (double& in, double& sc, double& out) noexcept
    {
        double scIn = sc;
        process<false, true> (&in, &scIn, &out);
    }

    void processStereoSidechain (double& inL, double& inR, double& scL, double& scR, double& outL,
                                 double& outR) noexcept
    {
        double in[2] = {inL, inR};
        double sc[2] = {scL, scR};
        double out[2];
        process<true, true> (in, sc, out);
        outL = out[0];
        outR = out[1];
    }

    /** n stereo host frames in place (left in lane 0, right in lane 1), without sidechain:
        the same as processStereo on each frame in turn. While one instance plays alone and
        steadily, a block is up-sampled, run and down-sampled as a whole; while a crossfade
        runs, both instances run the block as a whole and the frames are mixed after. Audio
        thread; allocates nothing. */
    void processStereoBlock (S_Sample* frames, int n) noexcept { processFrames<S_Sample> (frames, nullptr, n); }

    /** The same with a stereo sidechain, one key frame per host frame: the same as
        processStereoSidechain on each frame in turn. */
    void processStereoSidechainBlock (S_Sample* frames, const S_Sample* keys, int n) noexcept
    {
        processFrames (frames, keys, n);
    }

    /** n mono host frames in place: the same as processMono on each frame in turn. */
    void processMonoBlock (double* frames, int n) noexcept { processFrames<double> (frames, nullptr, n); }

    /** The same with one sidechain sample per host frame: the same as processMonoSidechain
        on each frame in turn. */
    void processMonoSidechainBlock (double* frames, const double* keys, int n) noexcept
    {
        processFrames (frames, keys, n);
    }

    /** True while a crossfade runs and every frame's bookkeeping would only move it: no
        structural change waits, the bridge is on the heard instance, neither instance's
        parameters glide, and the two agree on the values a host frame reads from the heard
        one (delta and output), so that they hold over a block. */
    bool crossfadesSteadily() const noexcept
    {
        if (fadeValues.empty() || master.changesByType[KX_Parameter::reset] > 0 || crossfade.isFinished() ||
            instances.size() != 2)
            return false;
        const auto& a = instances[0].parameters;
        const auto& b = instances[1].parameters;
        return (int) heardInstance() == bridgeInstance && ! a.anySmoothing && ! b.anySmoothing &&
               a.getValue (KXP.delta) == b.getValue (KXP.delta) && a.getValue (KXP.output) == b.getValue (KXP.output);
    }

    /** True when every frame's bookkeeping would change nothing and one instance plays alone:
        no structural change waits, no crossfade runs or waits, the bridge is on the heard
        instance, whose parameters do not glide. Nothing of this changes within a block. */
    bool playsOneInstanceSteadily() const noexcept
    {
        if (fadeValues.empty() || master.changesByType[KX_Parameter::reset] > 0 ||
            master.changesByType[KX_Parameter::crossfade] > 0 || crossfadePending || ! crossfade.isFinished())
            return false;
        const float v = crossfade.getValue();
        if (v != 0.0f && v != 1.0f)
            return false;
        const int heard = (int) heardInstance();
        return heard == bridgeInstance && ! instances[(size_t) heard].parameters.anySmoothing;
    }

    /** The per-sample bookkeeping before every working-rate frame: flush on a structural
        change, start a pending crossfade, advance the crossfade, move the bridge to the heard
        instance. */
    void processCommonBase() noexcept
    {
        if (master.changesByType[KX_Parameter::reset] > 0)
            flush();
        else if (master.changesByType[KX_Parameter::crossfade] > 0)
            crossfadePending = true;

        if (crossfadePending && crossfade.isFinished())
        {
            crossfadePending = false;
            const bool fadeOutFirst = crossfade.getValue() > 0.5f;
            crossfade.setDirection (fadeOutFirst);
            crossfade.setWindow (crossfadeWindow);
            crossfade.setWaitTime (crossfadeWait);
            crossfade.begin();
            instances[fadeOutFirst ? 1 : 0].setParameters (master);
            master.consumeChanges();
        }

        if (! crossfade.isFinished())
            crossfade.update (msPerSubSample);

        const int heard = heardInstance();
        if (heard != bridgeInstance)
        {
            instances[(size_t) heard].linkGuiBridge (bridge.get());
            instances[(size_t) (1 - heard)].linkGuiBridge (nullptr);
            bridgeInstance = heard;
        }
    }

    //==============================================================================
    // A new oversampling factor while playing. Setting the instances up for another working
    // rate allocates and designs filters, far more than a block's time, so another thread
    // builds a new pair while the audio thread keeps playing the current one; the audio
    // thread then swaps the pair in and restarts as a flush does. Nothing here waits.

    /** Called once, before audio runs: wakes the thread that calls `prepareRequested`. It is
        called on the audio thread and must neither block nor allocate. */
    void setPreparationWaker (std::function<void()> waker) { wakePreparer = std::move (waker); }

    /** Audio thread (or the message thread while no block runs): asks for a new factor. The
        change takes effect in a later `serviceFactorChange`; a newer request replaces it. */
    void requestFactor (int factor) noexcept { pendingFactor = std::max (1, factor); }

    /** Audio thread, before a block: when the pair for the requested factor is ready, swaps
        it in and flushes, and returns true; until then asks for it and returns false. A
        request for the running factor flushes at once. Allocates nothing. */
    bool serviceFactorChange() noexcept
    {
        catchUp();
        if (pendingFactor <= 0)
        {
            // A pair prepared for a change that was taken back is not kept.
            if (preparation.load (std::memory_order_acquire) == ready)
                release (retire);
            return false;
        }

        if (pendingFactor == (int) master.getValue (KXP.oversampling))
        {
            pendingFactor = 0;
            flush();
            return true;
        }

        const int rate = (int) master.getValue (KXP.hostSampleRate) * pendingFactor;
        const int channels = (int) master.getValue (KXP.numChannels);
        const int state = preparation.load (std::memory_order_acquire);
        if (state == ready && preparedFactor == pendingFactor && preparedRate == rate && preparedChannels == channels)
        {
            instances.swap (spare);
            master.set (KXP.oversampling, (float) pendingFactor, false);
            // The new pair is set up for this factor already: the flush only hands it the
            // current values, without the structural marks that would set it up again.
            master.consumeChanges();
            flush();
            pendingFactor = 0;
            release (retire);
            return true;
        }

        if (state == idle || state == ready)
        {
            preparationStack.copyFrom (master);
            preparationStack.set (KXP.oversampling, (float) pendingFactor, false);
            release (requested);
        }
        return false;
    }

    /** Message thread, while no block runs: forgets a requested factor (a preparation sets
        the factor itself) and lets a prepared pair go. */
    void cancelFactorChange() noexcept
    {
        pendingFactor = 0;
        if (preparation.load (std::memory_order_acquire) == ready)
            release (retire);
    }

    /** The preparing thread, when woken: builds the pair asked for, or frees the pair that
        was swapped out. Allocates; never runs on the audio thread. */
    void prepareRequested()
    {
        const int state = preparation.load (std::memory_order_acquire);
        if (state == retire)
        {
            std::vector<Algo>().swap (spare);
            preparation.store (idle, std::memory_order_release);
            return;
        }
        if (state != requested)
            return;

        std::vector<Algo> fresh (2);
        for (int i = 0; i < 2; ++i)
        {
            fresh[(size_t) i].slotIndex = i;
            fresh[(size_t) i].instanceId = hostInstanceId;
            fresh[(size_t) i].setParameters (preparationStack);
        }
        preparedFactor = (int) preparationStack.getValue (KXP.oversampling);
        preparedRate = (int) preparationStack.getValue (KXP.hostSampleRate) * preparedFactor;
        preparedChannels = (int) preparationStack.getValue (KXP.numChannels);
        spare.swap (fresh);
        preparation.store (ready, std::memory_order_release);
    }

    /** Whether a factor change waits for its instances. */
    bool isFactorChangePending() const noexcept { return pendingFactor > 0; }
    /** Whether a prepared pair waits for the audio thread. Any thread. */
    bool isFactorChangeReady() const noexcept { return preparation.load (std::memory_order_acquire) == ready; }

    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    /** Delay of the current up/down chain in host samples. */
    int getOversamplingLatency() const noexcept { return oversamplingLatency; }
    /** Delay of the up/down chain of a factor (1, 2, 4 or 8) in host samples; after init. */
    int getChainLatency (int factor) const noexcept { return chainLatency (factor); }
    KX_Algorithm_GUI_Bridge* getBridge() const noexcept { return bridge.get(); }
    const KX_LinearFade& getCrossfade() const noexcept { return crossfade; }
    Algo& getInstance (int index) noexcept { return instances[(size_t) index]; }
    /** How often a silent instance left frames for the next block, since init. */
    int getLagsTaken() const noexcept { return lagsTaken; }

    /** The authoritative values of the algorithm parameters; never smoothed itself. */
    KX_ParameterStack master;

private:
    static constexpr unsigned taps = 125;
    static constexpr int maxFactor = 8;
    /** Host frames per pass through the 8x chains' stages. */
    static constexpr int chainPart = 32;

    /** Host frames per steady block run; longer blocks run in parts. */
    static constexpr int maxBlockFrames = 512;
    /** Whether a silent instance can run its frames a block late (see runCrossfadeStereo). */
    static constexpr bool canLag = requires (Algo & a, S_Sample* frames)
    {
        a.framesBeforeSplit (true);
        a.processStereoBlock (frames, 1);
    };

    size_t heardInstance() const noexcept { return crossfade.getValue() > 0.5f ? 0 : 1; }

    /** A host frame: S_Sample for two channels, double for one. */
    template <typename Frame> static constexpr bool isStereo = std::is_same_v<Frame, S_Sample>;

    template <typename Frame> void processFrames (Frame* frames, const Frame* keys, int n) noexcept
    {
        assert (isStereo<Frame> || monoChains.isBuilt());
        catchUp();
        while (n > 0)
        {
            const int part = std::min (n, maxBlockFrames);
            int done = part;
            if (playsOneInstanceSteadily())
            {
                runSteady (frames, keys, part);
            }
            else
            {
                // A crossfade runs its frames as a whole up to where its bookkeeping would do
                // more than move the fade; that frame goes alone.
                done = crossfadesSteadily() ? runCrossfade (frames, keys, part) : 0;
                const int alone = done == 0 ? (crossfadesSteadily() ? 1 : part) : 0;
                for (int i = done; i < done + alone; ++i)
                    processFrame (frames[i], keys != nullptr ? &keys[i] : nullptr);
                done += alone;
            }
            frames += done;
            if (keys != nullptr)
                keys += done;
            n -= done;
        }
    }

    /** One host frame in place through process, with its key when there is one. */
    template <typename Frame> void processFrame (Frame& frame, const Frame* key) noexcept
    {
        constexpr bool stereo = isStereo<Frame>;
        double in[2], sc[2] = {0.0, 0.0}, out[2];
        if constexpr (stereo)
            in[0] = frame.left, in[1] = frame.right;
        else
            in[0] = frame;
        if (key != nullptr)
        {
            if constexpr (stereo)
                sc[0] = key->left, sc[1] = key->right;
            else
                sc[0] = *key;
            process<stereo, true> (in, sc, out);
        }
        else
        {
            process<stereo, false> (in, nullptr, out);
        }
        if constexpr (stereo)
            frame = S_Sample (out[0], out[1]);
        else
            frame = out[0];
    }

    /** The work areas of block runs for one lane type, each of maxBlockFrames * maxFactor
        working-rate frames. */
    template <typename Frame> struct FrameBuffers
    {
        /** The frames of a block run, and the second instance's frames of a crossfade. */
        std::vector<Frame> work, crossfadeWork;
        /** The sidechain's key frames of a block run at the working rate. */
        std::vector<Frame> keys;
        /** Frames (at the working rate) and keys a silent instance runs at the next catchUp. */
        std::vector<Frame> lag, lagKeys;

        void setUp (size_t size)
        {
            for (auto* v : {&work, &crossfadeWork, &keys, &lag, &lagKeys})
                v->assign (size, Frame{});
        }
    };

    template <typename Frame> FrameBuffers<Frame>& buffers() noexcept
    {
        if constexpr (isStereo<Frame>)
            return stereoBuffers;
        else
            return monoBuffers;
    }

    /** n host frames into the working-rate frames `work`, and their keys (if any) at the
        working rate, which it returns. */
    template <typename Frame>
    const Frame* toWorkingRate (int factor, const Frame* frames, const Frame* keys, Frame* work, int n) noexcept
    {
        if (factor <= 1)
        {
            std::copy (frames, frames + n, work);
            return keys;
        }
        if constexpr (isStereo<Frame>)
        {
            stereoChains.upsampleBlock (factor, frames, work, n);
            // A stereo sidechain is held over each frame's sub-samples, as process does.
            if (keys == nullptr)
                return nullptr;
            S_Sample* held = stereoBuffers.keys.data();
            for (int i = 0; i < n; ++i)
                std::fill_n (held + i * factor, factor, keys[i]);
            return held;
        }
        else
        {
            double* workKeys = keys != nullptr ? monoBuffers.keys.data() : nullptr;
            upsampleMono (factor, frames, keys, work, workKeys, n);
            return workKeys;
        }
    }

    /** n * factor working-rate frames back to n host frames. */
    template <typename Frame> void fromWorkingRate (int factor, const Frame* work, Frame* frames, int n) noexcept
    {
        if (factor <= 1)
            std::copy (work, work + n, frames);
        else if constexpr (isStereo<Frame>)
            stereoChains.downsampleBlock (factor, work, frames, n);
        else
            downsampleMono (factor, work, frames, n);
    }

    /** A mono input's frames through its chain, and its sidechain's through their own; as
        process does per frame. */
    void upsampleMono (int factor, const double* frames, const double* keys, double* work, double* workKeys,
                       int n) noexcept
    {
        monoChains.upsampleBlock (factor, frames, work, n);
        if (keys != nullptr)
        {
            settleKeyChains();
            keyChains.upsampleBlock (factor, keys, workKeys, n);
        }
        else
        {
            idleKeyChains (n);
        }
    }

    void downsampleMono (int factor, const double* work, double* frames, int n) noexcept
    {
        monoChains.downsampleBlock (factor, work, frames, n);
    }

    /** While a mono input plays without sidechain, its key chain stands still; it takes the
        silence it missed (as much of it as its memory holds) before it runs again, so that it
        holds what it would hold had it heard that silence. */
    void idleKeyChains (int frames) noexcept { keyIdle = std::min (keyMemory, keyIdle + frames); }

    void settleKeyChains() noexcept
    {
        const int factor = oversamplingFactor;
        if (keyIdle == 0 || factor <= 1)
            return;
        const double silence[chainPart] = {};
        double discarded[chainPart * maxFactor];
        for (int done = 0; done < keyIdle; done += chainPart)
            keyChains.upsampleBlock (factor, silence, discarded, std::min (chainPart, keyIdle - done));
        keyIdle = 0;
    }

    void runInstanceBlock (Algo& instance, S_Sample* work, const S_Sample* keys, int n) noexcept
    {
        if (keys != nullptr)
            instance.processStereoSidechainBlock (work, keys, n);
        else
            instance.processStereoBlock (work, n);
    }

    void runInstanceBlock (Algo& instance, double* work, const double* keys, int n) noexcept
    {
        if (keys != nullptr)
            instance.processMonoSidechainBlock (work, keys, n);
        else
            instance.processMonoBlock (work, n);
    }

    template <typename Frame> void runSteady (Frame* frames, const Frame* keys, int n) noexcept
    {
        auto& instance = instances[heardInstance()];
        const int factor = oversamplingFactor;
        if (factor <= 1)
        {
            runInstanceBlock (instance, frames, keys, n);
            return;
        }
        Frame* work = buffers<Frame>().work.data();
        const Frame* workKeys = toWorkingRate (factor, frames, keys, work, n);
        runInstanceBlock (instance, work, workKeys, n * factor);
        fromWorkingRate (factor, work, frames, n);
    }

    /** Runs frames of a crossfade as process does, both instances a block at a time: steps
        the fade through the frames' sub-samples as processCommonBase would, up to the first
        frame in which the heard instance would change or a pending crossfade would begin,
        runs both instances through the frames before it and mixes them sub-sample by
        sub-sample. Returns the number of frames done (0 when the first frame is such a one). */
    template <typename Frame> int runCrossfade (Frame* frames, const Frame* keys, int n) noexcept
    {
        catchUp();
        const int factor = std::max (1, oversamplingFactor);
        if (master.changesByType[KX_Parameter::crossfade] > 0)
            crossfadePending = true;
        const size_t heard = heardInstance();

        int count = 0;
        for (; count < n; ++count)
        {
            const auto before = crossfade.getPosition();
            bool stop = false;
            for (int k = 0; k < factor && ! stop; ++k)
            {
                if (crossfadePending && crossfade.isFinished())
                    stop = true;
                else
                {
                    if (! crossfade.isFinished())
                        crossfade.update (msPerSubSample);
                    stop = heardInstance() != heard || crossfade.isFinished();
                    fadeValues[(size_t) (count * factor + k)] = crossfade.getValue();
                    fadeRunning[(size_t) (count * factor + k)] = ! crossfade.isFinished();
                }
            }
            if (stop)
            {
                crossfade.setPosition (before);
                break;
            }
        }
        if (count == 0)
            return 0;

        // Both instances hear the same sub-samples.
        auto& b = buffers<Frame>();
        const int subSamples = count * factor;
        Frame* work[2] = {b.work.data(), b.crossfadeWork.data()};
        const Frame* keyed = toWorkingRate (factor, frames, keys, work[0], count);
        std::copy (work[0], work[0] + subSamples, work[1]);

        // While the incoming instance waits unheard, it may finish its frames at the start of
        // the next block, so that its crossover block and the heard one's do not complete in
        // the same block: their transforms are the costliest work of the crossfade. Nothing
        // reads the waiting instance before it has caught up, so it computes the same.
        int silent = -1, silentNow = subSamples;
        const float v0 = fadeValues[0];
        if (crossfade.isWaiting() && (v0 == 0.0f || v0 == 1.0f) &&
            std::all_of (fadeValues.begin(), fadeValues.begin() + subSamples, [v0] (float v) { return v == v0; }))
        {
            if constexpr (canLag)
            {
                silent = v0 == 1.0f ? 1 : 0;
                const bool withKeys = keyed != nullptr;
                const int heardSplit = instances[(size_t) (1 - silent)].framesBeforeSplit (withKeys);
                const int silentSplit = instances[(size_t) silent].framesBeforeSplit (withKeys);
                if (heardSplit < subSamples && silentSplit < subSamples)
                    silentNow = silentSplit;
            }
        }
        runInstanceBlock (instances[0], work[0], keyed, silent == 0 ? silentNow : subSamples);
        runInstanceBlock (instances[1], work[1], keyed, silent == 1 ? silentNow : subSamples);
        if (silentNow < subSamples)
        {
            const int later = subSamples - silentNow;
            Frame* rest = work[(size_t) silent] + silentNow;
            std::copy (rest, rest + later, b.lag.data());
            if (keyed != nullptr)
                std::copy (keyed + silentNow, keyed + subSamples, b.lagKeys.data());
            lagCount = later;
            lagInstance = silent;
            lagKeyed = keyed != nullptr;
            lagMono = ! isStereo<Frame>;
            ++lagsTaken;
            // Weighted by zero in the mix below.
            std::fill (rest, rest + later, Frame{});
        }

        // The mix of runInstances: an instance that would not have run adds nothing.
        for (int k = 0; k < subSamples; ++k)
        {
            const double v = (double) fadeValues[(size_t) k];
            const bool running = fadeRunning[(size_t) k];
            const Frame m0 = v > 0.0 || running ? work[0][k] : Frame{};
            const Frame m1 = v < 1.0 || running ? work[1][k] : Frame{};
            work[0][k] = v * m0 + (1.0 - v) * m1;
        }

        fromWorkingRate (factor, work[0], frames, count);
        return count;
    }

    /** Round-trip delay of a chain in host samples, from the decimators' branch lengths. */
    int chainLatency (int rawFactor) const noexcept
    {
        switch (rawFactor)
        {
        case 2:
            return (int) stereoChains.down2->getOddLength() - 1;
        case 4:
            return fourTimesLatency (*stereoChains.down4);
        case 8:
            return fourTimesLatency (*stereoChains.down8) / 2 + (int) stereoChains.down2->getOddLength() - 1;
        default:
            return 0;
        }
    }

    static int fourTimesLatency (const Downsampler4xBase<S_Sample>& d) noexcept
    {
        return ((int) d.getFirstOddLength() - 1) / 2 + (int) d.getFinalOddLength();
    }

    /** One host frame: up-sample, run the instances per working-rate frame, down-sample. */
    template <bool stereo, bool sidechain> void process (const double* in, const double* sc, double* out) noexcept
    {
        assert (stereo || monoChains.isBuilt());
        catchUp();
        // A structural change is applied before up-sampling so a frame never mixes two factors.
        if (master.changesByType[KX_Parameter::reset] > 0)
            flush();

        const int factor = oversamplingFactor;

        if (factor <= 1)
        {
            processCommonBase();
            runInstances<stereo, sidechain> (in, sc, out);
            return;
        }

        // Stereo: left and right in the two lanes of one chain (a stereo sidechain is held
        // over the sub-samples). Mono: the input's chain, and the sidechain's of its own.
        double up[2][maxFactor], keyUp[maxFactor];
        if constexpr (stereo)
        {
            S_Sample both[maxFactor];
            stereoChains.upsample (factor, S_Sample (in[0], in[1]), both);
            for (int k = 0; k < factor; ++k)
                up[0][k] = both[k].left, up[1][k] = both[k].right;
        }
        else
        {
            monoChains.upsample (factor, in[0], up[0]);
            if constexpr (sidechain)
            {
                settleKeyChains();
                keyChains.upsample (factor, sc[0], keyUp);
            }
            else
            {
                idleKeyChains (1);
            }
        }

        double results[2][maxFactor];
        for (int k = 0; k < factor; ++k)
        {
            processCommonBase();
            double frameIn[2] = {up[0][k], stereo ? up[1][k] : 0.0};
            double frameSc[2] = {0.0, 0.0};
            if constexpr (sidechain && stereo)
            {
                frameSc[0] = sc[0];
                frameSc[1] = sc[1];
            }
            else if constexpr (sidechain)
            {
                frameSc[0] = keyUp[k];
            }
            double frameOut[2] = {0.0, 0.0};
            runInstances<stereo, sidechain> (frameIn, frameSc, frameOut);
            results[0][k] = frameOut[0];
            results[1][k] = frameOut[1];
        }

        if constexpr (stereo)
        {
            S_Sample both[maxFactor];
            for (int k = 0; k < factor; ++k)
                both[k] = S_Sample (results[0][k], results[1][k]);
            const S_Sample y = stereoChains.downsample (factor, both);
            out[0] = y.left;
            out[1] = y.right;
        }
        else
        {
            out[0] = monoChains.downsample (factor, results[0]);
        }
    }

    template <bool stereo, bool sidechain> void runInstances (const double* in, const double* sc, double* out) noexcept
    {
        const double v = (double) crossfade.getValue();
        const bool running = ! crossfade.isFinished();
        double mixed[2][2] = {{0.0, 0.0}, {0.0, 0.0}};

        for (int i = 0; i < 2; ++i)
        {
            if (! (i == 0 ? (v > 0.0 || running) : (v < 1.0 || running)))
                continue;

            auto& instance = instances[(size_t) i];
            instance.parameters.smoothAll (0);
            double x0 = in[0], x1 = stereo ? in[1] : 0.0;
            double s0 = sidechain ? sc[0] : 0.0, s1 = sidechain && stereo ? sc[1] : 0.0;
            if constexpr (stereo && sidechain)
                instance.processStereoSidechain (x0, x1, s0, s1, mixed[i][0], mixed[i][1]);
            else if constexpr (stereo)
                instance.processStereo (x0, x1, mixed[i][0], mixed[i][1]);
            else if constexpr (sidechain)
                instance.processMonoSidechain (x0, s0, mixed[i][0]);
            else
                instance.processMono (x0, mixed[i][0]);
        }

        out[0] = v * mixed[0][0] + (1.0 - v) * mixed[1][0];
        if constexpr (stereo)
            out[1] = v * mixed[0][1] + (1.0 - v) * mixed[1][1];
    }

    /** The half-band chains of one element type (a stereo pair, or one channel) for every
        factor; factor 8 runs the 2x stage, then the 4x one. */
    template <typename T> struct Chains
    {
        std::unique_ptr<FirFilterHalfBandBase<T, double>> up2;
        std::unique_ptr<Downsampler2xBase<T>> down2;
        std::unique_ptr<Upsampler4xBase<T>> up4;
        std::unique_ptr<Downsampler4xBase<T>> down4;
        std::unique_ptr<Upsampler4xBase<T>> up8;
        std::unique_ptr<Downsampler4xBase<T>> down8;

        void build()
        {
            up2 = std::make_unique<FirFilterHalfBandBase<T, double>> (taps, 2.0, nullptr);
            down2 = std::make_unique<Downsampler2xBase<T>> (taps, nullptr);
            up4 = std::make_unique<Upsampler4xBase<T>> (taps);
            down4 = std::make_unique<Downsampler4xBase<T>> (taps);
            up8 = std::make_unique<Upsampler4xBase<T>> (taps);
            down8 = std::make_unique<Downsampler4xBase<T>> (taps);
        }

        bool isBuilt() const noexcept { return up2 != nullptr; }

        /** Clears every filter; nothing while not built. */
        void reset() noexcept
        {
            if (! isBuilt())
                return;
            up2->reset();
            down2->reset();
            up4->reset();
            down4->reset();
            up8->reset();
            down8->reset();
        }

        /** One host frame to factor working-rate frames (factor 2, 4 or 8). */
        void upsample (int factor, T x, T* dest) noexcept
        {
            if (factor == 2)
            {
                up2->history.pushSample (x);
                up2->getSamples (dest);
            }
            else if (factor == 4)
            {
                up4->processSample (x, dest);
            }
            else
            {
                T z[2];
                up2->history.pushSample (x);
                up2->getSamples (z);
                up8->processSample (z[0], dest);
                up8->processSample (z[1], dest + 4);
            }
        }

        T downsample (int factor, const T* src) noexcept
        {
            if (factor == 2)
                return down2->processSample (src);
            if (factor == 4)
                return down4->processSample (src);

            const T d[2] = {down8->processSample (src), down8->processSample (src + 4)};
            return down2->processSample (d);
        }

        /** n host frames to n * factor working-rate frames, as upsample on each frame in
            turn. */
        void upsampleBlock (int factor, const T* frames, T* dest, int n) noexcept
        {
            if (factor == 2)
                up2->processBlock (frames, dest, (unsigned) n);
            else if (factor == 4)
                up4->processBlock (frames, dest, (unsigned) n);
            else
                for (int done = 0; done < n;)
                {
                    // The 2x stage's output passes through the stack, a part at a time.
                    T z[2 * chainPart];
                    const int part = std::min (n - done, chainPart);
                    up2->processBlock (frames + done, z, (unsigned) part);
                    up8->processBlock (z, dest + done * 8, (unsigned) (2 * part));
                    done += part;
                }
        }

        /** n * factor working-rate frames to n host frames, as downsample on each frame's
            sub-samples in turn; dest does not overlap src. */
        void downsampleBlock (int factor, const T* src, T* dest, int n) noexcept
        {
            if (factor == 2)
                down2->processBlock (src, dest, (unsigned) n);
            else if (factor == 4)
                down4->processBlock (src, dest, (unsigned) n);
            else
                for (int done = 0; done < n;)
                {
                    T d[2 * chainPart];
                    const int part = std::min (n - done, chainPart);
                    down8->processBlock (src + done * 8, d, (unsigned) (2 * part));
                    down2->processBlock (d, dest + done, (unsigned) part);
                    done += part;
                }
        }
    };

    enum PreparationState
    {
        idle,      // the audio thread may ask
        requested, // the preparing thread builds `spare` from `preparationStack`
        ready,     // `spare` holds a pair for the prepared factor, rate and channels
        retire     // `spare` holds the pair swapped out, for the preparing thread to free
    };

    void release (int state) noexcept
    {
        preparation.store (state, std::memory_order_release);
        if (wakePreparer)
            wakePreparer();
    }

    std::vector<Algo> instances;
    std::vector<Algo> spare;
    FrameBuffers<S_Sample> stereoBuffers;
    FrameBuffers<double> monoBuffers;
    /** The fade's weight and state per sub-sample of a crossfade block run. */
    std::vector<float> fadeValues;
    std::vector<char> fadeRunning;
    int lagCount = 0;
    int lagInstance = 0;
    bool lagKeyed = false;
    bool lagMono = false;
    int lagsTaken = 0;
    KX_ParameterStack preparationStack;
    std::atomic<int> preparation{idle};
    int pendingFactor = 0;
    int hostInstanceId = -1;
    int preparedFactor = 0, preparedRate = 0, preparedChannels = 0;
    std::function<void()> wakePreparer;
    std::unique_ptr<KX_Algorithm_GUI_Bridge> bridge = std::make_unique<KX_Algorithm_GUI_Bridge>();
    /** Weight of instance 0: 1 hears instance 0 alone, 0 instance 1 alone. */
    KX_LinearFade crossfade;
    bool crossfadePending = false;
    float crossfadeWindow = 10.0f;
    float crossfadeWait = 10.0f;
    float defaultWindow = 10.0f;
    float defaultWait = 10.0f;
    float msPerSubSample = 1000.0f / 44100.0f;
    int bridgeInstance = -1;
    Chains<S_Sample> stereoChains;
    Chains<double> monoChains, keyChains;
    /** Host frames a mono input played without sidechain since its key chain last ran, up to
        what that chain can remember. */
    int keyIdle = 0;
    static constexpr int keyMemory = 256;
    int oversamplingFactor = 1;
    int oversamplingLatency = 0;
};
