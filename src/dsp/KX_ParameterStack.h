#pragma once

#include "dsp/KX_Parameter.h"

#include <array>
#include <vector>

/** The algorithm's own table of parameter values, indexed by id, with per-entry smoothing
    and counters of the changes that arrived since a consumer last reset them.
    A stack is used by one thread at a time; nothing here locks. */
class KX_ParameterStack
{
public:
    /** Stores a copy of p at position p.id (which must be 0 or more), growing the table with
        empty entries if needed, marks it changed and counts the change. */
    void addParameter (const KX_Parameter& p);

    /** Writes one value, jumping (smooth false) or gliding over the entry's smoothing time.
        Ids outside the table are ignored. Audio thread; allocates nothing once the smoothing
        list has been reserved (addParameter and copyFrom reserve it). */
    void set (int id, float value, bool smooth) noexcept;

    /** One call per processed frame; every smoothingInterval calls moves each smoothing entry
        one step towards its target. The argument is not used. */
    void smoothAll (int unused = 0) noexcept;

    /** Adds id to the smoothing list once (add) or removes every occurrence of it. */
    void updateSmoothingList (int id, bool add) noexcept;

    /** Clears changed where neither smoothing nor clear pending holds, then zeroes the counters. */
    void consumeChanges() noexcept;

    /** Copies (own table empty) or merges (otherwise) source into this stack. A merge never
        touches own entries of type report and keeps the own names, times, types, rates and
        intervals. Copying a stack into itself does nothing. */
    void copyFrom (const KX_ParameterStack& source);

    /** Gives the stack and every entry a sample rate and step interval and recomputes every
        entry's step for its remaining distance. */
    void setTiming (float newSampleRate, int interval) noexcept;

    /** The value of entry id, or fallback when id lies outside the table. */
    float getValue (int id, float fallback = 0.0f) const noexcept;
    /** True when id lies inside the table and the entry is marked changed. */
    bool isChanged (int id) const noexcept;
    int size() const noexcept { return (int) parameters.size(); }
    bool contains (int id) const noexcept { return id >= 0 && id < size(); }

    std::vector<KX_Parameter> parameters;
    int totalChanges = 0;
    std::array<int, 4> changesByType{};
    float sampleRate = 44100.0f;
    /** Ids of the smoothing entries, in the order in which they started. */
    std::vector<int> smoothingList;
    bool anySmoothing = false;
    int intervalCounter = 0;
    int smoothingInterval = 64;

private:
    void countChange (const KX_Parameter& p) noexcept;
    void mergeEntry (KX_Parameter& own, const KX_Parameter& source) noexcept;
};
