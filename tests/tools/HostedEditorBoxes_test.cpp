// Two of Orvel's editors open in one host; the host closes the first while a box it opened is on
// the screen: the local-data delete question, a "Setting not saved" alert (the disk full), the
// "Local data export complete" report. The box goes with its editor, nothing is left of that
// editor on the screen, and the other editor takes clicks and repaints. Each case runs in a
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

#include <optional>

using namespace orvel::host;
using namespace orvel::test;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);

enum class Box
{
    deleteQuestion,
    settingNotSaved,
    exportReport
};

struct BoxAtClose
{
    Box box;
    const char* title;
};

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
    return box == Box::deleteQuestion || HostedEditor::pumpUntil ([&] { return exported.existsAsFile(); }, 5000);
}

/** Opens both editors and the box in the first, closes it; 0 when nothing of it was left and the
    other editor answered, else the problems on the error stream. */
int closeWithBoxOpen (const BoxAtClose& c)
{
    const auto exported = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("exported.zip");
    exported.deleteFile();
    std::optional<StubZenity> zenity;
    if (c.box == Box::exportReport)
        zenity.emplace (exported);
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
        ! HostedEditor::pumpUntil ([&] { return b->getBounds() == OrvelMenus::windowSize (0); }, 2000))
        return ChildVerdict::stop ("the editors did not take 100 %");
    a->moveTo ({0, 0});
    b->moveTo ({0, 560});

    if (! openBox (c.box, *a, exported) ||
        ! HostedEditor::pumpUntil ([&] { return ! HostedEditor::findTopLevelWindow (c.title).isEmpty(); }, 5000))
        return ChildVerdict::stop (juce::String ("\"") + c.title + "\" did not show");

    // The host's window takes the new size first: its embedding answers a resize of the editor's
    // window later, on the message loop, and must not find itself gone.
    if (c.box == Box::settingNotSaved)
        HostedEditor::pumpUntil ([&] { return a->getBounds() == OrvelMenus::windowSize (1); }, 2000);
    HostedEditor::pump (300);
    a.reset();
    HostedEditor::pump (300);
    verdict.check (HostedEditor::findTopLevelWindow (c.title).isEmpty(), "the box stayed after its editor closed");
    verdict.check (HostedEditor::countTopLevelWindows() == 1, "a window of the closed editor was left");
    verdict.check (folder.getChildFile ("global.conf").existsAsFile(), "the local data was deleted");

    // The other editor takes a click: its menu, then a scale from it, and repaints at that size.
    verdict.check (OrvelMenus::chooseScale (*b, 2), "the other editor took no click");
    verdict.check (HostedEditor::pumpUntil ([&] { return paintedAt (b->capture(), OrvelMenus::windowSize (2)); }, 3000),
                   "the other editor did not repaint");
    b.reset();
    exported.deleteFile();
    return verdict.tell();
}

class HostClosesAnEditorWithABoxOpen : public testing::TestWithParam<BoxAtClose>
{
};

std::string boxName (const testing::TestParamInfo<BoxAtClose>& info)
{
    return juce::String (info.param.title)
        .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
        .toStdString();
}
} // namespace

TEST_P (HostClosesAnEditorWithABoxOpen, TheBoxGoesWithItAndTheOtherEditorTakesClicks)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (closeWithBoxOpen (GetParam())), testing::ExitedWithCode (0), "clean");
}

INSTANTIATE_TEST_SUITE_P (Boxes, HostClosesAnEditorWithABoxOpen,
                          testing::Values (BoxAtClose{Box::deleteQuestion, "Deletion of local data"},
                                           BoxAtClose{Box::settingNotSaved, "Setting not saved"},
                                           BoxAtClose{Box::exportReport, "Local data export complete"}),
                          boxName);
