/*
 * Checks LoaderSpinner's 40 by 40 bounds, each square's opacity as a sine of its phase offset, the
 * wrap of its phase counter after PHASES timer ticks, and that showLoader sets visibility.
 */
#include "editor/LoaderSpinner.h"

#include <gtest/gtest.h>

namespace
{
TEST (LoaderSpinner, OpacitiesRunAcrossTheSquaresAndRepeatEveryThirtySteps)
{
    LoaderSpinner spinner;
    EXPECT_EQ (spinner.getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
    EXPECT_FLOAT_EQ (spinner.getSquareOpacity (0), 0.5f);
    // Square j runs a tenth of a period ahead of square j - 1.
    EXPECT_NEAR (spinner.getSquareOpacity (1), (1.0f + std::sin (juce::MathConstants<float>::twoPi * 0.1f)) / 2, 1e-6);

    // After three ticks, square 0 has the opacity square 1 had at phase 0: three of the thirty
    // steps are a tenth of a period.
    for (int i = 0; i < 3; ++i)
        spinner.timerCallback();
    EXPECT_EQ (spinner.getPhase(), 3);
    const auto third = spinner.getSquareOpacity (0);
    EXPECT_NEAR (third, (1.0f + std::sin (juce::MathConstants<float>::twoPi * 0.1f)) / 2, 1e-6);

    for (int i = 3; i < LoaderSpinner::PHASES; ++i)
        spinner.timerCallback();
    EXPECT_EQ (spinner.getPhase(), 0);

    spinner.showLoader (true);
    EXPECT_TRUE (spinner.isVisible());
    spinner.showLoader (false);
    EXPECT_FALSE (spinner.isVisible());
}
} // namespace
