/*
 * Checks how a Parameter builds its snap values from automatic ranges, comma lists and
 * ":min:max:step" range strings. It also checks how the nearest snap target is found, how an
 * interpolation map bends the mapping from slider to value, and how a visual range narrows what
 * the slider covers. Each case starts from a fresh product parameter, sets one string and reads
 * back either the formatted list or the snapValues array.
 */
#include "ProductParameters.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Sets the snap string and returns the list as the parameter formats it back, so each case
// compares text with text.
juce::String snapsOf (Parameter& p, const juce::String& snap)
{
    p.setSnapValues (snap);
    return p.getSnapValues();
}

// Seven values at equal slider spacing, so each segment spans a sixth of the slider: 1000 sits at
// 1/6 and 2000 at 2/6.
constexpr const char* crossoverMap = "500,1000,2000,4000,6000,9000,15000";
} // namespace

TEST (ParameterSnap, AutomaticSnapValues)
{
    struct Case
    {
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {depth, "0.0,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,10.0"},
        {tilt, "-12.0,-10.0,-8.0,-6.0,-4.0,-2.0,0.0,2.0,4.0,6.0,8.0,10.0,12.0"},
        {recover, "0,20,40,60,80,100,120,140,160,180,200"},
    };
    for (const auto& c : cases)
    {
        auto p = makeProductParameter (c.index);
        p->setAutoSnapValues();
        EXPECT_EQ (p->getSnapValues(), c.expected) << p->getInternalName();
    }
}

TEST (ParameterSnap, ListAndRangeStrings)
{
    struct Case
    {
        int index;
        const char* snap;
        const char* expected;
    };
    // A list gains the minimum and maximum at its ends, so depth's "2,5" becomes 0,2,5,10; an
    // empty list leaves only the maximum, and text tokens are kept as written. In a range string
    // an empty or unreadable field falls back to the range or to a step of 1. With "L" the 1000
    // steps run from 500 and stop at 14500, without adding 15000.
    const Case cases[] = {
        {depth, "2,5", "0.0,2.0,5.0,10.0"},
        {depth, "", "10.0"},
        {depth, "x,5", "5.0,10.0"}, // an unreadable first token adds no minimum
        {ch_weight_ms, "Side only,0,Mid only", "Side only,0,Mid only"},
        {ch_link_lr, ":0:10:2", "0,2,4,6,8,10"},
        {depth, ":::2.5", "0.0,2.5,5.0,7.5,10.0"},
        {depth, ":x:y:5", "0.0,5.0,10.0"},
        {depth, "::", "0.0,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,10.0"},
        {crossover, ":500:15000:1000L",
         "500,1500,2500,3500,4500,5500,6500,7500,8500,9500,10500,11500,12500,13500,14500"},
    };
    for (const auto& c : cases)
    {
        auto p = makeProductParameter (c.index);
        EXPECT_EQ (snapsOf (*p, c.snap), c.expected) << p->getInternalName() << " '" << c.snap << "'";
    }
}

TEST (ParameterSnap, CountsOfEqualSliderSteps)
{
    auto depthParameter = makeProductParameter (depth);
    // An "S" step is a count of equal slider steps: 4 over 0 to 10 puts values 2.5 apart, five in
    // all.
    depthParameter->setSnapValues (":::4S");
    EXPECT_EQ (depthParameter->getSnapValues(), "0.0,2.5,5.0,7.5,10.0");
    depthParameter->setSnapValues (":::10S");
    EXPECT_EQ (depthParameter->snapValues.size(), 10); // ten steps of 0.1f sum past 1
    depthParameter->setSnapValues (":::0S");
    EXPECT_EQ (depthParameter->snapValues.size(), 10); // a zero count means ten

    auto crossoverParameter = makeProductParameter (crossover);
    // On the logarithmic crossover, four equal slider steps land at normalised 0, 0.25, 0.5, 0.75
    // and 1, not at equal distances in hertz.
    crossoverParameter->setSnapValues (":500:15000:4S");
    ASSERT_EQ (crossoverParameter->snapValues.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (crossoverParameter->logicalToNormalized (crossoverParameter->snapValues[i]), i * 0.25f, 1e-6);

    // A logarithmic kind steps equal distances on the slider unless "L" asks for logical steps.
    crossoverParameter->setSnapValues (":500:4000:500");
    ASSERT_GE (crossoverParameter->snapValues.size(), 3);
    // The first step of 500 Hz doubles the value from 500 to 1000, so each later equal slider step
    // doubles again, giving 2000.
    EXPECT_NEAR (crossoverParameter->snapValues[1], 1000, 0.01);
    EXPECT_NEAR (crossoverParameter->snapValues[2], 2000, 0.05);
}

TEST (ParameterSnap, StepsThatDoNotAdvanceStillEnd)
{
    struct Case
    {
        int index;
        const char* snap;
    };
    // Negative, tiny, infinite and zero-count steps and an empty range must each still give
    // between 1 and 10000 values rather than loop without end.
    const Case cases[] = {
        {depth, ":0:10:-1"},  {depth, ":0:10:-4S"}, {depth, ":0:10:1e-300"},        {depth, ":0:10:0.00001"},
        {depth, ":0:10:inf"}, {depth, ":5:5:0S"},   {crossover, ":500:15000:-100"}, {crossover, ":500:15000:1e-9"}};
    for (const auto& c : cases)
    {
        auto p = makeProductParameter (c.index);
        p->setSnapValues (c.snap);
        EXPECT_GE (p->snapValues.size(), 1) << c.snap;
        EXPECT_LE (p->snapValues.size(), 10000) << c.snap;
    }
}

TEST (ParameterSnap, NearestTargets)
{
    auto depthParameter = makeProductParameter (depth);
    // Without a string being set, depth still snaps: exactly 0.5 goes down to 0 and 0.51 goes up
    // to 1. The index query gives 0 for 0.3 but -1 for 0.7.
    EXPECT_EQ (depthParameter->snapNormalizedValue (0.5f), 0.0f);
    EXPECT_EQ (depthParameter->snapNormalizedValue (0.51f), 1.0f);
    EXPECT_EQ (depthParameter->snapNormalizedValueToIndex (0.3f), 0);
    EXPECT_EQ (depthParameter->snapNormalizedValueToIndex (0.7f), -1);

    auto tiltParameter = makeProductParameter (tilt);
    tiltParameter->setSnapValues ("-12,-10,-8,-6,-4,-2,0,2,4,6,8,10,12");
    // -0.9 dB is 0.9 from 0 and 1.1 from -2, so it snaps to 0, the seventh value (index 6), at the
    // middle of the slider. -1.2 is nearer -2.
    const auto position = tiltParameter->logicalToNormalized (-0.9);
    EXPECT_FLOAT_EQ (tiltParameter->snapNormalizedValue (position), 0.5f);
    EXPECT_EQ (tiltParameter->snapNormalizedValueToIndex (position), 6);
    EXPECT_NEAR (tiltParameter->snapLogicalValue (-1.2), -2, 1e-6);
}

TEST (ParameterMap, CrossoverMap)
{
    auto p = makeProductParameter (crossover);
    p->setLogicalValue (2000, false);
    p->changedMask = 0;
    const auto before = p->getNormalizedValue();
    // The map interpolates geometrically between its points: 0.25 lies halfway from 1/6 to 2/6 and
    // gives sqrt(1000*2000) = 1414.2, and 0.75 gives sqrt(6000*9000) = 7348.5. Setting the map
    // keeps the logical 2000, moves it to 2/6 and raises no change bit.
    p->setInterpolationMap (crossoverMap);

    EXPECT_EQ (p->interpolationMap.points.size(), 7u);
    EXPECT_NEAR (p->normalizedToLogical (0.25f), 1414.2, 0.5);
    EXPECT_NEAR (p->normalizedToLogical (0.5f), 4000, 0.5);
    EXPECT_NEAR (p->normalizedToLogical (0.75f), 7348.5, 0.5);
    EXPECT_NEAR (p->logicalToNormalized (1000), 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR (p->getNormalizedValue(), 2.0f / 6.0f, 1e-6);
    EXPECT_NE (p->getNormalizedValue(), before);
    EXPECT_DOUBLE_EQ (p->getLogicalValue(), 2000);
    EXPECT_EQ (p->changedMask.load(), 0u);
    EXPECT_EQ (p->normalizedToTextLabel (0.25f), "1414 Hz");
}

TEST (ParameterMap, MapsFromTwoListsAndSingleValues)
{
    auto p = makeProductParameter (depth);
    // One value at one position: the segments run linearly from 0 to 5 over the first quarter and
    // from 5 to 10 over the rest, so 7.5 sits at 0.25 + 0.75 * 0.5 = 0.625.
    p->setInterpolationMap ("5", "0.25"); // 5 at a quarter of the slider
    EXPECT_NEAR (p->normalizedToLogical (0.25f), 5, 1e-5);
    EXPECT_NEAR (p->normalizedToLogical (0.125f), 2.5, 1e-5);
    EXPECT_NEAR (p->logicalToNormalized (7.5), 0.625f, 1e-6);

    p->setInterpolationMap ("5"); // one value has nowhere to spread: no bend
    EXPECT_TRUE (p->interpolationMap.isEmpty());
    EXPECT_NEAR (p->normalizedToLogical (0.25f), 2.5, 1e-6);

    auto inverted = Parameter ("i", "I", "", 0, 10, 0, 1, "", Parameter::inverted);
    // The map is given from the slider's start, which is the maximum of an inverted parameter.
    inverted.setInterpolationMap ("10,7.5,0", "0,0.2,1");
    EXPECT_NEAR (inverted.normalizedToLogical (0.2f), 7.5, 1e-5);
    EXPECT_NEAR (inverted.logicalToNormalized (7.5), 0.2f, 1e-6);
    // 0.6 is halfway from 0.2 to 1, so the value is halfway from 7.5 to 0, which is 3.75.
    EXPECT_NEAR (inverted.normalizedToLogical (0.6f), 3.75, 1e-5);
}

TEST (ParameterVisualRange, ClampsReadsAndIsCutToTheRange)
{
    auto p = makeProductParameter (recover);
    p->setNewVisualRange (-50, 500, 100, 0);
    float lo = -1, hi = -1;
    p->getVisualRangeNormalized (lo, hi);
    EXPECT_EQ (lo, 0.0f);
    EXPECT_EQ (hi, 1.0f);

    p->setLogicalValue (180, false);
    // Narrowing to 50..150 pulls the value 180 down to 150, normalised 150/200 = 0.75, and the
    // visual range spans 0.25 to 0.75. With the last argument 1, the text shows one decimal.
    p->setNewVisualRange (50, 150, 100, 1);
    EXPECT_DOUBLE_EQ (p->getLogicalValue(), 150);
    EXPECT_FLOAT_EQ (p->getNormalizedValue(), 0.75f);
    p->getVisualRangeNormalized (lo, hi);
    EXPECT_FLOAT_EQ (lo, 0.25f);
    EXPECT_FLOAT_EQ (hi, 0.75f);
    EXPECT_EQ (p->getValueText(), "150.0");
    // The range-form snap string defaults to the visual range.
    p->setSnapValues (":::50");
    EXPECT_EQ (p->getSnapValues(), "50.0,100.0,150.0");
}
