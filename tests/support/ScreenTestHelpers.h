#pragma once

// What a window shows on a display of the test's own, with or without a compositing manager.

#include "Compositor.h"
#include "HostedEditor.h"
#include "MessageLoop.h"
#include "PrivateDisplay.h"
#include "RenderTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvel::test
{
/** Runs every test of an executable on an X server of its own, started before the first test
    and so before the process's first window: what a tip looks like depends on whether the
    display runs a compositing manager, and the display the tests are started from may run one.
    Register it once per executable with testing::AddGlobalTestEnvironment. The server ends
    with the process. */
class PrivateDisplayEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        display = std::make_unique<orvel::host::PrivateDisplay> (1280, 1024);
        ASSERT_TRUE (display->isRunning()) << "Xvfb did not start";
    }

private:
    std::unique_ptr<orvel::host::PrivateDisplay> display;
};

/** A desktop window of one opaque colour, to see what is behind another window. With
    windowIgnoresMouseClicks it lets the clicks through to the windows beneath it. */
struct Backdrop : juce::Component
{
    Backdrop (juce::Rectangle<int> screenArea, juce::Colour c, int windowStyleFlags = 0) : colour (c)
    {
        setOpaque (true);
        setBounds (screenArea);
        addToDesktop (windowStyleFlags);
        setVisible (true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

/** The screen's pixels in an area once they have stopped changing and `painted` holds for them:
    the windows painted by the message loop and, where one runs, blended by the compositing
    manager a moment later. A window that is mapped but not yet painted shows black and holds
    still too, so on a busy machine only a pixel the window paints tells that it is there. */
inline juce::Image settledScreen (juce::Rectangle<int> area,
                                  const std::function<bool (const juce::Image&)>& painted = nullptr)
{
    auto previous = orvel::host::HostedEditor::captureScreen (area);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs();
    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
    {
        runMessageLoopFor (50);
        auto current = orvel::host::HostedEditor::captureScreen (area);
        if (i > 0 && samePixels (previous, current) && (painted == nullptr || painted (current)))
            return current;
        previous = current;
    }
    return previous;
}
} // namespace orvel::test
