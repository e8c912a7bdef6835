/*
 * Handles toolbar and editor input: toolbar buttons, the preset box, slider gestures and the
 * Ctrl+C and Ctrl+V shortcuts, each passed to the parameter manager and the processor before the
 * host is told. Slider drags bracket their value changes with begin and end gestures on the
 * parameter the slider is bound to. resized lays out the toolbar from design lengths times the
 * scale, rounded half up, and getToolbarHelpAreas reads the resulting bounds for the help overlay.
 */
#include "window/QuillonEditor.h"

#include "processor/QuillonAudioProcessor.h"

namespace
{
/** A design length at the UI scale, rounded as every layout rule of the editor rounds. */
int scaled (float k, float s)
{
    // For example 22 at 1.25 is 27.5, which rounds to 28, and 3 at 1.25 gives 4.
    return (int) std::floor (k * s + 0.5f);
}

BetterSlider* boundSlider (juce::Slider* slider)
{
    auto* better = dynamic_cast<BetterSlider*> (slider);
    // Sliders of another type or with a negative parameter index give null, and each slider
    // handler below then does nothing.
    return better != nullptr && better->getParameterIndex() >= 0 ? better : nullptr;
}
} // namespace

void QuillonEditor::buttonClicked (juce::Button* button)
{
    auto& host = processor;
    // The host is notified only after a step that reports it acted.
    const auto afterStep = [&host] (bool acted)
    {
        if (acted)
        {
            host.notifyHost();
            host.updateHostDisplay();
        }
    };

    if (button == &undoButton)
        afterStep (uberParamManager->undo());
    else if (button == &redoButton)
        afterStep (uberParamManager->redo());
    else if (button == &prevPresetButton)
        afterStep (uberParamManager->prevPresetFromUI());
    else if (button == &nextPresetButton)
        afterStep (uberParamManager->nextPresetFromUI());
    else if (button == &stateAButton)
    {
        // The visible state button names the active state, so clicking A switches to B and
        // clicking B switches back to A.
        uberParamManager->setBFromUI();
        processor.notifyHost();
    }
    else if (button == &stateBButton)
    {
        uberParamManager->setAFromUI();
        processor.notifyHost();
    }
    else if (button == &copyABButton)
    {
        uberParamManager->copyABFromUI();
        processor.notifyHost();
    }
    else if (button == &copyBAButton)
    {
        uberParamManager->copyBAFromUI();
        processor.notifyHost();
    }
    else if (button == &helpButton)
    {
        if (helpButton.getToggleState())
        {
            auto* overlay = new DynamicHelpOverlay();
            createHelpContent (overlay);
            addDynamicHelpOverlay (overlay);
        }
        else
        {
            removeAndDeleteHelpOverlay();
        }
    }
    else if (button == &settingsButton)
        openSettingsOverlay();
}

void QuillonEditor::comboBoxChanged (juce::ComboBox* box)
{
    // An id of 0, no item selected, is ignored; other ids are preset index plus one.
    if (box != &presetBox || presetBox.getSelectedId() == 0)
        return;
    uberParamManager->selectPresetFromUI (presetBox.getSelectedId() - 1);
    processor.notifyHost();
    processor.updateHostDisplay();
}

void QuillonEditor::sliderDragStarted (juce::Slider* slider)
{
    if (auto* s = boundSlider (slider))
    {
        // Gesture and touch are nested: begin then touch here, release then end in
        // sliderDragEnded.
        processor.beginParameterChangeGesture (s->getParameterIndex());
        uberParamManager->touchParameterFromUI (s->getParameterIndex());
    }
}

void QuillonEditor::sliderValueChanged (juce::Slider* slider)
{
    if (auto* s = boundSlider (slider))
        processor.setParameterNotifyingHost (s->getParameterIndex(), (float) s->getValue());
}

void QuillonEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* s = boundSlider (slider))
    {
        uberParamManager->releaseParameterFromUI (s->getParameterIndex());
        processor.endParameterChangeGesture (s->getParameterIndex());
    }
}

void QuillonEditor::updateSliderMode (int mode, int sensitivity, int increment)
{
    // Velocity mode only in mode 0, and never when the increment setting is 1, which turns on
    // stepped swapping instead.
    const bool velocity = mode == 0 && increment != 1;
    // Traced: sensitivity 0 gives f 1, drag sensitivity 950 and velocity sensitivity 0.6; 100
    // gives 550 and 1.35; 200 gives 150 and 2.1.
    const float f = 1.0f - (float) sensitivity / 200.0f;
    for (auto* slider : sliders)
    {
        slider->setVelocityBasedMode (velocity);
        slider->setMouseDragSensitivity ((int) (800.0f * f) + 150);
        slider->setVelocityModeParameters ((1.0 - f) * 1.5 + 0.6, 1, 0.02, false);
        slider->steppedModeSwap = increment == 1;
    }
}

void QuillonEditor::disableSliderTextEditing()
{
    for (auto* slider : sliders)
        slider->setTextBoxIsEditable (false);
}

bool QuillonEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.getModifiers().isCtrlDown())
        return false;
    // Upper-cased, so a key code in either case matches.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    if (code == 'C')
        copy();
    else if (code == 'V')
        paste();
    else
        return false;
    return true;
}

void QuillonEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void QuillonEditor::resized()
{
    const float s = scale;
    // At scale 1 these are 3, 22, 11, 24 and 36 pixels, with a 1 pixel gap and a 14 pixel margin.
    const int y = scaled (3, s), h = scaled (22, s), hs = scaled (11, s), w = scaled (24, s), wab = scaled (36, s);
    const int g = scaled (1, s), m = scaled (14, s);
    const int W = getWidth(), H = getHeight(), L = toolbarInsetLeft, R = toolbarInsetRight;

    curtain.setBounds (0, 0, W, H);

    settingsButton.setBounds (W - R - y - 2 * (w + g), y, w, h);
    helpButton.setBounds (settingsButton.getX() - w - g, y, w, h);

    undoButton.setBounds (L + y, y, w, h);
    redoButton.setBounds (undoButton.getX() + w + g, y, w, h);

    const int x0 = redoButton.getX() + w + m;
    // Space for the preset box: from its left edge to the help button, less the prev and next
    // column, both A/B-width buttons and four margins.
    const int room = helpButton.getX() + g - 4 * m - w - 2 * wab - x0;
    // A presetBoxMaxWidth of -1 means the design width of 214, scaled.
    const int widest = presetBoxMaxWidth != -1 ? presetBoxMaxWidth : scaled (214, s);
    presetBox.setScale (s);
    // A toolbar narrower than its buttons would give a negative room; the box then vanishes.
    presetBox.setBounds (x0, y, juce::jmax (0, juce::jmin (room, widest)), h);

    // Prev and next stack in one column, each half the button height.
    prevPresetButton.setBounds (presetBox.getRight() + g, y, w, hs);
    nextPresetButton.setBounds (prevPresetButton.getX(), y + hs, w, hs);

    stateAButton.setBounds (prevPresetButton.getRight() + m, y, wab, h);
    // Each pair shares one place, and the tick shows only the button for the active state.
    stateBButton.setBounds (stateAButton.getBounds());
    copyABButton.setBounds (stateAButton.getRight() + g, y, wab, h);
    copyBAButton.setBounds (copyABButton.getBounds());

    if (helpOverlay != nullptr)
    {
        helpOverlay->setBounds (0, 0, W, H);
        helpOverlay->repaint();
    }
    if (banner != nullptr)
        banner->setBounds (0, 0, W, toolbarHeight);
}

std::vector<std::pair<juce::String, juce::Rectangle<int>>> QuillonEditor::getToolbarHelpAreas() const
{
    // An empty rectangle, such as a preset box squeezed to zero width, is left out of the union
    // instead of being merged into it.
    const auto unite = [] (juce::Rectangle<int> a, juce::Rectangle<int> b)
    { return a.isEmpty() ? b : (b.isEmpty() ? a : a.getUnion (b)); };
    return {
        {"undoRedo", unite (undoButton.getBounds(), redoButton.getBounds())},
        {"presetManagement",
         unite (unite (nextPresetButton.getBounds(), prevPresetButton.getBounds()), presetBox.getBounds())},
        {"abStates", unite (copyABButton.getBounds(), stateAButton.getBounds())},
        {"settings", settingsButton.getBounds()},
        {"help", helpButton.getBounds()},
    };
}
