// Xlib reads the events that come before a reply into its own queue: any round trip on JUCE's
// connection outside its event callback (a paint waiting for its completion, a query of the
// pointer or of a window, an error trap's sync) leaves the connection's socket with nothing to
// read, so a loop that waits on the socket, as a host's run loop does, would act on a click only
// when the next event arrived, such as the pointer's next move. A click queued that way is taken
// without any further input.

#include "MessageLoop.h"
#include "OtherXClient.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

using namespace orvel::test;

namespace
{
struct ClickCounter : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    void mouseDown (const juce::MouseEvent&) override { ++clicks; }

    int clicks = 0;
};
} // namespace

TEST (XInputReadAhead, AClickQueuedByARoundTripOfAnotherCallbackIsTakenWithoutFurtherInput)
{
    OtherXClient other;
    ASSERT_TRUE (other.isConnected());
    ClickCounter window;
    window.setBounds (40, 40, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    const auto handle = (unsigned long) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    // Shown and painted: nothing more comes on the connection unless the test sends it.
    runMessageLoopFor (300);

    // A callback (as a timer's) during which the click arrives, and which then asks the server
    // something: the click is read into Xlib's queue along with the reply.
    bool queued = false;
    // Should the loop not run the call in time, it runs after this test: it acts only while the
    // objects it uses are here.
    const auto here = std::make_shared<bool>();
    juce::MessageManager::callAsync (
        [&, stillHere = std::weak_ptr<bool> (here)]
        {
            if (stillHere.expired())
                return;
            other.click (handle, 20, 20);
            juce::Desktop::getMousePosition();
            queued = true;
        });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return queued; }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return window.clicks == 1; })) << "the click waited for further input";
    window.removeFromDesktop();
}
