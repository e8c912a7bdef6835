#pragma once

#include <juce_core/juce_core.h>

/** Makes one read, change and replacement of a settings file in the maker's folder a single step
    for every process of the product: an advisory lock (flock) on a file beside the folder, held
    while it lives. The lock file lies beside the folder, not in it, so that an export does not
    pack it and an import or a deletion that swaps the folder does not leave it on the old one.

    Re-entrant within the process: a holder may take it again, and other threads of the process
    wait for the holder as other processes do. The wait is bounded; past it, or when the lock
    file cannot be opened or locked (no lock support, no rights, a read-only file system), the
    holder goes on without the lock, as writers did before there was one: a save never fails
    for the lock alone.

    Taken last: inside UberParamManager::config_root_guard and UberParamManager::file_guard
    where a writer takes them, so that neither is waited for while it is held. It may wait, so
    never on the audio thread. */
class SettingsFileLock
{
public:
    /** How long a holder waits for another holder at most, in milliseconds. */
    static constexpr int maxWaitMs = 2000;

    /** Takes the lock of makerFolder (the maker's folder of the user by default), waiting at
        most maxWaitMs. Any thread but the audio thread. */
    explicit SettingsFileLock (const juce::File& makerFolder = getDefaultMakerFolder());
    ~SettingsFileLock();

    SettingsFileLock (const SettingsFileLock&) = delete;
    SettingsFileLock& operator= (const SettingsFileLock&) = delete;

    /** Whether other processes of the product are kept out while this lives. */
    bool isLocked() const noexcept { return locked; }

    /** The lock file of makerFolder: its sibling with ".lock" appended to the folder's name. */
    static juce::File getLockFile (const juce::File& makerFolder);
    static juce::File getDefaultMakerFolder();

private:
    juce::String path;
    bool inProcess = false;
    bool counted = false;
    bool locked = false;
};
