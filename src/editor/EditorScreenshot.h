#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's "Save Screenshot to Desktop": a picture of a component at scale 1.0 as a PNG
    file named after the moment it was taken. Message thread. */
class EditorScreenshot
{
public:
    /** "Orvel_screenshot_YYYY-MM-DD_HH-MM-SS.png" for a local time. */
    static juce::String fileNameFor (const juce::Time& when);

    /** Paints the whole component into an image at scale 1.0 and writes it into `folder` under
        the name for `when`. Returns the file written, or a default file when it could not be
        written (nothing is reported to the user either way). */
    static juce::File save (juce::Component& component, const juce::File& folder, const juce::Time& when);

    /** Writes an image as PNG, replacing the file once the whole picture is written. False when
        it could not be written; the file is then left as it was. */
    static bool writePng (const juce::Image& image, const juce::File& file);
};
