#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** JUCE's V4 style plus the owner's UI scale, which the subclasses multiply into every size, offset,
    corner radius and font height they draw. Message thread. */
class ScalableLookAndFeel : public LookAndFeel_V4
{
public:
    /** Written by the owner when its UI scale changes; the next paint or layout picks it up. */
    float scale = 1.0f;
};

} // namespace juce
