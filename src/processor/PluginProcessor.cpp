#include "processor/PluginProcessor.h"

#include "BinaryData.h"
#include "dsp/KXP.h"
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
    : QuillonAudioProcessor (initParameters(), 0, 0, {},
                             BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                             {})
{
    auto& store = getUberParamManager();
    store.setSnapValues (KXP.tilt, snapSettings[0].values, true);
    store.setInterpolationMap (KXP.crossover, crossoverMap, false);
    for (size_t i = 1; i < std::size (snapSettings); ++i)
        store.setSnapValues (snapSettings[i].index, snapSettings[i].values, true);
}

void OrvelProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    QuillonAudioProcessor::prepareToPlay (sampleRate, maximumBlockSize);
    processAllParametersChange();
}

void OrvelProcessor::processParameterChange (int) {}

template <typename Sample> void OrvelProcessor::passThrough (juce::AudioBuffer<Sample>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    processParametersChange (true);

    // The main input channels are already in place; only extra output channels need silencing.
    const int mainIn = getMainBusNumInputChannels();
    for (int ch = mainIn; ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void OrvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, bool)
{
    passThrough (buffer);
}

void OrvelProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool)
{
    passThrough (buffer);
}

bool OrvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = layouts.getMainInputChannelSet();
    const auto mainOut = layouts.getMainOutputChannelSet();
    const bool monoOrStereo = mainOut == juce::AudioChannelSet::mono() || mainOut == juce::AudioChannelSet::stereo();
    if (!monoOrStereo || mainIn != mainOut)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto side = layouts.getChannelSet (true, 1);
        if (!side.isDisabled() && side != juce::AudioChannelSet::mono() && side != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvelProcessor();
}
