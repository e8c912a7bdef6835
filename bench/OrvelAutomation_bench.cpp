#include "HostedProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
using orvel::bench::HostedProcessor;

constexpr int blockSize = 512;
constexpr int rate = 48000;
constexpr double secondsPlayed = 4.0;

enum class Automation
{
    steady,
    crossoverEveryBlock,
    channelModeEvery100ms,
    focusListenEvery100ms,
    sidechainEvery100ms
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e3 + (double) t.tv_nsec * 1e-6;
}

/** Plays 4 s through an instance with a stereo sidechain bus connected (sidechain switched off
    unless toggled), automating one thing as a host would between blocks, and reports the
    mean and the worst thread CPU of one block in ms. A block lasts 10.7 ms.

    The same 4 s run several times, each through a fresh instance, so every pass does the same
    work in the same block. Time another process or the machine takes from a block (a shared or
    virtual machine can charge it to the thread's clock) shows in one pass only: the figures
    take each block's least time over the passes. The worst of any single pass is reported too,
    as worst_single_pass_ms. ORVEL_BENCH_PASSES sets the number of passes (3), and with
    ORVEL_BLOCK_TRACE set every block's least time goes to stderr, for finding the slow ones. */
void BM_AutomatedBlocks (benchmark::State& state)
{
    const int quality = (int) state.range (0);
    const auto automation = (Automation) state.range (1);
    const int passes = std::max (
        1, std::getenv ("ORVEL_BENCH_PASSES") != nullptr ? std::atoi (std::getenv ("ORVEL_BENCH_PASSES")) : 3);
    const auto input = orvel::bench::testMaterial (rate, blockSize * 64);
    const int blocks = (int) (secondsPlayed * rate / blockSize);
    const int blocksPer100ms = std::max (1, (int) (0.1 * rate / blockSize));
    std::vector<double> least ((size_t) blocks);
    double worstSinglePass = 0.0;

    for (auto _ : state)
    {
        std::fill (least.begin(), least.end(), std::numeric_limits<double>::max());
        worstSinglePass = 0.0;
        for (int pass = 0; pass < passes; ++pass)
        {
            HostedProcessor host (rate, quality, blockSize, true);
            auto& p = *host.processor;
            juce::AudioBuffer<float> work (host.channels(), blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocks; ++b)
            {
                const bool toggle = b % blocksPer100ms == 0;
                const double flip = (b / blocksPer100ms) % 2;
                switch (automation)
                {
                case Automation::steady:
                    break;
                case Automation::crossoverEveryBlock:
                    host.set (KXP.crossover, 2000.0 + 1500.0 * std::sin (b * 0.05));
                    break;
                case Automation::channelModeEvery100ms:
                    if (toggle)
                        host.set (KXP.ch_mode, flip);
                    break;
                case Automation::focusListenEvery100ms:
                    if (toggle)
                        host.set (KXP.focus_listen, flip);
                    break;
                case Automation::sidechainEvery100ms:
                    if (toggle)
                        host.set (KXP.sidechain, flip);
                    break;
                }
                const int offset = (b % 64) * blockSize;
                for (int c = 0; c < work.getNumChannels(); ++c)
                    work.copyFrom (c, 0, input, c % 2, offset, blockSize);

                const double start = threadCpuMs();
                p.processBlock (work, midi);
                const double spent = threadCpuMs() - start;
                least[(size_t) b] = std::min (least[(size_t) b], spent);
                // The first blocks fill the filters and take the first Quality change.
                if (b >= 8)
                    worstSinglePass = std::max (worstSinglePass, spent);
            }
            benchmark::DoNotOptimize (work.getReadPointer (0));
        }
    }
    if (std::getenv ("ORVEL_BLOCK_TRACE") != nullptr)
        for (int b = 0; b < blocks; ++b)
            std::fprintf (stderr, "T %d %d %d %.3f\n", quality, (int) automation, b, least[(size_t) b]);
    state.counters["mean_block_ms"] = std::accumulate (least.begin(), least.end(), 0.0) / blocks;
    state.counters["worst_block_ms"] = *std::max_element (least.begin() + 8, least.end());
    state.counters["worst_single_pass_ms"] = worstSinglePass;
}
} // namespace

BENCHMARK (BM_AutomatedBlocks)
    ->ArgsProduct ({{0, 1, 2, 3}, {0, 1, 2, 3, 4}})
    ->ArgNames ({"quality", "automation"})
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
