#pragma once

#include <juce_graphics/juce_graphics.h>

/** A rectangle of the older hover help, in overlay coordinates, with the key its help is
    looked up by. */
struct HelpArea
{
    juce::Rectangle<int> bounds;
    juce::String unused;
    juce::String key;
    /** -1 automatic, 0 below, 1 left, 2 above, 3 right, 4 below the target's centre. */
    int side = -1;
    int spare = -1;
};
