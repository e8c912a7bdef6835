#pragma once

#include "panel/KX_LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class UberParamManager;
class KX_ModifierKeyHandler;
class KX_Slider;

/** The keyboard-shortcut editor: one row per function with one or two key slots and a check
    box, and the switches "Enable", "Show Focus" and "Mouse Focus". A left click on a slot
    captures the next key (Shift or Alt alone are polled, since no key press arrives for them);
    a right click offers "Reset to Default" and "Clear". Every change is stored at once in the
    settings section "shortcuts" and reported through onChange, whose owner pushes the
    bindings into the main panel. Key codes: 0 none, 0xf0001 Shift, 0xf0002 Alt, else a
    juce::KeyPress key code. Message thread only. */
class KX_ShortcutOverlay : public juce::Component, public juce::KeyListener, public juce::Timer
{
public:
    struct SlotDef
    {
        juce::String key;
        int defaultCode = 0;
        int code = 0;
    };

    struct RowDef
    {
        juce::String label;
        std::vector<SlotDef> slots;
        bool enabled = true;
        /** The first slot's key + "_enabled"; empty for a row without slots. */
        juce::String enabledKey;
    };

    KX_ShortcutOverlay();
    ~KX_ShortcutOverlay() override;

    /** Appends a row of (settings key, default code) slots; reads stored codes when the store
        is set. Allocates. */
    void addRow (const juce::String& label, std::initializer_list<std::pair<juce::String, int>> slots);
    /** Re-reads every code, row switch and global switch from the store; a slot missing from
        the settings returns to its default. Neither repaints nor notifies. */
    void loadAll();
    /** Stores every slot code and row switch (not the three global switches); the first
        failure says why a value could not be stored. */
    juce::Result saveAll();
    /** Gives code to the slot being captured, after taking it away from every other slot when
        it is a key; ends the capture, stores, notifies and repaints. */
    void assignKey (int code);

    /** Pushes the codes and row switches into the panel's bindings, the global switches into
        its key handler, and the Shift marker into every value box of the sliders. */
    void applyTo (KX_ModifierKeyHandler& keys, const juce::Array<KX_Slider*>& sliders) const;

    /** The content size for the current rows at scale s. */
    juce::Rectangle<int> getPreferredBounds (float s) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    void timerCallback() override;

    bool isCapturing() const noexcept { return selectedRow >= 0; }
    /** The current code of the first slot with this key, 0 when none. */
    int codeOf (const juce::String& key) const;
    /** The first row holding a slot with this key, or null. */
    const RowDef* rowOf (const juce::String& key) const;

    std::function<void()> onChange;
    /** Told once per change the user made whose values could not all be stored. */
    std::function<void (const juce::Result&)> onSaveFailed;
    UberParamManager* configManager = nullptr;
    KX_LookAndFeel* themeLookAndFeel = nullptr;
    KX_LookAndFeel menuLookAndFeel;
    std::vector<RowDef> rows;
    int selectedRow = -1;
    int selectedSlot = -1;
    std::map<std::pair<int, int>, juce::Rectangle<int>> slotBounds;
    std::map<int, juce::Rectangle<int>> rowEnableBounds;
    juce::Rectangle<int> enableBounds, showFocusBounds, mouseFocusBounds;
    float scale = 1.0f;
    bool enabled = false;
    bool visualizeFocus = true;
    bool mouseFocus = true;
    /** The modifier keys the capture polls; replaceable for tests. */
    std::function<juce::ModifierKeys()> currentModifiers = [] { return juce::ModifierKeys::currentModifiers; };
    /** Shows the slot menu; replaceable so tests answer it without a desktop menu. */
    std::function<void (juce::PopupMenu&, juce::PopupMenu::Options, std::function<void (int)>)> showMenu =
        [] (juce::PopupMenu& m, juce::PopupMenu::Options o, std::function<void (int)> done)
    { m.showMenuAsync (o, std::move (done)); };

private:
    bool readStored (const juce::String& key, juce::String& value) const;
    int storedCode (const SlotDef& slot) const;
    juce::Result store (const juce::String& key, const juce::String& value);
    void tellIfNotSaved (const juce::Result& saved);
    void endCapture();
    void toggleSwitch (bool& flag, const char* key);

    JUCE_DECLARE_WEAK_REFERENCEABLE (KX_ShortcutOverlay)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_ShortcutOverlay)
};
