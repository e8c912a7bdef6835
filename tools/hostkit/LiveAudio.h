#pragma once

#include "HostKit.h"

#include <atomic>

namespace orvel::host
{

/** Plays a signal through a hosted processor on an audio thread of its own, block by block at the
    pace of real time, as a DAW's audio callback does, while the message thread stays free for
    the editor. Start and stop on the message thread. */
class LiveAudio : private juce::Thread
{
public:
    /** `input` (and an optional sidechain) is copied; with `loop` it repeats until stopped. */
    LiveAudio (juce::AudioPluginInstance& processor, const juce::AudioBuffer<float>& input,
               const juce::AudioBuffer<float>* sidechain, const RenderSettings& settings, bool loop);
    /** Stops the thread and releases the processor's resources. */
    ~LiveAudio() override;

    /** Prepares the processor and starts the audio thread. */
    void start();
    /** Stops the audio thread (waits for the running block) and releases the processor. */
    void stop();

    /** Samples processed so far. Any thread. */
    juce::int64 samplesProcessed() const noexcept { return processed.load(); }
    /** True once a non-looping signal has been played to its end. Any thread. */
    bool finished() const noexcept { return done.load(); }

private:
    void run() override;

    juce::AudioPluginInstance& processor;
    juce::AudioBuffer<float> source;
    RenderSettings settings;
    bool loop = false;
    bool running = false;
    std::atomic<juce::int64> processed{0};
    std::atomic<bool> done{false};
};

} // namespace orvel::host
