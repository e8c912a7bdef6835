/*
 * Keeps a table of parameter entries indexed by id, where each entry either jumps to a new value
 * or glides towards it in equal steps. set decides between a jump and a glide and computes the
 * step, and smoothAll advances every gliding entry once per smoothingInterval calls.
 * updateSmoothingList keeps the list of gliding ids that smoothAll walks. Every change bumps
 * totalChanges and a per-type counter until consumeChanges zeroes them. copyFrom copies a whole
 * stack or merges another stack's values into this one while keeping its own timing.
 */
#include "dsp/KX_ParameterStack.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
// Two values closer than this count as equal.
constexpr float equalTolerance = 1.0e-6f;

// The tolerance is absolute, so from a magnitude of 16 up, where float spacing exceeds it, only
// identical values count as equal.
bool nearlyEqual (float a, float b) noexcept
{
    return std::fabs (a - b) < equalTolerance;
}
} // namespace

void KX_ParameterStack::addParameter (const KX_Parameter& p)
{
    assert (p.id >= 0);
    if (p.id < 0)
        return;

    if (p.id >= size())
        parameters.resize ((size_t) p.id + 1);

    auto& entry = parameters[(size_t) p.id];
    entry = p;
    entry.changed = true;
    countChange (entry);

    // Every id can be in the list at most once, so it never grows on the audio thread.
    smoothingList.reserve (parameters.size());
}

void KX_ParameterStack::set (int id, float value, bool smooth) noexcept
{
    if (! contains (id))
        return;

    auto& p = parameters[(size_t) id];
    const bool atValue = nearlyEqual (value, p.value);
    const bool atTarget = nearlyEqual (value, p.target);

    // A write of the value the entry already holds and glides to changes nothing and is not
    // counted.
    if (atValue && atTarget)
        return;

    // A value the entry already stands on while it glides elsewhere (a fast toggle back)
    // stops the glide there, so the algorithm never ends up disagreeing with the parameter.
    if (! smooth || atValue)
    {
        p.changed = true;
        p.value = value;
        p.target = value;
        if (p.smoothing)
        {
            p.smoothing = false;
            updateSmoothingList (id, false);
        }
        countChange (p);
        return;
    }

    // The entry already glides towards this value, so its step and position stay as they are; the
    // request is only counted.
    if (atTarget)
    {
        countChange (p);
        return;
    }

    const float oldValue = p.value;
    p.target = value;
    p.changed = true;

    if (p.smoothingTime == 0)
    {
        p.value = p.target;
        if (p.smoothing)
        {
            p.smoothing = false;
            updateSmoothingList (id, false);
        }
        countChange (p);
        return;
    }

    if (p.smoothingTime < 0 || p.sampleRate <= 0.0f || p.stepInterval <= 0)
    {
        p.step = 0.0f;
    }
    else
    {
        // n counts samples and n / stepInterval counts passes; for example 100 ms at 44100 Hz
        // gives n = 4410, and with an interval of 64 that is about 68.9 passes, so a glide from 0
        // to 1 steps by about 0.0145.
        const float n = (float) p.smoothingTime / 1000.0f * p.sampleRate;
        p.step = n > 0.0f ? (p.target - oldValue) / (n / (float) p.stepInterval) : 0.0f;
    }

    if (! p.smoothing)
        updateSmoothingList (id, true);
    p.smoothing = true;
    countChange (p);
}

void KX_ParameterStack::smoothAll (int) noexcept
{
    if (! anySmoothing)
        return;

    // Passes run once every smoothingInterval calls, the same interval the step was computed for.
    if (++intervalCounter < smoothingInterval)
        return;
    intervalCounter = 0;

    bool stepped = false;
    // The loop walks backwards so that erasing index i never skips the next entry.
    for (int i = (int) smoothingList.size() - 1; i >= 0; --i)
    {
        auto& p = parameters[(size_t) smoothingList[(size_t) i]];

        if (p.clearPending)
        {
            p.clearPending = false;
            p.changed = false;
        }

        if (! p.smoothing)
        {
            smoothingList.erase (smoothingList.begin() + i);
        }
        else if (p.value == p.target)
        {
            p.smoothing = false;
            p.clearPending = true;
            smoothingList.erase (smoothingList.begin() + i);
        }
        else
        {
            stepped = true;
            if (p.smoothingTime != 0)
            {
                float v = p.value + p.step;
                // An overshooting step is snapped to the target; for example 0.99 + 0.0145 becomes
                // 1.
                if (p.step > 0.0f && v >= p.target)
                    v = p.target;
                else if (p.step < 0.0f && v <= p.target)
                    v = p.target;
                p.value = v;
            }
            p.changed = true;
        }
    }

    anySmoothing = ! smoothingList.empty();
    // One count per pass, however many entries stepped in it.
    if (stepped)
        ++totalChanges;
}

void KX_ParameterStack::updateSmoothingList (int id, bool add) noexcept
{
    if (add)
    {
        if (std::find (smoothingList.begin(), smoothingList.end(), id) == smoothingList.end())
            smoothingList.push_back (id);
        anySmoothing = true;
        return;
    }

    smoothingList.erase (std::remove (smoothingList.begin(), smoothingList.end(), id), smoothingList.end());
    anySmoothing = ! smoothingList.empty();
}

void KX_ParameterStack::consumeChanges() noexcept
{
    // Entries that are still gliding, or that arrived on the last pass, stay marked changed.
    for (auto& p : parameters)
        if (p.changed && ! p.smoothing && ! p.clearPending)
            p.changed = false;

    totalChanges = 0;
    changesByType.fill (0);
}

void KX_ParameterStack::copyFrom (const KX_ParameterStack& source)
{
    if (&source == this)
        return;

    if (parameters.empty())
    {
        *this = source;
        // This reserves room for every id, so later additions to the smoothing list do not
        // allocate.
        smoothingList.reserve (parameters.size());
        return;
    }

    // Only the ids both stacks hold are merged; any extra source entries are ignored.
    const size_t n = std::min (parameters.size(), source.parameters.size());
    for (size_t i = 0; i < n; ++i)
        mergeEntry (parameters[i], source.parameters[i]);
}

void KX_ParameterStack::mergeEntry (KX_Parameter& own, const KX_Parameter& source) noexcept
{
    if (own.changeType == KX_Parameter::report)
        return;

    const bool differs = ! nearlyEqual (own.value, source.value) || ! nearlyEqual (own.target, source.target);
    if (! differs && ! source.changed)
        return;

    own.changed = true;
    own.value = source.value;
    own.target = source.target;

    // The source's remaining distance is spread over this entry's whole smoothing time; for
    // example, 0.5 left at 100 ms, 44100 Hz and interval 64 gives a step of about 0.0073.
    if (own.smoothingTime > 0 && std::fabs (source.value - source.target) > equalTolerance)
    {
        const float passes = (float) own.smoothingTime / 1000.0f * own.sampleRate / (float) own.stepInterval;
        const bool usable = own.sampleRate > 0.0f && own.stepInterval > 0 && passes > 0.0f;
        own.step = usable ? (source.target - source.value) / passes : 0.0f;
        if (! own.smoothing)
            updateSmoothingList (own.id, true);
        own.smoothing = true;
    }
    else
    {
        if (own.smoothing)
            updateSmoothingList (own.id, false);
        own.smoothing = false;
    }

    countChange (own);
}

void KX_ParameterStack::setTiming (float newSampleRate, int interval) noexcept
{
    sampleRate = newSampleRate;
    smoothingInterval = interval;

    for (auto& p : parameters)
    {
        p.stepInterval = interval;
        p.sampleRate = newSampleRate;
        const float n = (float) p.smoothingTime / 1000.0f * newSampleRate;
        // The step covers the distance still left, so a glide already under way ends at the new
        // rate.
        p.step =
            (p.smoothingTime > 0 && n > 0.0f && interval > 0) ? (p.target - p.value) / (n / (float) interval) : 0.0f;
    }
}

float KX_ParameterStack::getValue (int id, float fallback) const noexcept
{
    return contains (id) ? parameters[(size_t) id].value : fallback;
}

bool KX_ParameterStack::isChanged (int id) const noexcept
{
    return contains (id) && parameters[(size_t) id].changed;
}

void KX_ParameterStack::countChange (const KX_Parameter& p) noexcept
{
    ++totalChanges;
    // A change type outside 0 to 3 counts only towards the total.
    if (p.changeType >= 0 && p.changeType < (int) changesByType.size())
        ++changesByType[(size_t) p.changeType];
}
