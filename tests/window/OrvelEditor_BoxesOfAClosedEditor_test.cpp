// Two instances' editors open in one host process; one of them has a box open (a question, an
// alert, a report) when the host closes it. The box goes with its editor, unanswered, and the
// other editor takes the pointer again: a box left behind would stay modal and hold every other
// editor's clicks and wheel until someone answered it for an editor that is gone.

#include "../overlays/HelpFileFixtures.h"
#include "EmbeddedOrvelEditor.h"
#include "LocalDataSection.h"
#include "ProductUserData.h"
#include "SettingsFiles.h"

#include <gtest/gtest.h>

using namespace orvel::test;
using orvel::host::ServerInput;

namespace
{
const juce::Point<int> away{4, 1010};

struct BoxOfAClosedEditor : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (onPrivateDisplay);
        ASSERT_TRUE (input.isAvailable()) << "no XTest on the display";
    }

    const bool onPrivateDisplay = usePrivateDisplay();
    ServerInput input;
    FreshSettingsFolder settings;
    const juce::File exported = juce::File::createTempFile (".zip");
};

/** The local-data section's export, its file chosen at once. */
void exportLocalData (EmbeddedOrvelEditor& e, const juce::File& target)
{
    writeUserData (*e.processor);
    auto* section = openLocalDataSection (*e.editor);
    ASSERT_NE (section, nullptr);
    section->chooseFile = [target] (bool, OwnedFileChooser::Chosen chosen) { chosen ({target}); };
    clickOn (section->getExportButton());
}
} // namespace

TEST_F (BoxOfAClosedEditor, GoesWithItUnansweredAndTheOtherEditorTakesClicksAndTheWheel)
{
    struct Case
    {
        const char* title;
        std::function<void (EmbeddedOrvelEditor&)> open;
    };
    const Case cases[] = {
        {"Deletion of local data",
         [] (EmbeddedOrvelEditor& e)
         {
             writeUserData (*e.processor);
             auto* section = openLocalDataSection (*e.editor);
             ASSERT_NE (section, nullptr);
             clickOn (section->getDeleteButton());
         }},
        {"Local data export complete", [this] (EmbeddedOrvelEditor& e) { exportLocalData (e, exported); }},
        {"Setting not saved",
         [] (EmbeddedOrvelEditor& e)
         {
             e.editor->showAlert (
                 ProductAlert::settingNotSaved (juce::Result::fail ("No space left on device"), e.editor.get()));
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        EmbeddedOrvelEditor a{{60, 30}}, b{{150, 290}};
        const auto depthOf = [&b] { return b.panel().depth.getSliders()[0].slider->getValue(); };
        ASSERT_NO_FATAL_FAILURE (c.open (a));
        ASSERT_TRUE (pumpUntil ([] { return findAlert() != nullptr; }));
        ASSERT_EQ (findAlert()->getName(), c.title);

        // The host closes the first editor; its instance stays.
        a.editor.reset();
        runMessageLoopFor (100);
        EXPECT_EQ (findAlert(), nullptr) << "a box of the closed editor is still open";
        EXPECT_TRUE (settingsFolder().isDirectory()) << "local data deleted";

        // The wheel over the other editor's Depth knob turns it.
        input.moveTo (away);
        input.moveTo (b.depthKnob().getCentre(), 6);
        runMessageLoopFor (200);
        const auto depth = depthOf();
        for (int notch = 0; notch < 3; ++notch)
        {
            input.press (4);
            input.release (4);
        }
        runMessageLoopFor (100);
        EXPECT_GT (depthOf(), depth) << "the other editor took no wheel";

        // A click on its gear opens its settings dialog.
        auto& gear = b.editor->getSettingsIconButton();
        input.click (b.onScreen (b.editor->getLocalArea (&gear, gear.getLocalBounds())).getCentre());
        EXPECT_TRUE (pumpUntil ([&b] { return b.editor->getSettingsWindow() != nullptr; }))
            << "the other editor took no click";

        // Nothing left for the next case.
        for (int i = 0; i < 20 && findAlert() != nullptr; ++i)
        {
            findAlert()->exitModalState (0);
            runMessageLoopFor (10);
        }
        input.moveTo (away);
    }
    exported.deleteFile();
}
