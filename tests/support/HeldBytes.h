#pragma once

// Texts and paths as the bytes they hold, whatever those decode to: the tests of names that are
// not valid UTF-8 make them from the bytes, never from decoded characters.

#include <juce_core/juce_core.h>

#include <string>

namespace orvel::test
{
/** A String holding exactly these bytes. */
inline juce::String heldBytes (const std::string& bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

/** The file at these bytes. */
inline juce::File fileAt (const std::string& path)
{
    return juce::File (heldBytes (path));
}
} // namespace orvel::test
