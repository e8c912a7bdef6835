#include "processor/PluginProcessor.h"

#include "BinaryData.h"
#include "dsp/KXP.h"
#include "dsp/KX_MasterStack.h"
#include "params/BooleanParameter.h"
#include "params/DiscreteParameter.h"
#include "params/FrequencyParameter.h"

namespace
{
constexpr int presetSlotCount = 34;
constexpr int userPresetSlotCount = 20;

struct SnapSetting
{
    int index;
    const char* values;
};

// Parameters a step of the slider or wheel should land on; the configuration may replace each.
const SnapSetting snapSettings[] = {
    {KXP.tilt, "-12,-10,-8,-6,-4,-2,0,2,4,6,8,10,12"},
    {KXP.crossover, "500,750,1000,1500,2000,3000,4000,5000,6000,7000,8000,9000,10000,12500,15000"},
    {KXP.recover, "0,15,30,45,60,75,90,100,110,120,135,150,175,200"},
    {KXP.ch_link_lr, "0,10,20,30,40,50,60,70,80,90,100"},
    {KXP.ch_weight_ms, "-100,-80,-60,-40,-20,0,20,40,60,80,100"},
    {KXP.output, "-6.0,-5.5,-5.0,-4.5,-4.0,-3.5,-3.0,-2.5,-2.0,-1.5,-1.0,-0.7,-0.3,0.0,0.3,0.7,1.0,1.5,2.0,2.5,3.0,"
                 "3.5,4.0,4.5,5.0,5.5,6.0"},
};

// The crossover knob spends equal travel on each of these frequencies.
constexpr const char* crossoverMap = "500,1000,2000,4000,6000,9000,15000";

// The reported latency budgets the longest oversampling chain plus this margin, in samples.
constexpr int latencyMargin = 8;
constexpr int longestChainFactor = 8;
constexpr float crossfadeWindowMs = 50.0f;
// Focus Listen takes the processed signal's weight to 1 and back over this time.
constexpr float focusFadeMs = 50.0f;
// Below this output gain in dB the gain is a fixed floor.
constexpr double lowestOutputDb = -740.0;
constexpr double outputGainFloor = 1e-37;

/** One output sample: wet and dry mixed by the weight w, the delta taken off, muted or not,
    the output gain applied. */
double mixOutput (double wet, double dry, double w, double delta, bool mute, double outputDb, double gain) noexcept
{
    double out = w * wet + (1.0 - w) * dry;
    out -= delta * dry;
    if (mute)
        out = 0.0;
    if (outputDb != 0.0)
        out *= gain;
    return out;
}
} // namespace

ParamManager* OrvelProcessor::initParameters()
{
    auto* manager = new ParamManager (KXP.count, presetSlotCount, userPresetSlotCount);
    manager->addParameter (KXP.active, new BooleanParameter ("active", "Active", "", true, "Off|On", 0x10));
    manager->addParameter (KXP.tilt, new Parameter ("tilt", "Tilt", "dB", -12, 12, 0, 1, "", 0));
    manager->addParameter (KXP.crossover,
                           new FrequencyParameter ("crossover", "Crossover", 500, 15000, 4000, 0, "", 0));
    manager->addParameter (KXP.depth, new Parameter ("depth", "Depth", "", 0, 10, 0, 1, "", 0));
    manager->addParameter (KXP.focus_listen,
                           new DiscreteParameter ("focus_listen", "Focus Listen", "", 0, 2, 0, "Off|LF|HF", 0x10));
    manager->addParameter (KXP.ch_mode, new DiscreteParameter ("ch_mode", "Ch Mode", "", 0, 1, 0, "L/R|M/S", 0x4));
    manager->addParameter (KXP.ch_link_lr, new Parameter ("ch_link_lr", "Link L/R", "%", 0, 100, 0, 0, "", 0));
    manager->addParameter (KXP.ch_weight_ms,
                           new Parameter ("ch_weight_ms", "Weight M/S", "%", -100, 100, 0, 0, "Side only|Mid only", 0));
    manager->addParameter (KXP.bypass_master,
                           new BooleanParameter ("bypass_master", "Bypass Master", "", false, "Off|On", 0x1110));
    manager->addParameter (KXP.recover, new Parameter ("recover", "Recover", "%", 0, 200, 100, 0, "", 0));
    manager->addParameter (KXP.delta, new BooleanParameter ("delta", "Delta", "", false, "Off|On", 0x110));
    manager->addParameter (KXP.sidechain, new BooleanParameter ("sidechain", "Sidechain", "", false, "Off|On", 0x110));
    manager->addParameter (KXP.oversampling, new DiscreteParameter ("oversampling", "Quality", "", 0, 3, 0,
                                                                    "Off|Normal|High|Ultra", 0x100));
    manager->addParameter (KXP.output, new Parameter ("output", "Output", "dB", -6, 6, 0, 1, "", 0));
    manager->commit();

    const auto presets =
        juce::parseXML (juce::String::createStringFromData (BinaryData::presets_xml, BinaryData::presets_xmlSize));
    manager->setFactoryDefaults (presets.get());
    return manager;
}

OrvelProcessor::OrvelProcessor()
    : KX_ProcessorBase<OrvelProcessor> (initParameters(),
                                        BusesProperties()
                                            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                            .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)
                                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    KX_MasterStack::addEntries (algorithmHost.master);

    auto& store = getUberParamManager();
    store.setSnapValues (KXP.tilt, snapSettings[0].values, true);
    store.setInterpolationMap (KXP.crossover, crossoverMap, false);
    for (size_t i = 1; i < std::size (snapSettings); ++i)
        store.setSnapValues (snapSettings[i].index, snapSettings[i].values, true);

    algorithmHost.init (getInstanceId());
    algorithmHost.setPreparationWaker ([this] { preparer.wake(); });

    juce::String text;
    if (store.getConfigValue ("oversampling", "default", text))
    {
        const int quality = text.getIntValue();
        if (text.trim().containsOnly ("0123456789") && quality >= 0 && quality <= 3)
        {
            auto* p = getParamManager()[KXP.oversampling];
            store.setParameterFromHost (KXP.oversampling, p->logicalToNormalized (quality));
        }
    }
    if (store.getConfigValue ("delta", "include_recover", text))
    {
        algorithmHost.setParam (KXP.delta_include_recover, (float) text.getIntValue());
        includeRecover = text.getIntValue() > 0;
    }
}

//==============================================================================
void OrvelProcessor::processParameterChange (int id)
{
    if (id < 0 || id >= KXP.count)
        return;

    auto& store = getParamManager();
    if (id == KXP.active || id == KXP.bypass_master)
    {
        bypassMaster = store[KXP.bypass_master]->getValue() != 0.0;
        const bool on = store[KXP.active]->getValue() > 0.0 && ! bypassMaster;
        algorithmHost.setParam (KXP.active, on ? 1.0f : 0.0f);
    }
    else if (id == KXP.oversampling)
    {
        store[id]->isChangedReset (Parameter::processorBit);
        const int factor = KX_MasterStack::oversamplingFactor (store[id]->getValueInt(), sampleRate);
        // Playing, the instances for the new factor are built on another thread and swapped in
        // when ready; an offline render has no deadline and changes at once, as it always did.
        if (isNonRealtime())
            algorithmHost.setParam (KXP.oversampling, (float) factor);
        else
            algorithmHost.requestFactor (factor);
    }
    else
    {
        algorithmHost.setParam (id, (float) store[id]->getValue());
    }
}

void OrvelProcessor::initAlgoSpecific (int numChannels)
{
    // The preparation below sets the factor itself.
    algorithmHost.cancelFactorChange();
    preparer.start();

    auto* quality = getParamManager()[KXP.oversampling];
    quality->isChangedReset (Parameter::processorBit);
    const bool ultra = isNonRealtime() && isAlwaysHighestQuality();
    const int factor = KX_MasterStack::oversamplingFactor (ultra ? 3 : quality->getValueInt(), sampleRate);
    KX_MasterStack::prepare (algorithmHost.master, sampleRate, numChannels, factor);
    algorithmHost.prepareChannels (numChannels);

    // The flush sets the instances up for the new rate, factor and channel count, so their
    // latency is the one of the path about to run.
    algorithmHost.flush();

    const int algorithmLatency = (int) getAlgorithmLatency() / factor;
    if (reportedLatency == 0 || rateChanged)
        reportedLatency = algorithmHost.getChainLatency (longestChainFactor) + algorithmLatency + latencyMargin;
    latency = reportedLatency;
    alignmentDelay = std::max (0, reportedLatency - (algorithmLatency + algorithmHost.getOversamplingLatency()));
    setNewLatencySamples (reportedLatency);

    focusTarget = algorithmHost.getParamValue (KXP.focus_listen) > 0.5f ? 1.0f : 0.0f;
    focusFade.resetTo (focusTarget);
    // A track prepared while bypassed is clean from its first sample, not after a fade.
    hostBypassTarget = bypassMaster ? 0.0f : 1.0f;
    hostBypassFade.resetTo (hostBypassTarget);
    if (bypassMaster)
    {
        activeTarget = 0.0f;
        activeFade.resetTo (0.0f);
    }
    algorithmHost.setCrossfadeTiming (crossfadeWindowMs, (float) (2.0 * latency * msPerSample));

    // Power-of-two rings are addressed with a mask, which keeps the per-sample cost down.
    dryDelay.setSize (juce::nextPowerOfTwo (std::max (2, latency + 1)), numChannels);
    dryDelay.setDelay (latency);
    dryDelay.flush();

    // Sized for the largest alignment the audio thread can ask for: the whole latency.
    alignmentBuffer.setSize (juce::nextPowerOfTwo (reportedLatency + 2), numChannels);
    alignmentBuffer.setDelay (alignmentDelay);
    alignmentBuffer.flush();
}

juce::Result OrvelProcessor::setDeltaRecoverIncluded (bool include)
{
    includeRecover = include;
    pendingIncludeRecover = include ? 1 : 0;
    if (getCallbackLock().tryEnter())
    {
        applyPendingIncludeRecover();
        getCallbackLock().exit();
    }
    return getUberParamManager().setConfigValue ("delta", "include_recover", include ? "1" : "0");
}

void OrvelProcessor::applyPendingIncludeRecover() noexcept
{
    if (const int v = pendingIncludeRecover.exchange (-1); v >= 0)
        algorithmHost.setParam (KXP.delta_include_recover, (float) v);
}

//==============================================================================
void OrvelProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    processBlockTemplate (buffer, midi, bypassed);
}

void OrvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    processBlockTemplate (buffer, midi, bypassed);
}

void OrvelProcessor::updateAlignment() noexcept
{
    const int algorithmLatency = (int) getAlgorithmLatency() / std::max (1, algorithmHost.getOversamplingFactor());
    const int d = reportedLatency - (algorithmLatency + algorithmHost.getOversamplingLatency());
    if (d > 0 && d != alignmentDelay)
    {
        alignmentDelay = d;
        alignmentBuffer.setDelay (d);
        alignmentBuffer.flush();
    }
    else if (d <= 0)
    {
        alignmentDelay = 0;
    }
}

template <typename Sample>
void OrvelProcessor::processBlockInner (const Sample* const* inputs, Sample* const* outputs, int totalChannels,
                                        int numSamples, Sample inputPeak, bool bypassedByHost,
                                        bool sidechainAvailable) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    // An instance that left frames for this block runs them before parameters reach it.
    algorithmHost.catchUp();
    applyPendingIncludeRecover();
    processParametersChange (true);
    // A new Quality restarts the algorithm host here rather than at its first sample: the
    // alignment below then already fits the new path, and the delta output stays muted while
    // the restarted path refills instead of playing the inverted dry signal.
    if (algorithmHost.master.changesByType[KX_Parameter::reset] > 0)
    {
        algorithmHost.flush();
        samplesSinceReset = 0;
    }
    else if (algorithmHost.serviceFactorChange())
    {
        samplesSinceReset = 0;
    }

    hostBypass = bypassedByHost || bypassMaster;
    const int sidechainChannels = totalChannels - mainChannels;

    const bool sidechainOn = algorithmHost.getParamValue (KXP.sidechain) > 0.5f;
    const float active = algorithmHost.getParamValue (KXP.active);
    steerFade (activeFade, activeTarget, active > 0.5f && ! hostBypass ? 1.0f : 0.0f, activeFadeMs);
    steerFade (hostBypassFade, hostBypassTarget, hostBypass ? 0.0f : 1.0f, activeFadeMs);
    const bool focus = algorithmHost.getParamValue (KXP.focus_listen) > 0.5f;
    steerFade (focusFade, focusTarget, focus ? 1.0f : 0.0f, focusFadeMs);

    if ((double) inputPeak < silenceThreshold && sleepEnabled)
    {
        if (silentSamples < silenceHold)
        {
            silentSamples += numSamples;
            awake = true;
            sleepFade.setValue (1.0f);
        }
        else
        {
            awake = false;
        }
    }
    else
    {
        awake = true;
        sleepFade.restart();
        silentSamples = 0.0;
        sleepFade.setValue (1.0f);
    }
    const float sleepLevel = sleepFade.getValue();

    updateAlignment();
    // A layout the delays were not prepared for is left as it is until the next preparation.
    if (sleepLevel <= 0.0f || numSamples <= 0 || mainChannels < 1 || mainChannels != dryDelay.getNumChannels())
        return;

    Route route = Route::plain;
    if (sidechainAvailable && sidechainOn)
        route = sidechainChannels >= 2   ? Route::sidechainStereo
                : sidechainChannels == 1 ? Route::sidechainMono
                                         : Route::noSidechainInput;

    if (mainChannels == 1)
        processSamples<Sample, 1> (inputs, outputs, numSamples, route);
    else
        processSamples<Sample, 2> (inputs, outputs, numSamples, route);
}

template <typename Sample, int numChannels>
void OrvelProcessor::processSamples (const Sample* const* inputs, Sample* const* outputs, int numSamples,
                                     Route route) noexcept
{
    // The host's parameter values that the frames read stay as they are over a steady block.
    if (algorithmHost.playsOneInstanceSteadily() || algorithmHost.crossfadesSteadily())
    {
        processBlocks<Sample, numChannels> (inputs, outputs, numSamples, route);
        return;
    }

    double outputDb = 0.0, gain = 1.0;
    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (numChannels == 1)
        {
            inputFrame[0] = (double) inputs[0][i];
            dryDelay.addValueMono (inputFrame[0]);
            dryFrame[0] = dryDelay.getDelayedMono();
        }
        else
        {
            inputFrame[0] = (double) inputs[0][i];
            inputFrame[1] = (double) inputs[1][i];
            dryDelay.addValueStereo (inputFrame[0], inputFrame[1]);
            dryDelay.getDelayedStereo (dryFrame[0], dryFrame[1]);
        }
        for (int c = 0; c < numChannels; ++c)
            outputFrame[c] = dryFrame[c];

        double x0 = inputFrame[0], x1 = inputFrame[1];
        switch (route)
        {
        case Route::plain:
        case Route::noSidechainInput: // runs too, so that its crossfades and smoothing move on
            if constexpr (numChannels == 1)
                algorithmHost.processMono (x0, outputFrame[0]);
            else
                algorithmHost.processStereo (x0, x1, outputFrame[0], outputFrame[1]);
            break;
        case Route::sidechainMono:
        case Route::sidechainStereo:
        {
            const bool two = route == Route::sidechainStereo;
            double s0 = (double) inputs[numChannels][i];
            double s1 = two ? (double) inputs[numChannels + 1][i] : s0;
            if constexpr (numChannels == 1)
            {
                double sc = two ? 0.5 * (s0 + s1) : s0;
                algorithmHost.processMonoSidechain (x0, sc, outputFrame[0]);
            }
            else
            {
                algorithmHost.processStereoSidechain (x0, x1, s0, s1, outputFrame[0], outputFrame[1]);
            }
            break;
        }
        }
        finishFrame<Sample, numChannels> (outputs, i, route, algorithmHost.getParamValue (KXP.delta),
                                          algorithmHost.getParamValue (KXP.output), outputDb, gain);
    }
}

template <typename Sample, int numChannels>
void OrvelProcessor::processBlocks (const Sample* const* inputs, Sample* const* outputs, int numSamples,
                                    Route route) noexcept
{
    constexpr bool stereo = numChannels == 2;
    // As the frames' calls: the sidechain's channels (one serving twice) for a stereo main,
    // their mean (or the one) for a mono main; none without sidechain input.
    const bool keyed = route == Route::sidechainMono || route == Route::sidechainStereo;
    const int secondKey = route == Route::sidechainStereo ? numChannels + 1 : numChannels;
    double outputDb = 0.0, gain = 1.0;
    // Steady or crossfading steadily: the heard instance's values hold for the block.
    const float deltaValue = algorithmHost.getParamValue (KXP.delta);
    const float outputValue = algorithmHost.getParamValue (KXP.output);
    for (int start = 0; start < numSamples; start += blockFrames)
    {
        const int n = std::min (blockFrames, numSamples - start);
        const auto run = [&] (auto* frames, auto* keys)
        {
            if constexpr (stereo)
            {
                for (int i = 0; i < n; ++i)
                    frames[i] = S_Sample ((double) inputs[0][start + i], (double) inputs[1][start + i]);
                for (int i = 0; i < n && keyed; ++i)
                    keys[i] = S_Sample ((double) inputs[2][start + i], (double) inputs[secondKey][start + i]);
                if (keyed)
                    algorithmHost.processStereoSidechainBlock (frames, keys, n);
                else
                    algorithmHost.processStereoBlock (frames, n);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    frames[i] = (double) inputs[0][start + i];
                for (int i = 0; i < n && keyed; ++i)
                {
                    const double s0 = (double) inputs[1][start + i], s1 = (double) inputs[secondKey][start + i];
                    keys[i] = route == Route::sidechainStereo ? 0.5 * (s0 + s1) : s0;
                }
                if (keyed)
                    algorithmHost.processMonoSidechainBlock (frames, keys, n);
                else
                    algorithmHost.processMonoBlock (frames, n);
            }

            if (finishSteady<Sample, numChannels> (outputs, inputs, start, n, frames, route, deltaValue, outputValue,
                                                   outputDb, gain))
                return;
            for (int i = 0; i < n; ++i)
            {
                const int at = start + i;
                // The inputs may be the outputs: sample at is read before it is written.
                if constexpr (stereo)
                {
                    inputFrame[0] = (double) inputs[0][at];
                    inputFrame[1] = (double) inputs[1][at];
                    dryDelay.addValueStereo (inputFrame[0], inputFrame[1]);
                    dryDelay.getDelayedStereo (dryFrame[0], dryFrame[1]);
                    outputFrame[0] = frames[i].left;
                    outputFrame[1] = frames[i].right;
                }
                else
                {
                    inputFrame[0] = (double) inputs[0][at];
                    dryDelay.addValueMono (inputFrame[0]);
                    dryFrame[0] = dryDelay.getDelayedMono();
                    outputFrame[0] = frames[i];
                }
                finishFrame<Sample, numChannels> (outputs, at, route, deltaValue, outputValue, outputDb, gain);
            }
        };
        if constexpr (stereo)
            run (stereoFrames.data(), stereoKeys.data());
        else
            run (monoFrames.data(), monoKeys.data());
    }
}

void OrvelProcessor::followOutputGain (float outputValue, double& outputDb, double& gain) noexcept
{
    if (const double db = (double) outputValue; db != outputDb)
    {
        outputDb = db;
        gain = db >= lowestOutputDb ? std::exp (db / dbPerNeper) : outputGainFloor;
    }
}

template <typename Sample, int numChannels, typename Lane>
bool OrvelProcessor::finishSteady (Sample* const* outputs, const Sample* const* inputs, int start, int n,
                                   const Lane* frames, Route route, float deltaValue, float outputValue,
                                   double& outputDb, double& gain) noexcept
{
    for (const auto* fade : {&activeFade, &hostBypassFade, &focusFade})
        if (! fade->isFinished() || fade->isWaiting())
            return false;
    if (! awake || (deltaValue > 0.0f && samplesSinceReset < (uint64_t) latency))
        return false;

    // finishFrame's values, which a finished fade returns unchanged frame after frame.
    const float g = activeFade.getValue();
    const float h = hostBypassFade.getValue();
    wetWeight = g;
    const float held = focusFade.getValue() * h;
    const double w = (double) (held + (1.0f - held) * g);
    const double delta = (double) deltaValue * (double) h;
    followOutputGain (outputValue, outputDb, gain);

    KX_SampleBuffer::FrameRun<numChannels> dryLine (dryDelay), alignmentLine (alignmentBuffer);
    for (int i = 0; i < n; ++i)
    {
        const int at = start + i;
        // The inputs may be the outputs: sample at is read before it is written.
        double in[2] = {0.0, 0.0}, dry[2] = {0.0, 0.0}, wet[2] = {0.0, 0.0};
        for (int c = 0; c < numChannels; ++c)
            in[c] = (double) inputs[c][at];
        dryLine.through (in, dry);
        if constexpr (numChannels == 2)
            wet[0] = frames[i].left, wet[1] = frames[i].right;
        else
            wet[0] = frames[i];
        if (alignmentDelay > 0)
            alignmentLine.through (wet, wet);
        if (route == Route::noSidechainInput)
            wet[0] = dry[0], wet[1] = dry[1];
        for (int c = 0; c < numChannels; ++c)
        {
            const double out = mixOutput (wet[c], dry[c], w, delta, false, outputDb, gain);
            outputFrame[c] = out;
            outputs[c][at] = (Sample) out;
            dryFrame[c] = dry[c];
        }
    }
    dryLine.store();
    alignmentLine.store();
    samplesSinceReset += (uint64_t) n;
    return true;
}

template <typename Sample, int numChannels>
void OrvelProcessor::finishFrame (Sample* const* outputs, int i, Route route, float deltaValue, float outputValue,
                                  double& outputDb, double& gain) noexcept
{
    const auto msPerStep = (float) msPerSample;
    // The dry frame is aligned already; only the algorithm's output needs the extra delay.
    if (alignmentDelay > 0)
    {
        if constexpr (numChannels == 1)
        {
            alignmentBuffer.addValueMono (outputFrame[0]);
            outputFrame[0] = alignmentBuffer.getDelayedMono();
        }
        else
        {
            alignmentBuffer.addValueStereo (outputFrame[0], outputFrame[1]);
            alignmentBuffer.getDelayedStereo (outputFrame[0], outputFrame[1]);
        }
    }
    // With the sidechain on and nothing to detect from, the dry frame is heard; the
    // alignment stays filled, so switching the sidechain off again plays no stale output.
    if (route == Route::noSidechainInput)
        for (int c = 0; c < numChannels; ++c)
            outputFrame[c] = dryFrame[c];

    const float sleepGain = awake ? 1.0f : sleepFade.update (msPerStep);
    const float g = activeFade.update (msPerStep) * sleepGain;
    const float h = hostBypassFade.update (msPerStep);
    wetWeight = g;
    // Focus Listen holds the processed signal at full weight, except under the host bypass.
    const float held = focusFade.update (msPerStep) * h;
    const double w = (double) (held + (1.0f - held) * g);
    const double delta = (double) deltaValue * (double) h;
    followOutputGain (outputValue, outputDb, gain);
    const bool muteDelta = delta > 0.0 && samplesSinceReset < (uint64_t) latency;

    for (int c = 0; c < numChannels; ++c)
    {
        const double out = mixOutput (outputFrame[c], dryFrame[c], w, delta, muteDelta, outputDb, gain);
        outputFrame[c] = out;
        outputs[c][i] = (Sample) out;
    }
    ++samplesSinceReset;
}
