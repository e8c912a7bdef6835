#pragma once

#include <juce_core/juce_core.h>

/** Write access to the maker's settings folder (the home of "global.conf", the product
    configurations and the user presets), checked when the older settings dialog is built.
    Message thread (or any one thread at a time); the calls touch the file system and block briefly. */
class ConfigFolderAccess
{
public:
    ConfigFolderAccess() = delete;

    /** Adds the owner's write permission to folder and to everything below it. Group and other
        permissions stay as they are, and symbolic links are neither changed nor followed (a linked
        folder is left alone entirely). Returns false when an entry could not be read or changed. */
    static bool grantOwnerWrite (const juce::File& folder);

    /** Makes sure a file can be created in folder: grants the owner write access when the folder
        reports none, then creates and deletes ".tmp" in it, granting and trying once more when that
        fails. Returns whether a file could be created. */
    static bool ensureWritable (const juce::File& folder);
};
