#pragma once

// A rename() that fails as a full disk, an I/O error or another filesystem makes it fail, without
// root. A test program that compiles RenameFailure.cpp replaces the C library's rename() for the
// code it links, JUCE included; a module it loads keeps the C library's.

#include <juce_core/juce_core.h>

#include <functional>

namespace orvel::test
{
/** While it lives, the next rename() onto `target` fails with `error`, once; every other rename
    goes through. `atFailure`, when given, runs as that rename fails (before it returns). Only one
    may live at a time. */
class RenameFailure
{
public:
    RenameFailure (const juce::File& target, int error, std::function<void()> atFailure = {});
    ~RenameFailure();

    RenameFailure (const RenameFailure&) = delete;
    RenameFailure& operator= (const RenameFailure&) = delete;

    /** The renames onto the target so far, the failed one included. */
    int attempts() const;
};
} // namespace orvel::test
