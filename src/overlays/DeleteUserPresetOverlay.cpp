/*
 * Asks a yes-or-no question that names the preset. reset stores the index and name and repaints.
 * paint builds the question from presetName. The shared question helpers lay out the two buttons
 * and answer them, passing the delete action for confirm.
 */
#include "overlays/DeleteUserPresetOverlay.h"

#include "overlays/OverlayButtons.h"

using namespace orvel::overlays;

DeleteUserPresetOverlay::DeleteUserPresetOverlay (const juce::String& title) : WindowOverlay (title)
{
    addDialogButtons (*this, overlayLookAndFeel, {&confirmButton, &cancelButton});
    applyDesignSize (*this, getDesignSize());
}

DeleteUserPresetOverlay::~DeleteUserPresetOverlay()
{
    releaseDialogButtons ({&confirmButton, &cancelButton});
}

void DeleteUserPresetOverlay::reset (int index, const juce::String& name)
{
    // Nothing in this class reads presetIndex; it is only kept here.
    presetIndex = index;
    presetName = name;
    repaint();
}

void DeleteUserPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    // The baseline stays unscaled at every UI scale.
    drawMultiLineText (g, "You are about to delete \"" + presetName + "\", are you sure?", contentX, contentY + 30,
                       contentWidth, juce::Colours::black);
}

void DeleteUserPresetOverlay::resized()
{
    WindowOverlay::resized();
    layoutSmallQuestion (*this, confirmButton, cancelButton);
    overlayLookAndFeel.scale = scale;
}

void DeleteUserPresetOverlay::buttonClicked (juce::Button* button)
{
    // Both buttons go to the shared helper, together with the action name that confirm sends.
    answerQuestion (*this, button, confirmButton, cancelButton, "deleteUserPresetOverlay_delete");
}

void DeleteUserPresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    applyDesignSize (*this, getDesignSize());
}
