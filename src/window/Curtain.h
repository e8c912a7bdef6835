#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The black cover over a freshly opened editor, so its first layout and drawing happen out of
    sight; the editor's tick fades it to half at the third tick and removes it at the fourth.
    The mouse passes through it to the controls beneath. Message thread. */
class Curtain : public juce::Component
{
public:
    Curtain();

    void paint (juce::Graphics& g) override;
    void resized() override {}
};
