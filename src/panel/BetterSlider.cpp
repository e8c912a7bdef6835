/*
 * Slider that works in a parameter's normalised range: setParameterInfo takes the range, step,
 * default and current value from the Parameter, and text goes through the parameter or a set
 * converter. The mouse handlers record the pressed state and the latest modifiers before the
 * framework's handlers run, because snapValue reads both and snaps only during a press in stepped
 * mode. The wheel is handled here alone, by snap index, by interval or by a scaled continuous
 * step, and each wheel event is sent as one press, change and release.
 */
#include "panel/BetterSlider.h"

#include "params/Parameter.h"

namespace
{
// Smooth (track-pad) wheel deltas are scaled to notch units; a stepped slider moves one snap
// value per 1.2 units.
constexpr double smoothWheelScale = 25.6;
constexpr double smoothStepThreshold = 1.2;
// Shift without Ctrl makes continuous wheel steps ten times finer.
constexpr double fineWheelFactor = 0.1;
} // namespace

BetterSlider::BetterSlider (const juce::String& name) : juce::Slider (name)
{
    setOpaque (false);
    setBufferedToImage (true);
    setRepaintsOnMouseActivity (false);
}

bool BetterSlider::hasSnapValues() const
{
    return parameter != nullptr && parameter->snapValues.size() > 0;
}

void BetterSlider::setParameterInfo (Parameter* p, int index)
{
    ParamManagerComponent::setParameterInfo (p, index);
    if (p == nullptr)
        return;

    float lo = 0.0f, hi = 1.0f;
    p->getVisualRangeNormalized (lo, hi);
    const int steps = p->getStepsCount();
    // Example: 5 steps give an interval of 1 / 4 = 0.25; 0 or 1 steps give a continuous slider.
    setRange (lo, hi, steps < 2 ? 0.0 : 1.0 / (steps - 1));
    setValue (snapValue (p->getNormalizedValue(), notDragging), juce::dontSendNotification);
    wheelStep = p->getIncrement (true);
    // A single Alt-click returns the slider to the parameter's default, converted to normalised
    // units.
    setDoubleClickReturnValue (true, p->logicalToNormalized (p->getDefaultValue()), juce::ModifierKeys::altModifier);
    if (steps == 0)
        setTextBoxIsEditable (true);
}

void BetterSlider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    if (onTextBoxRecreated)
        onTextBoxRecreated();
}

juce::String BetterSlider::getTextFromValue (double value)
{
    if (textConverter != nullptr)
    {
        juce::String text;
        textConverter (value, &text);
        return text;
    }
    if (parameter != nullptr)
        return parameter->normalizedToTextLabel ((float) value);
    // Without a converter or a parameter, the value is shown with two decimal places.
    return juce::String (value, 2);
}

double BetterSlider::getValueFromText (const juce::String& text)
{
    float value = 0.0f;
    if (parameter != nullptr && parameter->textToNormalizedFromUI (text, value))
        return value;
    // Text the parameter cannot read leaves the value unchanged.
    return getValue();
}

double BetterSlider::snapValue (double value, DragMode)
{
    if (! hasSnapValues() || ! mouseIsDown)
        return value;
    const juce::ModifierKeys mods (lastModifiers);
    // Stepped mode means Ctrl or the right button, inverted when steppedModeSwap is set.
    const bool stepped = (mods.isCtrlDown() || mods.isRightButtonDown()) != steppedModeSwap;
    return stepped ? (double) parameter->snapNormalizedValue ((float) value) : value;
}

void BetterSlider::setScale (float newScale)
{
    if (newScale == scale)
        return;
    scale = newScale;
    resized();
}

void BetterSlider::mouseEnter (const juce::MouseEvent&)
{
    // Entering or leaving restarts the smooth-wheel sum at 0, so leftover motion does not step a
    // newly hovered slider.
    wheelAccumulator = 0.0;
}

void BetterSlider::mouseExit (const juce::MouseEvent&)
{
    wheelAccumulator = 0.0;
}

void BetterSlider::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    lastModifiers = e.mods.getRawFlags();
    if (altClickLock && e.mods.isAltDown())
    {
        // Alt alone starts an ordinary drag; only Shift + Ctrl + Alt resets to the default.
        const auto enabled = isDoubleClickReturnEnabled();
        const auto def = getDoubleClickReturnValue();
        setDoubleClickReturnValue (enabled, def,
                                   juce::ModifierKeys (juce::ModifierKeys::shiftModifier |
                                                       juce::ModifierKeys::ctrlModifier |
                                                       juce::ModifierKeys::altModifier));
        juce::Slider::mouseDown (e);
        // Restored right after the press, so later presses need only Alt again.
        setDoubleClickReturnValue (enabled, def, juce::ModifierKeys::altModifier);
        return;
    }
    juce::Slider::mouseDown (e);
}

void BetterSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Set before the framework's drag handler, which calls snapValue and needs these modifiers.
    mouseIsDown = true;
    lastModifiers = e.mods.getRawFlags();
    juce::Slider::mouseDrag (e);
}

void BetterSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    mouseIsDown = false;
}

void BetterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;

    const double current = getValue();
    const bool inverted = parameter != nullptr && (parameter->getFlags() & Parameter::inverted) != 0;
    const bool stepped = hasSnapValues() && (e.mods.isCtrlDown() != steppedModeSwap);
    double newValue = current;

    if (stepped)
    {
        const int count = parameter->snapValues.size();
        int i = parameter->snapNormalizedValueToIndex ((float) current);
        const double s = parameter->logicalToNormalized (parameter->snapValues[juce::jlimit (0, count - 1, i)]);
        int d = 0;
        if (wheel.isSmooth)
        {
            // Example: a smooth delta of 0.03 adds 0.768; the second such event reaches 1.536,
            // moves one snap, and the sum restarts.
            wheelAccumulator += wheel.deltaY * smoothWheelScale;
            if (std::abs (wheelAccumulator) >= smoothStepThreshold)
            {
                d = wheelAccumulator > 0.0 ? 1 : -1;
                wheelAccumulator = 0.0;
            }
        }
        else
        {
            d = wheel.deltaY > 0.0f ? 1 : -1;
        }
        if (inverted && steppedModeSwap)
            d = -d;
        if (wheel.isReversed)
            d = -d;
        // A step changes the index only when the value is at or past its snap in that direction;
        // otherwise the step lands on that snap.
        if (d > 0 && current >= s)
            ++i;
        else if (d < 0 && s >= current)
            --i;
        i = juce::jlimit (0, count - 1, i);
        newValue = parameter->logicalToNormalized (parameter->snapValues[i]);
    }
    else if (getInterval() != 0.0)
    {
        // With a fixed interval only notched wheels move the value, one interval per event; smooth
        // scrolling leaves it as it is.
        if (! wheel.isSmooth)
            newValue = current + (wheel.deltaY > 0.0f ? getInterval() : -getInterval());
    }
    else
    {
        const double base = wheel.isSmooth ? wheel.deltaY * smoothWheelScale : (wheel.deltaY > 0.0f ? 1.0 : -1.0);
        // Example: one notch with a wheel step of 0.05 moves 0.05, or 0.005 with Shift; a smooth
        // delta of 0.1 moves 0.128.
        double delta = base * wheelStep;
        if (e.mods.isShiftDown() && ! e.mods.isCtrlDown() && ! shiftReserved)
            delta *= fineWheelFactor;
        if (inverted)
            delta = -delta;
        if (wheel.isReversed)
            delta = -delta;
        newValue = current + delta;
    }

    newValue = juce::jlimit (getMinimum(), getMaximum(), newValue);
    // Each wheel event is one whole gesture for the listeners.
    juce::Slider::mouseDown (e);
    setValue (snapValue (newValue, notDragging), juce::sendNotificationSync);
    juce::Slider::mouseUp (e);
}

void BetterSlider::paintOverChildren (juce::Graphics& g)
{
    // The framework's drawing runs over the child components, since paint itself draws nothing.
    juce::Slider::paint (g);
}
