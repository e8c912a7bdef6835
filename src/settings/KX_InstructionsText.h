#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A word-wrapped text with a small markup: a line starting with "### " is a heading, spans
    between "**" markers are bold (an unmatched marker shows as it stands). The owner writes the
    fields and repaints. Message thread only. */
class KX_InstructionsText : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    /** The text with the markup applied: markers removed, fonts set, word wrap by word. */
    juce::AttributedString createAttributedString() const;

    juce::String text;
    juce::Font regularFont{13.0f};
    juce::Font boldFont{13.0f, juce::Font::bold};
    juce::Font headingFont{15.0f, juce::Font::bold};
    juce::Colour colour = juce::Colours::white;
};
