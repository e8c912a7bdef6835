/*
 * Exercises the undo history: a fixed-size ring of steps split into an undo side and a redo side,
 * the merging of parameter edits by time and index, gesture dropping, copy steps, XML save and
 * load (including malformed and older state forms), and erasing a deleted preset from the history.
 * The History fixture owns an UndoInfo whose clock reads a field the test advances by hand, so
 * merge windows are exact rather than timing-dependent. roundTrip passes a history through
 * serialized text, and expectSameSteps compares every stored field of every step on both sides.
 * Each test builds its own instances, so no state is shared between tests.
 */
#include "params/UndoInfo.h"

#include <gtest/gtest.h>

namespace
{
// Parameter count given to every UndoInfo; on load, index 13 is kept and index 14 is dropped, so
// it bounds parameter indices.
constexpr int NUM_PARAMS = 14;

// A history whose clock the test moves by hand.
struct History
{
    // Fake clock in milliseconds, read by the lambda on every call; tests add to it between edits
    // to place them inside or outside a merge window.
    juce::uint32 t = 1000;
    // 256 is the ring size; the first test shows such a ring keeps at most 255 steps.
    UndoInfo undo{NUM_PARAMS, 256};

    History()
    {
        // The lambda reads t through the captured this pointer, so the History object is used in
        // place and never copied.
        undo.setClock ([this] { return t; });
    }

    // Peeks the newest undo step and applies it using a copy of itself as the inverse, so the redo
    // side receives the same data; returns the step that was undone and flags a failure if nothing
    // could be undone.
    UndoInfo::UndoEntry undoOnce()
    {
        UndoInfo::UndoEntry e, inverse;
        EXPECT_TRUE (undo.peekUndoEntry (e));
        inverse = e;
        undo.applyUndo (inverse);
        return e;
    }
};

std::unique_ptr<juce::XmlElement> roundTrip (const UndoInfo& from, UndoInfo& to)
{
    juce::XmlElement state ("Orvel");
    from.saveToXml (state);
    auto text = state.toString();
    auto parsed = juce::parseXML (text);
    to.loadFromXml (*parsed);
    return parsed;
}

void expectSameSteps (const UndoInfo& a, const UndoInfo& b)
{
    ASSERT_EQ (a.getUndoItemsCount(), b.getUndoItemsCount());
    ASSERT_EQ (a.getRedoItemsCount(), b.getRedoItemsCount());
    auto same = [] (const UndoInfo::UndoEntry& x, const UndoInfo::UndoEntry& y)
    {
        EXPECT_EQ (x.op, y.op);
        EXPECT_EQ (x.name, y.name);
        EXPECT_EQ (x.paramIndex, y.paramIndex);
        EXPECT_EQ (x.value, y.value);
        EXPECT_EQ (x.presetIndex, y.presetIndex);
        EXPECT_EQ (x.isB, y.isB);
        EXPECT_EQ (x.abLinked, y.abLinked);
        EXPECT_EQ (x.paramValues, y.paramValues);
        EXPECT_EQ (x.stringValues, y.stringValues);
        if (! x.values.empty() || ! y.values.empty())
        {
            EXPECT_EQ (x.values, y.values);
        }
    };
    for (int i = 0; i < a.getUndoItemsCount(); ++i)
        same (a.getUndoItem (i), b.getUndoItem (i));
    for (int i = 0; i < a.getRedoItemsCount(); ++i)
        same (a.getRedoItem (i), b.getRedoItem (i));
}
} // namespace

// 256 pushes into a ring of 256 keep 255: index 0 is the newest (preset 255), index 254 the oldest
// kept (preset 1), and preset 0 is evicted. Undoing everything then moves all 255 steps to the
// redo side.
TEST (UndoInfo, RingOf256KeepsTheNewest255Steps)
{
    History h;
    for (int i = 0; i < 256; ++i)
        h.undo.pushChangePreset (i);

    EXPECT_EQ (h.undo.getUndoItemsCount(), 255);
    EXPECT_EQ (h.undo.getUndoItem (0).presetIndex, 255);
    EXPECT_EQ (h.undo.getUndoItem (254).presetIndex, 1); // step 0 is gone

    int undone = 0;
    UndoInfo::UndoEntry inverse;
    // applyUndo returns false once no undo step remains, which ends the loop.
    while (h.undo.applyUndo (inverse))
        ++undone;
    EXPECT_EQ (undone, 255);
    EXPECT_FALSE (h.undo.canUndo());
    EXPECT_EQ (h.undo.getRedoItemsCount(), 255);
}

// A new step discards any redo steps; popUndoEntry removes only the newest undo step. On an empty
// history, pop does nothing, and touch and glue fail because there is no step to attach to.
TEST (UndoInfo, NewStepDropsRedoAndPopRemovesIt)
{
    History h;
    h.undo.pushChangePreset (1);
    h.undo.pushChangePreset (2);
    h.undoOnce();
    ASSERT_TRUE (h.undo.canRedo());

    // After one undo, the undo side holds preset 1 and the redo side holds preset 2; this push
    // makes two undo steps and empties the redo side.
    h.undo.pushSetAB (true);
    EXPECT_FALSE (h.undo.canRedo());
    EXPECT_EQ (h.undo.getUndoItemsCount(), 2);

    h.undo.popUndoEntry();
    EXPECT_EQ (h.undo.getUndoItemsCount(), 1);
    EXPECT_EQ (h.undo.getUndoItem (0).op, UndoInfo::UNDO_PRESET);

    UndoInfo empty (NUM_PARAMS, 256);
    empty.popUndoEntry();
    EXPECT_FALSE (empty.canUndo());
    EXPECT_FALSE (empty.touchUndoEntry());
    EXPECT_FALSE (empty.glueChangeParameter (0, 0.0f));
}

// applyUndo moves the newest step to the redo side but stores the caller's inverse there (0.75),
// and applyRedo moves it back storing its own inverse (0.25). With nothing left to redo, applyRedo
// returns false, and an out-of-range index reads the newest step.
TEST (UndoInfo, UndoAndRedoSwapTheStepWithItsInverse)
{
    History h;
    h.undo.pushChangeParameter (3, 0.25f);

    UndoInfo::UndoEntry inverse;
    inverse.op = UndoInfo::UNDO_PARAMETER;
    inverse.paramIndex = 3;
    inverse.value = 0.75f;
    ASSERT_TRUE (h.undo.applyUndo (inverse));
    EXPECT_EQ (h.undo.getRedoItem (0).value, 0.75f);

    inverse.value = 0.25f;
    ASSERT_TRUE (h.undo.applyRedo (inverse));
    EXPECT_EQ (h.undo.getUndoItem (0).value, 0.25f);
    EXPECT_FALSE (h.undo.applyRedo (inverse));
    EXPECT_EQ (h.undo.getUndoItem (-1).value, 0.25f); // out of range: the newest
}

// Each edit advances the clock by `after` and then records a change from `before`. The cases show
// that different parameters merge under 50 ms, while repeated edits of one parameter stay one step
// as long as each gap is under 1000 ms (100, 100, then 999). A 1000 ms pause splits the step, a
// merged step keeps absorbing its member parameters (500 ms later), and a preset step is never
// merged into.
TEST (UndoInfo, EditsMergeByTimeAndParameter)
{
    struct Edit
    {
        juce::uint32 after; // ms since the previous edit
        int index;
        float before;
    };
    struct Case
    {
        const char* what;
        std::vector<Edit> edits;
        int steps;
        int newestOp;
    };
    const std::vector<Case> cases = {
        {"two parameters within 49 ms merge", {{0, 2, 0.1f}, {49, 5, 0.6f}}, 1, UndoInfo::UNDO_PARAMETERS},
        {"50 ms apart stay apart", {{0, 2, 0.1f}, {50, 5, 0.6f}}, 2, UndoInfo::UNDO_PARAMETER},
        {"one parameter every 100 ms is one step",
         {{0, 2, 0.1f}, {100, 2, 0.2f}, {100, 2, 0.3f}, {999, 2, 0.4f}},
         1,
         UndoInfo::UNDO_PARAMETER},
        {"a pause over 999 ms starts a step", {{0, 2, 0.1f}, {1000, 2, 0.2f}}, 2, UndoInfo::UNDO_PARAMETER},
        {"a merged step is extended by its members",
         {{0, 2, 0.1f}, {10, 5, 0.6f}, {500, 5, 0.7f}},
         1,
         UndoInfo::UNDO_PARAMETERS},
        {"a preset step is never merged into", {{0, -1, 0.0f}, {1, 2, 0.1f}}, 2, UndoInfo::UNDO_PARAMETER},
    };

    for (const auto& c : cases)
    {
        History h;
        for (const auto& e : c.edits)
        {
            h.t += e.after;
            // A negative index stands for a preset change instead of a parameter edit.
            if (e.index < 0)
                h.undo.pushChangePreset (3);
            else
                h.undo.recordParameterChange (e.index, e.before, e.before + 0.5f);
        }
        EXPECT_EQ (h.undo.getUndoItemsCount(), c.steps) << c.what;
        EXPECT_EQ (h.undo.getUndoItem (0).op, c.newestOp) << c.what;
    }
}

// Parameter 5 at t=1000 (from 0.6), then parameter 2 at 1010, merge into a multi-parameter step
// holding {2: 0.1, 5: 0.6}. The second edit of 5 at 1020 leaves 0.6, the value from before the
// run, and the single-parameter fields read zero once the step holds several parameters.
TEST (UndoInfo, MergedStepKeepsTheValuesFromBeforeTheRun)
{
    History h;
    h.undo.recordParameterChange (5, 0.6f, 0.7f);
    h.t += 10;
    h.undo.recordParameterChange (2, 0.1f, 0.2f);
    h.t += 10;
    h.undo.recordParameterChange (5, 0.7f, 0.8f); // the older value of 5 stays

    const auto& step = h.undo.getUndoItem (0);
    ASSERT_EQ (step.op, UndoInfo::UNDO_PARAMETERS);
    EXPECT_EQ (step.paramValues, (std::map<int, float>{{2, 0.1f}, {5, 0.6f}}));
    EXPECT_EQ (step.paramIndex, 0);
    EXPECT_EQ (step.value, 0.0f);
}

// The clock starts 10 ms below the 32-bit limit and moves to 19 after the wrap, yet the two edits
// are 30 ms apart and must merge into one step.
TEST (UndoInfo, MergeAgeIsRightAcrossTheCounterWrap)
{
    History h;
    h.t = 0xffffffffu - 10;
    h.undo.recordParameterChange (1, 0.1f, 0.2f);
    h.t += 30; // wraps past zero
    h.undo.recordParameterChange (4, 0.3f, 0.4f);
    EXPECT_EQ (h.undo.getUndoItemsCount(), 1);
}

// A band step is pushed directly with the current clock as its timestamp. Parameter edits 20 ms
// later go into its paramValues, and a repeated index keeps the newest value (0.8), unlike a
// merged parameter step, which keeps the oldest.
TEST (UndoInfo, BandStepTakesTheNewValuesRightAfterIt)
{
    History h;
    UndoInfo::UndoEntry band;
    band.op = UndoInfo::UNDO_ADD_BAND;
    band.presetIndex = 2;
    band.timestamp = h.t;
    h.undo.pushUndoEntry (band);
    h.t += 20;
    h.undo.recordParameterChange (10201, 0.1f, 0.9f);
    h.undo.recordParameterChange (10201, 0.9f, 0.8f); // overwritten
    EXPECT_EQ (h.undo.getUndoItemsCount(), 1);
    EXPECT_EQ (h.undo.getUndoItem (0).paramValues, (std::map<int, float>{{10201, 0.8f}}));
}

// dropUnchangedGesture removes the newest step only when both the index and the value match what
// that step recorded (3 and 0.4). A different value or a different index leaves the step in place
// and returns false.
TEST (UndoInfo, GestureThatEndsWhereItBeganLeavesNoStep)
{
    History h;
    h.undo.pushChangeParameter (3, 0.4f); // touch
    EXPECT_FALSE (h.undo.dropUnchangedGesture (3, 0.5f));
    EXPECT_FALSE (h.undo.dropUnchangedGesture (2, 0.4f));
    EXPECT_EQ (h.undo.getUndoItemsCount(), 1);
    EXPECT_TRUE (h.undo.dropUnchangedGesture (3, 0.4f));
    EXPECT_FALSE (h.undo.canUndo());
}

// Gluing string values into the newest step keeps the existing value of "a" ("1") and adds the new
// key "b".
TEST (UndoInfo, StringGlueKeepsOlderValues)
{
    History h;
    h.undo.pushChangeStringParameter ("a", "1");
    ASSERT_TRUE (h.undo.glueChangeStringParameters ({{"a", "2"}, {"b", "3"}}));
    EXPECT_EQ (h.undo.getUndoItem (0).stringValues, (std::map<juce::String, juce::String>{{"a", "1"}, {"b", "3"}}));
}

// A linked copy (last argument true) records neither the values nor the strings. An unlinked copy
// stores the full array of NUM_PARAMS values.
TEST (UndoInfo, CopyStepsRecordValuesOnlyWhenUnlinked)
{
    History h;
    std::vector<double> v (NUM_PARAMS, 2.5);
    h.undo.pushCopyAB (v.data(), {{"s", "x"}}, true);
    EXPECT_TRUE (h.undo.getUndoItem (0).values.empty());
    EXPECT_TRUE (h.undo.getUndoItem (0).stringValues.empty());
    h.undo.pushCopyBA (v.data(), {{"s", "x"}}, false);
    EXPECT_EQ (h.undo.getUndoItem (0).values, v);
    EXPECT_EQ (h.undo.getUndoItem (0).op, UndoInfo::UNDO_COPY_BA);
}

// Builds one step of every kind: values with a 1/3 fraction to check double precision, a name with
// XML special characters, a glued multi-parameter step and an empty string step. Two steps are
// undone first, so both the undo and the redo sides hold data.
TEST (UndoInfo, XmlRoundTripsEveryKindAndTheCursor)
{
    History h;
    std::vector<double> values (NUM_PARAMS);
    for (int i = 0; i < NUM_PARAMS; ++i)
        values[(size_t) i] = 0.1 * i + 1.0 / 3.0;
    h.undo.pushChangeParameter (4, 0.3f);
    h.undo.pushChangePreset (7);
    h.undo.pushResetPreset ("Shiny", values.data(), {{"k", "v w"}});
    h.undo.pushSetAB (true);
    h.undo.pushCopyAB (values.data(), {}, false);
    h.undo.pushCopyBA (values.data(), {}, true);
    h.undo.pushRenamePreset ("My <preset> & \"more\"");
    h.undo.recordParameterChange (1, 0.125f, 0.5f);
    h.undo.glueChangeParameter (9, 0.75f);
    h.undo.pushChangeStringParameters ({});
    h.undoOnce();
    h.undoOnce();

    // Each pass reloads into a fresh instance and then undoes one more step, so every split
    // between undo and redo is saved and compared, down to the fully undone history.
    for (int undos = 0; undos <= 9; ++undos)
    {
        UndoInfo copy (NUM_PARAMS, 256);
        roundTrip (h.undo, copy);
        expectSameSteps (h.undo, copy);
        if (h.undo.canUndo())
            h.undoOnce();
    }
    ASSERT_FALSE (h.undo.canUndo()); // the fully undone history was among them
}

// With every step undone, the saved state carries no active="1" marker, yet reloading still places
// both steps on the redo side.
TEST (UndoInfo, FullyUndoneHistoryReloadsAsRedoSteps)
{
    History h;
    h.undo.pushChangePreset (1);
    h.undo.pushChangePreset (2);
    h.undoOnce();
    h.undoOnce();

    juce::XmlElement state ("Orvel");
    h.undo.saveToXml (state);
    EXPECT_FALSE (state.toString().contains ("active=\"1\""));

    UndoInfo copy (NUM_PARAMS, 256);
    copy.loadFromXml (state);
    EXPECT_EQ (copy.getUndoItemsCount(), 0);
    EXPECT_EQ (copy.getRedoItemsCount(), 2);
}

// States written without a count use an active="1" marker on the newest undo step; steps after it
// load as redo steps, and without a marker every step loads as an undo step. Three steps with the
// second marked give "2 1".
TEST (UndoInfo, StatesWithoutTheCountReadAsBefore)
{
    const char* const cases[][2] = {
        {"<Orvel><undo><ui op=\"2\" pi=\"1\"/><ui op=\"2\" pi=\"2\" active=\"1\"/><ui op=\"2\" "
         "pi=\"3\"/></undo></Orvel>",
         "2 1"},
        {"<Orvel><undo><ui op=\"2\" pi=\"1\"/><ui op=\"2\" pi=\"2\"/></undo></Orvel>", "2 0"},
    };
    for (const auto& c : cases)
    {
        UndoInfo u (NUM_PARAMS, 256);
        u.loadFromXml (*juce::parseXML (c[0]));
        EXPECT_EQ (juce::String (u.getUndoItemsCount()) + " " + juce::String (u.getRedoItemsCount()),
                   juce::String (c[1]))
            << c[0];
    }
}

// The second argument (34) bounds preset indices. Trace: n=2000000000 keeps the step but no pairs;
// n=3 keeps only (1, 0.5) because -7 and 99999 are dropped. Parameter steps at -3 and 14 and
// preset steps at 34 and -1 are skipped, index 13 and the unknown op 99 are kept, and the element
// not named ui is ignored, leaving 4 steps.
TEST (UndoInfo, BadCountsAndIndicesAreSkipped)
{
    const auto xml = juce::parseXML ("<Orvel><undo>"
                                     "<ui op=\"8\" n=\"2000000000\" p0=\"1\" v0=\"0.5\"/>"
                                     "<ui op=\"8\" n=\"3\" p0=\"1\" v0=\"0.5\" p1=\"-7\" v1=\"0.1\" p2=\"99999\" "
                                     "v2=\"0.2\"/>"
                                     "<ui op=\"1\" pi=\"-3\" nv=\"0.5\"/>"
                                     "<ui op=\"1\" pi=\"14\" nv=\"0.5\"/>"
                                     "<ui op=\"2\" pi=\"34\"/>"
                                     "<ui op=\"2\" pi=\"-1\"/>"
                                     "<ui op=\"1\" pi=\"13\" nv=\"0.5\"/>"
                                     "<ui op=\"99\"/>"
                                     "<other op=\"1\"/>"
                                     "</undo></Orvel>");
    UndoInfo u (NUM_PARAMS, 256);
    u.loadFromXml (*xml, 34);
    ASSERT_EQ (u.getUndoItemsCount(), 4);
    EXPECT_EQ (u.getUndoItem (3).paramValues.size(), 0u);
    EXPECT_EQ (u.getUndoItem (2).paramValues, (std::map<int, float>{{1, 0.5f}}));
    EXPECT_EQ (u.getUndoItem (1).paramIndex, 13);
    EXPECT_EQ (u.getUndoItem (0).op, 99);
}

// active_count="2" makes the two newest saved steps redo steps, and a step skipped on load still
// counts toward that split. Case 1 drops slot 77 from the undo side, giving 1 undo and 2 redo (3,
// 4). Case 2 drops it from the redo side, giving 2 undo and 1 redo. In case 3, both parameter
// steps have bad indices, leaving 0 undo and 2 redo.
TEST (UndoInfo, SkippedStepsLeaveTheSplitBetweenUndoAndRedoWhereItWas)
{
    // Slot 1 selected, then 2, 3 and 4; two of them undone. Slot 77 does not exist.
    struct Case
    {
        const char* steps;
        int undo;
        int redo;
        int newestUndoSlot;
        int nearestRedoSlot;
    };
    const Case cases[] = {
        {"<ui op=\"2\" pi=\"1\"/><ui op=\"2\" pi=\"77\"/><ui op=\"2\" pi=\"3\"/><ui op=\"2\" pi=\"4\"/>", 1, 2, 1, 3},
        {"<ui op=\"2\" pi=\"1\"/><ui op=\"2\" pi=\"2\"/><ui op=\"2\" pi=\"77\"/><ui op=\"2\" pi=\"4\"/>", 2, 1, 2, 4},
        {"<ui op=\"1\" pi=\"-3\"/><ui op=\"1\" pi=\"99\"/><ui op=\"2\" pi=\"3\"/><ui op=\"2\" pi=\"4\"/>", 0, 2, -1, 3},
    };
    for (const auto& c : cases)
    {
        const auto xml =
            juce::parseXML (juce::String ("<Orvel><undo active_count=\"2\">") + c.steps + "</undo></Orvel>");
        UndoInfo u (NUM_PARAMS, 256);
        u.loadFromXml (*xml, 34);
        ASSERT_EQ (u.getUndoItemsCount(), c.undo) << c.steps;
        EXPECT_EQ (u.getRedoItemsCount(), c.redo) << c.steps;
        if (c.undo > 0)
        {
            EXPECT_EQ (u.getUndoItem (0).presetIndex, c.newestUndoSlot) << c.steps;
        }
        EXPECT_EQ (u.getRedoItem (0).presetIndex, c.nearestRedoSlot) << c.steps;
    }

    // The older form marks the newest undo step; a skipped marked step keeps its place too.
    const auto marked = juce::parseXML ("<Orvel><undo><ui op=\"2\" pi=\"1\"/><ui op=\"2\" pi=\"77\" active=\"1\"/>"
                                        "<ui op=\"2\" pi=\"3\"/></undo></Orvel>");
    // The skipped step 77 still marks the split: slot 1 stays an undo step and slot 3 becomes a
    // redo step.
    UndoInfo u (NUM_PARAMS, 256);
    u.loadFromXml (*marked, 34);
    EXPECT_EQ (u.getUndoItemsCount(), 1);
    EXPECT_EQ (u.getRedoItemsCount(), 1);
}

// A state with no undo element leaves the history as it was. A saved history is appended as newer
// steps on top of the existing ones.
TEST (UndoInfo, LoadingAppendsAndIgnoresStatesWithoutHistory)
{
    History h;
    h.undo.pushChangePreset (1);
    h.undo.loadFromXml (juce::XmlElement ("Orvel"));
    EXPECT_EQ (h.undo.getUndoItemsCount(), 1);

    UndoInfo other (NUM_PARAMS, 256);
    other.pushSetAB (true);
    juce::XmlElement state ("Orvel");
    other.saveToXml (state);
    h.undo.loadFromXml (state);
    ASSERT_EQ (h.undo.getUndoItemsCount(), 2);
    EXPECT_EQ (h.undo.getUndoItem (0).op, UndoInfo::UNDO_SET_AB);
    EXPECT_EQ (h.undo.getUndoItem (1).op, UndoInfo::UNDO_PRESET);
}

// The source holds 100 undo and 100 redo steps. The target already has 200 steps, so appending 200
// more overflows the 255-step ring: the oldest steps drop, the 100 redo steps stay, and 255 - 100
// = 155 undo steps remain.
TEST (UndoInfo, ReloadIntoAFullRingKeepsTheCursorInRange)
{
    History h;
    for (int i = 0; i < 200; ++i)
        h.undo.pushChangePreset (i % 30);
    for (int i = 0; i < 100; ++i)
        h.undoOnce();

    History target;
    for (int i = 0; i < 200; ++i)
        target.undo.pushChangePreset (1);
    roundTrip (h.undo, target.undo);
    EXPECT_EQ (target.undo.getRedoItemsCount(), 100);
    EXPECT_EQ (target.undo.getUndoItemsCount(), 155);
}

// erradicatePresetFromHistory removes the steps tied to the given preset and returns the preset to
// select, or 0 on an empty history. In the second case, every step goes and 3 is returned. In the
// third case, steps back to the first selection of 20 and the redo side are removed, while the
// earlier edit and A/B step survive.
TEST (UndoInfo, ErasingADeletedPreset)
{
    {
        History h;
        EXPECT_EQ (h.undo.erradicatePresetFromHistory (20), 0);
        EXPECT_FALSE (h.undo.canUndo());
    }
    {
        // p = 20 was selected while 3 was current, then two edits.
        History h;
        h.undo.pushChangePreset (3);
        h.undo.pushChangeParameter (1, 0.1f);
        h.t += 2000;
        h.undo.pushChangeParameter (2, 0.2f);
        EXPECT_EQ (h.undo.erradicatePresetFromHistory (20), 3);
        EXPECT_FALSE (h.undo.canUndo());
        EXPECT_FALSE (h.undo.canRedo());
    }
    {
        // Edits made on 5, then 20 selected, edited, then 5 again, 20 again; older steps survive.
        History h;
        h.undo.pushSetAB (true);
        h.undo.pushChangeParameter (1, 0.1f); // on slot 5
        h.undo.pushChangePreset (5);          // select 20
        h.undo.pushChangeParameter (2, 0.2f); // on 20
        h.undo.pushChangePreset (20);         // select 5
        h.undo.pushChangePreset (5);          // select 20
        // Undone right away so that the history has a redo step to be cleared.
        h.undo.pushChangePreset (0);          // placeholder redo step
        h.undoOnce();
        const int select = h.undo.erradicatePresetFromHistory (20);
        EXPECT_EQ (select, 5);
        EXPECT_FALSE (h.undo.canRedo());
        ASSERT_EQ (h.undo.getUndoItemsCount(), 2);
        EXPECT_EQ (h.undo.getUndoItem (0).op, UndoInfo::UNDO_PARAMETER);
        EXPECT_EQ (h.undo.getUndoItem (1).op, UndoInfo::UNDO_SET_AB);
    }
}
