#include "editor/OwnedFileChooser.h"

namespace
{
/** No result is a cancel, unless the desktop's dialog failed; a result that is no local file is an
    answer that names no file. */
OwnedFileChooser::Answer answerOf (const juce::FileChooser& fc)
{
    const auto& results = fc.getURLResults();
    if (results.isEmpty())
        return {{}, false, fc.hasDialogFailed()};
    if (! results.getFirst().isLocalFile())
        return {{}, true};
    return {results.getFirst().getLocalFile()};
}

/** The folder itself when it exists, else the nearest one above it that does: a chooser given a
    place that is not there starts beside it with its name as the file's (a save then writes a file
    named "Desktop" where the desktop folder belongs). */
juce::File nearestFolder (juce::File folder)
{
    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    return folder;
}
} // namespace

OwnedFileChooser::~OwnedFileChooser()
{
    close();
}

void OwnedFileChooser::open (const juce::String& title, const juce::File& folder, const juce::String& pattern,
                             bool saving, Chosen chosen)
{
    close();
    chooser = std::make_unique<juce::FileChooser> (title, nearestFolder (folder), pattern, true);
    const int flags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                   juce::FileBrowserComponent::warnAboutOverwriting
                             : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The answer holds nothing of the chooser: the chooser lives exactly as long as this holds it.
    chooser->launchAsync (flags,
                          [chosen = std::move (chosen)] (const juce::FileChooser& fc) { chosen (answerOf (fc)); });
}

void OwnedFileChooser::close()
{
    // A FileChooser destroyed while open drops its answer, takes its own dialog box off the screen
    // with the question the box has open, and kills the process of a native one.
    chooser.reset();
}
