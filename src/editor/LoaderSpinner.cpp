/*
 * Animates while shown: the timer advances the phase every STEP_MS and repaints, and paint draws
 * four squares whose opacity is a sine of the phase, offset by a tenth of a period per square.
 */
#include "editor/LoaderSpinner.h"

namespace
{
constexpr int squareCount = 4;
constexpr float squareSize = 8.0f;
constexpr float squareDistance = 10.0f;
} // namespace

LoaderSpinner::LoaderSpinner()
{
    setSize (SIZE, SIZE);
    setInterceptsMouseClicks (false, false);
}

void LoaderSpinner::showLoader (bool shouldShow)
{
    setVisible (shouldShow);
    if (shouldShow)
        startTimer (STEP_MS);
    else
        stopTimer();
}

float LoaderSpinner::getSquareOpacity (int j) const
{
    // At phase 15, square 2 is at 0.5 + 0.2 = 0.7 periods; the sine gives about -0.95, so its
    // opacity is about 0.02.
    const auto periods = float (phase) / float (PHASES) + 0.1f * float (j);
    return (1.0f + std::sin (juce::MathConstants<float>::twoPi * periods)) * 0.5f;
}

void LoaderSpinner::paint (juce::Graphics& g)
{
    const auto width = squareDistance * float (squareCount - 1) + squareSize;
    const auto left = (float (getWidth()) - width) * 0.5f;
    const auto top = (float (getHeight()) - squareSize) * 0.5f;
    for (int j = 0; j < squareCount; ++j)
    {
        g.setColour (juce::Colours::white.withAlpha (getSquareOpacity (j)));
        g.fillRect (left + squareDistance * float (j), top, squareSize, squareSize);
    }
}

void LoaderSpinner::timerCallback()
{
    // Wraps at PHASES, so one full cycle takes 30 × 50 = 1500 ms.
    phase = (phase + 1) % PHASES;
    repaint();
}
