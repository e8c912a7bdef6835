// Opening a folder or a link (Process::openDocument) from a host holding much memory: it runs on
// the message thread, and every fork() of the host copies page tables in proportion to the memory
// it has touched. Args: the gigabytes the host has touched; the time is per call, of a program
// that ends at once. The 8 GB case runs a few calls only, and is skipped while the machine has
// not that much memory to spare.

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

#include <cstring>

#include <sys/mman.h>

namespace
{
/** Memory the machine can give now without taking it from others, in bytes. */
std::size_t availableMemory()
{
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/meminfo").loadFileAsString()))
        if (line.startsWith ("MemAvailable:"))
            return (std::size_t) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
    return 0;
}

void BM_OpenDocumentFromALargeHost (benchmark::State& state)
{
    const auto bytes = (std::size_t) state.range (0) << 30;
    constexpr std::size_t spare = std::size_t (2) << 30; // left to the machine's other work
    if (availableMemory() < bytes + spare)
    {
        state.SkipWithError ("not enough memory to spare on this machine now");
        return;
    }
    auto* const memory = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
    {
        state.SkipWithError ("the memory could not be mapped");
        return;
    }
    // In small pages, as a host's many allocations are: each takes an entry of the page tables.
    ::madvise (memory, bytes, MADV_NOHUGEPAGE);
    std::memset (memory, 1, bytes);

    for (auto _ : state)
        if (! juce::Process::openDocument ("/bin/true", {}))
            state.SkipWithError ("the program was not started");

    ::munmap (memory, bytes);
}
} // namespace

BENCHMARK (BM_OpenDocumentFromALargeHost)->Arg (2)->Iterations (20)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenDocumentFromALargeHost)->Arg (8)->Iterations (5)->Unit (benchmark::kMillisecond);
