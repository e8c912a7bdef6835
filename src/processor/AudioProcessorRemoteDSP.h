#pragma once

#include "processor/RemoteDSPBackend.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The root of the data channel: what an editor may ask of a signal path, local or remote.
    The defaults describe a signal path with no meters and plain number texts. */
class AudioProcessorRemoteDSP
{
public:
    virtual ~AudioProcessorRemoteDSP() = default;

    virtual unsigned long getRemoteDSPMaxSize() const { return 0; }
    virtual void setRemoteDSPBackend (RemoteDSPBackend*) {}
    virtual int getOutputMetersCount() const { return 0; }
    virtual juce::String getOutputMeterName (unsigned) { return {}; }
    virtual float getOutputMeterValue (unsigned, bool& valid)
    {
        valid = false;
        return 0.0f;
    }
    virtual void queryOutputMetersFromRemoteDSP() {}
    virtual bool processRemoteDSPRequest (unsigned&, juce::var&) { return false; }

    virtual juce::String getParameterTextForValue (int, float value) { return juce::String (value); }

    /** Reads a number text into `value`. False, with `value` untouched, when the text is not a
        finite number. */
    virtual bool getParameterValueForText (int id, const juce::String& text, float& value);

    virtual int getParamIdFromComponent (juce::Component&) const { return -1; }
    virtual juce::Component* getComponentFromParamId (int) const { return nullptr; }
};
