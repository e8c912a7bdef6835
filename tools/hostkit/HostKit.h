#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

/** Loading and running a built VST3 module the way a DAW does. Every call runs on the
    message thread (the thread that holds JUCE's initialiser). Nothing here throws: failures
    come back as an empty result with an error text. */
namespace orvel::host
{

/** A loaded module: its description and one instance of its processor. */
class HostedModule
{
public:
    /** Loads the first VST3 class found in a bundle folder. Null, with `error` set, when the
        bundle is missing, is not a VST3 module or cannot be instantiated. */
    static std::unique_ptr<HostedModule> load (const juce::File& bundle, double sampleRate, int blockSize,
                                               juce::String& error);

    juce::AudioPluginInstance& processor() { return *instance; }
    const juce::PluginDescription& description() const { return desc; }

private:
    HostedModule() = default;

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription desc;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** How one render runs. */
struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool doublePrecision = false;
};

/** The built-in test signals. */
enum class Signal
{
    sweep,
    noise,
    impulse
};

/** Reads a signal name ("sweep", "noise", "impulse"). */
std::optional<Signal> signalFromName (const juce::String& name);

/** A deterministic test signal: a logarithmic sine sweep from 20 Hz to 0.45 fs at −6 dBFS,
    white noise at −12 dBFS peak, or a unit impulse at the first sample. */
juce::AudioBuffer<float> makeSignal (Signal signal, double sampleRate, int numChannels, int numSamples);

/** Enables the main buses with `mainChannels` (1 or 2) and the sidechain with
    `sidechainChannels` (0 = off, 1 or 2). False when the module refuses the layout. */
bool setLayout (juce::AudioPluginInstance& processor, int mainChannels, int sidechainChannels);

/** True when the module accepts the layout; the current layout is left as it was. */
bool supportsLayout (juce::AudioPluginInstance& processor, int mainChannels, int sidechainChannels);

/** The buffer a host hands to the processor: the main inputs (a mono input repeated on every
    main channel), then the sidechain channels, then silence up to the larger of the input and
    output channel counts. */
juce::AudioBuffer<float> makeHostBuffer (const juce::AudioPluginInstance& processor,
                                         const juce::AudioBuffer<float>& input,
                                         const juce::AudioBuffer<float>* sidechain);

/** Prepares the processor and runs `input` (and an optional sidechain of equal length)
    through it in blocks. The output has the main bus's channel count. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& processor, const juce::AudioBuffer<float>& input,
                                 const juce::AudioBuffer<float>* sidechain, const RenderSettings& settings);

/** Latency found from an impulse: the position of the output's largest magnitude after an
    impulse, or −1 when the output stays silent. */
int measureLatency (juce::AudioPluginInstance& processor, const RenderSettings& settings);

struct Levels
{
    double peakDb = -300.0;
    double rmsDb = -300.0;
};

/** Peak and RMS over all channels in dBFS (−300 for silence). */
Levels measureLevels (const juce::AudioBuffer<float>& buffer);

/** The host parameter whose name equals `name` (case-insensitive), or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& processor, const juce::String& name);

/** Sets a parameter from its value text (`normalised` false) or a normalised value in 0..1.
    False, with `error` set, for an unknown name or an unusable value. */
bool setParameter (juce::AudioPluginInstance& processor, const juce::String& name, const juce::String& value,
                   bool normalised, juce::String& error);

/** A report of the module: identity, bus layouts, parameters, programs and latency. */
juce::String describe (HostedModule& module, const RenderSettings& settings);

/** Writes the module's state into file. This and the writers below replace the file only once
    everything is written: a write that fails (a full disk) leaves it as it was. */
bool saveState (juce::AudioPluginInstance& processor, const juce::File& file, juce::String& error);
bool loadState (juce::AudioPluginInstance& processor, const juce::File& file, juce::String& error);

/** Reads a WAV (or AIFF) file. False, with `error` set, when it cannot be read. */
bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error);

/** Writes a 32-bit float WAV file. */
bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                     juce::String& error);

/** Writes an image as a PNG file, replacing what the file held before. */
bool writePngFile (const juce::Image& image, const juce::File& file, juce::String& error);

} // namespace orvel::host
