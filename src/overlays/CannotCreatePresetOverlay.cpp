/*
 * Shows a notice with one button. The message is painted as wrapped text below the content origin.
 * The Ok button is pinned to the bottom-right corner, inside the margin and insets, and only sends
 * the close request.
 */
#include "overlays/CannotCreatePresetOverlay.h"

#include "overlays/OverlayButtons.h"

using namespace orvel::overlays;

CannotCreatePresetOverlay::CannotCreatePresetOverlay (const juce::String& title) : WindowOverlay (title)
{
    addDialogButtons (*this, overlayLookAndFeel, {&okButton});
    applyDesignSize (*this, getDesignSize());
}

CannotCreatePresetOverlay::~CannotCreatePresetOverlay()
{
    releaseDialogButtons ({&okButton});
}

void CannotCreatePresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    // The baseline sits 30.5 scaled units below contentY, and the text wraps at the overlay width
    // minus 30.5 scaled units.
    drawMultiLineText (g,
                       "All available preset slots are already in use. You'll have to delete at least one preset "
                       "before creating a new one.",
                       contentX, contentY + scaled (30.5f), getWidth() - scaled (30.5f), juce::Colours::black);
}

void CannotCreatePresetOverlay::resized()
{
    WindowOverlay::resized();
    const int right = getWidth(), bottom = getHeight();
    // At scale 1, scaled truncates 80.5 and 22.5, so the button is 80 × 22. Its right edge sits
    // margin plus insetX in from the overlay's right.
    okButton.setBounds (right - margin - insetX - scaled (80.5f), bottom - insetY - margin - scaled (22.5f),
                        scaled (80.5f), scaled (22.5f));
    overlayLookAndFeel.scale = scale;
}

void CannotCreatePresetOverlay::buttonClicked (juce::Button* button)
{
    // No action message is sent, because there is no choice to report; the owner only closes the
    // overlay.
    if (button == &okButton)
        sendChangeMessage();
}

void CannotCreatePresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    applyDesignSize (*this, getDesignSize());
}
