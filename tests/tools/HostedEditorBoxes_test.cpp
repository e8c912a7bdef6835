// Two of Orvel's editors open in one host; the host closes the first, or removes its instance,
// while a box it opened is on the screen: the local-data delete question, a "Setting not saved"
// alert (the disk full), the "Local data export complete" report, the export chooser's question
// before it replaces a file. The box goes with its editor, nothing is left of that editor on the
// screen, and the other editor takes the wheel and clicks and repaints. Each case runs in a
// process of its own: a full disk is the whole process's, and JUCE looks for zenity once per
// process.

#include "ChildExit.h"
#include "FileChoosers.h"
#include "FileSizeLimit.h"
#include "HostKit.h"
#include "HostedEditor.h"
#include "OrvelMenus.h"
#include "PrivateDisplay.h"
#include "ServerInput.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <optional>

using namespace orvel::host;
using namespace orvel::test;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);
/** Where the host puts the other editor on the screen. */
const juce::Point<int> otherEditorAt{0, 560};
/** The Depth knob's centre in the editor at 100 %: the panel's middle, below the toolbar. */
const juce::Point<int> depthKnobAt100{456, 107};

enum class Box
{
    deleteQuestion,
    settingNotSaved,
    exportReport,
    overwriteQuestion
};

struct BoxAtClose
{
    Box box;
    const char* title;
    /** The host removes the instance too, not only its editor. */
    bool removes = false;
};

/** The package the export chooser is told to replace, where JUCE's chooser opens. */
juce::File existingPackage()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("existing.zip");
}

/** In JUCE's own chooser at `chooser` on the screen: the name of an existing package typed, then
    Return, as a user does; the chooser then asks whether to replace it. */
void chooseExistingPackage (juce::Rectangle<int> chooser)
{
    // The name field lies across the chooser's foot, above its buttons.
    ServerInput input;
    input.click ({chooser.getX() + 100, chooser.getBottom() - 63});
    input.type (existingPackage().getFileName());
    input.key (XK_Return);
}

/** The host's value of the Depth knob (normalised). */
float depthOf (juce::AudioPluginInstance& processor)
{
    return findParameter (processor, "Depth")->getValue();
}

/** Whether the window shows the editor at that size: painted, not one colour. */
bool paintedAt (const juce::Image& image, juce::Rectangle<int> size)
{
    if (! image.isValid() || image.getBounds() != size)
        return false;
    int other = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            other += image.getPixelAt (x, y) != image.getPixelAt (0, 0) ? 1 : 0;
    return other > image.getWidth() * image.getHeight() / 4;
}

/** Opens the box in the first editor through its own controls; false when it did not show. */
bool openBox (Box box, HostedEditor& editor, const juce::File& exported)
{
    if (box == Box::settingNotSaved)
    {
        FileSizeLimit full (16);
        if (! full.ok)
            return false;
        OrvelMenus::chooseScale (editor, 1); // its size follows; the setting is not stored
        return true;
    }
    const auto dialog = OrvelMenus::openLocalDataSettings (editor, 1.0f);
    if (dialog.isEmpty())
        return false;
    ServerInput().click (box == Box::deleteQuestion ? OrvelMenus::localDataDeleteButton (dialog, 1.0f)
                                                    : OrvelMenus::localDataButton (dialog, 1.0f, true));
    if (box == Box::overwriteQuestion)
    {
        juce::Rectangle<int> chooser;
        if (! HostedEditor::pumpUntil (
                [&] { return ! (chooser = HostedEditor::findTopLevelWindow ("File to be exported")).isEmpty(); }))
            return false;
        HostedEditor::pump (300);
        chooseExistingPackage (chooser);
        return true;
    }
    return box == Box::deleteQuestion || HostedEditor::pumpUntil ([&] { return exported.existsAsFile(); });
}

/** Opens both editors and the box in the first, closes it; 0 when nothing of it was left and the
    other editor answered, else the problems on the error stream. */
int closeWithBoxOpen (const BoxAtClose& c)
{
    const auto exported = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("exported.zip");
    exported.deleteFile();
    std::optional<StandInDialog> zenity;
    if (c.box == Box::exportReport)
    {
        zenity.emplace();
        zenity->answerWith (exported.getFullPathName().toStdString());
    }
    const juce::String olderPackage ("an older package");
    if (c.box == Box::overwriteQuestion && (! existingPackage().getParentDirectory().createDirectory().wasOk() ||
                                            ! existingPackage().replaceWithText (olderPackage)))
        return ChildVerdict::stop ("no package to replace");
    PrivateDisplay display (1920, 1080);
    if (! display.isRunning())
        return ChildVerdict::stop ("no X server");

    // Local data to delete or export; a fresh home has none yet.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillon");
    folder.getChildFile ("global.conf").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quillon/>\n");

    ChildVerdict verdict;
    juce::String error;
    auto first = HostedModule::load (bundle, 48000.0, 256, error);
    auto second = HostedModule::load (bundle, 48000.0, 256, error);
    if (first == nullptr || second == nullptr)
        return ChildVerdict::stop (error);
    auto a = HostedEditor::open (first->processor(), error);
    auto b = HostedEditor::open (second->processor(), error);
    if (a == nullptr || b == nullptr)
        return ChildVerdict::stop (error);
    if (! OrvelMenus::chooseScale (*a, 0) ||
        ! HostedEditor::pumpUntil ([&] { return b->getBounds() == OrvelMenus::windowSize (0); }))
        return ChildVerdict::stop ("the editors did not take 100 %");
    a->moveTo ({0, 0});
    b->moveTo (otherEditorAt);

    // Which step did not happen, so that a failure on a loaded machine tells where it stopped.
    if (! openBox (c.box, *a, exported))
        return ChildVerdict::stop (
            juce::String ("\"") + c.title + "\" was not reached: " +
            (zenity ? (zenity->pid() != 0 ? "zenity ran, no package was written" : "zenity was never started")
                    : "its dialog or action did not come"));
    if (! HostedEditor::pumpUntil ([&] { return ! HostedEditor::findTopLevelWindow (c.title).isEmpty(); }))
        return ChildVerdict::stop (juce::String ("\"") + c.title + "\" did not show");

    // The host's window takes the new size first: its embedding answers a resize of the editor's
    // window later, on the message loop, and must not find itself gone.
    if (c.box == Box::settingNotSaved)
        HostedEditor::pumpUntil ([&] { return a->getBounds() == OrvelMenus::windowSize (1); });
    HostedEditor::pump (300);
    a.reset();
    if (c.removes)
        first.reset();
    HostedEditor::pump (300);
    verdict.check (HostedEditor::findTopLevelWindow (c.title).isEmpty(), "the box stayed after its editor closed");
    verdict.check (HostedEditor::countTopLevelWindows() == 1, "a window of the closed editor was left");
    verdict.check (folder.getChildFile ("global.conf").existsAsFile(), "the local data was deleted");
    if (c.box == Box::overwriteQuestion)
        verdict.check (existingPackage().loadFileAsString() == olderPackage, "the package was replaced");

    // The wheel over the other editor's Depth knob turns it.
    ServerInput input;
    input.moveTo ({4, 1070});
    input.moveTo (otherEditorAt + depthKnobAt100, 6);
    const auto depth = depthOf (second->processor());
    for (int notch = 0; notch < 3; ++notch)
    {
        input.press (4);
        input.release (4);
    }
    verdict.check (HostedEditor::pumpUntil ([&] { return depthOf (second->processor()) > depth; }),
                   "the other editor took no wheel");

    // The other editor takes a click: its menu, then a scale from it, and repaints at that size.
    verdict.check (OrvelMenus::chooseScale (*b, 2), "the other editor took no click");
    verdict.check (HostedEditor::pumpUntil ([&] { return paintedAt (b->capture(), OrvelMenus::windowSize (2)); }),
                   "the other editor did not repaint");
    b.reset();
    exported.deleteFile();
    existingPackage().deleteFile();
    return verdict.tell();
}

void PrintTo (const BoxAtClose& c, std::ostream* os)
{
    *os << c.title << (c.removes ? ", instance removed" : "");
}

class HostClosesAnEditorWithABoxOpen : public testing::TestWithParam<BoxAtClose>
{
};

std::string boxName (const testing::TestParamInfo<BoxAtClose>& info)
{
    return (juce::String (info.param.title).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") +
            (info.param.removes ? "InstanceRemoved" : ""))
        .toStdString();
}
} // namespace

TEST_P (HostClosesAnEditorWithABoxOpen, TheBoxGoesWithItAndTheOtherEditorTakesTheWheelAndClicks)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The chooser's question is JUCE's own dialog box's, not zenity's.
    if (GetParam().box == Box::overwriteQuestion && juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << notJucesOwnChooser;
    EXPECT_EXIT (exitDeathTestChild (closeWithBoxOpen (GetParam())), testing::ExitedWithCode (0), "clean");
}

INSTANTIATE_TEST_SUITE_P (Boxes, HostClosesAnEditorWithABoxOpen,
                          testing::Values (BoxAtClose{Box::deleteQuestion, "Deletion of local data"},
                                           BoxAtClose{Box::settingNotSaved, "Setting not saved"},
                                           BoxAtClose{Box::exportReport, "Local data export complete"},
                                           BoxAtClose{Box::overwriteQuestion, "File already exists"},
                                           BoxAtClose{Box::overwriteQuestion, "File already exists", true}),
                          boxName);
