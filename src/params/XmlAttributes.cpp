#include "params/XmlAttributes.h"

void forEachAttribute (const juce::XmlElement& element,
                       const std::function<bool (const juce::String& name, const juce::String& value)>& visit)
{
    // The first attribute is reached at once, and removing it by its name finds it first: taking
    // each one off the front of a copy walks the list once.
    juce::XmlElement rest (element);
    for (;;)
    {
        const auto name = rest.getAttributeName (0);
        if (name.isEmpty()) // no attribute has an empty name
            return;
        if (! visit (name, rest.getAttributeValue (0)))
            return;
        rest.removeAttribute (name);
    }
}
