#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The theme name shared by every open editor of the process. Editors hold it through a
    juce::SharedResourcePointer and make their own theme value refer to `value`, so a theme
    picked in one editor reaches all of them. Created by the first editor that asks ("Classic"),
    destroyed with the last holder. Message thread only. */
class OrvelSharedTheme
{
public:
    OrvelSharedTheme() : value (juce::var ("Classic")) {}

    juce::Value value;

    JUCE_DECLARE_NON_COPYABLE (OrvelSharedTheme)
};
