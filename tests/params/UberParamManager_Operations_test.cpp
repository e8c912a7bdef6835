/*
 * Drives an UberParamManager from makeFacade through edits, gestures, preset moves, resets, A/B
 * switches and host index tables. It then checks what each action leaves behind: values, the
 * per-parameter changedMask, the source words from getParamChangeFlags, the undo history and the
 * abEqual and changedByUser flags. The helpers below clear all marks before an action, so each
 * expectation sees only that action. Tests whose undo merging depends on time install a
 * ManualClock and move its now field by hand. In the worked values tilt maps linearly onto -12 to
 * 12 dB and depth onto 0 to 10, so a normalized 0.75 reads back as 6.0 dB and 0.1 as a depth of
 * 1.0.
 */
#include "AllocationCounter.h"
#include "FacadeHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace orvel::test;

namespace
{
using Undo = UberParamManager::UndoInfo;

/** Clears every change mask and change-source word, so a test sees only what it does. */
void clearMarks (UberParamManager& uber)
{
    // Zeroing changedMask here and the source words below are separate steps, because the tests
    // read both kinds of mark and either could hold marks left by makeFacade.
    auto& pm = uber.getParamManager();
    for (int i = 0; i < pm.getNumParams(); ++i)
        pm[i]->changedMask = 0;
    // The tests pass -1 both here and to getParamChangeFlags to cover all parameters at once.
    uber.resetParamChangeFlags (-1);
}

// Stops at the first parameter whose source word shares no bit with source. With no parameters at
// all it returns true.
bool everyParameterHas (UberParamManager& uber, juce::uint32 source)
{
    for (int i = 0; i < uber.getParamManager().getNumParams(); ++i)
        if ((uber.getParamChangeFlags (i) & source) == 0)
            return false;
    return true;
}

// Reads the 0..1 value that hosts and the write methods use, as opposed to logical below.
float normalized (UberParamManager& uber, int index)
{
    return uber.getParamManager()[index]->getNormalizedValue();
}

// Reads the value in the parameter's own unit, e.g. -12..12 dB for tilt.
double logical (UberParamManager& uber, int index)
{
    return uber.getParamManager()[index]->getLogicalValue();
}
} // namespace

using UberParamManagerOperations = SettingsFolderTest;

// A table test: each row writes tilt once through one entry point, on a fresh facade, either with
// a new value or with the value already held.
TEST_F (UberParamManagerOperations, EachSourceMarksItsReadersAndItsSource)
{
    using Write = std::function<void (UberParamManager&, int, float)>;
    const Write fromUI = [] (UberParamManager& u, int i, float v) { u.changeParameterFromUI (i, v); };
    const Write fromHost = [] (UberParamManager& u, int i, float v) { u.setParameterFromHost (i, v); };
    const Write fromDSP = [] (UberParamManager& u, int i, float v) { u.setParameterFromDSP (i, v); };
    // A one-entry bulk change is expected to mark like a single write from the signal path.
    const Write bulkDSP = [] (UberParamManager& u, int i, float v) { u.bulkParameterChange ({{i, v}}, false); };

    struct Case
    {
        const char* name;
        Write write;
        // When true, the row writes back the current normalized value, so the write changes
        // nothing.
        bool sameValue;
        // The exact changedMask expected on tilt afterwards. The editor, the host and the signal
        // path each leave a different pattern.
        juce::uint32 mask;
        juce::uint32 source;
        // Expected undo count. Only editor writes of a new value record a step; host and
        // signal-path writes record none.
        int steps;
    };
    const Case cases[] = {
        {"editor, new value", fromUI, false, 0xffff, UberParamManager::FROM_UI, 1},
        // Forced: the editor's own write reaches every reader even when nothing changes.
        {"editor, same value", fromUI, true, 0xffff, UberParamManager::FROM_UI, 0},
        {"host, new value", fromHost, false, 0xfffb, UberParamManager::FROM_HOST, 0},
        {"host, same value", fromHost, true, 0, 0, 0},
        {"signal path, new value", fromDSP, false, 0xfffe, UberParamManager::FROM_DSP, 0},
        {"signal path, same value", fromDSP, true, 0, 0, 0},
        {"bulk from the signal path", bulkDSP, false, 0xfffe, UberParamManager::FROM_DSP, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto uber = makeFacade();
        clearMarks (*uber);
        // The flags are set opposite to their expected result, so that each flip the write causes
        // shows up.
        uber->abEqual = true;
        uber->changedByUser = false;

        // 0.75 normalized is 6.0 dB on tilt, which differs from the starting value.
        const float value = c.sameValue ? normalized (*uber, tilt) : 0.75f;
        c.write (*uber, tilt, value);

        EXPECT_EQ (normalized (*uber, tilt), value);
        EXPECT_EQ (uber->getParamManager()[tilt]->changedMask.load(), c.mask);
        EXPECT_EQ (uber->getParamChangeFlags (tilt), c.source);
        EXPECT_EQ (uber->getParamChangeFlags (depth), 0u); // only the written parameter
        EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), c.steps);
        EXPECT_EQ (uber->isUndoRedoChanged (false), c.steps > 0);
        // A row with source 0 is a write the manager ignored, as with host and signal-path writes
        // of an unchanged value. Such a write must leave abEqual true and changedByUser false.
        const bool acted = c.source != 0;
        EXPECT_EQ (uber->abEqual.load(), ! acted);
        EXPECT_EQ (uber->changedByUser.load(), acted);
    }
}

// NaN and infinity are expected to be refused by all three entry points without any mark or undo
// step. Finite values outside 0..1 are clamped instead.
TEST_F (UberParamManagerOperations, ValuesFromOutsideAreClampedAndNonFiniteOnesRefused)
{
    auto uber = makeFacade();
    clearMarks (*uber);

    uber->setParameterFromHost (tilt, std::numeric_limits<float>::quiet_NaN());
    uber->setParameterFromDSP (tilt, std::numeric_limits<float>::infinity());
    uber->changeParameterFromUI (tilt, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (logical (*uber, tilt), 0.0);
    // -1 reads the source words of all parameters combined, so zero means no parameter was marked
    // by the refused writes.
    EXPECT_EQ (uber->getParamChangeFlags (-1), 0u);
    EXPECT_FALSE (uber->undoInfo.canUndo());

    // 1.5 is clamped to 1.0 normalized, the top of tilt's range: 12 dB.
    uber->setParameterFromHost (tilt, 1.5f);
    EXPECT_EQ (normalized (*uber, tilt), 1.0f);
    EXPECT_EQ (logical (*uber, tilt), 12.0);
    // -3.0 clamps to 0.0, the bottom: -12 dB.
    uber->setParameterFromDSP (tilt, -3.0f);
    EXPECT_EQ (logical (*uber, tilt), -12.0);
    // changeParameterFromUI takes a normalized value too; 7.0 clamps to 1.0, which is depth's top
    // of 10.
    uber->changeParameterFromUI (depth, 7.0f);
    EXPECT_EQ (logical (*uber, depth), 10.0);
}

// changeParameterFromUI returns true only while the written parameter is inside a touch/release
// gesture. Inside a gesture, undo is recorded once at release.
TEST_F (UberParamManagerOperations, GesturesReportTheirMarkAndLeaveOneStepOrNone)
{
    auto uber = makeFacade();
    const float start = normalized (*uber, tilt);

    // Outside a gesture the write returns false and records its own step. The undo puts tilt back
    // to start before the gesture cases.
    EXPECT_FALSE (uber->changeParameterFromUI (tilt, 0.6f));
    uber->undo();
    ASSERT_EQ (normalized (*uber, tilt), start);

    // A gesture that ends where it began leaves no step.
    uber->touchParameterFromUI (tilt);
    EXPECT_TRUE (uber->changeParameterFromUI (tilt, 0.7f));
    EXPECT_FALSE (uber->changeParameterFromUI (depth, 0.2f)); // another parameter is not in the gesture
    // Undoes the depth step, which was recorded at once because depth is outside the gesture.
    // Tilt's gesture is still open.
    uber->undo();
    EXPECT_TRUE (uber->changeParameterFromUI (tilt, start));
    uber->releaseParameterFromUI (tilt);
    // After release, tilt is outside a gesture again, so the write reports false.
    EXPECT_FALSE (uber->changeParameterFromUI (tilt, start));
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), 0);

    // One that moves leaves one step holding the value from before it, however many moves.
    uber->touchParameterFromUI (tilt);
    for (float v : {0.6f, 0.7f, 0.8f, 0.9f})
        EXPECT_TRUE (uber->changeParameterFromUI (tilt, v));
    uber->releaseParameterFromUI (tilt);
    ASSERT_EQ (uber->undoInfo.getUndoItemsCount(), 1);
    // The single step stores tilt's value from before the touch, not any of the four intermediate
    // values.
    EXPECT_EQ (uber->undoInfo.getUndoItem (0).op, Undo::UNDO_PARAMETER);
    EXPECT_EQ (uber->undoInfo.getUndoItem (0).value, start);
    EXPECT_TRUE (uber->undo());
    EXPECT_EQ (normalized (*uber, tilt), start);

    // A parameter kept out of undo records nothing, in a gesture or not.
    auto other = makeFacade();
    // active and focus_listen are expected to be parameters that never enter the undo history.
    // Neither a gesture nor a plain write may add a step or raise the undo-changed flag.
    other->touchParameterFromUI (active);
    other->changeParameterFromUI (active, 0.0f);
    other->releaseParameterFromUI (active);
    other->changeParameterFromUI (focus_listen, 1.0f);
    EXPECT_FALSE (other->undoInfo.canUndo());
    EXPECT_FALSE (other->isUndoRedoChanged (false));
}

// Editor writes whose timing, read from the installed ManualClock, falls close together are merged
// into the newest step, even across different parameters.
TEST_F (UberParamManagerOperations, EditsCloseTogetherBecomeOneStep)
{
    auto uber = makeFacade();
    ManualClock clock;
    clock.install (*uber);

    uber->changeParameterFromUI (tilt, 0.75f);
    // Passing true also clears the flag, so the next call reports only what happened since.
    EXPECT_TRUE (uber->isUndoRedoChanged (true));
    clock.now += 30;
    uber->changeParameterFromUI (depth, 0.2f);
    EXPECT_FALSE (uber->isUndoRedoChanged (true)); // merged, not pushed
    ASSERT_EQ (uber->undoInfo.getUndoItemsCount(), 1);
    // The text names the values the step restores, i.e. the ones before the edits: tilt's default
    // 0.0 dB and depth's 5.0.
    EXPECT_EQ (uber->getUndoItemText (0), "Change \"Tilt\" to 0.0 dB and \"Depth\" to 5.0");

    // The same parameter every 100 ms extends the step; after a pause of a second a new one starts.
    for (int i = 0; i < 5; ++i)
    {
        clock.now += 100;
        // Writes 100 ms apart keep extending the same step: five writes, still one step.
        uber->changeParameterFromUI (depth, 0.3f + 0.05f * (float) i);
    }
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), 1);
    // A 1000 ms gap is long enough that the next write opens a second step.
    clock.now += 1000;
    uber->changeParameterFromUI (depth, 0.9f);
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), 2);
    EXPECT_TRUE (uber->isUndoRedoChanged (true));

    // Two undos take the second step and then the merged first one, giving back both starting
    // values.
    EXPECT_TRUE (uber->undo());
    EXPECT_TRUE (uber->undo());
    EXPECT_EQ (logical (*uber, tilt), 0.0);
    EXPECT_EQ (logical (*uber, depth), 5.0);
}

// prevPresetFromUI and nextPresetFromUI return whether the current slot moved. A move records one
// step and drops any redo steps; a failed move leaves the history as it was.
TEST_F (UberParamManagerOperations, SteppingThroughPresets)
{
    auto uber = makeFacade();
    clearMarks (*uber);

    // Nothing before slot 0: no step, but every parameter is told a preset was selected.
    EXPECT_FALSE (uber->prevPresetFromUI());
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), 0);
    // Even the failed move marks every parameter with SELECT_PRESET.
    EXPECT_TRUE (everyParameterHas (*uber, UberParamManager::SELECT_PRESET));

    // A step that cannot be taken keeps the redo steps.
    uber->changeParameterFromUI (tilt, 0.75f);
    // The undo leaves one redo step, which the failed move below must keep.
    uber->undo();
    EXPECT_FALSE (uber->prevPresetFromUI());
    EXPECT_TRUE (uber->undoInfo.canRedo());

    EXPECT_TRUE (uber->nextPresetFromUI());
    EXPECT_EQ (uber->getParamManager().getCurrentPreset(), 1);
    // The step restores slot 0, whose name is "Default"; taking the step cleared the redo list.
    EXPECT_EQ (uber->getUndoItemText (0), "Change the current preset back to \"Default\"");
    EXPECT_FALSE (uber->undoInfo.canRedo());

    uber->selectPresetFromUI (13);
    EXPECT_FALSE (uber->nextPresetFromUI()); // every user slot is empty
    EXPECT_EQ (uber->getParamManager().getCurrentPreset(), 13);

    // Saving into slot 20 makes it the only occupied user slot, so next and prev now have a
    // target.
    uber->saveCurrentFactoryPresetAsUserFromUI (20, "Mine");
    uber->selectPresetFromUI (13);
    EXPECT_TRUE (uber->nextPresetFromUI()); // skips the empty slots 14 to 19
    EXPECT_EQ (uber->getParamManager().getCurrentPreset(), 20);
    EXPECT_TRUE (uber->prevPresetFromUI());
    EXPECT_EQ (uber->getParamManager().getCurrentPreset(), 13);
}

// A host program change to an empty user slot is ignored completely. A change to an occupied slot
// records UNDO_PRESET with the previous slot, marks every parameter, and does not set
// changedByUser.
TEST_F (UberParamManagerOperations, ProgramChangesFromTheHost)
{
    auto uber = makeFacade();
    const auto before = describeState (*uber);

    uber->selectPresetFromHost (15); // an empty user slot
    EXPECT_EQ (describeState (*uber), before);
    EXPECT_FALSE (uber->undoInfo.canUndo());

    clearMarks (*uber);
    uber->selectPresetFromHost (5);
    EXPECT_EQ (uber->getParamManager().getCurrentPreset(), 5);
    // Slot 5 ("Shiny") sets crossover to 9000, as opposed to the default 4000.
    EXPECT_EQ (logical (*uber, crossover), 9000.0);
    ASSERT_EQ (uber->undoInfo.getUndoItemsCount(), 1);
    EXPECT_EQ (uber->undoInfo.getUndoItem (0).op, Undo::UNDO_PRESET);
    // presetIndex stores the slot left behind, here slot 0.
    EXPECT_EQ (uber->undoInfo.getUndoItem (0).presetIndex, 0);
    EXPECT_TRUE (everyParameterHas (*uber, UberParamManager::SELECT_PRESET));
    EXPECT_FALSE (uber->changedByUser.load());
}

// Renaming from the editor records a step only when the name actually changes. Renaming another
// slot from the host records no step but raises the preset-list flag.
TEST_F (UberParamManagerOperations, Renaming)
{
    auto uber = makeFacade();

    // The Default slot keeps its name until a preset was selected.
    uber->renameCurrentPresetFromUI ("Mine");
    EXPECT_EQ (uber->getCurrentPresetName(), "Default");
    EXPECT_FALSE (uber->undoInfo.canUndo());
    EXPECT_FALSE (uber->changedByUser.load());

    uber->selectPresetFromUI (3);
    uber->changedByUser = false;
    // The count includes the step from selecting slot 3; an unchanged name must not add to it.
    const int steps = uber->undoInfo.getUndoItemsCount();
    uber->renameCurrentPresetFromUI ("Tapey"); // its present name
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), steps);
    EXPECT_FALSE (uber->changedByUser.load());

    uber->renameCurrentPresetFromUI ("Tape Two");
    EXPECT_EQ (uber->getCurrentPresetName(), "Tape Two");
    EXPECT_TRUE (uber->changedByUser.load());
    // Undo and redo texts carry the name each one restores, "Tapey" and then "Tape Two".
    EXPECT_EQ (uber->getUndoItemText (0), "Restore the preset name back to \"Tapey\"");
    EXPECT_TRUE (uber->undo());
    EXPECT_EQ (uber->getCurrentPresetName(), "Tapey");
    EXPECT_EQ (uber->getRedoItemText (0), "Restore the preset name back to \"Tape Two\"");

    // Another slot from the host: renamed without a step.
    uber->getParamManager().isPresetListChanged (true);
    const int stepsBefore = uber->undoInfo.getUndoItemsCount();
    uber->renamePresetFromHost (5, "Glossy");
    EXPECT_EQ (uber->getPresetName (5), "Glossy");
    EXPECT_TRUE (uber->getParamManager().isPresetListChanged (true));
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), stepsBefore);

    uber->renamePresetFromHost (5, "");
    // An empty name is not stored as empty; the slot then reads back as "N/A".
    EXPECT_EQ (uber->getPresetName (5), "N/A");
}

// Each row asks whether a name is held by some slot, with or without case folding. "default"
// matches "Default" only when ignoreCase is true.
TEST_F (UberParamManagerOperations, PresetNamesInUse)
{
    auto uber = makeFacade();
    struct Case
    {
        const char* name;
        bool ignoreCase;
        bool taken;
    };
    const Case cases[] = {
        {"default", true, true}, {"default", false, false}, {"Default", false, true},
        {"shiny", true, true},   {"USER020", false, true},  {"Bright", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (uber->isPresetNameTaken (c.name, c.ignoreCase), c.taken) << c.name << " " << c.ignoreCase;
}

// A full reset and a revert of Default both record one step holding the values from before, mark
// every parameter with SELECT_PRESET and clear changedByUser.
TEST_F (UberParamManagerOperations, ResettingAndRevertingRecordTheValuesBefore)
{
    auto uber = makeFacade();
    uber->selectPresetFromUI (5);
    // 0.5 normalized is tilt 0.0 dB, away from Shiny's stored 12.0.
    uber->changeParameterFromUI (tilt, 0.5f);
    ASSERT_TRUE (uber->changedByUser.load());

    clearMarks (*uber);
    uber->resetCurrentPresetFromUI();
    EXPECT_EQ (logical (*uber, tilt), 12.0);
    EXPECT_FALSE (uber->changedByUser.load());
    EXPECT_TRUE (everyParameterHas (*uber, UberParamManager::SELECT_PRESET));
    EXPECT_EQ (uber->getUndoItemText (0), "Restore \"Shiny\" preset values");
    EXPECT_TRUE (uber->undo());
    EXPECT_EQ (logical (*uber, tilt), 0.0);

    // A stored Default, then back to the factory one.
    uber->selectPresetFromUI (0);
    uber->changeParameterFromUI (depth, 0.9f);
    // After storing, slot 0 is occupied and holds depth 9.0, i.e. 0.9 normalized.
    uber->saveCurrentPresetAsDefaultFromUI();
    EXPECT_TRUE (uber->getParamManager().getPreset (0).occupied);
    clearMarks (*uber);
    // Reverting discards the stored Default, so depth returns to the factory 5.0. The undo brings
    // back 9.0.
    uber->revertDefaultPresetFromUI();
    EXPECT_EQ (logical (*uber, depth), 5.0);
    EXPECT_EQ (uber->getUndoItemText (0), "Restore \"Default\" preset values");
    EXPECT_FALSE (uber->changedByUser.load());
    EXPECT_TRUE (everyParameterHas (*uber, UberParamManager::SELECT_PRESET));
    EXPECT_TRUE (uber->undo());
    EXPECT_EQ (uber->getValue (depth), 9.0);
}

// Only parameters from tilt through crossover return to the stored Shiny values. Depth keeps the
// host's write, and the whole range is recorded as one UNDO_PARAMETERS step.
TEST_F (UberParamManagerOperations, PartialResetIsOneStepOverTheRange)
{
    auto uber = makeFacade();
    uber->selectPresetFromUI (5);
    for (int i : {tilt, crossover, depth})
        uber->setParameterFromHost (i, 0.1f);
    clearMarks (*uber);

    uber->resetCurrentPresetFromUIPartially (tilt, crossover);
    EXPECT_EQ (logical (*uber, tilt), 12.0);
    EXPECT_EQ (logical (*uber, crossover), 9000.0);
    // Depth stays at 0.1 normalized, i.e. 1.0, instead of Shiny's 10.
    EXPECT_NE (logical (*uber, depth), 10.0);
    EXPECT_TRUE (uber->changedByUser.load());
    // Parameters inside the range are marked with RESET_PRESET_FROM_UI alone, and depth outside it
    // with nothing.
    EXPECT_EQ (uber->getParamChangeFlags (tilt), (juce::uint32) UberParamManager::RESET_PRESET_FROM_UI);
    EXPECT_EQ (uber->getParamChangeFlags (depth), 0u);

    ASSERT_EQ (uber->undoInfo.getUndoItem (0).op, Undo::UNDO_PARAMETERS);
    EXPECT_TRUE (uber->undo());
    EXPECT_EQ (normalized (*uber, tilt), 0.1f);
    EXPECT_EQ (normalized (*uber, crossover), 0.1f);
}

// Deleting has no effect on a factory slot. On a user slot it empties the slot, moves back to slot
// 3, the slot it was made from, and removes every history step that involved slot 14.
TEST_F (UberParamManagerOperations, DeletingAUserPreset)
{
    auto uber = makeFacade();
    ManualClock clock;
    clock.install (*uber);

    // On a factory slot nothing happens.
    uber->selectPresetFromUI (3);
    const auto state = describeState (*uber);
    const auto history = describeHistory (*uber);
    uber->deleteCurrentUserPreset();
    EXPECT_EQ (describeState (*uber), state);
    EXPECT_EQ (describeHistory (*uber), history);

    // Slot 14 made from slot 3, left for 3 and selected again, then edited twice.
    uber->saveCurrentFactoryPresetAsUserFromUI (14, "Mine");
    uber->selectPresetFromUI (3);
    uber->selectPresetFromUI (14);
    uber->changeParameterFromUI (tilt, 0.9f);
    // The 2000 ms gap keeps the two edits as separate steps, so the deletion must remove more than
    // one step tied to slot 14.
    clock.now += 2000;
    uber->changeParameterFromUI (depth, 0.9f);
    ASSERT_EQ (uber->getParamManager().getCurrentPreset(), 14);

    uber->deleteCurrentUserPreset();
    EXPECT_EQ (uber->getParamManager().getCurrentPreset(), 3);
    EXPECT_TRUE (uber->getParamManager().isEmptyUserPreset (14));
    // Only the first selection of slot 3 (from slot 0) is left.
    ASSERT_EQ (uber->undoInfo.getUndoItemsCount(), 1);
    EXPECT_EQ (uber->getUndoItemText (0), "Change the current preset back to \"Default\"");
    // With slot 14 empty again, it becomes the free slot offered for this configuration.
    EXPECT_EQ (uber->getParamManager().getFreeUserPreset (configName), firstUserSlot);
}

// With A and B linked, switching sides moves no value but still records a step. Copying one side
// onto the other unlinks them and makes abEqual true until the next edit.
TEST_F (UberParamManagerOperations, SwitchingAndCopyingAB)
{
    auto uber = makeFacade();

    // Linked: switching changes no value.
    const double tiltBefore = logical (*uber, tilt);
    clearMarks (*uber);
    uber->setBFromUI();
    EXPECT_TRUE (uber->getParamManager().isBActive());
    EXPECT_EQ (logical (*uber, tilt), tiltBefore);
    EXPECT_TRUE (everyParameterHas (*uber, UberParamManager::SET_AB_FROM_UI));
    EXPECT_EQ (uber->getUndoItemText (0), "Restore A/B back to A");
    // A step is recorded even though B is already active; its text names the side active before
    // it.
    uber->setBFromUI(); // the active side again still records a step
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), 2);
    EXPECT_EQ (uber->getUndoItemText (0), "Restore A/B back to B");

    uber->changeParameterFromUI (tilt, 0.75f);
    // Copies B, the active side holding tilt 6.0, onto A, so both sides hold tilt 6.0.
    uber->copyBAFromUI();
    EXPECT_TRUE (uber->abEqual.load());
    EXPECT_FALSE (uber->getParamManager().isLinked());
    EXPECT_EQ (uber->getUndoItemText (0), "Revert B>A to initial state");
    uber->changeParameterFromUI (depth, 0.1f);
    EXPECT_FALSE (uber->abEqual.load());

    uber->setAFromUI();
    // After the copy, A kept tilt 6.0 and the depth of 5.0 from before depth was edited on B.
    EXPECT_EQ (logical (*uber, tilt), 6.0);
    EXPECT_EQ (logical (*uber, depth), 5.0);
    uber->setBFromUI();
    EXPECT_EQ (uber->getValue (depth), 1.0);

    // Depth on B goes back from 1.0 to A's 5.0. The undo restores B's 1.0.
    uber->copyABFromUI(); // B active: the live values become A's
    EXPECT_EQ (logical (*uber, depth), 5.0);
    EXPECT_EQ (uber->getUndoItemText (0), "Restore overwritten values by copy A>B operation");
    EXPECT_TRUE (uber->undo());
    EXPECT_EQ (uber->getValue (depth), 1.0);
}

// Without a table, values and indices pass through the host translation unchanged, even an
// out-of-range 1.5. A reversed table maps host index 0 to output, the last internal parameter, and
// tilt to productParameterCount - 1 - tilt.
TEST_F (UberParamManagerOperations, HostTranslationAndOrder)
{
    auto uber = makeFacade();
    EXPECT_EQ (uber->translateNormalizedValueToDAW (tilt, 1.5f), 1.5f);
    EXPECT_EQ (uber->translateNormalizedValueFromDAW (tilt, 0.3f), 0.3f);
    EXPECT_FALSE (uber->isDAWTranslationTableSet());
    EXPECT_EQ (uber->getInternalIndexForDAW (3), 3);

    std::vector<int> table;
    for (int i = productParameterCount - 1; i >= 0; --i)
        table.push_back (i);
    uber->setDAWTranslationTable (table);
    EXPECT_TRUE (uber->isDAWTranslationTableSet());
    EXPECT_EQ (uber->getInternalIndexForDAW (0), output);
    EXPECT_EQ (uber->getDAWIndexForInternal (output), 0);
    EXPECT_EQ (uber->getDAWIndexForInternal (tilt), productParameterCount - 1 - tilt);
}

// An unknown name gives index 0, the same as the first parameter. getValue returns a rounded
// logical value, unlike getLogicalValue.
TEST_F (UberParamManagerOperations, QueriesWithoutTheLock)
{
    auto uber = makeFacade();
    EXPECT_EQ (uber->indexByName ("depth"), depth);
    EXPECT_EQ (uber->indexByName ("nothing"), 0);

    // 0.5 normalized is 0.0 dB and each 1/24 of the range is 1 dB, so this writes 0.04 dB, which
    // getValue shows as 0.0.
    uber->setParameterFromHost (tilt, 0.5f + 0.04f / 24.0f); // 0.04 dB: rounded to 0.0
    EXPECT_EQ (uber->getValue (tilt), 0.0);

    clearMarks (*uber);
    EXPECT_FALSE (uber->isChangedAny (0xffff));
    uber->setParameterFromHost (depth, 0.3f);
    // The host's mask 0xfffb from the table above has the bit of value 1 set and the bit of value
    // 4 clear, so these two queries differ.
    EXPECT_TRUE (uber->isChangedAny (1));
    EXPECT_FALSE (uber->isChangedAny (4));
}

TEST_F (UberParamManagerOperations, ANewSampleRateMarksTheRateDependentParametersOnce)
{
    // A small manager with two parameters; only freq is given a nonzero value in its last
    // constructor argument.
    auto manager = std::make_unique<ParamManager> (2, 1, 0);
    manager->addParameter (0, new Parameter ("freq", "Freq", "Hz", 20, 20000, 1000, 0, "", 0x8));
    manager->addParameter (1, new Parameter ("mix", "Mix", "%", 0, 100, 50, 0, "", 0));
    manager->commit();
    UberParamManager uber (manager.release(), configName);
    clearMarks (uber);

    // Setting a rate is expected to mark only freq. Setting the same rate again marks nothing.
    uber.setSampleRate (48000.0);
    EXPECT_TRUE (uber.getParamManager()[0]->isChanged (0xffff));
    EXPECT_FALSE (uber.getParamManager()[1]->isChanged (0xffff));

    clearMarks (uber);
    uber.setSampleRate (48000.0);
    EXPECT_FALSE (uber.isChangedAny (0xffff));
}

TEST_F (UberParamManagerOperations, AutomationAndGestureMovesAllocateNothing)
{
    auto uber = makeFacade();
    // The gesture is opened before the counter exists, so any allocation needed to start it falls
    // outside the count.
    uber->touchParameterFromUI (tilt);
    uber->changeParameterFromUI (tilt, 0.1f);

    // The loop covers changed and unchanged host writes, signal-path writes and in-gesture editor
    // writes. None of them may allocate.
    AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        const float v = (float) i / 100.0f;
        uber->setParameterFromHost (depth, v);
        uber->setParameterFromHost (depth, v); // unchanged
        uber->setParameterFromDSP (recover, v);
        uber->changeParameterFromUI (tilt, v); // inside the gesture: no step
    }
    EXPECT_EQ (counter.count(), 0u);
    uber->releaseParameterFromUI (tilt);
}
