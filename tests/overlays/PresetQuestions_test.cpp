/*
 * Tests the yes/no preset dialogs (overwrite default, delete user preset, revert default) and the
 * one-button notice that no user preset slot is free: their labels, the messages they send, their
 * sizes at scale 1 and after rescaling, and how the delete question lays out its text. Messages
 * are read from a MessageLog after pumping the message loop, because they arrive asynchronously.
 * Text placement is measured by snapshotting a dialog and finding its dark pixels, so the checks
 * do not depend on the exact glyphs drawn.
 */
#include "overlays/CannotCreatePresetOverlay.h"
#include "overlays/DeleteUserPresetOverlay.h"
#include "overlays/OverwriteDefaultPresetOverlay.h"
#include "overlays/QLNDialog.h"
#include "overlays/RevertDefaultPresetOverlay.h"

#include "OverlayTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** Exposes the style scale the dialog hands its buttons. */
template <typename Dialog> struct Exposed : Dialog
{
    using Dialog::Dialog;
    // A subclass that inherits the dialog's constructors can reach overlayLookAndFeel, so a test
    // can read the scale the buttons are styled with.
    float styleScale() const { return this->overlayLookAndFeel.scale; }
};

// A fresh Listening per dialog means each case starts with an empty log.
struct Listening
{
    MessageLog log;
    void attach (AbstractOverlay& o)
    {
        o.addChangeListener (&log);
        o.addActionListener (&log);
    }
};

/** Topmost, lowest and rightmost dark text rows/pixels above a line, or -1 when none. */
struct TextExtent
{
    int top = -1, bottom = -1, right = -1;
};

// Snapshots the component at scale 1 and scans rows from y 5 up to, but not including, aboveY; a
// pixel under 0.3 brightness counts as text. top is the first row with text, bottom the last, and
// right the largest x over all scanned rows.
TextExtent textExtent (juce::Component& c, int aboveY)
{
    auto image = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
    TextExtent e;
    for (int y = 5; y < aboveY; ++y)
    {
        bool rowHasText = false;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.3f)
            {
                rowHasText = true;
                e.right = std::max (e.right, x);
            }
        if (rowHasText && e.top < 0)
            e.top = y;
        if (rowHasText)
            e.bottom = y;
    }
    return e;
}
} // namespace

// The confirm labels differ between dialogs, and revert shares delete's label; the notice has only
// its Ok button. A delete dialog starts with index -1 and no name until reset supplies both.
TEST (PresetQuestions, ButtonTextsAndStartingValues)
{
    OverwriteDefaultPresetOverlay overwrite ("OVERWRITE DEFAULT PRESET");
    DeleteUserPresetOverlay del ("DELETE USER PRESET");
    RevertDefaultPresetOverlay revert ("REVERT DEFAULT PRESET");
    CannotCreatePresetOverlay full ("ALL USER PRESET SLOTS IN USE");

    EXPECT_EQ (overwrite.confirmButton.getButtonText(), "Yes, overwrite");
    EXPECT_EQ (del.confirmButton.getButtonText(), "Yes, Delete");
    EXPECT_EQ (revert.confirmButton.getButtonText(), "Yes, Delete");
    for (auto* cancel : {&overwrite.cancelButton, &del.cancelButton, &revert.cancelButton})
    {
        EXPECT_EQ (cancel->getButtonText(), "Cancel");
        EXPECT_TRUE (cancel->isVisible());
    }
    EXPECT_EQ (full.okButton.getButtonText(), "Ok");
    EXPECT_EQ (full.getNumChildComponents(), 1);
    EXPECT_EQ (del.presetIndex, -1);
    EXPECT_TRUE (del.presetName.isEmpty());
    EXPECT_EQ (del.getTitle(), "DELETE USER PRESET");

    del.reset (7, "Bright");
    EXPECT_EQ (del.presetIndex, 7);
    EXPECT_EQ (del.presetName, "Bright");

    // reset on the overwrite-default dialog leaves its confirm button disabled.
    overwrite.reset();
    EXPECT_FALSE (overwrite.confirmButton.isEnabled());
}

// For each dialog, confirm sends its action and then close, while cancel sends only close;
// children 0 and 1 are taken as the confirm and cancel buttons. The extra pump after close gives
// any late message time to arrive, so an unexpected extra entry would show.
TEST (PresetQuestions, ConfirmSendsTheActionBeforeTheCloseAndCancelOnlyCloses)
{
    struct Case
    {
        std::function<std::unique_ptr<WindowOverlay>()> make;
        const char* action;
    };
    const Case cases[] = {
        {[] { return std::make_unique<OverwriteDefaultPresetOverlay> ("T"); },
         "overwriteDefaultPresetOverlay_overwrite"},
        {[] { return std::make_unique<DeleteUserPresetOverlay> ("T"); }, "deleteUserPresetOverlay_delete"},
        {[] { return std::make_unique<RevertDefaultPresetOverlay> ("T"); }, "revertDefaultPresetOverlay_revert"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        for (bool confirm : {true, false})
        {
            auto dialog = c.make();
            Listening l;
            l.attach (*dialog);
            auto* confirmButton = dynamic_cast<juce::Button*> (dialog->getChildComponent (0));
            auto* cancelButton = dynamic_cast<juce::Button*> (dialog->getChildComponent (1));
            ASSERT_NE (confirmButton, nullptr);
            ASSERT_NE (cancelButton, nullptr);
            (confirm ? confirmButton : cancelButton)->triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return l.log.events.contains ("close"); }));
            pump (20);
            const juce::StringArray expected =
                confirm ? juce::StringArray{c.action, "close"} : juce::StringArray{"close"};
            EXPECT_EQ (l.log.events, expected);

            // A button that is not the dialog's is ignored.
            l.log.events.clear();
            // buttonClicked with a button the dialog does not own must send nothing.
            juce::TextButton stranger;
            dialog->buttonClicked (&stranger);
            pump (20);
            EXPECT_TRUE (l.log.events.isEmpty());
        }
    }
}

// The notice never sends an action: Ok only closes, and closing the QLNDialog window around it
// from the title bar notifies that window's listener once while the notice itself sends nothing.
TEST (PresetQuestions, NoFreeSlotClosesByOkOrTitleBarWithoutAnAction)
{
    {
        CannotCreatePresetOverlay full ("ALL USER PRESET SLOTS IN USE");
        Listening l;
        l.attach (full);
        full.okButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return l.log.events.contains ("close"); }));
        pump (20);
        EXPECT_EQ (l.log.events, juce::StringArray{"close"});
    }

    auto* full = new CannotCreatePresetOverlay ("ALL USER PRESET SLOTS IN USE");
    Listening l;
    l.attach (*full);
    QLNDialog window ("ALL USER PRESET SLOTS IN USE", *full, 1.0f, false, {}, true, nullptr);
    struct Closed : QLNDialog::Listener
    {
        int count = 0;
        void qlnDialogClosed (QLNDialog*) override { ++count; }
    } closed;
    window.addListener (&closed);
    window.closeButtonPressed();
    pump (30);
    EXPECT_EQ (closed.count, 1);
    EXPECT_TRUE (l.log.events.isEmpty());
}

// Fixed scale-1 geometry: overwrite is 330x140, delete and the notice are 320x110, and revert is
// 360x140. In each yes/no dialog, cancel sits left of confirm with a 2 px gap, for example
// overwrite's cancel ends at 194 and its confirm starts at 196. contentWidth is the width less 28:
// 330 gives 302 and 320 gives 292.
TEST (PresetQuestions, SizesAndButtonsAtScaleOne)
{
    using R = juce::Rectangle<int>;
    OverwriteDefaultPresetOverlay overwrite ("T");
    DeleteUserPresetOverlay del ("T");
    RevertDefaultPresetOverlay revert ("T");
    CannotCreatePresetOverlay full ("T");

    EXPECT_EQ (overwrite.getBounds(), R (0, 0, 330, 140));
    EXPECT_EQ (overwrite.confirmButton.getBounds(), R (196, 102, 120, 26));
    EXPECT_EQ (overwrite.cancelButton.getBounds(), R (114, 102, 80, 26));
    EXPECT_EQ (overwrite.contentWidth, 302);

    EXPECT_EQ (del.getBounds(), R (0, 0, 320, 110));
    EXPECT_EQ (del.confirmButton.getBounds(), R (201, 73, 110, 26));
    EXPECT_EQ (del.cancelButton.getBounds(), R (119, 73, 80, 26));
    EXPECT_EQ (del.contentWidth, 292);

    EXPECT_EQ (revert.getBounds(), R (0, 0, 360, 140));
    EXPECT_EQ (revert.confirmButton.getBounds(), R (241, 103, 110, 26));
    EXPECT_EQ (revert.cancelButton.getBounds(), R (159, 103, 80, 26));

    EXPECT_EQ (full.getBounds(), R (0, 0, 320, 110));
    EXPECT_EQ (full.okButton.getBounds(), R (226, 74, 80, 22));
}

// Rescaling resizes each dialog and hands the scale to the button style: overwrite at 1.25 becomes
// 413x175 from 412.5x175, delete at 2 becomes 641x221, a pixel over 640x220 each way, and the
// notice's Ok button at 2 sits at (451, 147) with size 161x45.
TEST (PresetQuestions, RescalingResizesAndPassesTheScaleToTheButtonStyle)
{
    Exposed<OverwriteDefaultPresetOverlay> overwrite ("T");
    overwrite.setScale (1.25f);
    EXPECT_EQ (overwrite.getWidth(), 413);
    EXPECT_EQ (overwrite.getHeight(), 175);
    EXPECT_FLOAT_EQ (overwrite.styleScale(), 1.25f);

    Exposed<DeleteUserPresetOverlay> del ("T");
    del.setScale (2.0f);
    EXPECT_EQ (del.getWidth(), 641);
    EXPECT_EQ (del.getHeight(), 221);
    EXPECT_FLOAT_EQ (del.styleScale(), 2.0f);

    Exposed<CannotCreatePresetOverlay> full ("T");
    full.setScale (2.0f);
    EXPECT_EQ (full.okButton.getBounds(), juce::Rectangle<int> (451, 147, 161, 45));
}

// A 32-character name does not fit on one line, so the question wraps: dark pixels reach below y
// 40 but stay at or left of the width minus the margin, and all of them lie above the buttons.
TEST (PresetQuestions, DeleteQuestionWrapsALongNameInsideTheDialog)
{
    DeleteUserPresetOverlay del ("T");
    del.reset (3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcde");
    ASSERT_EQ (del.presetName.length(), 32);
    const auto e = textExtent (del, del.confirmButton.getY());
    // A second line below the first (baseline 30, 14 px font), still above the buttons.
    EXPECT_GT (e.bottom, 40);
    EXPECT_LT (e.right, del.getWidth() - del.margin + 1);
}

// Both dialogs put their first line on baseline 30, so at scale 2 the text should rise about twice
// as far above it: the height above 30 must lie between 1.7 and 2.3 times the scale-1 height, plus
// one pixel. Example: 10 px at scale 1 allows 17 to 24 px at scale 2.
TEST (PresetQuestions, DeleteQuestionKeepsItsBaselineButScalesItsFont)
{
    DeleteUserPresetOverlay small ("T"), large ("T");
    small.reset (0, "Bright");
    large.reset (0, "Bright");
    large.setScale (2.0f);
    const auto atOne = textExtent (small, 30);
    const auto atTwo = textExtent (large, 40);
    // Both first lines rest on the same baseline; the doubled font reaches twice as high above it.
    ASSERT_GT (atOne.top, 0);
    ASSERT_GT (atTwo.top, 0);
    EXPECT_GE (30 - atTwo.top, (30 - atOne.top) * 17 / 10);
    EXPECT_LE (30 - atTwo.top, (30 - atOne.top) * 23 / 10 + 1);
}
