/*
 * Draws a bar that follows a fed value in 0..1 and a peak mark that holds, then falls. setValue
 * and the timer both run holdStep, which moves bar and peak toward the value; paint draws the bar
 * and then the mark from those fields, at the size cached in resized. Once feeding stops, the
 * timer shrinks the value itself, so both sink with no further calls.
 */
#include "panel/KX_BarMeter.h"

namespace
{
// Lengths below this draw nothing.
constexpr float minVisible = 0.000001f;
constexpr float markThicknessFraction = 0.3f;

// Limits a bar length or peak position to 1; false when nothing is to be drawn for it.
bool clampVisible (float& v) noexcept
{
    if (v < 0.0f)
        return false;
    v = juce::jmin (v, 1.0f);
    return v >= minVisible;
}
} // namespace

KX_BarMeter::KX_BarMeter()
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (timerHz);
}

KX_BarMeter::~KX_BarMeter()
{
    stopTimer();
}

void KX_BarMeter::holdStep (float c) noexcept
{
    // A value at or above the peak lifts bar and peak to it and restarts the hold. Below it, the
    // peak stays for peakHoldSteps steps, then drops at most 0.01 per step, never under c.
    if (c >= peak)
    {
        holdCount = 0;
        bar = peak = c;
    }
    else if (peak > 0.0f)
    {
        if (++holdCount > peakHoldSteps)
            peak -= juce::jmin (peak - c, peakFallPerStep);
        // Falls at most 0.1 per step, never below c; a c above the bar makes the difference
        // negative, so the bar jumps up to c. Bar 0.8 with c 0.5 gives 0.7.
        bar -= juce::jmin (bar - c, barFallPerStep);
    }
}

void KX_BarMeter::setValue (float v)
{
    const float c = juce::jlimit (0.0f, 1.0f, v);
    idleTicks = 0;
    value = c;
    holdStep (c);
    repaint();
}

void KX_BarMeter::timerCallback()
{
    // Decay starts on the third tick after the last feed: 1.0 becomes 0.85, then 0.7225.
    if (++idleTicks <= idleTicksKept)
        return;
    value *= idleDecay;
    holdStep (value);
    repaint();
}

void KX_BarMeter::updateValuesHold()
{
    holdStep (value);
    repaint();
}

void KX_BarMeter::resetValuesHold()
{
    value = bar = peak = 0.0f;
    holdCount = 0;
    repaint();
}

void KX_BarMeter::resized()
{
    size = getBounds().toFloat();
}

void KX_BarMeter::paint (juce::Graphics& g)
{
    drawBar (g, bar);
    drawMark (g, peak);
}

void KX_BarMeter::drawBar (juce::Graphics& g, float a)
{
    if (! clampVisible (a))
        return;

    const float W = size.getWidth();
    const float H = size.getHeight();
    g.setColour (colour);
    switch (orientation)
    {
    case bottomUp:
    {
        // H 100 and a 0.25 give y 75, so a 25-pixel bar is filled at the bottom.
        const int y = (int) ((1.0f - a) * H);
        g.fillRect (0, y, (int) W, (int) H - y);
        break;
    }
    case leftToRight:
        g.fillRect (0, 0, (int) (a * W), (int) H);
        break;
    case topDown:
        g.fillRect (0, 0, (int) W, (int) (a * H));
        break;
    case rightToLeft:
    {
        const int x = (int) ((1.0f - a) * W);
        g.fillRect (x, 0, (int) W - x, (int) H);
        break;
    }
    default:
        break;
    }
}

void KX_BarMeter::drawMark (juce::Graphics& g, float p)
{
    if (! clampVisible (p))
        return;

    const float W = size.getWidth();
    const float H = size.getHeight();
    const bool vertical = orientation == leftToRight || orientation == rightToLeft;
    // Thickness is 0.3 of the side the bar does not grow along, so a 20-pixel-high left-to-right
    // meter gets a 6-pixel line.
    const float thickness = markThicknessFraction * (float) (vertical ? (int) H : (int) W);
    g.setColour (colour.darker (0.3f));
    switch (orientation)
    {
    case bottomUp:
    {
        const float y = (float) (int) ((1.0f - p) * H);
        g.drawLine (0.0f, y, (float) (int) W, y, thickness);
        break;
    }
    case leftToRight:
    {
        const float x = (float) (int) (p * W);
        g.drawLine (x, 0.0f, x, (float) (int) H, thickness);
        break;
    }
    case topDown:
    {
        const float y = (float) (int) (p * H);
        g.drawLine (0.0f, y, (float) (int) W, y, thickness);
        break;
    }
    case rightToLeft:
    {
        const float x = (float) (int) ((1.0f - p) * W);
        g.drawLine (x, 0.0f, x, (float) (int) H, thickness);
        break;
    }
    default:
        break;
    }
}
