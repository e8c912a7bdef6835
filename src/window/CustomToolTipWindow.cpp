/*
 * Each refusal returns an empty string, which shows no tip; otherwise the tip is the component's
 * own text when it is an unblocked TooltipClient.
 */
#include "window/CustomToolTipWindow.h"

CustomToolTipWindow::CustomToolTipWindow() : juce::TooltipWindow (nullptr, DELAY_MS) {}

juce::String CustomToolTipWindow::getTipFor (juce::Component& component)
{
    if (! tipsAllowed || ! juce::Process::isForegroundProcess())
        return {};

    // This framework version tracks the left, right and middle buttons only.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        if (! component.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();

    return {};
}
