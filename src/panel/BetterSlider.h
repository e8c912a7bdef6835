#pragma once

#include "panel/ParamManagerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The panel's slider: bound to one parameter and working in its normalised units, with the
    product's snapping, wheel stepping and Alt-click rules. Message thread. */
class BetterSlider : public juce::Slider, public ParamManagerComponent
{
public:
    explicit BetterSlider (const juce::String& name);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    // The framework's own reaction to modifier changes would restart drags; snapping reads the
    // modifiers of the latest drag event instead.
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double value, DragMode) override;
    void setParameterInfo (Parameter* p, int index) override;
    void lookAndFeelChanged() override;

    void setStringConvert (void (*converter) (double, juce::String*)) { textConverter = converter; }
    /** Stores a new UI scale and lays the slider out again when it changed. */
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    double getWheelStep() const noexcept { return wheelStep; }
    double getWheelAccumulator() const noexcept { return wheelAccumulator; }

    /** Called after the framework has replaced the text box, as it does on every look-and-feel
        change (a new default one included), so listeners of the old box attach again. */
    std::function<void()> onTextBoxRecreated;

    bool steppedModeSwap = false;
    bool altClickLock = false;
    bool shiftReserved = false;

private:
    bool hasSnapValues() const;

    float scale = 1.0f;
    void (*textConverter) (double, juce::String*) = nullptr;
    double wheelStep = 0.05;
    double wheelAccumulator = 0.0;
    bool mouseIsDown = false;
    int lastModifiers = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterSlider)
};
