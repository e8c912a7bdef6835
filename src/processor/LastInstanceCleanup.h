#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Process-wide resources that live until the last processor of the process is destroyed.
    Their owners (which may sit in libraries above the processor) register a release operation when
    they create the resource; the last processor's destructor runs them, and a later creation
    registers again. Any thread. */
class LastInstanceCleanup
{
public:
    using Operation = void (*)();

    /** Registers op; registering an op that is already waiting does nothing. */
    static void add (Operation op);

    /** Runs the waiting operations in registration order and forgets them. The operations run
        outside this list's lock, so they may register again. */
    static void runAll();

private:
    static juce::CriticalSection lock;
    static std::vector<Operation> operations;
};
