/*
 * Tests the share-preset dialog: its widgets and texts, how the optional name field rewrites the
 * shared state code, which characters the name field accepts, the copy and e-mail actions, and the
 * layout at two scales. The fixture swaps the dialog's launchUrl for a recorder so e-mail links
 * are captured, not opened, then seeds the dialog with a fixed code. After each click or edit the
 * tests pump the message loop, or wait with pumpUntil, before checking the result.
 */
#include "overlays/SharePresetOverlay.h"

#include "OverlayTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// The state code every test starts from; the naming tests expect _preset_name to be inserted as
// the first attribute, ahead of gain.
const juce::String code = "<Orvel gain=\"0.5\" mode=\"2\"/>";

/** A share dialog that records the links it would open instead of opening them. */
struct ShareFixture : ::testing::Test
{
    SharePresetOverlay dialog{"SHARE PRESET"};
    juce::Array<juce::URL> launched;

    void SetUp() override
    {
        // Set before reset and before any click, so each mailto URL the dialog builds lands in
        // launched.
        dialog.launchUrl = [this] (const juce::URL& url) { launched.add (url); };
        dialog.reset (code);
        pump (20);
    }

    void type (const juce::String& text)
    {
        // Passing true sends the change notification, so the dialog reacts as it would to a user
        // edit.
        dialog.nameEditor.setText (text, true);
        pump (30);
    }
};
} // namespace

TEST_F (ShareFixture, WidgetsAndTexts)
{
    EXPECT_EQ (dialog.copyButton.getButtonText(), "Copy to Clipboard");
    EXPECT_EQ (dialog.emailButton.getButtonText(), "Share via e-mail");
    EXPECT_EQ (dialog.nameEditor.getTextToShowWhenEmpty(), "Preset Name (optional)");
    EXPECT_TRUE (dialog.codeEditor.isReadOnly());
    EXPECT_TRUE (dialog.codeEditor.isMultiLine());
    EXPECT_EQ (dialog.codeEditor.getText(), code);
    EXPECT_EQ (dialog.stateCode, code);
    EXPECT_EQ (dialog.getNumChildComponents(), 4);
}

// The trailing space in "My Preset " is kept in the attribute, so names are not trimmed.
TEST_F (ShareFixture, NameIsInsertedReplacedAndRemovedAgain)
{
    type ("My Preset ");
    const juce::String named = "<Orvel _preset_name=\"My Preset \" gain=\"0.5\" mode=\"2\"/>";
    EXPECT_EQ (dialog.stateCode, named);
    EXPECT_EQ (dialog.codeEditor.getText(), named);

    type ("Other");
    EXPECT_EQ (dialog.stateCode, "<Orvel _preset_name=\"Other\" gain=\"0.5\" mode=\"2\"/>");

    // Trims "Other" to "Othe", "Oth", "Ot", "O" and finally "", typing each one, so the last edit
    // empties the field and must drop the attribute entirely.
    for (auto name = juce::String ("Other"); name.isNotEmpty();)
    {
        name = name.dropLastCharacters (1);
        type (name);
    }
    EXPECT_EQ (dialog.stateCode, code);
    EXPECT_EQ (dialog.codeEditor.getText(), code);
}

TEST_F (ShareFixture, NameFieldKeepsToTheAllowedCharacters)
{
    dialog.nameEditor.setText ({}, false);
    // The underscore, dot, slash and the two escaped bytes are dropped, while letters, digits,
    // space, parentheses, hyphen, plus and comma survive.
    dialog.nameEditor.insertTextAtCaret ("a_b.c/d\xc3\xa9(e)-f+g,h 1");
    EXPECT_EQ (dialog.nameEditor.getText(), "abcd(e)-f+g,h 1");

    dialog.nameEditor.setText ({}, false);
    // Thirty-three characters are cut to 32, which pins the name length limit.
    dialog.nameEditor.insertTextAtCaret (juce::String::repeatedString ("x", 33));
    EXPECT_EQ (dialog.nameEditor.getText().length(), 32);
}

TEST_F (ShareFixture, ReturnChangesNothing)
{
    type ("Keep");
    const auto before = dialog.stateCode;
    MessageLog log;
    dialog.addChangeListener (&log);
    dialog.addActionListener (&log);
    // Return is delivered both through the listener callback and as a real key press, and neither
    // may alter the code or reach a listener.
    dialog.textEditorReturnKeyPressed (dialog.nameEditor);
    dialog.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump (30);
    EXPECT_EQ (dialog.stateCode, before);
    EXPECT_EQ (dialog.nameEditor.getText(), "Keep");
    EXPECT_TRUE (log.events.isEmpty());
}

TEST_F (ShareFixture, CopySelectsTheWholeCodeAndPutsItOnTheClipboard)
{
    dialog.copyButton.triggerClick();
    // The selection shows up only after the click is handled, so the test waits for a non-empty
    // highlight first.
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog.codeEditor.getHighlightedRegion().isEmpty(); }));
    EXPECT_EQ (dialog.codeEditor.getHighlightedRegion(), juce::Range<int> (0, code.length()));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), code);

    type ("Named");
    dialog.copyButton.triggerClick();
    pump (30);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), dialog.stateCode);
    // After naming, the selection must end at the new, longer code, not at the old length.
    EXPECT_EQ (dialog.codeEditor.getHighlightedRegion().getEnd(), dialog.stateCode.length());
    EXPECT_TRUE (launched.isEmpty());
}

TEST_F (ShareFixture, EmailCarriesSubjectAndTheCodeBetweenTheSeparators)
{
    type ("Named");
    MessageLog log;
    dialog.addChangeListener (&log);
    dialog.addActionListener (&log);
    dialog.emailButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return launched.size() == 1; }));
    const auto& url = launched.getFirst();
    EXPECT_TRUE (url.toString (true).startsWith ("mailto:"));
    const auto names = url.getParameterNames();
    const auto values = url.getParameterValues();
    // Exactly two query parameters, in this order.
    ASSERT_EQ (names, juce::StringArray ({"subject", "body"}));
    EXPECT_EQ (values[0], "Orvel Preset");
    EXPECT_EQ (values[1],
               "This e-mail contains a Orvel Preset. To load it, just copy and paste the code below into a Orvel "
               "instance.\n\n-------- copy code below this line --------\n\n" +
                   dialog.stateCode + "\n\n-------- copy code above this line --------\n\n\n");

    dialog.emailButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return launched.size() == 2; }));
    pump (20);
    EXPECT_TRUE (log.events.isEmpty()); // sharing leaves the dialog open
}

TEST (SharePresetOverlay, LayoutAtScaleOneAndTwo)
{
    using R = juce::Rectangle<int>;
    SharePresetOverlay dialog ("SHARE PRESET");
    EXPECT_EQ (dialog.getBounds(), R (0, 0, 440, 370));
    EXPECT_EQ (dialog.nameEditor.getBounds(), R (15, 75, 410, 20));
    EXPECT_EQ (dialog.copyButton.getBounds(), R (15, 329, 197, 26));
    EXPECT_EQ (dialog.emailButton.getBounds(), R (227, 329, 197, 26));
    EXPECT_EQ (dialog.emailButton.getX() - dialog.copyButton.getRight(), 15);
    EXPECT_EQ (dialog.codeEditor.getBounds(), R (12, 104, 416, 215));

    dialog.setScale (2.0f);
    // The sizes are not exact doubles (881, not 880; 741, not 740), so the test pins the exact
    // values the scaled layout produces.
    EXPECT_EQ (dialog.getBounds(), R (0, 0, 881, 741));
    EXPECT_EQ (dialog.nameEditor.getBounds(), R (31, 151, 820, 41));
    EXPECT_EQ (dialog.copyButton.getY(), dialog.emailButton.getY());
    EXPECT_EQ (dialog.codeEditor.getBounds(), R (25, 209, 832, 431));
}
