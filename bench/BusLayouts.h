#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvel::bench
{
/** A layout of steady play: main channels in and out, and sidechain channels (0: the bus
    off); the sidechain is switched on whenever its bus is. */
struct BusLayout
{
    const char* name;
    int mainChannels;
    int sidechainChannels;
};

/** Stereo and mono, alone and keyed: a mono track's key as it is or averaged from two. */
inline constexpr BusLayout busLayouts[] = {{"stereo", 2, 0},
                                           {"mono", 1, 0},
                                           {"mono, mono key", 1, 1},
                                           {"mono, stereo key", 1, 2},
                                           {"stereo, stereo key", 2, 2}};

/** Every index of busLayouts, as a benchmark's argument. */
inline std::vector<std::int64_t> busLayoutArgs()
{
    return benchmark::CreateDenseRange (0, (int) std::size (busLayouts) - 1, 1);
}

/** The block of material at start in work as a host hands it over for the layout: the main
    channels, then the sidechain's, both from the material's channels in order. */
inline void fillBlock (juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& material,
                       const BusLayout& layout, int start, int blockSize)
{
    work.clear();
    for (int c = 0; c < layout.mainChannels; ++c)
        work.copyFrom (c, 0, material, c, start, blockSize);
    for (int c = 0; c < layout.sidechainChannels; ++c)
        work.copyFrom (layout.mainChannels + c, 0, material, c, start, blockSize);
}
} // namespace orvel::bench
