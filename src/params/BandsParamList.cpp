/*
 * Keeps one template per key for each band parameter. Static bands are ordinary parameters placed
 * in the ParamList at the template's static indices. Dynamic bands are copies of the template's
 * base that the template itself owns. The band count is staticCount plus the dynamic count of the
 * first template, and adding or removing a band changes every template together. Ids inside the
 * band range decode arithmetically to a band and a key, and static indices decode through bandMap.
 * Dynamic bands are saved and loaded as text under names "Band<n>_<internal name>".
 */
#include "params/BandsParamList.h"

const juce::String BandsParamList::BAND_PREFIX{"Band"};

BandsParamList::Param::Param (Parameter* baseIn, int, const std::vector<int>& staticIndicesIn)
    : base (baseIn), staticIndices (staticIndicesIn)
{
}

juce::String BandsParamList::Param::getDynamicParamName (int band, bool internal) const
{
    // Bands are zero-based and names one-based: band 2 with internal name "gain" gives
    // "Band3_gain".
    if (internal)
        return BAND_PREFIX + juce::String (band + 1) + "_" + base->getInternalName();
    return BAND_PREFIX + " " + juce::String (band + 1) + " " + base->getName();
}

void BandsParamList::Param::addDynamicBand (int band)
{
    // A copy left over from removeLastBand is reset from the base and reused; only a band position
    // never reached before allocates a duplicate.
    const auto i = (size_t) dynamicCount;
    if (i < copies.size())
        copies[i]->assign (*base);
    else
        copies.emplace_back (base->duplicate());

    auto& copy = *copies[i];
    setNames (copy, getDynamicParamName (band, true), getDynamicParamName (band, false));
    copy.flags |= Parameter::dynamicBandCopy;
    ++dynamicCount;
}

void BandsParamList::setNames (Parameter& p, const juce::String& internalName, const juce::String& name)
{
    p.internalName = internalName;
    p.name = name;
}

//==============================================================================

const BandsParamList::Param* BandsParamList::findTemplate (int key) const
{
    const auto it = templates.find (key);
    return it == templates.end() ? nullptr : it->second.get();
}

int BandsParamList::firstDynamicCount() const
{
    // The map is ordered by key, so the smallest key's count stands for all of them; add and
    // remove keep the counts equal.
    return templates.empty() ? 0 : templates.begin()->second->dynamicCount;
}

void BandsParamList::registerBandsParameter (int key, Param* p)
{
    if (p == nullptr)
        return;
    // staticCount is taken from the first template registered.
    if (staticCount == 0)
        staticCount = (int) p->staticIndices.size();
    // The map takes ownership, deleting any template registered earlier under the same key.
    templates[key].reset (p);
}

int BandsParamList::getNumBands() const
{
    return staticCount + firstDynamicCount();
}

bool BandsParamList::isDynamicBandParam (int key, int band, int& index) const
{
    index = -1;
    const auto* t = findTemplate (key);
    if (t == nullptr || band < 0)
        return false;

    // For a static band the result is false, and the list index comes back through index; for a
    // dynamic band it is true while the band is within the count. With staticCount 2 and one
    // dynamic band, band 1 gives its static index, band 2 gives true, and band 3 gives false with
    // index -1.
    if (band < staticCount)
    {
        if ((size_t) band < t->staticIndices.size())
            index = t->staticIndices[(size_t) band];
        return false;
    }
    return band - staticCount < t->dynamicCount;
}

Parameter* BandsParamList::getDynamicBandParam (int key, int band) const
{
    const auto* t = findTemplate (key);
    // An unknown key yields the shared fake parameter, and a band with no live copy yields the
    // template's base.
    if (t == nullptr)
        return &ParamList::fake_parameter;

    const auto d = band - staticCount;
    if (d >= 0 && d < t->dynamicCount && (size_t) d < t->copies.size())
        return t->copies[(size_t) d].get();
    return t->base.get();
}

void BandsParamList::addDynamicBand()
{
    // The new band's number equals the current count, so its name follows the last band.
    const auto band = getNumBands();
    if (templates.empty() || band >= maxBands)
        return;
    for (auto& [key, t] : templates)
        t->addDynamicBand (band);
}

void BandsParamList::removeLastBand()
{
    if (firstDynamicCount() <= 0)
        return;
    // Counts only go down; the copies stay allocated for addDynamicBand to reuse.
    for (auto& [key, t] : templates)
        t->dynamicCount = std::max (0, t->dynamicCount - 1);
}

bool BandsParamList::setBandParamAsString (const juce::String& name, const juce::String& text)
{
    if (templates.empty())
        return false;
    // The band-count entry is accepted here without changing anything.
    if (name == bandCountKey)
        return true;
    if (! name.startsWith (BAND_PREFIX))
        return false;

    // Wide arithmetic: the band number comes from a stored name and may be any integer.
    const auto d = (juce::int64) name.substring (BAND_PREFIX.length()).getIntValue() - staticCount - 1;
    if (d < 0 || d >= firstDynamicCount() || ! name.containsChar ('_'))
        return false;

    const auto suffix = name.fromFirstOccurrenceOf ("_", false, false);
    for (auto& [key, t] : templates)
    {
        if (t->base->getInternalName() != suffix)
            continue;
        // A template with fewer copies than the first one writes into its base.
        auto* target = d < t->dynamicCount ? t->copies[(size_t) d].get() : t->base.get();
        target->setValueText (text);
        return true;
    }
    return false;
}

std::map<juce::String, juce::String> BandsParamList::getBandParamsAsStrings (bool factoryDefaults) const
{
    std::map<juce::String, juce::String> texts;
    if (templates.empty())
        return texts;

    // Factory defaults report only the static bands.
    texts[bandCountKey] = juce::String (staticCount + (factoryDefaults ? 0 : firstDynamicCount()));

    for (int i = 0; i < firstDynamicCount(); ++i)
    {
        for (const auto& [key, t] : templates)
        {
            // Only dynamic bands are written; notSaved parameters are skipped.
            const auto* p = i < t->dynamicCount ? t->copies[(size_t) i].get() : t->base.get();
            if ((p->getFlags() & Parameter::notSaved) != 0)
                continue;
            texts[p->getInternalName()] = factoryDefaults ? p->logicalToText (p->getDefaultValue()) : p->getValueText();
        }
    }
    return texts;
}

std::set<juce::String> BandsParamList::getBandParamsNamesAsStrings (int numBands) const
{
    std::set<juce::String> names;
    if (templates.empty())
        return names;

    names.insert (bandCountKey);
    // The count comes from stored presets and states: no more bands than ids exist for.
    const auto dynamicBands = std::min (numBands, maxBands) - staticCount;
    for (int i = 0; i < dynamicBands; ++i)
        for (const auto& [key, t] : templates)
            if ((t->base->getFlags() & Parameter::notSaved) == 0)
                names.insert (t->getDynamicParamName (staticCount + i, true));
    return names;
}

std::map<juce::String, juce::String> BandsParamList::getBandParamsAsStringsForBand (int band) const
{
    std::map<juce::String, juce::String> texts;
    const auto d = band - staticCount;
    for (const auto& [key, t] : templates)
    {
        // A template with no copy for this band falls back to its base.
        const auto* p = d >= 0 && d < t->dynamicCount ? t->copies[(size_t) d].get() : t->base.get();
        if ((p->getFlags() & Parameter::notSaved) == 0)
            texts[p->getInternalName()] = p->getValueText();
    }
    return texts;
}

void BandsParamList::setBaseBandParamSnapValues (int key, const juce::String& snap)
{
    // Only the base changes here; copies that already exist are not touched.
    if (const auto* t = findTemplate (key))
        t->base->setSnapValues (snap);
}

void BandsParamList::setBaseBandParamInterpolationMap (int key, const juce::String& values)
{
    if (const auto* t = findTemplate (key))
        t->base->setInterpolationMap (values);
}

void BandsParamList::setBaseBandParamInterpolationMap (int key, const juce::String& values,
                                                       const juce::String& positions)
{
    if (const auto* t = findTemplate (key))
        t->base->setInterpolationMap (values, positions);
}

void BandsParamList::setBaseBandParamNewVisualRange (int key, double min, double max, double def, int precision)
{
    if (const auto* t = findTemplate (key))
        t->base->setNewVisualRange (min, max, def, precision);
}

//==============================================================================

void BandsParamList::registerBandsParameterAndParameter (ParamList& list, int key, Param* p,
                                                         const std::vector<juce::String>& internalNames,
                                                         const std::vector<juce::String>& displayNames)
{
    if (p == nullptr)
        return;

    const auto& indices = p->staticIndices;
    for (size_t i = 0; i < indices.size(); ++i)
    {
        // Indices the list rejects get no static parameter but still enter bandMap below.
        if (! list.paramIndexValid (indices[i]))
            continue;
        auto* copy = p->base->duplicate();
        setNames (*copy, i < internalNames.size() ? internalNames[i] : p->getDynamicParamName ((int) i, true),
                  i < displayNames.size() ? displayNames[i] : p->getDynamicParamName ((int) i, false));
        list.addParameter (indices[i], copy);
    }

    // The indices are copied before the template map takes ownership of p, so the loop below does
    // not read through p.
    const auto staticIndices = indices;
    registerBandsParameter (key, p);

    for (size_t i = 0; i < staticIndices.size(); ++i)
        bandMap.emplace (staticIndices[i], std::make_pair (key, (int) i));
}

bool BandsParamList::decodeBandParameter (int id, int& band, int& key) const
{
    if (id >= firstBandId && id <= lastBandId)
    {
        // With first id F and stride S, id F + 2S + 5 decodes to band 2 and key 5.
        band = (id - firstBandId) / bandIdStride;
        key = (id - firstBandId) % bandIdStride;
        return true;
    }

    const auto it = bandMap.find (id);
    if (it == bandMap.end())
        return false;
    key = it->second.first;
    band = it->second.second;
    return true;
}

Parameter* BandsParamList::getBandParameter (const ParamList& list, int id) const
{
    // Same arithmetic as decodeBandParameter; a static band resolves to its parameter in the list.
    const auto key = (id - firstBandId) % bandIdStride;
    const auto band = (id - firstBandId) / bandIdStride;
    int index = -1;
    if (isDynamicBandParam (key, band, index))
        return getDynamicBandParam (key, band);
    return list[index];
}

bool BandsParamList::isChangedResetBand (const ParamList& list, int key, int& band, juce::uint32 mask)
{
    // Bands are scanned in order and the first one whose parameter reports a change wins; later
    // bands are not checked on that call.
    for (int b = 0; b < getNumBands(); ++b)
    {
        if (getBandParameter (list, firstBandId + b * bandIdStride + key)->isChangedReset (mask))
        {
            band = b;
            return true;
        }
    }
    return false;
}

void BandsParamList::forceChangedBand (const ParamList& list, int band, juce::uint32 mask)
{
    // The band's static parameters of every key are forced through bandMap, and so is each
    // template's copy at that position whenever one has been allocated.
    for (const auto& [index, keyAndBand] : bandMap)
        if (keyAndBand.second == band)
            list[index]->forceChanged (mask);

    const auto d = band - staticCount;
    for (auto& [key, t] : templates)
        if (d >= 0 && (size_t) d < t->copies.size())
            t->copies[(size_t) d]->forceChanged (mask);
}
