#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Calls visit with each attribute of element, in order, until it returns false. JUCE reaches
    an attribute by index only, walking the list from its start each time, so a loop over the
    indices takes time that grows with the square of their number; this walks them once. Any
    thread; allocates a copy of element. */
void forEachAttribute (const juce::XmlElement& element,
                       const std::function<bool (const juce::String& name, const juce::String& value)>& visit);
