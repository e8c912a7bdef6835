#pragma once

#include "params/Parameter.h"

#include <map>
#include <set>

/** Named text values that presets, A/B states, the host state and the undo history carry
    next to the numeric parameters. The parameter manager registers their names and takes
    their texts at commit time as the factory defaults. */
class StringParamList
{
public:
    StringParamList() = default;

protected:
    std::set<juce::String> registeredNames;
    std::map<juce::String, juce::String> values;
    std::map<juce::String, juce::String> factoryDefaults;
    /** Not owned: a parameter whose change mask is raised when the text of that name changes. */
    std::map<juce::String, Parameter*> changeParameters;
};
