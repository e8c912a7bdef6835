/*
 * Tests the undo and redo of UberParamManager: every kind of recorded step must undo to the exact
 * earlier state and redo to the exact later one, with the change flags each leaves. Empty stacks
 * and a disabled undo must refuse to act. Entries built by hand check the menu texts
 * undoEntryToText gives, without recording anything. States are compared as the strings
 * describeState and describeHistory return, and each case starts on a reset settings folder and a
 * new facade.
 */
#include "FacadeHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvel::test;

namespace
{
using Undo = UberParamManager::UndoInfo;
using Entry = Undo::UndoEntry;

// Only op is set and every other field keeps its default, so each description case fills just the
// fields its op reads.
Entry entry (int op)
{
    Entry e;
    e.op = op;
    return e;
}
} // namespace

using UberParamManagerUndo = SettingsFolderTest;

TEST_F (UberParamManagerUndo, UndoThenRedoIsTheIdentityForEveryKindOfStep)
{
    using Action = std::function<void (UberParamManager&)>;
    // Installed into each facade so that the test, not real time, decides how far apart two steps
    // are.
    ManualClock clock;
    // banded picks the banded facade, which the string and band cases need. setup runs before the
    // "before" snapshot, and kind is the op expected at the top of the undo list after action.
    struct Case
    {
        const char* name;
        bool banded;
        Action setup;
        Action action;
        int kind;
    };
    const Action nothing = [] (UberParamManager&) {};
    // Unlinked, A active, B with another depth, both sides stored.
    const Action twoDifferentSides = [] (UberParamManager& u)
    {
        u.changeParameterFromUI (tilt, 0.75f);
        u.copyABFromUI();
        u.setBFromUI();
        u.changeParameterFromUI (depth, 0.1f);
        u.setAFromUI();
    };
    const Case cases[] = {
        {"parameter", false, nothing, [] (UberParamManager& u) { u.changeParameterFromUI (tilt, 0.75f); },
         Undo::UNDO_PARAMETER},
        {"merged parameters", false, nothing,
         [&clock] (UberParamManager& u)
         {
             u.changeParameterFromUI (tilt, 0.75f);
             // A 20-tick gap is short enough that both changes are recorded as one UNDO_PARAMETERS
             // step.
             clock.now += 20;
             u.changeParameterFromUI (recover, 0.1f);
         },
         Undo::UNDO_PARAMETERS},
        {"partial reset", false,
         [] (UberParamManager& u)
         {
             // The host moves tilt and depth away from preset 6, so the partial reset of exactly
             // those two has something to restore.
             u.selectPresetFromUI (6);
             u.setParameterFromHost (tilt, 0.2f);
             u.setParameterFromHost (depth, 0.2f);
         },
         [] (UberParamManager& u) { u.resetCurrentPresetFromUIPartially (tilt, depth); }, Undo::UNDO_PARAMETERS},
        {"preset", false, nothing, [] (UberParamManager& u) { u.selectPresetFromUI (5); }, Undo::UNDO_PRESET},
        {"reset", false,
         [] (UberParamManager& u)
         {
             u.selectPresetFromUI (5);
             u.setParameterFromHost (tilt, 0.2f);
         },
         [] (UberParamManager& u) { u.resetCurrentPresetFromUI(); }, Undo::UNDO_RESET_PRESET},
        {"paste", false, [] (UberParamManager& u) { u.setParameterFromHost (depth, 0.9f); },
         [] (UberParamManager& u) { u.setStateFromPaste (*juce::parseXML ("<Orvel tilt=\"4.0\"/>"), true); },
         Undo::UNDO_RESET_PRESET},
        {"switch to B", false,
         [] (UberParamManager& u)
         {
             u.changeParameterFromUI (tilt, 0.75f);
             u.copyABFromUI();
             u.changeParameterFromUI (tilt, 0.25f);
             u.setAFromUI(); // stores the live values into A
         },
         [] (UberParamManager& u) { u.setBFromUI(); }, Undo::UNDO_SET_AB},
        {"copy A>B while linked", false, nothing, [] (UberParamManager& u) { u.copyABFromUI(); }, Undo::UNDO_COPY_AB},
        {"copy A>B", false, twoDifferentSides, [] (UberParamManager& u) { u.copyABFromUI(); }, Undo::UNDO_COPY_AB},
        {"copy B>A onto the live side", false, twoDifferentSides, [] (UberParamManager& u) { u.copyBAFromUI(); },
         Undo::UNDO_COPY_BA},
        {"rename", false, [] (UberParamManager& u) { u.selectPresetFromUI (3); },
         [] (UberParamManager& u) { u.renameCurrentPresetFromUI ("Tape Two"); }, Undo::UNDO_RENAME_PRESET},
        {"string value", true, nothing, [] (UberParamManager& u) { u.setStringValue ("title", "Verse", true); },
         Undo::UNDO_STRING_PARAMETERS},
        {"new string value", true, nothing, [] (UberParamManager& u) { u.setStringValue ("mood", "Calm", true); },
         Undo::UNDO_STRING_PARAMETERS},
        {"add band", true, nothing,
         [] (UberParamManager& u)
         {
             // band is an out-argument that receives the new band's index.
             int band = 0;
             u.addNewDynamicBand (band);
         },
         Undo::UNDO_ADD_BAND},
        {"remove band", true,
         [] (UberParamManager& u)
         {
             int band = 0;
             u.addNewDynamicBand (band);
             // Gives the band a non-default gain, so removing it loses a value that undo must
             // bring back.
             u.setParameterFromHost (bandId (band, bandGainKey), 0.8f);
         },
         [] (UberParamManager& u) { u.removeLastDynamicBand(); }, Undo::UNDO_REMOVE_BAND},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Empties the settings folder, so no case sees presets or settings written by an earlier
        // one.
        SettingsFolderTest::reset();
        auto uber = c.banded ? makeBandedFacade() : makeFacade();
        clock.install (*uber);
        c.setup (*uber);
        // A long gap after setup, so the action is recorded as a step of its own and the op check
        // sees only it.
        clock.now += 5000;

        const auto before = describeState (*uber);
        c.action (*uber);
        const auto after = describeState (*uber);
        const auto history = describeHistory (*uber);
        ASSERT_EQ (uber->undoInfo.getUndoItem (0).op, c.kind);
        // Rules out a trivial pass: undo and redo must be shown to move between two different
        // states.
        ASSERT_NE (before, after);

        // Flags are cleared and the undo/redo marker is read once here, so the checks after undo
        // see only what undo itself set.
        uber->resetParamChangeFlags (-1);
        uber->isUndoRedoChanged (true);
        ASSERT_TRUE (uber->undo());
        EXPECT_EQ (describeState (*uber), before);
        EXPECT_EQ (uber->getParamChangeFlags (0), (juce::uint32) UberParamManager::UNDO_FROM_UI);
        EXPECT_TRUE (uber->isUndoRedoChanged (true));

        uber->resetParamChangeFlags (-1);
        ASSERT_TRUE (uber->redo());
        EXPECT_EQ (describeState (*uber), after);
        // Redo must leave the history exactly as the action recorded it, not a copy with altered
        // entries.
        EXPECT_EQ (describeHistory (*uber), history);
        EXPECT_EQ (uber->getParamChangeFlags (0), (juce::uint32) UberParamManager::REDO_FROM_UI);
        EXPECT_TRUE (uber->isUndoRedoChanged (true));
        // The cached atomics must agree with what the ParamManager reports once redo has changed
        // the A/B sides.
        EXPECT_EQ (uber->abEqual.load(), uber->getParamManager().isABEqual());
        EXPECT_EQ (uber->changedByUser.load(), uber->getParamManager().isChangedByUser());
    }
}

TEST_F (UberParamManagerUndo, NothingToApply)
{
    auto uber = makeFacade();
    EXPECT_FALSE (uber->undo());
    EXPECT_FALSE (uber->redo());

    uber->changeParameterFromUI (tilt, 0.75f);
    // A fresh change empties nothing into the redo list, so there is nothing to redo.
    EXPECT_FALSE (uber->redo());
    // With undoEnabled off, undo refuses even though a step is recorded; turning it back on makes
    // the same step available.
    uber->undoEnabled = false;
    EXPECT_FALSE (uber->undo());
    uber->undoEnabled = true;
    EXPECT_TRUE (uber->undo());
    EXPECT_FALSE (uber->undo());
    EXPECT_TRUE (uber->redo());
    EXPECT_FALSE (uber->redo());
}

TEST_F (UberParamManagerUndo, UndoingASwitchWhileLinkedChangesNoValue)
{
    auto uber = makeFacade();
    uber->setBFromUI();
    // Normalized 0.75 on Tilt's -12..12 dB range is -12 + 0.75 × 24 = 6.0 dB, the value checked
    // below.
    uber->setParameterFromHost (tilt, 0.75f); // no step of its own
    ASSERT_TRUE (uber->undo());
    EXPECT_FALSE (uber->getParamManager().isBActive());
    // Undoing the switch only returns to A; while linked, the host's value stays live and in both
    // stored sides.
    EXPECT_EQ (uber->getParamManager()[tilt]->getLogicalValue(), 6.0);
    EXPECT_EQ (uber->getParamManager().getStateA().getValue (tilt), 6.0);
    EXPECT_EQ (uber->getParamManager().getStateB().getValue (tilt), 6.0);
}

TEST_F (UberParamManagerUndo, DescriptionsOfSingleSteps)
{
    auto uber = makeFacade();
    // Builds an entry of one op and lets the lambda fill the fields that op's text reads.
    const auto with = [] (int op, const std::function<void (Entry&)>& fill)
    {
        auto e = entry (op);
        fill (e);
        return e;
    };
    struct Case
    {
        Entry step;
        const char* text;
    };
    // Values are normalized: 0.75 reads as Tilt 6.0 dB and 1.0 as Ch Mode M/S. presetIndex 2 is
    // shown as band 3, and UNDO_NONE and an unknown op 12 both give an empty text.
    const Case cases[] = {
        {with (Undo::UNDO_PARAMETER, [] (Entry& e) { e.paramIndex = tilt, e.value = 0.75f; }),
         "Change \"Tilt\" parameter value back to 6.0 dB"},
        {with (Undo::UNDO_PARAMETER, [] (Entry& e) { e.paramIndex = ch_mode, e.value = 1.0f; }),
         "Change \"Ch Mode\" parameter value back to M/S"},
        {with (Undo::UNDO_PRESET, [] (Entry& e) { e.presetIndex = 5; }), "Change the current preset back to \"Shiny\""},
        {with (Undo::UNDO_RESET_PRESET, [] (Entry& e) { e.name = "Air"; }), "Restore \"Air\" preset values"},
        {with (Undo::UNDO_SET_AB, [] (Entry& e) { e.isB = false; }), "Restore A/B back to A"},
        {with (Undo::UNDO_SET_AB, [] (Entry& e) { e.isB = true; }), "Restore A/B back to B"},
        {with (Undo::UNDO_COPY_AB, [] (Entry& e) { e.abLinked = true; }), "Revert A>B to initial state"},
        {with (Undo::UNDO_COPY_AB, [] (Entry&) {}), "Restore overwritten values by copy A>B operation"},
        {with (Undo::UNDO_COPY_BA, [] (Entry& e) { e.abLinked = true; }), "Revert B>A to initial state"},
        {with (Undo::UNDO_COPY_BA, [] (Entry&) {}), "Restore overwritten values by copy B>A operation"},
        {with (Undo::UNDO_RENAME_PRESET, [] (Entry& e) { e.name = "Old"; }), "Restore the preset name back to \"Old\""},
        {with (Undo::UNDO_ADD_BAND, [] (Entry& e) { e.presetIndex = 2; }), "Remove dynamic band 3"},
        {with (Undo::UNDO_REMOVE_BAND, [] (Entry& e) { e.presetIndex = 2; }), "Restore dynamic band 3"},
        {entry (Undo::UNDO_NONE), ""},
        {entry (12), ""},
    };
    for (const auto& c : cases)
    {
        // For single steps the bool argument makes no difference to the text.
        EXPECT_EQ (uber->undoEntryToText (c.step, true), c.text);
        EXPECT_EQ (uber->undoEntryToText (c.step, false), c.text);
    }
}

TEST_F (UberParamManagerUndo, DescriptionsOfMergedSteps)
{
    auto uber = makeFacade();
    // Sets parameters 0 to count-1 to normalized zero, which reads as each one's lowest value,
    // e.g. Tilt -12.0 dB and Crossover 500 Hz.
    const auto parameters = [] (int count)
    {
        auto e = entry (Undo::UNDO_PARAMETERS);
        for (int i = count - 1; i >= 0; --i) // listed by index whatever the order of recording
            e.paramValues[i] = 0.0f;
        return e;
    };
    // Five parameters are listed in full. Six or seven give the first six names followed by "
    // <...>".
    const juce::String six = "Change \"Active\" to Off and \"Tilt\" to -12.0 dB and \"Crossover\" to 500 Hz"
                             " and \"Depth\" to 0.0 and \"Focus Listen\" to Off and \"Ch Mode\" to L/R";
    EXPECT_EQ (uber->undoEntryToText (parameters (2), true), "Change \"Active\" to Off and \"Tilt\" to -12.0 dB");
    EXPECT_EQ (uber->undoEntryToText (parameters (5), true),
               "Change \"Active\" to Off and \"Tilt\" to -12.0 dB and \"Crossover\" to 500 Hz"
               " and \"Depth\" to 0.0 and \"Focus Listen\" to Off");
    EXPECT_EQ (uber->undoEntryToText (parameters (6), true), six + " <...>");
    EXPECT_EQ (uber->undoEntryToText (parameters (7), true), six + " <...>");

    auto strings = entry (Undo::UNDO_STRING_PARAMETERS);
    // An empty old value reads as "remove". A 16-character value is followed by "..." while a
    // 15-character one is shown whole, and only the first clause is capitalized.
    strings.stringValues = {{"a", ""}, {"b", "0123456789abcdef"}, {"c", "0123456789abcde"}};
    EXPECT_EQ (uber->undoEntryToText (strings, true),
               "Remove \"a\" parameter value and set \"b\" parameter value back to \"0123456789abcdef...\""
               " and set \"c\" parameter value back to \"0123456789abcde\"");
    strings.stringValues = {{"x", "one"}};
    EXPECT_EQ (uber->undoEntryToText (strings, true), "Set \"x\" parameter value back to \"one\"");

    juce::String seven;
    strings.stringValues.clear();
    // Eight keys "a" to "h", all empty; the expected text lists only the first seven.
    for (char c = 'a'; c <= 'h'; ++c)
    {
        strings.stringValues[juce::String::charToString (c)] = "";
        if (c <= 'g')
            seven << (c == 'a' ? "Remove \"" : " and remove \"") << juce::String::charToString (c)
                  << "\" parameter value";
    }
    EXPECT_EQ (uber->undoEntryToText (strings, true), seven + " <...>");
    // With seven keys left, the text still ends in " <...>", so seven string entries already mark
    // the list as cut short.
    strings.stringValues.erase ("h");
    EXPECT_EQ (uber->undoEntryToText (strings, true), seven + " <...>");
}

TEST_F (UberParamManagerUndo, ItemTextsOutOfRangeAreEmpty)
{
    auto uber = makeFacade();
    uber->changeParameterFromUI (tilt, 0.75f);
    uber->selectPresetFromUI (5);
    // Leaves one step in each list: the parameter change to undo and the preset change to redo.
    // Index 0 is the only valid item, so -1 and 1 give empty texts.
    uber->undo();

    EXPECT_EQ (uber->getUndoItemText (0), "Change \"Tilt\" parameter value back to 0.0 dB");
    EXPECT_EQ (uber->getRedoItemText (0), "Change the current preset back to \"Shiny\"");
    for (int i : {-1, 1})
    {
        EXPECT_EQ (uber->getUndoItemText (i), "") << i;
        EXPECT_EQ (uber->getRedoItemText (i), "") << i;
    }
}
