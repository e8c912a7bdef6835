#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class UberParamManager;
class QuillonAudioProcessor;

/** The main panel's keyboard shortcuts: hold keys set a parameter while a key (or Shift or Alt)
    is held, toggle keys flip an on/off parameter, step keys move a parameter to its next or
    previous snap value. It also decides when the panel's keyboard-focus outline shows. The
    panel feeds it key events and one focus-tracking tick per timer period; the shortcut editor
    rewrites the bindings' codes and enabled flags and the switches. Works only while both
    references are set. Message thread only; allocates nothing after the bindings exist. */
class KX_ModifierKeyHandler
{
public:
    /** Pseudo key codes of the hold bindings polled from the modifier keys. */
    static constexpr int shiftCode = 0xf0001;
    static constexpr int altCode = 0xf0002;

    /** A hold binding. */
    struct KeyState
    {
        /** An upper-case ASCII letter, shiftCode or altCode; 0 means unassigned. */
        int keyCode = 0;
        int paramIndex = -1;
        /** The logical value the parameter takes while the key is held. */
        float heldValue = 0.0f;
        /** This key has set the parameter and owes a restore. */
        bool engaged = false;
        bool keyDown = false;
        /** The logical value to restore on release. */
        float savedValue = 0.0f;
        juce::String id;
        bool enabled = true;
    };

    struct ToggleKey
    {
        int keyCode = 0;
        int paramIndex = -1;
        /** The key has toggled and not been released yet. */
        bool held = false;
        juce::String id;
        bool enabled = true;
    };

    struct StepKey
    {
        int keyCode = 0;
        int paramIndex = -1;
        /** +1 or -1. */
        int direction = 1;
        juce::String id;
        bool enabled = true;
    };

    /** What the panel sees at one focus-tracking tick. */
    struct FocusInput
    {
        /** The mouse is over the editor, or a slider drag is under way. */
        bool pointer = false;
        /** A text field has the keyboard focus. */
        bool textFieldFocused = false;
        /** The panel, the editor or one of their children has the keyboard focus. */
        bool hasFocus = false;
        juce::ModifierKeys modifiers;
    };

    /** Restores every engaged hold key. */
    ~KX_ModifierKeyHandler();

    /** "Shift", "Alt", the upper-cased character for codes 1 to 127, "-" for anything else. */
    static juce::String keyCodeToDisplayString (int code);

    void setReferences (UberParamManager* manager, QuillonAudioProcessor* processor) noexcept;
    bool hasReferences() const noexcept { return paramManager != nullptr && processor != nullptr; }

    /** Replaces the bindings by the product's defaults, all enabled. Allocates. */
    void createDefaultBindings();

    /** A key press; returns whether it was consumed. Unbound upper-case letters are consumed
        too, so they do not reach the host. */
    bool keyPressed (const juce::KeyPress& key, bool textFieldFocused);
    /** A key release: letter hold keys and toggle keys whose key is no longer down are freed. */
    void keyReleased();
    /** One focus-tracking tick: engages or releases the Shift and Alt hold keys, releases
        letter hold keys whose key went up, and decides the outline. Returns true when the
        outline's visibility changed and the panel should repaint. */
    bool focusTrackingTick (const FocusInput& in);
    /** Restores every engaged hold key (when the references are set) and clears every
        engaged, key-down and held mark. */
    void releaseAll();

    /** Called with the parameter index after a step key changed a parameter. */
    std::function<void (int)> onStepKey;
    /** Whether a key is physically down; replaceable so tests can press keys. */
    std::function<bool (int)> isKeyDown = [] (int code) { return juce::KeyPress::isKeyCurrentlyDown (code); };

    bool shortcutsEnabled = false;
    bool keysNeedMouseOver = true;
    /** Recomputed every tick; what keyPressed tests for keysNeedMouseOver. */
    bool pointerFocus = false;
    std::vector<KeyState> holdKeys;
    std::vector<ToggleKey> toggleKeys;
    std::vector<StepKey> stepKeys;
    /** Whether the outline is on now. */
    bool focusShown = false;
    bool visualizeFocus = false;
    bool focusNeedsMouseOver = true;
    /** Set while the settings dialog or the shortcut editor is open. */
    bool dialogOpen = false;
    /** Set by the panel during a slider drag. */
    bool dragInProgress = false;

private:
    static bool matches (int bindingCode, int pressedCode) noexcept;
    static bool isModifierCode (int code) noexcept { return code == shiftCode || code == altCode; }
    bool isDown (int code) const;
    void setHeld (int index, float logicalValue);
    float currentValue (int index) const;
    /** The other engaged hold key on the same parameter, or null. */
    const KeyState* otherEngaged (const KeyState& key) const noexcept;
    void restore (KeyState& key);

    UberParamManager* paramManager = nullptr;
    QuillonAudioProcessor* processor = nullptr;
};
