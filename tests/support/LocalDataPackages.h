#pragma once

// Good and hostile local-data packages, shared by the tests of the package itself and of the
// two settings dialogs that import through it: each dialog must refuse the same packages and
// leave the user's folder exactly as it was.

#include "localdata/KX_LocalDataPackage.h"
#include "params/SettingsFileContent.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel::test
{
/** Every entry below a folder by relative path: a file's content, "-> target" for a link and
    "<dir>" for a folder. */
inline std::map<juce::String, juce::String> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::String> entries;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto f = entry.getFile();
        const auto key = f.getRelativePathFrom (folder);
        if (f.isSymbolicLink())
            entries[key] = "-> " + f.getNativeLinkedTarget();
        else if (f.existsAsFile())
            entries[key] = f.loadFileAsString();
        else
            entries[key] = "<dir>";
    }
    return entries;
}

/** The files of a snapshot, without its folders. */
inline std::map<juce::String, juce::String> filesOnly (std::map<juce::String, juce::String> entries)
{
    std::erase_if (entries, [] (const auto& e) { return e.second == "<dir>"; });
    return entries;
}

using ZipEntries = std::vector<std::pair<juce::String, juce::String>>;

/** Writes a zip of the given (name, content) entries as the package builder writes them (stored,
    or deflated at a compression level above 0); the staging files go into a sibling folder,
    removed afterwards. */
inline juce::File writeZip (const juce::File& zip, const ZipEntries& entries, int compression = 0)
{
    auto staging = zip.getSiblingFile (zip.getFileName() + ".staging");
    staging.createDirectory();
    juce::ZipFile::Builder builder;
    int i = 0;
    for (const auto& [entryName, content] : entries)
    {
        auto source = staging.getChildFile (juce::String (i++));
        // The bytes as held, UTF-8 or not; an empty entry is an empty file.
        source.replaceWithData (content.toRawUTF8(), std::strlen (content.toRawUTF8()));
        source.create();
        builder.addFile (source, compression, entryName);
    }
    zip.deleteFile();
    {
        juce::FileOutputStream out (zip);
        builder.writeToStream (out, nullptr);
    }
    staging.deleteRecursively();
    return zip;
}

/** Rewrites a zip written by writeZip with its bytes changed: edit gets them, where the first
    entry's data starts and where its central directory record starts. */
inline juce::File editZip (const juce::File& zip, const std::function<void (char*, size_t data, size_t record)>& edit)
{
    juce::MemoryBlock bytes;
    zip.loadFileAsData (bytes);
    auto* b = static_cast<char*> (bytes.getData());
    const auto data = 30u + juce::ByteOrder::littleEndianShort (b + 26) + juce::ByteOrder::littleEndianShort (b + 28);
    // No archive comment: the end record is the last 22 bytes.
    const auto record = (size_t) juce::ByteOrder::littleEndianInt (b + bytes.getSize() - 22 + 16);
    edit (b, data, record);
    zip.replaceWithData (bytes.getData(), bytes.getSize());
    return zip;
}

/** Rewrites a zip written by writeZip with the "@"s of its entries' names, in order, replaced by
    the bytes of bytes (none of the entries' data holds "@"): the way to names that are not
    UTF-8, which JUCE's builder does not write as they are. */
inline juce::File withRawNameBytes (const juce::File& zip, const std::string& bytes)
{
    juce::MemoryBlock block;
    zip.loadFileAsData (block);
    auto* b = static_cast<char*> (block.getData());
    // The names are written twice, in the entries' headers and in the central directory, each
    // time in the same order.
    size_t next = 0;
    for (size_t i = 0; i < block.getSize(); ++i)
        if (b[i] == '@')
            b[i] = bytes[next++ % bytes.size()];
    zip.replaceWithData (block.getData(), block.getSize());
    return zip;
}

/** Text that deflate cannot shrink to nothing, so damage in its middle hits real data. */
inline juce::String presetText (int presets)
{
    juce::String text;
    for (int i = 0; i < presets; ++i)
        text << "<preset name=\"P" << i << "\" depth=\"" << (i * 37) % 101 << "\"/>\n";
    return text;
}

/** A package with one byte of an entry's data changed: read correctly, its checksum fails. */
inline juce::File packageWithAChangedByte (const juce::File& zip)
{
    return editZip (writeZip (zip, {{"Orvel.conf", presetText (200)}, {"global.conf", "<g/>"}}),
                    [] (char* b, size_t data, size_t) { b[data + 100] ^= 1; });
}

/** The most a file may take while a sound package is imported that cannot be written whole. */
constexpr rlim_t unpackFileSizeLimit = 4096;

/** A sound package with a file larger than unpackFileSizeLimit. */
inline juce::File packageLargerThanTheFileSizeLimit (const juce::File& zip)
{
    return writeZip (zip, {{"global.conf", "<g/>"}, {"Orvel.conf", presetText (300)}});
}

/** What both settings dialogs say when a sound package could not be written under the file-size
    limit, and when a package is damaged. */
constexpr const char* unwrittenPackageReport =
    "Opening file failed|Failed to unzip the provided file. Its files could not be written: File too large. Your "
    "local data is unchanged, and the package itself may be fine.";
constexpr const char* damagedPackageReport = "Opening file failed|Failed to unzip the provided file.";

/** A package that cannot be unpacked, and what both settings dialogs say of it. */
struct UnpackFailure
{
    const char* what;
    juce::File zip;
    /** Whether it is imported under a FileSizeLimit of unpackFileSizeLimit. */
    bool diskFull;
    const char* report;
};

/** A sound package on a full disk and a damaged one, written into scratch. */
inline std::vector<UnpackFailure> unpackFailures (const juce::File& scratch)
{
    scratch.createDirectory();
    return {{"a sound package on a full disk", packageLargerThanTheFileSizeLimit (scratch.getChildFile ("sound.zip")),
             true, unwrittenPackageReport},
            {"a damaged package", packageWithAChangedByte (scratch.getChildFile ("damaged.zip")), false,
             damagedPackageReport}};
}

/** The size limit of the package that imports the table's packages. */
constexpr juce::int64 tableSizeLimit = 64 * 1024;

struct PackageCase
{
    const char* what;
    juce::File zip;
    KX_LocalDataPackage::Outcome outcome;
    /** For a good package: the files of the folder after the import. */
    std::map<juce::String, juce::String> files;
};

/** What a hostile package must never reach: a file outside every managed folder (a link entry
    points at it), and the places the escaping entries aim at. */
struct PackageTargets
{
    PackageTargets (const juce::File& scratch, const KX_LocalDataPackage& package)
        : scratch (scratch), besideFolder (package.getFolder().getParentDirectory().getChildFile ("evil.txt"))
    {
        secret.getParentDirectory().createDirectory();
        secret.replaceWithText (secretText);
    }

    /** Whether nothing outside the folder was written or changed. */
    bool untouched() const
    {
        return secret.loadFileAsString() == secretText && ! scratch.getChildFile ("evil.txt").exists() &&
               ! besideFolder.exists() && ! scratch.getParentDirectory().getChildFile ("evil.txt").exists() &&
               ! juce::File ("/tmp/evil.txt").exists() && ! juce::File ("~/evil.txt").exists();
    }

    static constexpr const char* secretText = "not the user's settings";
    juce::File scratch, besideFolder;
    juce::File secret = scratch.getChildFile ("outside/secret.txt");
};

/** The table of packages, written into scratch (a folder beside or away from the local-data
    folder, not inside it), for an import with its size limit lowered to tableSizeLimit: the
    good ones last, as each of them replaces the folder. */
inline std::vector<PackageCase> packageCases (const juce::File& scratch, const KX_LocalDataPackage& package,
                                              const PackageTargets& targets)
{
    using Outcome = KX_LocalDataPackage::Outcome;
    scratch.createDirectory();
    auto zip = [&] (const char* name, const ZipEntries& entries, int compression = 0)
    { return writeZip (scratch.getChildFile (name), entries, compression); };

    // A link entry made from a real link, as an archiver stores one.
    auto linkStaging = scratch.getChildFile ("link-staging");
    linkStaging.createDirectory();
    targets.secret.createSymbolicLink (linkStaging.getChildFile ("global.conf"), true);
    juce::ZipFile::Builder linkBuilder;
    linkBuilder.addFile (linkStaging.getChildFile ("global.conf"), 0, "global.conf");
    const auto linkZip = scratch.getChildFile ("link.zip");
    {
        juce::FileOutputStream out (linkZip);
        linkBuilder.writeToStream (out, nullptr);
    }

    const auto valid = zip ("valid.zip", {{"global.conf", "<g/>"}, {"Orvel.conf", std::string (4000, 'x')}});
    const auto truncated = scratch.getChildFile ("truncated.zip");
    juce::MemoryBlock bytes;
    valid.loadFileAsData (bytes);
    truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    const auto textFile = scratch.getChildFile ("notes.zip");
    textFile.replaceWithText ("this is not a zip archive");
    const auto zeroBytes = scratch.getChildFile ("zero.zip");
    zeroBytes.create();

    // Damaged entries: each package lists them first, ahead of a sound "global.conf".
    const ZipEntries damageable = {{"Orvel.conf", presetText (200)}, {"global.conf", "<g/>"}};
    const auto changedByte = packageWithAChangedByte (scratch.getChildFile ("changed.zip"));
    const auto damagedDeflate = editZip (zip ("damaged.zip", damageable, 9),
                                         [] (char* b, size_t data, size_t)
                                         {
                                             const auto middle = data + juce::ByteOrder::littleEndianInt (b + 18) / 2;
                                             for (size_t i = 0; i < 8; ++i)
                                                 b[middle + i] ^= (char) 0x5a;
                                         });
    // The stored entry's data is given half its length: it ends before its size is reached.
    const auto cutShort = editZip (zip ("cut.zip", damageable),
                                   [] (char* b, size_t, size_t record)
                                   {
                                       const auto half = juce::ByteOrder::swapIfBigEndian (
                                           juce::ByteOrder::littleEndianInt (b + record + 20) / 2);
                                       std::memcpy (b + 18, &half, 4);
                                       std::memcpy (b + record + 20, &half, 4);
                                   });
    const auto tooLarge = zip ("large.zip", {{"global.conf", "<g/>"}, {"Orvel.conf", presetText (3000)}}, 9);
    // JUCE reads bytes that are not UTF-8 as other characters: a name is taken where it reads no
    // printable character and no end of text that the bytes do not hold.
    auto rawNames = [&] (const char* name, const ZipEntries& entries, const std::string& bytes)
    { return withRawNameBytes (zip (name, entries), bytes); };
    const auto longName = "Other@@" + juce::String::repeatedString ("x", 200) + ".conf";

    return {
        {"a stored entry with one byte changed", changedByte, Outcome::cannotUnpack, {}},
        {"a deflated entry with damaged data", damagedDeflate, Outcome::cannotUnpack, {}},
        {"an entry cut short", cutShort, Outcome::cannotUnpack, {}},
        {"a package that expands past the size limit", tooLarge, Outcome::cannotUnpack, {}},
        {"a link entry", linkZip, Outcome::unsafeEntry, {}},
        {"a ~/ entry", zip ("home.zip", {{"global.conf", "<g/>"}, {"~/evil.txt", "x"}}), Outcome::unsafeEntry, {}},
        {"a ..\\ entry", zip ("back.zip", {{"global.conf", "<g/>"}, {"..\\evil.txt", "x"}}), Outcome::unsafeEntry, {}},
        {"a ../ entry", zip ("up.zip", {{"global.conf", "<g/>"}, {"../evil.txt", "x"}}), Outcome::unsafeEntry, {}},
        {"a deeper ../ entry",
         zip ("up2.zip", {{"global.conf", "<g/>"}, {"a/../../evil.txt", "x"}}),
         Outcome::unsafeEntry,
         {}},
        {"an absolute entry",
         zip ("abs.zip", {{"global.conf", "<g/>"}, {"/tmp/evil.txt", "x"}}),
         Outcome::unsafeEntry,
         {}},
        {"an overlong end of text in a name",
         rawNames ("overlong.zip", {{"global.conf", "<g/>"}, {longName, "<o/>"}}, "\xc0\x80"),
         Outcome::invalidPackage,
         {}},
        {"a stray byte read as a slash in a settings file's name",
         rawNames ("stray.zip", {{"global.conf", "<g/>"}, {"Other@Product.conf", "volume=3"}}, "\xaf"),
         Outcome::invalidPackage,
         {}},
        {"no global.conf", zip ("none.zip", {{"Orvel.conf", "<o/>"}}), Outcome::invalidPackage, {}},
        {"global.conf in a subfolder only",
         zip ("sub.zip", {{"sub/global.conf", "<g/>"}}),
         Outcome::invalidPackage,
         {}},
        {"a truncated zip", truncated, Outcome::invalidPackage, {}},
        {"an empty zip", zip ("empty.zip", {}), Outcome::invalidPackage, {}},
        {"an empty file", zeroBytes, Outcome::invalidPackage, {}},
        {"a text file", textFile, Outcome::invalidPackage, {}},
        {"a missing file", scratch.getChildFile ("gone.zip"), Outcome::invalidPackage, {}},
        {"a package inside the folder",
         package.getFolder().getChildFile ("global.conf"),
         Outcome::packageInsideData,
         {}},
        {"a package inside the backup",
         package.getOldFolder().getChildFile ("earlier.zip"),
         Outcome::packageInsideData,
         {}},
        {"a package with subfolders and a hidden file",
         zip ("nested.zip", {{"global.conf", "<g n=\"1\"/>"}, {"presets/mine/a.xml", "<a/>"}, {".hidden", "h"}}),
         Outcome::done,
         {{"global.conf", "<g n=\"1\"/>"}, {"presets/mine/a.xml", "<a/>"}, {".hidden", "h"}}},
        {"a sub\\a.xml entry",
         zip ("backslash.zip", {{"global.conf", "<g/>"}, {"sub\\a.xml", "<a/>"}}),
         Outcome::done,
         {{"global.conf", "<g/>"}, {"sub/a.xml", "<a/>"}}},
        {"names that are not UTF-8 at the root and of folders",
         rawNames ("latin1.zip",
                   {{"global.conf", "<g/>"},
                    {"Other@.conf", "<o/>"},
                    {"Other@Product/state.xml", "<state/>"},
                    {"More@Product\\notes.xml", "<notes/>"}},
                   "\xff\xe9\xe9"),
         Outcome::done,
         {{"global.conf", "<g/>"},
          {juce::CharPointer_UTF8 ("Other\xff.conf"), "<o/>"},
          {juce::CharPointer_UTF8 ("Other\xe9Product/state.xml"), "<state/>"},
          {juce::CharPointer_UTF8 ("More\xe9Product/notes.xml"), "<notes/>"}}},
        {"the smallest package",
         zip ("small.zip", {{"global.conf", "<g/>"}}),
         Outcome::done,
         {{"global.conf", "<g/>"}}},
    };
}
/** What an unreadable item gives: false, with the reason in errno. */
inline bool refuseWith (int error)
{
    errno = error;
    return false;
}

/** Makes blocked, a folder above the package's folder, refuse to be entered, as a folder without
    search rights refuses a user (root enters everything). */
inline void refuseToEnter (KX_LocalDataPackage& package, const juce::File& blocked)
{
    package.canEnter = [blocked] (const juce::File& f)
    { return f != blocked ? KX_LocalDataPackage::canBeEntered (f) : refuseWith (EACCES); };
}

/** What both settings dialogs say after their title when a folder above the local-data folder,
    "{item}", cannot be entered. */
constexpr const char* unreachableFolderReport =
    "The local data cannot be reached, as the folder \"{item}\" it lies in cannot be entered: Permission denied. "
    "Nothing was changed. Please check its access rights and try again.";

/** A folder a package could not hold as it is, and the report both settings dialogs give. */
struct FolderCase
{
    const char* what;
    /** Adds the fault to a folder of the user's data, or to the package that exports it. */
    std::function<void (const juce::File& folder, KX_LocalDataPackage& package)> make;
    /** The report, "{item}" standing for the full path of item in the folder. */
    juce::String report;
    const char* item = "";
    /** Whether the export is refused before a file is asked for. */
    bool refusedBeforeChoice = false;

    juce::String reportFor (const juce::File& folder) const
    {
        return report.replace ("{item}", itemIn (folder).getFullPathName());
    }

    juce::File itemIn (const juce::File& folder) const
    {
        // Not getChildFile for a leading "~", which it reads as a home folder.
        return item[0] == '~' ? juce::File (folder.getFullPathName() + "/" + item) : folder.getChildFile (item);
    }
};

inline juce::int64 sizeOfFiles (const juce::File& folder)
{
    juce::int64 size = 0;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        size += f.getSize();
    return size;
}

/** A file the maker's other products may keep beside Orvel's at the root of the folder that
    the plugins cannot read as a settings file, so no import takes a package that holds it. */
struct RefusedSettingsFile
{
    const char* what;
    /** Its bytes, UTF-8 or not. */
    std::string bytes;
    /** What the settings file reader says of it. */
    juce::String problem;
};

inline std::vector<RefusedSettingsFile> refusedSettingsFiles()
{
    // Valid XML, and yet past what the reader takes.
    std::string large = "<OtherProduct>";
    while (large.size() <= SettingsFileContent::maxBytes)
        large += "<entry name=\"volume\" value=\"3\"/>\n";
    large += "</OtherProduct>";
    return {
        {"a settings file that is not XML", "volume=3\nmode=fast\n", "not well-formed XML"},
        {"a settings file over the size limit", large,
         "larger than " + juce::String ((juce::uint64) SettingsFileContent::maxBytes) + " bytes"},
        {"a settings file that is not valid UTF-8", "<OtherProduct mode=\"f\xe2st\"/>", "is not valid UTF-8 text"},
    };
}

/** The folder case of a settings file named name the plugins cannot read. */
inline FolderCase refusedSettingsFileCase (const RefusedSettingsFile& r, const char* name = "OtherProduct.conf")
{
    return {r.what,
            [bytes = r.bytes, name] (const juce::File& f, KX_LocalDataPackage&)
            { f.getChildFile (name).replaceWithData (bytes.data(), bytes.size()); },
            "Export failed|The local data folder holds the settings file \"{item}\", which the plugins cannot read (" +
                r.problem +
                "), so no import would take a package of it. Nothing was written. Please repair the file or move it "
                "out of the folder, and try again.",
            name};
}

inline std::vector<FolderCase> unexportableFolders()
{
    std::vector<FolderCase> cases;
    for (const auto& r : refusedSettingsFiles())
        cases.push_back (refusedSettingsFileCase (r));
    // Read as a settings file whatever the case of ".conf".
    auto upperCase = refusedSettingsFileCase (refusedSettingsFiles().front(), "OtherProduct.CONF");
    upperCase.what = "a settings file that is not XML ending in .CONF";
    cases.push_back (upperCase);
    std::vector<FolderCase> others = {
        {"a link back to the folder",
         [] (const juce::File& f, KX_LocalDataPackage&) { f.createSymbolicLink (f.getChildFile ("self"), true); },
         "Export failed|The local data folder holds a link that leads back to a folder it lies in, so it cannot be "
         "packed. Please remove the link and try again."},
        {"more than the size limit",
         [] (const juce::File& f, KX_LocalDataPackage& p)
         {
             p.sizeLimit = sizeOfFiles (f) + 1000;
             f.getChildFile ("big.bin").replaceWithText (juce::String::repeatedString ("x", 5000));
         },
         "Export failed|The local data holds more than a package can take (256 MB or 65535 files, counting what "
         "links point to). Nothing was written."},
        {"a name starting with ~",
         [] (const juce::File& f, KX_LocalDataPackage&)
         {
             // Not getChildFile, which reads a leading "~" as a home folder.
             juce::File (f.getFullPathName() + "/~backup").replaceWithText ("b");
         },
         "Export failed|The local data folder holds \"{item}\", whose name a package cannot keep (it starts with "
         "\"~\", has a colon as its second character, contains a backslash or is not valid UTF-8 text). Nothing was "
         "written. Please rename it and try again.",
         "~backup"},
        {"a pipe",
         [] (const juce::File& f, KX_LocalDataPackage&)
         { ::mkfifo (f.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600); },
         "Export failed|The local data folder holds \"{item}\", which is not a regular file (a pipe, socket or "
         "device), so it cannot be packed. Nothing was written. Please remove it and try again.",
         "pipe"},
        // Root reads everything: unreadable items are injected, as the system reports them.
        {"a sub-folder that cannot be read",
         [] (const juce::File& f, KX_LocalDataPackage& p)
         {
             f.getChildFile ("locked").createDirectory();
             p.canRead = [locked = f.getChildFile ("locked")] (const juce::File& item)
             { return item != locked || refuseWith (EACCES); };
         },
         "Export failed|The folder \"{item}\" of the local data cannot be read: Permission denied. Nothing was "
         "written. Please check its access rights and try again.",
         "locked"},
        // Its "global.conf" cannot be seen then; as root it is taken away to show that.
        {"the folder itself cannot be read",
         [] (const juce::File& f, KX_LocalDataPackage& p)
         {
             f.getChildFile ("global.conf").deleteFile();
             p.canRead = [f] (const juce::File& item) { return item != f || refuseWith (EACCES); };
         },
         "Export failed|The folder \"{item}\" of the local data cannot be read: Permission denied. Nothing was "
         "written. Please check its access rights and try again.",
         "", true},
        // Then the folder cannot even be looked at: that is no missing local data either.
        {"a folder above it cannot be entered",
         [] (const juce::File& f, KX_LocalDataPackage& p) { refuseToEnter (p, f.getParentDirectory()); },
         juce::String ("Export failed|") + unreachableFolderReport, "..", true},
        {"a file deleted between the listing and the reading",
         [] (const juce::File& f, KX_LocalDataPackage& p)
         {
             const auto gone = f.getChildFile ("notes.xml");
             gone.replaceWithText ("<notes/>");
             p.canRead = [gone] (const juce::File& item)
             {
                 if (item == gone)
                     gone.deleteFile();
                 return true;
             };
         },
         "Export failed|The file \"{item}\" of the local data cannot be read: No such file or directory. Nothing was "
         "written. Please try again.",
         "notes.xml"},
        {"a folder deleted between the listing and the reading",
         [] (const juce::File& f, KX_LocalDataPackage& p)
         {
             const auto gone = f.getChildFile ("presets");
             gone.getChildFile ("mine").createDirectory();
             gone.getChildFile ("mine/a.xml").replaceWithText ("<a/>");
             p.canRead = [gone] (const juce::File& item)
             {
                 if (item == gone)
                     gone.deleteRecursively();
                 return KX_LocalDataPackage::isReadable (item);
             };
         },
         "Export failed|The folder \"{item}\" of the local data cannot be read: No such file or directory. Nothing "
         "was written. Please try again.",
         "presets"},
        {"a read that fails as on a failing disk",
         [] (const juce::File& f, KX_LocalDataPackage& p)
         {
             p.readFile = [failing = f.getChildFile ("global.conf")] (int fd, void* buffer, size_t size) -> ssize_t
             {
                 struct stat opened = {}, target = {};
                 if (::fstat (fd, &opened) == 0 && ::stat (failing.getFullPathName().toRawUTF8(), &target) == 0 &&
                     opened.st_ino == target.st_ino && opened.st_dev == target.st_dev)
                 {
                     errno = EIO;
                     return -1;
                 }
                 return ::read (fd, buffer, size);
             };
         },
         "Export failed|The file \"{item}\" of the local data cannot be read: Input/output error. Nothing was "
         "written. Please try again.",
         "global.conf"},
    };
    cases.insert (cases.end(), others.begin(), others.end());
    return cases;
}

/** Makes every move to the package's folder fail, so a failed swap cannot be undone either. */
inline void failRestores (KX_LocalDataPackage& package)
{
    package.move = [folder = package.getFolder()] (const juce::File& from, const juce::File& to)
    { return to != folder && from.moveFileTo (to); };
}

/** The folders the previous data went to when it could not be put back ("Quillon.kept", ...). */
inline juce::Array<juce::File> keptFolders (const KX_LocalDataPackage& package)
{
    const auto& folder = package.getFolder();
    auto kept = folder.getParentDirectory().findChildFiles (juce::File::findDirectories, false,
                                                            folder.getFileName() + ".kept*");
    kept.sort();
    return kept;
}

/** What both settings dialogs say when the previous data could not be put back. */
constexpr const char* failedRestoreReport =
    "Import failed|The local data could not be replaced, and your previous local data could not be put back. It is "
    "now in the folder \"Quillon.kept\" beside the local data folder. To restore it, close all QLN plugins, delete "
    "the folder \"Quillon\" if it is there again, and rename \"Quillon.kept\" to \"Quillon\".";

/** What both settings dialogs say when it could not be put back a second time: only what this
    import's folder holds is known. */
constexpr const char* secondFailedRestoreReport =
    "Import failed|The local data could not be replaced, and the previous local data could not be put back. What "
    "the local data folder held before this import is now in the folder \"Quillon.kept-2\" beside it. An earlier "
    "failed import has left the folder \"Quillon.kept\" there as well. To put back what the folder held before this "
    "import, close all QLN plugins, delete the folder \"Quillon\" if it is there again, and rename "
    "\"Quillon.kept-2\" to \"Quillon\".";
} // namespace orvel::test
