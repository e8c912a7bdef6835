/*
 * Fills the master parameter stack from a fixed table of 18 entries, picks an oversampling factor
 * by table lookup, and writes host rate, channel count and factor plus the smoothing timing into
 * the master.
 */
#include "dsp/KX_MasterStack.h"

#include "dsp/KXP.h"

#include <algorithm>

namespace KX_MasterStack
{
void addEntries (KX_ParameterStack& master)
{
    struct Entry
    {
        const char* name;
        int id;
        int smoothingMs;
        int type;
        float value;
    };

    // Each row gives name, id, smoothing time in ms, change type and initial value; entries are
    // added in row order.
    const Entry entries[] = {
        {"hostSampleRate", KXP.hostSampleRate, 0, KX_Parameter::reset, 44100.0f},
        {"oversamplingX", KXP.oversampling, 0, KX_Parameter::reset, 1.0f},
        {"latencySamples", KXP.latencySamples, 0, KX_Parameter::report, 0.0f},
        {"numChannels", KXP.numChannels, 0, KX_Parameter::reset, 2.0f},
        {"delta_include_recover", KXP.delta_include_recover, 0, KX_Parameter::smoothed, 1.0f},
        {"active", KXP.active, 10, KX_Parameter::smoothed, 0.0f},
        {"tilt", KXP.tilt, 200, KX_Parameter::smoothed, 0.0f},
        {"crossover", KXP.crossover, 0, KX_Parameter::smoothed, 4000.0f},
        {"depth", KXP.depth, 0, KX_Parameter::smoothed, 0.0f},
        {"focus_listen", KXP.focus_listen, 0, KX_Parameter::crossfade, 0.0f},
        {"ch_mode", KXP.ch_mode, 0, KX_Parameter::crossfade, 0.0f},
        {"ch_link_lr", KXP.ch_link_lr, 10, KX_Parameter::smoothed, 0.0f},
        {"ch_weight_ms", KXP.ch_weight_ms, 10, KX_Parameter::smoothed, 0.0f},
        {"bypass_master", KXP.bypass_master, 0, KX_Parameter::smoothed, 0.0f},
        {"recover", KXP.recover, 0, KX_Parameter::smoothed, 100.0f},
        {"delta", KXP.delta, 200, KX_Parameter::smoothed, 0.0f},
        {"sidechain", KXP.sidechain, 0, KX_Parameter::crossfade, 0.0f},
        {"output", KXP.output, 0, KX_Parameter::smoothed, 0.0f},
    };

    for (const auto& e : entries)
    {
        KX_Parameter p;
        p.id = e.id;
        p.name = e.name;
        p.smoothingTime = e.smoothingMs;
        p.changeType = e.type;
        p.value = e.value;
        // Target equals value, so each entry starts settled with nothing to smooth toward.
        p.target = e.value;
        master.addParameter (p);
    }
}

int oversamplingFactor (int quality, int hostRate) noexcept
{
    // Rows: Off, Normal, High, Ultra; columns: up to 48 kHz, up to 96 kHz, above.
    static constexpr int table[4][3] = {{1, 1, 1}, {2, 1, 1}, {4, 2, 1}, {8, 4, 2}};
    const int row = std::clamp (quality, 0, 3);
    // Limits are inclusive: Ultra at 48000 Hz gives 8, at 96000 Hz 4 and at 192000 Hz 2; a Quality
    // of 5 reads as Ultra.
    const int column = hostRate <= 48000 ? 0 : (hostRate <= 96000 ? 1 : 2);
    return table[row][column];
}

void prepare (KX_ParameterStack& master, int hostRate, int numChannels, int factor) noexcept
{
    master.set (KXP.numChannels, (float) numChannels, true);
    master.set (KXP.hostSampleRate, (float) hostRate, true);
    master.set (KXP.oversampling, (float) factor, true);

    // Smoothing advances every 2 ms of host samples.
    const int interval = std::max (1, (int) (2.0 * hostRate / 1000.0));
    master.setTiming ((float) hostRate, interval);
}
} // namespace KX_MasterStack
