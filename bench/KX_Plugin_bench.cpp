/*
 * Runs the whole stereo signal path of the algorithm host one frame at a time, with no plugin
 * wrapper or host blocks around it. Path builds and prepares the host, then holds one 4096-frame
 * block of material that is fed again on every call. One benchmark measures steady play. The other
 * keeps switching the channel mode so that crossfades keep running.
 */
#include "dsp/KXP.h"
#include "dsp/KX_MasterStack.h"
#include "dsp/KX_Orvel_Algorithm.h"
#include "dsp/KX_Plugin.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr int blockFrames = 4096;

/** The whole signal path, stereo, Depth 5, Recover 100 %, prepared for a rate and factor. */
struct Path
{
    std::unique_ptr<KX_Plugin<KX_Orvel_Algorithm>> host = std::make_unique<KX_Plugin<KX_Orvel_Algorithm>>();
    std::vector<double> left, right;

    Path (int rate, int factor)
    {
        KX_MasterStack::addEntries (host->master);
        host->init (1);
        for (const auto& [id, value] : {std::pair{KXP.active, 1.0f}, {KXP.depth, 5.0f}, {KXP.recover, 100.0f}})
            host->master.set (id, value, false);
        KX_MasterStack::prepare (host->master, rate, 2, factor);
        host->flush();

        // Noise plus a sine, one block, repeated.
        std::mt19937 rng (11);
        std::normal_distribution<double> noise (0.0, 0.1);
        // The sine's phase uses the rate, so it is 5 kHz at every rate, and the fixed seed gives
        // every case the same noise.
        for (int n = 0; n < blockFrames; ++n)
        {
            const double s = 0.3 * std::sin (2.0 * std::numbers::pi * 5000.0 * n / rate);
            left.push_back (s + noise (rng));
            right.push_back (0.8 * s + noise (rng));
        }
    }

    void processBlock()
    {
        for (int n = 0; n < blockFrames; ++n)
        {
            double outL, outR;
            // Both outputs go to DoNotOptimize, so the per-frame calls cannot be dropped as
            // unused.
            host->processStereo (left[(size_t) n], right[(size_t) n], outL, outR);
            benchmark::DoNotOptimize (outL);
            benchmark::DoNotOptimize (outR);
        }
    }
};

// kIsRate divides by elapsed seconds: at 48000 Hz an iteration is 4096 / 48000 ≈ 0.085 s of audio,
// so 100 iterations in one second give about 8.5.
void reportRealTime (benchmark::State& state, int rate)
{
    // Seconds of audio per CPU second.
    state.counters["x_realtime"] =
        benchmark::Counter ((double) state.iterations() * blockFrames / rate, benchmark::Counter::kIsRate);
}

void BM_SignalPath (benchmark::State& state)
{
    const int rate = (int) state.range (0), factor = (int) state.range (1);
    Path path (rate, factor);
    path.processBlock(); // past the first blocks of the overlap-add filters
    for (auto _ : state)
        path.processBlock();
    reportRealTime (state, rate);
}

void BM_SignalPathDuringCrossfade (benchmark::State& state)
{
    // Both instances run throughout: a new structural change whenever a crossfade ends.
    const int rate = (int) state.range (0), factor = (int) state.range (1);
    Path path (rate, factor);
    path.host->setCrossfadeTiming (50.0f, 10.0f);
    float mode = 0.0f;
    for (auto _ : state)
    {
        // A new mode is set only once the last crossfade has finished, so the toggle between 0 and
        // 1 never cuts into a running fade.
        if (path.host->getCrossfade().isFinished())
        {
            mode = 1.0f - mode;
            path.host->setParam (KXP.ch_mode, mode);
        }
        path.processBlock();
    }
    reportRealTime (state, rate);
}
} // namespace

// Each benchmark runs 3 rates × 4 factors = 12 cases.
BENCHMARK (BM_SignalPath)
    ->ArgsProduct ({{44100, 48000, 96000}, {1, 2, 4, 8}})
    ->ArgNames ({"rate", "factor"})
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SignalPathDuringCrossfade)
    ->ArgsProduct ({{44100, 48000, 96000}, {1, 2, 4, 8}})
    ->ArgNames ({"rate", "factor"})
    ->Unit (benchmark::kMillisecond);
