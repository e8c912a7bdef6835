/*
 * Keeps an instance's undo and redo history in a fixed ring of steps and moves it to and from the
 * state XML. Slots from bottom to cursor hold undo steps, and slots from cursor to top hold redo
 * steps. Pushing a step drops the redo steps and, once the ring is full, the oldest step. The
 * record and glue methods merge an edit into the newest step when its time stamp is recent enough,
 * and applyUndo and applyRedo replace each step with its inverse as the cursor passes it. Saving
 * writes all stored steps oldest first with the undo count; loading appends checked steps and
 * rebuilds the cursor from that count.
 */
#include "params/UndoInfo.h"

#include "params/DoubleText.h"
#include "params/XmlAttributes.h"

namespace
{
// Element names of the saved history: the history element, one child per step, and the child
// holding a step's string parameters.
const char* const UNDO_TAG = "undo";
const char* const STEP_TAG = "ui";
const char* const STRINGS_TAG = "sp";
// How many of the written steps are undo steps; lets a fully undone history reload as it was.
const char* const ACTIVE_COUNT_ATTRIBUTE = "active_count";

// Parameter ids of dynamic bands lie in this range besides the plain indices.
constexpr int FIRST_BAND_ID = 10000;
constexpr int LAST_BAND_ID = 19999;

// Step kinds that carry index/value pairs in paramValues, saved as n, p<k> and v<k>.
bool hasPairs (int op)
{
    return op == UndoInfo::UNDO_PARAMETERS || op == UndoInfo::UNDO_ADD_BAND || op == UndoInfo::UNDO_REMOVE_BAND;
}

// Writes the strings as attributes of a child of the step. A name that is not a valid XML name is
// left out, so it does not come back on loading.
void writeStrings (juce::XmlElement& step, const std::map<juce::String, juce::String>& strings)
{
    auto* sp = step.createNewChildElement (STRINGS_TAG);
    for (const auto& [name, value] : strings)
        if (juce::XmlElement::isValidXmlName (name))
            sp->setAttribute (name, value);
}

// Reads the strings child, if there is one. A later attribute of the same name overwrites an
// earlier one in the map.
void readStrings (const juce::XmlElement& step, std::map<juce::String, juce::String>& strings)
{
    if (const auto* sp = step.getChildByName (STRINGS_TAG))
        forEachAttribute (*sp,
                          [&strings] (const juce::String& name, const juce::String& value)
                          {
                              strings[name] = value;
                              return true;
                          });
}

/** The attributes of one step, walked once; of a name given twice, the first counts, as for
    juce::XmlElement's getters. */
class StepAttributes
{
public:
    // Counts every attribute, duplicates included, so size() bounds how many pairs a step can
    // claim.
    explicit StepAttributes (const juce::XmlElement& step)
    {
        forEachAttribute (step,
                          [this] (const juce::String& name, const juce::String& value)
                          {
                              values.emplace (name, value);
                              ++count;
                              return true;
                          });
    }

    int size() const noexcept { return count; }
    bool has (const juce::String& name) const { return values.count (name) > 0; }
    juce::String getString (const juce::String& name) const
    {
        const auto found = values.find (name);
        return found != values.end() ? found->second : juce::String();
    }
    int getInt (const juce::String& name, int otherwise) const
    {
        const auto found = values.find (name);
        return found != values.end() ? found->second.getIntValue() : otherwise;
    }
    double getDouble (const juce::String& name, double otherwise) const
    {
        const auto found = values.find (name);
        return found != values.end() ? found->second.getDoubleValue() : otherwise;
    }
    /** As juce::XmlElement::getBoolAttribute: the first character past white space is one of "1tyTY". */
    bool getBool (const juce::String& name, bool otherwise) const
    {
        const auto found = values.find (name);
        if (found == values.end())
            return otherwise;
        // An empty value points at its terminator, which matches none of the five characters, so
        // it reads as false.
        const auto first = *(found->second.getCharPointer().findEndOfWhitespace());
        return first == '1' || first == 't' || first == 'y' || first == 'T' || first == 'Y';
    }

private:
    std::map<juce::String, juce::String> values;
    int count = 0;
};
} // namespace

void UndoInfo::UndoEntry::reset()
{
    paramIndex = 0;
    value = 0.0f;
    values.clear();
    presetIndex = 0;
    isB = false;
    abLinked = false;
    paramValues.clear();
    stringValues.clear();
    op = UNDO_NONE;
    // Stamped from the global millisecond counter, not from the instance clock.
    timestamp = juce::Time::getMillisecondCounter();
}

// Example: a PARAMETER step for index 3 with value 0.2, glued with index 5 and 0.7, becomes a
// PARAMETERS step holding {3: 0.2, 5: 0.7}. Glued again with index 3 and any value, it stays
// unchanged, because the first value is the one undo restores.
void UndoInfo::UndoEntry::glueParameterChange (int index, float newValue)
{
    switch (op)
    {
    case UNDO_PARAMETER:
        // Same index: the step already holds the value from before the first edit, so nothing
        // changes.
        if (paramIndex != index)
        {
            paramValues[paramIndex] = value;
            paramValues.emplace (index, newValue);
            op = UNDO_PARAMETERS;
            paramIndex = 0;
            value = 0.0f;
        }
        break;
    case UNDO_PARAMETERS:
        paramValues.emplace (index, newValue); // an older value of the same index stays
        break;
    case UNDO_ADD_BAND:
        // For band steps the latest value of an index overwrites the earlier one, unlike the two
        // kinds above.
        paramValues[index] = newValue;
        break;
    default:
        break;
    }
}

// The capacity is at least 2 because one slot always stays free to tell a full ring from an empty
// one (top == bottom means empty), so the ring holds capacity - 1 steps. A negative parameter
// count becomes 0.
UndoInfo::UndoInfo (int numParamsToUse, int capacityToUse)
    : entries ((size_t) std::max (capacityToUse, 2)), capacity (std::max (capacityToUse, 2)),
      numParams (std::max (numParamsToUse, 0))
{
}

void UndoInfo::setClock (Clock newClock)
{
    // An empty function is ignored, so now() always has a clock to call.
    if (newClock)
        clock = std::move (newClock);
}

void UndoInfo::pushUndoEntry (const UndoEntry& e)
{
    // Writing at the cursor overwrites the first redo step, and moving top and cursor together
    // below discards the rest, so a new edit ends redo.
    top = cursor;
    auto& slot = entries[(size_t) top];
    slot.reset();
    slot = e;
    top = wrap (top + 1);
    cursor = top;
    // The ring is full, so the oldest step goes. Example with capacity 3: a third push wraps top
    // to 0, it meets bottom 0, and bottom moves to 1, leaving two steps.
    if (cursor == bottom)
        bottom = wrap (bottom + 1);
}

void UndoInfo::popUndoEntry()
{
    // Takes back the step at top - 1 and puts the cursor there, which leaves no redo steps.
    if (top == bottom)
        return;
    top = wrap (top - 1);
    cursor = top;
}

bool UndoInfo::touchUndoEntry()
{
    if (! canUndo())
        return false;
    // Restarting the stamp lets a slow run of edits to one parameter stay one step, because each
    // edit measures its age from the previous edit, not from the first.
    newest().timestamp = now();
    return true;
}

const UndoInfo::UndoEntry& UndoInfo::getUndoItem (int i) const
{
    // Out of range falls back to the newest undo slot. With no undo steps, that is the slot below
    // the cursor, holding whatever it last held.
    if (i < 0 || i >= getUndoItemsCount())
        i = 0;
    return entries[(size_t) wrap (cursor - 1 - i)];
}

const UndoInfo::UndoEntry& UndoInfo::getRedoItem (int i) const
{
    if (i < 0 || i >= getRedoItemsCount())
        i = 0;
    return entries[(size_t) wrap (cursor + i)];
}

bool UndoInfo::peekUndoEntry (UndoEntry& out) const
{
    if (! canUndo())
        return false;
    out = entries[(size_t) wrap (cursor - 1)];
    return true;
}

bool UndoInfo::peekRedoEntry (UndoEntry& out) const
{
    if (! canRedo())
        return false;
    out = entries[(size_t) cursor];
    return true;
}

bool UndoInfo::applyUndo (UndoEntry& inverse)
{
    if (! canUndo())
        return false;
    // The undone slot now holds the inverse, so it becomes the nearest redo step; applyRedo swaps
    // it back the same way.
    cursor = wrap (cursor - 1);
    entries[(size_t) cursor] = inverse;
    return true;
}

bool UndoInfo::applyRedo (UndoEntry& inverse)
{
    if (! canRedo())
        return false;
    entries[(size_t) cursor] = inverse;
    cursor = wrap (cursor + 1);
    return true;
}

// Stamped with the instance clock; all other fields keep their defaults.
UndoInfo::UndoEntry UndoInfo::newEntry (int kind) const
{
    UndoEntry e;
    e.op = kind;
    e.timestamp = now();
    return e;
}

void UndoInfo::pushChangeParameter (int index, float value)
{
    auto e = newEntry (UNDO_PARAMETER);
    e.paramIndex = index;
    e.value = value;
    pushUndoEntry (e);
}

void UndoInfo::pushChangePreset (int preset)
{
    auto e = newEntry (UNDO_PRESET);
    e.presetIndex = preset;
    pushUndoEntry (e);
}

void UndoInfo::pushResetPreset (const juce::String& name, const double* values,
                                const std::map<juce::String, juce::String>& strings)
{
    auto e = newEntry (UNDO_RESET_PRESET);
    e.name = name;
    // Precondition: values points to at least numParams doubles. The same holds in pushCopy when
    // not linked.
    e.values.assign (values, values + numParams);
    e.stringValues = strings;
    pushUndoEntry (e);
}

void UndoInfo::pushSetAB (bool isB)
{
    auto e = newEntry (UNDO_SET_AB);
    e.isB = isB;
    pushUndoEntry (e);
}

void UndoInfo::pushCopy (int kind, const double* values, const std::map<juce::String, juce::String>& strings,
                         bool linked)
{
    auto e = newEntry (kind);
    e.abLinked = linked;
    // A linked copy stores no values or strings, and saving then writes only its ab flag.
    if (! linked)
    {
        e.values.assign (values, values + numParams);
        e.stringValues = strings;
    }
    pushUndoEntry (e);
}

void UndoInfo::pushCopyAB (const double* values, const std::map<juce::String, juce::String>& strings, bool linked)
{
    pushCopy (UNDO_COPY_AB, values, strings, linked);
}

void UndoInfo::pushCopyBA (const double* values, const std::map<juce::String, juce::String>& strings, bool linked)
{
    pushCopy (UNDO_COPY_BA, values, strings, linked);
}

void UndoInfo::pushRenamePreset (const juce::String& name)
{
    auto e = newEntry (UNDO_RENAME_PRESET);
    e.name = name;
    pushUndoEntry (e);
}

void UndoInfo::pushChangeStringParameters (const std::map<juce::String, juce::String>& strings)
{
    auto e = newEntry (UNDO_STRING_PARAMETERS);
    e.stringValues = strings;
    pushUndoEntry (e);
}

void UndoInfo::pushChangeStringParameter (juce::String name, juce::String value)
{
    pushChangeStringParameters ({{std::move (name), std::move (value)}});
}

bool UndoInfo::glueChangeParameter (int index, float value)
{
    if (! canUndo())
        return false;
    auto& step = newest();
    step.glueParameterChange (index, value);
    step.timestamp = now();
    return true;
}

bool UndoInfo::glueChangeStringParameters (const std::map<juce::String, juce::String>& strings)
{
    if (! canUndo())
        return false;
    auto& step = newest();
    // insert keeps a name the step already has, so the step still restores the oldest value of
    // each string.
    for (const auto& pair : strings)
        step.stringValues.insert (pair);
    step.timestamp = now();
    return true;
}

void UndoInfo::recordParameterChange (int index, float before, float after)
{
    const auto t = now();
    if (! canUndo())
    {
        pushChangeParameter (index, before);
        return;
    }

    const auto& n = newest();
    const juce::uint32 age = t - n.timestamp; // unsigned: right across the counter's wrap

    if (n.op == UNDO_PARAMETER || n.op == UNDO_PARAMETERS)
    {
        // Any parameter edit within 49 ms merges, whatever its index, and turns the step into a
        // PARAMETERS step when the index differs.
        if (age <= GLUE_TIME_MS)
        {
            glueChangeParameter (index, before);
            return;
        }
        const bool sameParameter = n.op == UNDO_PARAMETER ? n.paramIndex == index : n.paramValues.count (index) > 0;
        // Example: edits of one parameter at 0, 500 and 1400 ms stay one step because each touch
        // restarts the stamp. A next edit at 2500 ms is then 1100 ms old and pushes a new step.
        if (sameParameter && age <= SAME_PARAMETER_TIME_MS)
        {
            touchUndoEntry();
            return;
        }
    }
    else if (n.op == UNDO_ADD_BAND && age <= GLUE_TIME_MS)
    {
        // Redoing the band then restores the values set right after it was added.
        glueChangeParameter (index, after);
        return;
    }

    pushChangeParameter (index, before);
}

bool UndoInfo::dropUnchangedGesture (int index, float current)
{
    if (! canUndo())
        return false;
    const auto& n = newest();
    // Exact float comparison: the step is dropped only if the value came back to precisely the
    // stored value. A glued or touched step still qualifies, since it keeps the first value.
    if (n.op != UNDO_PARAMETER || n.paramIndex != index || n.value != current)
        return false;
    popUndoEntry();
    return true;
}

int UndoInfo::erradicatePresetFromHistory (int preset)
{
    // Redo steps are dropped first, so only undo steps are rewritten.
    top = cursor;
    const int undoCount = getUndoItemsCount();

    // Walking newest to oldest, inForce is the preset selected when a step was made. It starts as
    // the deleted preset, taken as current. Each preset step stores the slot selected before it,
    // so it switches inForce for the older steps.
    int inForce = preset;
    int fallback = -1;
    for (int i = 0; i < undoCount; ++i)
    {
        auto& e = entries[(size_t) wrap (cursor - 1 - i)];
        switch (e.op)
        {
        // The newest preset step to another slot supplies the fallback.
        case UNDO_PRESET:
            inForce = e.presetIndex;
            if (e.presetIndex == preset)
                e.op = UNDO_NONE;
            else if (fallback < 0)
                fallback = e.presetIndex;
            break;
        case UNDO_PARAMETER:
        case UNDO_RESET_PRESET:
        case UNDO_RENAME_PRESET:
        case UNDO_PARAMETERS:
            if (inForce == preset)
                e.op = UNDO_NONE;
            break;
        default:
            break;
        }
    }

    // A change back to the preset that is already current once the newer steps are undone is no change.
    int previous = preset;
    for (int i = 0; i < undoCount; ++i)
    {
        auto& e = entries[(size_t) wrap (cursor - 1 - i)];
        if (e.op != UNDO_PRESET)
            continue;
        if (e.presetIndex == previous)
            e.op = UNDO_NONE;
        else
            previous = e.presetIndex;
    }

    // Survivors are copied oldest first into a fresh ring starting at slot 0. At most capacity - 1
    // survive, so top stays inside the ring.
    std::vector<UndoEntry> kept ((size_t) capacity);
    int count = 0;
    // Example: oldest to newest PARAMETER, PRESET(1), PARAMETER, with preset 2 deleted. The newest
    // edit was made in 2 and goes. PRESET(1) sets the fallback to 1, and the oldest edit, made in
    // 1, stays. The check below then drops PRESET(1) as well, leaving one step and returning 1.
    for (int i = undoCount - 1; i >= 0; --i)
    {
        const auto& e = entries[(size_t) wrap (cursor - 1 - i)];
        if (e.op != UNDO_NONE)
            kept[(size_t) count++] = e;
    }
    // The caller selects the fallback at once, so a last step back to it would undo nothing.
    if (count > 0 && kept[(size_t) count - 1].op == UNDO_PRESET && kept[(size_t) count - 1].presetIndex == fallback)
        kept[(size_t) --count] = UndoEntry();

    entries = std::move (kept);
    bottom = 0;
    top = cursor = count;
    // Returns 0 when no preset step names another slot.
    return fallback >= 0 ? fallback : 0;
}

void UndoInfo::saveToXml (juce::XmlElement& state) const
{
    auto* undo = state.createNewChildElement (UNDO_TAG);
    // stored includes the redo steps; active, the undo count, lets loading put the cursor back
    // between them.
    const int stored = wrap (top - bottom);
    const int active = getUndoItemsCount();
    undo->setAttribute (ACTIVE_COUNT_ATTRIBUTE, active);

    for (int i = 0; i < stored; ++i)
    {
        const auto& e = entries[(size_t) wrap (bottom + i)];
        auto* step = undo->createNewChildElement (STEP_TAG);
        step->setAttribute ("op", e.op);

        switch (e.op)
        {
        case UNDO_PARAMETER:
            step->setAttribute ("pi", e.paramIndex);
            step->setAttribute ("nv", doubleToText ((double) e.value));
            break;
        case UNDO_PRESET:
            step->setAttribute ("pi", e.presetIndex);
            break;
        case UNDO_RESET_PRESET:
        case UNDO_COPY_AB:
        case UNDO_COPY_BA:
            if (e.op == UNDO_RESET_PRESET)
                step->setAttribute ("pn", e.name);
            step->setAttribute ("ab", e.abLinked ? 1 : 0);
            // Every parameter is written, missing values as 0, so the step reloads with numParams
            // values.
            if (! e.abLinked)
                for (int p = 0; p < numParams; ++p)
                    step->setAttribute ("pvl" + juce::String (p),
                                        doubleToText (p < (int) e.values.size() ? e.values[(size_t) p] : 0.0));
            if (! e.stringValues.empty())
                writeStrings (*step, e.stringValues);
            break;
        case UNDO_SET_AB:
            step->setAttribute ("is_b", e.isB ? 1 : 0);
            break;
        case UNDO_RENAME_PRESET:
            step->setAttribute ("pn", e.name);
            break;
        case UNDO_STRING_PARAMETERS:
            writeStrings (*step, e.stringValues);
            break;
        case UNDO_ADD_BAND:
        case UNDO_REMOVE_BAND:
            // Band steps save their presetIndex field under pi and carry their parameters as pairs
            // below.
            step->setAttribute ("pi", e.presetIndex);
            break;
        default:
            break;
        }

        if (hasPairs (e.op))
        {
            step->setAttribute ("n", (int) e.paramValues.size());
            int k = 0;
            for (const auto& [index, value] : e.paramValues)
            {
                step->setAttribute ("p" + juce::String (k), index);
                step->setAttribute ("v" + juce::String (k), doubleToText ((double) value));
                ++k;
            }
        }

        // Also marks the last undo step with active, which loading uses only when active_count is
        // absent. With no undo steps, nothing is marked.
        if (i == active - 1)
            step->setAttribute ("active", "1");
    }
}

void UndoInfo::loadFromXml (const juce::XmlElement& state, int presetCount)
{
    const auto* undo = state.getChildByName (UNDO_TAG);
    if (undo == nullptr)
        return;

    // Plain parameter indices and band ids pass; every other index is rejected.
    const auto validParam = [this] (int i)
    { return (i >= 0 && i < numParams) || (i >= FIRST_BAND_ID && i <= LAST_BAND_ID); };

    // Fills e from a step; false for a step that cannot be applied.
    const auto readStep = [&] (const juce::XmlElement& element, const StepAttributes& step, UndoEntry& e)
    {
        // A missing op reads as UNDO_NONE.
        e.op = step.getInt ("op", 0);

        if (e.op == UNDO_PARAMETER)
        {
            e.paramIndex = step.getInt ("pi", 0);
            // Only parameter and preset steps are rejected on bad indices; other kinds take pi
            // unchecked.
            if (! validParam (e.paramIndex))
                return false;
        }
        else if (e.op == UNDO_PRESET)
        {
            e.presetIndex = step.getInt ("pi", 0);
            if (e.presetIndex < 0 || e.presetIndex >= presetCount)
                return false;
        }
        else
        {
            e.presetIndex = step.getInt ("pi", 0);
        }

        // Every field is read whatever the kind, and absent attributes keep their defaults.
        e.value = (float) step.getDouble ("nv", 0.0);
        e.name = step.getString ("pn");
        e.abLinked = step.getBool ("ab", false);
        e.isB = step.getBool ("is_b", false);

        const bool carriesValues = e.op == UNDO_RESET_PRESET || e.op == UNDO_COPY_AB || e.op == UNDO_COPY_BA;
        if (carriesValues && ! e.abLinked)
        {
            // Always numParams values, missing ones 0, so a step saved with fewer parameters still
            // fills the vector.
            e.values.resize ((size_t) numParams);
            for (int p = 0; p < numParams; ++p)
                e.values[(size_t) p] = step.getDouble ("pvl" + juce::String (p), 0.0);
        }

        readStrings (element, e.stringValues);

        // Two attributes per pair bound any honest count.
        const int pairs = step.getInt ("n", 0);
        // Example: a step with op, n, p0 and v0 has four attributes and may claim up to two pairs,
        // so n = 5 would read no pairs at all. A pair whose index is missing or invalid is skipped
        // on its own.
        if (pairs > 0 && pairs <= step.size() / 2)
            for (int k = 0; k < pairs; ++k)
            {
                const auto pName = "p" + juce::String (k);
                if (! step.has (pName))
                    continue;
                const int index = step.getInt (pName, -1);
                if (validParam (index))
                    e.paramValues[index] = (float) step.getDouble ("v" + juce::String (k), 0.0);
            }

        return true;
    };

    // -1 when absent; hasAttribute below tells absence apart from a stored -1.
    const int active = undo->getIntAttribute (ACTIVE_COUNT_ATTRIBUTE, -1);
    int markedCursor = -1;
    int stepCount = 0;
    int readCount = 0;
    int undoStepsRead = 0;
    for (const auto* step : undo->getChildWithTagNameIterator (STEP_TAG))
    {
        // The stored split counts stored steps; skipped ones must not move it.
        const StepAttributes attributes (*step);
        UndoEntry e;
        if (readStep (*step, attributes, e))
        {
            // Steps are stamped at load time, since saved steps carry no time stamp.
            e.timestamp = now();
            // Pushing appends after any steps already present and drops their redo steps.
            pushUndoEntry (e);
            ++readCount;
            // The step's position among stored steps, not among read steps, decides whether it is
            // an undo step.
            if (stepCount < active)
                ++undoStepsRead;
        }
        ++stepCount;
        // Only the last marked step counts.
        if (attributes.getBool ("active", false))
            markedCursor = cursor;
    }

    if (undo->hasAttribute (ACTIVE_COUNT_ATTRIBUTE))
    {
        // A count out of range leaves the cursor at top, so every loaded step is an undo step.
        if (active >= 0 && active <= stepCount)
        {
            // Redo steps are the newest ones read; a full ring may have dropped older ones.
            const int redo = std::min (readCount - undoStepsRead, wrap (top - bottom));
            // Example: 5 stored steps with active_count 3 and the third one skipped give 4 read, 2
            // of them undo steps, so the cursor sits 2 below top.
            cursor = wrap (top - redo);
        }
    }
    else if (markedCursor >= 0)
    {
        cursor = markedCursor;
    }
}
