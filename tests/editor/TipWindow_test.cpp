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
