/*
 * Checks how an UberParamManager saves its state to an "Orvel" XML root and restores it, and how
 * it copies and pastes its parameters as one line of XML. saveState and loadState carry values,
 * A/B sides, changed presets, the current slot and the undo history. getStateForCopy and
 * setStateFromPaste carry only parameter attributes, or a nested logical element. Each test builds
 * facades with makeFacade and compares them through describeState and describeHistory. Foreign
 * roots must be refused with nothing changed, and every value read back must be finite and within
 * range.
 */
#include "FacadeHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel::test;

namespace
{
// The manager writes into a root supplied here; loadState later refuses any root not named
// "Orvel".
std::unique_ptr<juce::XmlElement> saveState (UberParamManager& uber)
{
    auto root = std::make_unique<juce::XmlElement> ("Orvel");
    uber.saveState (*root);
    return root;
}

// Produces the clipboard text: a single line with no XML header. When presetName is given it is
// set before the parameters are added.
juce::String copyLine (UberParamManager& uber, const char* presetName = nullptr)
{
    juce::XmlElement e ("Orvel");
    if (presetName != nullptr)
        e.setAttribute ("_preset_name", presetName);
    uber.getStateForCopy (e);
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Returns false when the text is not XML, as well as when the manager refuses it.
bool paste (UberParamManager& uber, const juce::String& text, bool respectKeep)
{
    const auto e = juce::parseXML (text);
    return e != nullptr && uber.setStateFromPaste (*e, respectKeep);
}

double logical (UberParamManager& uber, int index)
{
    return uber.getParamManager()[index]->getLogicalValue();
}

// Nine digits keep small differences between values, such as 2.04 against 2.0, visible in the
// comparison.
juce::String describeSlot (const ParamManager::Preset& p)
{
    juce::String s (p.name);
    for (double v : p.values)
        s << " " << juce::String (v, 9);
    return s;
}
} // namespace

using UberParamManagerState = SettingsFolderTest;

// The saved state covers a selected preset, an edit, a host rename of another slot, an A/B copy
// and switch, B-side edits, a rename and one redo step. A second facade loading it must match both
// live state and history, then step through undo and redo in lockstep.
TEST_F (UberParamManagerState, FullRoundTripRestoresAnIdenticalInstance)
{
    auto first = makeFacade();
    first->selectPresetFromUI (3);
    first->changeParameterFromUI (tilt, 0.6f);
    first->renamePresetFromHost (7, "Kit");
    first->copyABFromUI();
    first->setBFromUI();
    first->changeParameterFromUI (depth, 0.9f);
    first->renameCurrentPresetFromUI ("Tape Two");
    first->changeParameterFromUI (output, 0.25f);
    first->undo(); // leaves a redo step
    const auto state = saveState (*first);

    auto second = makeFacade();
    ASSERT_TRUE (second->loadState (*state));

    EXPECT_EQ (describeState (*second), describeState (*first));
    EXPECT_EQ (describeHistory (*second), describeHistory (*first));
    EXPECT_EQ (second->abEqual.load(), first->abEqual.load());
    EXPECT_EQ (second->changedByUser.load(), first->changedByUser.load());
    // The current slot carries the live values, which are compared above.
    const int current = first->getParamManager().getCurrentPreset();
    EXPECT_EQ (second->getPresetName (current), first->getPresetName (current));
    // Only slots flagged as changed are compared, because those are the ones the saved state
    // carries.
    for (int i = 0; i < productSlotCount; ++i)
        if (i != current && first->getParamManager().getPreset (i).changed)
        {
            EXPECT_EQ (describeSlot (second->getParamManager().getPreset (i)),
                       describeSlot (first->getParamManager().getPreset (i)))
                << i;
        }

    // Both histories take both instances through the same states.
    EXPECT_TRUE (first->redo() && second->redo());
    EXPECT_EQ (describeState (*second), describeState (*first));
    // Each undo on the first must also succeed on the second with the same result. The second must
    // run out at the same point.
    while (first->undo())
    {
        ASSERT_TRUE (second->undo());
        EXPECT_EQ (describeState (*second), describeState (*first));
    }
    EXPECT_FALSE (second->undo());
}

// Flags and the undo-changed flag are cleared before loading, so everything read afterwards comes
// from loadState.
TEST_F (UberParamManagerState, LoadingMarksEveryParameterAndRefreshesTheFlags)
{
    auto first = makeFacade();
    first->changeParameterFromUI (tilt, 0.6f);
    const auto state = saveState (*first);

    auto second = makeFacade();
    second->resetParamChangeFlags (-1);
    second->isUndoRedoChanged (true);
    ASSERT_TRUE (second->loadState (*state));
    // Every parameter, not only the edited tilt, carries exactly LOAD_STATE.
    EXPECT_EQ (second->getParamChangeFlags (tilt), (juce::uint32) UberParamManager::LOAD_STATE);
    EXPECT_EQ (second->getParamChangeFlags (output), (juce::uint32) UberParamManager::LOAD_STATE);
    EXPECT_TRUE (second->isUndoRedoChanged (false));
    EXPECT_TRUE (second->changedByUser.load());
    EXPECT_TRUE (second->getParamManager().isPresetSelected());
}

TEST_F (UberParamManagerState, ABElements)
{
    // Linked with A active: no values on either side.
    auto uber = makeFacade();
    auto state = saveState (*uber);
    // While A and B are linked, both elements hold attributes only. A has just _Active_, and B
    // adds _Linked_.
    const auto* a = state->getChildByName ("A");
    const auto* b = state->getChildByName ("B");
    ASSERT_TRUE (a != nullptr && b != nullptr);
    EXPECT_EQ (a->getNumAttributes(), 1);
    EXPECT_EQ (a->getStringAttribute ("_Active_"), "1");
    EXPECT_EQ (a->getNumChildElements(), 0);
    EXPECT_EQ (b->getNumAttributes(), 2);
    EXPECT_EQ (b->getStringAttribute ("_Active_"), "0");
    EXPECT_EQ (b->getStringAttribute ("_Linked_"), "1");
    EXPECT_EQ (b->getNumChildElements(), 0);

    // Copied and unlinked: the inactive side carries its values.
    uber->changeParameterFromUI (tilt, 0.75f);
    uber->copyABFromUI();
    uber->changeParameterFromUI (tilt, 0.25f);
    // Once unlinked, B (inactive) saves its tilt as an attribute with one decimal plus a logical
    // child, while A still has only its _Active_ attribute.
    state = saveState (*uber);
    a = state->getChildByName ("A");
    b = state->getChildByName ("B");
    EXPECT_EQ (a->getNumAttributes(), 1);
    EXPECT_FALSE (b->hasAttribute ("_Linked_"));
    EXPECT_EQ (b->getStringAttribute ("tilt"), "6.0");
    EXPECT_NE (b->getChildByName ("logical"), nullptr);

    auto restored = makeFacade();
    ASSERT_TRUE (restored->loadState (*state));
    EXPECT_FALSE (restored->getParamManager().isBActive());
    EXPECT_FALSE (restored->getParamManager().isLinked());
    EXPECT_EQ (restored->getParamManager().getStateB().getValue (tilt), 6.0);
    // A live tilt of 0.25 normalized is -6.0 dB; B's stored 0.75 is 6.0.
    EXPECT_EQ (logical (*restored, tilt), -6.0);
    restored->setBFromUI();
    EXPECT_EQ (logical (*restored, tilt), 6.0);
}

TEST_F (UberParamManagerState, EditedPresetsAndTheCurrentSlot)
{
    auto uber = makeFacade();
    uber->saveCurrentFactoryPresetAsUserFromUI (15, "Bright");
    uber->changeParameterFromUI (tilt, 0.75f);
    const auto state = saveState (*uber);

    const auto* presets = state->getChildByName ("presets");
    ASSERT_NE (presets, nullptr);
    // The current slot, user slot 15, is written as "1001". Because its values are the live ones,
    // its element holds only _No_ and _Name_.
    EXPECT_EQ (presets->getStringAttribute ("active"), "1001");
    const juce::XmlElement* current = nullptr;
    for (const auto* e : presets->getChildWithTagNameIterator ("preset"))
        if (e->getIntAttribute ("_No_") == 1001)
            current = e;
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->getNumAttributes(), 2);
    EXPECT_EQ (current->getStringAttribute ("_Name_"), "Bright");
    EXPECT_EQ (current->getNumChildElements(), 0);

    // The slot named by "active" is clamped into the slots.
    struct Case
    {
        const char* active;
        int slot;
    };
    // Each case loads only a presets element with an active attribute, and the slot it lands on is
    // checked. The out-of-range "5000" ends on the last slot.
    for (const auto& c : {Case{"0", 0}, Case{"5000", productSlotCount - 1}, Case{"1001", firstUserSlot + 1},
                          Case{"1003", firstUserSlot + 3}, Case{"6", 5}})
    {
        auto other = makeFacade();
        juce::XmlElement root ("Orvel");
        root.createNewChildElement ("presets")->setAttribute ("active", c.active);
        ASSERT_TRUE (other->loadState (root));
        EXPECT_EQ (other->getParamManager().getCurrentPreset(), c.slot) << c.active;
    }
}

// A restored history replaces the one already there instead of being appended to it. Loading twice
// still leaves the saved two steps: the tilt edit and the selection of slot 4.
TEST_F (UberParamManagerState, ARestoredHistoryReplacesThePresentOne)
{
    auto first = makeFacade();
    first->changeParameterFromUI (tilt, 0.6f);
    first->selectPresetFromUI (4);
    const auto state = saveState (*first);

    auto second = makeFacade();
    second->changeParameterFromUI (depth, 0.1f);
    ASSERT_TRUE (second->loadState (*state));
    ASSERT_TRUE (second->loadState (*state));
    EXPECT_EQ (describeHistory (*second), describeHistory (*first));
    EXPECT_EQ (second->undoInfo.getUndoItemsCount(), 2);

    // A state without a history keeps the present one.
    juce::XmlElement bare ("Orvel");
    ASSERT_TRUE (second->loadState (bare));
    EXPECT_EQ (second->undoInfo.getUndoItemsCount(), 2);
}

// A root not named "Orvel" is refused by both loadState and setStateFromPaste, with no value,
// history or flag changed.
TEST_F (UberParamManagerState, ForeignRootsAreRefusedAndChangeNothing)
{
    auto uber = makeFacade();
    uber->changeParameterFromUI (tilt, 0.6f);
    uber->resetParamChangeFlags (-1);
    const auto before = describeState (*uber);
    const auto history = describeHistory (*uber);

    const auto foreign = juce::parseXML ("<Other tilt=\"3.0\"/>");
    EXPECT_FALSE (uber->loadState (*foreign));
    EXPECT_FALSE (uber->setStateFromPaste (*foreign, true));
    // Well-formed XML whose root is not "Orvel" is refused the same way.
    EXPECT_FALSE (paste (*uber, "<presets/>", true));
    EXPECT_EQ (describeState (*uber), before);
    EXPECT_EQ (describeHistory (*uber), history);
    EXPECT_EQ (uber->getParamChangeFlags (-1), 0u);
}

TEST_F (UberParamManagerState, ClipboardLine)
{
    auto uber = makeFacade();
    // Sets 2.04 directly on the parameter, so the clipboard line, which rounds to one decimal,
    // differs from the live value.
    uber->getParamManager()[tilt]->setLogicalValue (2.04, true);
    const auto line = copyLine (*uber);

    EXPECT_TRUE (line.startsWith ("<Orvel active=\"On\" tilt=\"2.0\" crossover=")) << line;
    EXPECT_TRUE (line.endsWith ("/>")) << line;
    EXPECT_FALSE (line.containsAnyOf ("\r\n"));
    EXPECT_FALSE (line.contains ("<?xml"));
    EXPECT_FALSE (line.contains ("logical"));
    // The line holds one attribute per parameter and no logical child.
    EXPECT_EQ (juce::parseXML (line)->getNumAttributes(), productParameterCount);
    // The quotes and the ampersand in the name must come out escaped in the attribute.
    const auto named = copyLine (*uber, "Crisp & \"Clean\"");
    EXPECT_TRUE (named.startsWith ("<Orvel _preset_name=\"Crisp &amp; &quot;Clean&quot;\" active=")) << named;

    // Pasted back unchanged: no value moves, one step, every parameter marked.
    uber->resetParamChangeFlags (-1);
    // With respectKeep false, a text value that only rounds the live one leaves 2.04 in place. The
    // paste still records one step and marks every parameter with PASTE_STATE.
    ASSERT_TRUE (paste (*uber, line, false));
    EXPECT_EQ (logical (*uber, tilt), 2.04);
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), 1);
    EXPECT_EQ (uber->getUndoItemText (0), "Restore \"Default\" preset values");
    EXPECT_EQ (uber->getParamChangeFlags (output), (juce::uint32) UberParamManager::PASTE_STATE);

    // Treated like a host state, the text's value wins over the finer one.
    ASSERT_TRUE (paste (*uber, named, true));
    EXPECT_EQ (logical (*uber, tilt), 2.0);
    EXPECT_TRUE (uber->undo());
    EXPECT_EQ (logical (*uber, tilt), 2.04);

    // The preset name is not read back.
    auto a = makeFacade();
    auto b = makeFacade();
    ASSERT_TRUE (paste (*a, line, true));
    ASSERT_TRUE (paste (*b, named, true));
    EXPECT_EQ (describeState (*a), describeState (*b));
}

TEST_F (UberParamManagerState, PartialLinesAndUnmentionedParameters)
{
    const auto edited = []
    {
        auto uber = makeFacade();
        uber->selectPresetFromUI (5); // Shiny: depth 10, recover 200, crossover 9000
        return uber;
    };

    auto uber = edited();
    // _Partial_ leaves every parameter the line does not mention at Shiny's values.
    ASSERT_TRUE (paste (*uber, "<Orvel _Partial_=\"1\" tilt=\"3.0\"/>", true));
    EXPECT_EQ (logical (*uber, tilt), 3.0);
    EXPECT_EQ (logical (*uber, depth), 10.0);
    EXPECT_EQ (logical (*uber, recover), 200.0);

    uber = edited();
    ASSERT_TRUE (paste (*uber, "<Orvel tilt=\"3.0\"/>", false));
    EXPECT_EQ (logical (*uber, tilt), 3.0);
    EXPECT_EQ (logical (*uber, crossover), 9000.0);

    // respectKeep: every other saved parameter returns to the default of its range.
    uber = edited();
    // Without _Partial_ and with respectKeep true, unmentioned parameters reset: depth 0,
    // crossover 4000, recover 100.
    ASSERT_TRUE (paste (*uber, "<Orvel tilt=\"3.0\"/>", true));
    EXPECT_EQ (logical (*uber, tilt), 3.0);
    EXPECT_EQ (logical (*uber, depth), 0.0);
    EXPECT_EQ (logical (*uber, crossover), 4000.0);
    EXPECT_EQ (logical (*uber, recover), 100.0);
}

// Each line is pasted, then loaded as a host state, over a tilt of 1.0. Paste cases list the exact
// result, while the host path is only checked for a finite value in -12..12.
TEST_F (UberParamManagerState, PastedAndRestoredValuesStayInRange)
{
    struct Case
    {
        const char* text;
        double tilt;
    };
    const Case cases[] = {
        {"<Orvel _Partial_=\"1\" tilt=\"99\"/>", 12.0},
        {"<Orvel _Partial_=\"1\" tilt=\"-1e300\"/>", -12.0},
        {"<Orvel _Partial_=\"1\" tilt=\"words\"/>", 1.0}, // not read: left as it was
        {"<Orvel _Partial_=\"1\" tilt=\"nan\"/>", 1.0},
        {"<Orvel _Partial_=\"1\"><logical tilt=\"inf\"/></Orvel>", 1.0},
        {"<Orvel _Partial_=\"1\"><logical tilt=\"1e400\"/></Orvel>", 1.0},
        {"<Orvel _Partial_=\"1\"><logical tilt=\"-40\"/></Orvel>", -12.0},
    };
    for (const auto& c : cases)
    {
        auto uber = makeFacade();
        uber->getParamManager()[tilt]->setLogicalValue (1.0, true);
        const auto e = juce::parseXML (c.text);
        ASSERT_NE (e, nullptr) << c.text;
        ASSERT_TRUE (uber->setStateFromPaste (*e, true)) << c.text;
        EXPECT_EQ (logical (*uber, tilt), c.tilt) << c.text;

        // The same values in a host state.
        auto restored = makeFacade();
        restored->getParamManager()[tilt]->setLogicalValue (1.0, true);
        ASSERT_TRUE (restored->loadState (*e));
        const double v = logical (*restored, tilt);
        EXPECT_TRUE (std::isfinite (v) && v >= -12.0 && v <= 12.0) << c.text;
    }
}
