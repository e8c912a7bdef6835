#pragma once

#include "params/Parameter.h"

#include <functional>
#include <vector>

/** An indexed list of a fixed number of owned parameters, with the list-wide change-mask
    operations and the reading and writing of their values as XML (one child element per
    parameter, named after its internal name) or as a settings file in the maker's folder.
    No locking of its own: callers hold the parameter manager's lock or the message thread. */
class ParamList
{
public:
    /** The text format of every settings-file write: UTF-8, lines wrapped at 255. */
    struct ParamListTextFormat : juce::XmlElement::TextFormat
    {
        ParamListTextFormat();
    };

    static const ParamListTextFormat WRITE_TO_FILE_PARAMS;

    /** Returned for an index outside the list, named "invalid"; writes through it are ignored. */
    static Parameter fake_parameter;

    explicit ParamList (int count);
    virtual ~ParamList();

    ParamList (const ParamList&) = delete;
    ParamList& operator= (const ParamList&) = delete;

    /** Stores p at index and owns it, deleting the previous occupant; for an index outside
        the list the call is ignored and the caller keeps p. */
    virtual void addParameter (int index, Parameter* p);

    /** Finishes construction: gives continuous parameters automatic snap values. Stops at the
        first empty entry, leaving the list uncommitted. */
    void commit();

    Parameter* operator[] (int index);
    Parameter* operator[] (int index) const;
    bool paramIndexValid (int index) const { return index >= 0 && index < count; }

    /** Tells every reader of the sample-rate-dependent parameters that they changed. */
    void setSampleRate (double sampleRate);
    /** ORs mask into every parameter's change mask. */
    void forceChanged (juce::uint32 mask);

    /** Writes each saved parameter's value text into root, replacing the text of an existing
        child (its attributes and position stay) or appending a new child. */
    void saveState (juce::XmlElement& root) const;
    /** Reads each parameter's value from its child of root; missing or unreadable children
        leave the value. */
    void loadState (const juce::XmlElement& root);

    /** Writes the settings file fileName in the maker's folder, creating the folder; no other
        process of the product reads and replaces the file in between. With
        update, a file holding our root keeps everything else it holds; a file that cannot be
        read or parsed is left untouched and the save fails. On failure the result says why. */
    juce::Result saveState (const juce::String& fileName, bool update) const;
    /** Reads the settings file, or creates it with the current values when it is missing; a file
        another process made meanwhile keeps its values, which are read, and gains only the
        entries it lacks; made, when given, tells whether that write failed and why. Nobody asked
        for the making, so it never waits for the settings lock: busy, it fails with
        SettingsFileLock::busyReason and makes nothing. Returns false when the file exists but
        cannot be opened, read or parsed (it is kept). */
    bool loadState (const juce::String& fileName, juce::Result* made = nullptr);
    /** Makes the settings file as loadState does when it is missing, without waiting for the
        settings lock: whatever a file another process made meanwhile holds is kept and read, and
        it gains only the entries it lacks. A failure says why (busyReason while the lock is held). */
    juce::Result makeSettingsFile (const juce::String& fileName);
    /** Whether the settings file exists but cannot be opened, read or parsed: such a file is
        kept, so nothing can be saved into it until it can be read or is removed. */
    static bool isSettingsFileUnreadable (const juce::String& fileName);

    /** Writes root in the settings text format into a temporary file beside file, then renames
        it over file; where a step fails the earlier file stays whole and the result carries the
        system's reason (for example "No space left on device"). Text larger than a settings file
        may be (SettingsFileContent::maxBytes) is not written: every later read would refuse it. */
    static juce::Result writeSettingsFile (const juce::XmlElement& root, const juce::File& file);
    /** Whether fileName is one that writeSettingsFile, or any writer using juce::TemporaryFile
        beside a settings file, gives its temporary file ("<name>_temp<hex>.conf"); such a file
        may be cut short by a killed writer and is never a settings file itself. */
    static bool isTemporarySettingsFile (const juce::String& fileName);
    /** Makes folder when it is missing; the failure says why it could not be made. */
    static juce::Result createFolder (const juce::File& folder);

    /** The path of fileName in the maker's folder, or of the folder itself (no trailing
        separator) for an empty name. Creates nothing. */
    static juce::String getConfigFileFullPath (const juce::String& fileName);
    static juce::String getSeparatorString();

protected:
    /** Whether the list writes p's value into its settings file. */
    static bool isSaved (const Parameter* p);
    /** Writes p's value text into root as saveState (root) does for each parameter. */
    static void saveValue (const Parameter& p, juce::XmlElement& root);
    /** Reads, changes and replaces the settings file fileName as one step for every process of
        the product, as saveState (fileName, update) does, with change putting the values into
        the root: the file's own root when update and it holds ours, else a new one. A save the
        user asked for waits for the settings lock its bounded time; one nobody asked for not at all. */
    static juce::Result changeSettingsFile (const juce::String& fileName, bool update,
                                            const std::function<void (juce::XmlElement&)>& change,
                                            bool askedFor = true);

    std::vector<Parameter*> parameters;
    int count = 0;
    bool committed = false;
};
