/*
 * Implements the yes/cancel question asked before the current state replaces the default preset.
 * The constructor wires both buttons to the dialog in the overlay style and sizes it to its design
 * size. resized lays the two buttons out at the bottom right. A click goes through answerQuestion:
 * confirm sends "overwriteDefaultPresetOverlay_overwrite" and then a change message, while cancel
 * sends only the change message.
 */
#include "overlays/OverwriteDefaultPresetOverlay.h"

#include "overlays/OverlayButtons.h"

using namespace orvel::overlays;

OverwriteDefaultPresetOverlay::OverwriteDefaultPresetOverlay (const juce::String& title) : WindowOverlay (title)
{
    addDialogButtons (*this, overlayLookAndFeel, {&confirmButton, &cancelButton});
    applyDesignSize (*this, getDesignSize());
}

OverwriteDefaultPresetOverlay::~OverwriteDefaultPresetOverlay()
{
    // The buttons borrow overlayLookAndFeel, which this dialog holds, so they are detached from it
    // here.
    releaseDialogButtons ({&confirmButton, &cancelButton});
}

void OverwriteDefaultPresetOverlay::reset()
{
    confirmButton.setEnabled (false);
}

void OverwriteDefaultPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    drawMultiLineText (g,
                       "You are about to overwrite the default preset. Are you sure?\n"
                       "(the default preset can be reset to factory any time).",
                       contentX, contentY + scaled (30.5f), contentWidth, juce::Colours::black);
}

void OverwriteDefaultPresetOverlay::resized()
{
    WindowOverlay::resized();
    const int right = getWidth(), bottom = getHeight();
    // Confirm is 120.5 wide against the right margin and inset, with its top 39 scaled units above
    // the bottom edge; cancel is 80.5 wide and sits 2.5 to its left on the same row.
    confirmButton.setBounds (right - margin - insetX - scaled (120.5f), bottom - scaled (13.5f) - scaled (25.5f),
                             scaled (120.5f), scaled (26.5f));
    cancelButton.setBounds (confirmButton.getX() - scaled (2.5f) - scaled (80.5f), confirmButton.getY(), scaled (80.5f),
                            scaled (26.5f));
    // Keeps the buttons' style drawing at the dialog's current scale.
    overlayLookAndFeel.scale = scale;
}

void OverwriteDefaultPresetOverlay::buttonClicked (juce::Button* button)
{
    answerQuestion (*this, button, confirmButton, cancelButton, "overwriteDefaultPresetOverlay_overwrite");
}

void OverwriteDefaultPresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    // The new size triggers resized, which places the buttons again at the new scale.
    applyDesignSize (*this, getDesignSize());
}
