#pragma once

#include "params/ParamList.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

/** Parameters that repeat per band of a multi-band processor. A template (Param) describes one
    parameter of every band. The first bands are static: their parameters are ordinary entries
    of the parameter list. Further bands are dynamic: copies of the templates held here,
    addressed by band ids 10000 + band * 100 + key (band counted from 0 over all bands).
    No locking of its own: changed under the parameter manager's lock or during construction. */
class BandsParamList
{
public:
    static const juce::String BAND_PREFIX;

    /** The id of the parameter of a band: 10000 + band * 100 + key. */
    static constexpr int firstBandId = 10000;
    static constexpr int lastBandId = 19999;
    static constexpr int bandIdStride = 100;
    /** Band ids leave room for bands 0 to 99. */
    static constexpr int maxBands = 100;

    /** One band template: its base parameter, the list indices of its static bands and the
        copies made for dynamic bands (kept for reuse when bands are removed). */
    class Param
    {
    public:
        /** Takes ownership of base. */
        Param (Parameter* base, int, const std::vector<int>& staticIndices);

        /** "Band<n>_<internal name>" or "Band <n> <display name>", n counted from 1. */
        juce::String getDynamicParamName (int band, bool internal) const;
        /** Makes (or resets to the base) the copy for the next dynamic band, named for band. */
        void addDynamicBand (int band);

        std::unique_ptr<Parameter> base;
        int dynamicCount = 0;
        std::vector<std::unique_ptr<Parameter>> copies;
        std::vector<int> staticIndices;
    };

    BandsParamList() = default;

    /** Registers a template under key (0..99), replacing and destroying an earlier one. The
        first registration fixes the number of static bands. Takes ownership of p. */
    void registerBandsParameter (int key, Param* p);
    int getNumBands() const;
    /** True when band of key is a dynamic band in use; for a static band index is its list
        index, otherwise -1. */
    bool isDynamicBandParam (int key, int band, int& index) const;
    /** The copy of a dynamic band, or the template's base when that copy is not in use. */
    Parameter* getDynamicBandParam (int key, int band) const;
    /** Adds one dynamic band to every template; nothing beyond maxBands. */
    void addDynamicBand();
    void removeLastBand();

    /** Applies one stored band entry ("_Bands_" or "Band<n>_<name>"); true when it was band data. */
    bool setBandParamAsString (const juce::String& name, const juce::String& text);
    /** The band count and the dynamic bands' value texts (or default texts) by internal name. */
    std::map<juce::String, juce::String> getBandParamsAsStrings (bool factoryDefaults) const;
    /** The names a state with numBands bands carries. */
    std::set<juce::String> getBandParamsNamesAsStrings (int numBands) const;
    std::map<juce::String, juce::String> getBandParamsAsStringsForBand (int band) const;

    void setBaseBandParamSnapValues (int key, const juce::String& snap);
    void setBaseBandParamInterpolationMap (int key, const juce::String& values);
    void setBaseBandParamInterpolationMap (int key, const juce::String& values, const juce::String& positions);
    void setBaseBandParamNewVisualRange (int key, double min, double max, double def, int precision);

    /** The parameter manager's band operations over its list. Makes the static band parameters
        of p (named from the given names, or the band names when they are empty), stores them
        in list, registers p and maps their indices to their key and band. */
    void registerBandsParameterAndParameter (ParamList& list, int key, Param* p,
                                             const std::vector<juce::String>& internalNames,
                                             const std::vector<juce::String>& displayNames);
    /** Band and key of a band id, or of an ordinary index of a static band. */
    bool decodeBandParameter (int id, int& band, int& key) const;
    /** Finds the first band whose parameter of key has changed for mask and resets only it. */
    bool isChangedResetBand (const ParamList& list, int key, int& band, juce::uint32 mask);
    /** Marks every parameter of band changed for mask. */
    void forceChangedBand (const ParamList& list, int band, juce::uint32 mask);
    /** The parameter a band id addresses; the placeholder "invalid" when there is none. */
    Parameter* getBandParameter (const ParamList& list, int id) const;

protected:
    juce::String bandCountKey{"_Bands_"};
    int staticCount = 0;
    std::map<int, std::unique_ptr<Param>> templates;
    /** Ordinary list index of a static band parameter -> (template key, band). */
    std::map<int, std::pair<int, int>> bandMap;

private:
    const Param* findTemplate (int key) const;
    int firstDynamicCount() const;
    static void setNames (Parameter& p, const juce::String& internalName, const juce::String& name);
};
