/*
 * Keeps a locked, duplicate-free list of release operations that runAll empties and then calls in
 * order.
 */
#include "processor/LastInstanceCleanup.h"

#include <algorithm>

juce::CriticalSection LastInstanceCleanup::lock;
std::vector<LastInstanceCleanup::Operation> LastInstanceCleanup::operations;

void LastInstanceCleanup::add (Operation op)
{
    const juce::ScopedLock sl (lock);
    if (op != nullptr && std::find (operations.begin(), operations.end(), op) == operations.end())
        operations.push_back (op);
}

void LastInstanceCleanup::runAll()
{
    std::vector<Operation> waiting;
    {
        const juce::ScopedLock sl (lock);
        // Swapping empties the list under the lock, so an op that registers again while running
        // waits for the next runAll.
        waiting.swap (operations);
    }
    for (auto op : waiting)
        op();
}
