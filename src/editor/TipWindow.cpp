/*
 * Keeps a tip's desktop window shown only while the tip is visible and not fully transparent, and
 * keeps its opacity in step with the see-through setting.
 */
#include "editor/TipWindow.h"

TipWindow::TipWindow()
{
    setOpaque (! seeThrough);
    // Clicks pass through the tip and any of its children to whatever lies below.
    setInterceptsMouseClicks (false, false);
}

void TipWindow::setSeeThrough (bool shouldBeSeeThrough)
{
    seeThrough = shouldBeSeeThrough;
    setOpaque (! seeThrough);
}

void TipWindow::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    updateWindow();
}

void TipWindow::alphaChanged()
{
    juce::Component::alphaChanged();
    updateWindow();
}

void TipWindow::updateWindow()
{
    // Off the desktop, getPeer() is the window of whatever holds the tip.
    if (! isOnDesktop())
        return;
    if (auto* peer = getPeer())
        peer->setVisible (isVisible() && getAlpha() > 0.0f);
}
