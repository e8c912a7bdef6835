#pragma once

// An open() that fails as a failing disk or a lost network share makes it fail, without root. A
// test program that compiles OpenFailure.cpp replaces the C library's open() and access() for the
// code it links, JUCE included; a module it loads keeps the C library's.

#include <juce_core/juce_core.h>

namespace orvel::test
{
/** While it lives, every open() and access() of the path `target` fails with `error`, as both
    fail when the file system under the path does. Anything else goes through. Only one may live
    at a time. */
class OpenFailure
{
public:
    OpenFailure (const juce::File& target, int error);
    ~OpenFailure();

    OpenFailure (const OpenFailure&) = delete;
    OpenFailure& operator= (const OpenFailure&) = delete;

    /** The opens and looks at the target refused so far. */
    int refused() const;
};
} // namespace orvel::test
