// A tip's own desktop window: see-through only where the desktop can blend windows, opaque (every
// pixel painted, none left to show black) elsewhere, and never in the way of the mouse.

#include "editor/TipWindow.h"

#include "OverlayTestHelpers.h"
#include "ScreenTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
[[maybe_unused]] const auto* const privateDisplay = testing::AddGlobalTestEnvironment (new PrivateDisplayEnvironment);
} // namespace

TEST (TipWindow, SeeThroughOnlyWhereTheDesktopBlendsWindows)
{
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows()) << "the private display runs no compositor";
    TipWindow tip;
    EXPECT_FALSE (tip.isSeeThrough());
    EXPECT_TRUE (tip.isOpaque());
    bool self = true, children = true;
    tip.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    tip.setSeeThrough (true);
    EXPECT_TRUE (tip.isSeeThrough());
    EXPECT_FALSE (tip.isOpaque());
    tip.setSeeThrough (false);
    EXPECT_TRUE (tip.isOpaque());

    {
        orvel::host::Compositor compositor;
        ASSERT_TRUE (compositor.isRunning());
        EXPECT_TRUE (juce::Desktop::canUseSemiTransparentWindows());
        TipWindow composited;
        EXPECT_TRUE (composited.isSeeThrough());
        EXPECT_FALSE (composited.isOpaque());
    }
    EXPECT_FALSE (juce::Desktop::canUseSemiTransparentWindows()) << "the compositor has gone";
}

// A tip that is not on the desktop itself has no window of its own: hiding it must not hide the
// window of the component that holds it.
TEST (TipWindow, HeldInsideAnotherWindowItLeavesThatWindowShown)
{
    const juce::Colour green (0xff00c000);
    Backdrop holder ({200, 200, 240, 120}, green);
    TipWindow tip;
    tip.setBounds (10, 10, 50, 30);
    holder.addAndMakeVisible (tip);
    const juce::Point<int> probe (200 + 120, 200 + 90);
    ASSERT_TRUE (near (settledScreen ({probe.x, probe.y, 1, 1}).getPixelAt (0, 0), green));

    tip.setAlpha (0.0f);
    tip.setVisible (false);
    EXPECT_TRUE (near (settledScreen ({probe.x, probe.y, 1, 1}).getPixelAt (0, 0), green));
    tip.setAlpha (1.0f);
    tip.setVisible (true);
    EXPECT_TRUE (holder.isShowing());
}
