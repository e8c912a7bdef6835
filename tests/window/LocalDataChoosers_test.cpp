// The file chooser of either settings dialog's Local Data part belongs to the part that opened
// it: it closes, without answering, when that part goes, and so with the editor; JUCE then shuts
// down cleanly after the last instance, whichever chooser was left open.

#include "ChildExit.h"
#include "EditorFixture.h"
#include "EditorTestKit.h"
#include "FileChoosers.h"
#include "MouseClicks.h"
#include "ProductUserData.h"
#include "overlays/LocalDataActions.h"
#include "overlays/SettingsOverlay.h"
#include "settings/KX_LocalDataSectionBody.h"

#include <optional>

using namespace orvel::test;

namespace
{
/** A Local Data part with the platform's chooser; `answered` is set if the chooser ever answers. */
struct ChooserHolder
{
    virtual ~ChooserHolder() = default;
    virtual void choose (bool exporting) = 0;

    /** Wraps a chooser so that its answer is seen. */
    template <typename Request>
    static auto watched (std::function<void (Request, std::function<void (const juce::File&)>)> platform,
                         bool& answered)
    {
        return [platform, &answered] (Request request, std::function<void (const juce::File&)> chosen)
        {
            platform (request,
                      [&answered, chosen] (const juce::File& f)
                      {
                          answered = true;
                          chosen (f);
                      });
        };
    }
};

struct SectionHolder : ChooserHolder
{
    SectionHolder (const juce::File& folder, bool& answered) : body (nullptr, folder)
    {
        body.chooseFile = watched (body.chooseFile, answered);
    }
    void choose (bool exporting) override { exporting ? body.exportZip() : body.importZip(); }
    KX_LocalDataSectionBody body;
};

struct ActionsHolder : ChooserHolder
{
    ActionsHolder (const juce::File& folder, bool& answered) : actions (owner, folder)
    {
        actions.services.chooseFile = watched (LocalDataActions::Services::platform().chooseFile, answered);
    }
    void choose (bool exporting) override { exporting ? actions.exportData() : actions.importData(); }
    juce::Component owner;
    LocalDataActions actions;
};
} // namespace

TEST (LocalDataChoosers, ClosingThePartThatOpenedAChooserClosesItWithoutAnAnswer)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "zenity or kdialog is installed: the file choosers are not JUCE's own";
    const auto folder = juce::File::createTempFile ("local-data");
    folder.createDirectory();
    folder.getChildFile ("global.conf").replaceWithText ("<Quillon/>");

    bool answered = false;
    struct Case
    {
        const char* part;
        std::function<std::unique_ptr<ChooserHolder>()> make;
    };
    const Case parts[] = {{"settings dialog", [&] { return std::make_unique<SectionHolder> (folder, answered); }},
                          {"older dialog", [&] { return std::make_unique<ActionsHolder> (folder, answered); }}};
    for (const auto& part : parts)
        for (const bool exporting : {true, false})
        {
            SCOPED_TRACE (juce::String (part.part) + (exporting ? ", export" : ", import"));
            answered = false;
            auto holder = part.make();
            holder->choose (exporting);
            ASSERT_TRUE (pumpUntil ([] { return findChooserBox() != nullptr; })) << "no chooser opened";
            holder.reset();
            EXPECT_EQ (findChooserBox(), nullptr) << "the chooser stayed open";
            runMessageLoopFor (100);
            EXPECT_EQ (findChooserBox(), nullptr);
            EXPECT_FALSE (answered);
        }
    folder.deleteRecursively();
}

namespace
{
/** In the older settings dialog of an editor, opens the chooser; then closes the editor, lets
    the instance go and shuts JUCE down as the last instance of a module does. 0 when nothing
    was left at any point, else the problems on the error stream. */
int quitWithOlderDialogChooserOpen (const ChooserAtQuit& c)
{
    std::optional<StubZenity> zenity;
    if (c.zenity)
        zenity.emplace();
    if (! usePrivateDisplay())
        return ChildVerdict::stop ("no X server");

    const auto chooserOpen = [&] { return zenity ? zenity->isRunning() : findChooserBox() != nullptr; };
    ChildVerdict verdict;
    {
        auto processor = std::make_unique<OrvelProcessor>();
        writeUserData (*processor);
        auto editor = std::make_unique<TestEditor> (*processor);
        editor->stopRefresh();
        editor->getVersionLookup().setEndpoint ("http://127.0.0.1:1");
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->tick (5); // past the start-up curtain, as the user sees it

        clickOn (editor->settingsButton);
        auto* dialog = dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
        if (dialog == nullptr)
            return ChildVerdict::stop ("the settings dialog did not open");
        clickOn (dialog->getNavigationEntry (SettingsOverlay::localDataView));
        clickOn (c.exporting ? dialog->exportButton : dialog->importButton);
        if (! pumpUntil (chooserOpen))
            return ChildVerdict::stop ("the file chooser did not open");

        editor.reset();
        runMessageLoopFor (100);
        verdict.check (findChooserBox() == nullptr, "the chooser's box was left after the editor closed");
        verdict.check (! zenity || pumpUntil ([&] { return ! zenity->isRunning(); }),
                       "zenity still runs after the editor closed");
        processor.reset();
    }
    // What the last ScopedJuceInitialiser_GUI of a module does when its last instance goes.
    juce::shutdownJuce_GUI();
    return verdict.tell();
}

class QuitWithAnOlderDialogChooserOpen : public testing::TestWithParam<ChooserAtQuit>
{
};
} // namespace

TEST_P (QuitWithAnOlderDialogChooserOpen, TheChooserClosesWithTheEditorAndJuceShutsDownCleanly)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In a process of its own: JUCE shuts down there, and looks for zenity once per process.
    EXPECT_EXIT (exitDeathTestChild (quitWithOlderDialogChooserOpen (GetParam())), testing::ExitedWithCode (0),
                 "clean");
}

INSTANTIATE_TEST_SUITE_P (LocalDataChoosers, QuitWithAnOlderDialogChooserOpen, everyChooserAtQuit(), nameOf);
