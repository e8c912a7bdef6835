#pragma once

// File choosers as tests meet them: JUCE's own dialog box on the desktop, or a stand-in for the
// desktop's zenity.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <cstdlib>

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

/** The first component of type T inside c, depth first, or null. */
template <typename T> T* findInside (juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* found = findInside<T> (*child))
            return found;
    }
    return nullptr;
}

/** A stand-in for zenity first on PATH, so that a file chooser made afterwards in this process
    runs it as its desktop dialog (JUCE decides once per process whether there is one: make this
    before the process's first file chooser, as in a death test's own process). The stand-in
    notes its process id beside itself, then waits until it is killed. */
class StubZenity
{
public:
    /** With an `answer`, the stand-in prints it and ends at once, as zenity does when that file is
        chosen. */
    explicit StubZenity (const juce::File& answer = {})
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("zenity");
        const juce::String then =
            answer == juce::File() ? "exec sleep 3600\n" : "echo '" + answer.getFullPathName() + "'\n";
        script.replaceWithText ("#!/bin/sh\necho $$ > '" + pidFile().getFullPathName() + "'\n" + then, false, false,
                                "\n");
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
