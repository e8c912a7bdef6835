// The oversampling chains around the limiter, with nothing in between: the cost of 2x, 4x and
// 8x up- and downsampling for one stereo or mono host sample.

#include "../tests/dsp/OversamplingChains.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;

std::vector<double> sine (double hz)
{
    std::vector<double> v (blockSize);
    for (int i = 0; i < blockSize; ++i)
        v[static_cast<std::size_t> (i)] = 0.5 * std::sin (2.0 * 3.141592653589793 * hz * i / hostRate);
    return v;
}

void report (benchmark::State& state)
{
    const double samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["per_host_sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of stereo audio at 48 kHz per second of processing.
    state.counters["realtime_x"] = benchmark::Counter (samples / hostRate, benchmark::Counter::kIsRate);
}

/** Two lanes of doubles, as the algorithm host runs them. */
void TwoMonoLanes (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    orvel::test::OversamplingChains<double> left, right;
    const auto l = sine (997.0), r = sine (1499.0);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < blockSize; ++i)
            sum += left.process (factor, l[static_cast<std::size_t> (i)]) +
                   right.process (factor, r[static_cast<std::size_t> (i)]);
        benchmark::DoNotOptimize (sum);
    }
    report (state);
}

/** One lane of stereo samples. */
void OneStereoLane (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    orvel::test::OversamplingChains<S_Sample> chains;
    const auto l = sine (997.0), r = sine (1499.0);
    for (auto _ : state)
    {
        S_Sample sum;
        for (int i = 0; i < blockSize; ++i)
            sum += chains.process (factor, S_Sample (l[static_cast<std::size_t> (i)], r[static_cast<std::size_t> (i)]));
        benchmark::DoNotOptimize (sum);
    }
    report (state);
}

/** One lane of stereo samples, a host block at a time through the block forms, as steady play
    runs them; range 1 = 0 keeps them off the AVX registers. */
void OneStereoLaneBlocks (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    orvel::test::OversamplingChains<S_Sample> chains;
    chains.setWideRuns (state.range (1) != 0);
    const auto l = sine (997.0), r = sine (1499.0);
    std::vector<S_Sample> in (blockSize), work (static_cast<std::size_t> (blockSize * factor)), out (blockSize);
    for (int i = 0; i < blockSize; ++i)
        in[static_cast<std::size_t> (i)] = S_Sample (l[static_cast<std::size_t> (i)], r[static_cast<std::size_t> (i)]);
    for (auto _ : state)
    {
        chains.upsampleBlock (factor, in.data(), work.data(), blockSize);
        chains.downsampleBlock (factor, work.data(), out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
    }
    report (state);
}

/** One channel a host block at a time through the block forms, as mono play runs them:
    neighbouring windows share a register, four in AVX registers or (range 1 = 0) two. */
void OneMonoLaneBlocks (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    orvel::test::OversamplingChains<double> chains;
    chains.setWideRuns (state.range (1) != 0);
    const auto in = sine (997.0);
    std::vector<double> work (static_cast<std::size_t> (blockSize * factor)), out (blockSize);
    for (auto _ : state)
    {
        chains.upsampleBlock (factor, in.data(), work.data(), blockSize);
        chains.downsampleBlock (factor, work.data(), out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
    }
    report (state);
}
} // namespace

BENCHMARK (TwoMonoLanes)->Arg (2)->Arg (4)->Arg (8);
BENCHMARK (OneStereoLane)->Arg (2)->Arg (4)->Arg (8);
BENCHMARK (OneStereoLaneBlocks)->ArgsProduct ({{2, 4, 8}, {0, 1}});
BENCHMARK (OneMonoLaneBlocks)->ArgsProduct ({{2, 4, 8}, {0, 1}});
