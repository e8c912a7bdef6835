#include "localdata/KX_LocalDataPackage.h"

#include "params/OutsideXml.h"
#include "params/ParamList.h"
#include "params/SettingsFileContent.h"
#include "params/SettingsFileLock.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* folderName = "Quillon";
constexpr int outputBufferSize = 16384;
constexpr int copyBufferSize = 65536;
/** A package's entry count is a 16-bit field of its end record. */
constexpr int maxEntries = 65535;
/** Where the previous content goes when a failed import cannot put it back. */
constexpr const char* keptSuffix = ".kept";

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

/** The names the products' settings files have, matched as the system's listing of a folder
    matches them (case aside). */
constexpr const char* settingsFilePattern = "*.conf";

/** Entry index's path as the import unpacks it, "/" between folders; a folder's ends in "/". */
juce::String entryPath (juce::ZipFile& zip, int index)
{
    // On the bytes: JUCE's replaceCharacter writes back what it decoded, which for bytes that are
    // not UTF-8 is another name.
    auto path = zip.getEntry (index)->filename.toStdString();
    std::replace (path.begin(), path.end(), '\\', '/');
    return juce::String::fromUTF8 (path.data(), (int) path.size());
}

/** The entries of a package the products read as settings files once it is unpacked into into:
    the files at its root named as their settings files, writers' temporary files aside (cut
    short when the writer was killed, they are read by none). The import's check and the export's
    check of what it packed both go by this one choice, so they cannot differ on a name. */
std::vector<int> settingsFileEntries (juce::ZipFile& zip, const juce::File& into)
{
    std::vector<int> entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto path = entryPath (zip, i);
        const auto target = into.getChildFile (path);
        const auto name = target.getFileName();
        if (! path.endsWithChar ('/') && target.getParentDirectory() == into &&
            ::fnmatch (settingsFilePattern, name.toRawUTF8(), FNM_CASEFOLD) == 0 &&
            ! ParamList::isTemporarySettingsFile (name))
            entries.push_back (i);
    }
    return entries;
}

/** A settings file of a package the products cannot read, and why. */
struct RefusedSettingsFile
{
    juce::String name;
    juce::String problem;
};

/** The import's check of a package unpacked into unpacked: "global.conf" is at its root, and the
    products can read every settings file there ("global.conf" and each product's configuration):
    one they refuse or cannot parse would make every later load of a product fail on it, before
    its settings can be opened. When it fails, refused names the first file refused (empty when
    "global.conf" is missing). */
bool passesUnpackedCheck (juce::ZipFile& zip, const juce::File& unpacked, RefusedSettingsFile& refused)
{
    if (! unpacked.getChildFile (KX_LocalDataPackage::requiredFile).existsAsFile())
        return false;
    for (const int i : settingsFileEntries (zip, unpacked))
    {
        const auto file = unpacked.getChildFile (entryPath (zip, i));
        if (const auto content = SettingsFileContent::read (file); content.isUnreadable())
        {
            refused = {file.getFileName(), content.getProblem()};
            return false;
        }
    }
    return true;
}

/** Whether child, listed in the folder dir, has a name of valid UTF-8 text. A package stores
    names as UTF-8, and JUCE steps through other bytes inconsistently: such a name would come back
    as another name, or send the check of the package astray. Taken from the path's bytes, as
    JUCE's own steps give no reliable name. */
bool hasUtf8Name (const juce::File& dir, const juce::File& child)
{
    const auto path = child.getFullPathName().toStdString();
    const auto start = dir.getFullPathName().toStdString().size() + 1;
    return path.size() > start && OutsideXml::checkUtf8 (path.data() + start, path.size() - start).wasOk();
}

/** The path as text to show: each byte that is not part of valid UTF-8 becomes U+FFFD. */
juce::String displayablePath (const juce::File& f)
{
    const auto bytes = f.getFullPathName().toStdString();
    std::string shown;
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = (unsigned char) bytes[i];
        const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (i + length <= bytes.size() && OutsideXml::checkUtf8 (bytes.data() + i, length).wasOk())
        {
            shown.append (bytes, i, length);
            i += length;
        }
        else
        {
            shown += "\xef\xbf\xbd";
            ++i;
        }
    }
    return juce::String::fromUTF8 (shown.data(), (int) shown.size());
}

bool isSameOrInside (const juce::File& f, const juce::File& root)
{
    return f == root || f.isAChildOf (root);
}

/** The number of a kept folder's name: 1 for "Quillon.kept", n for "Quillon.kept-n"; 0 for
    any other name. */
int keptNumber (const juce::String& name, const juce::String& keptName)
{
    if (name == keptName)
        return 1;
    const auto number = name.fromFirstOccurrenceOf (keptName + "-", false, false);
    if (! name.startsWith (keptName + "-") || number.isEmpty() || number.length() > 9 ||
        ! number.containsOnly ("0123456789") || number.startsWithChar ('0'))
        return 0;
    return number.getIntValue() >= 2 ? number.getIntValue() : 0;
}

/** The entries beside folder named as kept folders are, by their numbers. */
std::vector<std::pair<int, juce::File>> keptEntries (const juce::File& folder)
{
    std::vector<std::pair<int, juce::File>> entries;
    const auto keptName = folder.getFileName() + keptSuffix;
    for (const auto& entry : juce::RangedDirectoryIterator (folder.getParentDirectory(), false, keptName + "*",
                                                            juce::File::findFilesAndDirectories))
        if (const int n = keptNumber (entry.getFile().getFileName(), keptName); n > 0)
            entries.emplace_back (n, entry.getFile());
    std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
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

/** Whether JUCE reads the name with a printable character or an end of text its bytes do not
    hold: it reads bytes that are not UTF-8 as characters of their own (an overlong "/" or NUL, a
    stray byte as "."), so the name it checks, unpacks and lists would not be the package's. Other
    bytes that are not UTF-8 read as characters nothing steers by. */
bool isMisreadName (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto lead = (unsigned char) *p.getAddress();
        const auto c = p.getAndAdvance();
        if (lead >= 0x80 && (c == 0 || (c >= 0x20 && c < 0x80)))
            return true;
    }
    return false;
}

/** Whether an entry's path that isUnsafeEntryName took lands strictly inside the folder it is
    unpacked into: it has a part other than "." and empty ones ("\\" parts it as "/" does). Read
    from its bytes, so that no step through a name that is not UTF-8 can go astray or loop. */
bool landsInside (const juce::String& name)
{
    std::string part;
    for (const char c : name.toStdString() + '/')
    {
        if (c != '/' && c != '\\')
            part += c;
        else if (! part.empty() && part != ".")
            return true;
        else
            part.clear();
    }
    return false;
}

/** The import's check of a package's entries before anything is unpacked: unsafeEntry,
    invalidPackage (no entries, a name JUCE misreads, no "global.conf" at the root) or done. */
KX_LocalDataPackage::Outcome checkEntries (juce::ZipFile& zip)
{
    using Outcome = KX_LocalDataPackage::Outcome;
    if (zip.getNumEntries() == 0)
        return Outcome::invalidPackage;
    bool hasRequiredFile = false;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        // Before anything goes by the name.
        if (isMisreadName (entry->filename))
            return Outcome::invalidPackage;
        if (entry->isSymbolicLink || isUnsafeEntryName (entry->filename) || ! landsInside (entry->filename))
            return Outcome::unsafeEntry;
        hasRequiredFile = hasRequiredFile || entry->filename == KX_LocalDataPackage::requiredFile;
    }
    return hasRequiredFile ? Outcome::done : Outcome::invalidPackage;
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

/** Whether the entry f is a folder itself, links not followed: what can be told of it when
    following it failed. */
bool isFolderEntry (const juce::File& f)
{
    struct stat info = {};
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

/** Opens f for reading without waiting on it (a pipe would wait for a writer); -1 when it
    cannot be opened. */
int openWithoutWaiting (const juce::File& f)
{
    return ::open (f.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

/** What the export's file streams share: how they read, how much the package may still take,
    and the first failure met while reading with the system's reason. */
struct PackReading
{
    PackReading (const std::function<ssize_t (int fd, void* buffer, size_t size)>& readFileIn, juce::int64 leftIn)
        : readFile (readFileIn), left (leftIn)
    {
    }

    const std::function<ssize_t (int fd, void* buffer, size_t size)>& readFile;
    juce::int64 left = 0;
    KX_LocalDataPackage::Outcome failure = KX_LocalDataPackage::Outcome::done;
    juce::File item;
    int error = 0;
};

/** One file of the folder as the package builder reads it. Opened only when its turn comes (a
    folder may hold more files than a process may keep open), without waiting on anything that
    is not a regular file, and counting every byte read against what the package may take, so
    that a file that grew since the folder was listed cannot pass the limit. */
class PackedFileStream final : public juce::InputStream
{
public:
    PackedFileStream (const juce::File& fileIn, PackReading& readingIn) : file (fileIn), reading (readingIn) {}
    ~PackedFileStream() override
    {
        if (fd >= 0)
            ::close (fd);
    }

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return finished; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }

    /** The bytes read; -1 once the file failed, which stops the builder. */
    int read (void* destBuffer, int maxBytesToRead) override
    {
        if (finished)
            return failed ? -1 : 0;
        if (fd < 0 && ! open())
            return fail (reading.failure);

        ssize_t got = 0;
        do
            got = reading.readFile (fd, destBuffer, (size_t) maxBytesToRead);
        while (got < 0 && errno == EINTR);

        if (got < 0)
            return fail (KX_LocalDataPackage::Outcome::cannotRead, errno);
        if (got == 0)
        {
            finished = true;
            return 0;
        }
        reading.left -= got;
        if (reading.left < 0)
            return fail (KX_LocalDataPackage::Outcome::tooLarge);
        position += got;
        return (int) got;
    }

private:
    /** Opens without blocking and keeps the file only when it is a regular one. */
    bool open()
    {
        using Outcome = KX_LocalDataPackage::Outcome;
        // Gone since the listing, or unreadable now: the system says which.
        fd = openWithoutWaiting (file);
        if (fd < 0)
            return record (Outcome::cannotRead, errno);
        struct stat info = {};
        if (::fstat (fd, &info) != 0)
            return record (Outcome::cannotRead, errno);
        if (! S_ISREG (info.st_mode))
            return record (Outcome::specialFile);
        return true;
    }

    bool record (KX_LocalDataPackage::Outcome outcome, int error = 0)
    {
        if (reading.failure == KX_LocalDataPackage::Outcome::done)
        {
            reading.failure = outcome;
            reading.item = file;
            reading.error = error;
        }
        return false;
    }

    int fail (KX_LocalDataPackage::Outcome outcome, int error = 0)
    {
        record (outcome, error);
        finished = failed = true;
        return -1;
    }

    juce::File file;
    PackReading& reading;
    int fd = -1;
    juce::int64 position = 0;
    bool finished = false, failed = false;
};

/** How unpacking an entry ended: a damaged package and a file that could not be written are
    told apart, as only the first is the package's fault. */
enum class Unpacked
{
    done,
    damaged,
    notWritten
};

/** Whether a write failed only because the package's own entries clash (a file and a folder of
    one name): they are unpacked into an empty folder, so nothing else can be in the way. */
bool isClashWithinPackage (int error)
{
    return error == EEXIST || error == ENOTDIR || error == EISDIR || error == ENOTEMPTY;
}

/** What a failed write of the import means: error is the system's reason. */
Unpacked writeFailed (int error, int& reason)
{
    if (isClashWithinPackage (error))
        return Unpacked::damaged;
    reason = error;
    return Unpacked::notWritten;
}

/** Makes folder and each missing folder above it; 0, or the system's reason. */
int makeFolders (const juce::File& folder)
{
    if (folder.isDirectory())
        return 0;
    if (const auto parent = folder.getParentDirectory(); parent != folder)
        if (const int error = makeFolders (parent); error != 0)
            return error;
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
        return 0;
    const int error = errno;
    return error == EEXIST && folder.isDirectory() ? 0 : error;
}

/** Writes all of data, going on where the system stored only part of it; false leaves the
    reason in errno. */
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto done = ::write (fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            // A regular file that takes nothing without an error is a failing device.
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        size -= (size_t) done;
    }
    return true;
}

/** Copies one file entry into target: never more than its declared size, every write checked,
    and its size and checksum compared with the directory's. A write that fails leaves the
    system's reason in reason. */
Unpacked copyEntry (juce::InputStream& in, const juce::File& target, const DirectoryRecord& record, int& reason)
{
    const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return writeFailed (errno, reason);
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
        if (written > record.size)
        {
            ::close (fd);
            return Unpacked::damaged;
        }
        if (! writeAll (fd, buffer, (size_t) got))
        {
            const int error = errno;
            ::close (fd);
            return writeFailed (error, reason);
        }
        crc = crc32 (crc, buffer, (size_t) got);
    }
    // Some file systems report a failed write only here.
    if (::close (fd) != 0)
        return writeFailed (errno, reason);
    return written == record.size && crc == record.crc ? Unpacked::done : Unpacked::damaged;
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

KX_LocalDataPackage::Outcome KX_LocalDataPackage::checkParentsCanBeEntered()
{
    juce::Array<juce::File> parents;
    for (auto f = folder; f.getParentDirectory() != f;)
    {
        f = f.getParentDirectory();
        parents.insert (0, f);
    }
    // From the root down, so the folder named is the one that stops the way, not one behind it.
    for (const auto& parent : parents)
    {
        errno = 0;
        if (canEnter (parent))
            continue;
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Outcome::done;
        refuseReading (parent, true, error);
        details.aboveFolder = true;
        return Outcome::cannotRead;
    }
    return Outcome::done;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::findLocalData()
{
    details = {};
    // A folder that cannot be entered hides its "global.conf", and one above it the whole
    // folder: neither is missing local data.
    if (const auto outcome = checkParentsCanBeEntered(); outcome != Outcome::done)
        return outcome;
    if (folder.isDirectory())
    {
        errno = 0;
        if (! canRead (folder))
            return refuseReading (folder, true, errno);
    }
    return folder.getChildFile (requiredFile).existsAsFile() ? Outcome::done : Outcome::noLocalData;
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

KX_LocalDataPackage::Outcome KX_LocalDataPackage::refuse (Outcome outcome, const juce::File& item)
{
    details.item = item;
    return outcome;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::refuseReading (const juce::File& item, bool isFolder, int error)
{
    details.item = item;
    details.isFolder = isFolder;
    details.error = error;
    return Outcome::cannotRead;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::findPackagedFiles (juce::Array<juce::File>& files)
{
    files.clear();
    details = {};
    juce::int64 total = 0;
    // The real paths of the folders being walked: a link to one of them, or to a folder that
    // holds one, would never end.
    juce::Array<juce::File> walking;
    std::function<Outcome (const juce::File&)> walk = [&] (const juce::File& dir)
    {
        // A folder that cannot be listed would otherwise be left out without a word.
        errno = 0;
        if (! canRead (dir))
            return refuseReading (dir, true, errno);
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
            // Before anything goes by the name.
            if (! hasUtf8Name (dir, child))
                return refuse (Outcome::unsupportedName, child);
            // Half written, or gone by the time it is read, and never read back by the products.
            if (ParamList::isTemporarySettingsFile (child.getFileName()))
                continue;
            // What the child is, links followed; a link that leads nowhere packs nothing.
            struct stat info = {};
            if (::stat (child.getFullPathName().toRawUTF8(), &info) != 0)
            {
                const int error = errno;
                if (error == ENOENT || error == ENOTDIR || error == ELOOP)
                    continue;
                return refuseReading (child, isFolderEntry (child), error);
            }
            if (S_ISDIR (info.st_mode))
            {
                if (const auto outcome = walk (child); outcome != Outcome::done)
                    return outcome;
                continue;
            }
            // Opening a pipe waits for a writer, a device may never end: only regular files.
            if (! S_ISREG (info.st_mode))
                return refuse (Outcome::specialFile, child);
            errno = 0;
            if (! canRead (child))
                return refuseReading (child, false, errno);
            const auto name = child.getRelativePathFrom (folder);
            if (isUnsafeEntryName (name) || name.containsChar ('\\'))
                return refuse (Outcome::unsupportedName, child);
            files.add (child);
            total += (juce::int64) info.st_size;
            if (total > sizeLimit || files.size() > maxEntries)
                return Outcome::tooLarge;
        }
        walking.removeLast();
        return Outcome::done;
    };
    const auto outcome = folder.isDirectory() ? walk (folder) : Outcome::done;
    if (outcome != Outcome::done)
        files.clear();
    return outcome;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::exportTo (const juce::File& target)
{
    // No save of another process runs while the folder is listed and read, so every settings
    // file is packed whole and no writer's temporary file comes and goes meanwhile.
    const SettingsFileLock lock (folder);
    if (! lock.mayWrite())
    {
        details = {};
        return Outcome::settingsBusy;
    }
    if (const auto outcome = findLocalData(); outcome != Outcome::done)
        return outcome;
    if (isInsideManagedFolders (target))
        return Outcome::targetInsideData;

    juce::Array<juce::File> files;
    if (const auto outcome = findPackagedFiles (files); outcome != Outcome::done)
        return outcome;
    PackReading reading (readFile, sizeLimit);
    juce::ZipFile::Builder builder;
    // Each file through a stream of its own, which reads a linked file's target as the file.
    for (const auto& file : files)
        builder.addEntry (new PackedFileStream (file, reading), 0, file.getRelativePathFrom (folder),
                          file.getLastModificationTime());

    // Written beside the target and moved over it only when complete, so a failure keeps the
    // file that was there.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), outputBufferSize);
        if (! out.openedOk())
            return Outcome::cannotWrite;
        if (! builder.writeToStream (out, nullptr))
        {
            if (reading.failure == Outcome::cannotRead)
                return refuseReading (reading.item, false, reading.error);
            return reading.failure != Outcome::done ? refuse (reading.failure, reading.item) : Outcome::cannotWrite;
        }
        out.flush();
        if (out.getStatus().failed())
            return Outcome::cannotWrite;
    }
    // Said done only of a package the import takes: a file of the maker's other products that
    // the plugins cannot read would make every import of it fail.
    if (const auto outcome = checkWritten (temp.getFile()); outcome != Outcome::done)
        return outcome;
    if (! temp.overwriteTargetFileWithTemporary())
        return Outcome::cannotWrite;
    return Outcome::done;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::importFrom (const juce::File& package)
{
    details = {};
    if (isInsideManagedFolders (package))
        return Outcome::packageInsideData;

    juce::ZipFile zip (package);
    const auto temp = getTempFolder();
    if (const auto outcome = checkEntries (zip); outcome != Outcome::done)
        return outcome;

    // Unpacked into an empty folder, so nothing left over from before can complete the package.
    if (! removeWithoutFollowing (temp) || ! temp.createDirectory().wasOk())
        return Outcome::cannotReplace;

    auto outcome = unpack (zip, package, temp);
    if (RefusedSettingsFile refused; outcome == Outcome::done && ! passesUnpackedCheck (zip, temp, refused))
        outcome = Outcome::invalidPackage;

    if (outcome == Outcome::done)
    {
        // The folder is replaced by renames: first the whole folder becomes the backup, then the
        // unpacked copy takes its place; a failed second step puts the backup back. Without a
        // folder to set aside, an earlier backup stays: it may be the only copy left.
        // A settings save of another process runs wholly before the swap or after it, never
        // into the folder set aside.
        const SettingsFileLock lock (folder);
        const auto old = getOldFolder();
        const bool hadFolder = folder.exists() || folder.isSymbolicLink();
        if (! lock.mayWrite())
            outcome = Outcome::settingsBusy;
        else if (hadFolder && ! removeWithoutFollowing (old))
            outcome = Outcome::cannotReplace;
        else if (hadFolder && ! move (folder, old))
            outcome = Outcome::cannotReplace;
        else if (! move (temp, folder))
            outcome = ! hadFolder || move (old, folder) ? Outcome::cannotReplace : Outcome::cannotRestore;

        // The next import replaces "Quillon.old", and an open editor soon makes a fresh folder
        // that lets it: the only copy of the user's data must go where neither reaches.
        if (outcome == Outcome::cannotRestore)
        {
            const auto kept = findKeptFolder();
            details.item = move (old, kept) ? kept : old;
            details.kept = findKeptFolders();
            details.kept.addIfNotAlreadyThere (details.item);
        }
    }

    removeWithoutFollowing (temp);
    return outcome;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::checkWritten (const juce::File& written)
{
    juce::ZipFile zip (written);
    // Beside the folder, as the import unpacks it there: on that file system, which may fold the
    // case of names, the settings files are read as the import reads them. Removed with all it
    // holds.
    const juce::TemporaryFile scratch (folder, juce::TemporaryFile::useHiddenFile);
    const auto& unpacked = scratch.getFile();
    RefusedSettingsFile refused;
    const bool readBack = checkEntries (zip) == Outcome::done && unpacked.createDirectory().wasOk() &&
                          unpack (zip, written, unpacked, true) == Outcome::done;
    const bool passes = readBack && passesUnpackedCheck (zip, unpacked, refused);
    details = {};
    if (passes)
        return Outcome::done;
    if (refused.name.isEmpty())
        return Outcome::cannotWrite;
    details.item = folder.getChildFile (refused.name);
    details.problem = refused.problem;
    return Outcome::unreadableSettingsFile;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::unpack (juce::ZipFile& zip, const juce::File& package,
                                                          const juce::File& temp, bool settingsFilesOnly)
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

    std::vector<int> chosen;
    if (settingsFilesOnly)
        chosen = settingsFileEntries (zip, temp);
    else
        for (int i = 0; i < zip.getNumEntries(); ++i)
            chosen.push_back (i);

    // A package that was read correctly but could not be written is not damaged: the reason
    // goes to the user, who may otherwise throw a good backup away.
    int reason = 0;
    const auto unpacked = [this, &reason] (Unpacked u)
    {
        details.error = u == Unpacked::notWritten ? reason : 0;
        return u == Unpacked::done ? Outcome::done : Outcome::cannotUnpack;
    };
    for (const int i : chosen)
    {
        const auto* entry = zip.getEntry (i);
        const auto path = entryPath (zip, i);
        const auto target = temp.getChildFile (path);
        if (path.endsWithChar ('/'))
        {
            if (const int error = makeFolders (target); error != 0)
                return unpacked (writeFailed (error, reason));
            continue;
        }
        const auto in = openEntry (zip, i);
        if (in == nullptr)
            return Outcome::cannotUnpack;
        // A second entry of the same name replaces the first.
        if (target.exists() && ::remove (target.getFullPathName().toRawUTF8()) != 0)
            return unpacked (writeFailed (errno, reason));
        if (const int error = makeFolders (target.getParentDirectory()); error != 0)
            return unpacked (writeFailed (error, reason));
        if (const auto u = copyEntry (*in, target, records[(size_t) i], reason); u != Unpacked::done)
            return unpacked (u);
        target.setLastModificationTime (entry->fileTime);
        target.setLastAccessTime (entry->fileTime);
    }
    return Outcome::done;
}

juce::File KX_LocalDataPackage::findKeptFolder() const
{
    // Numbered on from the highest, so the numbers keep the order of the failures even when
    // an earlier kept folder has been removed.
    const auto entries = keptEntries (folder);
    const auto name = folder.getFileName() + keptSuffix;
    if (entries.empty())
        return folder.getSiblingFile (name);
    auto kept = folder.getSiblingFile (name + "-" + juce::String (entries.back().first + 1));
    for (int i = entries.back().first + 2; kept.exists() || kept.isSymbolicLink(); ++i)
        kept = folder.getSiblingFile (name + "-" + juce::String (i));
    return kept;
}

juce::Array<juce::File> KX_LocalDataPackage::findKeptFolders() const
{
    juce::Array<juce::File> kept;
    for (const auto& [number, f] : keptEntries (folder))
        if (f.isDirectory())
            kept.add (f);
    return kept;
}

bool KX_LocalDataPackage::isReadable (const juce::File& item)
{
    const auto path = item.getFullPathName().toRawUTF8();
    if (item.isDirectory())
    {
        auto* dir = ::opendir (path);
        if (dir == nullptr)
            return false;
        ::closedir (dir);
        return ::access (path, X_OK) == 0;
    }
    // Without blocking, in case it is a pipe after all.
    const int fd = openWithoutWaiting (item);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
}

bool KX_LocalDataPackage::canBeEntered (const juce::File& f)
{
    const auto path = f.getFullPathName().toRawUTF8();
    struct stat info = {};
    if (::stat (path, &info) != 0)
        return false;
    if (! S_ISDIR (info.st_mode))
    {
        errno = ENOTDIR;
        return false;
    }
    return ::access (path, X_OK) == 0;
}

KX_LocalDataPackage::Outcome KX_LocalDataPackage::deleteAll()
{
    details = {};
    // Behind a folder that cannot be entered nothing is seen, so nothing would be deleted.
    if (const auto outcome = checkParentsCanBeEntered(); outcome != Outcome::done)
        return outcome;
    // A settings save of another process runs wholly before the deletion or after it.
    const SettingsFileLock lock (folder);
    if (! lock.mayWrite())
        return Outcome::settingsBusy;
    return removeWithoutFollowing (folder) ? Outcome::done : Outcome::cannotDelete;
}

juce::String KX_LocalDataPackage::explain (Outcome outcome, const Details& details)
{
    const auto& item = details.item;
    const auto limit = juce::String (maxPackageSize / (1024 * 1024)) + " MB";
    switch (outcome)
    {
    case Outcome::settingsBusy:
        return juce::String ("Nothing was written or changed, as ") + SettingsFileLock::busyReason +
               ". Please try again in a moment.";
    case Outcome::tooLarge:
        return "The local data holds more than a package can take (" + limit + " or " + juce::String (maxEntries) +
               " files, counting what links point to). Nothing was written.";
    case Outcome::linkCycle:
        return "The local data folder holds a link that leads back to a folder it lies in, so it cannot be packed. "
               "Please remove the link and try again.";
    case Outcome::specialFile:
        return "The local data folder holds \"" + item.getFullPathName() +
               "\", which is not a regular file (a pipe, socket or device), so it cannot be packed. Nothing was "
               "written. Please remove it and try again.";
    case Outcome::cannotRead:
    {
        // Above the folder, nothing was seen, so nothing was written or deleted.
        auto message = details.aboveFolder ? "The local data cannot be reached, as the folder \"" +
                                                 item.getFullPathName() + "\" it lies in cannot be entered"
                                           : juce::String (details.isFolder ? "The folder \"" : "The file \"") +
                                                 item.getFullPathName() + "\" of the local data cannot be read";
        if (details.error != 0)
            message << ": " << std::strerror (details.error);
        message << (details.aboveFolder ? ". Nothing was changed. " : ". Nothing was written. ");
        // Only a refusal is about access rights; a file deleted meanwhile or a failing disk is not.
        const bool refused = details.error == EACCES || details.error == EPERM;
        return message + (refused ? "Please check its access rights and try again." : "Please try again.");
    }
    case Outcome::unsupportedName:
        return "The local data folder holds \"" + displayablePath (item) +
               "\", whose name a package cannot keep (it starts with \"~\", has a colon as its second character, "
               "contains a backslash or is not valid UTF-8 text). Nothing was written. Please rename it and try "
               "again.";
    case Outcome::unreadableSettingsFile:
        return "The local data folder holds the settings file \"" + item.getFullPathName() +
               "\", which the plugins cannot read (" + details.problem +
               "), so no import would take a package of it. Nothing was written. Please repair the file or move it "
               "out of the folder, and try again.";
    case Outcome::unnamedPlace:
        return "The file chooser did not give the path of the file you picked, most likely because its name or the "
               "name of a folder it lies in is not valid UTF-8 text. Nothing was read or written. Please pick a "
               "place whose names are UTF-8, or rename it, and try again.";
    case Outcome::chooserFailed:
        return "The file chooser could not be opened: the desktop's file dialog did not start or ended with an "
               "error. Nothing was read or written. Please try again.";
    case Outcome::cannotUnpack:
    {
        juce::String message ("Failed to unzip the provided file.");
        // Read correctly but not written: the package is not to blame.
        if (details.error != 0)
            message << " Its files could not be written: " << std::strerror (details.error)
                    << ". Your local data is unchanged, and the package itself may be fine.";
        return message;
    }
    case Outcome::cannotRestore:
    {
        const auto where = item.getFileName();
        // Only when it could not be moved on: that folder is the one the next import replaces.
        const bool replacedNext = where.endsWith (".old");
        juce::String message;
        if (details.kept.size() <= 1)
        {
            message << "The local data could not be replaced, and your previous local data could not be put back. "
                       "It is now in the folder \""
                    << where << "\" beside the local data folder. To restore it";
        }
        else
        {
            // Only this import's folder is known: since an earlier failure the user may have put
            // a kept folder back, or an open plugin may have written a fresh one.
            juce::StringArray earlier;
            for (const auto& f : details.kept)
                if (f != item)
                    earlier.add ("\"" + f.getFileName() + "\"");
            message << "The local data could not be replaced, and the previous local data could not be put back. "
                       "What the local data folder held before this import is now in the folder \""
                    << where << "\" beside it. "
                    << (earlier.size() == 1 ? "An earlier failed import has left the folder "
                                            : "Earlier failed imports have left the folders ")
                    << earlier.joinIntoString (", ")
                    << " there as well. To put back what the folder held before this import";
        }
        message << ", close all QLN plugins, delete the folder \"" << folderName
                << "\" if it is there again, and rename \"" << where << "\" to \"" << folderName << "\".";
        if (replacedNext)
            message << " Please do this before importing again, as an import replaces that folder.";
        return message;
    }
    default:
        return {};
    }
}
