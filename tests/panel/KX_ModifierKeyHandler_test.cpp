/*
 * Tests KX_ModifierKeyHandler against a real OrvelProcessor: letter keys step a parameter to its
 * neighbouring snap value or flip a switch, held modifiers or a held letter switch focus_listen
 * for as long as they are held and then restore it, and a focus outline follows pointer, focus and
 * switches. The Shortcuts fixture fakes the keyboard: press adds the code to down and calls
 * keyPressed, release removes it and calls keyReleased, and isKeyDown answers from that set.
 * focusTrackingTick carries pointer, text-field focus, window focus and modifiers, and held
 * modifiers are acted on there. Values go in through the parameter store in logical units, as a
 * host would set them.
 */
#include "panel/KX_ModifierKeyHandler.h"

#include "../processor/ProcessorFixture.h"
#include "params/Parameter.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvel::test;

namespace
{
/** A handler wired to a real processor with the default bindings, shortcuts on and the
    pointer over the editor; keys count as down only while the test holds them. */
struct Shortcuts : SettingsFolderTest
{
    Shortcuts()
    {
        // Without the store and the processor the handler acts on nothing, as
        // WithoutReferencesNothingActs shows.
        handler.setReferences (&store(), &processor);
        handler.createDefaultBindings();
        handler.shortcutsEnabled = true;
        // The handler asks this hook whether a key is still down; answering from the set that
        // press and release maintain lets auto-repeat and release be staged exactly.
        handler.isKeyDown = [this] (int code) { return down.count (code) > 0; };
        handler.onStepKey = [this] (int index) { stepped.push_back (index); };
        // One tick first reports the pointer over the editor, since keys do not act with the
        // pointer outside while keysNeedMouseOver holds.
        tick ({});
    }

    UberParamManager& store() { return processor.getUberParamManager(); }
    Parameter& param (int index) { return *processor.getParamManager()[index]; }
    double value (int index) { return param (index).getValue(); }
    void set (int index, double logical)
    {
        // Takes a logical value and hands the store its normalised form.
        store().setParameterFromHost (index, param (index).logicalToNormalized (logical));
    }

    bool press (int code, juce::ModifierKeys mods = {}, bool textField = false)
    {
        down.insert (code);
        return handler.keyPressed (juce::KeyPress (code, mods, 0), textField);
    }
    void release (int code)
    {
        down.erase (code);
        handler.keyReleased();
    }

    /** One tick with the pointer over the editor unless told otherwise. */
    bool tick (juce::ModifierKeys mods, bool pointer = true, bool textField = false, bool hasFocus = true)
    {
        // The tick's fields are pointer over the editor, text-field focus, window focus and
        // modifiers; its result says whether the focus outline needs a repaint.
        return handler.focusTrackingTick ({pointer, textField, hasFocus, mods});
    }

    OrvelProcessor processor;
    KX_ModifierKeyHandler handler;
    std::set<int> down;
    std::vector<int> stepped;
};

const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};
const juce::ModifierKeys alt{juce::ModifierKeys::altModifier};
const juce::ModifierKeys shiftAlt{juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier};
const juce::ModifierKeys ctrl{juce::ModifierKeys::ctrlModifier};
} // namespace

TEST_F (Shortcuts, StepKeysMoveTheirParameterToTheNeighbouringSnapValue)
{
    struct Case
    {
        char key;
        int index;
        double from, to;
    };
    // Every step key of the default table, from a value between snap values and from one on them.
    const Case cases[] = {
        {'X', KXP.tilt, 0.0, 2.0},        {'Y', KXP.tilt, 0.0, -2.0},       {'X', KXP.tilt, 3.0, 4.0},
        {'S', KXP.crossover, 4000, 5000}, {'A', KXP.crossover, 4000, 3000}, {'T', KXP.recover, 100, 110},
        {'R', KXP.recover, 100, 90},      {'R', KXP.recover, 80, 75},       {'B', KXP.output, 0.0, 0.3},
        {'V', KXP.output, 0.0, -0.3},     {'B', KXP.output, 6.0, 6.0},      {'V', KXP.output, -6.0, -6.0},
        {'W', KXP.depth, 0.0, 1.0},       {'Q', KXP.depth, 5.0, 4.0},       {'Q', KXP.depth, 0.0, 0.0},
        {'W', KXP.depth, 10.0, 10.0},
    };
    // Between snap values a step reaches the nearer next one, 3 to 4 on tilt and 80 to 75 on
    // recover; at the ends output stays at 6 or -6 and depth at 0 or 10, yet stepped must still
    // hold the index, so the step callback fires even when the value cannot move.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::charToString (c.key) + " from " + juce::String (c.from));
        set (c.index, c.from);
        stepped.clear();
        EXPECT_TRUE (press (c.key));
        release (c.key);
        EXPECT_NEAR (value (c.index), c.to, 1e-3);
        EXPECT_EQ (stepped, std::vector<int>{c.index});
    }
}

TEST_F (Shortcuts, StepKeyOnOwnSnapValuesAndItsHostGesture)
{
    // Own snap values replace the default spacing: from 100 the keys reach 200 or 0, and at 0 or
    // 200 they stay put.
    param (KXP.recover).setSnapValues ("0,100,200");
    struct Case
    {
        char key;
        double from, to;
    };
    for (const auto& c : {Case{'T', 100, 200}, Case{'R', 100, 0}, Case{'T', 200, 200}, Case{'R', 0, 0}})
    {
        set (KXP.recover, c.from);
        press (c.key);
        release (c.key);
        EXPECT_DOUBLE_EQ (value (KXP.recover), c.to) << c.key << " from " << c.from;
    }

    set (KXP.recover, 100);
    HostListener host;
    auto* wrapper = processor.getParameters()[KXP.recover];
    wrapper->addListener (&host);
    // A single press, before any release, must already give the host one whole gesture: begin, one
    // value change and end, in that order.
    press ('T');
    wrapper->removeListener (&host);
    ASSERT_EQ (host.events.size(), 3);
    EXPECT_EQ (host.events[0], "begin");
    EXPECT_TRUE (host.events[1].startsWith ("value"));
    EXPECT_EQ (host.events[2], "end");
}

TEST_F (Shortcuts, StepKeyOfAMissingParameterIsConsumedAndChangesNothing)
{
    // Index 999 names no parameter of the processor.
    handler.stepKeys = {{'S', 999, 1, "crossover_up", true}};
    set (KXP.crossover, 4000);
    EXPECT_TRUE (press ('S'));
    EXPECT_NEAR (value (KXP.crossover), 4000, 1e-3);
    EXPECT_TRUE (stepped.empty());
}

TEST_F (Shortcuts, ToggleKeysFlipOncePerPress)
{
    for (const auto& [key, index] : {std::pair{'E', KXP.active}, std::pair{'D', KXP.delta}})
    {
        const double start = value (index);
        EXPECT_TRUE (press (key));
        EXPECT_DOUBLE_EQ (value (index), 1.0 - start);
        // Auto-repeat while the key stays down: consumed, no second flip.
        EXPECT_TRUE (press (key));
        EXPECT_DOUBLE_EQ (value (index), 1.0 - start);
        release (key);
        press (key);
        EXPECT_DOUBLE_EQ (value (index), start);
        release (key);
    }
}

TEST_F (Shortcuts, WhichKeysAreConsumed)
{
    struct Case
    {
        const char* what;
        int code;
        juce::ModifierKeys mods;
        bool consumed;
        double crossoverAfter;
    };
    const Case cases[] = {
        {"S", 'S', {}, true, 5000},
        {"lower-case s", 's', {}, true, 5000},
        {"Shift+S", 'S', shift, true, 5000},
        {"Ctrl+S", 'S', ctrl, false, 4000},
        {"Alt+S", 'S', alt, false, 4000},
        {"unbound letter", 'Z', {}, true, 4000},
        {"unbound digit", '5', {}, false, 4000},
        {"return", juce::KeyPress::returnKey, {}, false, 4000},
    };
    // Letters match in either case and with Shift, while Ctrl or Alt leave the key unconsumed and
    // inactive; an unbound letter is swallowed without effect, and digits and Return are not
    // consumed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (KXP.crossover, 4000);
        EXPECT_EQ (press (c.code, c.mods), c.consumed);
        release (c.code);
        EXPECT_NEAR (value (KXP.crossover), c.crossoverAfter, 1e-3);
    }
}

TEST_F (Shortcuts, NothingIsConsumedWhileKeysMustNotAct)
{
    set (KXP.crossover, 4000);
    EXPECT_FALSE (press ('S', {}, true)) << "a text field has the focus";
    release ('S');

    tick ({}, false);
    EXPECT_FALSE (press ('S')) << "pointer outside the editor";
    release ('S');
    // With keysNeedMouseOver off, the pointer outside no longer blocks the key, and S moves
    // crossover from 4000 to 5000, the value checked at the end.
    handler.keysNeedMouseOver = false;
    EXPECT_TRUE (press ('S')) << "keys act without the pointer";
    release ('S');
    handler.keysNeedMouseOver = true;

    handler.shortcutsEnabled = false;
    tick ({});
    // With shortcuts off no key is consumed and crossover keeps the 5000 from the one press that
    // acted.
    EXPECT_FALSE (press ('S'));
    EXPECT_FALSE (press ('Z')) << "not even an unbound letter";
    EXPECT_NEAR (value (KXP.crossover), 5000, 1e-3);
}

TEST_F (Shortcuts, DisabledOrUnassignedBindingsNeverMatch)
{
    set (KXP.crossover, 4000);
    handler.stepKeys[2].enabled = false; // crossover_up, S
    EXPECT_TRUE (press ('S')) << "an unbound letter is still swallowed";
    release ('S');
    // A key code of 0 counts as unassigned, so pressing code 0 leaves crossover at 4000.
    handler.stepKeys[2] = {0, KXP.crossover, 1, "crossover_up", true};
    press (0);
    EXPECT_NEAR (value (KXP.crossover), 4000, 1e-3);

    // A rebound key acts instead.
    handler.stepKeys[2].keyCode = 'K';
    press ('K');
    EXPECT_NEAR (value (KXP.crossover), 5000, 1e-3);
}

TEST_F (Shortcuts, ShiftSolosLowAltHighAndReleasingReturnsStepByStep)
{
    struct Step
    {
        juce::ModifierKeys mods;
        double focus;
    };
    for (double before : {0.0, 2.0})
    {
        SCOPED_TRACE (before);
        set (KXP.focus_listen, before);
        // The newest modifier decides: Shift gives 1, adding Alt gives 2, dropping Alt returns to
        // 1, and with nothing held the value from before comes back, 0 or 2; starting from Alt the
        // same rule runs the other way.
        for (const auto& s : {Step{shift, 1}, Step{shiftAlt, 2}, Step{shift, 1}, Step{{}, before}, Step{alt, 2},
                              Step{shiftAlt, 1}, Step{alt, 2}, Step{{}, before}})
        {
            tick (s.mods);
            EXPECT_DOUBLE_EQ (value (KXP.focus_listen), s.focus);
        }
    }
}

TEST_F (Shortcuts, HeldShiftLetsGoWhenKeysStopActing)
{
    struct Case
    {
        const char* what;
        std::function<void (Shortcuts&)> interrupt;
    };
    const Case cases[] = {
        {"pointer leaves the editor", [] (Shortcuts& t) { t.tick (shift, false); }},
        {"a text field takes focus", [] (Shortcuts& t) { t.tick (shift, true, true); }},
        {"shortcuts switched off",
         [] (Shortcuts& t)
         {
             t.handler.shortcutsEnabled = false;
             t.tick (shift);
         }},
        {"binding disabled",
         [] (Shortcuts& t)
         {
             t.handler.holdKeys[0].enabled = false;
             t.tick (shift);
         }},
        {"all released", [] (Shortcuts& t) { t.handler.releaseAll(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case first restores the default bindings and switches shortcuts back on, because
        // earlier cases turned one or the other off.
        handler.createDefaultBindings();
        handler.shortcutsEnabled = true;
        set (KXP.focus_listen, 0);
        tick (shift);
        ASSERT_DOUBLE_EQ (value (KXP.focus_listen), 1);
        c.interrupt (*this);
        EXPECT_DOUBLE_EQ (value (KXP.focus_listen), 0);
        EXPECT_FALSE (handler.holdKeys[0].engaged);
    }
}

TEST_F (Shortcuts, DestroyingTheHandlerRestoresAHeldShift)
{
    set (KXP.focus_listen, 0);
    {
        // A second handler on the same processor; leaving the block destroys it with Shift still
        // engaged.
        KX_ModifierKeyHandler other;
        other.setReferences (&store(), &processor);
        other.createDefaultBindings();
        other.shortcutsEnabled = true;
        other.focusTrackingTick ({true, false, true, shift});
        ASSERT_DOUBLE_EQ (value (KXP.focus_listen), 1);
    }
    EXPECT_DOUBLE_EQ (value (KXP.focus_listen), 0);
}

TEST_F (Shortcuts, LetterHoldKeySwitchesOnlyWhatIsOffAndRestoresAfterRelease)
{
    handler.holdKeys[0].keyCode = 'L'; // focus_lf, held value 1
    for (double before : {0.0, 2.0})
    {
        SCOPED_TRACE (before);
        // A letter hold sets focus_listen to 1 only when it is below 0.5: from 0 it becomes 1,
        // from 2 it stays at 2.
        set (KXP.focus_listen, before);
        EXPECT_TRUE (press ('L'));
        EXPECT_DOUBLE_EQ (value (KXP.focus_listen), before < 0.5 ? 1.0 : before);
        EXPECT_TRUE (press ('L')) << "auto-repeat";
        tick ({});
        EXPECT_TRUE (handler.holdKeys[0].engaged) << "still held";
        // A change made during the hold is dropped: after the release and a tick the value from
        // before returns.
        set (KXP.focus_listen, 1);
        release ('L');
        tick ({});
        EXPECT_DOUBLE_EQ (value (KXP.focus_listen), before);
        EXPECT_FALSE (handler.holdKeys[0].engaged);
    }
}

TEST_F (Shortcuts, WithoutReferencesNothingActs)
{
    KX_ModifierKeyHandler loose;
    loose.createDefaultBindings();
    loose.shortcutsEnabled = true;
    // keysNeedMouseOver is off, so the pointer cannot be the reason nothing acts.
    loose.keysNeedMouseOver = false;
    set (KXP.focus_listen, 0);
    EXPECT_FALSE (loose.keyPressed (juce::KeyPress ('S'), false));
    loose.focusTrackingTick ({true, false, true, shift});
    EXPECT_FALSE (loose.holdKeys[0].engaged);
    EXPECT_DOUBLE_EQ (value (KXP.focus_listen), 0);
}

TEST_F (Shortcuts, FocusOutlineFollowsTheSwitchesFocusAndPointer)
{
    struct Case
    {
        bool enabled, dialogOpen, visualize, needsMouse, hasFocus, pointer;
        bool shown;
    };
    // With shortcuts off the outline never shows; an open dialog shows it without focus or
    // pointer; otherwise window focus is needed, and the pointer as well when focusNeedsMouseOver
    // is set. visualizeFocus does not decide focusShown, only whether the change asks for a
    // repaint.
    const Case cases[] = {
        {false, true, true, false, true, true, false},  {true, true, true, true, false, false, true},
        {true, true, false, false, true, true, true},   {true, false, true, true, true, true, true},
        {true, false, true, true, true, false, false},  {true, false, true, false, true, false, true},
        {true, false, true, false, false, true, false},
    };
    int i = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (i++);
        // Reset so each case starts from a hidden outline and its first tick is a change.
        handler.focusShown = false;
        handler.shortcutsEnabled = c.enabled;
        handler.dialogOpen = c.dialogOpen;
        handler.visualizeFocus = c.visualize;
        handler.focusNeedsMouseOver = c.needsMouse;
        const bool repaint = tick ({}, c.pointer, false, c.hasFocus);
        EXPECT_EQ (handler.focusShown, c.shown);
        // Only a change of a visualised outline needs a repaint.
        EXPECT_EQ (repaint, c.shown && c.visualize);
        // A second identical tick changes nothing and asks for no repaint.
        EXPECT_FALSE (tick ({}, c.pointer, false, c.hasFocus));
    }
}

TEST (KeyCodeDisplay, NamesModifiersCharactersAndNothing)
{
    struct Case
    {
        int code;
        const char* text;
    };
    // Letters are shown upper-case and digits as they are; 0, negative codes and 128 all show as a
    // dash.
    for (const auto& c : {Case{KX_ModifierKeyHandler::shiftCode, "Shift"}, Case{KX_ModifierKeyHandler::altCode, "Alt"},
                          Case{'e', "E"}, Case{'Q', "Q"}, Case{'5', "5"}, Case{0, "-"}, Case{-3, "-"}, Case{128, "-"}})
        EXPECT_EQ (KX_ModifierKeyHandler::keyCodeToDisplayString (c.code), c.text) << c.code;
}
