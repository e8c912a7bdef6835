// The host closes Orvel's editor and then releases the last instance while a file chooser of the
// settings dialog is still open, as when the user quits with the chooser on the screen: the
// chooser goes with the editor, nothing of it is left, and the process ends normally. Each case
// runs in a process of its own: the module's JUCE shuts down with its last instance there, and
// JUCE looks for zenity once per process.

#include "ChildExit.h"
#include "FileChoosers.h"
#include "HostedEditor.h"
#include "ModuleEditor.h"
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

/** Opens the chooser, closes the editor, releases the instance; 0 when nothing was left at any
    point, else the problems on the error stream. */
int quitWithChooserOpen (const ChooserAtQuit& c)
{
    std::optional<StandInDialog> zenity;
    if (c.zenity)
        zenity.emplace();
    PrivateDisplay display (1920, 1080);
    if (! display.isRunning())
        return ChildVerdict::stop ("no X server");

    // Exporting needs local data; a fresh home has none yet.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillon");
    if (! folder.getChildFile ("global.conf").existsAsFile())
        folder.getChildFile ("global.conf")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quillon/>\n");

    ChildVerdict verdict;
    {
        juce::String error;
        ModuleEditor hosted;
        if (! hosted.open (bundle, error))
            return ChildVerdict::stop (error);
        auto& [module, editor] = hosted;
        float scale = 1.0f;
        for (int step = 0; step < 4; ++step)
            if (editor->getBounds() == OrvelMenus::windowSize (step))
                scale = OrvelMenus::scales[step];

        const auto dialog = OrvelMenus::openLocalDataSettings (*editor, scale);
        if (dialog.isEmpty())
            return ChildVerdict::stop ("the settings dialog did not open");
        ServerInput().click (OrvelMenus::localDataButton (dialog, scale, c.exporting));
        const juce::String title (c.exporting ? "File to be exported" : "Select local data package");
        const auto chooserOpen = [&]
        { return zenity ? zenity->isRunning() : ! HostedEditor::findTopLevelWindow (title).isEmpty(); };
        if (! HostedEditor::pumpUntil (chooserOpen))
            return ChildVerdict::stop ("the file chooser did not open");

        editor.reset();
        HostedEditor::pump (200);
        verdict.check (HostedEditor::countTopLevelWindows() == 0, "a window was left after the editor closed");
        verdict.check (! zenity || HostedEditor::pumpUntil ([&] { return ! zenity->isRunning(); }),
                       "zenity still runs after the editor closed");

        // The last instance: the module's JUCE shuts down here.
        module.reset();
    }
    verdict.check (HostedEditor::countTopLevelWindows() == 0, "a window was left after the instance went");
    return verdict.tell();
}

class HostQuitsWithAChooserOpen : public testing::TestWithParam<ChooserAtQuit>
{
};
} // namespace

TEST_P (HostQuitsWithAChooserOpen, TheChooserClosesWithTheEditorAndTheProcessEndsNormally)
{
    if (const auto why = whyNotHere (GetParam()); ! why.empty())
        GTEST_SKIP() << why;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (quitWithChooserOpen (GetParam())), testing::ExitedWithCode (0), "clean");
}

INSTANTIATE_TEST_SUITE_P (LocalDataChoosers, HostQuitsWithAChooserOpen, everyChooserAtQuit(), nameOf);
