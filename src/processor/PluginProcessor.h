#pragma once

#include "processor/QuillonAudioProcessor.h"

/** The product processor. Until the limiter is wired in it passes audio through unchanged,
    with the product's buses: "Input" and "Output" mono or stereo, "Sidechain" off, mono or
    stereo, and the product's 14 host parameters. */
class OrvelProcessor : public QuillonAudioProcessor
{
public:
    OrvelProcessor();

    /** The product's parameter set with the factory presets applied; the caller owns it.
        Needs nothing of a processor, so the constructor calls it before the base exists. */
    static ParamManager* initParameters();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    using QuillonAudioProcessor::processBlock;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    void processParameterChange (int id) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // No editor yet.
    bool hasEditor() const override { return false; }

private:
    template <typename Sample> void passThrough (juce::AudioBuffer<Sample>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvelProcessor)
};
