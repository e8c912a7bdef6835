#pragma once

#include <juce_core/juce_core.h>

/** The maker's local-data folder ("Quillon" in the user's application-data directory, the home
    of "global.conf", the product configurations and the user presets) as a whole: packing it
    into a zip archive, replacing it from one, and deleting it. A package holds every regular
    file below the folder under its relative path, stored; it is valid when it has "global.conf"
    at its root.

    Nothing the user saved is lost: an import checks the whole package before it touches the
    folder, unpacks into an emptied sibling "Quillon.temp", moves the folder aside to
    "Quillon.old" (kept until the next import) and only then moves the unpacked copy in; any
    failing step rolls back. Symbolic links are neither packed nor followed nor unpacked.

    Message thread (or any one thread at a time); the operations block while they copy files. */
class KX_LocalDataPackage
{
public:
    enum class Outcome
    {
        done,
        /** Export: the folder has no "global.conf". */
        noLocalData,
        /** Export: the target lies inside the folder or one of its two siblings. */
        targetInsideData,
        /** Export: the archive could not be written; an existing target is left as it was. */
        cannotWrite,
        /** Import: the package lies inside the folder or one of its two siblings. */
        packageInsideData,
        /** Import: an entry is a symbolic link, absolute, or climbs out with "..". */
        unsafeEntry,
        /** Import: no zip entries, or no "global.conf" at the root. */
        invalidPackage,
        /** Import: an entry could not be unpacked. */
        cannotUnpack,
        /** Import: the folder could not be replaced; it was restored (or, when even that
            failed, its previous content is in "Quillon.old"). */
        cannotReplace,
        /** Delete: something of the folder is left. */
        cannotDelete
    };

    /** The folder to manage; the default is the maker's folder of the current user. */
    explicit KX_LocalDataPackage (const juce::File& folder = getDefaultFolder());

    static juce::File getDefaultFolder();
    const juce::File& getFolder() const noexcept { return folder; }
    /** "Quillon.temp", the unpacked package while an import runs. */
    juce::File getTempFolder() const;
    /** "Quillon.old", the content before the last import. */
    juce::File getOldFolder() const;

    /** Whether the folder holds "global.conf". */
    bool hasLocalData() const;
    /** The regular files that a package of the folder holds, in a stable order; links and
        everything below a linked folder are left out. */
    juce::Array<juce::File> findPackagedFiles() const;

    /** Writes the package to a temporary file beside target, then replaces target with it. */
    Outcome exportTo (const juce::File& target) const;
    /** Replaces the folder with the content of the package. */
    Outcome importFrom (const juce::File& package) const;
    /** Deletes the folder; a link inside it is removed, never what it points to. */
    Outcome deleteAll() const;

    static constexpr const char* requiredFile = "global.conf";

private:
    /** Whether f is, or lies inside, the folder or one of its siblings (links resolved too). */
    bool isInsideManagedFolders (const juce::File& f) const;

    juce::File folder;
};
