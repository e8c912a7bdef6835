#include "localdata/KX_LocalDataPackage.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* folderName = "Quillon";
constexpr int outputBufferSize = 16384;
constexpr int copyBufferSize = 65536;
/** A package's entry count is a 16-bit field of its end record. */
constexpr int maxEntries = 65535;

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

/** Whether a zip entry name would land outside the folder it is unpacked into ("~" starts a
    home folder for juce::File). */
bool isUnsafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('/') || name.startsWithChar ('\\') || name.startsWithChar ('~') ||
        (name.length() > 1 && name[1] == ':'))
        return true;
    juce::StringArray parts;
    parts.addTokens (name, "/\\", "");
    return parts.contains ("..");
}

/** The CRC-32 of zip archives (reflected polynomial 0xedb88320), continued from crc. */
juce::uint32 crc32 (juce::uint32 crc, const void* data, size_t size)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t{};
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (auto* p = static_cast<const juce::uint8*> (data); size-- > 0; ++p)
        crc = table[(crc ^ *p) & 0xff] ^ (crc >> 8);
    return ~crc;
}

juce::uint16 readShort (const char* p)
{
    return juce::ByteOrder::littleEndianShort (p);
}

juce::uint32 readInt (const char* p)
{
    return juce::ByteOrder::littleEndianInt (p);
}

constexpr juce::uint32 directoryEndSignature = 0x06054b50;
constexpr juce::uint32 directoryRecordSignature = 0x02014b50;
constexpr int directoryEndSize = 22;
constexpr int directoryRecordSize = 46;

/** Where the central directory starts and how many records it has, found as juce::ZipFile finds
    them (the end record searched backwards over the last megabyte, the same correction of an
    offset one header too far), so that record i describes the reader's entry i. */
juce::int64 findDirectory (juce::InputStream& input, int& count)
{
    juce::BufferedInputStream in (input, 8192);
    in.setPosition (in.getTotalLength());
    auto pos = in.getPosition();
    const auto lowest = std::max<juce::int64> (0, pos - 1048576);
    char buffer[32] = {};

    while (pos > lowest)
    {
        in.setPosition (pos - directoryEndSize);
        pos = in.getPosition();
        std::memcpy (buffer + directoryEndSize, buffer, 4);
        if (in.read (buffer, directoryEndSize) != directoryEndSize)
            return 0;

        for (int i = 0; i < directoryEndSize; ++i)
        {
            if (readInt (buffer + i) != directoryEndSignature)
                continue;
            in.setPosition (pos + i);
            in.read (buffer, directoryEndSize);
            count = readShort (buffer + 10);
            auto offset = (juce::int64) readInt (buffer + 16);
            if (offset >= 4)
            {
                in.setPosition (offset);
                if ((juce::uint32) in.readInt() != directoryRecordSignature)
                {
                    in.setPosition (offset - 4);
                    if ((juce::uint32) in.readInt() == directoryRecordSignature)
                        offset -= 4;
                }
            }
            return offset;
        }
    }
    return 0;
}

/** What the central directory says of one entry: juce::ZipFile::ZipEntry has no checksum. */
struct DirectoryRecord
{
    juce::String name;
    juce::uint32 crc = 0;
    juce::int64 size = 0;
};

/** The records of the package's central directory, in the reader's order. */
std::vector<DirectoryRecord> readDirectory (const juce::File& package)
{
    std::vector<DirectoryRecord> records;
    juce::FileInputStream in (package);
    if (! in.openedOk())
        return records;
    int count = 0;
    const auto start = findDirectory (in, count);
    const auto total = in.getTotalLength();
    if (start < 0 || start >= total)
        return records;

    juce::MemoryBlock data;
    const auto size = (size_t) (total - start);
    in.setPosition (start);
    if (in.readIntoMemoryBlock (data, (ssize_t) size) != size)
        return records;

    size_t pos = 0;
    for (int i = 0; i < count && pos + directoryRecordSize <= size; ++i)
    {
        const auto* record = static_cast<const char*> (data.getData()) + pos;
        const auto nameLength = readShort (record + 28);
        if (pos + directoryRecordSize + nameLength > size)
            break;
        records.push_back ({juce::String::fromUTF8 (record + directoryRecordSize, nameLength), readInt (record + 16),
                            (juce::int64) readInt (record + 24)});
        pos += directoryRecordSize + nameLength + readShort (record + 30) + readShort (record + 32);
    }
    return records;
}

/** Copies one file entry into target: never more than its declared size, every write checked,
    and its size and checksum compared with the directory's. */
bool copyEntry (juce::InputStream& in, const juce::File& target, const DirectoryRecord& record)
{
    juce::FileOutputStream out (target);
    if (out.failedToOpen())
        return false;
    juce::HeapBlock<char> buffer (copyBufferSize);
    juce::int64 written = 0;
    juce::uint32 crc = 0;
    for (;;)
    {
        // One byte more than is left, to see an entry that runs on.
        const auto wanted = (int) std::min<juce::int64> (copyBufferSize, record.size - written + 1);
        const int got = in.read (buffer, wanted);
        if (got <= 0)
            break;
        written += got;
        if (written > record.size || ! out.write (buffer, (size_t) got))
            return false;
        crc = crc32 (crc, buffer, (size_t) got);
    }
    out.flush();
    return out.getStatus().wasOk() && written == record.size && crc == record.crc;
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

KX_LocalDataPackage::Outcome KX_LocalDataPackage::findPackagedFiles (juce::Array<juce::File>& files) const
{
    files.clear();
    juce::int64 total = 0;
    // The real paths of the folders being walked: a link to one of them, or to a folder that
    // holds one, would never end.
    juce::Array<juce::File> walking;
    std::function<Outcome (const juce::File&)> walk = [&] (const juce::File& dir)
    {
        const auto real = resolved (dir);
        for (const auto& open : walking)
            if (isSameOrInside (open, real))
                return Outcome::linkCycle;
        walking.add (real);
        auto children =
            dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::yes);
        children.sort();
        for (const auto& child : children)
        {
            if (child.isDirectory())
            {
                if (const auto outcome = walk (child); outcome != Outcome::done)
                    return outcome;
            }
            else if (child.existsAsFile())
            {
                const auto name = child.getRelativePathFrom (folder);
                if (isUnsafeEntryName (name) || name.containsChar ('\\'))
                    return Outcome::unsupportedName;
                files.add (child);
                total += child.getSize();
                if (total > sizeLimit || files.size() > maxEntries)
                    return Outcome::tooLarge;
            }
        }
        walking.removeLast();
        return Outcome::done;
    };
    const auto outcome = folder.isDirectory() ? walk (folder) : Outcome::done;
    if (outcome != Outcome::done)
        files.clear();
    return outcome;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::exportTo (const juce::File& target) const
{
    if (! hasLocalData())
        return Outcome::noLocalData;
    if (isInsideManagedFolders (target))
        return Outcome::targetInsideData;

    juce::Array<juce::File> files;
    if (const auto outcome = findPackagedFiles (files); outcome != Outcome::done)
        return outcome;
    juce::ZipFile::Builder builder;
    // A linked file is added as its target, or the builder would store the link itself.
    for (const auto& file : files)
        builder.addFile (file.isSymbolicLink() ? resolved (file) : file, 0, file.getRelativePathFrom (folder));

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
    const auto temp = getTempFolder();
    bool hasRequiredFile = false;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry->isSymbolicLink || isUnsafeEntryName (entry->filename) ||
            ! temp.getChildFile (entry->filename.replaceCharacter ('\\', '/')).isAChildOf (temp))
            return Outcome::unsafeEntry;
        hasRequiredFile = hasRequiredFile || entry->filename == requiredFile;
    }
    if (! hasRequiredFile)
        return Outcome::invalidPackage;

    // Unpacked into an empty folder, so nothing left over from before can complete the package.
    if (! removeWithoutFollowing (temp) || ! temp.createDirectory().wasOk())
        return Outcome::cannotReplace;

    auto outcome = unpack (zip, package, temp);
    if (outcome == Outcome::done && ! temp.getChildFile (requiredFile).existsAsFile())
        outcome = Outcome::invalidPackage;

    if (outcome == Outcome::done)
    {
        // The folder is replaced by renames: first the whole folder becomes the backup, then the
        // unpacked copy takes its place; a failed second step puts the backup back. Without a
        // folder to set aside, an earlier backup stays: it may be the only copy left.
        const auto old = getOldFolder();
        const bool hadFolder = folder.exists() || folder.isSymbolicLink();
        if (hadFolder && ! removeWithoutFollowing (old))
            outcome = Outcome::cannotReplace;
        else if (hadFolder && ! move (folder, old))
            outcome = Outcome::cannotReplace;
        else if (! move (temp, folder))
            outcome = ! hadFolder || move (old, folder) ? Outcome::cannotReplace : Outcome::cannotRestore;
    }

    removeWithoutFollowing (temp);
    return outcome;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::unpack (juce::ZipFile& zip, const juce::File& package,
                                                          const juce::File& temp) const
{
    const auto records = readDirectory (package);
    if ((int) records.size() != zip.getNumEntries())
        return Outcome::cannotUnpack;
    juce::int64 total = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (records[(size_t) i].name != entry->filename || records[(size_t) i].size != entry->uncompressedSize)
            return Outcome::cannotUnpack;
        total += entry->uncompressedSize;
    }
    if (total > sizeLimit)
        return Outcome::cannotUnpack;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto path = entry->filename.replaceCharacter ('\\', '/');
        const auto target = temp.getChildFile (path);
        if (path.endsWithChar ('/'))
        {
            if (! target.createDirectory().wasOk())
                return Outcome::cannotUnpack;
            continue;
        }
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        // A second entry of the same name replaces the first.
        if (in == nullptr || (target.exists() && ! target.deleteFile()) ||
            ! target.getParentDirectory().createDirectory().wasOk() || ! copyEntry (*in, target, records[(size_t) i]))
            return Outcome::cannotUnpack;
        target.setLastModificationTime (entry->fileTime);
        target.setLastAccessTime (entry->fileTime);
    }
    return Outcome::done;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::deleteAll() const
{
    return removeWithoutFollowing (folder) ? Outcome::done : Outcome::cannotDelete;
}

juce::String KX_LocalDataPackage::explain (Outcome outcome)
{
    const auto limit = juce::String (maxPackageSize / (1024 * 1024)) + " MB";
    switch (outcome)
    {
    case Outcome::tooLarge:
        return "The local data holds more than a package can take (" + limit + " or " + juce::String (maxEntries) +
               " files, counting what links point to). Nothing was written.";
    case Outcome::linkCycle:
        return "The local data folder holds a link that leads back to a folder it lies in, so it cannot be packed. "
               "Please remove the link and try again.";
    case Outcome::unsupportedName:
        return "The local data folder holds a file whose name a package cannot keep (it starts with \"~\", has a "
               "colon as its second character or contains a backslash). Please rename the file and try again.";
    case Outcome::cannotUnpack:
        return "Failed to unzip the provided file.";
    case Outcome::cannotRestore:
        return "The local data could not be replaced, and your previous local data could not be put back. It is "
               "now in the folder \"" +
               juce::String (folderName) + ".old\" beside the local data folder: rename that folder to \"" +
               folderName + "\" to restore it.";
    default:
        return {};
    }
}
