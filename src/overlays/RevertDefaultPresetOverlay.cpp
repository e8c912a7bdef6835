/*
 * Implements the question asked before the stored default preset goes back to factory values. It
 * wires and sizes its buttons like the overwrite question, places them with the shared
 * small-question layout, and on confirm sends "revertDefaultPresetOverlay_revert" before the
 * change message.
 */
#include "overlays/RevertDefaultPresetOverlay.h"

#include "overlays/OverlayButtons.h"

using namespace orvel::overlays;

RevertDefaultPresetOverlay::RevertDefaultPresetOverlay (const juce::String& title) : WindowOverlay (title)
{
    addDialogButtons (*this, overlayLookAndFeel, {&confirmButton, &cancelButton});
    applyDesignSize (*this, getDesignSize());
}

RevertDefaultPresetOverlay::~RevertDefaultPresetOverlay()
{
    // The buttons borrow overlayLookAndFeel, which this dialog holds, so they are detached from it
    // here.
    releaseDialogButtons ({&confirmButton, &cancelButton});
}

void RevertDefaultPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    // The text wraps within the dialog width less 30.5 scaled units.
    drawMultiLineText (g, "You are about to revert your default preset back to the factory setting, are you sure?",
                       contentX, contentY + scaled (30.5f), getWidth() - scaled (30.5f), juce::Colours::black);
}

void RevertDefaultPresetOverlay::resized()
{
    WindowOverlay::resized();
    layoutSmallQuestion (*this, confirmButton, cancelButton);
    // Keeps the button style at the dialog's current scale.
    overlayLookAndFeel.scale = scale;
}

void RevertDefaultPresetOverlay::buttonClicked (juce::Button* button)
{
    answerQuestion (*this, button, confirmButton, cancelButton, "revertDefaultPresetOverlay_revert");
}

void RevertDefaultPresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    // The resize runs resized, which places the buttons again at the new scale.
    applyDesignSize (*this, getDesignSize());
}
