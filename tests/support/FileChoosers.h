#pragma once

// File choosers as tests meet them: JUCE's own dialog box on the desktop, or a stand-in for the
// desktop's zenity.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

namespace orvel::test
{
/** The file chooser dialog box of JUCE's own on the desktop, or null. Message thread. */
inline juce::FileChooserDialogBox* findChooserBox()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}

/** The first component of type T inside c, depth first, that `matches` (any, without), or null. */
template <typename T> T* findInside (juce::Component& c, const std::function<bool (T&)>& matches = {})
{
    for (auto* child : c.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child); found != nullptr && (! matches || matches (*found)))
            return found;
        if (auto* found = findInside<T> (*child, matches))
            return found;
    }
    return nullptr;
}

/** The first text button inside c with that text, or null. */
inline juce::TextButton* buttonNamed (juce::Component& c, const juce::String& text)
{
    return findInside<juce::TextButton> (c, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
}

/** Types a file name into JUCE's file chooser dialog box and presses its button of that text. */
inline void answerChooserBox (juce::FileChooserDialogBox& box, const juce::String& fileName,
                              const juce::String& buttonText)
{
    auto* browser = findInside<juce::FileBrowserComponent> (box);
    ASSERT_NE (browser, nullptr);
    browser->setFileName (fileName);
    auto* button = buttonNamed (box, buttonText);
    ASSERT_NE (button, nullptr) << buttonText;
    button->triggerClick();
}

/** A stand-in for zenity first on PATH, so that a file chooser made afterwards in this process
    runs it as its desktop dialog (JUCE decides once per process whether there is one: make this
    before the process's first file chooser, as in a death test's own process). The stand-in
    notes its process id, its arguments and its working folder beside itself; then it prints the
    answer given with answerWith() and ends, as zenity does when a file is chosen, or, with no
    answer given, waits until it is killed. */
class StubZenity
{
public:
    StubZenity()
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("zenity");
        const auto beside = [this] (const char* name)
        { return "'" + folder.getChildFile (name).getFullPathName() + "'"; };
        const juce::StringArray lines{"#!/bin/sh",
                                      "echo $$ > " + beside ("pid"),
                                      "pwd -P > " + beside ("cwd"),
                                      "printf '%s\\n' \"$@\" > " + beside ("args"),
                                      "if [ -f " + beside ("answer") + " ]; then cat " + beside ("answer") +
                                          "; exit 0; fi",
                                      "exec sleep 3600"};
        script.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n");
        script.setExecutePermission (true);
        if (const char* path = std::getenv ("PATH"))
            previousPath = path;
        setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~StubZenity()
    {
        end();
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** From now on the stand-in prints these bytes and a line break, and ends. */
    void answerWith (const std::string& bytes) const
    {
        const auto line = bytes + "\n";
        folder.getChildFile ("answer").replaceWithData (line.data(), line.size());
    }

    /** The arguments of its last start, one a line, as bytes; its working folder then, as the
        bytes of the path. Both are gone once read, so a start that did not happen is seen. */
    std::string takeArguments() const { return take ("args"); }
    std::string takeWorkingFolder() const { return take ("cwd"); }

    /** The stand-in's process id once it has started, else 0. */
    int pid() const { return pidFile().loadFileAsString().trim().getIntValue(); }

    /** Whether it has started and not ended. A process that has ended but that its parent has
        not waited for yet (a zombie) has ended. */
    bool isRunning() const
    {
        const int p = pid();
        if (p <= 0)
            return false;
        const auto stat = juce::File ("/proc/" + juce::String (p) + "/stat").loadFileAsString();
        const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart();
        return state.isNotEmpty() && state[0] != 'Z' && state[0] != 'X';
    }

    /** Kills it if it still runs. */
    void end() const
    {
        if (isRunning())
            ::kill (pid(), SIGKILL);
    }

private:
    juce::File pidFile() const { return folder.getChildFile ("pid"); }

    std::string take (const char* name) const
    {
        juce::MemoryBlock bytes;
        const auto f = folder.getChildFile (name);
        f.loadFileAsData (bytes);
        f.deleteFile();
        return bytes.isEmpty() ? std::string()
                               : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    const juce::File folder = juce::File::createTempFile ("zenity-stub");
    juce::String previousPath;
};
/** A Local Data chooser left open when the host quits: which one, and what shows it. */
struct ChooserAtQuit
{
    bool exporting;
    /** A stand-in zenity as the desktop's file dialog, else JUCE's own dialog box. */
    bool zenity;
};

/** Both choosers, each with both kinds of dialog, as test parameters. */
inline auto everyChooserAtQuit()
{
    return testing::Values (ChooserAtQuit{true, false}, ChooserAtQuit{false, false}, ChooserAtQuit{true, true},
                            ChooserAtQuit{false, true});
}

inline std::string describe (const ChooserAtQuit& c)
{
    return std::string (c.exporting ? "Export" : "Import") + (c.zenity ? "WithZenity" : "WithJuceDialogBox");
}

inline void PrintTo (const ChooserAtQuit& c, std::ostream* os)
{
    *os << describe (c);
}

inline std::string nameOf (const testing::TestParamInfo<ChooserAtQuit>& info)
{
    return describe (info.param);
}
} // namespace orvel::test
