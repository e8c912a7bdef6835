// Quality changed while playing, through the built module as a host runs it (48 kHz stereo,
// 512-sample blocks, Depth 5, blocks paced at their real-time duration): the worst block from
// the change on, in thread CPU time and in wall time, the CPU time of the block that takes
// the new instances over, and the mean of steady blocks before the change. A block lasts
// 10.67 ms; the aim is a quarter of that in CPU time and less than that in wall time.

#include "HostKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <random>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
const char* qualityNames[] = {"Off", "Normal", "High", "Ultra"};

double threadCpuMs()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e3 + (double) t.tv_nsec * 1e-6;
}

struct Worst
{
    double cpuMs = 0.0, wallMs = 0.0, steadyCpuMs = 0.0, handOverCpuMs = 0.0;
    int handOverBlocks = -1;
};

/** Plays at `from`, changes to `to` and plays on until well after the hand-over. */
Worst measure (int from, int to)
{
    juce::String error;
    auto module = orvel::host::HostedModule::load (juce::File (ORVEL_BENCH_BUNDLE), rate, block, error);
    if (module == nullptr)
        return {};
    auto& p = module->processor();
    orvel::host::setLayout (p, 2, 0);
    orvel::host::setParameter (p, "Depth", "5", false, error);
    orvel::host::setParameter (p, "Recover", "100", false, error);
    orvel::host::setParameter (p, "Quality", qualityNames[from], false, error);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> work (2, block);
    juce::MidiBuffer midi;
    std::mt19937 random (3);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    const auto period = std::chrono::microseconds ((int) (1e6 * block / rate));
    auto deadline = std::chrono::steady_clock::now();

    Worst worst;
    auto* quality = orvel::host::findParameter (p, "Quality");
    constexpr int preRoll = 40, total = 160;
    double steadySum = 0.0;
    for (int b = 0; b < total; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                work.setSample (c, i, noise (random));
        if (b == preRoll)
            quality->setValueNotifyingHost ((float) to / 3.0f);

        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        p.processBlock (work, midi);
        const double cpu = threadCpuMs() - cpuStart;
        const double wall =
            std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wallStart).count();

        if (b >= preRoll)
        {
            worst.cpuMs = std::max (worst.cpuMs, cpu);
            worst.wallMs = std::max (worst.wallMs, wall);
            // The hand-over restarts the path: its first block comes out silent.
            if (worst.handOverBlocks < 0 && work.getMagnitude (0, block) == 0.0f)
            {
                worst.handOverBlocks = b - preRoll;
                worst.handOverCpuMs = cpu;
            }
        }
        else if (b >= preRoll / 2)
        {
            steadySum += cpu;
        }

        deadline += period;
        std::this_thread::sleep_until (deadline);
    }
    worst.steadyCpuMs = steadySum / (preRoll - preRoll / 2);
    p.releaseResources();
    return worst;
}

void BM_QualityChangeWhilePlaying (benchmark::State& state)
{
    const int from = (int) state.range (0), to = (int) state.range (1);
    Worst worst;
    for (auto _ : state)
        worst = measure (from, to);
    state.SetLabel (std::string (qualityNames[from]) + " -> " + qualityNames[to]);
    state.counters["worst_cpu_ms"] = worst.cpuMs;
    state.counters["worst_wall_ms"] = worst.wallMs;
    state.counters["steady_cpu_ms"] = worst.steadyCpuMs;
    state.counters["handover_blocks"] = worst.handOverBlocks;
    state.counters["handover_cpu_ms"] = worst.handOverCpuMs;
}
} // namespace

BENCHMARK (BM_QualityChangeWhilePlaying)
    ->Apply (
        [] (benchmark::internal::Benchmark* b)
        {
            for (int from = 0; from < 4; ++from)
                for (int to = 0; to < 4; ++to)
                    if (from != to)
                        b->Args ({from, to});
        })
    ->ArgNames ({"from", "to"})
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
