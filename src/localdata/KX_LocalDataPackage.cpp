#include "localdata/KX_LocalDataPackage.h"

#include <climits>
#include <cstdlib>
#include <functional>

namespace
{
constexpr const char* folderName = "Quillon";
constexpr int outputBufferSize = 16384;

/** Removes f, whatever it is; a link is removed itself and never followed. True when nothing
    is left at that path. */
bool removeWithoutFollowing (const juce::File& f)
{
    if (f.isSymbolicLink())
        f.deleteFile();
    else if (f.exists())
        f.deleteRecursively (false);
    return ! f.isSymbolicLink() && ! f.exists();
}

/** The path with every link resolved; for a path that does not exist yet, its nearest
    existing ancestor is resolved. */
juce::File resolved (const juce::File& f)
{
    if (f.exists())
    {
        char buffer[PATH_MAX];
        if (::realpath (f.getFullPathName().toRawUTF8(), buffer) != nullptr)
            return juce::File (juce::CharPointer_UTF8 (buffer));
        return f;
    }
    const auto parent = f.getParentDirectory();
    return parent == f ? f : resolved (parent).getChildFile (f.getFileName());
}

bool isSameOrInside (const juce::File& f, const juce::File& root)
{
    return f == root || f.isAChildOf (root);
}

/** Whether a zip entry name would land outside the folder it is unpacked into. */
bool isUnsafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('\\') ||
        (name.length() > 1 && name[1] == ':'))
        return true;
    juce::StringArray parts;
    parts.addTokens (name, "/\\", "");
    return parts.contains ("..");
}
} // namespace

KX_LocalDataPackage::KX_LocalDataPackage (const juce::File& folderIn) : folder (folderIn) {}

juce::File KX_LocalDataPackage::getDefaultFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (folderName);
}

juce::File KX_LocalDataPackage::getTempFolder() const
{
    return folder.getSiblingFile (folder.getFileName() + ".temp");
}

juce::File KX_LocalDataPackage::getOldFolder() const
{
    return folder.getSiblingFile (folder.getFileName() + ".old");
}

bool KX_LocalDataPackage::hasLocalData() const
{
    return folder.getChildFile (requiredFile).existsAsFile();
}

bool KX_LocalDataPackage::isInsideManagedFolders (const juce::File& f) const
{
    for (const auto& candidate : {f, resolved (f)})
        for (const auto& root : {folder, getTempFolder(), getOldFolder()})
            for (const auto& r : {root, resolved (root)})
                if (isSameOrInside (candidate, r))
                    return true;
    return false;
}

juce::Array<juce::File> KX_LocalDataPackage::findPackagedFiles() const
{
    juce::Array<juce::File> files;
    // Links are skipped at every level: a linked file is not packed and a linked folder is not
    // entered, so a package holds only what really lies in the folder.
    std::function<void (const juce::File&)> walk = [&] (const juce::File& dir)
    {
        auto children =
            dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
        children.sort();
        for (const auto& child : children)
        {
            if (child.isSymbolicLink())
                continue;
            if (child.isDirectory())
                walk (child);
            else if (child.existsAsFile())
                files.add (child);
        }
    };
    if (folder.isDirectory())
        walk (folder);
    return files;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::exportTo (const juce::File& target) const
{
    if (! hasLocalData())
        return Outcome::noLocalData;
    if (isInsideManagedFolders (target))
        return Outcome::targetInsideData;

    juce::ZipFile::Builder builder;
    for (const auto& file : findPackagedFiles())
        builder.addFile (file, 0, file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

    // Written beside the target and moved over it only when complete, so a failure keeps the
    // file that was there.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), outputBufferSize);
        if (! out.openedOk() || ! builder.writeToStream (out, nullptr))
            return Outcome::cannotWrite;
        out.flush();
        if (out.getStatus().failed())
            return Outcome::cannotWrite;
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return Outcome::cannotWrite;
    return Outcome::done;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::importFrom (const juce::File& package) const
{
    if (isInsideManagedFolders (package))
        return Outcome::packageInsideData;

    juce::ZipFile zip (package);
    if (zip.getNumEntries() == 0)
        return Outcome::invalidPackage;
    bool hasRequiredFile = false;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry->isSymbolicLink || isUnsafeEntryName (entry->filename))
            return Outcome::unsafeEntry;
        hasRequiredFile = hasRequiredFile || entry->filename == requiredFile;
    }
    if (! hasRequiredFile)
        return Outcome::invalidPackage;

    // Unpacked into an empty folder, so nothing left over from before can complete the package.
    const auto temp = getTempFolder();
    if (! removeWithoutFollowing (temp) || ! temp.createDirectory().wasOk())
        return Outcome::cannotReplace;

    auto outcome = Outcome::done;
    for (int i = 0; i < zip.getNumEntries() && outcome == Outcome::done; ++i)
        if (zip.uncompressEntry (i, temp, true).failed())
            outcome = Outcome::cannotUnpack;

    if (outcome == Outcome::done && ! temp.getChildFile (requiredFile).existsAsFile())
        outcome = Outcome::invalidPackage;

    if (outcome == Outcome::done)
    {
        // The folder is replaced by renames: first the whole folder becomes the backup, then the
        // unpacked copy takes its place; a failed second step puts the backup back.
        const auto old = getOldFolder();
        const bool hadFolder = folder.exists() || folder.isSymbolicLink();
        if (! removeWithoutFollowing (old))
            outcome = Outcome::cannotReplace;
        else if (hadFolder && ! folder.moveFileTo (old))
            outcome = Outcome::cannotReplace;
        else if (! temp.moveFileTo (folder))
        {
            if (hadFolder)
                old.moveFileTo (folder);
            outcome = Outcome::cannotReplace;
        }
    }

    removeWithoutFollowing (temp);
    return outcome;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::deleteAll() const
{
    return removeWithoutFollowing (folder) ? Outcome::done : Outcome::cannotDelete;
}
