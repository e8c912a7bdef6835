/*
 * Converts between normalised and logical values on a logarithmic scale, using the logs of the
 * range's ends that setMinMax caches.
 */
#include "params/LogParameter.h"

#include <cmath>

LogParameter::LogParameter (const juce::String& internalNameIn, const juce::String& nameIn, const juce::String& labelIn,
                            double minIn, double maxIn, double defaultIn, int precisionIn,
                            const juce::String& valueTextsIn, juce::uint32 flagsIn)
    : Parameter (internalNameIn, nameIn, labelIn, minIn, maxIn, defaultIn, precisionIn, valueTextsIn, flagsIn)
{
    // Called here because an override cannot be reached while the base constructor runs, so this
    // is what fills logMin and logMax.
    setMinMax (minIn, maxIn);
}

void LogParameter::setMinMax (double min, double max)
{
    // A read-only parameter keeps its range and its cached logs unchanged.
    if (readOnly)
        return;
    Parameter::setMinMax (min, max);
    // Min and max must be above 0: std::log gives -infinity at 0 and NaN below it.
    logMin = std::log (min);
    logMax = std::log (max);
}

double LogParameter::normalizedToLogical (float value) const
{
    return normalizedToLogarithmic (value, logMin, logMax);
}

float LogParameter::logicalToNormalized (double value) const
{
    return logarithmicToNormalized (value, logMin, logMax);
}

Parameter* LogParameter::duplicate() const
{
    return new LogParameter (*this);
}
