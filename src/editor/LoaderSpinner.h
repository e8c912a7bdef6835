#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Four small squares whose opacities follow a sine wave running across them, shown while an
    image is being fetched. */
class LoaderSpinner : public juce::Component, private juce::Timer
{
public:
    static constexpr int SIZE = 40;
    static constexpr int PHASES = 30;
    static constexpr int STEP_MS = 50;

    LoaderSpinner();

    /** Shows the spinner and runs it, or hides and stops it. */
    void showLoader (bool shouldShow);

    int getPhase() const noexcept { return phase; }
    /** The opacity of square j (0..3) in the current phase, 0..1. */
    float getSquareOpacity (int j) const;

    void paint (juce::Graphics& g) override;
    /** Advances the phase by one step. */
    void timerCallback() override;

private:
    int phase = 0;
};
