#pragma once

#include "params/DiscreteParameter.h"
#include "params/ParamList.h"
#include "params/SettingsFileStamp.h"

#include <functional>

/** The settings all the maker's products share, kept in a settings file ("global.conf") in
    the maker's folder. Every instance holds its own copy of the values: saveConfig writes
    this instance's changes, idleCheck picks up those of other instances and products.
    Message thread only. */
class GlobalParamList : public ParamList
{
public:
    /** Milliseconds of a monotonic-enough clock; replaceable so tests can drive idleCheck. */
    using Clock = std::function<juce::int64()>;

    explicit GlobalParamList (int count);
    ~GlobalParamList() override = default;

    /** Stores p at index (owned), deleting the previous occupant; ignored for a bad index. */
    void addParameter (int index, DiscreteParameter* p);
    /** Entries must be discrete settings: this does nothing and the caller keeps p. */
    void addParameter (int index, Parameter* p) override;

    /** Binds the list to its file: loads it (creating it with the current values when it is
        missing) and records its stamp. Nobody asked for the making: while another program holds
        the settings lock it is postponed, not waited for. */
    void setConfigFileName (const juce::String& name);
    /** Tries a postponed making of the file again, without waiting; returns whether it is still
        postponed. idleCheck tries it too. */
    bool retryPostponedCreation();
    bool isCreationPostponed() const noexcept { return creationPostponed; }
    /** Writes the values this instance changed since it last loaded or saved the file over
        what the file holds now, and takes the file's other values, so that what other instances
        and processes saved meanwhile is kept. A failure says why; the changed values stay in
        memory either way and are written by the next save. */
    juce::Result saveConfig();
    /** Reloads the file when another writer replaced or changed it since this list last loaded
        or wrote it (its stamp differs from the recorded one), looking at most once per second.
        Call it on every editor refresh tick. */
    void idleCheck();

    /** Whether the file was found unreadable (it could not be opened, read or parsed) when last
        loaded or saved: it is kept as it is, and no settings can be saved until it can be read
        or is removed. */
    bool isFileUnreadable() const noexcept { return fileUnreadable; }
    /** The full path of the list's file; empty before setConfigFileName. */
    const juce::String& getConfigFilePath() const noexcept { return fullPath; }

    /** A value by section and key of the list's file, read from disk every time. */
    bool getConfigValue (const juce::String& section, const juce::String& key, juce::String& value);
    /** Writes a value by section and key into the list's file; false when it was not written. */
    bool setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);

    void setClock (Clock newClock) { clock = std::move (newClock); }

private:
    /** Records the values as the file now holds them, to tell this instance's changes apart. */
    void rememberValues();
    /** Loads the file (making it when missing) and records its stamp. */
    void load();

    juce::String fileName;
    /** Each entry's value text when the file was last loaded or saved. */
    std::vector<juce::String> fileValues;
    juce::String fullPath;
    SettingsFileStamp lastStamp;
    juce::int64 lastCheck = 0;
    bool fileUnreadable = false;
    bool creationPostponed = false;
    Clock clock{[] { return juce::Time::currentTimeMillis(); }};
};
