#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

#include <unistd.h>

/** The maker's local-data folder ("Quillon" in the user's application-data directory, the home
    of "global.conf", the product configurations and the user presets) as a whole: packing it
    into a zip archive, replacing it from one, and deleting it. A package holds every regular
    file below the folder under its relative path, stored, links followed, but for a settings
    writer's temporary files (ParamList::isTemporarySettingsFile); it is valid when it has
    "global.conf" at its root and the products can read every settings file there. An export
    holds the settings lock while it reads the folder, opens nothing but regular files (a pipe
    would block it for ever) and refuses the whole folder when a part of it cannot be read.

    Nothing the user saved is lost: an import checks the whole package before it touches the
    folder, unpacks into an emptied sibling "Quillon.temp" checking every entry's size and
    checksum, moves the folder aside to "Quillon.old" (kept until the next import) and only
    then moves the unpacked copy in; any failing step rolls back. When the roll-back fails too,
    the previous content moves on to a sibling that no later import or deletion touches. An
    export writes only what an import reads back as it was, and says done only of a package
    the import's own checks take. Link entries are never unpacked.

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
        /** Export: the archive could not be written, or not read back as written; an existing
            target is left as it was. */
        cannotWrite,
        /** Export, import or delete: another program kept the settings lock for all of the
            wait, so the folder could not be read or changed as a whole; nothing was written or
            changed. */
        settingsBusy,
        /** Export: more than the size limit or than a package's 65535 entries, links followed,
            counting what is read as well as the sizes listed before. */
        tooLarge,
        /** Export: a link in the folder leads back to a folder it lies in. */
        linkCycle,
        /** Export: a pipe, socket or device in the folder, links followed; getOutcomeItem()
            names it. */
        specialFile,
        /** Export or delete: the folder, or a file or folder in it, cannot be read, or a folder
            it lies in cannot be entered; getOutcomeDetails() names it and gives the system's
            reason. */
        cannotRead,
        /** Export: a file or folder name an import would refuse or read otherwise (a leading
            "~", a colon second, a backslash, bytes that are not UTF-8); getOutcomeItem() names
            it. Nothing was written. */
        unsupportedName,
        /** Export: a settings file at the folder's root (as an import reads them) that the
            products cannot read, so no import would take the package; getOutcomeItem() names
            it and getOutcomeDetails() says why. Nothing was written. */
        unreadableSettingsFile,
        /** Import: the package lies inside the folder or one of its two siblings. */
        packageInsideData,
        /** Import: an entry is a symbolic link, absolute, starts with "~", climbs out with ".."
            or names the folder itself. */
        unsafeEntry,
        /** Import: no zip entries, an entry's name JUCE would read as another (bytes that are not
            UTF-8 read as a printable character or an end of text), no "global.conf" at the root,
            or a settings file at the root ("global.conf", a product's configuration; not a
            writer's temporary file) that cannot be read or parsed. */
        invalidPackage,
        /** Import: the package expands beyond the size limit, an entry's data is damaged, cut
            short or longer than its directory says, or an entry could not be written (then
            getOutcomeDetails() gives the system's reason). The folder is left as it was. */
        cannotUnpack,
        /** Import: the folder could not be replaced; it was restored. */
        cannotReplace,
        /** Import: the folder could not be replaced and not be restored either; its previous
            content is in the folder getOutcomeItem() names: "Quillon.kept" (numbered on from the
            highest when one exists), or "Quillon.old" when it could not be moved on either. */
        cannotRestore,
        /** Delete: something of the folder is left. */
        cannotDelete,
        /** Export or import: the file chooser answered without naming the file picked (the
            desktop's dialog cannot print a path that is not valid UTF-8), so nothing was read or
            written. Told by the dialogs, which ask for the file; the package's own operations
            never end so. */
        unnamedPlace,
        /** Export or import: the desktop's file dialog did not start or ended with an error, so
            nothing was read or written. Told by the dialogs, as unnamedPlace. */
        chooserFailed
    };

    /** How much a package may hold unpacked: generously more than a real folder. */
    static constexpr juce::int64 maxPackageSize = 256 * 1024 * 1024;

    /** The folder to manage; the default is the maker's folder of the current user. */
    explicit KX_LocalDataPackage (const juce::File& folder = getDefaultFolder());

    static juce::File getDefaultFolder();
    const juce::File& getFolder() const noexcept { return folder; }
    /** "Quillon.temp", the unpacked package while an import runs. */
    juce::File getTempFolder() const;
    /** "Quillon.old", the content before the last import. */
    juce::File getOldFolder() const;

    /** What the last outcome names, and why it came about. */
    struct Details
    {
        /** The file or folder the outcome names (specialFile, cannotRead, unsupportedName,
            cannotRestore, unreadableSettingsFile). */
        juce::File item;
        /** cannotRead: whether the item was a folder when it failed; it may be gone since. */
        bool isFolder = false;
        /** cannotRead: the system's error number (errno); 0 when none was given. cannotUnpack:
            why an entry could not be written; 0 when the package itself is damaged. */
        int error = 0;
        /** cannotRead: item is a folder the local-data folder lies in, which cannot be entered,
            so the local-data folder itself could not be reached. */
        bool aboveFolder = false;
        /** cannotRestore: the folders failed imports left beside the folder, oldest first and
            ending with item, which holds what the folder held before this import. */
        juce::Array<juce::File> kept;
        /** unreadableSettingsFile: why the products cannot read item, as their settings file
            reader says it ("larger than 262144 bytes", "is not valid UTF-8 text", ...). */
        juce::String problem;
    };

    /** Whether there is local data to export: done; noLocalData without "global.conf";
        cannotRead naming the folder when the folder itself cannot be read, or naming a folder
        above it that cannot be entered: either hides its "global.conf". */
    Outcome findLocalData();
    /** The regular files that a package of the folder holds, in a stable order, links followed;
        done, or why the folder cannot be packed (tooLarge, linkCycle, specialFile, cannotRead,
        unsupportedName). */
    Outcome findPackagedFiles (juce::Array<juce::File>& files);

    /** Writes the package to a temporary file beside target, checks it as an import checks a
        package, then replaces target with it; no settings file changes while the folder is
        read. Only a package an import takes is reported done. */
    Outcome exportTo (const juce::File& target);
    /** Replaces the folder with the content of the package. */
    Outcome importFrom (const juce::File& package);
    /** Deletes the folder; a link inside it is removed, never what it points to. cannotRead
        when a folder above it cannot be entered, as then nothing of it can be seen. */
    Outcome deleteAll();

    /** What the last outcome of findLocalData, findPackagedFiles, exportTo, importFrom or
        deleteAll names and why (specialFile, cannotRead, unsupportedName, unreadableSettingsFile,
        cannotUnpack, cannotRestore); empty for the others. */
    const Details& getOutcomeDetails() const noexcept { return details; }
    /** The item of getOutcomeDetails(). */
    const juce::File& getOutcomeItem() const noexcept { return details.item; }

    static constexpr const char* requiredFile = "global.conf";

    /** The message both settings dialogs show for settingsBusy, tooLarge, linkCycle, specialFile,
        cannotRead, unsupportedName, unreadableSettingsFile, cannotUnpack, cannotRestore,
        unnamedPlace and chooserFailed, from the outcome's details; empty for the outcomes each
        dialog words itself. */
    static juce::String explain (Outcome outcome, const Details& details);

    /** Whether a folder can be listed and entered, or a file opened for reading; false leaves
        the reason in errno. */
    static bool isReadable (const juce::File& item);
    /** Whether a folder can be entered, so that what lies in it can be reached; false leaves the
        reason in errno (ENOENT or ENOTDIR when there is no such folder). */
    static bool canBeEntered (const juce::File& folder);

    /** The most an export packs and an import unpacks, in bytes. */
    juce::int64 sizeLimit = maxPackageSize;
    /** Moves a file or folder to a new path, as the import's swap does it; replaceable, so that
        tests can make a step of the swap fail. */
    std::function<bool (const juce::File& from, const juce::File& to)> move =
        [] (const juce::File& from, const juce::File& to) { return from.moveFileTo (to); };
    /** Whether the folder, or a file or folder below it, can be read, asked of each before an
        export packs it; false leaves the reason in errno. Replaceable, so that tests can make one
        unreadable (root reads everything) or take it away between the listing and the reading. */
    std::function<bool (const juce::File& item)> canRead = isReadable;
    /** Whether a folder above the local-data folder can be entered, asked of each from the
        root down before an export or a deletion looks for the folder; false leaves the reason
        in errno. Replaceable, so that tests can make one refuse (root enters everything). */
    std::function<bool (const juce::File& folder)> canEnter = canBeEntered;
    /** Reads from a file the export packs, as ::read does (−1 with errno set on failure);
        replaceable, so that tests can make a read fail as a failing disk does. */
    std::function<ssize_t (int fd, void* buffer, size_t size)> readFile = [] (int fd, void* buffer, size_t size)
    { return ::read (fd, buffer, size); };
    /** Opens entry index of a package for the import's copy; replaceable, so that tests can hand
        the copy a stream that runs on past the entry's size. */
    std::function<std::unique_ptr<juce::InputStream> (juce::ZipFile& zip, int index)> openEntry =
        [] (juce::ZipFile& zip, int index)
    { return std::unique_ptr<juce::InputStream> (zip.createStreamForEntry (index)); };

private:
    /** Whether f is, or lies inside, the folder or one of its siblings (links resolved too). */
    bool isInsideManagedFolders (const juce::File& f) const;
    /** Unpacks every entry, or only those the import's check reads as settings files when
        settingsFilesOnly, into the emptied folder temp, checking each one; a file that could not
        be written leaves its reason in details.error. */
    Outcome unpack (juce::ZipFile& zip, const juce::File& package, const juce::File& temp,
                    bool settingsFilesOnly = false);
    /** Checks the package just written as an import checks it, on its settings files unpacked
        into a hidden folder beside the folder: done, unreadableSettingsFile naming the file of
        the folder, or cannotWrite when the package cannot be read back. */
    Outcome checkWritten (const juce::File& written);
    /** cannotRead naming the outermost folder above the folder that cannot be entered; done
        when each can, or when one is missing (then there is no folder either). */
    Outcome checkParentsCanBeEntered();
    /** Where the previous content goes when it cannot be put back: a sibling no import touches. */
    juce::File findKeptFolder() const;
    /** Every folder a failed import left the previous content in, oldest first. */
    juce::Array<juce::File> findKeptFolders() const;
    /** Records the item the outcome names. */
    Outcome refuse (Outcome outcome, const juce::File& item);
    /** Records a cannotRead of item, with the system's reason. */
    Outcome refuseReading (const juce::File& item, bool isFolder, int error);

    juce::File folder;
    Details details;
};
