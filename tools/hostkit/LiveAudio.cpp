#include "LiveAudio.h"

namespace orvel::host
{

LiveAudio::LiveAudio (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& input,
                      const juce::AudioBuffer<float>* sidechain, const RenderSettings& s, bool repeat)
    : juce::Thread ("orvel-host audio"), processor (p), source (makeHostBuffer (p, input, sidechain)), settings (s),
      loop (repeat)
{
}

LiveAudio::~LiveAudio()
{
    stop();
}

void LiveAudio::start()
{
    if (running)
        return;
    processor.setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);
    running = true;
    startThread (juce::Thread::Priority::high);
}

void LiveAudio::stop()
{
    if (! running)
        return;
    stopThread (5000);
    processor.releaseResources();
    running = false;
}

void LiveAudio::run()
{
    const int total = source.getNumSamples();
    const int blockSize = juce::jmax (1, settings.blockSize);
    juce::AudioBuffer<float> block (source.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    juce::int64 played = 0;
    int position = 0;

    while (! threadShouldExit() && total > 0)
    {
        if (position >= total)
        {
            if (! loop)
                break;
            position = 0;
        }
        const int n = juce::jmin (blockSize, total - position);
        block.setSize (source.getNumChannels(), n, false, false, true);
        for (int ch = 0; ch < source.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, source, ch, position, n);
        processor.processBlock (block, midi);
        midi.clear();
        position += n;
        played += n;
        processed.store (played);

        // Real-time pace: the next block is due when the audio handed over so far has played.
        const double dueMs = startMs + 1000.0 * (double) played / settings.sampleRate;
        const double waitMs = dueMs - juce::Time::getMillisecondCounterHiRes();
        if (waitMs > 0.0)
            wait ((int) waitMs);
    }
    done.store (true);
}

} // namespace orvel::host
