#pragma once

#include <string>

/** One entry of an algorithm parameter stack, with its own linear smoothing. */
struct KX_Parameter
{
    /** How the algorithm host treats a change of an entry. */
    enum ChangeType
    {
        smoothed = 0,  // applied directly, smoothed in the audible instances
        crossfade = 1, // structural: set up the silent instance and crossfade to it
        reset = 2,     // rate, factor or channel count: the host flushes
        report = 3     // written by the algorithm, read by the host
    };

    int id = -1;
    std::string name;
    /** In ms; 0 makes every change jump. */
    int smoothingTime = 0;
    int changeType = smoothed;
    float value = 0.0f;
    /** The value being smoothed towards; equals value when idle. */
    float target = 0.0f;
    /** Added to value once per smoothing pass. */
    float step = 0.0f;
    /** Hz, turns the smoothing time into steps. */
    float sampleRate = 44100.0f;
    /** The stack's smoothing interval when the step was computed. */
    int stepInterval = 64;
    bool changed = false;
    bool smoothing = false;
    /** Set when smoothing arrives; the next pass that visits the entry clears changed. */
    bool clearPending = false;
};
