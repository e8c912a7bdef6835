/*
 * Runs the main panel's keyboard shortcuts against the parameter manager. Key presses drive the
 * hold, toggle and step bindings. Releases clear their key-down marks, and the periodic tick polls
 * Shift and Alt, restores released letter holds and decides the outline. A hold key saves the
 * parameter's logical value when it engages and writes it back when it lets go. When Shift and Alt
 * hold the same parameter, otherEngaged passes the saved value between them. keyPressed, the tick
 * and restore touch parameters only once both references are set.
 */
#include "panel/KX_ModifierKeyHandler.h"

#include "dsp/KXP.h"
#include "params/Parameter.h"
#include "params/UberParamManager.h"
#include "processor/QuillonAudioProcessor.h"

#include <cctype>

namespace
{
// Steps and snap comparisons ignore differences below this (logical units).
constexpr double snapTolerance = 0.001;
// Increments below this count as absent and become one logical unit.
constexpr float minimumIncrement = 0.001f;

bool isUpperCaseLetter (int code) noexcept
{
    return code >= 'A' && code <= 'Z';
}
} // namespace

KX_ModifierKeyHandler::~KX_ModifierKeyHandler()
{
    releaseAll();
}

juce::String KX_ModifierKeyHandler::keyCodeToDisplayString (int code)
{
    if (code == shiftCode)
        return "Shift";
    if (code == altCode)
        return "Alt";
    // Codes 1 to 127 are shown as upper-cased ASCII, so 113 ('q') shows as "Q".
    if (code >= 1 && code <= 127)
        return juce::String::charToString ((juce::juce_wchar) std::toupper (code));
    return "-";
}

void KX_ModifierKeyHandler::setReferences (UberParamManager* manager, QuillonAudioProcessor* p) noexcept
{
    paramManager = manager;
    processor = p;
}

void KX_ModifierKeyHandler::createDefaultBindings()
{
    // Both modifier holds drive the same parameter with held values 1 and 2, so they can overlap;
    // the tick resolves this through otherEngaged.
    holdKeys = {{shiftCode, KXP.focus_listen, 1.0f, false, false, 0.0f, "focus_lf", true},
                {altCode, KXP.focus_listen, 2.0f, false, false, 0.0f, "focus_hf", true}};
    toggleKeys = {{'D', KXP.delta, false, "delta", true}, {'E', KXP.active, false, "active", true}};
    stepKeys = {{'W', KXP.depth, 1, "depth_up", true},         {'Q', KXP.depth, -1, "depth_down", true},
                {'S', KXP.crossover, 1, "crossover_up", true}, {'A', KXP.crossover, -1, "crossover_down", true},
                {'X', KXP.tilt, 1, "tilt_up", true},           {'Y', KXP.tilt, -1, "tilt_down", true},
                {'T', KXP.recover, 1, "recover_up", true},     {'R', KXP.recover, -1, "recover_down", true},
                {'B', KXP.output, 1, "output_up", true},       {'V', KXP.output, -1, "output_down", true}};
}

// Bindings are stored upper-case, and a press matches either that code or its lower-case form:
// binding 87 ('W') accepts 87 or 119. Code 0 never matches, so unassigned bindings stay idle.
bool KX_ModifierKeyHandler::matches (int bindingCode, int pressedCode) noexcept
{
    if (bindingCode == 0)
        return false;
    return bindingCode == pressedCode ||
           (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) bindingCode) == pressedCode;
}

bool KX_ModifierKeyHandler::isDown (int code) const
{
    if (isKeyDown == nullptr)
        return false;
    // Asks about the code and its lower-case form; without a query function every key counts as
    // up.
    const auto lower = (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);
    return isKeyDown (code) || (lower != code && isKeyDown (lower));
}

float KX_ModifierKeyHandler::currentValue (int index) const
{
    return (float) paramManager->getParamManager()[index]->getValue();
}

// Converts the logical value to normalized and writes it through the manager's
// setParameterFromHost path.
void KX_ModifierKeyHandler::setHeld (int index, float logicalValue)
{
    auto* p = paramManager->getParamManager()[index];
    paramManager->setParameterFromHost (index, p->logicalToNormalized (logicalValue));
}

const KX_ModifierKeyHandler::KeyState* KX_ModifierKeyHandler::otherEngaged (const KeyState& key) const noexcept
{
    for (const auto& other : holdKeys)
        if (&other != &key && other.engaged && other.paramIndex == key.paramIndex)
            return &other;
    return nullptr;
}

void KX_ModifierKeyHandler::restore (KeyState& key)
{
    if (hasReferences())
        setHeld (key.paramIndex, key.savedValue);
    key.engaged = false;
}

bool KX_ModifierKeyHandler::keyPressed (const juce::KeyPress& key, bool textFieldFocused)
{
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown() || textFieldFocused || ! shortcutsEnabled)
        return false;
    if (keysNeedMouseOver && ! pointerFocus)
        return false;
    if (! hasReferences())
        return false;

    const int code = key.getKeyCode();

    for (auto& hold : holdKeys)
    {
        // Shift and Alt holds are skipped here because the tick polls them.
        if (! hold.enabled || isModifierCode (hold.keyCode) || ! matches (hold.keyCode, code))
            continue;
        // Auto-repeat, or a second press before the release: the key already acts.
        if (hold.keyDown)
            return true;
        hold.keyDown = true;
        if (hold.engaged)
            return true;
        // Values below 0.5 count as off.
        hold.savedValue = currentValue (hold.paramIndex);
        // Only a parameter that is off is switched; otherwise the key just owes the restore.
        if (hold.savedValue < 0.5f)
            setHeld (hold.paramIndex, hold.heldValue);
        hold.engaged = true;
        return true;
    }

    for (auto& toggle : toggleKeys)
    {
        if (! toggle.enabled || ! matches (toggle.keyCode, code))
            continue;
        if (toggle.held)
            return true;
        toggle.held = true;
        // A value above 0.5 flips to 0, anything else to 1. The held mark blocks auto-repeat until
        // keyReleased sees the key up.
        const auto v = paramManager->getValue (toggle.paramIndex);
        setHeld (toggle.paramIndex, v > 0.5 ? 0.0f : 1.0f);
        return true;
    }

    for (auto& step : stepKeys)
    {
        if (! step.enabled || ! matches (step.keyCode, code))
            continue;
        auto* p = paramManager->getParamManager()[step.paramIndex];
        if (p == nullptr || p->isReadOnly())
            return true;

        auto v = (float) paramManager->getValue (step.paramIndex);
        if (p->snapValues.isEmpty())
        {
            // Without snap values the step is the increment: increment 0.5 from 3.0 downward gives
            // 2.5.
            auto increment = p->getIncrement (true);
            if (increment < minimumIncrement)
                increment = 1.0f;
            v += increment * (float) step.direction;
        }
        else if (step.direction > 0)
        {
            // With snaps {0, 6, 12} and v = 6.0005, stepping up skips 6, which is within
            // tolerance, and lands on 12. Stepping down scans backward and lands on 0. If no snap
            // qualifies, v is unchanged.
            for (const auto s : p->snapValues)
                if (s > v + snapTolerance)
                {
                    v = (float) s;
                    break;
                }
        }
        else
        {
            for (int i = p->snapValues.size(); --i >= 0;)
                if (p->snapValues.getUnchecked (i) < v - snapTolerance)
                {
                    v = (float) p->snapValues.getUnchecked (i);
                    break;
                }
        }
        // Clamps the result into the parameter's range.
        v = v < (float) p->getMinValue() ? (float) p->getMinValue() : juce::jmin (v, (float) p->getMaxValue());

        processor->setParameterNotifyingHost (step.paramIndex, p->logicalToNormalized (v));
        if (onStepKey)
            onStepKey (step.paramIndex);
        return true;
    }

    // Unbound upper-case codes are still consumed; anything else passes on.
    return isUpperCaseLetter (code);
}

void KX_ModifierKeyHandler::keyReleased()
{
    if (! shortcutsEnabled)
        return;
    // Only letter holds are freed here; the tick handles the modifier holds.
    for (auto& hold : holdKeys)
        if (isUpperCaseLetter (hold.keyCode) && hold.keyDown && ! isDown (hold.keyCode))
            hold.keyDown = false;
    for (auto& toggle : toggleKeys)
        if (toggle.held && ! isDown (toggle.keyCode))
            toggle.held = false;
}

bool KX_ModifierKeyHandler::focusTrackingTick (const FocusInput& in)
{
    if (hasReferences())
    {
        pointerFocus = in.pointer;
        // Modifier holds act only while the pointer is over the editor or dragging, no text field
        // has focus, and shortcuts are on.
        if (in.pointer && ! in.textFieldFocused && shortcutsEnabled)
        {
            for (auto& hold : holdKeys)
            {
                if (! isModifierCode (hold.keyCode))
                    continue;
                // A binding switched off while held lets go like a released key.
                const bool down =
                    hold.enabled && (hold.keyCode == shiftCode ? in.modifiers.isShiftDown() : in.modifiers.isAltDown());
                if (down && ! hold.engaged)
                {
                    const auto* other = otherEngaged (hold);
                    // If the other modifier already holds this parameter, the parameter now
                    // carries that key's held value. The original value therefore comes from that
                    // key's savedValue.
                    hold.savedValue = other != nullptr ? other->savedValue : currentValue (hold.paramIndex);
                    setHeld (hold.paramIndex, hold.heldValue);
                    hold.engaged = hold.keyDown = true;
                }
                else if (! down && hold.engaged)
                {
                    // With Shift then Alt held, the value is 2. Releasing Alt sets 1, Shift's held
                    // value, and releasing Shift afterwards restores the original.
                    if (const auto* other = otherEngaged (hold))
                        setHeld (hold.paramIndex, other->heldValue);
                    else
                        setHeld (hold.paramIndex, hold.savedValue);
                    hold.engaged = hold.keyDown = false;
                }
            }
        }
        else
        {
            // When the conditions fail, engaged modifier holds restore at once.
            for (auto& hold : holdKeys)
                if (isModifierCode (hold.keyCode) && hold.engaged)
                {
                    restore (hold);
                    hold.keyDown = false;
                }
        }

        // keyReleased only clears keyDown; the letter hold's restore happens here on the next
        // tick.
        for (auto& hold : holdKeys)
            if (! isModifierCode (hold.keyCode) && hold.engaged && ! hold.keyDown)
                restore (hold);
    }

    bool want = false;
    if (shortcutsEnabled)
        want = (dialogOpen && visualizeFocus) || (in.hasFocus && (in.pointer || ! focusNeedsMouseOver));
    if (want == focusShown)
        return false;
    focusShown = want;
    // focusShown is always updated, but a repaint is requested only when the outline is
    // visualized.
    return visualizeFocus;
}

void KX_ModifierKeyHandler::releaseAll()
{
    for (auto& hold : holdKeys)
    {
        if (hold.engaged)
            restore (hold);
        hold.engaged = hold.keyDown = false;
    }
    for (auto& toggle : toggleKeys)
        toggle.held = false;
}
