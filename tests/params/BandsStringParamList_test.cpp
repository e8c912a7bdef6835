/*
 * Checks the band layer a parameter list gets when it also derives from BandsStringParamList. Each
 * template is registered under a key, its static bands sit at ordinary indices, and each dynamic
 * band is a copy reached by id. An id decodes as firstBandId + band * bandIdStride + key; the
 * tests' 10205 (band 2, key 5) and 10305 (band 3) give a stride of 100 and a first id of 10000.
 * The string side carries the band count under "_Bands_" and each dynamic band's values under
 * one-based names such as "Band3_gain", beside entries nothing else claims.
 */
#include "params/BandsStringParamList.h"

#include <gtest/gtest.h>

namespace
{
// The key is added to every band id, so keys must stay below the stride for ids to decode back.
constexpr int gainKey = 5;
constexpr int qKey = 7;

/** A parameter list with bands, as the parameter manager combines them. */
struct BandedList : ParamList, BandsStringParamList
{
    using BandsStringParamList::registeredNames;
    using BandsStringParamList::values;

    // The count sizes only the ordinary slots; dynamic bands live outside them.
    explicit BandedList (int count) : ParamList (count) {}

    Parameter* at (int id) { return id >= firstBandId ? getBandParameter (*this, id) : (*this)[id]; }
    static int id (int band, int key) { return firstBandId + band * bandIdStride + key; }
};

/** Index 0 an ordinary parameter; a gain template with static bands at 1 and 2 under key 5,
    a q template with static bands at 3 and 4 under key 7. */
std::unique_ptr<BandedList> makeTwoStaticBands()
{
    // Five slots: mix plus the four static band parameters, and no room for dynamic ones.
    auto list = std::make_unique<BandedList> (5);
    list->addParameter (0, new Parameter ("mix", "Mix", "%", 0, 100, 50, 0, "", 0));
    // Empty name lists give generated names, one-based ("Band1_gain" for band 0). The q template's
    // lists replace them.
    list->registerBandsParameterAndParameter (
        *list, gainKey,
        new BandsParamList::Param (new Parameter ("gain", "Gain", "dB", -12, 12, 0, 1, "", 0), 0, {1, 2}), {}, {});
    list->registerBandsParameterAndParameter (
        *list, qKey, new BandsParamList::Param (new Parameter ("q", "Q", "", 0.1, 10, 1, 1, "", 0), 0, {3, 4}),
        {"lowQ", "highQ"}, {"Low Q", "High Q"});
    return list;
}
} // namespace

TEST (Bands, ProductWithoutBandsCarriesNothing)
{
    BandedList list (2);
    EXPECT_EQ (list.getNumBands(), 0);
    EXPECT_TRUE (list.getStringParameters().empty());
    EXPECT_TRUE (list.getFactoryDefaultsStringParameters().empty());
    for (int n : {0, 3, 1'000'000'000})
        EXPECT_TRUE (list.getRegisteredStringParameters (n).empty()) << n;

    // An empty map must leave no stored entries behind.
    list.setStringParameters ({});
    EXPECT_TRUE (list.values.empty());
    EXPECT_EQ (list.at (BandedList::id (0, gainKey)), &ParamList::fake_parameter);

    // A stored band count that can never be reached ends.
    list.setStringParameters ({{"_Bands_", "3"}});
    // Both the merging and the replacing setter are tried, since they treat "_Bands_" on their own
    // paths.
    list.overwriteStringParameters ({{"_Bands_", "3"}});
    EXPECT_EQ (list.getNumBands(), 0);
}

TEST (Bands, StaticBandsAreOrdinaryParametersWithBandNames)
{
    auto list = makeTwoStaticBands();
    EXPECT_EQ (list->getNumBands(), 2);
    EXPECT_EQ ((*list)[1]->getInternalName(), "Band1_gain");
    EXPECT_EQ ((*list)[1]->getName(), "Band 1 Gain");
    EXPECT_EQ ((*list)[2]->getInternalName(), "Band2_gain");
    EXPECT_EQ ((*list)[2]->getName(), "Band 2 Gain");
    EXPECT_EQ ((*list)[3]->getInternalName(), "lowQ");
    EXPECT_EQ ((*list)[4]->getName(), "High Q");

    EXPECT_EQ (list->at (BandedList::id (0, gainKey)), (*list)[1]);
    EXPECT_EQ (list->at (BandedList::id (1, qKey)), (*list)[4]);
    // Band 2 would be the first dynamic band, which does not exist until addDynamicBand.
    EXPECT_EQ (list->at (BandedList::id (2, gainKey)), &ParamList::fake_parameter); // no such band yet
    EXPECT_EQ (list->at (BandedList::id (0, 9)), &ParamList::fake_parameter);       // no such key
}

TEST (Bands, DecodingIds)
{
    auto list = makeTwoStaticBands();
    struct Case
    {
        int id;
        bool found;
        int band, key;
    };
    // Static-band ids decode through their ordinary index (4 is band 1's q). Ids 9999 and 20000
    // fall just outside the band range, whose last id 19999 is band 99, key 99.
    const Case cases[] = {
        {10205, true, 2, 5}, {19999, true, 99, 99},  {1, true, 0, gainKey}, {4, true, 1, qKey},
        {0, false, -1, -1},  {20000, false, -1, -1}, {9999, false, -1, -1},
    };
    for (const auto& c : cases)
    {
        int band = -1, key = -1;
        EXPECT_EQ (list->decodeBandParameter (c.id, band, key), c.found) << c.id;
        EXPECT_EQ (band, c.band) << c.id;
        EXPECT_EQ (key, c.key) << c.id;
    }
}

TEST (Bands, DynamicBandsAreCopiesReusedAfterRemoval)
{
    auto list = makeTwoStaticBands();
    // Set on the template before the band is added, so the copy takes it. The expected copy snaps
    // also hold the range ends −12 and 12, written with one decimal.
    list->setBaseBandParamSnapValues (gainKey, "-6,0,6");
    list->addDynamicBand();
    EXPECT_EQ (list->getNumBands(), 3);

    int index = 99;
    // True marks a dynamic band and leaves index at −1. For a static band it returns false and
    // gives the ordinary index instead, here 2 for band 1 gain.
    EXPECT_TRUE (list->isDynamicBandParam (gainKey, 2, index));
    EXPECT_EQ (index, -1);
    EXPECT_FALSE (list->isDynamicBandParam (gainKey, 1, index));
    EXPECT_EQ (index, 2);

    auto* copy = list->at (10205);
    EXPECT_EQ (copy->getInternalName(), "Band3_gain");
    EXPECT_EQ (copy->getName(), "Band 3 Gain");
    EXPECT_EQ (copy->getFlags() & Parameter::dynamicBandCopy, (juce::uint32) Parameter::dynamicBandCopy);
    EXPECT_EQ (copy->getSnapValues(), "-12.0,-6.0,0.0,6.0,12.0");
    EXPECT_EQ (list->at (10207)->getInternalName(), "Band3_q");

    // 9 is set so the reset after re-adding shows as a return to the template's default 0.
    copy->setLogicalValue (9, false);
    list->removeLastBand();
    EXPECT_EQ (list->getNumBands(), 2);
    EXPECT_EQ (list->at (10205), &ParamList::fake_parameter);
    list->addDynamicBand();
    EXPECT_EQ (list->at (10205), copy); // the same object, reset to its template
    EXPECT_DOUBLE_EQ (copy->getLogicalValue(), 0);
    EXPECT_EQ (copy->getInternalName(), "Band3_gain");
}

TEST (Bands, ChangedBandsAreFoundOneAtATime)
{
    auto list = makeTwoStaticBands();
    list->addDynamicBand();
    list->addDynamicBand();
    // Clears every band's flags so only the two forced changes below count.
    for (int band = 0; band < 4; ++band)
        list->at (BandedList::id (band, gainKey))->changedMask = 0;

    list->at (BandedList::id (1, gainKey))->forceChanged (Parameter::editorBit);
    list->at (BandedList::id (3, gainKey))->forceChanged (Parameter::editorBit);

    int band = -1;
    // Each call reports the lowest changed band and clears only its flag. Band 3 stays changed for
    // the second call, and the third finds none.
    ASSERT_TRUE (list->isChangedResetBand (*list, gainKey, band, Parameter::editorBit));
    EXPECT_EQ (band, 1);
    EXPECT_TRUE (list->at (BandedList::id (3, gainKey))->isChanged (Parameter::editorBit));
    ASSERT_TRUE (list->isChangedResetBand (*list, gainKey, band, Parameter::editorBit));
    EXPECT_EQ (band, 3);
    EXPECT_FALSE (list->isChangedResetBand (*list, gainKey, band, Parameter::editorBit));

    // Marks every key of band 1 (indices 2 and 4) and nothing of band 0.
    list->forceChangedBand (*list, 1, 0x8);
    EXPECT_TRUE ((*list)[2]->isChanged (0x8));
    EXPECT_TRUE ((*list)[4]->isChanged (0x8));
    EXPECT_FALSE ((*list)[1]->isChanged (0x8));
    list->forceChangedBand (*list, 3, 0x8);
    EXPECT_TRUE (list->at (BandedList::id (3, qKey))->isChanged (0x8));
    EXPECT_FALSE (list->at (BandedList::id (2, qKey))->isChanged (0x8));
}

TEST (Bands, StringParametersCarryBandCountAndValues)
{
    auto list = makeTwoStaticBands();
    list->registeredNames.insert ("title");
    // A count of 4 adds two dynamic bands before their values are applied. "title" is taken
    // because it was registered just above.
    list->setStringParameters ({{"_Bands_", "4"}, {"Band3_gain", "6.0"}, {"Band4_q", "2.5"}, {"title", "hello"}});

    EXPECT_EQ (list->getNumBands(), 4);
    EXPECT_DOUBLE_EQ (list->at (BandedList::id (2, gainKey))->getLogicalValue(), 6);
    EXPECT_NEAR (list->at (BandedList::id (3, qKey))->getLogicalValue(), 2.5, 1e-6);

    const auto texts = list->getStringParameters();
    EXPECT_EQ (texts.at ("_Bands_"), "4");
    EXPECT_EQ (texts.at ("Band3_gain"), "6.0");
    EXPECT_EQ (texts.at ("Band4_q"), "2.5");
    EXPECT_EQ (texts.at ("title"), "hello");
    // Six entries: the count, "title" and both keys of bands 3 and 4, including Band3_q, which was
    // never given.
    EXPECT_EQ (texts.size(), 6u);

    const auto defaults = list->getFactoryDefaultsStringParameters();
    // The factory default count is the number of static bands.
    EXPECT_EQ (defaults.at ("_Bands_"), "2");
    EXPECT_EQ (defaults.at ("Band3_gain"), "0.0");

    const auto names = list->getRegisteredStringParameters (4);
    const std::set<juce::String> expected{"title", "_Bands_", "Band3_gain", "Band3_q", "Band4_gain", "Band4_q"};
    EXPECT_EQ (names, expected);

    // Merging keeps what is not mentioned; replacing drops it.
    list->setStringParameters ({{"other", "x"}});
    EXPECT_EQ (list->getNumBands(), 4);
    EXPECT_EQ (list->values.count ("title"), 1u);
    list->overwriteStringParameters ({{"other", "x"}});
    EXPECT_EQ (list->getNumBands(), 2);
    EXPECT_EQ (list->values.count ("title"), 0u);
    EXPECT_EQ (list->values.at ("other"), "x");

    list->overwriteStringParameters ({{"_Bands_", "3"}, {"Band3_gain", "-3.0"}, {"kept", "y"}});
    EXPECT_EQ (list->getNumBands(), 3);
    EXPECT_DOUBLE_EQ (list->at (BandedList::id (2, gainKey))->getLogicalValue(), -3);
    // Only "kept" is stored; the count and the band value go to the bands themselves.
    EXPECT_EQ (list->values.size(), 1u);
}

TEST (Bands, UnreachableBandCountsEnd)
{
    auto list = makeTwoStaticBands();
    list->setStringParameters ({{"_Bands_", "2000000000"}});
    // The count is capped at maxBands instead of allocating two billion bands. Band index 99
    // existing shows the cap is at least 100.
    EXPECT_EQ (list->getNumBands(), BandsParamList::maxBands);
    EXPECT_EQ (list->at (BandedList::id (99, gainKey))->getInternalName(), "Band100_gain");

    list->setStringParameters ({{"_Bands_", "-5"}});
    EXPECT_EQ (list->getNumBands(), 2); // never below the static bands

    list->overwriteStringParameters ({{"_Bands_", "2000000000"}});
    EXPECT_EQ (list->getNumBands(), BandsParamList::maxBands);
    // However large the requested count, the names stay bounded: the count entry plus two keys per
    // band.
    EXPECT_LE (list->getRegisteredStringParameters (2'000'000'000).size(), 1u + 2u * BandsParamList::maxBands);
}

TEST (Bands, BandEntriesOutsideTheBandsAreNotBandData)
{
    auto list = makeTwoStaticBands();
    list->addDynamicBand();
    EXPECT_TRUE (list->setBandParamAsString ("_Bands_", "7"));
    EXPECT_TRUE (list->setBandParamAsString ("Band3_gain", "1.5"));
    // Static-band names belong to ordinary parameters, so the band setter declines them. So does a
    // band past the count (Band4), an unknown key, a name without a key, or a band number at the
    // int limit.
    EXPECT_FALSE (list->setBandParamAsString ("Band2_gain", "1.5")); // a static band: an ordinary parameter
    EXPECT_FALSE (list->setBandParamAsString ("Band4_gain", "1.5"));
    EXPECT_FALSE (list->setBandParamAsString ("Band3_width", "1.5"));
    EXPECT_FALSE (list->setBandParamAsString ("Band3", "1.5"));
    EXPECT_FALSE (list->setBandParamAsString ("Band-2147483648_gain", "1.5"));
    EXPECT_FALSE (list->setBandParamAsString ("title", "1.5"));
    EXPECT_DOUBLE_EQ (list->at (10205)->getLogicalValue(), 1.5);

    // The band index is zero-based while the names are one-based: band 2 reads as "Band3_…".
    const auto forBand = list->getBandParamsAsStringsForBand (2);
    EXPECT_EQ (forBand.at ("Band3_gain"), "1.5");
    EXPECT_EQ (forBand.at ("Band3_q"), "1.0");
}

TEST (Bands, TemplateSettersChangeOnlyTheBase)
{
    auto list = makeTwoStaticBands();
    list->addDynamicBand();
    list->setBaseBandParamNewVisualRange (gainKey, -6, 6, 0, 1);
    list->setBaseBandParamInterpolationMap (qKey, "0.1,1,10");
    // The copy made before the template change keeps its old range and map.
    EXPECT_DOUBLE_EQ (list->at (10205)->getMaxValue(), 12);
    list->at (10205)->setLogicalValue (12, false);
    EXPECT_DOUBLE_EQ (list->at (10205)->getLogicalValue(), 12);
    EXPECT_TRUE (list->at (10207)->interpolationMap.isEmpty());

    list->addDynamicBand(); // a new band takes the template's settings
    list->at (10305)->setLogicalValue (12, false);
    // The band added after the change caps 12 at 6, the top of the template's new range.
    EXPECT_DOUBLE_EQ (list->at (10305)->getLogicalValue(), 6);
    EXPECT_EQ (list->at (10307)->interpolationMap.points.size(), 3u);
}
