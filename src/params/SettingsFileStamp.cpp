/*
 * Reads a file's stat data into a stamp, so that comparing two stamps tells whether the settings
 * file was replaced or changed.
 */
#include "params/SettingsFileStamp.h"

#include <sys/stat.h>

SettingsFileStamp SettingsFileStamp::of (const juce::File& file)
{
    struct stat info;
    SettingsFileStamp stamp;
    // A failed stat or a folder at the path returns the default stamp, which compares equal to a
    // missing file's.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
        return stamp;
    stamp.present = true;
    stamp.device = (std::uint64_t) info.st_dev;
    stamp.inode = (std::uint64_t) info.st_ino;
    stamp.size = (std::int64_t) info.st_size;
    stamp.modifiedSeconds = (std::int64_t) info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = (std::int64_t) info.st_mtim.tv_nsec;
    stamp.changedSeconds = (std::int64_t) info.st_ctim.tv_sec;
    stamp.changedNanoseconds = (std::int64_t) info.st_ctim.tv_nsec;
    return stamp;
}
