/*
 * Tests ParamManager, mostly through the instance that makeProductManager builds. The tests cover
 * the factory preset table, user slot numbering, preset XML reading and writing, preset selection
 * and reset, A/B state switching, band parameter ids and group ordering. Each test makes its own
 * manager, so no state passes between tests. The helper value reads a parameter's logical value by
 * index, and xml parses a literal and records a test failure when the text is not well formed.
 */
#include "ProductManager.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
double value (ParamManager& m, int index)
{
    return m[index]->getLogicalValue();
}

std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    auto e = juce::parseXML (juce::String (text));
    EXPECT_NE (e, nullptr) << text;
    return e;
}
} // namespace

TEST (ParamManager, FactoryPresetsFillTheFirstFourteenSlots)
{
    struct Row
    {
        const char* name;
        double tilt, crossover, depth;
        int chMode;
        double recover;
    };
    // Expected values for slots 0 to 13 in order. Parameters not in the table are checked as fixed
    // for every slot: active is 1, and focus_listen, ch_link_lr and ch_weight_ms are 0.
    const Row rows[] = {
        {"Default", 0.0, 4000, 5.0, 0, 100},          {"Master Bus", 2.0, 6000, 4.0, 0, 100},
        {"Blanket", 4.5, 500, 6.0, 0, 100},           {"Tapey", 6.0, 8000, 8.0, 0, 100},
        {"Butter", 12.0, 2000, 10.0, 0, 100},         {"Shiny", 12.0, 9000, 10.0, 0, 200},
        {"Air", 12.0, 15000, 10.0, 0, 200},           {"Drums", 0.0, 4000, 5.0, 0, 100},
        {"Overheads", 2.0, 6000, 6.0, 1, 100},        {"Vocal DeEsser", 4.0, 4000, 6.0, 0, 80},
        {"Vocal Smoother", 2.0, 2000, 5.0, 0, 80},    {"Acoustic Guitars", 4.0, 3000, 6.0, 0, 100},
        {"Electric Guitars", 0.0, 2000, 6.0, 0, 100}, {"Vinyl Prep", 12.0, 6000, 4.0, 0, 80},
    };

    auto m = makeProductManager();
    ASSERT_EQ (m->getNumFactoryPresets(), 14);
    for (int slot = 0; slot < 14; ++slot)
    {
        const auto& r = rows[slot];
        EXPECT_EQ (m->getPresetName (slot), r.name);
        // Each slot is selected before the reads, so the live parameters carry its values.
        m->setCurrentPreset (slot, true);
        EXPECT_EQ (value (*m, active), 1.0) << r.name;
        EXPECT_DOUBLE_EQ (value (*m, tilt), r.tilt) << r.name;
        EXPECT_DOUBLE_EQ (value (*m, crossover), r.crossover) << r.name;
        EXPECT_DOUBLE_EQ (value (*m, depth), r.depth) << r.name;
        EXPECT_EQ (value (*m, focus_listen), 0.0) << r.name;
        EXPECT_EQ (value (*m, ch_mode), r.chMode) << r.name;
        EXPECT_EQ (value (*m, ch_link_lr), 0.0) << r.name;
        EXPECT_EQ (value (*m, ch_weight_ms), 0.0) << r.name;
        EXPECT_DOUBLE_EQ (value (*m, recover), r.recover) << r.name;
    }
    // User slots follow from 14, named USER001 up to USER020 at 33, giving 34 slots in all.
    EXPECT_EQ (m->getPresetName (14), "USER001");
    EXPECT_EQ (m->getPresetName (33), "USER020");
    EXPECT_TRUE (m->isEmptyUserPreset (14));
    EXPECT_FALSE (m->isEmptyUserPreset (13));
}

TEST (ParamManager, StartStateIsTheDefaultSlot)
{
    auto m = makeProductManager();
    EXPECT_EQ (m->getCurrentPreset(), 0);
    EXPECT_TRUE (m->isCurrentPresetChanged (true));
    EXPECT_TRUE (m->isPresetListChanged (true));
    EXPECT_FALSE (m->isPresetListChanged (false));
    EXPECT_DOUBLE_EQ (value (*m, depth), 5.0);
    // Every parameter's default must equal the value stored in slot 0.
    for (int j = 0; j < productParameterCount; ++j)
        EXPECT_DOUBLE_EQ ((*m)[j]->getDefaultValue(), m->getPreset (0).values[(size_t) j]) << j;
    // A and B start linked, with A active and the two equal.
    EXPECT_TRUE (m->isLinked());
    EXPECT_FALSE (m->isBActive());
    EXPECT_TRUE (m->isABEqual());
}

TEST (ParamManager, CommittedSlotNamesAndNumbers)
{
    auto m = makeCommittedManager();
    EXPECT_EQ (m->getPresetName (0), "Default");
    // makeCommittedManager names the factory slots after Default by number, PRST001 to PRST013,
    // rather than by the product names.
    EXPECT_EQ (m->getPresetName (1), "PRST001");
    EXPECT_EQ (m->getPresetName (13), "PRST013");
    EXPECT_EQ (m->getPresetName (14), "USER001");
    EXPECT_EQ (m->getPresetName (33), "USER020");

    // Factory slot i has attribute i + 1, and user slot 14 + k has 1000 + k; for example slot 33
    // is 1019. Both directions are checked.
    const int pairs[][2] = {{0, 1}, {1, 2}, {13, 14}, {14, 1000}, {15, 1001}, {33, 1019}};
    for (const auto& p : pairs)
    {
        EXPECT_EQ (m->presetIndexToAttribute (p[0]), p[1]);
        EXPECT_EQ (m->presetAttributeToIndex (p[1]), p[0]);
    }
}

TEST (ParamManager, PresetsListSkipsAndNumbers)
{
    struct Case
    {
        const char* list;
        int slot;
        const char* name; // expected name of slot, "" for unchanged
    };
    // A deleted entry is skipped without taking a slot, so Second lands at 0. _No_ 34 and 1019
    // both reach slot 33, and 1000 reaches slot 14.
    const Case cases[] = {
        {"<presets><preset _Deleted_=\"1\" _Name_=\"Gone\"/><preset _Name_=\"Second\" tilt=\"3\"/></presets>", 0,
         "Second"},
        {"<presets><preset _No_=\"34\" _Name_=\"A\"/></presets>", 33, "A"},
        {"<presets><preset _No_=\"1019\" _Name_=\"B\"/></presets>", 33, "B"},
        {"<presets><preset _No_=\"1000\" _Name_=\"C\"/></presets>", 14, "C"},
    };
    for (const auto& c : cases)
    {
        auto m = makeProductManager();
        m->loadPresetsFromXml (*xml (c.list), false);
        EXPECT_EQ (m->getPresetName (c.slot), c.name) << c.list;
        EXPECT_FALSE (m->isEmptyUserPreset (c.slot)) << c.list;
    }

    auto m = makeProductManager();
    const auto before = m->getPresetName (33);
    // Every _No_ here is outside both numberings, including negatives and the int extremes, so
    // each entry is dropped rather than wrapped into a slot.
    m->loadPresetsFromXml (*xml ("<presets><preset _No_=\"0\" _Name_=\"X\"/><preset _No_=\"35\" _Name_=\"X\"/>"
                                 "<preset _No_=\"1020\" _Name_=\"X\"/><preset _No_=\"-5\" _Name_=\"X\"/>"
                                 "<preset _No_=\"-2147483648\" _Name_=\"X\"/><preset _No_=\"2147483647\" _Name_=\"X\"/>"
                                 "</presets>"),
                           false);
    for (int i = 0; i < m->getNumPresets(); ++i)
        EXPECT_NE (m->getPresetName (i), "X") << i;
    // Slot 33 keeps its name, so the numbers just past the range did not land there.
    EXPECT_EQ (m->getPresetName (33), before);
}

TEST (ParamManager, SelectingAFactoryPresetKeepsTheKeptParameters)
{
    auto m = makeProductManager();
    for (int i : {bypass_master, delta, sidechain})
        (*m)[i]->setLogicalValue (1.0, false);
    (*m)[oversampling]->setLogicalValue (2.0, false);
    (*m)[output]->setLogicalValue (3.0, false);

    m->setCurrentPreset (6, true); // Air
    EXPECT_DOUBLE_EQ (value (*m, crossover), 15000.0);
    // output is reset to Air's 0, while bypass_master, delta, sidechain and oversampling keep the
    // values set before the selection.
    EXPECT_DOUBLE_EQ (value (*m, output), 0.0);
    for (int i : {bypass_master, delta, sidechain})
        EXPECT_DOUBLE_EQ (value (*m, i), 1.0) << i;
    EXPECT_DOUBLE_EQ (value (*m, oversampling), 2.0);
}

TEST (ParamManager, EditsToAFactoryPresetAreNotKept)
{
    auto m = makeProductManager();
    m->setCurrentPreset (5, true);
    (*m)[tilt]->setLogicalValue (-3.0, false);
    // Switching away and back reapplies slot 5's stored 12, so the edit to -3 was not written into
    // the factory slot.
    m->setCurrentPreset (1, true);
    m->setCurrentPreset (5, true);
    EXPECT_DOUBLE_EQ (value (*m, tilt), 12.0);
}

TEST (ParamManager, NextAndPreviousSkipEmptyUserSlots)
{
    auto m = makeProductManager();
    // Slot 13 is the last factory slot and all user slots are still empty, so there is no next
    // preset.
    m->setCurrentPreset (13, true);
    EXPECT_FALSE (m->canNextPreset());
    EXPECT_FALSE (m->nextPreset());
    EXPECT_EQ (m->getCurrentPreset(), 13);
    EXPECT_EQ (m->getPrevPreset(), 12);

    // _No_ 1006 fills user slot 20 (14 + 6). Next from 13 skips the empty slots 14 to 19, and
    // previous from 20 goes back over them to 13.
    m->loadPresetsFromXml (*xml ("<presets><preset _No_=\"1006\" _Name_=\"Mine\"/></presets>"), false);
    EXPECT_EQ (m->getNextPreset(), 20);
    EXPECT_TRUE (m->nextPreset());
    EXPECT_EQ (m->getCurrentPreset(), 20);
    EXPECT_EQ (m->getPrevPreset(), 13);
    EXPECT_FALSE (m->canNextPreset());
    EXPECT_TRUE (m->prevPreset());
    EXPECT_EQ (m->getCurrentPreset(), 13);

    m->setCurrentPreset (0, true);
    // Slot 0 has nothing before it.
    EXPECT_FALSE (m->canPrevPreset());
}

TEST (ParamManager, SelectingTheCurrentSlotAgain)
{
    auto m = makeProductManager();
    (*m)[tilt]->setLogicalValue (7.0, false);
    m->setCurrentPreset (0, true); // not selected yet: re-applied
    EXPECT_DOUBLE_EQ (value (*m, tilt), 0.0);
    EXPECT_TRUE (m->isPresetSelected());

    (*m)[tilt]->setLogicalValue (7.0, false);
    m->setCurrentPreset (0, true); // now nothing
    EXPECT_DOUBLE_EQ (value (*m, tilt), 7.0);
}

TEST (ParamManager, SlotIndicesAreChecked)
{
    auto m = makeProductManager();
    EXPECT_FALSE (m->setPresetName (0, "X")); // before any selection
    EXPECT_EQ (m->getPresetName (0), "Default");

    // -1 is below the range, 34 is one past the last slot, and 1000 is an attribute number rather
    // than an index; each one is refused, and the selection stays at 0.
    for (int bad : {-1, 34, 1000})
    {
        EXPECT_EQ (m->getPresetName (bad), "");
        EXPECT_FALSE (m->setPresetName (bad, "X"));
        EXPECT_TRUE (m->isEmptyUserPreset (bad));
        m->setCurrentPreset (bad, true);
        EXPECT_EQ (m->getCurrentPreset(), 0);
        EXPECT_FALSE (m->deleteUserPreset (configName, bad));
        EXPECT_FALSE (m->saveCurrentPresetAs (configName, bad, "X"));
    }
    EXPECT_FALSE (m->saveCurrentPresetAs (configName, 13, "factory slots are not for user presets"));

    m->setCurrentPreset (3, true);
    EXPECT_TRUE (m->setPresetName (0, "X"));
    // Renaming to the same name again returns false, because nothing changed.
    EXPECT_FALSE (m->setPresetName (0, "X"));
    EXPECT_TRUE (m->isPresetListChanged (true));
}

TEST (ParamManager, PartialPresetAppliesOnlyItsParameters)
{
    auto m = makeProductManager();
    // Q's _No_ 5 is factory slot 4, yet selecting slot 4 later still gives Butter's full values.
    m->loadPresetsFromXml (*xml ("<presets><preset _No_=\"1000\" _Name_=\"P\" _Partial_=\"1\" tilt=\"-4.0\"/>"
                                 "<preset _No_=\"5\" _Name_=\"Q\" _Partial_=\"1\" tilt=\"-4.0\"/></presets>"),
                           false);
    const auto& p = m->getPreset (14);
    EXPECT_TRUE (p.partial);
    // Only tilt's set bit is on, since tilt is the only parameter attribute in the entry.
    for (int j = 0; j < productParameterCount; ++j)
        EXPECT_EQ ((bool) p.setBits[(size_t) j], j == tilt) << j;

    (*m)[depth]->setLogicalValue (9.0, false);
    m->setCurrentPreset (14, true);
    EXPECT_DOUBLE_EQ (value (*m, tilt), -4.0);
    // Depth keeps the 9 set by hand, because the partial preset does not include it.
    EXPECT_DOUBLE_EQ (value (*m, depth), 9.0);

    // A factory slot is applied from the pristine copy, whole.
    m->setCurrentPreset (4, true);
    EXPECT_DOUBLE_EQ (value (*m, tilt), 12.0);
    EXPECT_DOUBLE_EQ (value (*m, depth), 10.0);
}

TEST (ParamManager, ExactValuesSurviveWhileTheirTextMatches)
{
    struct Case
    {
        const char* text;
        bool partial;
        double expected;
        bool setBit;
    };
    // Each preset has text in the tilt attribute and an exact 2.04 in a logical child. Text 2.0
    // matches 2.04 rounded to one decimal, and unparseable text gives no rival, so both use 2.04;
    // text 2.5 disagrees and wins. In a partial preset, unparseable text leaves tilt's bit unset
    // even though the value is 2.04.
    const Case cases[] = {
        {"2.0", false, 2.04, true},
        {"2.5", false, 2.5, true},
        {"abc", false, 2.04, true},
        {"abc", true, 2.04, false},
    };
    for (const auto& c : cases)
    {
        auto m = makeProductManager();
        juce::XmlElement e ("preset");
        e.setAttribute ("tilt", c.text);
        if (c.partial)
            e.setAttribute ("_Partial_", 1);
        e.createNewChildElement ("logical")->setAttribute ("tilt", 2.04);
        ParamManager::Preset p (productParameterCount);
        m->loadPresetValuesFromXml (p, e);
        EXPECT_DOUBLE_EQ (p.values[tilt], c.expected) << c.text;
        EXPECT_EQ ((bool) p.setBits[tilt], c.setBit) << c.text;
        EXPECT_TRUE (p.occupied);
    }
}

TEST (ParamManager, LegacyNamesAreRead)
{
    ParamManager m (1, 2, 1);
    // The name holds a current and a legacy name separated by a bar; both the attribute form and
    // the logical-child form accept the legacy one.
    m.addParameter (0, new Parameter ("gain|old_gain", "Gain", "dB", -12, 12, 0, 1, "", 0));
    m.commit();

    ParamManager::Preset p (1);
    m.loadPresetValuesFromXml (p, *xml ("<preset old_gain=\"-3.5\"/>"));
    EXPECT_DOUBLE_EQ (p.values[0], -3.5);
    m.loadPresetValuesFromXml (p, *xml ("<preset><logical old_gain=\"1.25\"/></preset>"));
    EXPECT_DOUBLE_EQ (p.values[0], 1.25);
}

TEST (ParamManager, PresetElementRoundTripsExactly)
{
    auto m = makeProductManager();
    ParamManager::Preset p (productParameterCount);
    m->copyStateToPreset (p);
    // These values do not survive one-decimal text: the attribute shows 0.7, so only the exact
    // copy can restore them.
    p.setLogicalValue (tilt, 2.0 / 3.0, true);
    p.setLogicalValue (crossover, 4321.123456789, true);

    juce::XmlElement e ("preset");
    m->savePresetValuesToXml (p, e, true);
    EXPECT_FALSE (e.hasAttribute ("_Name_"));
    EXPECT_FALSE (e.hasAttribute ("_No_"));
    EXPECT_EQ (e.getStringAttribute ("tilt"), "0.7");

    ParamManager::Preset back (productParameterCount);
    m->loadPresetValuesFromXml (back, *juce::parseXML (e.toString()));
    // The whole vectors are compared with ==, so each value must match exactly, not within a
    // tolerance.
    EXPECT_EQ (back.values, p.values);
}

TEST (ParamManager, ResetCurrentPreset)
{
    auto m = makeProductManager();
    m->loadPresetsFromXml (*xml ("<presets><preset _No_=\"1000\" _Name_=\"Mine\" tilt=\"-6.0\"/></presets>"), false);
    m->setCurrentPreset (14, true);
    ASSERT_DOUBLE_EQ (value (*m, tilt), -6.0);

    // Reset empties user slot 14, restores the USER001 name, and sets parameters back to the
    // committed values, which are 0 for tilt and depth.
    EXPECT_TRUE (m->resetCurrentPreset());
    EXPECT_TRUE (m->isEmptyUserPreset (14));
    EXPECT_EQ (m->getPresetName (14), "USER001");
    EXPECT_DOUBLE_EQ (value (*m, tilt), 0.0); // the committed value
    EXPECT_DOUBLE_EQ (value (*m, depth), 0.0);

    m->setCurrentPreset (5, true);
    (*m)[tilt]->setLogicalValue (1.0, false);
    EXPECT_FALSE (m->resetCurrentPreset()); // a factory slot keeps its name
    // Even though the call returns false, Shiny's values are reapplied: tilt is back at 12.
    EXPECT_DOUBLE_EQ (value (*m, tilt), 12.0);
}

TEST (ParamManager, PartialResetRestoresARange)
{
    auto m = makeProductManager();
    m->setCurrentPreset (5, true);
    (*m)[tilt]->setLogicalValue (1.0, false);
    (*m)[crossover]->setLogicalValue (1000.0, false);
    (*m)[depth]->setLogicalValue (1.0, false);
    // The tilt-to-crossover range restores Shiny's 12 and 9000 and leaves depth at 1.
    m->resetCurrentPresetPartially (tilt, crossover);
    EXPECT_DOUBLE_EQ (value (*m, tilt), 12.0);
    EXPECT_DOUBLE_EQ (value (*m, crossover), 9000.0);
    EXPECT_DOUBLE_EQ (value (*m, depth), 1.0);
    m->resetCurrentPresetPartially (3, 2);
    m->resetCurrentPresetPartially (-5, 100); // clamped to the parameters
    // After the reversed call 3 to 2 and the clamped call, depth is back at Shiny's 10.
    EXPECT_DOUBLE_EQ (value (*m, depth), 10.0);
}

TEST (ParamManager, ChangedByUser)
{
    auto m = makeProductManager();
    m->setCurrentPreset (5, true);
    EXPECT_FALSE (m->isChangedByUser());
    (*m)[recover]->setLogicalValue (150.0, false);
    // The check compares the live values with the slot: setting recover back to Shiny's 200 clears
    // it, and a rename then counts as a change.
    EXPECT_TRUE (m->isChangedByUser());
    (*m)[recover]->setLogicalValue (200.0, false);
    EXPECT_FALSE (m->isChangedByUser());
    m->setPresetName (5, "Shinier");
    EXPECT_TRUE (m->isChangedByUser());
}

TEST (ParamManager, ABStates)
{
    auto m = makeProductManager();
    (*m)[tilt]->setLogicalValue (3.0, false);

    m->setAB (true); // linked: nothing changes
    EXPECT_TRUE (m->isBActive());
    EXPECT_DOUBLE_EQ (value (*m, tilt), 3.0);
    EXPECT_TRUE (m->isABEqual());

    m->setAB (false);
    // copyAB stores the live state as B, so A and B match but are no longer linked.
    m->copyAB();
    EXPECT_FALSE (m->isLinked());
    EXPECT_DOUBLE_EQ (m->getStateB().values[tilt], 3.0);
    EXPECT_TRUE (m->isABEqual());

    (*m)[tilt]->setLogicalValue (-5.0, false);
    EXPECT_FALSE (m->isABEqual());
    m->setAB (true); // A keeps -5, B applied
    EXPECT_DOUBLE_EQ (value (*m, tilt), 3.0);
    m->setAB (false);
    // Switching back restores A's edit of -5.
    EXPECT_DOUBLE_EQ (value (*m, tilt), -5.0);

    m->setAB (true);
    m->copyBA(); // A := B, B stays active
    EXPECT_DOUBLE_EQ (m->getStateA().values[tilt], 3.0);
    EXPECT_DOUBLE_EQ (value (*m, tilt), 3.0);

    // A factory reset relinks A and B, makes A active and selects slot 0 with its values.
    m->resetToFactoryDefaults();
    EXPECT_TRUE (m->isLinked());
    EXPECT_FALSE (m->isBActive());
    EXPECT_EQ (m->getCurrentPreset(), 0);
    EXPECT_DOUBLE_EQ (value (*m, tilt), 0.0);
}

TEST (ParamManager, ABSwitchMarksOnlyRealChanges)
{
    auto m = makeProductManager();
    m->copyAB();
    (*m)[tilt]->setLogicalValue (4.0, false);
    // Every change bit is cleared first, so after the switch only tilt, which differs between A at
    // 4 and B, carries bit 1.
    for (int j = 0; j < productParameterCount; ++j)
        (*m)[j]->isChangedReset (0xffff);
    m->setAB (true);
    for (int j = 0; j < productParameterCount; ++j)
        EXPECT_EQ ((*m)[j]->isChanged (1), j == tilt) << j;
}

TEST (ParamManager, BandIdsReachStaticAndDynamicBands)
{
    ParamManager m (2, 2, 1);
    // One parameter is registered as 5 with band list {0, 1}, then the manager commits and one
    // dynamic band is added.
    m.registerBandsParameterAndParameter (
        5, new BandsParamList::Param (new Parameter ("gain", "Gain", "dB", -12, 12, 0, 1, "", 0x8), 0, {0, 1}), {}, {});
    m.commit();
    m.addDynamicBand();

    // Here 10005, 10105 and 10205 reach parameter 5 in the first, second and third band. The
    // second band is the same object as index 1, and the third comes from the dynamic band. 10305
    // has no band and 10006 has no registration.
    EXPECT_EQ (m[10005]->getInternalName(), "Band1_gain");
    EXPECT_EQ (m[10105], m[1]);
    EXPECT_EQ (m[10205]->getInternalName(), "Band3_gain");
    EXPECT_EQ (m[10305]->getInternalName(), "invalid"); // no such band
    EXPECT_EQ (m[10006]->getInternalName(), "invalid");

    struct Case
    {
        int index;
        bool visible;
        int hostIndex;
    };
    for (const auto& c :
         {Case{1, true, 1}, Case{2, false, 2}, Case{-1, false, -1}, Case{10105, true, 1}, Case{10205, false, 10205}})
    {
        // host starts at -99, so each call must write it. Static ids map to themselves whether
        // visible or not, -1 stays -1, 10105 maps to 1, and the dynamic band's id passes through.
        int host = -99;
        EXPECT_EQ (m.isParamVisibleToHost (c.index, host), c.visible) << c.index;
        EXPECT_EQ (host, c.hostIndex) << c.index;
    }

    m[10205]->isChangedReset (0xffffffff);
    // setSampleRate and forceChanged both reach the dynamic band's parameter, as bits 2 and 4
    // show.
    m.setSampleRate (48000.0);
    EXPECT_TRUE (m[10205]->isChanged (2));
    m[10205]->isChangedReset (0xffffffff);
    m.forceChanged (4);
    EXPECT_TRUE (m[10205]->isChanged (4));
}

TEST (ParamManager, GroupOrdering)
{
    auto m = makeProductManager();
    (*m)[ch_link_lr]->setNormalizedValue (0.5f, true, 0xffff);
    (*m)[ch_weight_ms]->setNormalizedValue (0.1f, true, 0xffff);
    (*m)[bypass_master]->setNormalizedValue (0.0f, true, 0xffff);
    const std::vector<int> group{ch_link_lr, ch_weight_ms};
    // Link at 0.5 and weight at 0.1 put the pair out of order; an empty group and a one-item group
    // count as in order.
    EXPECT_FALSE (m->isGroupInOrder (group));
    EXPECT_TRUE (m->isGroupInOrder ({}));
    EXPECT_TRUE (m->isGroupInOrder ({tilt}));

    // The expected changes are compared entry by entry and in order, with the floats compared
    // exactly; the last entry gives bypass_master weight's current normalized value.
    const auto changes = m->orderGroupHelper (group, 0, 1);
    const std::vector<std::pair<int, float>> expected{{ch_link_lr, 0.1f},
                                                      {ch_weight_ms, 0.0f},
                                                      {ch_weight_ms, 0.5f},
                                                      {bypass_master, (*m)[ch_weight_ms]->getNormalizedValue()}};
    EXPECT_EQ (changes, expected);
}
