/*
 * Holds one parameter as a logical value inside [min, max] and a normalized 0..1 position. It
 * converts between them linearly, flipped when the inverted flag is set, then through the
 * interpolation map, and a visual range inside the full range clamps what the getters report.
 * Changes OR bits into an atomic change mask, which readers test with isChanged or test and clear
 * with isChangedReset. Texts come from fixed-point formatting, locale-free parsing and optional
 * min, middle and max texts. The same parsing builds snap lists from comma lists or from:to:step
 * ranges.
 */
#include "params/Parameter.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{
// Snap strings come from files the user can edit: a step that never reaches the end must not
// fill memory, so the list stops growing here.
constexpr int maxSnapValues = 10000;

// Step counts above which the rounded-step ladder halves the count.
constexpr double maxIncrementSteps = 90.0;
// Used by setAutoSnapValues, while getIncrement uses the larger limit above.
constexpr double maxAutoSnapSteps = 15.0;

/** The rounded step (1, 2, 5 or 10 times a power of ten) nearest to range / count, after
    halving count while it is above maxCount; 0 for an empty or non-finite range. */
double niceStep (double count, double range, double maxCount)
{
    if (! std::isfinite (range) || ! std::isfinite (count) || range == 0.0 || count <= 0.0)
        return 0.0;

    // Example: precision 1 over range 10 gives count 100, which is halved to 50 under the limit of
    // 90. raw 10 / 50 = 0.2 normalizes to 2 × 10^−1, so the step is 0.2.
    while (count > maxCount)
        count *= 0.5;

    auto raw = std::abs (range) / count;
    int exponent = 0;
    // raw is brought into [1, 10), with exponent counting the shifts.
    while (raw >= 10.0)
    {
        raw /= 10.0;
        ++exponent;
    }
    while (raw < 1.0)
    {
        raw *= 10.0;
        --exponent;
    }

    double mantissa = 1.0;
    // Only a strictly closer candidate replaces the mantissa. raw 3.4 ends at 2 and raw 7.6 at 10.
    for (auto candidate : {2.0, 5.0, 10.0})
        if (std::abs (raw - candidate) < std::abs (raw - mantissa))
            mantissa = candidate;

    return mantissa * std::pow (10.0, exponent);
}

template <typename T> T clampInto (T value, T lo, T hi)
{
    // Only < is used, so a NaN value fails both tests and comes back unchanged.
    return value < lo ? lo : (hi < value ? hi : value);
}
} // namespace

Parameter::Parameter (const juce::String& internalNameIn, const juce::String& nameIn, const juce::String& labelIn,
                      double minIn, double maxIn, double defaultIn, int precisionIn, const juce::String& valueTextsIn,
                      juce::uint32 flagsIn)
    : flags (flagsIn), rangeDefaultValue (defaultIn), internalName (internalNameIn),
      name (nameIn.isEmpty() ? internalNameIn : nameIn), label (labelIn), minValue (minIn), maxValue (maxIn),
      middleValue ((minIn + maxIn) * 0.5), defaultValue (defaultIn), visualMin (minIn), visualMax (maxIn),
      precision (precisionIn)
{
    // Example: "gain|vol" gives internal name "gain" and legacy name "vol".
    if (internalNameIn.containsChar ('|'))
    {
        legacyInternalName = internalNameIn.fromFirstOccurrenceOf ("|", false, false);
        internalName = internalNameIn.upToFirstOccurrenceOf ("|", false, false);
    }

    // The start value is clamped to the full range, while defaultValue and rangeDefaultValue keep
    // the unclamped default.
    logicalValue = clampInto (defaultIn, minValue, maxValue);

    if (valueTextsIn.isNotEmpty())
        valueTexts.addTokens (valueTextsIn, "|", "\"");

    // One text names the minimum, two name the minimum and maximum, and three add a middle text.
    // Any other count sets no end texts.
    if (valueTexts.size() == 1)
    {
        minText = valueTexts[0];
    }
    else if (valueTexts.size() == 2)
    {
        minText = valueTexts[0];
        maxText = valueTexts[1];
    }
    else if (valueTexts.size() == 3)
    {
        minText = valueTexts[0];
        middleText = valueTexts[1];
        maxText = valueTexts[2];
    }

    normalizedValue = linearToNormalized (clampInto (logicalValue, visualMin, visualMax));
}

Parameter::Parameter (const Parameter& other)
{
    // A copy is never read-only, whatever its source was, because assign does not copy readOnly.
    assign (other);
    readOnly = false;
}

void Parameter::assign (const Parameter& other)
{
    // Self-assignment and assignment to a read-only parameter change nothing.
    if (&other == this || readOnly)
        return;

    // The kinds keep derived data (logarithms of the range) in step through setMinMax.
    setMinMax (other.minValue, other.maxValue);

    flags = other.flags;
    // Each atomic mask is copied with a relaxed load and a relaxed store, not as one atomic step
    // with the rest.
    changedMask.store (other.changedMask.load (std::memory_order_relaxed), std::memory_order_relaxed);
    rangeDefaultValue = other.rangeDefaultValue;
    paramChangeFlags.store (other.paramChangeFlags.load (std::memory_order_relaxed), std::memory_order_relaxed);
    snapValues = other.snapValues;
    interpolationMap = other.interpolationMap;
    typeName = other.typeName;
    internalName = other.internalName;
    legacyInternalName = other.legacyInternalName;
    name = other.name;
    label = other.label;
    minValue = other.minValue;
    maxValue = other.maxValue;
    middleValue = other.middleValue;
    defaultValue = other.defaultValue;
    visualMin = other.visualMin;
    visualMax = other.visualMax;
    precision = other.precision;
    valueTexts = other.valueTexts;
    minText = other.minText;
    maxText = other.maxText;
    middleText = other.middleText;
    normalizedValue = other.normalizedValue;
    enabled = other.enabled;
    logicalValue = other.logicalValue;
}

Parameter* Parameter::duplicate() const
{
    return new Parameter (*this);
}

//==============================================================================
// Numbers and texts

juce::String Parameter::formatInteger (double value)
{
    return juce::String (roundToInt (value));
}

juce::String Parameter::formatDecimals (double value, int digits)
{
    // to_chars ignores the process locale, unlike printf.
    char buffer[512];
    // Digits are clamped to 0..60. Example: 1.5 with 2 digits gives "1.50". If to_chars fails,
    // juce::String's own formatting is used.
    const auto result =
        std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, clampInto (digits, 0, 60));
    if (result.ec != std::errc())
        return juce::String (value);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

bool Parameter::scanNumber (const juce::String& text, double& value)
{
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();

    while (p < end && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) *p))
        ++p;

    bool negative = false;
    // The sign is consumed by hand because from_chars rejects a leading '+'. Example: " +2.5dB"
    // yields 2.5, and text after the number is ignored.
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }

    // A sign followed by another sign is no number.
    if (p < end && (*p == '+' || *p == '-'))
        return false;

    double number = 0.0;
    const auto result = std::from_chars (p, end, number, std::chars_format::general);
    // Infinity and NaN spellings that from_chars accepts are refused. value stays untouched on
    // failure.
    if (result.ec != std::errc() || ! std::isfinite (number))
        return false;

    value = negative ? -number : number;
    return true;
}

int Parameter::roundToInt (double value)
{
    // Halves round upward, so 2.5 gives 3 and −2.5 gives −2. Infinities saturate at the int limits
    // and NaN gives 0.
    const auto rounded = std::floor (value + 0.5);
    if (std::isnan (rounded))
        return 0;
    return (int) clampInto (rounded, (double) std::numeric_limits<int>::min(),
                            (double) std::numeric_limits<int>::max());
}

//==============================================================================
// Mappings

float Parameter::linearToNormalized (double value) const
{
    // Example: over 0..10, a value of 2.5 gives 0.25, or 0.75 when inverted, before the map is
    // applied.
    auto t = (clampInto (value, minValue, maxValue) - minValue) / (maxValue - minValue);
    if ((flags & inverted) != 0)
        t = 1.0 - t;
    return interpolationMap.interpolation_to_linear ((float) t);
}

float Parameter::logicalToNormalized (double value) const
{
    return linearToNormalized (value);
}

double Parameter::normalizedToLogical (float value) const
{
    // The reverse runs in the opposite order, map first and then the flip. Ends return min and max
    // exactly rather than a computed product.
    auto t = (double) interpolationMap.linear_to_interpolation (value);
    if ((flags & inverted) != 0)
        t = 1.0 - t;
    if (t <= 0.0)
        return minValue;
    if (t >= 1.0)
        return maxValue;
    return minValue + (maxValue - minValue) * t;
}

float Parameter::logarithmicToNormalized (double value, double logMin, double logMax) const
{
    // t is where log(value) lies between logMin and logMax. Example: with logMin = log 20 and
    // logMax = log 20000, a value of 632.46 gives 0.5. No inversion is applied here.
    const auto t = (std::log (clampInto (value, minValue, maxValue)) - logMin) / (logMax - logMin);
    return interpolationMap.interpolation_to_linear ((float) t);
}

double Parameter::normalizedToLogarithmic (float value, double logMin, double logMax) const
{
    const auto t = (double) interpolationMap.linear_to_interpolation (value);
    if (t <= 0.0)
        return minValue;
    if (t >= 1.0)
        return maxValue;
    // Positions at or beyond the ends return min or max exactly.
    return std::exp (logMin + t * (logMax - logMin));
}

//==============================================================================
// Values

float Parameter::getNormalizedValue() const
{
    float lo, hi;
    getVisualRangeNormalized (lo, hi);
    // The stored position is clamped to the visual range's positions, so narrowing the visual
    // range narrows what is reported.
    return std::min (std::max (normalizedValue, lo), hi);
}

void Parameter::setNormalizedValue (float value, bool force, juce::uint32 mask)
{
    if (readOnly || ! std::isfinite (value))
        return;

    const auto logical = normalizedToLogical (value);

    if (! force)
    {
        // Without force, an unchanged pair is a no-op. For a stepped parameter, a move that keeps
        // the same rounded integer is stored but flags no readers: 3 moved to 3.2 still reads 3.
        if (value == normalizedValue && logical == logicalValue)
            return;
        if (getStepsCount() != 0 && getValueInt() == roundToInt (logical))
            mask = 0;
    }

    normalizedValue = value;
    logicalValue = logical;
    forceChanged (mask);
}

void Parameter::setLogicalValue (double value, bool force)
{
    if (readOnly || ! std::isfinite (value))
        return;

    const auto normalized = logicalToNormalized (value);

    if (! force && value == logicalValue && normalized == normalizedValue)
        return;

    // The logical value is stored unclamped and getLogicalValue clamps it to the visual range on
    // each read. The position comes from the range-clamped value.
    logicalValue = value;
    normalizedValue = normalized;
    forceChanged (allReaders);
}

double Parameter::getLogicalValue() const
{
    return clampInto (logicalValue, visualMin, visualMax);
}

double Parameter::getValue() const
{
    // With noRounding the value is returned as is, otherwise it is rounded to precision decimals.
    return roundToPrecision (getLogicalValue());
}

int Parameter::getValueInt() const
{
    return roundToInt (getLogicalValue());
}

bool Parameter::getValueBool() const
{
    // Values of 0.5 or more read as true.
    return getLogicalValue() >= 0.5;
}

bool Parameter::isMin() const
{
    // The clamped reading is compared against the full range, not the visual one.
    return minValue >= getLogicalValue();
}

bool Parameter::isMax() const
{
    return getLogicalValue() >= maxValue;
}

bool Parameter::isMin (double value) const
{
    return value <= minValue;
}

bool Parameter::isMax (double value) const
{
    return value >= maxValue;
}

int Parameter::getMinValueInt() const
{
    return roundToInt (minValue);
}

int Parameter::getMaxValueInt() const
{
    return roundToInt (maxValue);
}

int Parameter::getDefaultValueInt() const
{
    return roundToInt (defaultValue);
}

void Parameter::setDefaultValueNormalized (float value)
{
    setDefaultValueLogical (normalizedToLogical (value));
}

void Parameter::setDefaultValueLogical (double value)
{
    // Non-finite or unchanged defaults are ignored, and the default is not clamped to the range.
    if (readOnly || ! std::isfinite (value) || value == defaultValue)
        return;

    defaultValue = value;
    forceChanged (defaultChanged);
}

double Parameter::round_to_precision (double value, int digits)
{
    const auto scale = std::pow (10.0, digits);
    // Half-up rounding at the given digits: 1.25 with 1 digit gives 1.3. Negative digits round to
    // tens, hundreds and so on.
    return std::floor (value * scale + 0.5) / scale;
}

double Parameter::roundToPrecision (double value) const
{
    return roundToPrecision (value, precision);
}

double Parameter::roundToPrecision (double value, int digits) const
{
    if ((flags & noRounding) != 0)
        return value;
    return round_to_precision (value, digits);
}

float Parameter::getIncrement (bool visual) const
{
    const auto lo = visual ? visualMin : minValue;
    const auto hi = visual ? visualMax : maxValue;
    const auto range = hi - lo;

    // The count asks for one step per last shown digit, halved while above 90. Example: precision
    // 1 over 0..10 gives step 0.2 and increment 0.02.
    const auto step = niceStep (std::pow (10.0, precision) * range, range, maxIncrementSteps);
    if (step == 0.0)
        return 0.0f;

    auto increment = 1.0 / (range / step);
    // A visual increment is rescaled to a fraction of the full range. Example: visual 0..5 of
    // 0..10 at precision 1 gives step 0.1, which is 0.02 of the visual span and 0.01 of the full
    // span.
    if (visual)
        increment = increment * (visualMax - visualMin) / (maxValue - minValue);
    return (float) increment;
}

double Parameter::getBeautifulSteps (double count, double from, double to, double maxCount)
{
    const auto step = niceStep (count, to - from, maxCount);
    // Returns how many rounded steps fit across from..to, keeping the sign of to − from. Example:
    // count 100 over 0..10 with limit 90 gives 50.
    return step == 0.0 ? 0.0 : (to - from) / step;
}

void Parameter::setMinMax (double min, double max)
{
    if (readOnly)
        return;

    // The visual range resets to the full range, and the stored value and position are left as
    // they are.
    minValue = min;
    maxValue = max;
    visualMin = min;
    visualMax = max;
}

void Parameter::setNewRange (double min, double max, double def, int newPrecision, bool keepLogical)
{
    if (readOnly)
        return;
    // Nothing happens when range, default and precision all match.
    if (min == minValue && max == maxValue && def == rangeDefaultValue && newPrecision == precision)
        return;

    // keepLogical keeps the value and moves the position, otherwise the position stays and the
    // value moves. Example: 0..10 at 5 widened to 0..20 either keeps 5 at position 0.25, or keeps
    // position 0.5 and becomes 10.
    if (keepLogical)
    {
        setMinMax (min, max);
        precision = newPrecision;
        normalizedValue = logicalToNormalized (getLogicalValue());
        forceChanged (allReaders);
    }
    else
    {
        const auto normalized = getNormalizedValue();
        setMinMax (min, max);
        precision = newPrecision;
        setNormalizedValue (normalized, true, allReaders);
    }

    forceChanged (rangeChanged);
    // Both defaults take def, whichever branch ran.
    defaultValue = def;
    rangeDefaultValue = def;
}

void Parameter::setNewVisualRange (double min, double max, double def, int newPrecision)
{
    if (readOnly)
        return;

    const auto oldLogical = getLogicalValue();
    const auto oldNormalized = getNormalizedValue();

    // The visual range is the intersection with the full range.
    visualMin = std::max (minValue, min);
    visualMax = std::min (maxValue, max);
    precision = newPrecision;
    rangeDefaultValue = def;
    forceChanged (visualRangeChanged);

    // Readers are flagged only when the clamped reading moved. Example: full range 0..10, value 8,
    // visual range 0..5 now reads 5.
    if (getLogicalValue() != oldLogical || getNormalizedValue() != oldNormalized)
        forceChanged (allReaders);
}

void Parameter::getVisualRangeNormalized (float& lo, float& hi) const
{
    // Inverted parameters swap the ends so that lo is the lower position.
    const bool isInverted = (flags & inverted) != 0;
    lo = logicalToNormalized (isInverted ? visualMax : visualMin);
    hi = logicalToNormalized (isInverted ? visualMin : visualMax);
}

void Parameter::setEnabled (bool shouldBeEnabled)
{
    if (readOnly || shouldBeEnabled == enabled)
        return;

    enabled = shouldBeEnabled;
    forceChanged (allReaders);
}

//==============================================================================
// Change mask

bool Parameter::isChanged (juce::uint32 mask) const
{
    return (changedMask.load (std::memory_order_relaxed) & mask) != 0;
}

bool Parameter::isChangedReset (juce::uint32 mask)
{
    // fetch_and clears the bits and returns the old mask in one step, so of two concurrent callers
    // only one sees a given bit set.
    return (changedMask.fetch_and (~mask, std::memory_order_relaxed) & mask) != 0;
}

void Parameter::forceChanged (juce::uint32 mask)
{
    // Read-only parameters never flag changes.
    if (! readOnly)
        changedMask.fetch_or (mask, std::memory_order_relaxed);
}

//==============================================================================
// Texts

bool Parameter::getEndText (double value, juce::String& text) const
{
    // The min text is tested first, so when a value meets both ends the min text wins.
    if (minValue >= value && minText.isNotEmpty())
    {
        text = minText;
        return true;
    }
    if (value >= maxValue && maxText.isNotEmpty())
    {
        text = maxText;
        return true;
    }
    return false;
}

bool Parameter::matchEndTexts (const juce::String& text, double& value) const
{
    bool matched = false;
    if (minText.isNotEmpty() && minText.equalsIgnoreCase (text))
    {
        value = minValue;
        matched = true;
    }
    // When both texts match, max wins because it is checked last.
    if (maxText.isNotEmpty() && maxText.equalsIgnoreCase (text))
    {
        value = maxValue;
        matched = true;
    }
    return matched;
}

juce::String Parameter::logicalToText (double value) const
{
    juce::String text;
    if (getEndText (value, text))
        return text;
    // The middle text shows only at exactly middleValue.
    if (value == middleValue && middleText.isNotEmpty())
        return middleText;
    // Precision 0 goes through roundToInt, otherwise the value is rounded and fixed. Example:
    // 3.14159 at precision 2 gives "3.14".
    if (precision == 0)
        return formatInteger (value);
    return formatDecimals (roundToPrecision (value), precision);
}

juce::String Parameter::logicalToTextLabel (double value) const
{
    juce::String text;
    if (label.isEmpty())
        return logicalToText (value);
    // End texts appear without the label, while numbers get a space and the label, such as "3.00
    // dB".
    if (getEndText (value, text))
        return text;
    return logicalToText (value) + " " + getLabel();
}

bool Parameter::textToLogical (const juce::String& text, double& value) const
{
    // Starting from the current value means that a failed parse writes the current value into
    // value.
    auto v = getLogicalValue();
    // Commas become dots, so "1,5" parses as 1.5. A matching end or middle text then overrides the
    // number.
    bool success = scanNumber (text.replaceCharacter (',', '.'), v);
    success = matchEndTexts (text, v) || success;

    if (middleText.isNotEmpty() && middleText.equalsIgnoreCase (text))
    {
        v = middleValue;
        success = true;
    }

    value = v;
    return success;
}

bool Parameter::textToLogicalFromUI (const juce::String& text, double& value) const
{
    return textToLogical (text, value);
}

bool Parameter::textToNormalized (const juce::String& text, float& value) const
{
    double logical = 0.0;
    const bool success = textToLogical (text, logical);
    // The conversion runs even on failure, giving the position of the current value.
    value = logicalToNormalized (logical);
    return success;
}

bool Parameter::textToNormalizedFromUI (const juce::String& text, float& value) const
{
    double logical = 0.0;
    const bool success = textToLogicalFromUI (text, logical);
    value = logicalToNormalized (logical);
    return success;
}

juce::String Parameter::getValueText() const
{
    return logicalToText (getLogicalValue());
}

juce::String Parameter::getValueTextLabel() const
{
    return logicalToTextLabel (getLogicalValue());
}

bool Parameter::setValueText (const juce::String& text)
{
    float normalized = 0.0f;
    if (readOnly || ! textToNormalized (text, normalized))
        return false;
    // Forced, so readers are flagged even when the text names the current value.
    setNormalizedValue (normalized, true, allReaders);
    return true;
}

juce::String Parameter::normalizedToText (float value) const
{
    return logicalToText (normalizedToLogical (value));
}

juce::String Parameter::normalizedToTextLabel (float value) const
{
    return logicalToTextLabel (normalizedToLogical (value));
}

//==============================================================================
// Snap values

void Parameter::appendSnapValue (double value)
{
    // Values beyond maxSnapValues are dropped.
    if (snapValues.size() < maxSnapValues)
        snapValues.add (value);
}

void Parameter::stepNormalized (float lo, float hi, float step)
{
    if (hi < lo)
        return;

    // Walks positions lo, lo + step and so on up to hi, storing each as a logical value, so 0 to 1
    // by 0.25 stores five. A NaN, zero or negative step stores only lo.
    for (auto x = lo;;)
    {
        appendSnapValue (normalizedToLogical (x));
        const auto next = x + step;
        // A step that does not move forward would never reach the end.
        if (! (next > x) || snapValues.size() >= maxSnapValues)
            break;
        x = next;
        if (! (hi >= x))
            break;
    }
}

void Parameter::setSnapRange (const juce::String& range)
{
    juce::StringArray tokens;
    tokens.addTokens (range, ":", "\"");

    // Missing or unparsable ends fall back to the visual range. Missing tokens come back from
    // StringArray as empty strings.
    double from = visualMin, to = visualMax, value = 0.0;
    if (tokens[0].isNotEmpty() && textToLogical (tokens[0], value))
        from = value;
    if (tokens[1].isNotEmpty() && textToLogical (tokens[1], value))
        to = value;

    double step = 1.0;
    bool logicalSteps = false;
    const auto stepText = tokens[2];

    if (stepText.isNotEmpty())
    {
        if (stepText.endsWithChar ('S'))
        {
            // "nS" divides from..to into n equal normalized steps, with 10 steps when n reads as
            // 0.
            auto count = stepText.getIntValue();
            if (count == 0)
                count = 10;
            snapValues.clearQuick();
            const auto lo = logicalToNormalized (from);
            const auto hi = logicalToNormalized (to);
            stepNormalized (lo, hi, (hi - lo) / (float) count);
            return;
        }

        // An 'L' suffix keeps steps in logical units even on a non-linear parameter. A zero or
        // non-finite step falls back to 1.
        logicalSteps = stepText.endsWithChar ('L');
        step = stepText.getDoubleValue();
        if (step == 0.0 || ! std::isfinite (step))
            step = 1.0;
    }

    snapValues.clearQuick();

    // On a non-linear scale, the step becomes the normalized distance from from to from + step, so
    // the positions are evenly spaced, not the values.
    if (! isLinear() && ! logicalSteps)
    {
        const auto lo = logicalToNormalized (from);
        stepNormalized (lo, logicalToNormalized (to), logicalToNormalized (from + step) - lo);
        return;
    }

    // A reversed range leaves the list empty.
    if (from > to)
        return;

    for (auto e = from;;)
    {
        appendSnapValue (e);
        const auto next = e + step;
        if (! (next > e) || snapValues.size() >= maxSnapValues)
            break;
        e = next;
        if (! (to >= e))
            break;
    }
}

void Parameter::setSnapValues (const juce::String& snap)
{
    if (readOnly)
        return;

    // A leading colon selects the range form of setSnapRange.
    if (snap.startsWithChar (':'))
    {
        setSnapRange (snap.substring (1));
        return;
    }

    juce::StringArray tokens;
    tokens.addTokens (snap, ",", "\"");
    snapValues.clearQuick();

    for (int i = 0; i < tokens.size(); ++i)
    {
        double value = 0.0;
        // Unparsable tokens are skipped.
        if (! textToLogical (tokens[i], value))
            continue;
        // The minimum is prepended only when the first token itself parses to some other value.
        // The maximum is appended unless the list already ends on it. Example: "2,5" over 0..10
        // gives 0, 2, 5, 10.
        if (i == 0 && value != getMinValue())
            appendSnapValue (getMinValue());
        appendSnapValue (value);
    }

    const auto last = snapValues.isEmpty() ? 0.0 : snapValues.getLast();
    if (last != getMaxValue())
        appendSnapValue (getMaxValue());
}

juce::String Parameter::getSnapValues() const
{
    // Values are formatted with logicalToText, so end texts appear as words that setSnapValues
    // reads back.
    juce::StringArray texts;
    for (auto value : snapValues)
        texts.add (logicalToText (value));
    return texts.joinIntoString (",");
}

void Parameter::setAutoSnapValues()
{
    if (readOnly)
        return;

    const auto range = maxValue - minValue;
    // Uses the same rounded step as getIncrement but with the limit of 15. Example: precision 0
    // over 0..10 gives step 1, so texts are made at positions 0, 0.1, … 1.
    const auto step = niceStep (std::pow (10.0, precision) * range, range, maxAutoSnapSteps);

    juce::StringArray texts;
    if (step == 0.0)
    {
        texts.add (normalizedToText (0.0f));
    }
    else
    {
        const auto increment = 1.0 / (range / step);
        for (double x = 0.0; 1.0 >= x && texts.size() < maxSnapValues; x += increment)
            texts.add (normalizedToText ((float) x));
    }

    // The texts are parsed back, so values pass through display rounding and end texts.
    // setSnapValues appends the maximum if the walk stops short.
    setSnapValues (texts.joinIntoString (","));
}

float Parameter::nearestSnapPosition (float value, int& index) const
{
    float best = 0.0f;
    // The starting distance is the distance to position 0, so 0 is returned when no entry is
    // closer. An index of −1 marks an end rather than an entry.
    float distance = value;
    index = -1;

    for (int i = 0; i < snapValues.size(); ++i)
    {
        const auto position = logicalToNormalized (snapValues.getUnchecked (i));
        if (std::abs (position - value) < distance)
        {
            best = position;
            distance = std::abs (position - value);
            index = i;
        }
    }

    // The 1 end wins only when strictly closer. Example: with entries at 0.3 and 0.6 and a value
    // of 0.9, 0.6 is 0.3 away and 1 is 0.1 away, so 1 is returned.
    if (std::abs (1.0f - value) < distance)
    {
        index = -1;
        return 1.0f;
    }
    return best;
}

float Parameter::snapNormalizedValue (float value) const
{
    int index = 0;
    return nearestSnapPosition (value, index);
}

double Parameter::snapLogicalValue (double value) const
{
    int index = 0;
    return normalizedToLogical (nearestSnapPosition (logicalToNormalized (value), index));
}

int Parameter::snapNormalizedValueToIndex (float value) const
{
    int nearest = 0;
    const auto position = nearestSnapPosition (value, nearest);

    for (int i = 0; i < snapValues.size(); ++i)
        if (logicalToNormalized (snapValues.getUnchecked (i)) == position)
            return i;

    // When the chosen position is an end that is not in the list, the first or last index is
    // chosen by the half that value lies in.
    return value < 0.5f ? 0 : snapValues.size() - 1;
}

//==============================================================================
// Interpolation map

void Parameter::setInterpolationMap (const juce::StringArray& values, const juce::StringArray& positions)
{
    if (readOnly)
        return;

    // Points are cleared before the values are converted, so the proportions come from the map
    // without points, not from the old bend.
    interpolationMap.points.clear();
    std::vector<std::pair<float, float>> points;

    for (int j = 0; j < positions.size(); ++j)
    {
        const auto position = positions[j].getFloatValue();
        float proportion = 0.0f;
        textToNormalized (values[j], proportion);
        // Entries with non-finite positions are dropped.
        if (std::isfinite (position))
            points.emplace_back (position, proportion);
    }

    interpolationMap.points = std::move (points);
    // The position is recomputed from the unchanged logical value under the new map.
    normalizedValue = logicalToNormalized (logicalValue);
}

void Parameter::setInterpolationMap (const juce::String& values, const juce::String& positions)
{
    juce::StringArray valueTokens, positionTokens;
    valueTokens.addTokens (values, ",", "\"");
    positionTokens.addTokens (positions, ",", "\"");
    setInterpolationMap (valueTokens, positionTokens);
}

void Parameter::setInterpolationMap (const juce::String& values)
{
    juce::StringArray valueTokens;
    valueTokens.addTokens (values, ",", "\"");
    const auto n = valueTokens.size();

    // A single value has no position to spread over (0 / 0): it gives no bend.
    juce::StringArray positions;
    // Positions are spread evenly. Example: four values give "0.000000", "0.333333", "0.666667"
    // and "1.000000".
    for (int j = 0; n > 1 && j < n; ++j)
        positions.add (formatDecimals ((float) j / (float) (n - 1), 6));

    setInterpolationMap (valueTokens, positions);
}
