/*
 * Repairs and tests write access to a folder. A recursive lstat walk adds the owner's write bit to
 * each entry it reaches. ensureWritable proves access by creating and deleting a probe file, and
 * grants write access at most twice.
 */
#include "overlays/ConfigFolderAccess.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace
{
/** lstat-based walk: a link is skipped, so neither it nor what it points to is changed. */
bool addOwnerWrite (const juce::String& path)
{
    struct stat info;
    if (lstat (path.toRawUTF8(), &info) != 0)
        return false;
    if (S_ISLNK (info.st_mode))
        return true;

    // Only the owner write bit is added. The mask 07777 keeps the permission, setuid, setgid and
    // sticky bits and drops the file-type bits. An entry that already has the bit is not touched.
    bool ok = (info.st_mode & S_IWUSR) != 0 || chmod (path.toRawUTF8(), (info.st_mode & 07777) | S_IWUSR) == 0;
    if (! S_ISDIR (info.st_mode))
        return ok;

    DIR* dir = opendir (path.toRawUTF8());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir (dir))
    {
        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
            continue;
        // The recursive call comes first in the &&, so every entry is still visited after a
        // failure; ok ends false if any entry failed.
        ok = addOwnerWrite (path + "/" + juce::String::fromUTF8 (entry->d_name)) && ok;
    }
    closedir (dir);
    return ok;
}

bool createAndDeleteProbe (const juce::File& folder)
{
    const auto probe = folder.getChildFile (".tmp");
    if (! probe.create())
        return false;
    // The result of deleting is ignored; only the creation decides the outcome.
    probe.deleteFile();
    return true;
}
} // namespace

bool ConfigFolderAccess::grantOwnerWrite (const juce::File& folder)
{
    return addOwnerWrite (folder.getFullPathName());
}

bool ConfigFolderAccess::ensureWritable (const juce::File& folder)
{
    if (! folder.hasWriteAccess())
        grantOwnerWrite (folder);
    // The probe decides, not the folder's own report. The second grant runs only if the folder
    // still reports no write access after the first probe fails.
    if (createAndDeleteProbe (folder))
        return true;
    if (! folder.hasWriteAccess())
        grantOwnerWrite (folder);
    return createAndDeleteProbe (folder);
}
