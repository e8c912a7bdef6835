/*
 * Adapts one entry of the processor's parameter manager to the host's parameter interface: each
 * object keeps an index and forwards name, label, step count, flags and text conversion to that
 * Parameter. Host values are translated between DAW and store normalisation through the uber
 * parameter store. A host write that cannot take the store's lock off the message thread is parked
 * in an atomic and the processor's hostValuesParked flag is set; applyParkedValue later delivers
 * it. NaN in the parked slot means nothing is waiting.
 */
#include "processor/QuillonAudioProcessor.h"

#include <cmath>

// Dereferences the pointer at index without a check, so index must be within the processor's
// parameter list.
Parameter& QuillonAudioProcessor::QuillonAudioProcessorParameter::parameter() const
{
    return *processor->getParamManager()[index];
}

float QuillonAudioProcessor::QuillonAudioProcessorParameter::getValue() const
{
    // While a value is parked the host reads back what it wrote, not the older value still in the
    // store.
    const float kept = parked.load();
    const float v = std::isnan (kept) ? parameter().getNormalizedValue() : kept;
    // The bypass parameter reads as strictly 0 or 1: any nonzero value, such as 0.3, reports 1.
    if (processor->getBypassParameter() == this)
        return v != 0.0f ? 1.0f : 0.0f;
    return v;
}

void QuillonAudioProcessor::QuillonAudioProcessorParameter::setValue (float newValue)
{
    auto& store = processor->getUberParamManager();
    // A try-lock, so this call never waits for another holder of the store.
    const juce::GenericScopedTryLock<juce::CriticalSection> tryLock (store.getLock());
    // On the message thread the write goes ahead even when the lock was not taken.
    if (tryLock.isLocked() || juce::MessageManager::existsAndIsCurrentThread())
    {
        // Cleared first so an older parked value cannot later overwrite this newer direct write
        // when applyParkedValue runs.
        parked = std::numeric_limits<float>::quiet_NaN();
        store.setParameterFromHost (index, store.translateNormalizedValueFromDAW (index, newValue));
        return;
    }
    // Automation arrives on the host's audio thread, which must not wait for a message-thread
    // operation (a preset write) holding the store.
    parked = newValue;
    processor->hostValuesParked = true;
}

void QuillonAudioProcessor::QuillonAudioProcessorParameter::applyParkedValue()
{
    // Taking and clearing in one atomic step means a value parked after this point stays for the
    // next call instead of being lost or applied twice.
    const float kept = parked.exchange (std::numeric_limits<float>::quiet_NaN());
    if (std::isnan (kept))
        return;
    auto& store = processor->getUberParamManager();
    store.setParameterFromHost (index, store.translateNormalizedValueFromDAW (index, kept));
}

float QuillonAudioProcessor::QuillonAudioProcessorParameter::getDefaultValue() const
{
    const auto& p = parameter();
    // The default is kept in logical units and converted here to the 0..1 range the host expects.
    return p.logicalToNormalized (p.getDefaultValue());
}

juce::String QuillonAudioProcessor::QuillonAudioProcessorParameter::getName (int) const
{
    return parameter().getName();
}

juce::String QuillonAudioProcessor::QuillonAudioProcessorParameter::getLabel() const
{
    return parameter().getLabel();
}

bool QuillonAudioProcessor::QuillonAudioProcessorParameter::isDiscrete() const
{
    // A step count of 0 marks a continuous parameter.
    return parameter().getStepsCount() != 0;
}

bool QuillonAudioProcessor::QuillonAudioProcessorParameter::isBoolean() const
{
    return parameter().getStepsCount() == 2;
}

int QuillonAudioProcessor::QuillonAudioProcessorParameter::getNumSteps() const
{
    // Continuous parameters report JUCE's default step count.
    return isDiscrete() ? parameter().getStepsCount() : juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String QuillonAudioProcessor::QuillonAudioProcessorParameter::getText (float normalisedValue, int) const
{
    const auto& store = processor->getUberParamManager();
    // The host's value is translated into the store's normalisation before the Parameter formats
    // it.
    return parameter().normalizedToText (store.translateNormalizedValueFromDAW (index, normalisedValue));
}

float QuillonAudioProcessor::QuillonAudioProcessorParameter::getValueForText (const juce::String& text) const
{
    const auto& store = processor->getUberParamManager();
    float value = 0.0f;
    if (parameter().textToNormalized (text, value))
        return store.translateNormalizedValueToDAW (index, value);
    return getValue();
}

bool QuillonAudioProcessor::QuillonAudioProcessorParameter::isOrientationInverted() const
{
    return (parameter().getFlags() & Parameter::inverted) != 0;
}

bool QuillonAudioProcessor::QuillonAudioProcessorParameter::isAutomatable() const
{
    return (parameter().getFlags() & Parameter::notAutomatable) == 0;
}

bool QuillonAudioProcessor::QuillonAudioProcessorParameter::isMetaParameter() const
{
    return (parameter().getFlags() & Parameter::metaParameter) != 0;
}

juce::String QuillonAudioProcessor::QuillonAudioProcessorParameter::getCurrentValueAsText() const
{
    return parameter().getValueText();
}

juce::StringArray QuillonAudioProcessor::QuillonAudioProcessorParameter::getAllValueStrings() const
{
    const auto& p = parameter();
    juce::StringArray texts;
    // Only discrete parameters list texts, one per integer from min to max inclusive: min 0 and
    // max 2 give three strings; a continuous one gives an empty array.
    if (p.getStepsCount() != 0)
        for (int i = p.getMinValueInt(); i <= p.getMaxValueInt(); ++i)
            texts.add (p.logicalToText (i));
    return texts;
}
