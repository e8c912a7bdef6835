#include "processor/PluginProcessor.h"

OrvelProcessor::OrvelProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

void OrvelProcessor::prepareToPlay (double, int)
{
}

template <typename Sample>
void OrvelProcessor::passThrough (juce::AudioBuffer<Sample>& buffer)
{
    // The main input channels are already in place; only extra output channels need silencing.
    const int mainIn = getMainBusNumInputChannels();
    for (int ch = mainIn; ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void OrvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    passThrough (buffer);
}

void OrvelProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    passThrough (buffer);
}

bool OrvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();
    const bool monoOrStereo = mainOut == juce::AudioChannelSet::mono() || mainOut == juce::AudioChannelSet::stereo();
    if (! monoOrStereo || mainIn != mainOut)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto side = layouts.getChannelSet (true, 1);
        if (! side.isDisabled() && side != juce::AudioChannelSet::mono() && side != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void OrvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("Orvel");
    copyXmlToBinary (root, destData);
}

void OrvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Nothing to restore yet; a foreign or broken state is ignored.
    juce::ignoreUnused (getXmlFromBinary (data, sizeInBytes));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvelProcessor();
}
