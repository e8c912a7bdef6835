#pragma once

// The maker's settings files as they are on disk, for tests that check what was written.

#include "params/ParamList.h"

#include <juce_core/juce_core.h>

namespace orvel::test
{
inline juce::File settingsFolder()
{
    return juce::File (ParamList::getConfigFileFullPath (""));
}

/** The text of a shared setting as "global.conf" holds it on disk ("<missing>" without one). */
inline juce::String globalConfOnDisk (const juce::String& name)
{
    auto root = juce::parseXML (settingsFolder().getChildFile ("global.conf"));
    if (root == nullptr || root->getChildByName (name) == nullptr)
        return "<missing>";
    return root->getChildByName (name)->getAllSubText();
}

/** A product setting as "Orvel.conf" holds it on disk ("<missing>" without one). */
inline juce::String productConfOnDisk (const juce::String& section, const juce::String& key)
{
    auto root = juce::parseXML (settingsFolder().getChildFile ("Orvel.conf"));
    if (root == nullptr || root->getChildByName (section) == nullptr ||
        ! root->getChildByName (section)->hasAttribute (key))
        return "<missing>";
    return root->getChildByName (section)->getStringAttribute (key);
}
} // namespace orvel::test
