// A host on the host kit, with no window manager, shows Orvel's editor in its window, and the
// user points and clicks as soon as it shows: the X server hands those events to the editor's
// own window inside the host's, and they must reach the editor from the first, the pointer over
// a knob showing its value and a click on the gear opening the settings; also when the host moves
// its window right after opening it, which moves the editor's window with it untold. Each run is
// a process of its own with a display of its own, as each start of a host is: this must hold
// every time, not now and then.

#include "ChildExit.h"
#include "HostedEditor.h"
#include "ModuleEditor.h"
#include "OrvelMenus.h"
#include "PrivateDisplay.h"
#include "ServerInput.h"

#include <gtest/gtest.h>

using namespace orvel::host;
using namespace orvel::test;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);

// At 100 %: the Tilt knob's centre in the editor, and the value box that shows below it while the
// pointer is over it. The gear shows no hover of its own, so the knob tells that the pointer
// reached the editor.
const juce::Point<int> tiltKnob (236, 106);
const juce::Rectangle<int> tiltValueBox (213, 143, 46, 14);

/** Whether the value box shows: its text stands out of the plain ground it is otherwise (and of
    the black of the start-up curtain). */
bool valueBoxShows (const HostedEditor& editor)
{
    const auto image = editor.capture();
    if (! image.isValid())
        return false;
    float darkest = 1.0f, brightest = 0.0f;
    for (int y = tiltValueBox.getY(); y < tiltValueBox.getBottom(); ++y)
        for (int x = tiltValueBox.getX(); x < tiltValueBox.getRight(); ++x)
        {
            const auto b = image.getPixelAt (x, y).getBrightness();
            darkest = juce::jmin (darkest, b);
            brightest = juce::jmax (brightest, b);
        }
    return brightest - darkest > 0.06f;
}

/** Opens the module's editor into hosted at 100 %; empty when it did, else why not. */
juce::String openAtFullSize (ModuleEditor& hosted)
{
    juce::String error;
    if (! hosted.open (bundle, error))
        return error;
    if (hosted.editor->getBounds() != OrvelMenus::windowSize (0))
        return "the editor opened at " + hosted.editor->getBounds().toString();
    return {};
}

/** Opens the editor and, as soon as it shows, points at the Tilt knob, then at the gear, and
    clicks; 0 when the knob showed its value and the settings opened, else what did not happen, on
    the error stream. */
int pointAndClickAsSoonAsTheEditorShows()
{
    PrivateDisplay display (1920, 1080);
    if (! display.isRunning())
        return ChildVerdict::stop ("no X server");

    ModuleEditor hosted;
    if (const auto why = openAtFullSize (hosted); why.isNotEmpty())
        return ChildVerdict::stop (why);
    auto& editor = hosted.editor;
    ServerInput input;
    if (! input.isAvailable())
        return ChildVerdict::stop ("no XTest");

    ChildVerdict verdict;
    const auto origin = editor->getScreenBounds().getTopLeft();
    input.moveTo (origin + tiltKnob);
    verdict.check (HostedEditor::pumpUntil ([&] { return valueBoxShows (*editor); }),
                   "the Tilt knob showed no value under the pointer");
    input.click (origin + OrvelMenus::settingsButtonCentre (editor->getBounds().getWidth(), 1.0f));
    verdict.check (HostedEditor::pumpUntil ([] { return ! HostedEditor::findTopLevelWindow ("Settings").isEmpty(); }),
                   "the gear's click did not open the settings");
    editor.reset();
    return verdict.tell();
}

/** Parks the pointer in the screen's corner, opens the editor, moves the host's
    window and, 0.8 s later, points at the gear and clicks; 0 when the settings opened, else what
    did not happen, on the error stream. */
int clickTheGearSoonAfterTheHostMovesItsWindow()
{
    PrivateDisplay display (1920, 1200);
    if (! display.isRunning())
        return ChildVerdict::stop ("no X server");
    ServerInput input;
    if (! input.isAvailable())
        return ChildVerdict::stop ("no XTest");
    input.moveTo ({2, 2});

    ModuleEditor hosted;
    if (const auto why = openAtFullSize (hosted); why.isNotEmpty())
        return ChildVerdict::stop (why);
    auto& editor = hosted.editor;

    // The window goes to (40, 40) from wherever it opened, as a host puts its window in place.
    editor->moveTo ({40, 40});
    HostedEditor::pump (300);
    HostedEditor::pump (800);
    const auto origin = editor->getScreenBounds().getTopLeft();
    if (origin != juce::Point<int> (40, 40))
        return ChildVerdict::stop ("the host's window is at " + origin.toString());

    // Pointer, press and release a little apart, as a hand makes them.
    input.moveTo (origin + OrvelMenus::settingsButtonCentre (editor->getBounds().getWidth(), 1.0f));
    HostedEditor::pump (80);
    input.press();
    HostedEditor::pump (60);
    input.release();
    ChildVerdict verdict;
    verdict.check (HostedEditor::pumpUntil ([] { return ! HostedEditor::findTopLevelWindow ("Settings").isEmpty(); }),
                   "the gear's click did not open the settings");
    editor.reset();
    return verdict.tell();
}
} // namespace

TEST (HostedEditorFirstInput, EveryFreshHostPassesTheFirstHoverAndClickToTheEditor)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    for (int run = 0; run < 20; ++run)
        EXPECT_EXIT (exitDeathTestChild (pointAndClickAsSoonAsTheEditorShows()), testing::ExitedWithCode (0), "clean")
            << "run " << run;
}

TEST (HostedEditorFirstInput, EveryFreshHostPassesAClickToTheEditorRightAfterMovingItsWindow)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    for (int run = 0; run < 20; ++run)
        EXPECT_EXIT (exitDeathTestChild (clickTheGearSoonAfterTheHostMovesItsWindow()), testing::ExitedWithCode (0),
                     "clean")
            << "run " << run;
}
