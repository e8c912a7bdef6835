#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** A file of the user's read whole, safely for any path found there: it is opened without
    blocking (a FIFO or a device named there is refused rather than waited on or read without
    end), only a regular file is read, and never more than a size limit. A file is missing only
    when the open itself says there is none; any other failure is kept as the reason. */
class BoundedFileRead
{
public:
    /** Reads file whole through one descriptor when it is a regular file of at most maxBytes
        bytes. Any thread; allocates up to maxBytes + 1 bytes, never blocks on what the path
        names. */
    BoundedFileRead (const juce::File& file, std::size_t maxBytes);

    /** Nothing is there: the open failed with "no such file" (or a folder on the way is a file). */
    bool isMissing() const noexcept { return missing; }
    /** Read whole; the bytes are the file's. */
    bool wasRead() const noexcept { return ! missing && problem.isEmpty(); }
    /** There, but not read: the system's reason for a failed open or read, "not a regular file",
        or "larger than N bytes". Empty when read or missing. */
    const juce::String& getProblem() const noexcept { return problem; }
    /** The file's bytes when wasRead(); empty otherwise. */
    const juce::MemoryBlock& getBytes() const noexcept { return bytes; }

private:
    juce::MemoryBlock bytes;
    juce::String problem;
    bool missing = false;
};
