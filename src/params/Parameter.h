#pragma once

#include "params/InterpolationMap.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** One user-visible setting of an instance: its names, logical range and defaults, its value
    both as a logical value (in the setting's unit) and as a normalised value (0..1), its texts,
    snap values, interpolation map, flags and change mask.

    Value operations (mappings, getters, setters, rounding, change-mask operations, getIncrement)
    allocate nothing and may run on the audio thread; text, snap and map operations allocate and
    belong to the message thread. The caller chooses the lock that covers an access; the change
    mask and the change-source word are atomics so that no reader bit is ever lost between threads.

    Number texts always use '.' as the decimal point, whatever the process locale. */
class Parameter
{
    // Gives the parameters of each band their band's names.
    friend class BandsParamList;

public:
    /** Flags word bits. */
    enum Flags : juce::uint32
    {
        noRounding = 0x1,
        notAutomatable = 0x4,
        sampleRateDependent = 0x8,
        notUndoable = 0x10,
        inverted = 0x20,
        keptOnPresetSelect = 0x100,
        metaParameter = 0x200,
        notSaved = 0x400,
        gainParameter = 0x800,
        masterBypass = 0x1000,
        dynamicBandCopy = 0x2000
    };

    /** Change-mask bits: reader bits 0x1..0x8000, and the set-up changes above them. */
    enum ChangeBits : juce::uint32
    {
        processorBit = 0x1,
        editorBit = 0x2,
        hostBit = 0x4,
        allReaders = 0xffff,
        allButHost = 0xfffb,
        allButProcessor = 0xfffe,
        rangeChanged = 0x10000,
        visualRangeChanged = 0x20000,
        defaultChanged = 0x40000
    };

    /** internalName may carry an older alias after a "|"; valueTexts is "|"-separated
        ("Off|On"): one token is the minimum text, two the minimum and maximum, three the
        minimum, middle and maximum. An empty name shows the internal name as given. */
    Parameter (const juce::String& internalName, const juce::String& name, const juce::String& label, double minValue,
               double maxValue, double defaultValue, int precision, const juce::String& valueTexts, juce::uint32 flags);
    virtual ~Parameter() = default;

    Parameter& operator= (const Parameter&) = delete;

    virtual juce::String getTypeName() const { return typeName; }
    virtual juce::String getInternalName() const { return internalName; }
    virtual bool hasLegacyInternalName() const { return legacyInternalName.isNotEmpty(); }
    virtual juce::String getLegacyInternalName() const { return legacyInternalName; }
    virtual juce::String getName() const { return name; }
    virtual juce::String getLabel() const { return label; }
    virtual juce::uint32 getFlags() const { return flags; }

    /** The normalised value, clamped into the normalised visual range. */
    virtual float getNormalizedValue() const;
    /** Sets the value from the normalised side and ORs mask into the change mask. Unless force,
        an unchanged value does nothing and a stepped kind whose integer value stays tells no
        reader. Non-finite values are refused. */
    virtual void setNormalizedValue (float value, bool force, juce::uint32 mask);
    /** The normalised size of one rounded slider step, over the visual range when visual. */
    virtual float getIncrement (bool visual) const;
    /** Rounds half up to the parameter's precision, unless the no-rounding flag is set. */
    virtual double roundToPrecision (double value) const;
    virtual double roundToPrecision (double value, int digits) const;
    /** 0 for a continuous parameter, else the number of distinct values. */
    virtual int getStepsCount() const { return 0; }
    /** Replaces range, default and precision; keepLogical keeps the logical value, otherwise the
        normalised position is kept. */
    virtual void setNewRange (double min, double max, double def, int newPrecision, bool keepLogical);
    /** Narrows the shown range (cut to the parameter's range); values read are clamped into it. */
    virtual void setNewVisualRange (double min, double max, double def, int newPrecision);
    /** Sets the range and the visual range and nothing else. */
    virtual void setMinMax (double min, double max);
    /** Sets the value from the logical side (stored unclamped; read clamped). Non-finite values
        are refused. */
    virtual void setLogicalValue (double value, bool force);
    /** The rounded value handed to the signal path. */
    virtual double getValue() const;
    virtual int getValueInt() const;
    virtual bool getValueBool() const;
    /** The logical value clamped into the visual range. */
    virtual double getLogicalValue() const;
    virtual bool isMin() const;
    virtual bool isMax() const;
    virtual bool isMin (double value) const;
    virtual bool isMax (double value) const;
    virtual double getMinValue() const { return minValue; }
    virtual double getMaxValue() const { return maxValue; }
    virtual double getDefaultValue() const { return defaultValue; }
    virtual void setDefaultValueNormalized (float value);
    /** Stores a new default (unclamped) and marks the default as changed. */
    virtual void setDefaultValueLogical (double value);
    virtual int getMinValueInt() const;
    virtual int getMaxValueInt() const;
    virtual int getDefaultValueInt() const;
    virtual juce::String getValueText() const;
    virtual juce::String getValueTextLabel() const;
    /** Parses a stored text and sets the value from it for every reader; false leaves it unchanged. */
    virtual bool setValueText (const juce::String& text);
    virtual double normalizedToLogical (float value) const;
    virtual float logicalToNormalized (double value) const;
    virtual juce::String normalizedToText (float value) const;
    virtual juce::String normalizedToTextLabel (float value) const;
    /** The stored text of a value (settings files, presets, host display). */
    virtual juce::String logicalToText (double value) const;
    /** The text with its unit, as the sliders show it. */
    virtual juce::String logicalToTextLabel (double value) const;
    /** Parses a stored text; on failure value is the current value. The result is not clamped. */
    virtual bool textToLogical (const juce::String& text, double& value) const;
    /** Parses what a user typed. */
    virtual bool textToLogicalFromUI (const juce::String& text, double& value) const;
    virtual bool textToNormalized (const juce::String& text, float& value) const;
    virtual bool textToNormalizedFromUI (const juce::String& text, float& value) const;
    virtual bool isChanged (juce::uint32 mask) const;
    /** Tests and clears the given bits in one atomic step. */
    virtual bool isChangedReset (juce::uint32 mask);
    virtual void forceChanged (juce::uint32 mask);
    /** Replaces the snap values: a ","-separated list of texts (completed with the range's ends)
        or, after a leading ":", "from:to:step" with an optional "S" (count of equal slider steps)
        or "L" (logical step) after the step. */
    virtual void setSnapValues (const juce::String& snap);
    virtual juce::String getSnapValues() const;
    /** Snap values in rounded steps over the whole range. */
    virtual void setAutoSnapValues();
    virtual bool isLinear() const { return true; }
    /** An independent copy of the same kind; the caller owns it. */
    virtual Parameter* duplicate() const;

    /** Changes the enabled state and tells every reader. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const { return enabled; }

    static double round_to_precision (double value, int digits);
    /** The number of rounded steps between from and to. */
    static double getBeautifulSteps (double count, double from, double to, double maxCount);

    /** Replaces the interpolation map by the given logical values at the given positions; the
        logical value stays, the normalised one follows, no reader is told. */
    void setInterpolationMap (const juce::StringArray& values, const juce::StringArray& positions);
    void setInterpolationMap (const juce::String& values, const juce::String& positions);
    /** The given logical values spread evenly over the slider. */
    void setInterpolationMap (const juce::String& values);
    /** The normalised ends of the visual range, lo below hi. */
    void getVisualRangeNormalized (float& lo, float& hi) const;
    /** The nearest of 0, the snap values' positions and 1. */
    float snapNormalizedValue (float value) const;
    double snapLogicalValue (double value) const;
    int snapNormalizedValueToIndex (float value) const;

    /** Copies every member of source, which must be of the same kind, into this parameter. */
    void assign (const Parameter& source);

    /** Makes every later write through this object's operations do nothing (the shared
        placeholder for bad indices must not carry one caller's writes to the next). */
    void makeReadOnly() { readOnly = true; }
    bool isReadOnly() const { return readOnly; }

    juce::uint32 flags = 0;
    std::atomic<juce::uint32> changedMask{0};
    double rangeDefaultValue = 0.0;
    std::atomic<juce::uint32> paramChangeFlags{0};
    juce::Array<double> snapValues;
    InterpolationMap interpolationMap;

protected:
    Parameter (const Parameter& other);

    /** Formats floor(value + 0.5) as an integer, clamped to the int range. */
    static juce::String formatInteger (double value);
    /** Formats value with the given number of decimals. */
    static juce::String formatDecimals (double value, int digits);
    /** Reads the leading number of a text as "%lf" would, with '.' as the decimal point; fails
        for no number and for non-finite ones. */
    static bool scanNumber (const juce::String& text, double& value);
    /** floor(value + 0.5), clamped to the int range (NaN gives 0). */
    static int roundToInt (double value);

    /** The logarithmic mapping shared by the logarithmic kinds. */
    float logarithmicToNormalized (double value, double logMin, double logMax) const;
    double normalizedToLogarithmic (float value, double logMin, double logMax) const;
    /** True and the text when value shows the minimum or the maximum text. */
    bool getEndText (double value, juce::String& text) const;
    /** Sets value to the minimum or maximum when text is that end's text (any letter case). */
    bool matchEndTexts (const juce::String& text, double& value) const;

    juce::String typeName{"Parameter"};
    juce::String internalName;
    juce::String legacyInternalName;
    juce::String name;
    juce::String label;
    double minValue = 0.0;
    double maxValue = 1.0;
    double middleValue = 0.5;
    double defaultValue = 0.0;
    double visualMin = 0.0;
    double visualMax = 1.0;
    int precision = 0;
    juce::StringArray valueTexts;
    juce::String minText;
    juce::String maxText;
    juce::String middleText;
    float normalizedValue = 0.0f;
    bool enabled = true;
    double logicalValue = 0.0;
    bool readOnly = false;

private:
    float linearToNormalized (double value) const;
    /** The nearest snap target to a normalised position; index is its place in snapValues or -1. */
    float nearestSnapPosition (float value, int& index) const;
    void appendSnapValue (double value);
    void setSnapRange (const juce::String& range);
    void stepNormalized (float lo, float hi, float step);
};
