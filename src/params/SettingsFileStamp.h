#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** What stat tells of a settings file, to see whether another writer replaced it: each save renames
    a new file over the old one, so its device and inode, size, or modification or change time
    (with nanoseconds) differ from the last stamp seen, even within the same second; a change of
    rights alone moves the change time. A missing file has a stamp of its own. */
class SettingsFileStamp
{
public:
    /** The stamp of a missing file. */
    SettingsFileStamp() = default;

    /** The file's stamp now; the missing file's when there is none, a folder stands in its place
        or it cannot be looked at. Any thread. */
    static SettingsFileStamp of (const juce::File& file);

    bool exists() const noexcept { return present; }

    bool operator== (const SettingsFileStamp&) const noexcept = default;

private:
    bool present = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0, changedNanoseconds = 0;
};
