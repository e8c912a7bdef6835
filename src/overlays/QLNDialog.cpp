/*
 * Hosts an overlay in an always-on-top desktop window. The constructor takes ownership of the
 * content and scales the title bar. It sets resize limits, restores or centres the window, shows
 * it, and can make it modal. When given a component to follow, it polls every 30 ms and shifts the
 * window by however far that component moved. The close button only informs the listeners, and
 * setScale rescales the title bar.
 */
#include "overlays/QLNDialog.h"

QLNDialog::QLNDialog (const juce::String& title, WindowOverlay& content, float scaleToUse, bool resizable,
                      juce::String windowState, bool isModal, juce::Component* follow)
    : juce::DocumentWindow (title, juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, true), modal (isModal)
{
    setResizable (false, false);
    // Sets the scale, style and title-bar height before the content is attached and the window is
    // sized.
    applyScale (scaleToUse);

    content.setScale (scaleToUse);
    content.setBufferedToImage (false);

    setLookAndFeel (&lookAndFeel);
    setTitleBarTextCentred (false);
    setUsingNativeTitleBar (false);
    // true: the window resizes itself to fit the content.
    setContentOwned (&content, true);

    setResizable (resizable, false);
    if (resizable)
    {
        const auto total = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        // The minimum is 400.5 by 260.5 scaled and truncated, for example 600 by 390 at scale 1.5;
        // the maximum spans all displays together.
        setResizeLimits ((int) (400.5f * scale), (int) (260.5f * scale), total.getWidth(), total.getHeight());
    }

    setDropShadowEnabled (true);
    setOpaque (true);
    setRepaintsOnMouseActivity (false);
    setAlwaysOnTop (true);

    // A saved state string restores position and size; otherwise the window is centred at the size
    // the content gave it.
    if (windowState.isNotEmpty())
        restoreWindowStateFromString (windowState);
    else
        centreWithSize (getWidth(), getHeight());

    setVisible (true);
    if (modal)
        enterModalState (false, nullptr, false);

    followComponent = follow;
    if (followComponent != nullptr)
    {
        // The starting position is recorded here, so the first tick moves nothing unless the
        // component has moved since.
        lastFollowPosition = followComponent->getScreenPosition();
        startTimer (30);
    }
}

QLNDialog::~QLNDialog()
{
    stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
    setLookAndFeel (nullptr);
}

void QLNDialog::applyScale (float newScale)
{
    scale = newScale;
    lookAndFeel.scale = newScale;
    setTitleBarHeight ((int) (30.5f * newScale));
    // Lays the title bar out again at its new height.
    resized();
}

void QLNDialog::setScale (float newScale)
{
    // An unchanged scale causes no relayout.
    if (newScale != scale)
        applyScale (newScale);
}

void QLNDialog::addListener (Listener* listener)
{
    listeners.add (listener); // the list itself ignores one already present
}

void QLNDialog::closeButtonPressed()
{
    // A listener may delete this window and its list with it: iterate a copy and stop once it is gone.
    juce::Component::BailOutChecker checker (this);
    const auto snapshot = listeners.getListeners();
    for (auto* listener : snapshot)
    {
        if (checker.shouldBailOut())
            return;
        // A listener that an earlier one removed is skipped.
        if (listeners.contains (listener))
            listener->qlnDialogClosed (this);
    }
}

void QLNDialog::timerCallback()
{
    if (followComponent == nullptr)
        return;
    const auto p = followComponent->getScreenPosition();
    // For example, a move from (100, 50) to (110, 45) gives d = (10, -5), and the window shifts by
    // the same amount.
    const auto d = p - lastFollowPosition;
    if (d.x != 0 || d.y != 0)
    {
        setTopLeftPosition (getX() + d.x, getY() + d.y);
        lastFollowPosition = p;
    }
}

int QLNDialog::getDesktopWindowStyleFlags() const
{
    auto flags = juce::DocumentWindow::getDesktopWindowStyleFlags();
    if (modal)
        flags &= ~juce::ComponentPeer::windowAppearsOnTaskbar;
    return flags;
}
