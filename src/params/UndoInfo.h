#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <limits>
#include <map>
#include <vector>

/** The undo history of one instance: a ring of entries from which the oldest step is dropped
    when it is full. Undo overwrites a step with the state it replaced, so the same slot then
    serves as the redo step. Takes no lock: its owner calls it under the instance lock. Reached
    as UberParamManager::UndoInfo. */
class UndoInfo
{
public:
    /** Step kinds; their numbers are stored in the state XML. */
    enum
    {
        UNDO_NONE = 0,
        UNDO_PARAMETER = 1,
        UNDO_PRESET = 2,
        UNDO_RESET_PRESET = 3,
        UNDO_SET_AB = 4,
        UNDO_COPY_AB = 5,
        UNDO_COPY_BA = 6,
        UNDO_RENAME_PRESET = 7,
        UNDO_PARAMETERS = 8,
        UNDO_STRING_PARAMETERS = 9,
        UNDO_ADD_BAND = 10,
        UNDO_REMOVE_BAND = 11
    };

    /** Edits closer together than this (ms) merge into one step. */
    static constexpr juce::uint32 GLUE_TIME_MS = 49;
    /** Edits of one parameter closer together than this (ms) extend one step. */
    static constexpr juce::uint32 SAME_PARAMETER_TIME_MS = 999;

    /** One step: just enough of the state before an edit to take the edit back. */
    struct UndoEntry
    {
        UndoEntry() = default;

        /** Back to an empty step (kind 0, time stamp now); keeps the name. */
        void reset();
        /** Merges a parameter value into this step like glueChangeParameter, without
            touching the time stamp. */
        void glueParameterChange (int index, float value);

        juce::String name;
        int paramIndex = 0;
        float value = 0.0f;
        std::vector<double> values;
        int presetIndex = 0;
        bool isB = false;
        bool abLinked = false;
        std::map<int, float> paramValues;
        std::map<juce::String, juce::String> stringValues;
        int op = UNDO_NONE;
        juce::uint32 timestamp = juce::Time::getMillisecondCounter();
    };

    /** The millisecond counter the steps are stamped with; replaceable for tests. */
    using Clock = std::function<juce::uint32()>;

    UndoInfo (int numParams, int capacity);

    void setClock (Clock newClock);
    juce::uint32 now() const { return clock(); }

    void pushUndoEntry (const UndoEntry& e);
    /** Removes the step just pushed; nothing on an empty history. */
    void popUndoEntry();
    /** Newest undo step's time stamp := now; false when there is none. */
    bool touchUndoEntry();

    bool canUndo() const noexcept { return cursor != bottom; }
    bool canRedo() const noexcept { return top != cursor; }
    int getUndoItemsCount() const noexcept { return wrap (cursor - bottom); }
    int getRedoItemsCount() const noexcept { return wrap (top - cursor); }
    /** i-th undo step from the newest; out of range gives the newest slot. */
    const UndoEntry& getUndoItem (int i) const;
    /** i-th redo step from the nearest; out of range gives the slot at the cursor. */
    const UndoEntry& getRedoItem (int i) const;
    bool peekUndoEntry (UndoEntry& out) const;
    bool peekRedoEntry (UndoEntry& out) const;
    /** Steps the cursor back and stores inverse in place of the undone step. */
    bool applyUndo (UndoEntry& inverse);
    /** Stores inverse in place of the redone step and steps the cursor forward. */
    bool applyRedo (UndoEntry& inverse);

    void pushChangeParameter (int index, float value);
    void pushChangePreset (int preset);
    void pushResetPreset (const juce::String& name, const double* values,
                          const std::map<juce::String, juce::String>& strings);
    void pushSetAB (bool isB);
    void pushCopyAB (const double* values, const std::map<juce::String, juce::String>& strings, bool linked);
    void pushCopyBA (const double* values, const std::map<juce::String, juce::String>& strings, bool linked);
    void pushRenamePreset (const juce::String& name);
    void pushChangeStringParameters (const std::map<juce::String, juce::String>& strings);
    void pushChangeStringParameter (juce::String name, juce::String value);

    /** Merges a parameter edit into the newest undo step; false when there is none. */
    bool glueChangeParameter (int index, float value);
    /** Adds the names the newest undo step lacks (older values win); false when there is none. */
    bool glueChangeStringParameters (const std::map<juce::String, juce::String>& strings);

    /** Records an editor edit of one parameter whose value was `before`: merges it into the
        newest step when it follows closely enough, else pushes a new step. `after` is the new
        value, kept by a band step made just before. The caller has already decided that the
        edit is recorded at all (no open gesture, undo on, value really changes). */
    void recordParameterChange (int index, float before, float after);
    /** Ends a gesture: pops its step when the newest step is the gesture's own and the value
        came back to where it started. Returns whether a step was dropped. */
    bool dropUnchangedGesture (int index, float current);

    /** Removes the steps that belong to a deleted preset; returns the slot to select instead. */
    int erradicatePresetFromHistory (int preset);

    /** Appends the element "undo" with every stored step, oldest first. */
    void saveToXml (juce::XmlElement& state) const;
    /** Appends the steps of the child "undo" of state; counts and indices are checked
        (parameter indices against the parameter count, preset slots against presetCount). */
    void loadFromXml (const juce::XmlElement& state, int presetCount = std::numeric_limits<int>::max());

    int getCapacity() const noexcept { return capacity; }
    int getNumParams() const noexcept { return numParams; }

private:
    int wrap (int i) const noexcept { return ((i % capacity) + capacity) % capacity; }
    UndoEntry& newest() { return entries[(size_t) wrap (cursor - 1)]; }
    UndoEntry newEntry (int kind) const;
    void pushCopy (int kind, const double* values, const std::map<juce::String, juce::String>& strings, bool linked);

    std::vector<UndoEntry> entries;
    int capacity = 0;
    int numParams = 0;
    int top = 0;
    int cursor = 0;
    int bottom = 0;
    Clock clock = [] { return juce::Time::getMillisecondCounter(); };
};
