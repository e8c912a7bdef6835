/*
 * A fixed-size, always-on-top dialog window that shows content it does not own, scaled by the
 * dialog scale and modal from the moment it is built. With an owner it is centred on that owner,
 * and a timer moves it by the owner's moves and closes it once the owner stops showing. Closing
 * runs once: it stops the timer, leaves the modal state, calls onClose and hides the window if it
 * still exists.
 */
#include "settings/KX_DialogWindow.h"

namespace
{
const juce::Colour windowBackground (0xff202020u);
constexpr float designTitleBarHeight = 26.0f;
} // namespace

KX_DialogWindow::KX_DialogWindow (const juce::String& title, juce::Component* content, juce::Component* ownerIn,
                                  float scale, std::function<void()> onCloseIn)
    : juce::DocumentWindow (title, windowBackground, juce::DocumentWindow::closeButton, true), owner (ownerIn),
      onClose (std::move (onCloseIn))
{
    lookAndFeel.scale = scale;
    setLookAndFeel (&lookAndFeel);
    setUsingNativeTitleBar (false);
    // The title bar scales with the dialog: 26 at scale 1, 39 at 1.5.
    setTitleBarHeight ((int) (designTitleBarHeight * scale));
    // Resizes the window to the content, so the centring below uses the content's size.
    setContentNonOwned (content, true);
    setResizable (false, false);
    setDropShadowEnabled (true);
    setAlwaysOnTop (true);

    if (owner != nullptr)
    {
        centreAroundComponent (owner, getWidth(), getHeight());
        // The starting point for the move deltas in timerCallback.
        lastOwnerPosition = owner->getScreenPosition();
        startTimer (followIntervalMs);
    }
    else
        centreWithSize (getWidth(), getHeight());

    setVisible (true);
    enterModalState (false, nullptr, false);
    toFront (true);
    grabKeyboardFocus();
}

KX_DialogWindow::~KX_DialogWindow()
{
    exitModalState (0);
    stopTimer();
    setLookAndFeel (nullptr);
}

int KX_DialogWindow::getDesktopWindowStyleFlags() const
{
    // Keeps the dialog off the taskbar.
    return juce::DocumentWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}

void KX_DialogWindow::closeButtonPressed()
{
    // The timer and the close button can both get here; only the first call acts.
    if (closed)
        return;
    closed = true;
    stopTimer();
    exitModalState (0);
    // Copied first: the callback may belong to an owner that deletes this window.
    juce::Component::SafePointer<KX_DialogWindow> self (this);
    if (auto callback = onClose)
        callback();
    // SafePointer is null when the callback deleted this window, so nothing touches it afterwards.
    if (self != nullptr)
        setVisible (false);
}

void KX_DialogWindow::timerCallback()
{
    // An owner that stops showing closes the dialog the normal way, so whoever watches the
    // close (the settings button, the dialog-open switch) sees it.
    if (owner == nullptr || ! owner->isShowing())
    {
        closeButtonPressed();
        return;
    }
    const auto p = owner->getScreenPosition();
    // Moves by the owner's delta: an owner moving from (100, 100) to (120, 90) shifts the dialog
    // by (20, -10).
    const auto d = p - lastOwnerPosition;
    if (d.x != 0 || d.y != 0)
    {
        setTopLeftPosition (getX() + d.x, getY() + d.y);
        lastOwnerPosition = p;
    }
}
