#include "editor/EditorScreenshot.h"

namespace
{
constexpr size_t streamBufferBytes = 32768;
}

juce::String EditorScreenshot::fileNameFor (const juce::Time& when)
{
    return "Orvel_screenshot_" + when.formatted ("%Y-%m-%d_%H-%M-%S") + ".png";
}

juce::File EditorScreenshot::save (juce::Component& component, const juce::File& folder, const juce::Time& when)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile (fileNameFor (when));
    return writePng (image, file) ? file : juce::File();
}

bool EditorScreenshot::writePng (const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream out (file, streamBufferBytes);
    // The stream opens an existing file at its end; a picture taken twice in one second must
    // replace the first, not follow it.
    if (out.failedToOpen() || ! out.setPosition (0) || out.truncate().failed())
        return false;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, out))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}
