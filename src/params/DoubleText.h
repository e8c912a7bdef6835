#pragma once

#include <juce_core/juce_core.h>

#include <charconv>

/** The shortest text that reads back to exactly the same double (XML attributes of the
    stored states and presets must reload bit for bit). */
inline juce::String doubleToText (double value)
{
    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}
