/*
 * Loads a VST3 module, drives it the way a DAW would, and reads back what it does. load builds a
 * HostedModule, and setLayout picks its buses. render turns a test signal from makeSignal, or a
 * file from readAudioFile, into output: it prepares the processor, runs makeHostBuffer's buffer
 * through processBlocks and then releases the processor. measureLatency and describe build on
 * render and on prepareToPlay, and setParameter goes through findParameter and readsText. Every
 * file writer goes through replaceFile, so the target is swapped only once its whole new content
 * is on disk.
 */
#include "HostKit.h"

#include <cmath>

namespace orvel::host
{

namespace
{
    // These are the sweep range and the two signal levels; the gains are linear, so 0.5 is
    // 20·log10(0.5) ≈ −6.02 dB.
    constexpr double sweepStartHz = 20.0;
    constexpr double sweepEndFraction = 0.45; // of the sample rate
    constexpr float sweepGain = 0.5f;         // -6 dBFS
    constexpr float noiseGain = 0.25f;        // -12 dBFS peak

    // Converts a linear gain to decibels; zero or a negative gain gives the −300 floor used for
    // silence, which keeps log10 away from zero.
    double toDb (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -300.0;
    }

    // Only 1 and 2 channels give an enabled set; 0 or any other count turns the bus off.
    juce::AudioChannelSet channelSet (int channels)
    {
        switch (channels)
        {
        case 1:
            return juce::AudioChannelSet::mono();
        case 2:
            return juce::AudioChannelSet::stereo();
        default:
            return juce::AudioChannelSet::disabled();
        }
    }

    // Bus 0 on each side is the main bus and gets mainChannels, input bus 1 is taken as the
    // sidechain, and every further bus is turned off. A module with no input or no output bus gets
    // its current layout back unchanged, so the request then asks for nothing new.
    juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioPluginInstance& processor, int mainChannels,
                                                  int sidechainChannels)
    {
        auto layout = processor.getBusesLayout();
        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
            return layout;
        layout.inputBuses.getReference (0) = channelSet (mainChannels);
        layout.outputBuses.getReference (0) = channelSet (mainChannels);
        for (int bus = 1; bus < layout.inputBuses.size(); ++bus)
            layout.inputBuses.getReference (bus) =
                bus == 1 ? channelSet (sidechainChannels) : juce::AudioChannelSet::disabled();
        for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
            layout.outputBuses.getReference (bus) = juce::AudioChannelSet::disabled();
        return layout;
    }

    /** Replaces file with the bytes through a temporary file beside it, every write checked: a
        write cut short (a full disk) leaves the file as it was. */
    bool replaceFile (const juce::File& file, const void* data, size_t size)
    {
        // The temporary file's destructor removes it, so each early return leaves only the
        // untouched target behind.
        juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
        {
            // The inner scope closes the stream before the temporary is moved over the target.
            juce::FileOutputStream out (temp.getFile());
            // A zero size skips the write, so empty data gives an empty file rather than a
            // failure.
            if (! out.openedOk() || (size > 0 && ! out.write (data, size)))
                return false;
            // Flushing first lets a failure in the last buffered bytes show in getStatus before
            // the swap.
            out.flush();
            if (out.getStatus().failed())
                return false;
        }
        return temp.overwriteTargetFileWithTemporary();
    }

    // Each block is a view onto work's own channels at an offset, so the module processes work in
    // place; 1000 samples in blocks of 512 go through as 512 and then 488.
    template <typename Sample>
    void processBlocks (juce::AudioPluginInstance& processor, juce::AudioBuffer<Sample>& work, int blockSize)
    {
        // One MIDI buffer serves every block; clearing it after each call keeps events the module
        // wrote into it from being fed back as input to the next block.
        juce::MidiBuffer midi;
        const int total = work.getNumSamples();
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            juce::AudioBuffer<Sample> block (work.getArrayOfWritePointers(), work.getNumChannels(), start, n);
            processor.processBlock (block, midi);
            midi.clear();
        }
    }

    /** The value a text means to the parameter; false when it cannot read the text. The module keeps
        the value a parameter holds for a text it cannot read, so such a text follows the held value
        and a readable one does not: the held value is moved once to tell them apart, then restored. */
    bool readsText (juce::AudioProcessorParameter& param, const juce::String& text, float& value)
    {
        // Example: held is 0.3 and the text "0.3" reads as 0.3, equal to held, so the held value
        // is moved to 1.0. A readable text still gives 0.3, nearer held than other, so the result
        // is true; an unreadable one now gives 1.0, nearer other, so it is false.
        const float held = param.getValue();
        value = param.getValueForText (text);
        // By the rule above, a result that differs from the held value can only come from reading
        // the text.
        if (value != held)
            return true;
        // The other value sits at the far end of the range from held, which puts the two possible
        // answers as far apart as they can be.
        const float other = held < 0.5f ? 1.0f : 0.0f;
        param.setValue (other);
        const float again = param.getValueForText (text);
        // The parameter is restored before the comparison, so the probe leaves it as it found it.
        param.setValue (held);
        return std::abs (again - held) < std::abs (again - other);
    }
} // namespace

std::unique_ptr<HostedModule> HostedModule::load (const juce::File& bundle, double sampleRate, int blockSize,
                                                  juce::String& error)
{
    // This is checked first so that a missing path gets its own message rather than the generic
    // not-loadable one.
    if (! bundle.exists())
    {
        error = "no module at " + bundle.getFullPathName();
        return nullptr;
    }

    std::unique_ptr<HostedModule> module (new HostedModule());
    // The format manager owns the format once it is added, so the raw pointer stays valid for as
    // long as the module lives.
    auto* format = new juce::VST3PluginFormat();
    module->formats.addFormat (format);

    juce::OwnedArray<juce::PluginDescription> found;
    // Only the first description found is used, so a bundle with several classes loads its first
    // one.
    format->findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
    {
        error = "not a loadable VST3 module: " + bundle.getFullPathName();
        return nullptr;
    }

    module->desc = *found.getFirst();
    // Members are destroyed in reverse order of declaration, so instance goes before the format
    // manager that created it.
    module->instance = module->formats.createPluginInstance (module->desc, sampleRate, blockSize, error);
    if (module->instance == nullptr)
    {
        // createPluginInstance can fail without filling error, so a generic text is put in its
        // place.
        if (error.isEmpty())
            error = "the module could not create its processor";
        return nullptr;
    }
    return module;
}

// Names match exactly and case-sensitively; anything else, including "Sweep", gives nullopt.
std::optional<Signal> signalFromName (const juce::String& name)
{
    if (name == "sweep")
        return Signal::sweep;
    if (name == "noise")
        return Signal::noise;
    if (name == "impulse")
        return Signal::impulse;
    return std::nullopt;
}

juce::AudioBuffer<float> makeSignal (Signal signal, double sampleRate, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    // An empty or negative length returns the cleared buffer, which also keeps the sweep from
    // dividing by a zero length.
    if (numSamples <= 0)
        return buffer;

    switch (signal)
    {
    case Signal::sweep:
    {
        // In this exponential sweep the instantaneous frequency is f0·exp(t·k/T): 20 Hz at t = 0
        // and f1 at t = T. At 48 kHz, f1 is 21600 Hz and k = ln(1080) ≈ 6.98, and the phase is the
        // integral of that frequency.
        const double f0 = sweepStartHz;
        const double f1 = sweepEndFraction * sampleRate;
        const double seconds = numSamples / sampleRate;
        const double k = std::log (f1 / f0);
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            const double phase =
                juce::MathConstants<double>::twoPi * f0 * seconds / k * (std::exp (t / seconds * k) - 1.0);
            // Every channel gets the same sample.
            const float v = sweepGain * (float) std::sin (phase);
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.setSample (ch, i, v);
        }
        break;
    }
    case Signal::noise:
    {
        // The fixed seed makes each call return the same noise. The channels are filled one after
        // another from a single generator, so they differ from each other but repeat from run to
        // run.
        juce::Random random (0x5eed);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, noiseGain * (2.0f * random.nextFloat() - 1.0f));
        break;
    }
    case Signal::impulse:
        // The buffer was cleared, so only sample 0 of each channel is non-zero.
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, 0, 1.0f);
        break;
    }
    return buffer;
}

bool setLayout (juce::AudioPluginInstance& processor, int mainChannels, int sidechainChannels)
{
    return processor.setBusesLayout (makeLayout (processor, mainChannels, sidechainChannels));
}

// The previous layout is put back whether or not the trial succeeded, and describe relies on this
// to probe several layouts in a row.
bool supportsLayout (juce::AudioPluginInstance& processor, int mainChannels, int sidechainChannels)
{
    const auto previous = processor.getBusesLayout();
    const bool ok = processor.setBusesLayout (makeLayout (processor, mainChannels, sidechainChannels));
    processor.setBusesLayout (previous);
    return ok;
}

juce::AudioBuffer<float> makeHostBuffer (const juce::AudioPluginInstance& processor,
                                         const juce::AudioBuffer<float>& input,
                                         const juce::AudioBuffer<float>* sidechain)
{
    const int mainChannels = processor.getMainBusNumInputChannels();
    const int totalIn = processor.getTotalNumInputChannels();
    // The buffer is sized for whichever side has more channels, because processBlock reads the
    // inputs and writes the outputs in the same channels.
    const int channels = std::max (totalIn, processor.getTotalNumOutputChannels());
    const int numSamples = input.getNumSamples();

    juce::AudioBuffer<float> work (channels, numSamples);
    work.clear();
    // Main channels beyond the input's count repeat its last channel, so a mono input fills both
    // channels of a stereo main bus. An input with no channels leaves the main bus silent.
    for (int ch = 0; ch < mainChannels && input.getNumChannels() > 0; ++ch)
        work.copyFrom (ch, 0, input, std::min (ch, input.getNumChannels() - 1), 0, numSamples);
    // Sidechain channels follow the main ones: with a stereo main bus and a mono sidechain, work
    // channel 2 gets sidechain channel 0. A shorter sidechain leaves the rest of those channels
    // silent.
    if (sidechain != nullptr && sidechain->getNumChannels() > 0)
        for (int ch = mainChannels; ch < totalIn; ++ch)
            work.copyFrom (ch, 0, *sidechain, std::min (ch - mainChannels, sidechain->getNumChannels() - 1), 0,
                           std::min (numSamples, sidechain->getNumSamples()));
    return work;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& processor, const juce::AudioBuffer<float>& input,
                                 const juce::AudioBuffer<float>* sidechain, const RenderSettings& settings)
{
    const int numSamples = input.getNumSamples();
    // Double precision is used only when it is asked for and the module supports it; otherwise
    // processing falls back to single precision without an error.
    const bool useDouble = settings.doublePrecision && processor.supportsDoublePrecisionProcessing();
    // Precision, rate and block size are set before prepareToPlay so that the module prepares for
    // what it will receive.
    processor.setProcessingPrecision (useDouble ? juce::AudioProcessor::doublePrecision
                                                : juce::AudioProcessor::singlePrecision);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    auto work = makeHostBuffer (processor, input, sidechain);
    const int channels = work.getNumChannels();
    if (useDouble)
    {
        // The float buffer is copied into a double buffer, processed in place, and then copied
        // back into work.
        juce::AudioBuffer<double> workDouble (channels, numSamples);
        workDouble.makeCopyOf (work);
        processBlocks (processor, workDouble, settings.blockSize);
        work.makeCopyOf (workDouble);
    }
    else
    {
        processBlocks (processor, work, settings.blockSize);
    }
    // The processor is released after each render, so every render starts again from a fresh
    // prepare.
    processor.releaseResources();

    // The first channels of work hold the main bus outputs; extra output buses and leftover input
    // channels are dropped.
    juce::AudioBuffer<float> output (processor.getMainBusNumOutputChannels(), numSamples);
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        output.copyFrom (ch, 0, work, ch, 0, numSamples);
    return output;
}

int measureLatency (juce::AudioPluginInstance& processor, const RenderSettings& settings)
{
    // Some audio ahead of the impulse lets start-up fades settle; the impulse stands well above it.
    const int lead = 4 * settings.blockSize + (int) settings.sampleRate / 2;
    // With 512-sample blocks at 48 kHz, the impulse sits at 2048 + 24000 = 26048 and is followed
    // by two seconds (96000 samples) for the response.
    const int length = lead + 2 * (int) settings.sampleRate;
    // At least one channel is used, so a module without main inputs still gets an impulse buffer.
    const int channels = std::max (1, processor.getMainBusNumInputChannels());
    juce::AudioBuffer<float> input (channels, length);
    input.clear();
    for (int ch = 0; ch < channels; ++ch)
        input.setSample (ch, lead, 1.0f);

    const auto output = render (processor, input, nullptr, settings);
    int best = -1;
    float bestMagnitude = 0.0f;
    // Only output channel 0 is searched, and the strict comparison keeps the first of several
    // equal peaks.
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        const float m = std::abs (output.getSample (0, i));
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = i;
        }
    }
    // In the example above, an output peak at 26050 gives a latency of 2; a silent output never
    // rises above zero and gives −1.
    return best < 0 ? -1 : best - lead;
}

Levels measureLevels (const juce::AudioBuffer<float>& buffer)
{
    double peak = 0.0;
    double sumSquares = 0.0;
    // n counts every sample of every channel, so the RMS is averaged over all channels together.
    const int n = buffer.getNumSamples() * buffer.getNumChannels();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double v = buffer.getSample (ch, i);
            peak = std::max (peak, std::abs (v));
            sumSquares += v * v;
        }
    // Example: a buffer where every sample is 0.5 gives a peak and an RMS of about −6.02 dB; an
    // empty buffer gives −300 for both.
    return {toDb (peak), n > 0 ? toDb (std::sqrt (sumSquares / n)) : -300.0};
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& processor, const juce::String& name)
{
    // Only the searched name is trimmed. The first parameter whose name matches wins, so of
    // several parameters with the same name only the first can be reached.
    for (auto* p : processor.getParameters())
        if (p->getName (1024).equalsIgnoreCase (name.trim()))
            return p;
    return nullptr;
}

bool setParameter (juce::AudioPluginInstance& processor, const juce::String& name, const juce::String& value,
                   bool normalised, juce::String& error)
{
    auto* param = findParameter (processor, name);
    if (param == nullptr)
    {
        error = "unknown parameter '" + name + "'";
        return false;
    }

    const auto text = value.trim();
    float v = 0.0f;
    if (normalised)
    {
        // Only digits, signs, points and exponent letters pass, so a word such as "half" is
        // refused before parsing; the empty check catches a value that was all spaces.
        if (! text.containsOnly ("0123456789.+-eE") || text.isEmpty())
        {
            error = "'" + value + "' is not a normalised value for " + name;
            return false;
        }
        // A value such as "1e999" parses to infinity and is refused by the finite check below, as
        // is anything outside 0..1.
        v = text.getFloatValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
        {
            error = "normalised value for " + name + " must lie in 0..1, not " + value;
            return false;
        }
    }
    else
    {
        if (text.isEmpty())
        {
            error = "empty value for " + name;
            return false;
        }
        // readsText tells an unreadable text apart from one that reads back as the held value;
        // results outside the range are then clamped into 0..1.
        if (! readsText (*param, text, v) || ! std::isfinite (v))
        {
            error = "'" + value + "' is not a value of " + name;
            return false;
        }
        v = juce::jlimit (0.0f, 1.0f, v);
    }

    // The change is wrapped in a gesture, as a host does for a user's edit.
    param->beginChangeGesture();
    param->setValueNotifyingHost (v);
    param->endChangeGesture();
    return true;
}

juce::String describe (HostedModule& module, const RenderSettings& settings)
{
    auto& p = module.processor();
    const auto& d = module.description();
    juce::String out;
    out << "name: " << d.name << "\n"
        << "vendor: " << d.manufacturerName << "\n"
        << "version: " << d.version << "\n"
        << "category: " << d.category << "\n"
        << "unique id: " << juce::String::toHexString (d.uniqueId) << "\n";

    out << "buses:";
    // Names are listed for every input bus and then every output bus, whether or not the bus is
    // enabled.
    for (int i = 0; i < p.getBusCount (true); ++i)
        out << " in \"" << p.getBus (true, i)->getName() << "\"";
    for (int i = 0; i < p.getBusCount (false); ++i)
        out << " out \"" << p.getBus (false, i)->getName() << "\"";
    out << "\n";

    out << "layouts:";
    // Six combinations are tried, mono or stereo main with no, mono or stereo sidechain, and
    // supportsLayout puts the layout back after each one.
    for (int main = 1; main <= 2; ++main)
        for (int side = 0; side <= 2; ++side)
            if (supportsLayout (p, main, side))
                out << " " << (main == 1 ? "mono" : "stereo")
                    << (side == 0   ? ""
                        : side == 1 ? "+sc mono"
                                    : "+sc stereo")
                    << ";";
    out << "\n";

    const auto& params = p.getParameters();
    out << "parameters: " << params.size() << "\n";
    for (auto* param : params)
    {
        out << "  " << param->getParameterIndex() << " \"" << param->getName (1024) << "\" value "
            << juce::String (param->getValue(), 6) << " text \"" << param->getCurrentValueAsText() << "\""
            << " label \"" << param->getLabel() << "\" steps " << param->getNumSteps()
            << (param->isAutomatable() ? "" : " (not automatable)") << "\n";
    }

    out << "programs: " << p.getNumPrograms() << "\n";
    for (int i = 0; i < p.getNumPrograms(); ++i)
        out << "  " << i << " \"" << p.getProgramName (i) << "\"\n";

    // A module tells its latency once it is active; a DAW reads it again at the next activation.
    p.prepareToPlay (settings.sampleRate, settings.blockSize);
    p.releaseResources();
    p.prepareToPlay (settings.sampleRate, settings.blockSize);
    out << "reported latency: " << p.getLatencySamples() << " samples at " << settings.sampleRate << " Hz\n";
    p.releaseResources();
    return out;
}

bool saveState (juce::AudioPluginInstance& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    // The module writes its state into memory first, so a failing file write never leaves a
    // partial state file.
    processor.getStateInformation (state);
    if (! replaceFile (file, state.getData(), state.getSize()))
    {
        error = "cannot write state file " + file.getFullPathName();
        return false;
    }
    return true;
}

bool loadState (juce::AudioPluginInstance& processor, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    if (! file.existsAsFile() || ! file.loadFileAsData (state))
    {
        error = "cannot read state file " + file.getFullPathName();
        return false;
    }
    // The whole file is handed to the module; this call reports success once the bytes have been
    // read, whatever the module makes of them.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error)
{
    juce::AudioFormatManager formats;
    // Only the formats JUCE registers as basic can be read; for anything else, createReaderFor
    // returns null.
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read audio file " + file.getFullPathName();
        return false;
    }
    // Lengths above a quarter of the int range are refused, so the casts to int below cannot
    // overflow.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 4)
    {
        error = "audio file too long: " + file.getFullPathName();
        return false;
    }
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                     juce::String& error)
{
    // Made in memory, where the writer's closing header cannot fail unseen, then written checked.
    juce::MemoryBlock data;
    {
        juce::WavAudioFormat wav;
        // The memory stream writes over data rather than appending to it.
        auto stream = std::make_unique<juce::MemoryOutputStream> (data, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));
        // On this path the stream is still owned here, and its unique_ptr frees it.
        if (writer == nullptr)
        {
            error = "cannot write audio file " + file.getFullPathName();
            return false;
        }
        stream.release(); // the writer owns it now
        // Float WAV of 32 bits: the writer takes float data through the int pointer interface.
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
        {
            error = "cannot write audio file " + file.getFullPathName();
            return false;
        }
    }
    // The writer was destroyed at the closing brace above, which finished the WAV header in data,
    // so the bytes written here are complete.
    if (! replaceFile (file, data.getData(), data.getSize()))
    {
        error = "cannot write audio file " + file.getFullPathName();
        return false;
    }
    return true;
}

bool writePngFile (const juce::Image& image, const juce::File& file, juce::String& error)
{
    if (! image.isValid())
    {
        error = "no picture to write";
        return false;
    }
    // The image is encoded into memory first, so an encoding failure never touches the file.
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png) ||
        ! replaceFile (file, png.getData(), png.getDataSize()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

} // namespace orvel::host
