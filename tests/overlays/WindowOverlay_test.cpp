/*
 * Tests a scaled overlay dialog and the window that hosts it. ProbeDialog is a minimal overlay
 * whose size follows its own layout fields, so the tests can read the base class's margins,
 * look-and-feel scales, painted background and press handling directly. The QLNDialog tests pass a
 * heap-allocated ProbeDialog by reference, and the window then owns it. They cover title-bar
 * height per scale, sizing driven by the content, listener dispatch on the close button, taskbar
 * and modal flags, resize limits, following another component and restoring a saved window state.
 * Checks that depend on the message loop pump it through the shared test helpers.
 */
#include "overlays/QLNDialog.h"

#include "OverlayTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** A dialog that sizes itself from its scale, as the preset dialogs do, and reports its deletion. */
struct ProbeDialog : WindowOverlay
{
    bool* deleted = nullptr;
    bool sizeFromScale = true;
    // Calls resized() first so windowWidth and windowHeight hold the layout for the default scale
    // before the component takes that size.
    ProbeDialog (bool* deletedFlag = nullptr) : WindowOverlay ("PROBE"), deleted (deletedFlag)
    {
        resized();
        setSize (windowWidth, windowHeight);
    }
    ~ProbeDialog() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    // The base call comes first so the layout fields already reflect the new scale when setSize
    // reads them; clearing sizeFromScale lets a test see whether the base class laid anything out
    // by itself.
    void setScale (float newScale) override
    {
        WindowOverlay::setScale (newScale);
        if (sizeFromScale)
            setSize (windowWidth, windowHeight);
    }
    // These accessors expose the scales the base class handed to its look-and-feel objects, which
    // the tests could not otherwise read.
    float buttonScale() const { return buttonLookAndFeel.scale; }
    float symbolScale() const { return symbolLookAndFeel.scale; }
    float overlayScale() const { return overlayLookAndFeel.scale; }
};

// Paints only the overlay's own paint(), without children, into a cleared ARGB image of its
// current size, so each pixel can be compared with the background colour.
juce::Image paintOverlay (WindowOverlay& overlay)
{
    juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
    juce::Graphics g (image);
    overlay.paint (g);
    return image;
}

// Counts close notifications and can run an action inside the callback, which one test uses to
// delete the dialog while it is still dispatching.
struct ClosedLog : QLNDialog::Listener
{
    int calls = 0;
    std::function<void (QLNDialog*)> action;
    void qlnDialogClosed (QLNDialog* d) override
    {
        ++calls;
        if (action)
            action (d);
    }
};
} // namespace

// Each case builds a fresh dialog. The content strip spans the width minus a margin on each side,
// with no insets and content at the top; at 1.5, for example, it starts at 21 and is 630 - 2 * 21
// = 588 wide.
TEST (WindowOverlay, LayoutMetricsAtEachScale)
{
    const struct
    {
        float scale;
        int width, height, margin;
    } cases[] = {
        {1.0f, 420, 200, 14},
        {1.25f, 525, 250, 18},
        {1.5f, 630, 300, 21},
        {2.0f, 841, 401, 29},
    };
    for (auto c : cases)
    {
        ProbeDialog overlay;
        overlay.setScale (c.scale);
        overlay.resized();
        SCOPED_TRACE (c.scale);
        EXPECT_EQ (overlay.windowWidth, c.width);
        EXPECT_EQ (overlay.windowHeight, c.height);
        EXPECT_EQ (overlay.margin, c.margin);
        EXPECT_EQ (overlay.contentX, c.margin);
        EXPECT_EQ (overlay.contentWidth, c.width - 2 * c.margin);
        EXPECT_EQ (overlay.contentY, 0);
        EXPECT_EQ (overlay.insetX, 0);
        EXPECT_EQ (overlay.insetY, 0);
    }
}

TEST (WindowOverlay, SetScalePassesTheScaleToButtonAndSymbolStylesEvenWhenUnchanged)
{
    ProbeDialog overlay;
    overlay.setScale (1.5f);
    EXPECT_EQ (overlay.buttonScale(), 1.5f);
    EXPECT_EQ (overlay.symbolScale(), 1.5f);
    EXPECT_EQ (overlay.overlayScale(), 1.0f); // each dialog keeps that one in its own layout

    // An unchanged overlay scale still reaches the styles.
    overlay.sizeFromScale = false;
    // No layout produces -1, so it survives only if setScale with the same scale skips the layout.
    overlay.windowWidth = -1;
    overlay.setScale (1.5f);
    EXPECT_EQ (overlay.windowWidth, -1) << "no layout for an unchanged scale";
    EXPECT_EQ (overlay.buttonScale(), 1.5f);
}

TEST (WindowOverlay, BackgroundShadesTheTopEdgeByScale)
{
    // Painted pixels are compared with this value; the middle of the area and the rows below the
    // shaded top edge must match it exactly.
    const juce::Colour background (0xffeeeeee);
    ProbeDialog unscaled;
    unscaled.setSize (120, 40);
    const auto at1 = paintOverlay (unscaled);
    EXPECT_EQ (at1.getPixelAt (60, 30), background);
    EXPECT_NE (at1.getPixelAt (0, 1), background) << "four lines start at x = 0";
    EXPECT_NE (at1.getPixelAt (60, 3), background);
    EXPECT_EQ (at1.getPixelAt (60, 4), background) << "four lines only";
    // Within the shaded band at scale 1, row 1 must be darker than row 2 and row 0 brighter than
    // row 1.
    EXPECT_LT (at1.getPixelAt (60, 1).getBrightness(), at1.getPixelAt (60, 2).getBrightness());
    EXPECT_GT (at1.getPixelAt (60, 0).getBrightness(), at1.getPixelAt (60, 1).getBrightness())
        << "a light line lies over the first dark one";

    ProbeDialog scaled;
    scaled.setScale (1.25f);
    scaled.setSize (120, 40);
    const auto at125 = paintOverlay (scaled);
    EXPECT_EQ (at125.getPixelAt (0, 1), background) << "five lines start at x = 1";
    EXPECT_NE (at125.getPixelAt (60, 4), background) << "a fifth line";
    EXPECT_EQ (at125.getPixelAt (60, 5), background);
}

TEST (WindowOverlay, PressesInsideTheWindowDoNotClose)
{
    ProbeDialog overlay;
    overlay.setSize (200, 100);
    overlay.resized();
    MessageLog log;
    overlay.addChangeListener (&log);
    // The corners and the centre of a 200 by 100 overlay without insets all count as inside, so
    // none of these presses may post anything.
    for (auto p : {juce::Point<float> (0, 0), juce::Point<float> (100, 50), juce::Point<float> (200, 100)})
        overlay.mouseDown (mouseEventAt (overlay, p, p));

    // With insets a press in the surround asks to close.
    overlay.insetX = 10;
    overlay.mouseDown (mouseEventAt (overlay, {5, 50}, {5, 50}));
    // The close request arrives through the message loop, so the test pumps until it appears and
    // then a little longer to be sure no second event follows.
    ASSERT_TRUE (pumpUntil ([&] { return log.events.size() == 1; }));
    pump (20);
    EXPECT_EQ (log.events, juce::StringArray ({"close"}));
}

TEST (QLNDialog, TitleBarHeightAndContentFollowTheScale)
{
    const struct
    {
        float scale;
        int titleBar;
    } cases[] = {{1.0f, 30}, {1.25f, 38}, {1.5f, 45}, {2.0f, 61}};
    for (auto c : cases)
    {
        SCOPED_TRACE (c.scale);
        // Allocated with new because the dialog takes ownership of its content; the arguments
        // after the scale are the resizable flag, a saved window state, the modal flag and the
        // component to follow.
        auto* overlay = new ProbeDialog();
        QLNDialog dialog ("PROBE", *overlay, c.scale, false, {}, true, nullptr);
        EXPECT_EQ (dialog.getTitleBarHeight(), c.titleBar);
        EXPECT_EQ (overlay->getScale(), c.scale);
        EXPECT_EQ (overlay->getCachedComponentImage(), nullptr);
        EXPECT_EQ (dialog.getContentComponent(), overlay);
        const auto frame = dialog.getContentComponentBorder();
        EXPECT_EQ (dialog.getWidth(), overlay->getWidth() + frame.getLeftAndRight());
        EXPECT_EQ (dialog.getHeight(), overlay->getHeight() + frame.getTopAndBottom());
        // The top of the content border is the frame's own top thickness plus the title bar, so
        // subtracting one leaves the other, e.g. 38 at scale 1.25.
        EXPECT_EQ (frame.getTop() - dialog.getBorderThickness().getTop(), c.titleBar);
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_TRUE (dialog.isAlwaysOnTop());
        EXPECT_TRUE (dialog.isCurrentlyModal (false));
        EXPECT_FALSE (dialog.isResizable());
    }
}

TEST (QLNDialog, RescalingTheWindowThenTheContentResizesBoth)
{
    auto* overlay = new ProbeDialog();
    QLNDialog dialog ("PROBE", *overlay, 1.0f, false, {}, true, nullptr);
    const auto frame = dialog.getBorderThickness().getLeftAndRight();
    EXPECT_EQ (dialog.getWidth(), 420 + frame);
    // The window's scale resizes only the title bar. The content keeps its size until its own
    // setScale runs, after which the window becomes 630 plus frame wide and 300 plus the 45-pixel
    // title bar plus frame high.
    dialog.setScale (1.5f);
    EXPECT_EQ (dialog.getTitleBarHeight(), 45);
    EXPECT_EQ (overlay->getScale(), 1.0f) << "the window leaves the content to the owner";
    overlay->setScale (1.5f);
    EXPECT_EQ (dialog.getWidth(), 630 + frame);
    EXPECT_EQ (dialog.getHeight(), 300 + 45 + dialog.getBorderThickness().getTopAndBottom());
}

TEST (QLNDialog, DeletingTheWindowDeletesTheOverlay)
{
    bool deleted = false;
    auto dialog =
        std::make_unique<QLNDialog> ("PROBE", *new ProbeDialog (&deleted), 1.0f, false, juce::String(), true, nullptr);
    EXPECT_FALSE (deleted);
    dialog.reset();
    EXPECT_TRUE (deleted);
}

TEST (QLNDialog, CloseButtonInformsEachListenerOnceAndStopsWhenTheWindowIsGone)
{
    auto dialog = std::make_unique<QLNDialog> ("PROBE", *new ProbeDialog(), 1.0f, false, juce::String(), true, nullptr);
    ClosedLog first, second;
    dialog->addListener (&first);
    // Registering the same listener twice must still give it only one call per press.
    dialog->addListener (&first);
    dialog->addListener (&second);
    dialog->closeButtonPressed();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    EXPECT_TRUE (dialog->isVisible()) << "the window never closes itself";

    // Deleting the dialog from inside the first listener must stop the dispatch, so the second
    // listener keeps its count of one.
    first.action = [&] (QLNDialog* d)
    {
        EXPECT_EQ (d, dialog.get());
        dialog.reset();
    };
    auto* raw = dialog.get();
    raw->closeButtonPressed();
    EXPECT_EQ (first.calls, 2);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (dialog, nullptr);
}

TEST (QLNDialog, ModalWindowHasNoTaskbarEntry)
{
    QLNDialog modal ("PROBE", *new ProbeDialog(), 1.0f, false, {}, true, nullptr);
    QLNDialog plain ("PROBE", *new ProbeDialog(), 1.0f, false, {}, false, nullptr);
    // Only the modal dialog drops the taskbar flag; the non-modal one keeps it and is not modal.
    EXPECT_EQ (modal.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_NE (plain.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_FALSE (plain.isCurrentlyModal (false));
}

TEST (QLNDialog, ResizableWindowGetsItsLimits)
{
    QLNDialog dialog ("PROBE", *new ProbeDialog(), 1.5f, true, {}, false, nullptr);
    ASSERT_TRUE (dialog.isResizable());
    auto* limits = dialog.getConstrainer();
    ASSERT_NE (limits, nullptr);
    // At scale 1.5 the constrainer's minimum is 600 by 390, and its maximum width is the width of
    // all displays taken together.
    EXPECT_EQ (limits->getMinimumWidth(), 600);
    EXPECT_EQ (limits->getMinimumHeight(), 390);
    const auto total = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    EXPECT_EQ (limits->getMaximumWidth(), total.getWidth());
}

TEST (QLNDialog, FollowsTheEditorAndKeepsAUserOffset)
{
    juce::Component editor;
    editor.setBounds (100, 100, 400, 300);
    QLNDialog dialog ("PROBE", *new ProbeDialog(), 1.0f, false, {}, true, &editor);
    // When the editor moves 40 pixels right, the dialog must follow by the same offset once its
    // timer has run, hence pumpUntil rather than an immediate check.
    const auto start = dialog.getPosition();

    editor.setTopLeftPosition (140, 100);
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getPosition() != start; }));
    EXPECT_EQ (dialog.getPosition(), start + juce::Point<int> (40, 0));

    // The user drags the dialog aside; the editor's next move is added to that place.
    dialog.setTopLeftPosition (dialog.getX() + 15, dialog.getY() + 25);
    const auto dragged = dialog.getPosition();
    // Pumping while the editor stays still must leave the user's drag in place rather than pulling
    // the dialog back to its earlier relative position.
    pump (60);
    EXPECT_EQ (dialog.getPosition(), dragged);
    editor.setTopLeftPosition (140, 90);
    ASSERT_TRUE (pumpUntil ([&] { return dialog.getPosition() != dragged; }));
    EXPECT_EQ (dialog.getPosition(), dragged + juce::Point<int> (0, -10));
}

TEST (QLNDialog, WithoutAFollowedComponentTheWindowStays)
{
    QLNDialog dialog ("PROBE", *new ProbeDialog(), 1.0f, false, {}, true, nullptr);
    const auto start = dialog.getPosition();
    // With no component to follow, no timer is started, so pumping cannot move the window.
    EXPECT_FALSE (dialog.isTimerRunning());
    pump (60);
    EXPECT_EQ (dialog.getPosition(), start);
}

// The window has no key bindings of its own: Escape and Return neither close it nor reach the owner.
TEST (QLNDialog, EscapeAndReturnDoNotCloseTheWindow)
{
    auto* overlay = new ProbeDialog();
    QLNDialog dialog ("PROBE", *overlay, 1.0f, false, {}, true, nullptr);
    ClosedLog closed;
    dialog.addListener (&closed);
    MessageLog log;
    overlay->addChangeListener (&log);
    overlay->addActionListener (&log);
    for (auto key : {juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey)})
    {
        EXPECT_FALSE (dialog.keyPressed (key));
        EXPECT_FALSE (overlay->keyPressed (key));
    }
    pump (30);
    EXPECT_EQ (closed.calls, 0);
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isCurrentlyModal (false));
}

TEST (QLNDialog, SavedWindowStatePlacesTheWindowInsteadOfCentring)
{
    juce::String state;
    juce::Rectangle<int> placed;
    {
        QLNDialog first ("PROBE", *new ProbeDialog(), 1.0f, false, {}, false, nullptr);
        first.setTopLeftPosition (37, 41);
        placed = first.getBounds();
        // The first dialog is destroyed at the end of the block; its state string alone must
        // reproduce its bounds in the second dialog.
        state = first.getWindowStateAsString();
    }
    QLNDialog second ("PROBE", *new ProbeDialog(), 1.0f, false, state, false, nullptr);
    EXPECT_EQ (second.getBounds(), placed);

    // An unreadable state leaves the window where it is, at its content's size.
    QLNDialog third ("PROBE", *new ProbeDialog(), 1.0f, false, "not a state", false, nullptr);
    // Both dialogs hold the same kind of content, so only the width is compared; the position is
    // not checked.
    EXPECT_EQ (third.getWidth(), placed.getWidth());
}
