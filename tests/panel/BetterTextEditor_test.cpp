/*
 * Checks that BetterTextEditor takes its component name from the constructor, is no password field
 * and enters typed characters, and that gaining focus reaches listeners as a focus loss without
 * selecting the text.
 */
#include "panel/BetterTextEditor.h"

#include "OverlayTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Counts focus-loss notifications, so the test can tell a focus gain reported as a loss from none
// at all.
struct FocusLog : juce::TextEditor::Listener
{
    int lost = 0;
    void textEditorFocusLost (juce::TextEditor&) override { ++lost; }
};
} // namespace

TEST (BetterTextEditor, NamedPlainFieldThatTypesAsUsual)
{
    BetterTextEditor field ("presetNameEditor");
    EXPECT_EQ (field.getName(), "presetNameEditor");
    EXPECT_EQ (field.getPasswordCharacter(), 0);
    EXPECT_TRUE (BetterTextEditor().getName().isEmpty());

    // Key code 0 leaves only the text character to insert.
    for (auto c : juce::String ("Air 2"))
        field.keyPressed (juce::KeyPress (0, {}, c));
    EXPECT_EQ (field.getText(), "Air 2");
}

TEST (BetterTextEditor, GainingFocusIsHandledAsLosingIt)
{
    BetterTextEditor field;
    field.setBounds (0, 0, 200, 20);
    field.setText ("Bright", false);
    FocusLog log;
    field.addListener (&log);

    // Focus comes without selecting the text, and the listeners hear a focus loss.
    field.setSelectAllWhenFocused (true);
    field.focusGained (juce::Component::focusChangedByTabKey);
    pump (30);
    EXPECT_EQ (log.lost, 1);
    EXPECT_TRUE (field.getHighlightedRegion().isEmpty());

    field.focusLost (juce::Component::focusChangedDirectly);
    pump (30);
    EXPECT_EQ (log.lost, 2);
    field.removeListener (&log);
}
