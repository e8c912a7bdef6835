/*
 * Joins the plain string-parameter texts with the band state. Reads return the stored texts plus
 * the band count and band values, and a stored text of the same name wins. Writes send band
 * entries through setBandParamAsString and keep every other entry as a text. setStringParameters
 * merges into the current state and signals changed readers. overwriteStringParameters first drops
 * every dynamic band, then rebuilds the bands from the given count.
 */
#include "params/BandsStringParamList.h"

namespace
{
std::map<juce::String, juce::String> withMissing (std::map<juce::String, juce::String> texts,
                                                  const std::map<juce::String, juce::String>& more)
{
    texts.insert (more.begin(), more.end()); // keeps the entries already present
    return texts;
}
} // namespace

std::set<juce::String> BandsStringParamList::getRegisteredStringParameters (int numBands) const
{
    auto names = registeredNames;
    // merge moves over only the band names not already registered, so a name is never listed
    // twice.
    names.merge (getBandParamsNamesAsStrings (numBands));
    return names;
}

std::map<juce::String, juce::String> BandsStringParamList::getStringParameters() const
{
    return withMissing (values, getBandParamsAsStrings (false));
}

std::map<juce::String, juce::String> BandsStringParamList::getFactoryDefaultsStringParameters() const
{
    return withMissing (factoryDefaults, getBandParamsAsStrings (true));
}

void BandsStringParamList::addBandsUpTo (int target)
{
    while (getNumBands() < target)
    {
        const auto before = getNumBands();
        addDynamicBand();
        // Without templates, or at the most bands there are ids for, no band can be added.
        if (getNumBands() == before)
            break;
    }
}

void BandsStringParamList::setStringParameters (const std::map<juce::String, juce::String>& texts)
{
    if (const auto it = texts.find (bandCountKey); it != texts.end())
    {
        const auto target = it->second.getIntValue();
        addBandsUpTo (target);
        // Only dynamic bands can be removed, so a target below the static count stops once the
        // first template has none left; a count text that is not a number reads as 0 and removes
        // every dynamic band.
        while (getNumBands() > target && ! templates.empty() && templates.begin()->second->dynamicCount > 0)
            removeLastBand();
    }

    for (const auto& [name, text] : texts)
    {
        if (setBandParamAsString (name, text))
            continue;

        // With no change readers registered, texts are stored without comparing or signalling.
        if (changeParameters.empty())
        {
            values[name] = text;
            continue;
        }

        auto& value = values[name];
        // An unchanged text signals no reader.
        if (value == text)
            continue;
        value = text;
        if (const auto it = changeParameters.find (name); it != changeParameters.end() && it->second != nullptr)
            it->second->forceChanged (Parameter::allReaders);
    }
}

void BandsStringParamList::overwriteStringParameters (const std::map<juce::String, juce::String>& texts)
{
    // The dynamic count is reset to zero but the copies stay for reuse, so only the count in texts
    // decides the bands; without a count, texts replace the values wholesale.
    for (auto& [key, t] : templates)
        t->dynamicCount = 0;

    const auto it = texts.find (bandCountKey);
    if (it == texts.end())
    {
        values = texts;
        return;
    }

    // Bands are added before the entries are applied, so that each band entry finds its band.
    addBandsUpTo (it->second.getIntValue());
    values.clear();
    for (const auto& [name, text] : texts)
        if (! setBandParamAsString (name, text))
            values[name] = text;
}
