#pragma once

#include <juce_core/juce_core.h>

/** The help mode's texts for a control and the ids of the shortcut bindings its tip names.
    The control's owner assigns them after construction. */
class KX_HelpProvider
{
public:
    virtual ~KX_HelpProvider() = default;

    /** The tip's heading; empty means the control has no tip. */
    juce::String helpTitle;
    /** The tip's body, in the help mode's small markup. */
    juce::String helpText;
    /** The binding named first: the decrementing key of a pair, or a toggle's only key. */
    juce::String shortcutId1;
    /** The incrementing key of a pair; empty otherwise. */
    juce::String shortcutId2;
};
