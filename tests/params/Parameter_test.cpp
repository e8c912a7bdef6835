/*
 * Checks the Parameter family. This covers construction from name, range, precision, value texts
 * and flags, and the mapping between logical and normalised values with inverted, logarithmic and
 * interpolation-map bends. It also covers half-up rounding, slider increments, and the change
 * mask, whose bits each reader raises and clears on its own. Text parsing and formatting are
 * tested per kind and under a comma locale, along with refusal of non-finite input, duplication,
 * read-only parameters, and that the calls made while processing audio allocate nothing.
 */
#include "AllocationCounter.h"
#include "ProductParameters.h"
#include "params/LogParameter.h"
#include "params/LowFrequencyParameter.h"
#include "params/PreciseFrequencyParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

using namespace orvel::test;

namespace
{
// Builds a base Parameter with the given range, default and precision and no label or value texts;
// flags such as inverted or noRounding pass straight through.
Parameter plain (double min, double max, double def, int precision, juce::uint32 flags = 0)
{
    return Parameter ("p", "P", "", min, max, def, precision, "", flags);
}
} // namespace

TEST (ParameterConstruction, NameWithAliasAndEmptyDisplayName)
{
    // The part before the bar is the internal name and the part after it the legacy one, while
    // getName keeps the whole string. A new parameter starts enabled with no change bits.
    Parameter p ("newName|oldName", "", "dB", 0, 1, 0, 0, "", 0);
    EXPECT_EQ (p.getInternalName(), "newName");
    EXPECT_TRUE (p.hasLegacyInternalName());
    EXPECT_EQ (p.getLegacyInternalName(), "oldName");
    EXPECT_EQ (p.getName(), "newName|oldName");
    EXPECT_EQ (p.getTypeName(), "Parameter");
    EXPECT_EQ (p.changedMask.load(), 0u);
    EXPECT_TRUE (p.isEnabled());
}

TEST (ParameterConstruction, ValueTextsSetEndAndMiddleTexts)
{
    struct Case
    {
        const char* texts;
        double value;
        const char* expected;
    };
    // Two tokens name the minimum and the maximum, and three name the minimum, middle and maximum;
    // other values print as numbers at precision 0. Four tokens set none of the three, and a
    // quoted bar keeps its quotes in the text.
    const Case cases[] = {
        {"Side only|Mid only", -100, "Side only"},
        {"Side only|Mid only", 100, "Mid only"},
        {"Side only|Mid only", 0, "0"},
        {"Low|Centre|High", 0, "Centre"},
        {"Low|Centre|High", -100, "Low"},
        {"Off|Normal|High|Ultra", -100, "-100"}, // four tokens set none of the three texts
        {"\"a|b\"|c", -100, "\"a|b\""},          // a quoted bar does not split
    };
    for (const auto& c : cases)
    {
        Parameter p ("w", "W", "%", -100, 100, 0, 0, c.texts, 0);
        EXPECT_EQ (p.logicalToText (c.value), c.expected) << c.texts << " at " << c.value;
    }
}

TEST (ParameterConstruction, ProductParametersStartAtTheirDefaults)
{
    struct Case
    {
        int index;
        const char* text;
        float normalized;
        int steps;
    };
    // crossover's 0.6113852 is ln(4000/500) / ln(15000/500) = 2.0794 / 3.4012 on its logarithmic
    // scale. A step count of 0 marks a continuous parameter, while the stepped kinds count their
    // states.
    const Case cases[] = {
        {active, "On", 1.0f, 2},        {tilt, "0.0", 0.5f, 0},         {crossover, "4000", 0.6113852f, 0},
        {depth, "0.0", 0.0f, 0},        {focus_listen, "Off", 0.0f, 3}, {ch_mode, "L/R", 0.0f, 2},
        {ch_link_lr, "0", 0.0f, 0},     {ch_weight_ms, "0", 0.5f, 0},   {bypass_master, "Off", 0.0f, 2},
        {recover, "100", 0.5f, 0},      {delta, "Off", 0.0f, 2},        {sidechain, "Off", 0.0f, 2},
        {oversampling, "Off", 0.0f, 4}, {output, "0.0", 0.5f, 0},
    };
    for (const auto& c : cases)
    {
        auto p = makeProductParameter (c.index);
        EXPECT_EQ (p->getValueText(), c.text) << p->getInternalName();
        EXPECT_NEAR (p->getNormalizedValue(), c.normalized, 1e-6) << p->getInternalName();
        EXPECT_EQ (p->getStepsCount(), c.steps) << p->getInternalName();
        EXPECT_EQ (p->changedMask.load(), 0u) << p->getInternalName();
    }
}

TEST (ParameterMapping, InvertedAndPlainRanges)
{
    // inverted puts the maximum at normalised 0, so 0.25 gives 12 - 0.25 * 24 = 6.
    auto plainRange = plain (-12, 12, 0, 1);
    auto invertedRange = plain (-12, 12, 0, 1, Parameter::inverted);
    EXPECT_FLOAT_EQ (plainRange.logicalToNormalized (12), 1.0f);
    EXPECT_DOUBLE_EQ (plainRange.normalizedToLogical (0), -12);
    EXPECT_FLOAT_EQ (invertedRange.logicalToNormalized (12), 0.0f);
    EXPECT_DOUBLE_EQ (invertedRange.normalizedToLogical (0), 12);
    EXPECT_DOUBLE_EQ (invertedRange.normalizedToLogical (0.25f), 6);

    float lo = -1, hi = -1;
    // On the inverted scale the visual top 12 sits at 0 and the visual bottom -6 at (12 - -6) / 24
    // = 0.75.
    invertedRange.setNewVisualRange (-6, 12, 0, 1);
    invertedRange.getVisualRangeNormalized (lo, hi);
    EXPECT_FLOAT_EQ (lo, 0.0f);
    EXPECT_FLOAT_EQ (hi, 0.75f);
}

TEST (ParameterMapping, OutOfRangeValuesAreStoredButReadClamped)
{
    auto p = plain (0, 10, 0, 1);
    // The setter accepts 15, but every read (value, isMax, position, text) sees it clamped to 10.
    // A normalised 1.5 is clamped the same way.
    p.setLogicalValue (15, false);
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 10);
    EXPECT_TRUE (p.isMax());
    EXPECT_FLOAT_EQ (p.getNormalizedValue(), 1.0f);
    EXPECT_EQ (p.getValueText(), "10.0");

    p.setNormalizedValue (1.5f, false, 0xffff);
    EXPECT_FLOAT_EQ (p.getNormalizedValue(), 1.0f);
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 10);
}

TEST (ParameterMapping, LogarithmicKinds)
{
    LogParameter log ("l", "L", "Hz", 10, 1000, 100, 0, "", 0);
    EXPECT_FALSE (log.isLinear());
    // The log mapping puts 100 at log(100/10) / log(1000/10) = 0.5 and returns both ends exactly.
    EXPECT_NEAR (log.logicalToNormalized (100), 0.5f, 1e-6);
    EXPECT_NEAR (log.normalizedToLogical (0.5f), 100, 1e-3);
    EXPECT_DOUBLE_EQ (log.normalizedToLogical (0), 10);
    EXPECT_DOUBLE_EQ (log.normalizedToLogical (1), 1000);
    // The logarithmic kind keeps the linear position its construction computed.
    EXPECT_NEAR (log.getNormalizedValue(), 90.0 / 990.0, 1e-6);

    auto crossover = makeProductParameter (orvel::test::crossover);
    const auto expected = std::log (4000.0 / 500.0) / std::log (15000.0 / 500.0);
    EXPECT_NEAR (crossover->getNormalizedValue(), expected, 1e-6);
    EXPECT_NEAR (crossover->normalizedToLogical ((float) expected), 4000, 0.01);
    // After setMinMax the log scale follows the new ends, so 1000 is midway between 100 and 10000.
    crossover->setMinMax (100, 10000);
    EXPECT_NEAR (crossover->logicalToNormalized (1000), 0.5f, 1e-6);
}

TEST (ParameterRounding, HalvesGoUp)
{
    struct Case
    {
        double value;
        int digits;
        double expected;
    };
    // Halves round toward plus infinity, so -0.25 gives -0.2 and -2.5 gives -2. Negative digits
    // round to the left of the point: 12345 at -2 gives 12300. With noRounding the input comes
    // back unchanged.
    const Case cases[] = {{0.25, 1, 0.3}, {-0.25, 1, -0.2}, {3.25, 1, 3.3},
                          {2.5, 0, 3},    {-2.5, 0, -2},    {12345, -2, 12300}};
    auto p = plain (-10, 10, 0, 1);
    auto unrounded = plain (-10, 10, 0, 1, Parameter::noRounding);
    for (const auto& c : cases)
    {
        EXPECT_NEAR (p.roundToPrecision (c.value, c.digits), c.expected, 1e-12) << c.value;
        EXPECT_NEAR (Parameter::round_to_precision (c.value, c.digits), c.expected, 1e-12) << c.value;
        EXPECT_EQ (unrounded.roundToPrecision (c.value, c.digits), c.value);
    }

    // Setting the logical value stores it rounded to the precision, so the integer and plain reads
    // see -2, 3 and 0.3, while the noRounding parameter keeps 0.25.
    p.setLogicalValue (-2.5, false);
    EXPECT_EQ (p.getValueInt(), -2);
    p.setLogicalValue (2.5, false);
    EXPECT_EQ (p.getValueInt(), 3);
    p.setLogicalValue (0.25, false);
    EXPECT_DOUBLE_EQ (p.getValue(), 0.3);
    unrounded.setLogicalValue (0.25, false);
    EXPECT_DOUBLE_EQ (unrounded.getValue(), 0.25);
}

TEST (ParameterRounding, HugeValuesAreClampedBeforeIntegerConversion)
{
    // With a range of plus and minus 1e300, the integer reads saturate at the int limits. A
    // discrete value far past its four texts gives an empty text.
    Parameter p ("p", "P", "", -1e300, 1e300, 1e300, 0, "", 0);
    EXPECT_EQ (p.getDefaultValueInt(), std::numeric_limits<int>::max());
    EXPECT_EQ (p.getMinValueInt(), std::numeric_limits<int>::min());
    EXPECT_EQ (p.getValueInt(), std::numeric_limits<int>::max());
    EXPECT_EQ (p.logicalToText (-1e300), juce::String (std::numeric_limits<int>::min()));
    DiscreteParameter d ("d", "D", "", 0, 3, 0, "a|b|c|d", 0);
    EXPECT_EQ (d.logicalToText (1e300), "");
}

TEST (ParameterIncrement, ProductParameters)
{
    struct Case
    {
        int index;
        float expected;
    };
    // Each expected increment is the slider fraction of one step; for example, depth's 0.02 is a
    // step of 0.2 across 0 to 10.
    const Case cases[] = {{tilt, 0.0208333f}, {depth, 0.02f},       {ch_link_lr, 0.02f},    {ch_weight_ms, 0.025f},
                          {recover, 0.025f},  {output, 0.0166667f}, {crossover, 0.0137931f}};
    for (const auto& c : cases)
        EXPECT_NEAR (makeProductParameter (c.index)->getIncrement (false), c.expected, 1e-6) << c.index;

    auto p = makeProductParameter (tilt);
    p->setNewVisualRange (-6, 6, 0, 1);
    // Steps of 0.2 dB over the visual 12 dB, scaled to the visual half of the range.
    EXPECT_NEAR (p->getIncrement (true), 1.0f / 60.0f * 0.5f, 1e-6);

    auto empty = plain (1, 1, 1, 0);
    EXPECT_EQ (empty.getIncrement (false), 0.0f); // no endless loop over an empty range
}

TEST (ParameterChangeMask, BitsPerWriter)
{
    struct Case
    {
        juce::uint32 mask;
        bool processor, editor, host;
    };
    // 0xfffb lacks only the value 4 and leaves host false, and 0xfffe lacks only 1 and leaves
    // processor false. The mask is stored exactly as given.
    const Case cases[] = {{0xffff, true, true, true}, {0xfffb, true, true, false}, {0xfffe, false, true, true}};
    for (const auto& c : cases)
    {
        auto p = plain (0, 10, 0, 1);
        p.setNormalizedValue (0.5f, false, c.mask);
        EXPECT_EQ (p.isChanged (Parameter::processorBit), c.processor) << std::hex << c.mask;
        EXPECT_EQ (p.isChanged (Parameter::editorBit), c.editor) << std::hex << c.mask;
        EXPECT_EQ (p.isChanged (Parameter::hostBit), c.host) << std::hex << c.mask;
        EXPECT_EQ (p.changedMask.load(), c.mask);
    }
}

TEST (ParameterChangeMask, ResetAndForce)
{
    auto p = plain (0, 10, 0, 1);
    // A real change raises all sixteen reader bits. isChanged only reads, while isChangedReset
    // returns the bit and clears it, so the second call for 4 is false and 0xfffb remains.
    p.setLogicalValue (5, false);
    EXPECT_EQ (p.changedMask.load(), 0xffffu);
    EXPECT_TRUE (p.isChanged (2));
    EXPECT_TRUE (p.isChanged (2)); // testing does not clear
    EXPECT_TRUE (p.isChangedReset (4));
    EXPECT_FALSE (p.isChangedReset (4));
    EXPECT_EQ (p.changedMask.load(), 0xfffbu);

    p.changedMask = 0;
    // Writing the current position raises nothing unless forced, and forcing raises only the mask
    // passed in, here 4.
    p.setNormalizedValue (p.getNormalizedValue(), false, 0xffff);
    EXPECT_EQ (p.changedMask.load(), 0u); // unchanged value, nothing to tell
    p.setNormalizedValue (p.getNormalizedValue(), true, 4);
    EXPECT_EQ (p.changedMask.load(), 4u);

    p.changedMask = 0;
    // setLogicalValue follows the same rule: no bits for the same value, and all of 0xffff when
    // forced.
    p.setLogicalValue (5, false);
    EXPECT_EQ (p.changedMask.load(), 0u);
    p.setLogicalValue (5, true);
    EXPECT_EQ (p.changedMask.load(), 0xffffu);
}

TEST (ParameterChangeMask, SteppedKindsTellNoReaderWhenTheIntegerStays)
{
    // A Boolean reports a change only when its rounded state flips. 0.8 still rounds to true, so
    // no bit is raised, though 0.8 is kept as the raw position; 0.2 rounds to false and raises
    // every bit.
    BooleanParameter b ("b", "B", "", true, "Off|On", 0);
    b.setNormalizedValue (0.8f, false, 0xffff);
    EXPECT_EQ (b.changedMask.load(), 0u);
    EXPECT_FLOAT_EQ (b.getNormalizedValue(), 0.8f);
    EXPECT_FLOAT_EQ ((float) b.getLogicalValue(), 0.8f);
    b.setNormalizedValue (0.2f, false, 0xffff);
    EXPECT_EQ (b.changedMask.load(), 0xffffu);
}

TEST (ParameterChangeMask, RangeVisualRangeAndDefaultBits)
{
    auto p = plain (0, 10, 5, 1);
    // Repeating the present range or default raises nothing. A new default raises defaultChanged
    // alone, without the reader bits.
    p.setNewRange (0, 10, 5, 1, false);
    EXPECT_EQ (p.changedMask.load(), 0u);
    p.setDefaultValueLogical (5);
    EXPECT_EQ (p.changedMask.load(), 0u);

    p.setDefaultValueLogical (7);
    EXPECT_EQ (p.changedMask.load(), (juce::uint32) Parameter::defaultChanged);
    EXPECT_TRUE (p.isChangedReset (Parameter::defaultChanged));

    p.setLogicalValue (5, false);
    p.changedMask = 0;
    // Keeping the normalised 0.5 moves the logical value from 5 to 10 on 0 to 20. The new default
    // 4 becomes both the default and rangeDefaultValue, and all reader bits rise along with
    // rangeChanged.
    p.setNewRange (0, 20, 4, 0, false); // the normalised position stays
    EXPECT_EQ (p.changedMask.load(), 0xffffu | Parameter::rangeChanged);
    EXPECT_FLOAT_EQ (p.getNormalizedValue(), 0.5f);
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 10);
    EXPECT_DOUBLE_EQ (p.getDefaultValue(), 4);
    EXPECT_DOUBLE_EQ (p.rangeDefaultValue, 4);

    // 10 on a range of 0 to 40 sits at 0.25.
    p.setNewRange (0, 40, 4, 0, true); // the logical value stays
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 10);
    EXPECT_FLOAT_EQ (p.getNormalizedValue(), 0.25f);

    p.changedMask = 0;
    p.setNewVisualRange (-10, 50, 4, 0); // wider than the range: cut to it, nothing read changes
    EXPECT_EQ (p.changedMask.load(), (juce::uint32) Parameter::visualRangeChanged);
    p.changedMask = 0;
    // A visual range of 20 to 30 moves the value 10 up to 20, which also raises the reader bits.
    // Its default 25 becomes rangeDefaultValue, and the position 20/40 stays 0.5.
    p.setNewVisualRange (20, 30, 25, 0);
    EXPECT_EQ (p.changedMask.load(), 0xffffu | Parameter::visualRangeChanged);
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 20);
    EXPECT_DOUBLE_EQ (p.rangeDefaultValue, 25);
    EXPECT_FLOAT_EQ (p.getNormalizedValue(), 0.5f);
}

TEST (ParameterChangeMask, NoBitIsLostBetweenThreads)
{
    // One thread raises the processor bit and waits for it to be taken while another keeps
    // raising and clearing the editor bit on the same word: a lost update would stall here.
    auto p = plain (0, 1, 0, 0);
    std::atomic<bool> stop{false};
    std::thread editor (
        [&]
        {
            while (! stop)
            {
                p.forceChanged (Parameter::editorBit);
                p.isChangedReset (Parameter::editorBit);
            }
        });

    // Each of the 20000 rounds counts only if the processor bit is taken back within two seconds,
    // so a lost set shows as a count below 20000 rather than a hang.
    int taken = 0;
    for (int i = 0; i < 20000; ++i)
    {
        p.forceChanged (Parameter::processorBit);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        while (! p.isChangedReset (Parameter::processorBit) && std::chrono::steady_clock::now() < deadline)
        {
        }
        taken += std::chrono::steady_clock::now() < deadline ? 1 : 0;
    }
    stop = true;
    editor.join();
    EXPECT_EQ (taken, 20000);
}

TEST (ParameterValues, NonFiniteValuesAreRefused)
{
    auto p = plain (0, 10, 3, 1);
    // Every setter drops NaN and infinite values, even when forced: the value and default stay 3
    // and no bit is raised.
    p.setLogicalValue (std::numeric_limits<double>::quiet_NaN(), true);
    p.setNormalizedValue (std::numeric_limits<float>::infinity(), true, 0xffff);
    p.setDefaultValueLogical (std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 3);
    EXPECT_DOUBLE_EQ (p.getDefaultValue(), 3);
    EXPECT_EQ (p.changedMask.load(), 0u);

    // Each text fails, including 1e999, which overflows to infinity. textToLogical then writes the
    // current value 3 into its output rather than leaving -1.
    for (auto text : {"nan", "inf", "-inf", "infinity", "1e999", "NaN dB", "", "abc", "--1"})
    {
        double value = -1;
        EXPECT_FALSE (p.textToLogical (text, value)) << text;
        EXPECT_DOUBLE_EQ (value, 3) << text;
        EXPECT_FALSE (p.setValueText (text)) << text;
    }
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 3);
}

TEST (ParameterValues, DuplicateIsAnIndependentCopyOfTheSameKind)
{
    // Each piece of state set here must reach the copy: kind, value, snaps, map points, mask,
    // flags and default.
    auto original = makeProductParameter (crossover);
    original->setLogicalValue (8000, false);
    original->setSnapValues ("1000,2000");
    original->setInterpolationMap ("500,4000,15000");
    original->paramChangeFlags = 0x10;
    original->setDefaultValueLogical (1000);

    std::unique_ptr<Parameter> copy (original->duplicate());
    EXPECT_NE (dynamic_cast<FrequencyParameter*> (copy.get()), nullptr);
    EXPECT_EQ (copy->getInternalName(), "crossover");
    EXPECT_DOUBLE_EQ (copy->getLogicalValue(), 8000);
    EXPECT_FLOAT_EQ (copy->getNormalizedValue(), original->getNormalizedValue());
    EXPECT_EQ (copy->getSnapValues(), original->getSnapValues());
    EXPECT_EQ (copy->interpolationMap.points, original->interpolationMap.points);
    EXPECT_EQ (copy->changedMask.load(), original->changedMask.load());
    EXPECT_EQ (copy->paramChangeFlags.load(), 0x10u);
    EXPECT_DOUBLE_EQ (copy->getDefaultValue(), 1000);
    EXPECT_EQ (copy->getValueTextLabel(), "8.0 kHz");

    // Writing to the copy leaves the original's value at 8000.
    copy->setLogicalValue (600, false);
    EXPECT_DOUBLE_EQ (original->getLogicalValue(), 8000);

    auto discrete = makeProductParameter (oversampling);
    // A discrete copy keeps its texts and its step count of 4.
    std::unique_ptr<Parameter> discreteCopy (discrete->duplicate());
    EXPECT_EQ (discreteCopy->getStepsCount(), 4);
    EXPECT_EQ (discreteCopy->logicalToText (2), "High");
}

TEST (ParameterValues, ReadOnlyParameterIgnoresWrites)
{
    // Once makeReadOnly has run, each setter below must be ignored, including forceChanged and
    // setEnabled.
    auto p = plain (0, 1, 0, 0);
    p.makeReadOnly();
    p.setLogicalValue (1, true);
    p.setNormalizedValue (1, true, 0xffff);
    EXPECT_FALSE (p.setValueText ("1"));
    p.setDefaultValueLogical (1);
    p.setNewRange (0, 5, 1, 1, true);
    p.setNewVisualRange (0.5, 1, 1, 1);
    p.setSnapValues ("0.5");
    p.setInterpolationMap ("0,1", "0.2,0.8");
    p.forceChanged (0xffff);
    p.setEnabled (false);
    EXPECT_DOUBLE_EQ (p.getLogicalValue(), 0);
    EXPECT_DOUBLE_EQ (p.getDefaultValue(), 0);
    EXPECT_DOUBLE_EQ (p.getMaxValue(), 1);
    EXPECT_EQ (p.changedMask.load(), 0u);
    EXPECT_TRUE (p.snapValues.isEmpty());
    EXPECT_TRUE (p.interpolationMap.isEmpty());
    EXPECT_TRUE (p.isEnabled());
}

TEST (InterpolationMap, OnePointMapIsContinuous)
{
    InterpolationMap map;
    // One point (0.5, 0.2) splits the map into straight segments from (0,0) and to (1,1): 0.25
    // gives 0.1, and 0.75 gives 0.2 + 0.5 * 0.8 = 0.6. Inputs outside 0 to 1 pass through
    // unchanged, and the backward cases invert the forward ones.
    map.points = {{0.5f, 0.2f}};
    struct Case
    {
        float in, out;
    };
    const Case forward[] = {{0.25f, 0.1f}, {0.75f, 0.6f}, {0.5f, 0.2f},  {0.0f, 0.0f},
                            {1.0f, 1.0f},  {1.2f, 1.2f},  {-0.1f, -0.1f}};
    for (const auto& c : forward)
        EXPECT_NEAR (map.linear_to_interpolation (c.in), c.out, 1e-6) << c.in;
    const Case backward[] = {{0.1f, 0.25f}, {0.6f, 0.75f}, {0.2f, 0.5f}};
    for (const auto& c : backward)
        EXPECT_NEAR (map.interpolation_to_linear (c.in), c.out, 1e-6) << c.in;

    // Just either side of the point the bend stays close to its value.
    EXPECT_NEAR (map.linear_to_interpolation (0.5f - 1e-6f), 0.2f, 1e-5);
    EXPECT_NEAR (map.linear_to_interpolation (0.5f + 1e-6f), 0.2f, 1e-5);
}

TEST (InterpolationMap, SeveralPointsAndTheEmptyMap)
{
    InterpolationMap map;
    EXPECT_EQ (map.linear_to_interpolation (0.3f), 0.3f);
    // Two points share x 0.5. Forward reads take the first, so 0.5 gives 0.6 and 0.375 lies on
    // 0.5..0.6 and gives 0.55. Backward reads use the second, so 0.8 lies on 0.7..0.9 and gives
    // 0.5 + 0.5 * 0.25 = 0.625. Past the last point, 0.875 runs toward (1,1) and gives 0.95.
    map.points = {{0.25f, 0.5f}, {0.5f, 0.6f}, {0.5f, 0.7f}, {0.75f, 0.9f}};
    EXPECT_NEAR (map.linear_to_interpolation (0.125f), 0.25f, 1e-6);
    EXPECT_NEAR (map.linear_to_interpolation (0.375f), 0.55f, 1e-6);
    EXPECT_NEAR (map.linear_to_interpolation (0.5f), 0.6f, 1e-6); // a zero-width segment does not divide by 0
    EXPECT_NEAR (map.linear_to_interpolation (0.875f), 0.95f, 1e-6);
    EXPECT_NEAR (map.interpolation_to_linear (0.95f), 0.875f, 1e-6);
    EXPECT_NEAR (map.interpolation_to_linear (0.8f), 0.625f, 1e-6);
}

//==============================================================================
// Texts

namespace
{
// stored is what logicalToText returns. shown is the logicalToTextLabel form, which carries the
// unit wherever a number is shown.
struct TextCase
{
    int index;
    double value;
    const char* stored;
    const char* shown;
};
} // namespace

TEST (ParameterTexts, ProductValueTexts)
{
    // Out-of-range values clamp to the end text (-150 gives Side only), and halves round up (99.5
    // gives 100, and active's 0.5 gives On). focus_listen's 2.6 rounds to 3, past its last text,
    // and gives an empty text. In these cases, crossover values from 1000 up are stored rounded to
    // hundreds, while the label switches between Hz and kHz.
    const TextCase cases[] = {
        {tilt, 3.25, "3.3", "3.3 dB"},
        {tilt, -0.25, "-0.2", "-0.2 dB"},
        {ch_weight_ms, -100, "Side only", "Side only"},
        {ch_weight_ms, -150, "Side only", "Side only"},
        {ch_weight_ms, 100, "Mid only", "Mid only"},
        {ch_weight_ms, 0, "0", "0 %"},
        {recover, 99.5, "100", "100 %"},
        {depth, 5, "5.0", "5.0"},
        {active, 0, "Off", "Off"},
        {active, 0.4, "Off", "Off"},
        {active, 0.5, "On", "On"},
        {active, 1, "On", "On"},
        {focus_listen, 1, "LF", "LF"},
        {focus_listen, 2.6, "", ""},
        {oversampling, 3, "Ultra", "Ultra"},
        {crossover, 2500, "2500", "2500 Hz"},
        {crossover, 2549, "2500", "2.5 kHz"},
        {crossover, 12345, "12300", "12.3 kHz"},
        {crossover, 499, "499", "499 Hz"},
    };
    for (const auto& c : cases)
    {
        auto p = makeProductParameter (c.index);
        EXPECT_EQ (p->logicalToText (c.value), c.stored) << p->getInternalName() << " " << c.value;
        EXPECT_EQ (p->logicalToTextLabel (c.value), c.shown) << p->getInternalName() << " " << c.value;
    }

    // A discrete parameter without texts prints its number, and a range of 1 to 200 counts 200
    // steps.
    DiscreteParameter noTexts ("n", "N", "", 1, 200, 100, "", 0);
    EXPECT_EQ (noTexts.getValueText(), "100");
    EXPECT_EQ (noTexts.getStepsCount(), 200);
    EXPECT_EQ (makeProductParameter (active)->getTypeName(), "TimeParameter");
    EXPECT_EQ (makeProductParameter (active)->getStepsCount(), 2);
    EXPECT_EQ (makeProductParameter (focus_listen)->getTypeName(), "DiscreteParameter");
    EXPECT_EQ (makeProductParameter (crossover)->getTypeName(), "FrequencyParameter");
    EXPECT_EQ (makeProductParameter (crossover)->getLabel(), "Hz");
}

TEST (ParameterTexts, ParsingStoredAndTypedTexts)
{
    struct Case
    {
        int index;
        const char* text;
        bool fromUI;
        bool ok;
        double expected;
    };
    // Parsing accepts a comma as the decimal point, a trailing unit, leading spaces, a plus sign,
    // and texts matched regardless of case. From the UI, a bare crossover number is read as kHz
    // when that lands within 500 to 15000 (12.3 and 4), and as typed otherwise (400, 16); without
    // the UI flag, 12.3 stays 12.3. A failed parse writes the current value, 4000 or 0, into the
    // output.
    const Case cases[] = {
        {tilt, "3,25", false, true, 3.25},
        {tilt, "-3.5 dB", false, true, -3.5},
        {tilt, "  +2", false, true, 2},
        {recover, "50 %", true, true, 50},
        {recover, "250", false, true, 250}, // not clamped
        {ch_weight_ms, "SIDE ONLY", false, true, -100},
        {ch_weight_ms, "mid only", true, true, 100},
        {active, "on", false, true, 1},
        {active, "OFF", false, true, 0},
        {focus_listen, "hf", false, true, 2},
        {focus_listen, "1", false, true, 1},
        {focus_listen, "loud", false, false, 0},
        {oversampling, "ultra", true, true, 3},
        {crossover, "12.3k", false, true, 12300},
        {crossover, "12.3", true, true, 12300},
        {crossover, "12.3", false, true, 12.3},
        {crossover, "2,5 kHz", false, true, 2500},
        {crossover, "4", true, true, 4000},
        {crossover, "4 kHz", false, true, 4000},
        {crossover, "400", true, true, 400},
        {crossover, "16", true, true, 16}, // 16 kHz is outside the range: read as typed
        {crossover, "Hz", true, false, 4000},
    };
    for (const auto& c : cases)
    {
        auto p = makeProductParameter (c.index);
        double value = -999;
        const bool ok = c.fromUI ? p->textToLogicalFromUI (c.text, value) : p->textToLogical (c.text, value);
        EXPECT_EQ (ok, c.ok) << p->getInternalName() << " '" << c.text << "'";
        EXPECT_NEAR (value, c.expected, 1e-9) << p->getInternalName() << " '" << c.text << "'";
    }

    auto focus = makeProductParameter (focus_listen);
    // A rejected text leaves the stored value at 1.
    focus->setLogicalValue (1, false);
    EXPECT_FALSE (focus->setValueText ("neither"));
    EXPECT_DOUBLE_EQ (focus->getLogicalValue(), 1);

    auto crossoverParameter = makeProductParameter (crossover);
    ASSERT_TRUE (crossoverParameter->setValueText ("400"));
    EXPECT_DOUBLE_EQ (crossoverParameter->getLogicalValue(), 500); // the mapping clamps
}

TEST (ParameterTexts, RoundedValuesForTheSignalPath)
{
    auto crossover = makeProductParameter (orvel::test::crossover);
    // getValue returns the rounded value: 12345 gives 12300, 1000.4 gives 1000, and focus's 1.5
    // rounds up to 2.
    crossover->setLogicalValue (12345, false);
    EXPECT_DOUBLE_EQ (crossover->getValue(), 12300);
    crossover->setLogicalValue (1000.4, false);
    EXPECT_DOUBLE_EQ (crossover->getValue(), 1000);

    auto focus = makeProductParameter (focus_listen);
    focus->setLogicalValue (1.5, false);
    EXPECT_DOUBLE_EQ (focus->getValue(), 2);
}

TEST (ParameterTexts, FinerFrequencyKinds)
{
    PreciseFrequencyParameter precise ("f", "F", 0.01, 100, 1, 0, "", 0);
    LowFrequencyParameter low ("l", "L", 0.01, 1000, 1, 0, "", 0);
    struct Case
    {
        Parameter& p;
        double value;
        const char* shown;
    };
    // The precise kind shows more decimals the smaller the value, from three at 0.05 down to none
    // at 50. The low kind shows one decimal at 50 and none at 500.
    const Case cases[] = {
        {precise, 0.05, "0.050 Hz"}, {precise, 0.5, "0.50 Hz"}, {precise, 5, "5.0 Hz"},
        {precise, 50, "50 Hz"},      {low, 50, "50.0 Hz"},      {low, 500, "500 Hz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.p.logicalToTextLabel (c.value), c.shown) << c.value;

    double value = 0;
    // "2k" parses as 2000 and is clamped to this parameter's maximum of 100, and a comma reads as
    // the decimal point.
    EXPECT_TRUE (precise.textToLogical ("2k", value));
    EXPECT_DOUBLE_EQ (value, 100); // clamped into the range
    EXPECT_TRUE (precise.textToLogical ("0,5", value));
    EXPECT_DOUBLE_EQ (value, 0.5);

    EXPECT_EQ (FrequencyParameter::logicalToTextDisplay (1000.4), "1000 Hz");
    EXPECT_EQ (FrequencyParameter::logicalToTextDisplay (12345), "12.3 kHz");
}

TEST (ParameterTexts, DecimalPointUnderACommaLocale)
{
    // The previous locale is saved so it can be restored at the end. The test requires de_DE.UTF-8
    // and checks that snprintf really prints a comma; texts must still use a point, and parsing
    // must accept both separators.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not generated";
    char buffer[16];
    std::snprintf (buffer, sizeof (buffer), "%.1f", 1.5);
    EXPECT_STREQ (buffer, "1,5"); // the locale really is active

    auto tilt = makeProductParameter (orvel::test::tilt);
    EXPECT_EQ (tilt->logicalToText (3.25), "3.3");
    double value = 0;
    EXPECT_TRUE (tilt->textToLogical ("-3.5", value));
    EXPECT_DOUBLE_EQ (value, -3.5);
    EXPECT_TRUE (tilt->textToLogical ("3,25", value));
    EXPECT_DOUBLE_EQ (value, 3.25);

    auto crossover = makeProductParameter (orvel::test::crossover);
    EXPECT_EQ (crossover->logicalToTextLabel (12345), "12.3 kHz");
    crossover->setInterpolationMap ("500,1000,2000,4000,6000,9000,15000");
    EXPECT_NEAR (crossover->normalizedToLogical (0.25f), 1414.2, 0.5);

    auto discrete = makeProductParameter (focus_listen);
    EXPECT_TRUE (discrete->textToLogical ("1.0", value));
    EXPECT_DOUBLE_EQ (value, 1);

    std::setlocale (LC_ALL, previous.c_str());
}

TEST (ParameterValues, AudioThreadOperationsAllocateNothing)
{
    auto crossover = makeProductParameter (orvel::test::crossover);
    {
        // The counter sees what setting a parameter up allocates.
        orvel::test::AllocationCounter setUp;
        // Setting up an interpolation map allocates, so a count above 0 shows the counter sees
        // allocations at all.
        crossover->setInterpolationMap ("500,1000,2000,4000,6000,9000,15000");
        EXPECT_GT (setUp.count(), 0u);
    }
    auto tilt = makeProductParameter (orvel::test::tilt);
    tilt->setNewVisualRange (-6, 6, 0, 1);
    auto focus = makeProductParameter (focus_listen);

    double sum = 0;
    // From here on, every call in the loop must allocate nothing. sum keeps the results in use.
    orvel::test::AllocationCounter counter;
    for (auto* p : {crossover.get(), tilt.get(), focus.get()})
    {
        p->setNormalizedValue (0.3f, false, Parameter::allButHost);
        p->setLogicalValue (p->getMinValue(), false);
        sum += p->getValue() + p->getValueInt() + p->getNormalizedValue() + p->getIncrement (true) +
               p->roundToPrecision (1.25) + p->normalizedToLogical (0.7f) + p->logicalToNormalized (2.0);
        sum += p->isChangedReset (Parameter::processorBit) ? 1 : 0;
        p->forceChanged (Parameter::editorBit);
        p->setDefaultValueNormalized (0.5f);
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
