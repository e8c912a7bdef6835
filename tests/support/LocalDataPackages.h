#pragma once

// Good and hostile local-data packages, shared by the tests of the package itself and of the
// two settings dialogs that import through it: each dialog must refuse the same packages and
// leave the user's folder exactly as it was.

#include "localdata/KX_LocalDataPackage.h"

#include <map>
#include <utility>
#include <vector>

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

/** Writes a zip of the given (name, content) entries as the package builder writes them; the
    staging files go into a sibling folder. */
inline juce::File writeZip (const juce::File& zip, const ZipEntries& entries)
{
    auto staging = zip.getSiblingFile (zip.getFileName() + ".staging");
    staging.createDirectory();
    juce::ZipFile::Builder builder;
    int i = 0;
    for (const auto& [entryName, content] : entries)
    {
        auto source = staging.getChildFile (juce::String (i++));
        source.replaceWithText (content);
        builder.addFile (source, 0, entryName);
    }
    zip.deleteFile();
    juce::FileOutputStream out (zip);
    builder.writeToStream (out, nullptr);
    return zip;
}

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
               ! juce::File ("/tmp/evil.txt").exists();
    }

    static constexpr const char* secretText = "not the user's settings";
    juce::File scratch, besideFolder;
    juce::File secret = scratch.getChildFile ("outside/secret.txt");
};

/** The table of packages, written into scratch (a folder beside or away from the local-data
    folder, not inside it): the good ones last, as each of them replaces the folder. */
inline std::vector<PackageCase> packageCases (const juce::File& scratch, const KX_LocalDataPackage& package,
                                              const PackageTargets& targets)
{
    using Outcome = KX_LocalDataPackage::Outcome;
    scratch.createDirectory();
    auto zip = [&] (const char* name, const ZipEntries& entries)
    { return writeZip (scratch.getChildFile (name), entries); };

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

    return {
        {"a link entry", linkZip, Outcome::unsafeEntry, {}},
        {"a ../ entry", zip ("up.zip", {{"global.conf", "<g/>"}, {"../evil.txt", "x"}}), Outcome::unsafeEntry, {}},
        {"a deeper ../ entry",
         zip ("up2.zip", {{"global.conf", "<g/>"}, {"a/../../evil.txt", "x"}}),
         Outcome::unsafeEntry,
         {}},
        {"an absolute entry",
         zip ("abs.zip", {{"global.conf", "<g/>"}, {"/tmp/evil.txt", "x"}}),
         Outcome::unsafeEntry,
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
        {"the smallest package",
         zip ("small.zip", {{"global.conf", "<g/>"}}),
         Outcome::done,
         {{"global.conf", "<g/>"}}},
    };
}
} // namespace orvel::test
