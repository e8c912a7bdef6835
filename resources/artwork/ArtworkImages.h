#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

/** The pictures of the embedded-files table that are pixels rather than vectors, drawn in code
    so that nothing opaque is kept in the repository. Deterministic: the noise uses a fixed seed. */
class ArtworkImages
{
public:
    /** File name ("Knob_Noise.png") to picture. */
    static std::map<juce::String, juce::Image> drawAll();

    static juce::Image metallicHighlight(); // 200 x 200
    static juce::Image noise();             // 800 x 800
    static juce::Image softMask();          // 50 x 50
    static juce::Image companyLogo();       // 36 x 36
};
