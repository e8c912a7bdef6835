// A window on the desktop, as the editor and its dialogs open them. Stray X errors (which a
// window manager-less display raises) must not end the test process.

#include "MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

TEST (DesktopWindow, OpensAndClosesUnderTheTestDisplay)
{
    juce::Component window;
    window.setSize (200, 100);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    orvel::test::runMessageLoopFor (50);
    window.removeFromDesktop();
}
