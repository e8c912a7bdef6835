/*
 * Tests the create-preset, overwrite-preset and rename-instance name dialogs, plus the share
 * dialog's name field, against a real OrvelProcessor set up by a fixture over a temporary settings
 * folder. Each test wires a dialog's change and action messages into a MessageLog, changes the
 * name field as a user would, then pumps the message loop so the field's asynchronous change
 * notifications and the dialog's messages arrive before anything is checked. The checks cover
 * which names enable the confirm button, which characters the field keeps, the order of action and
 * close, and the pixel layout at scale 1 and 2.
 */
#include "overlays/AddUserPresetOverlay.h"
#include "overlays/EditInstanceNameOverlay.h"
#include "overlays/OverwriteUserPresetOverlay.h"
#include "overlays/SharePresetOverlay.h"

#include "../processor/ProcessorFixture.h"
#include "OverlayTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** A real processor over a temporary settings folder, and a log of what a dialog sends. */
struct NameDialogs : SettingsFolderTest
{
    // As a member it is built after the SettingsFolderTest base, because C++ builds bases before
    // members, so whatever the base prepares already exists when the processor starts.
    OrvelProcessor processor;
    MessageLog log;

    UberParamManager* manager() { return &processor.getUberParamManager(); }

    void listen (AbstractOverlay& o)
    {
        o.addChangeListener (&log);
        o.addActionListener (&log);
    }

    // With notification on, JUCE's TextEditor posts its change message asynchronously, so the pump
    // is what lets the dialog update its confirm button before the test reads it.
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        field.setText (text, true);
        pump (30);
    }

    // Calls keyPressed directly, so the field needs no keyboard focus; the pump then lets the
    // dialog's Return handling and any messages it sends run.
    static void pressReturn (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump (30);
    }

    /** A stored preset other than the current one. */
    juce::String otherPresetName()
    {
        // Scans slots 0 to 255 and returns the first name that is not empty, not "N/A" and not the
        // current preset; an empty result means no such preset exists, which the overwrite test
        // asserts against.
        const auto current = manager()->getCurrentPresetName();
        for (int slot = 0; slot < 256; ++slot)
        {
            const auto name = manager()->getPresetName (slot);
            if (name.isNotEmpty() && name != "N/A" && name != current)
                return name;
        }
        return {};
    }
};
} // namespace

// A fresh create dialog has an empty field and an empty presetName, so confirm starts disabled and
// Return sends nothing.
TEST_F (NameDialogs, CreateOpensEmptyAndDisabledAndReturnDoesNothing)
{
    AddUserPresetOverlay dialog ("CREATE USER PRESET", manager());
    listen (dialog);
    EXPECT_EQ (dialog.nameEditor.getName(), "presetNameEditor");
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "Create preset");
    EXPECT_EQ (dialog.cancelButton.getButtonText(), "Cancel");
    EXPECT_TRUE (dialog.nameEditor.getText().isEmpty());
    EXPECT_TRUE (dialog.presetName.isEmpty());
    EXPECT_FALSE (dialog.confirmButton.isEnabled());
    EXPECT_TRUE (dialog.nameEditor.getWantsKeyboardFocus());

    pressReturn (dialog.nameEditor);
    EXPECT_TRUE (log.events.isEmpty());
}

// Names are compared trimmed and without regard to case: "DEFAULT " is refused like "default", and
// "   " trims to empty. The cases run in order on one dialog, each typed text replacing the last.
TEST_F (NameDialogs, CreateButtonFollowsTheName)
{
    AddUserPresetOverlay dialog ("CREATE USER PRESET", manager());
    struct Case
    {
        const char* text;
        bool enabled;
    };
    for (const auto& c : {Case{"Fresh", true}, Case{"   ", false}, Case{"default", false}, Case{"DEFAULT ", false},
                          Case{"  Fresh two ", true}, Case{"", false}})
    {
        SCOPED_TRACE (c.text);
        type (dialog.nameEditor, c.text);
        EXPECT_EQ (dialog.confirmButton.isEnabled(), c.enabled);
    }

    // A refused name must also be refused through Return, leaving presetName unset.
    listen (dialog);
    type (dialog.nameEditor, "default");
    pressReturn (dialog.nameEditor);
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_TRUE (dialog.presetName.isEmpty());
}

// Both fields drop characters outside their allowed set: underscore, dot, slash and the escaped
// bytes go, while letters, digits, space, parentheses, minus, plus and comma stay.
// insertTextAtCaret goes through JUCE's input filter, unlike setText, and a 33-character insert is
// cut to 32.
TEST_F (NameDialogs, NameFieldDropsForeignCharactersAndAThirtyThirdCharacter)
{
    AddUserPresetOverlay create ("CREATE USER PRESET", manager());
    EditInstanceNameOverlay rename ("RENAME INSTANCE", &processor);
    for (auto* field : {&create.nameEditor, &rename.nameEditor})
    {
        field->setText ({}, false);
        field->insertTextAtCaret ("a_b.c/d\xc3\xa9"
                                  "E (1)-2+3,");
        EXPECT_EQ (field->getText(), "abcdE (1)-2+3,");
        field->setText ({}, false);
        field->insertTextAtCaret (juce::String::repeatedString ("n", 33));
        EXPECT_EQ (field->getText().length(), 32);
    }
}

// Confirming by button or by Return sends the add action and then close, and presetName already
// holds the trimmed name when the action is delivered: "  My Sound " is read as "My Sound".
TEST_F (NameDialogs, ConfirmingCreateStoresTheTrimmedNameBeforeTheAction)
{
    for (bool byReturn : {false, true})
    {
        AddUserPresetOverlay dialog ("CREATE USER PRESET", manager());
        juce::String nameAtAction;
        // Copies presetName at the moment the action is delivered, which proves the order of the
        // steps rather than only the end state.
        struct Reader : juce::ActionListener
        {
            AddUserPresetOverlay* d;
            juce::String* seen;
            void actionListenerCallback (const juce::String&) override { *seen = d->presetName; }
        } reader;
        reader.d = &dialog;
        reader.seen = &nameAtAction;
        dialog.addActionListener (&reader);
        // The fixture's log survives across loop passes, so it is emptied before each new dialog
        // is wired to it.
        log.events.clear();
        listen (dialog);

        type (dialog.nameEditor, "  My Sound ");
        ASSERT_TRUE (dialog.confirmButton.isEnabled());
        if (byReturn)
            pressReturn (dialog.nameEditor);
        else
            dialog.confirmButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return log.events.contains ("close"); }));
        EXPECT_EQ (log.events, juce::StringArray ({"addUserPresetOverlay_add", "close"}));
        EXPECT_EQ (nameAtAction, "My Sound");
    }

    AddUserPresetOverlay dialog ("CREATE USER PRESET", manager());
    log.events.clear();
    listen (dialog);
    dialog.cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return log.events.contains ("close"); }));
    EXPECT_EQ (log.events, juce::StringArray ({"close"}));

    // reset empties the field and disables confirm again, so the dialog can be reused.
    type (dialog.nameEditor, "Typed");
    dialog.reset();
    EXPECT_TRUE (dialog.nameEditor.getText().isEmpty());
    EXPECT_FALSE (dialog.confirmButton.isEnabled());
}

// The overwrite dialog opens on the current name and accepts it unchanged, but only in its exact
// spelling. Any other existing name is refused in any case, and so is the current name in upper
// case; when the current name is already all upper case, that case falls back to another preset so
// it still tests a clash.
TEST_F (NameDialogs, OverwriteOpensWithTheCurrentNameAndAcceptsItUnchanged)
{
    const auto current = manager()->getCurrentPresetName();
    ASSERT_TRUE (current.isNotEmpty());
    const auto other = otherPresetName();
    ASSERT_TRUE (other.isNotEmpty());

    OverwriteUserPresetOverlay dialog ("OVERWRITE USER PRESET", manager());
    dialog.reset (current);
    listen (dialog);
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "Overwrite preset");
    EXPECT_EQ (dialog.nameEditor.getText(), current);
    EXPECT_EQ (dialog.presetName, current);
    EXPECT_TRUE (dialog.confirmButton.isEnabled());

    struct Case
    {
        juce::String text;
        bool enabled;
    };
    for (const auto& c : {Case{other, false}, Case{other.toUpperCase(), false},
                          Case{current.toUpperCase() == current ? other : current.toUpperCase(), false},
                          Case{"   ", false}, Case{"Brand new", true}, Case{current, true}})
    {
        SCOPED_TRACE (c.text);
        type (dialog.nameEditor, c.text);
        EXPECT_EQ (dialog.confirmButton.isEnabled(), c.enabled);
    }

    // The last case left the current name in the field, so confirming stores that name.
    dialog.confirmButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return log.events.contains ("close"); }));
    EXPECT_EQ (log.events, juce::StringArray ({"overwriteUserPresetOverlay_add", "close"}));
    EXPECT_EQ (dialog.presetName, current);
}

// A second processor holding "Neighbour" makes that name taken; the dialog refuses it with or
// without surrounding spaces, and it opens with confirm disabled on the instance's own name.
TEST_F (NameDialogs, RenameOpensWithTheInstanceNameAndRenamesBeforeTheAction)
{
    OrvelProcessor neighbour;
    neighbour.setInstanceName ("Neighbour", false);
    ASSERT_EQ (neighbour.getInstanceName(), "Neighbour");

    EditInstanceNameOverlay dialog ("RENAME INSTANCE", &processor);
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "Rename Instance");
    EXPECT_EQ (dialog.nameEditor.getText(), processor.getInstanceName());
    pump (30);
    EXPECT_FALSE (dialog.confirmButton.isEnabled());

    struct Case
    {
        const char* text;
        bool enabled;
    };
    // Tested for uniqueness as it is applied: trimmed.
    for (const auto& c : {Case{"Neighbour", false}, Case{"Neighbour ", false}, Case{" Neighbour", false},
                          Case{"", false}, Case{"   ", false}, Case{"Lead Vox ", true}})
    {
        SCOPED_TRACE (c.text);
        type (dialog.nameEditor, c.text);
        EXPECT_EQ (dialog.confirmButton.isEnabled(), c.enabled);
    }
    ASSERT_TRUE (dialog.confirmButton.isEnabled());

    juce::String nameAtAction;
    struct Reader : juce::ActionListener
    {
        OrvelProcessor* p;
        juce::String* seen;
        // Reads the processor's name when the action is delivered, which shows the rename is
        // applied before the action is sent.
        void actionListenerCallback (const juce::String&) override { *seen = p->getInstanceName(); }
    } reader;
    reader.p = &processor;
    reader.seen = &nameAtAction;
    dialog.addActionListener (&reader);
    listen (dialog);
    pressReturn (dialog.nameEditor);
    ASSERT_TRUE (pumpUntil ([&] { return log.events.contains ("close"); }));
    EXPECT_EQ (log.events, juce::StringArray ({"editInstanceNamerOverlay_rename", "close"}));
    // "Lead Vox " was typed, and the trailing space is trimmed when the name is applied.
    EXPECT_EQ (processor.getInstanceName(), "Lead Vox");
    EXPECT_EQ (nameAtAction, "Lead Vox");
}

TEST_F (NameDialogs, RenameCancelOnlyCloses)
{
    const auto before = processor.getInstanceName();
    EditInstanceNameOverlay dialog ("RENAME INSTANCE", &processor);
    listen (dialog);
    type (dialog.nameEditor, "Never applied");
    dialog.cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return log.events.contains ("close"); }));
    EXPECT_EQ (log.events, juce::StringArray ({"close"}));
    EXPECT_EQ (processor.getInstanceName(), before);
}

// The three dialogs share one layout: at scale 1 a 360x140 window with the field at (114, 66) and
// two buttons along the bottom right. Children are checked by index, so the order of the children
// is part of the layout. At scale 2 the window is 721x281, and contentY plus scaled (30.5) comes
// to 61.
TEST_F (NameDialogs, LayoutAtScaleOneAndTwo)
{
    using R = juce::Rectangle<int>;
    AddUserPresetOverlay create ("CREATE USER PRESET", manager());
    OverwriteUserPresetOverlay overwrite ("OVERWRITE USER PRESET", manager());
    EditInstanceNameOverlay rename ("RENAME INSTANCE", &processor);
    for (WindowOverlay* d : std::initializer_list<WindowOverlay*>{&create, &overwrite, &rename})
    {
        SCOPED_TRACE (d->getTitle());
        EXPECT_EQ (d->getBounds(), R (0, 0, 360, 140));
        EXPECT_EQ (d->getChildComponent (0)->getBounds(), R (114, 66, 230, 20));
        EXPECT_EQ (d->getChildComponent (1)->getBounds(), R (226, 102, 120, 26));
        EXPECT_EQ (d->getChildComponent (2)->getBounds(), R (144, 102, 80, 26));
        d->setScale (2.0f);
        EXPECT_EQ (d->getBounds(), R (0, 0, 721, 281));
        EXPECT_EQ (d->contentY + d->scaled (30.5f), 61);
    }
    EXPECT_FLOAT_EQ (rename.nameEditor.getFont().getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (create.nameEditor.getFont().getHeight(), 28.0f);
}

TEST_F (NameDialogs, NameFieldsTakeANameTypedKeyByKey)
{
    AddUserPresetOverlay create ("CREATE USER PRESET", manager());
    EditInstanceNameOverlay rename ("RENAME INSTANCE", &processor);
    SharePresetOverlay share ("SHARE PRESET");
    share.reset ("<Orvel depth=\"5\"/>");
    // Rename opens on the instance name; clearing it with notification leaves an empty field to
    // type into.
    rename.nameEditor.setText ({}, true);
    // The framework re-applies a notified setText once the message loop runs; typing comes later.
    pump (30);

    // Keys arrive one at a time through keyPressed, the path real typing takes, for all three
    // fields alike.
    for (BetterTextEditor* field : {&create.nameEditor, &rename.nameEditor, &share.nameEditor})
    {
        // The underscore is not a name character and is dropped as it is typed.
        for (auto c : juce::String ("Keys_ 7"))
            field->keyPressed (juce::KeyPress (0, {}, c));
        EXPECT_EQ (field->getText(), "Keys 7");
    }
    // Lets the posted change messages reach each dialog before confirm and the share state code
    // are read; the typed name is written into the code as a _preset_name attribute ahead of
    // depth.
    pump (30);
    EXPECT_TRUE (create.confirmButton.isEnabled());
    EXPECT_TRUE (rename.confirmButton.isEnabled());
    EXPECT_EQ (share.stateCode, "<Orvel _preset_name=\"Keys 7\" depth=\"5\"/>");
}
