#pragma once

// File choosers as tests meet them: JUCE's own dialog box on the desktop, or a stand-in for the
// desktop's zenity or kdialog.

#include "ProcessStates.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "WaitLimit.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

/** A stand-in for the desktop's file dialog, zenity or kdialog, first on PATH, so that a file
    chooser made afterwards in this process runs it (JUCE decides once per process whether there
    is a desktop dialog: make this before the process's first file chooser, as in a death test's
    own process). The stand-in keeps its process id, arguments, working folder and environment
    beside itself; then it prints the answer given with answerWith() or pick() and ends, as the
    dialog does when a file is picked, or ends as endWithoutAnswer() says, or, with no answer
    given, waits until it is killed. What it leaves holding on (a --version run that does not end,
    a helper holding a pipe) holds for half as long again as the limit of a wait, unless ended
    sooner: so a host that waited for it shows as an answer that came only once it had ended. */
class StandInDialog
{
public:
    explicit StandInDialog (const char* program = "zenity") : programName (program)
    {
        folder.createDirectory();
        const auto copy = this->program();
        juce::File (ORVEL_CHOOSER_STAND_IN).copyFileTo (copy);
        copy.setExecutePermission (true);
        put ("holds-ms", std::to_string (host::waitLimitMs() * 3 / 2));
        if (const char* path = std::getenv ("PATH"))
            previousPath = path;
        setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
        // In a KDE session JUCE runs kdialog where there is one, whichever dialog stands in.
        if (juce::String (program) == "zenity")
            unsetenv ("KDE_FULL_SESSION");
    }

    ~StandInDialog()
    {
        end();
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** The stand-in's program file, named as the dialog it stands in for. */
    juce::File program() const { return folder.getChildFile (programName); }

    /** From now on the stand-in prints these bytes and a line break (or, cut short, none), and
        ends. */
    void answerWith (const std::string& bytes, bool lineBreak = true) const
    {
        clearAnswer();
        put ("printed", lineBreak ? bytes + "\n" : bytes);
    }

    /** From now on the stand-in prints this path as zenity of its version prints the path picked,
        in the locale and file name encoding it was started with, and ends. */
    void pick (const std::string& path) const
    {
        clearAnswer();
        put ("picked", path);
    }

    /** From now on the stand-in prints nothing and ends so: "exit N" (as a dialog that could not
        start, or failed) or "killed" (dies of SIGKILL). */
    void endWithoutAnswer (const std::string& ending) const
    {
        clearAnswer();
        endAs (ending);
    }

    /** From now on, once it has printed the answer given, the stand-in ends so, rather than as a
        dialog does on a pick: "exit N", "killed", or "passes on after N" (exits with 0 at once,
        leaving a helper holding its output, as a wrapper filtering the dialog's output, which
        prints the answer N ms later and holds on). Given again with each answer. */
    void endAs (const std::string& ending) const { put ("dialog-ends", ending); }

    /** From now on, once it has printed its answer, it exits leaving a helper (a process of its
        own) holding its standard output. */
    void leaveHelperAfterAnswer() const { put ("answer-leaves-helper", "yes"); }

    /** From now on a path picked is printed as zenity 4 prints it, its own bytes, whatever it
        answers to --version. */
    void printPicksAsZenity4() const { put ("prints-as-zenity-4", "yes"); }

    /** Holds back its answer until released (for the hold at the most). */
    void holdAnswer (bool held) const
    {
        if (held)
            put ("hold-answer", "held");
        else
            folder.getChildFile ("hold-answer").deleteFile();
    }

    /** What it answers to --version, as "3.44.0" (that when none is set). */
    void setVersion (const std::string& version) const { put ("version", version + "\n"); }

    /** --version prints these bytes as they are, then ends so: "exit N", "killed" (dies of
        SIGKILL), "holds" (does not end until killed), "helper" (exits with 0, leaving a helper
        holding its standard output). */
    void answerVersion (const std::string& printed, const std::string& ending) const
    {
        put ("version", printed);
        put ("version-ends", ending);
    }

    /** The process ids of its --version runs, and of the helpers it left, in the order they
        started. */
    std::vector<int> versionRuns() const { return pidsIn ("version-runs"); }
    std::vector<int> helpers() const { return pidsIn ("helpers"); }

    /** Whether the process of that id, one of its runs or helpers, held on its whole time. */
    bool heldOut (int pid) const
    {
        const auto held = pidsIn ("held-out");
        return std::find (held.begin(), held.end(), pid) != held.end();
    }

    /** Holds back its answer to --version until released (a minute at the most). */
    void holdVersion (bool held) const
    {
        if (held)
            put ("hold-version", "held");
        else
            folder.getChildFile ("hold-version").deleteFile();
    }

    /** Whether it has answered --version since it was made. */
    bool hasAnsweredVersion() const { return folder.getChildFile ("version-answered").exists(); }

    /** The arguments of its last start, one a line, as bytes; its working folder then, as the
        bytes of the path; its environment then, one variable a line. Each is gone once read, so
        a start that did not happen is seen. */
    std::string takeArguments() const { return take ("args"); }
    std::string takeWorkingFolder() const { return take ("cwd"); }
    std::string takeEnvironment() const { return take ("environ"); }

    /** The stand-in's process id once it has started, else 0. */
    int pid() const { return folder.getChildFile ("pid").loadFileAsString().trim().getIntValue(); }

    /** Whether it has started and not ended. A process that has ended but that its parent has
        not waited for yet (a defunct one) has ended. */
    bool isRunning() const { return isRunning (pid()); }

    /** Whether the process of that id runs: it is there and not defunct. */
    static bool isRunning (int pid)
    {
        const auto state = stateOf (pid);
        return state != 0 && state != 'Z' && state != 'X';
    }

    /** Whether the process of that id has ended and its parent has not waited for it. */
    static bool isDefunct (int pid) { return stateOf (pid) == 'Z'; }

    /** Whether there is a process of that id at all, defunct or not. */
    static bool isThere (int pid) { return stateOf (pid) != 0; }

    /** Kills it, its --version runs and the helpers it left, each that still runs. */
    void end() const
    {
        auto pids = versionRuns();
        for (const int helper : helpers())
            pids.push_back (helper);
        pids.push_back (pid());
        for (const int p : pids)
            if (isRunning (p))
                ::kill (p, SIGKILL);
    }

private:
    /** The state letter of the process of that id, 0 when there is none. */
    static char stateOf (int pid) { return statusOf (pid).state; }

    void clearAnswer() const
    {
        for (const auto* answer : {"printed", "picked", "dialog-ends"})
            folder.getChildFile (answer).deleteFile();
    }

    std::vector<int> pidsIn (const char* name) const
    {
        juce::StringArray lines;
        lines.addLines (folder.getChildFile (name).loadFileAsString());
        std::vector<int> pids;
        for (const auto& line : lines)
            if (line.getIntValue() > 0)
                pids.push_back (line.getIntValue());
        return pids;
    }

    void put (const char* name, const std::string& bytes) const
    {
        const auto f = folder.getChildFile (name);
        // JUCE removes a file that is to hold no bytes.
        f.deleteFile();
        if (bytes.empty())
            f.create();
        else
            f.replaceWithData (bytes.data(), bytes.size());
    }

    std::string take (const char* name) const
    {
        juce::MemoryBlock bytes;
        const auto f = folder.getChildFile (name);
        f.loadFileAsData (bytes);
        f.deleteFile();
        return bytes.isEmpty() ? std::string()
                               : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    const juce::String programName;
    const juce::File folder = juce::File::createTempFile ("dialog-stand-in");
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

/** Why JUCE's own file chooser cannot be met where zenity or kdialog is installed. */
inline const char* const notJucesOwnChooser = "zenity or kdialog is installed: the file choosers are not JUCE's own";

/** Why a chooser of this kind cannot be met on this machine, or "" when it can: where zenity or
    kdialog is installed, the file chooser is not JUCE's own dialog box. */
inline std::string whyNotHere (const ChooserAtQuit& c)
{
    return ! c.zenity && juce::FileChooser::isPlatformDialogAvailable() ? notJucesOwnChooser : "";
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
