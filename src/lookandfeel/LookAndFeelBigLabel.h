#pragma once

#include "lookandfeel/ScalableLookAndFeel.h"

/** A large bold embossed title. Keeps JUCE's own colours for everything else. Message thread. */
class LookAndFeelBigLabel : public juce::ScalableLookAndFeel
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
