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
    // Written beside the file and moved over it only when complete: a write cut short (a full
    // disk) leaves no broken picture behind, and one taken earlier in the same second as it was.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), streamBufferBytes);
        juce::PNGImageFormat png;
        if (out.failedToOpen() || ! png.writeImageToStream (image, out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
