#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A file chooser held by the object that opened it. At most one is open at a time; it closes,
    without answering, when its holder goes or a new one takes its place: JUCE's own dialog box
    leaves the screen with any question it has open, a zenity or kdialog process is ended. So an
    answer never reaches an object that has gone, and no chooser or question of one is left open
    when the editor closes or JUCE shuts down with the last instance. Message thread only. */
class OwnedFileChooser
{
public:
    /** A chooser's answer: the file picked, none on cancel, or none with `unnamed` set when the
        desktop's dialog answered without naming the place picked (zenity prints no path that
        is not valid UTF-8), which must not pass for a cancel: the user picked something. None
        with `failed` set when the desktop's dialog did not start or ended with an error, which
        must not pass for a cancel either: the user never had the chance to pick. */
    struct Answer
    {
        juce::File file;
        bool unnamed = false;
        bool failed = false;
    };
    using Chosen = std::function<void (const Answer&)>;

    OwnedFileChooser() = default;
    /** Closes an open chooser without answering. */
    ~OwnedFileChooser();

    /** Asks for one file matching `pattern` (as "*.zip"), starting in `folder` (or, when that is
        not there, the nearest folder above it that is), with no name filled in: a file to write
        (with a question before an existing one is replaced) when saving, else one to read. One
        still open is closed first without answering. `chosen` gets the answer; it is not called
        for a chooser that was closed. */
    void open (const juce::String& title, const juce::File& folder, const juce::String& pattern, bool saving,
               Chosen chosen);

    /** Closes an open chooser without answering; nothing when none is open. */
    void close();

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (OwnedFileChooser)
};
