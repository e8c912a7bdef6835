/*
 * A strip that closes by sending a change message; the timer, the close button and a click on text
 * without an action all go through timerCallback, which stops the timer so a timed close is not
 * repeated.
 */
#include "overlays/InfoBanner.h"

InfoBanner::InfoBanner (juce::Colour colourToUse, const juce::String& textToShow, const juce::String& action,
                        bool closable, int autoHideMs)
    : closeButton (juce::String::charToString ((juce::juce_wchar) 0xf00d)), colour (colourToUse), actionString (action),
      text (textToShow)
{
    closeButton.setLookAndFeel (&closeLookAndFeel);
    // The button gets its look-and-feel either way, but only a closable banner makes it a child,
    // which is what resized checks.
    if (closable)
    {
        addAndMakeVisible (closeButton);
        closeButton.addListener (this);
    }
    setOpaque (true);
    // Zero means no automatic close.
    if (autoHideMs != 0)
        startTimer (autoHideMs);
}

InfoBanner::~InfoBanner()
{
    stopTimer();
    closeButton.setLookAndFeel (nullptr);
}

void InfoBanner::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    closeLookAndFeel.scale = newScale;
    repaint();
}

void InfoBanner::resized()
{
    if (closeButton.getParentComponent() == this)
        closeButton.setBounds (getWidth() - scaled (20.5f) - scaled (3.5f), scaled (3.5f), scaled (20.5f),
                               getHeight() - scaled (6.5f));
}

void InfoBanner::paint (juce::Graphics& g)
{
    g.fillAll (colour.brighter (2.0f));
    drawText (g, text, 6, 3, getWidth() - scaled (40.5f), getHeight() - scaled (6.5f), false,
              juce::Justification::centredLeft, true, juce::Colours::black, 15.5f * scale);
}

void InfoBanner::mouseUp (const juce::MouseEvent& e)
{
    // The strip under the close button never acts, with or without the button.
    if (e.getMouseDownPosition().x >= getWidth() - 34)
        return;
    if (actionString.isNotEmpty())
        sendActionMessage (actionString);
    else
        timerCallback();
}

void InfoBanner::buttonClicked (juce::Button* b)
{
    // Clicks while the desktop animator is running are ignored, so the banner is not asked to
    // close mid-animation.
    if (juce::Desktop::getInstance().getAnimator().isAnimating())
        return;
    if (b == &closeButton)
        timerCallback();
}

void InfoBanner::timerCallback()
{
    stopTimer();
    sendChangeMessage();
}
