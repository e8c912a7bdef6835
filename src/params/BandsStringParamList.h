#pragma once

#include "params/BandsParamList.h"
#include "params/StringParamList.h"

/** The string parameters together with the dynamic bands, whose count ("_Bands_") and values
    travel as string parameters. */
class BandsStringParamList : public StringParamList, public BandsParamList
{
public:
    BandsStringParamList() = default;

    /** The registered names and the band names a state with numBands bands carries. */
    std::set<juce::String> getRegisteredStringParameters (int numBands) const;
    /** The current texts, with the band count and band values. */
    std::map<juce::String, juce::String> getStringParameters() const;
    std::map<juce::String, juce::String> getFactoryDefaultsStringParameters() const;
    /** Merges texts in: the band count is followed where it can be, band entries set their
        band's parameters, other texts replace those of the same name; the rest stay. */
    void setStringParameters (const std::map<juce::String, juce::String>& texts);
    /** Replaces the texts and the dynamic bands by those given. */
    void overwriteStringParameters (const std::map<juce::String, juce::String>& texts);

private:
    /** Adds dynamic bands until there are at least target, as far as bands can be added. */
    void addBandsUpTo (int target);
};
