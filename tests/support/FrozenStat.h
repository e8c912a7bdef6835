#pragma once

// A stat() that does not see a file replaced, as on a file system that hands the replaced file's
// freed inode to the new one at once and whose clock ticks coarser than the saves (ext4 does
// both), without needing that timing. A test program that compiles FrozenStat.cpp replaces the C
// library's stat() and stat64() for the code it links, JUCE included.

#include <juce_core/juce_core.h>

namespace orvel::test
{
/** While it lives, stat() of the path `target` tells what it told when this was made, whatever
    happens to the file since. Anything else goes through. Only one may live at a time. */
class FrozenStat
{
public:
    explicit FrozenStat (const juce::File& target);
    ~FrozenStat();

    FrozenStat (const FrozenStat&) = delete;
    FrozenStat& operator= (const FrozenStat&) = delete;
};
} // namespace orvel::test
