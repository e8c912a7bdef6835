#pragma once

#include "lookandfeel/LookAndFeelBigLabel.h"
#include "lookandfeel/LookAndFeelOverlay.h"
#include "lookandfeel/LookAndFeelOverlayButton.h"
#include "lookandfeel/LookAndFeelOverlaySymbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of every overlay and dialog content. It talks to its owner only through its two
    broadcasters: a change message asks the owner to close it, an action message names the
    user's choice. A choice that also closes sends the action first, the change second; both
    arrive on the message thread in that order, so the owner can still read the overlay.
    Message thread only. */
class AbstractOverlay : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster,
                        public juce::ActionBroadcaster
{
public:
    AbstractOverlay();
    ~AbstractOverlay() override = default;

    void buttonClicked (juce::Button*) override {}

    /** Stores the scale, re-lays out and repaints; an unchanged scale does nothing. */
    virtual void setScale (float newScale);

    /** One line with a white highlight one pixel lower; fontHeight is already scaled. */
    virtual void drawText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height, bool bold,
                           juce::Justification justification, bool useColour, juce::Colour colour, float fontHeight);

    /** Wrapped text at 14 × scale with a white highlight; baselineY is the first line's baseline. */
    virtual void drawMultiLineText (juce::Graphics& g, const juce::String& text, int x, int baselineY,
                                    int maximumLineWidth, juce::Colour colour);

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override {}

    float getScale() const noexcept { return scale; }

    /** N × scale truncated toward zero, the unit of every overlay layout. */
    int scaled (float n) const noexcept { return (int) (n * scale); }

protected:
    LookAndFeelOverlay overlayLookAndFeel;
    LookAndFeelOverlayButton buttonLookAndFeel;
    LookAndFeelBigLabel titleLookAndFeel;
    LookAndFeelOverlaySymbol symbolLookAndFeel;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbstractOverlay)
};
