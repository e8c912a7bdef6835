// The settings and shortcuts window: title bar per scale, following its owner, closing once,
// and closing the normal way when the owner disappears.

#include "OverlayTestHelpers.h"
#include "settings/KX_DialogWindow.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** A window on the desktop standing for the plug-in editor. */
struct OwnerWindow : juce::Component
{
    // Puts a 400 × 200 window on the desktop at (100, 100) with no style flags, so a dialog given
    // it as owner has a real screen position to centre on and follow.
    OwnerWindow()
    {
        setBounds (100, 100, 400, 200);
        addToDesktop (0);
        setVisible (true);
    }
    // Taken off the desktop on destruction, so no test leaves its owner window behind for the
    // next.
    ~OwnerWindow() override { removeFromDesktop(); }
};

struct Content : juce::Component
{
    // A fixed 300 × 200 size lets the tests check the dialog's size as content plus title bar and
    // border.
    Content() { setSize (300, 200); }
};
} // namespace

TEST (DialogWindow, TitleBarHeightPerScale)
{
    struct Row
    {
        float scale;
        int titleBar;
    };
    // Each row pairs a UI scale with its expected title bar height; at scale 1 the window's inner
    // height must be 26 + 200 = 226.
    for (const auto& row : {Row{1.0f, 26}, Row{1.25f, 32}, Row{1.5f, 39}, Row{2.0f, 52}})
    {
        Content content;
        KX_DialogWindow window ("Settings", &content, nullptr, row.scale, nullptr);
        EXPECT_EQ (window.getTitleBarHeight(), row.titleBar) << row.scale;
        const auto border = window.getBorderThickness();
        EXPECT_EQ (window.getHeight() - border.getTopAndBottom(), row.titleBar + 200) << "sized from its content";
        EXPECT_EQ (window.getWidth() - border.getLeftAndRight(), 300);
    }
}

TEST (DialogWindow, ModalOnTopWithoutTaskbarEntryOrResizing)
{
    Content content;
    KX_DialogWindow window ("Settings", &content, nullptr, 1.0f, nullptr);
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isCurrentlyModal());
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_FALSE (window.isResizable());
    EXPECT_EQ (window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_EQ (window.getContentComponent(), &content);
}

TEST (DialogWindow, FollowsTheOwnerAndKeepsADraggedOffset)
{
    OwnerWindow owner;
    Content content;
    KX_DialogWindow window ("Settings", &content, &owner, 1.0f, nullptr);
    const auto start = window.getPosition();
    EXPECT_EQ (window.getBounds().getCentre(), owner.getScreenBounds().getCentre()) << "centred on the owner";

    window.setTopLeftPosition (start + juce::Point<int> (0, 30)); // the user drags it aside
    owner.setTopLeftPosition (owner.getX() + 40, owner.getY());
    // Pumps the message loop until x has moved by the owner's 40 pixels, then checks that the
    // user's 30-pixel drag survives in y.
    ASSERT_TRUE (pumpUntil ([&] { return window.getX() == start.x + 40; }));
    EXPECT_EQ (window.getY(), start.y + 30);
}

TEST (DialogWindow, CloseButtonRunsOnCloseOnceAndLeavesTheWindowHidden)
{
    Content content;
    int closes = 0;
    KX_DialogWindow window ("Settings", &content, nullptr, 1.0f, [&] { ++closes; });
    // A second press after the window has closed must not run the callback again.
    window.closeButtonPressed();
    window.closeButtonPressed();
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isCurrentlyModal());
    EXPECT_TRUE (window.isClosed());
}

TEST (DialogWindow, AnOwnerThatStopsShowingClosesTheDialogTheNormalWay)
{
    // Whoever watches the close (the settings button, the dialog-open switch) must learn of it.
    auto owner = std::make_unique<OwnerWindow>();
    Content content;
    int closes = 0;
    KX_DialogWindow window ("Settings", &content, owner.get(), 1.0f, [&] { ++closes; });
    // Hiding the owner is enough to start the close; the test waits on the callback rather than on
    // the window's visibility.
    owner->setVisible (false);
    ASSERT_TRUE (pumpUntil ([&] { return closes > 0; }));
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isCurrentlyModal());

    // Showing the owner again and pumping for 100 ms must neither reopen the dialog nor call the
    // callback a second time.
    owner->setVisible (true);
    pump (100);
    EXPECT_EQ (closes, 1) << "closed once, and the owner's return does not bring it back";
    EXPECT_FALSE (window.isVisible());
}

TEST (DialogWindow, OnCloseMayDeleteTheWindow)
{
    Content content;
    std::unique_ptr<KX_DialogWindow> window;
    // The callback destroys the window while its closeButtonPressed is still running; the pointer
    // must end null and the call must return normally.
    window = std::make_unique<KX_DialogWindow> ("Settings", &content, nullptr, 1.0f, [&] { window.reset(); });
    window->closeButtonPressed();
    EXPECT_EQ (window, nullptr);
}

TEST (DialogWindow, DeletingAWindowLeavesContentItDoesNotOwn)
{
    // The content outlives the window's scope, so once the window is gone it must be unparented
    // and keep its 300-pixel width.
    Content content;
    {
        KX_DialogWindow window ("Shortcuts", &content, nullptr, 1.0f, nullptr);
    }
    EXPECT_EQ (content.getParentComponent(), nullptr);
    EXPECT_EQ (content.getWidth(), 300);
}
