#pragma once

#include <juce_core/juce_core.h>

/** Makes one read, change and replacement of a settings file in the maker's folder a single step
    for every process of the product: an advisory lock (flock) on a file beside the folder, held
    while it lives. The lock file lies beside the folder, not in it, so that an export does not
    pack it and an import or a deletion that swaps the folder does not leave it on the old one.

    Re-entrant within the process: a holder may take it again, and other threads of the process
    wait for the holder as other processes do. The wait is bounded; past it the lock is busy and
    the holder must not write (another writer may still put its older copy over the file). A
    holder nested in a busy one on the same thread is busy at once, so a save waits its bound
    only once. Only where the lock cannot be used at all (no lock file can be made or opened, no
    lock support) does the holder go on without it, as writers did before there was one.

    Taken first: before the instance lock of UberParamManager, its config_root_guard and its
    file_guard, never while one of them is held (a nested holder takes it at once), so that no
    reader waits behind a writer that waits for this lock. It may wait, so never on the audio
    thread. */
class SettingsFileLock
{
public:
    /** How long a holder waits for another holder at most, in milliseconds. */
    static constexpr int maxWaitMs = 2000;

    /** How a holder waits: a save the user asked for waits up to maxWaitMs; a write nobody asked
        for does not wait at all, and is busy whenever another holder has the lock. */
    enum class Wait
    {
        bounded,
        none
    };

    /** Takes the lock of makerFolder (the maker's folder of the user by default), waiting at
        most maxWaitMs, or not at all. Any thread but the audio thread. */
    explicit SettingsFileLock (const juce::File& makerFolder = getDefaultMakerFolder(), Wait wait = Wait::bounded);
    ~SettingsFileLock();

    SettingsFileLock (const SettingsFileLock&) = delete;
    SettingsFileLock& operator= (const SettingsFileLock&) = delete;

    /** Why a write must not go on: another writer held the lock for all of the wait. */
    static constexpr const char* busyReason = "the settings are being written by another program";

    /** Whether other processes of the product are kept out while this lives. */
    bool isLocked() const noexcept { return locked; }

    /** Whether another holder, in this process or another, kept the lock for all of the wait:
        then nothing may be written. */
    bool isBusy() const noexcept { return busy; }

    /** Whether a write may go on: the lock is held, or it cannot be used at all here. */
    bool mayWrite() const noexcept { return ! busy; }

    /** The lock file of makerFolder: its sibling with ".lock" appended to the folder's name. */
    static juce::File getLockFile (const juce::File& makerFolder);
    static juce::File getDefaultMakerFolder();

private:
    juce::String path;
    bool inProcess = false;
    bool counted = false;
    bool countedBusy = false;
    bool locked = false;
    bool busy = false;
};
