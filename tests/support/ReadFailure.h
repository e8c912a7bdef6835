#pragma once

// A read() that fails as a failing disk makes it fail, without root. A test program that compiles
// ReadFailure.cpp replaces the C library's read() for the code it links, JUCE included; a module it
// loads keeps the C library's.

#include <juce_core/juce_core.h>

namespace orvel::test
{
/** While it lives, every read() of the file at `target` fails with `error`: whatever descriptor
    reads the file found at that path when the read is made. Reads of anything else go through.
    Only one may live at a time. */
class ReadFailure
{
public:
    ReadFailure (const juce::File& target, int error);
    ~ReadFailure();

    ReadFailure (const ReadFailure&) = delete;
    ReadFailure& operator= (const ReadFailure&) = delete;

    /** The reads of the target refused so far. */
    int refused() const;
};
} // namespace orvel::test
