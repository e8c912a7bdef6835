// Two of Orvel's editors open in one long-running host, and the user goes round and round: the
// gear, the Local Data section, Export Zip, Cancel in the chooser, the settings' close cross; now
// and then the host closes the editor while its settings are open and opens it again. Every click
// is the X server's own, and every one is acted on when it comes (also before the window's first
// paint), with no pointer motion after it to wake the editor; after the last round the process
// holds as many windows (hidden ones too), threads and descriptors as after the first. And a busy
// process that reads the user's moves onto the settings' cross together with the press there
// closes the settings, as a quiet one does. A click that is not acted on is told with the round's
// clicks, the windows, what the X server handed to which window and a picture of the screen.

#include "ChildExit.h"
#include "FileChoosers.h"
#include "HostKit.h"
#include "HostedEditor.h"
#include "OrvelMenus.h"
#include "PointerEventLog.h"
#include "PrivateDisplay.h"
#include "ServerInput.h"

#include <gtest/gtest.h>

#include <array>

using namespace orvel::host;
using namespace orvel::test;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);

/** How many rounds one run goes (about half a second each); every tenth closes the editor with its
    settings open. */
constexpr int rounds = 300;
constexpr int reopenEvery = 10;

/** Where the host puts each editor on the screen. */
const std::array<juce::Point<int>, 2> editorAt{juce::Point<int> (0, 0), juce::Point<int> (0, 560)};

/** What the process holds that a round could leave behind. */
struct Holdings
{
    int windows = 0;
    int threads = 0;
    int descriptors = 0;

    bool operator== (const Holdings& o) const
    {
        return windows == o.windows && threads == o.threads && descriptors == o.descriptors;
    }
    juce::String toString() const
    {
        return juce::String (windows) + " windows, " + juce::String (threads) + " threads, " +
               juce::String (descriptors) + " descriptors";
    }
};

int entriesIn (const char* folder)
{
    return juce::File (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

Holdings holdings()
{
    return {HostedEditor::countTopLevelWindows (false), entriesIn ("/proc/self/task"), entriesIn ("/proc/self/fd")};
}

/** The Cancel button of JUCE's own chooser at `chooser` on the screen: left of OK, in the row
    along its foot. */
juce::Point<int> chooserCancel (juce::Rectangle<int> chooser)
{
    return {chooser.getRight() - 150, chooser.getBottom() - 28};
}

/** Waits for a window of this title; empty when none came. */
juce::Rectangle<int> awaitWindow (const juce::String& title)
{
    juce::Rectangle<int> found;
    HostedEditor::pumpUntil ([&] { return ! (found = HostedEditor::findTopLevelWindow (title)).isEmpty(); });
    return found;
}

bool awaitNoWindow (const juce::String& title)
{
    return HostedEditor::pumpUntil ([&] { return HostedEditor::findTopLevelWindow (title).isEmpty(); });
}

/** The clicks of one round and what the X server handed out meanwhile, so that a click that was
    not acted on can be told apart from one that did not reach what it was aimed at. */
class RoundLog
{
public:
    /** Why the clicks cannot be made or recorded here; empty when they can. */
    juce::String whatIsMissing() const
    {
        if (! input.isAvailable())
            return "no XTest";
        return events.isAvailable() ? juce::String() : "no RECORD extension";
    }

    /** The pointer, for moves that are no click. */
    ServerInput& pointer() noexcept { return input; }

    void start (int round)
    {
        current = round;
        clicks.clear();
        events.clear();
    }

    void click (const juce::String& what, juce::Point<int> at)
    {
        clicks.add (what + " at " + at.toString() + " on the screen");
        input.click (at);
    }

    void clickRightAfterMoving (const juce::String& what, juce::Point<int> at, int steps)
    {
        clicks.add (what + " at " + at.toString() + " on the screen, pressed with the " + juce::String (steps) +
                    " moves onto it before the process read them");
        input.clickRightAfterMoving (at, steps);
    }

    /** The round's clicks, the process's windows, the events handed out and a picture of the
        screen now, saved beside the test (its path in the text). */
    juce::String report() const
    {
        juce::String text;
        text << "\nclicks of this round:\n  " << clicks.joinIntoString ("\n  ");
        text << "\nthe process's windows now (top first):\n  "
             << HostedEditor::describeTopLevelWindows().replace ("\n", "\n  ");
        text << "\nwhat the X server handed out this round:\n  " << events.describe().replace ("\n", "\n  ");
        const auto picture = juce::File::getCurrentWorkingDirectory().getChildFile (
            "HostedEditorSettingsRounds-round-" + juce::String (current) + ".png");
        juce::String error;
        if (writePngFile (HostedEditor::captureScreen (HostedEditor::screenSize()), picture, error))
            text << "\nthe screen now: " << picture.getFullPathName();
        else
            text << "\nno picture of the screen: " << error;
        return text;
    }

private:
    ServerInput input;
    mutable PointerEventLog events;
    juce::StringArray clicks;
    int current = 0;
};

/** Opens an editor and puts it at its place at 100 %. */
std::unique_ptr<HostedEditor> openEditor (HostedModule& module, juce::Point<int> at, juce::String& error)
{
    auto editor = HostedEditor::open (module.processor(), error);
    if (editor == nullptr)
        return nullptr;
    if (editor->getBounds() != OrvelMenus::windowSize (0) && ! OrvelMenus::chooseScale (*editor, 0))
    {
        error = "the editor did not take 100 %";
        return nullptr;
    }
    editor->moveTo (at);
    return editor;
}

int goRound()
{
    PrivateDisplay display (1920, 1080);
    if (! display.isRunning())
        return ChildVerdict::stop ("no X server");
    // Exporting needs local data; a fresh home has none yet.
    juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quillon/global.conf")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quillon/>\n");

    juce::String error;
    std::array<std::unique_ptr<HostedModule>, 2> modules;
    std::array<std::unique_ptr<HostedEditor>, 2> editors;
    for (size_t i = 0; i < 2; ++i)
        if ((modules[i] = HostedModule::load (bundle, 48000.0, 256, error)) == nullptr ||
            (editors[i] = openEditor (*modules[i], editorAt[i], error)) == nullptr)
            return ChildVerdict::stop (error);

    RoundLog log;
    if (const auto missing = log.whatIsMissing(); missing.isNotEmpty())
        return ChildVerdict::stop (missing);

    Holdings afterFirst;
    for (int round = 0; round < rounds; ++round)
    {
        const auto i = (size_t) (round % 2);
        auto& editor = editors[i];
        const auto failed = [&] (const juce::String& what)
        {
            return ChildVerdict::stop ("round " + juce::String (round) + ", editor " + juce::String (i) + ": " + what +
                                       log.report());
        };
        log.start (round);

        const auto origin = editor->getScreenBounds().getTopLeft();
        log.click ("the gear", origin + OrvelMenus::settingsButtonCentre (editor->getBounds().getWidth(), 1.0f));
        const auto settings = awaitWindow ("Settings");
        if (settings.isEmpty())
            return failed ("the gear's click did not open the settings");

        log.click ("Local Data in the list", OrvelMenus::localDataSectionEntry (settings, 1.0f));
        log.click ("Export Zip", OrvelMenus::localDataButton (settings, 1.0f, true));
        const auto chooser = awaitWindow ("File to be exported");
        if (chooser.isEmpty())
            return failed ("the click on Export Zip opened no chooser");
        log.click ("the chooser's Cancel", chooserCancel (chooser));
        if (! awaitNoWindow ("File to be exported"))
            return failed ("the chooser's Cancel did not close it");

        if (round % reopenEvery == reopenEvery - 1)
        {
            editor.reset();
            if (! awaitNoWindow ("Settings"))
                return failed ("the settings stayed after the editor closed");
            if ((editor = openEditor (*modules[i], editorAt[i], error)) == nullptr)
                return failed (error);
        }
        else
        {
            log.click ("the settings' cross",
                       settings.getTopLeft() + OrvelMenus::dialogCloseCross (settings.getWidth()));
            if (! awaitNoWindow ("Settings"))
                return failed ("the settings' cross did not close them");
        }

        if (round == 0)
            afterFirst = holdings();
    }

    ChildVerdict verdict;
    const auto afterLast = holdings();
    verdict.check (afterLast == afterFirst,
                   "after the first round " + afterFirst.toString() + ", after the last " + afterLast.toString());
    editors = {};
    modules = {};
    return verdict.tell();
}

/** How many times the settings open and close with a move and press the process reads at once. */
constexpr int quickCloses = 5;

int closeRightAfterMoving()
{
    PrivateDisplay display (1920, 1080);
    if (! display.isRunning())
        return ChildVerdict::stop ("no X server");
    juce::String error;
    auto module = HostedModule::load (bundle, 48000.0, 256, error);
    auto editor = module != nullptr ? openEditor (*module, editorAt[0], error) : nullptr;
    if (editor == nullptr)
        return ChildVerdict::stop (error);
    RoundLog log;
    if (const auto missing = log.whatIsMissing(); missing.isNotEmpty())
        return ChildVerdict::stop (missing);

    for (int attempt = 0; attempt < quickCloses; ++attempt)
    {
        log.start (attempt);
        const auto failed = [&] (const juce::String& what)
        { return ChildVerdict::stop ("attempt " + juce::String (attempt) + ": " + what + log.report()); };
        log.click ("the gear", editor->getScreenBounds().getTopLeft() +
                                   OrvelMenus::settingsButtonCentre (editor->getBounds().getWidth(), 1.0f));
        const auto settings = awaitWindow ("Settings");
        if (settings.isEmpty())
            return failed ("the gear's click did not open the settings");
        // The pointer rests on the title bar left of the cross for a hand's pause, while the
        // editor's timers run; then it goes onto the cross and presses.
        const auto cross = settings.getTopLeft() + OrvelMenus::dialogCloseCross (settings.getWidth());
        log.pointer().moveTo (cross - juce::Point<int> (60, 0));
        HostedEditor::pump (200);
        log.clickRightAfterMoving ("the settings' cross", cross, 6);
        if (! awaitNoWindow ("Settings"))
            return failed ("the settings' cross did not close them");
    }
    editor.reset();
    module.reset();
    return ChildVerdict().tell();
}
} // namespace

TEST (HostedEditorSettingsRounds, EveryClickIsTakenWhenItComesAndNothingAccumulatesOverTheRounds)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << notJucesOwnChooser;
    EXPECT_EXIT (exitDeathTestChild (goRound()), testing::ExitedWithCode (0), "clean");
}

TEST (HostedEditorSettingsRounds, TheCrossTakesAPressThatComesWithTheMovesOntoIt)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (closeRightAfterMoving()), testing::ExitedWithCode (0), "clean");
}
