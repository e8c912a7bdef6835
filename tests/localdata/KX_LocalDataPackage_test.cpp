// The local-data package: export and import byte for byte, and hostile packages and failing
// steps that must leave the user's folder exactly as it was.

#include "ChildProcesses.h"
#include "FileSizeLimit.h"
#include "HostileXml.h"
#include "LocalDataPackages.h"
#include "RenameFailure.h"
#include "SettingsFiles.h"
#include "Unprivileged.h"
#include "WaitLimit.h"
#include "localdata/KX_LocalDataPackage.h"
#include "params/GlobalParamList.h"
#include "params/ParamList.h"
#include "params/ParamManager.h"
#include "params/SettingsFileContent.h"
#include "params/SettingsFileLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvel::test;
using Outcome = KX_LocalDataPackage::Outcome;

namespace
{
/** Makes a file or folder unchangeable even for root (the immutable flag), or read-only for
    anyone else. Undone by release(). */
struct Unchangeable
{
    explicit Unchangeable (const juce::File& f) : file (f) { ok = set (true); }
    ~Unchangeable() { release(); }
    void release()
    {
        if (ok)
            set (false);
        ok = false;
    }
    bool set (bool on)
    {
        if (geteuid() != 0)
            return file.setReadOnly (on, false);
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close (fd);
        return done;
    }
    juce::File file;
    bool ok = false;
};

/** What the copy took from a RunOnStream, and the most it had written at any read. */
struct RunOnCounts
{
    juce::int64 taken = 0, mostWritten = 0;
};

/** An entry's data followed by more bytes than its directory gives it, as a damaged or hostile
    package yields them. */
class RunOnStream final : public juce::InputStream
{
public:
    RunOnStream (std::unique_ptr<juce::InputStream> entryIn, juce::int64 extraIn, juce::File targetIn,
                 RunOnCounts& countsIn)
        : entry (std::move (entryIn)), extra (extraIn), target (std::move (targetIn)), counts (countsIn)
    {
    }

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return entry->isExhausted() && extra == 0; }
    juce::int64 getPosition() override { return counts.taken; }
    bool setPosition (juce::int64) override { return false; }
    int read (void* buffer, int wanted) override
    {
        counts.mostWritten = std::max (counts.mostWritten, target.getSize());
        int got = entry->read (buffer, wanted);
        if (got <= 0)
        {
            got = (int) std::min<juce::int64> (wanted, extra);
            std::memset (buffer, 'x', (size_t) got);
            extra -= got;
        }
        counts.taken += got;
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> entry;
    juce::int64 extra;
    juce::File target;
    RunOnCounts& counts;
};

/** Runs an export on a thread of its own, so that one blocked on a pipe fails the test instead
    of hanging it; a blocked export is let go by opening the pipe for writing. */
Outcome exportWithin (KX_LocalDataPackage& p, const juce::File& target, const juce::File& pipe)
{
    auto result = std::async (std::launch::async, [&p, &target] { return p.exportTo (target); });
    if (result.wait_for (std::chrono::milliseconds (orvel::host::waitLimitMs())) == std::future_status::ready)
        return result.get();
    ADD_FAILURE() << "the export waits on " << pipe.getFullPathName();
    while (result.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
    {
        const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
    }
    return result.get();
}

/** A listening socket at path, closed by the destructor (the socket file stays). */
struct SocketFile
{
    explicit SocketFile (const juce::File& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
        fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ok = fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    }
    ~SocketFile()
    {
        if (fd >= 0)
            ::close (fd);
    }
    int fd = -1;
    bool ok = false;
};

/** Whether someone holds the settings lock of folder, asked through a descriptor of its own as
    another process would ask. */
bool lockHeldElsewhere (const juce::File& folder)
{
    const auto lockFile = SettingsFileLock::getLockFile (folder);
    const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0)
        ::close (fd);
    return held;
}

/** Whether there is a folder at these bytes. */
bool isFolderAt (const std::string& path)
{
    struct stat info = {};
    return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

class LocalDataPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("local-data");
        root.createDirectory();
        data = root.getChildFile ("Quillon");
        outside = root.getChildFile ("outside");
        outside.createDirectory();
        outside.getChildFile ("secret.txt").replaceWithText ("not the user's settings");
    }
    void TearDown() override
    {
        // JUCE's deletion passes over a socket, which would keep its folders.
        std::error_code ignored;
        std::filesystem::remove_all (root.getFullPathName().toStdString(), ignored);
    }

    void fillData()
    {
        ASSERT_TRUE (data.getChildFile ("sub/deeper").createDirectory().wasOk());
        data.getChildFile ("global.conf").replaceWithText ("<global sliderMode=\"1\"/>");
        data.getChildFile ("Orvel.conf").replaceWithText ("<Orvel><preset name=\"Mine\"/></Orvel>");
        data.getChildFile ("sub/deeper/notes.xml").replaceWithText ("<notes>1</notes>");
        data.getChildFile (".hidden").replaceWithText ("kept too");
    }

    juce::File makeZip (const juce::String& name, const ZipEntries& entries)
    {
        return writeZip (root.getChildFile (name), entries);
    }

    KX_LocalDataPackage package() const { return KX_LocalDataPackage (data); }

    /** The bytes an export of the folder packs, as listed. */
    juce::int64 packedSize()
    {
        juce::Array<juce::File> files;
        EXPECT_EQ (package().findPackagedFiles (files), Outcome::done);
        juce::int64 total = 0;
        for (const auto& f : files)
            total += f.getSize();
        return total;
    }

    juce::File root, data, outside;
};
} // namespace

TEST_F (LocalDataPackageTest, ExportThenImportRestoresEveryFileByteForByte)
{
    fillData();
    const auto before = snapshot (data);
    const auto zip = root.getChildFile ("backup.zip");
    ASSERT_EQ (package().exportTo (zip), Outcome::done);

    juce::ZipFile reader (zip);
    juce::StringArray names;
    for (int i = 0; i < reader.getNumEntries(); ++i)
    {
        names.add (reader.getEntry (i)->filename);
        EXPECT_EQ (reader.getEntry (i)->isSymbolicLink, false);
    }
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({".hidden", "Orvel.conf", "global.conf", "sub/deeper/notes.xml"}))
        << "relative paths, no folder entries";

    data.getChildFile ("Orvel.conf").replaceWithText ("changed since");
    data.getChildFile ("later.txt").replaceWithText ("made after the export");
    const auto beforeImport = snapshot (data);
    ASSERT_EQ (package().importFrom (zip), Outcome::done);
    EXPECT_EQ (snapshot (data), before);
    EXPECT_EQ (snapshot (package().getOldFolder()), beforeImport) << "the previous content is kept aside";
    EXPECT_FALSE (package().getTempFolder().exists());
}

TEST_F (LocalDataPackageTest, ImportWithoutAFolderCreatesItAndLeavesNoBackup)
{
    const auto zip = makeZip ("fresh.zip", {{"global.conf", "<g/>"}, {"presets/a.xml", "<a/>"}});
    ASSERT_EQ (package().importFrom (zip), Outcome::done);
    EXPECT_EQ (data.getChildFile ("presets/a.xml").loadFileAsString(), "<a/>");
    EXPECT_FALSE (package().getOldFolder().exists());
}

TEST_F (LocalDataPackageTest, FolderEntriesBecomeFolders)
{
    const auto zip = makeZip ("folders.zip", {{"presets/", ""}, {"global.conf", "<g/>"}, {"a\\b\\", ""}});
    ASSERT_EQ (package().importFrom (zip), Outcome::done);
    EXPECT_TRUE (data.getChildFile ("presets").isDirectory());
    EXPECT_TRUE (data.getChildFile ("a/b").isDirectory());

    // Named byte for byte as files are, UTF-8 or not: dropping the "/" must not decode and encode
    // the name again ("b\xfe" became "b\x0e", "a\xc0\x81" became "a\x01").
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string misnamed;
    };
    for (const auto& c :
         {Case{"a byte announcing a sequence", "\xfe", "\x0e"}, Case{"an overlong sequence", "\xc0\x81", "\x01"}})
    {
        const auto raw = withRawNameBytes (
            makeZip ("raw-folders.zip", {{"global.conf", "<g/>"},
                                         {"b" + juce::String::repeatedString ("@", (int) c.bytes.size()) + "/", ""}}),
            c.bytes);
        ASSERT_EQ (package().importFrom (raw), Outcome::done) << c.what;
        const auto folder = data.getFullPathName().toStdString() + "/b";
        EXPECT_TRUE (isFolderAt (folder + c.bytes)) << c.what;
        EXPECT_FALSE (isFolderAt (folder + c.misnamed)) << c.what;
    }
}

TEST_F (LocalDataPackageTest, GoodPackagesReplaceTheFolderAndHostileOnesLeaveItAsItWas)
{
    fillData();
    package().getOldFolder().createDirectory();
    package().getOldFolder().getChildFile ("earlier.txt").replaceWithText ("from an earlier import");
    const PackageTargets targets (root.getChildFile ("scratch"), package());
    auto importer = package();
    importer.sizeLimit = tableSizeLimit;

    for (const auto& c : packageCases (root.getChildFile ("scratch"), package(), targets))
    {
        const auto before = snapshot (data);
        const auto oldBefore = snapshot (package().getOldFolder());
        EXPECT_EQ (importer.importFrom (c.zip), c.outcome) << c.what;
        if (c.outcome == Outcome::done)
        {
            EXPECT_EQ (filesOnly (snapshot (data)), c.files) << c.what;
            // By their bytes too, as JUCE compares names that are not UTF-8 loosely.
            for (const auto& [name, content] : c.files)
                EXPECT_EQ (::access ((data.getFullPathName() + "/" + name).toRawUTF8(), F_OK), 0)
                    << c.what << ": " << name;
            EXPECT_EQ (snapshot (package().getOldFolder()), before) << c.what << ": exactly the previous folder";
        }
        else
        {
            EXPECT_EQ (snapshot (data), before) << c.what;
            EXPECT_EQ (snapshot (package().getOldFolder()), oldBefore) << c.what;
        }
        EXPECT_FALSE (package().getTempFolder().exists()) << c.what;
        EXPECT_TRUE (targets.untouched()) << c.what;
    }
}

// A package whose settings file the products would refuse, or could not parse, would make every
// later load of them fail on it, before their settings could be opened to remove it: it is refused
// whole, before anything changes.
TEST_F (LocalDataPackageTest, APackageWithASettingsFileTheProductsCannotReadIsInvalid)
{
    fillData();
    package().getOldFolder().createDirectory();
    auto contents = hostileXml ("Quillon");
    contents.push_back ({"a document cut short", "<Quillon><presets>", "does not parse"});
    const auto tooLarge = "<Quillon/>" + juce::String::repeatedString (" ", (int) SettingsFileContent::maxBytes);
    contents.push_back ({"larger than a settings file may be", tooLarge, "larger than"});
    for (const char* name : {"global.conf", "Orvel.conf"})
        for (const auto& c : contents)
        {
            const auto label = juce::String (name) + ": " + c.what;
            const ZipEntries entries = {{"global.conf", juce::String (name) == "global.conf" ? c.text : "<g/>"},
                                        {"Orvel.conf", juce::String (name) == "Orvel.conf" ? c.text : "<o/>"}};
            const auto before = snapshot (data);
            const auto oldBefore = snapshot (package().getOldFolder());
            EXPECT_EQ (package().importFrom (makeZip ("hostile.zip", entries)), Outcome::invalidPackage) << label;
            EXPECT_EQ (snapshot (data), before) << label;
            EXPECT_EQ (snapshot (package().getOldFolder()), oldBefore) << label;
            EXPECT_FALSE (package().getTempFolder().exists()) << label;
        }
    EXPECT_EQ (package().importFrom (makeZip ("sound.zip", {{"global.conf", "<g/>"}, {"Orvel.conf", "<o/>"}})),
               Outcome::done);

    // The settings files are those unpacked at the root and named "*.conf" whatever the case.
    const std::pair<const char*, Outcome> names[] = {{"OtherProduct.CONF", Outcome::invalidPackage},
                                                     {"OtherProduct.Conf", Outcome::invalidPackage},
                                                     {"GLOBAL.CONF", Outcome::invalidPackage},
                                                     {".hidden.conf", Outcome::invalidPackage},
                                                     {"./Other.conf", Outcome::invalidPackage},
                                                     {"Other.conf.bak", Outcome::done},
                                                     {"sub/Other.conf", Outcome::done},
                                                     {"Other_temp1a.conf", Outcome::done}};
    for (const auto& [name, outcome] : names)
        EXPECT_EQ (package().importFrom (makeZip ("other.zip", {{"global.conf", "<g/>"}, {name, "volume=3"}})), outcome)
            << name;
}

TEST_F (LocalDataPackageTest, ALeftoverTempFolderCannotCompleteAPackage)
{
    fillData();
    auto temp = package().getTempFolder();
    temp.createDirectory();
    temp.getChildFile ("stale.txt").replaceWithText ("left by a crash");
    const auto zip = makeZip ("ok.zip", {{"global.conf", "<g/>"}});
    ASSERT_EQ (package().importFrom (zip), Outcome::done);
    EXPECT_FALSE (data.getChildFile ("stale.txt").exists());
    EXPECT_FALSE (temp.exists());
}

TEST_F (LocalDataPackageTest, ALeftoverTempLinkIsRemovedNotFollowed)
{
    fillData();
    outside.createSymbolicLink (package().getTempFolder(), true);
    const auto zip = makeZip ("ok.zip", {{"global.conf", "<g/>"}});
    ASSERT_EQ (package().importFrom (zip), Outcome::done);
    EXPECT_EQ (outside.getChildFile ("secret.txt").loadFileAsString(), "not the user's settings");
    EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), "<g/>");
    EXPECT_FALSE (package().getTempFolder().exists());
}

TEST_F (LocalDataPackageTest, ExportFollowsLinksAndTheImportGivesTheirContentAsFiles)
{
    fillData();
    outside.getChildFile ("secret.txt").createSymbolicLink (data.getChildFile ("linked.txt"), true);
    outside.createSymbolicLink (data.getChildFile ("linked-folder"), true);
    // Two links to one folder are no cycle: its content is packed twice.
    data.getChildFile ("sub").createSymbolicLink (data.getChildFile ("sub-again"), true);
    juce::File ("/nowhere/at/all").createSymbolicLink (data.getChildFile ("dangling"), true);

    juce::Array<juce::File> files;
    ASSERT_EQ (package().findPackagedFiles (files), Outcome::done);
    EXPECT_EQ (files.size(), 7);

    const auto zip = root.getChildFile ("out.zip");
    ASSERT_EQ (package().exportTo (zip), Outcome::done);
    ASSERT_EQ (package().importFrom (zip), Outcome::done);
    const std::map<juce::String, juce::String> expected = {{".hidden", "kept too"},
                                                           {"Orvel.conf", "<Orvel><preset name=\"Mine\"/></Orvel>"},
                                                           {"global.conf", "<global sliderMode=\"1\"/>"},
                                                           {"linked-folder/secret.txt", "not the user's settings"},
                                                           {"linked.txt", "not the user's settings"},
                                                           {"sub-again/deeper/notes.xml", "<notes>1</notes>"},
                                                           {"sub/deeper/notes.xml", "<notes>1</notes>"}};
    EXPECT_EQ (filesOnly (snapshot (data)), expected) << "files, no links";
}

TEST_F (LocalDataPackageTest, ExportRefusesWhatAnImportCouldNotReadBack)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& data, const juce::File& outside)> make;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a link to the folder itself",
         [] (const juce::File& d, const juce::File&) { d.createSymbolicLink (d.getChildFile ("sub/self"), true); },
         Outcome::linkCycle},
        {"a link to a folder above it",
         [] (const juce::File& d, const juce::File&)
         { d.getParentDirectory().createSymbolicLink (d.getChildFile ("sub/deeper/up"), true); },
         Outcome::linkCycle},
        {"a link out and one back in",
         [] (const juce::File& d, const juce::File& o)
         {
             o.createSymbolicLink (d.getChildFile ("out"), true);
             d.createSymbolicLink (o.getChildFile ("back"), true);
         },
         Outcome::linkCycle},
        {"a linked folder past the limit",
         [] (const juce::File& d, const juce::File& o)
         {
             o.getChildFile ("big.bin").replaceWithText (juce::String::repeatedString ("x", 70 * 1024));
             o.createSymbolicLink (d.getChildFile ("big"), true);
         },
         Outcome::tooLarge},
        {"a name starting with ~",
         [] (const juce::File& d, const juce::File&)
         { juce::File (d.getFullPathName() + "/~backup").replaceWithText ("b"); },
         Outcome::unsupportedName},
        {"a colon second",
         [] (const juce::File& d, const juce::File&) { d.getChildFile ("c:notes").replaceWithText ("n"); },
         Outcome::unsupportedName},
        {"a backslash",
         [] (const juce::File& d, const juce::File&) { d.getChildFile ("sub/a\\b.xml").replaceWithText ("n"); },
         Outcome::unsupportedName},
    };
    for (const auto& c : cases)
    {
        data.deleteRecursively();
        fillData();
        c.make (data, outside);
        auto exporter = package();
        exporter.sizeLimit = 64 * 1024;
        const auto target = root.getChildFile ("refused.zip");
        EXPECT_EQ (exporter.exportTo (target), c.outcome) << c.what;
        EXPECT_FALSE (target.exists()) << c.what;
        outside.deleteRecursively();
        outside.createDirectory();
    }
}

TEST_F (LocalDataPackageTest, ExportRefusesPipesSocketsAndDevicesWithoutWaitingOnThem)
{
    struct Case
    {
        const char* what;
        /** Makes the item in the folder; returns the pipe an export could wait on, if any. */
        std::function<juce::File (const juce::File& item, const juce::File& outside)> make;
        const char* item;
    };
    const Case cases[] = {
        {"a pipe",
         [] (const juce::File& item, const juce::File&)
         {
             ::mkfifo (item.getFullPathName().toRawUTF8(), 0600);
             return item;
         },
         "sub/pipe"},
        {"a link to a pipe outside",
         [] (const juce::File& item, const juce::File& o)
         {
             const auto pipe = o.getChildFile ("pipe");
             ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600);
             pipe.createSymbolicLink (item, true);
             return pipe;
         },
         "to-pipe"},
        {"a link to a device",
         [] (const juce::File& item, const juce::File&)
         {
             juce::File ("/dev/null").createSymbolicLink (item, true);
             return juce::File();
         },
         "null"},
    };
    for (const auto& c : cases)
    {
        data.deleteRecursively();
        fillData();
        const auto item = data.getChildFile (c.item);
        const auto pipe = c.make (item, outside);
        auto exporter = package();
        const auto target = root.getChildFile ("refused.zip");
        EXPECT_EQ (exportWithin (exporter, target, pipe), Outcome::specialFile) << c.what;
        EXPECT_EQ (exporter.getOutcomeItem(), item) << c.what;
        EXPECT_TRUE (KX_LocalDataPackage::explain (Outcome::specialFile, exporter.getOutcomeDetails())
                         .contains (item.getFullPathName()))
            << c.what;
        EXPECT_FALSE (target.exists()) << c.what;
        outside.deleteRecursively();
        outside.createDirectory();
    }

    data.deleteRecursively();
    fillData();
    const SocketFile socket (data.getChildFile ("sub/socket"));
    ASSERT_TRUE (socket.ok);
    auto exporter = package();
    EXPECT_EQ (exporter.exportTo (root.getChildFile ("refused.zip")), Outcome::specialFile);
    EXPECT_EQ (exporter.getOutcomeItem(), data.getChildFile ("sub/socket"));
}

TEST_F (LocalDataPackageTest, ExportRefusesWhatCannotBeReadAndNamesIt)
{
    // Root reads everything: the failure is injected, and made real where the tests run as a user.
    for (const char* item : {"sub", "sub/deeper/notes.xml", "Orvel.conf", ""})
    {
        data.deleteRecursively();
        fillData();
        const auto unreadable = data.getChildFile (item);
        auto exporter = package();
        exporter.canRead = [unreadable] (const juce::File& f) { return f != unreadable || refuseWith (EACCES); };
        const auto target = root.getChildFile ("refused.zip");
        target.deleteFile();
        EXPECT_EQ (exporter.exportTo (target), Outcome::cannotRead) << item;
        EXPECT_EQ (exporter.getOutcomeItem(), unreadable) << item;
        EXPECT_EQ (exporter.getOutcomeDetails().isFolder, unreadable.isDirectory()) << item;
        const auto message = KX_LocalDataPackage::explain (Outcome::cannotRead, exporter.getOutcomeDetails());
        EXPECT_TRUE (message.contains ("\"" + unreadable.getFullPathName() +
                                       "\" of the local data cannot be read: Permission denied."))
            << message;
        EXPECT_TRUE (message.endsWith ("Please check its access rights and try again.")) << message;
        EXPECT_FALSE (target.exists()) << item;

        if (geteuid() != 0)
        {
            // The folder itself too: its "global.conf" cannot be seen then, and must not read as missing.
            ::chmod (unreadable.getFullPathName().toRawUTF8(), 0);
            auto plain = package();
            EXPECT_EQ (plain.exportTo (target), Outcome::cannotRead) << item << ", made unreadable";
            EXPECT_EQ (plain.getOutcomeItem(), unreadable) << item << ", made unreadable";
            EXPECT_EQ (plain.getOutcomeDetails().error, EACCES) << item << ", made unreadable";
            EXPECT_EQ (plain.getOutcomeDetails().isFolder, unreadable.isDirectory()) << item << ", made unreadable";
            EXPECT_FALSE (target.exists()) << item;
            ::chmod (unreadable.getFullPathName().toRawUTF8(), unreadable.isDirectory() ? 0700 : 0600);
        }
    }
}

TEST_F (LocalDataPackageTest, AFolderThatCannotBeReadIsNamedNotTakenForMissingData)
{
    // Unreadable, the folder hides its "global.conf"; as root that is shown by taking it away.
    fillData();
    data.getChildFile ("global.conf").deleteFile();
    auto exporter = package();
    exporter.canRead = [this] (const juce::File& f) { return f != data || refuseWith (EACCES); };
    EXPECT_EQ (exporter.findLocalData(), Outcome::cannotRead);
    EXPECT_EQ (exporter.getOutcomeItem(), data);
    EXPECT_TRUE (exporter.getOutcomeDetails().isFolder);
    const auto target = root.getChildFile ("refused.zip");
    EXPECT_EQ (exporter.exportTo (target), Outcome::cannotRead);
    EXPECT_EQ (exporter.getOutcomeItem(), data);
    EXPECT_FALSE (target.exists());

    // Readable without "global.conf", or not there at all: no local data.
    exporter.canRead = KX_LocalDataPackage::isReadable;
    EXPECT_EQ (exporter.findLocalData(), Outcome::noLocalData);
    EXPECT_EQ (exporter.getOutcomeItem(), juce::File());
    EXPECT_EQ (KX_LocalDataPackage (root.getChildFile ("none")).findLocalData(), Outcome::noLocalData);
}

TEST_F (LocalDataPackageTest, AFolderAPackageCouldNotHoldIsNamedWithWhatHappened)
{
    for (const auto& c : unexportableFolders())
    {
        data.deleteRecursively();
        fillData();
        auto exporter = package();
        c.make (data, exporter);
        const auto target = root.getChildFile ("refused.zip");
        const auto outcome = exporter.exportTo (target);
        EXPECT_NE (outcome, Outcome::done) << c.what;
        EXPECT_EQ (KX_LocalDataPackage::explain (outcome, exporter.getOutcomeDetails()),
                   c.reportFor (data).fromFirstOccurrenceOf ("|", false, false))
            << c.what;
        if (juce::String (c.report).contains ("{item}"))
        {
            EXPECT_EQ (exporter.getOutcomeItem(), c.itemIn (data)) << c.what;
        }
        EXPECT_FALSE (target.exists()) << c.what;
    }
}

// The folder is shared with the maker's other products: an export that packs a file no import
// takes as a settings file would pass off a backup that never imports. It fails instead, naming
// the file, and leaves nothing where the package was to go; what the import does not read as a
// settings file is packed, and the package imports. The same for a name a package cannot keep,
// which would come back as another file.
TEST_F (LocalDataPackageTest, AnExportIsDoneOnlyWhenTheImportTakesWhatItPacked)
{
    struct Case
    {
        juce::String what;
        /** The file's name as the system stores it, UTF-8 or not. */
        std::string name;
        std::string bytes;
        /** What the reader says of the file, or the name as the report shows it when a package
            cannot keep it; empty when the package is to be exported and imported. */
        juce::String problem;
        /** Whether the file is a link to the bytes, which lie outside the folder. */
        bool linked = false;
        Outcome refusal = Outcome::unreadableSettingsFile;
    };
    std::vector<Case> cases;
    for (const auto& r : refusedSettingsFiles())
        cases.push_back ({r.what, "OtherProduct.conf", r.bytes, r.problem});
    const auto notXml = refusedSettingsFiles().front();
    const auto tooLarge = refusedSettingsFiles()[1];
    cases.push_back (
        {"its own global.conf cut short", "global.conf", "<global><presets>", "not well-formed XML: unmatched tags"});
    // The import lists its settings files whatever the case of ".conf".
    cases.push_back ({"a file not XML ending in .CONF", "OtherProduct.CONF", notXml.bytes, notXml.problem});
    cases.push_back ({"a file not XML ending in .Conf", "OtherProduct.Conf", notXml.bytes, notXml.problem});
    cases.push_back (
        {"a link ending in .CONF to a file over the size limit", "X.CONF", tooLarge.bytes, tooLarge.problem, true});
    cases.push_back ({"GLOBAL.CONF not XML beside global.conf", "GLOBAL.CONF", notXml.bytes, notXml.problem});
    // A package keeps names as UTF-8: others would be read back otherwise.
    cases.push_back ({"a settings file whose name is not valid UTF-8", "Other\xff.conf", "<OtherProduct volume=\"3\"/>",
                      juce::CharPointer_UTF8 ("Other\xef\xbf\xbd.conf"), false, Outcome::unsupportedName});
    cases.push_back ({"a sub-folder whose name is not valid UTF-8", "Other\xe9Product/state.xml", "<state/>",
                      juce::CharPointer_UTF8 ("Other\xef\xbf\xbdProduct"), false, Outcome::unsupportedName});
    cases.push_back ({"another product's settings", "OtherProduct.conf", "<OtherProduct volume=\"3\"/>", {}});
    cases.push_back ({"another product's settings ending in .CONF", "OtherProduct.CONF", "<OtherProduct/>", {}});
    cases.push_back ({"a file not XML in a sub-folder", "OtherProduct/state.conf", notXml.bytes, {}});
    cases.push_back ({"a file not XML named as no settings file", "OtherProduct.ini", notXml.bytes, {}});
    cases.push_back (
        {"a file not XML named as no settings file in capitals", "OtherProduct.CONF.bak", notXml.bytes, {}});
    // Names of dots alone are names like any other: a listing that passed over them packed the
    // folder without them and said done.
    cases.push_back ({"a file named ...", "...", "three dots", {}});
    cases.push_back ({"a file named ....", "....", "four dots", {}});
    cases.push_back ({"a file named ... in a sub-folder", "x/...", "in x", {}});
    // A byte that is not UTF-8 but decodes to a dot made a name of "dots" too: seen, it is refused.
    cases.push_back ({"a file named by a byte read as a dot", "\xae", "<x/>", juce::CharPointer_UTF8 ("\xef\xbf\xbd"),
                      false, Outcome::unsupportedName});

    const auto exports = root.getChildFile ("exports");
    const auto besideFolder = [this]
    {
        auto found = root.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        found.removeAllInstancesOf (SettingsFileLock::getLockFile (data));
        found.sort();
        return found;
    };
    for (const auto& c : cases)
    {
        data.deleteRecursively();
        fillData();
        // Made from the raw bytes: JUCE's steps through a name that is not UTF-8 are not to be trusted.
        const auto path = data.getFullPathName().toStdString() + "/" + c.name;
        const juce::File file (juce::CharPointer_UTF8 (path.c_str()));
        const juce::File item (
            juce::CharPointer_UTF8 (path.substr (0, path.find ('/', path.size() - c.name.size())).c_str()));
        if (item != file)
            ::mkdir (item.getFullPathName().toRawUTF8(), 0700);
        const auto stored = c.linked ? outside.getChildFile ("linked.xml").getFullPathName().toStdString() : path;
        const int fd = ::open (stored.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_TRUE (fd >= 0 && ::write (fd, c.bytes.data(), c.bytes.size()) == (ssize_t) c.bytes.size()) << c.what;
        ::close (fd);
        if (c.linked)
        {
            ASSERT_EQ (::symlink (stored.c_str(), path.c_str()), 0) << c.what;
        }
        const auto before = snapshot (data);
        exports.deleteRecursively();
        exports.createDirectory();
        const auto target = exports.getChildFile ("backup.zip");
        const auto besideBefore = besideFolder();

        auto exporter = package();
        const auto outcome = exporter.exportTo (target);
        EXPECT_EQ (besideFolder(), besideBefore) << c.what << ": nothing left beside the folder";
        if (c.problem.isEmpty())
        {
            ASSERT_EQ (outcome, Outcome::done) << c.what;
            EXPECT_EQ (exports.findChildFiles (juce::File::findFilesAndDirectories, true, "*"),
                       juce::Array<juce::File> ({target}))
                << c.what << ": only the package";
            EXPECT_EQ (package().importFrom (target), Outcome::done) << c.what;
            EXPECT_EQ (snapshot (data), before) << c.what;
            // By its bytes too, seen by the system rather than by JUCE's listing.
            EXPECT_EQ (fileBytes (c.linked ? stored : path), c.bytes) << c.what << ": restored";
            continue;
        }
        EXPECT_EQ (outcome, c.refusal) << c.what;
        EXPECT_EQ (exporter.getOutcomeItem().getFullPathName().toStdString(), item.getFullPathName().toStdString())
            << c.what;
        const auto message = KX_LocalDataPackage::explain (outcome, exporter.getOutcomeDetails());
        if (c.refusal == Outcome::unsupportedName)
        {
            // Named as it shows, each byte that is not UTF-8 as a replacement character.
            EXPECT_TRUE (message.contains ("\"" + data.getFullPathName() + "/" + c.problem + "\"")) << message;
        }
        else
        {
            EXPECT_EQ (exporter.getOutcomeDetails().problem, c.problem) << c.what;
            EXPECT_TRUE (message.contains ("\"" + file.getFullPathName() + "\"") && message.contains (c.problem))
                << message;
        }
        EXPECT_EQ (exports.findChildFiles (juce::File::findFilesAndDirectories, true, "*"), juce::Array<juce::File>())
            << c.what << ": nothing at the target or beside it";
        EXPECT_EQ (snapshot (data), before) << c.what;
    }
}

// A path is its bytes, UTF-8 or not: a byte that decodes to the end of the text (a stray 0x80, an
// overlong 0xc0 0x80) made the package's temporary file and its target compare as one file, so the
// export said done and wrote nothing, and the folder look like a link back into itself. An export
// there writes a package that imports, in either direction.
TEST_F (LocalDataPackageTest, AnExportToOrFromAPathThatIsNotUtf8WritesAPackageThatImports)
{
    struct Case
    {
        const char* what;
        /** Where the local-data folder lies below the test's folder, and where the package goes. */
        std::string home, target;
        /** Whether an older package is at the target already. */
        bool replaces = false;
    };
    const std::vector<Case> cases = {
        {"into a folder with a stray continuation byte, over an older package", "home", "Backup 5\x80/b.zip", true},
        {"into a folder with an overlong null", "home", "n\xc0\x80/b.zip"},
        {"into a new folder with a stray continuation byte", "home", "new 5\x80/b.zip"},
        {"into a Latin-1 folder", "home", "M\xe4rz/b.zip"},
        {"from a home with a stray continuation byte", "Fran\x80ois", "exports/b.zip"},
        {"from a home with an overlong null, over an older package", "n\xc0\x80ois", "exports/b.zip", true},
        {"within a home with a stray continuation byte", "Fran\x80ois", "Fran\x80ois/b.zip"},
    };
    const auto base = root.getFullPathName().toStdString() + "/";
    for (const auto& c : cases)
    {
        ::mkdir ((base + c.home).c_str(), 0700);
        const juce::File folder (juce::CharPointer_UTF8 ((base + c.home + "/Quillon").c_str()));
        ASSERT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0700), 0) << c.what;
        ASSERT_TRUE (folder.getChildFile ("global.conf").replaceWithText ("<global sliderMode=\"1\"/>")) << c.what;
        ASSERT_TRUE (folder.getChildFile ("Orvel.conf").replaceWithText ("<Orvel><preset name=\"Mine\"/></Orvel>"))
            << c.what;
        const auto targetBytes = base + c.target;
        ::mkdir (targetBytes.substr (0, targetBytes.rfind ('/')).c_str(), 0700);
        if (c.replaces)
        {
            std::ofstream (targetBytes, std::ios::binary) << "an older package";
        }
        const juce::File target (juce::CharPointer_UTF8 (targetBytes.c_str()));
        const auto before = fileBytes (folder.getFullPathName().toStdString() + "/Orvel.conf");

        KX_LocalDataPackage exporter (folder);
        ASSERT_EQ (exporter.exportTo (target), Outcome::done) << c.what;
        EXPECT_EQ (fileBytes (targetBytes).substr (0, 2), "PK") << c.what << ": the package at the target";

        ASSERT_TRUE (folder.getChildFile ("Orvel.conf").replaceWithText ("changed since")) << c.what;
        EXPECT_EQ (KX_LocalDataPackage (folder).importFrom (target), Outcome::done) << c.what;
        EXPECT_EQ (fileBytes (folder.getFullPathName().toStdString() + "/Orvel.conf"), before) << c.what;

        std::error_code ignored;
        std::filesystem::remove_all (base + c.home, ignored);
        std::filesystem::remove_all (targetBytes.substr (0, targetBytes.rfind ('/')), ignored);
    }
}

TEST_F (LocalDataPackageTest, AFileThatGrowsAfterTheListingCountsAtItsReadSize)
{
    fillData();
    const auto growing = data.getChildFile ("Orvel.conf");
    const auto total = packedSize();

    auto exporter = package();
    exporter.sizeLimit = total + 100;
    // Asked of each file after its size was taken: the file grows between listing and reading.
    exporter.canRead = [growing] (const juce::File& f)
    {
        if (f == growing)
            growing.appendText (juce::String::repeatedString ("x", 1000));
        return true;
    };
    const auto target = root.getChildFile ("grown.zip");
    EXPECT_EQ (exporter.exportTo (target), Outcome::tooLarge);
    EXPECT_FALSE (target.exists());
}

TEST_F (LocalDataPackageTest, AnEntryThatRunsOnPastItsSizeIsRefusedAtOneByteMore)
{
    constexpr juce::int64 runOn = 4 * 1024 * 1024;
    for (const auto& content : {juce::String(), juce::String ("<g/>"), presetText (3000)})
    {
        data.deleteRecursively();
        fillData();
        const auto before = snapshot (data);
        const auto zip = makeZip ("run-on.zip", {{"global.conf", content}});
        const auto size = juce::ZipFile (zip).getEntry (0)->uncompressedSize;
        const auto what = juce::String (size) + " bytes";
        auto importer = package();
        RunOnCounts counts;
        importer.openEntry = [&counts, runOn, target = importer.getTempFolder().getChildFile ("global.conf")] (
                                 juce::ZipFile& z, int i) -> std::unique_ptr<juce::InputStream>
        {
            return std::make_unique<RunOnStream> (std::unique_ptr<juce::InputStream> (z.createStreamForEntry (i)),
                                                  runOn, target, counts);
        };
        EXPECT_EQ (importer.importFrom (zip), Outcome::cannotUnpack) << what;
        EXPECT_GT (counts.taken, size) << what << ": read past the end to see it run on";
        EXPECT_LE (counts.taken, size + 1) << what;
        EXPECT_LE (counts.mostWritten, size + 1) << what;
        EXPECT_EQ (snapshot (data), before) << what;
        EXPECT_FALSE (importer.getTempFolder().exists()) << what;
    }
}

TEST_F (LocalDataPackageTest, APackageOfExactlyTheLimitIsWrittenAndReadBack)
{
    fillData();
    const auto total = packedSize();

    auto limited = package();
    limited.sizeLimit = total;
    const auto zip = root.getChildFile ("exact.zip");
    ASSERT_EQ (limited.exportTo (zip), Outcome::done);
    EXPECT_EQ (limited.importFrom (zip), Outcome::done);
    limited.sizeLimit = total - 1;
    EXPECT_EQ (limited.exportTo (root.getChildFile ("over.zip")), Outcome::tooLarge);
    EXPECT_EQ (limited.importFrom (zip), Outcome::cannotUnpack);
}

TEST_F (LocalDataPackageTest, ExportRefusals)
{
    EXPECT_EQ (package().exportTo (root.getChildFile ("a.zip")), Outcome::noLocalData);
    EXPECT_FALSE (root.getChildFile ("a.zip").exists());

    fillData();
    const auto before = snapshot (data);
    for (const auto& target : {data.getChildFile ("inside.zip"), data.getChildFile ("sub/inside.zip"),
                               package().getOldFolder().getChildFile ("x.zip"), data})
    {
        EXPECT_EQ (package().exportTo (target), Outcome::targetInsideData) << target.getFullPathName();
        EXPECT_EQ (snapshot (data), before);
    }

    // Through a link to the folder as well.
    const auto link = root.getChildFile ("shortcut");
    data.createSymbolicLink (link, true);
    EXPECT_EQ (package().exportTo (link.getChildFile ("inside.zip")), Outcome::targetInsideData);
    EXPECT_EQ (snapshot (data), before);
}

TEST_F (LocalDataPackageTest, ExportToAnUnwritablePlaceKeepsTheOldFile)
{
    fillData();
    const auto place = root.getChildFile ("readonly");
    place.createDirectory();
    const auto target = place.getChildFile ("backup.zip");
    target.replaceWithText ("the previous backup");
    Unchangeable lock (place);
    if (! lock.ok)
        GTEST_SKIP() << "cannot make a folder unwritable here";

    EXPECT_EQ (package().exportTo (target), Outcome::cannotWrite);
    lock.release();
    EXPECT_EQ (target.loadFileAsString(), "the previous backup");
    EXPECT_EQ (place.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file left";

    EXPECT_EQ (package().exportTo (root.getChildFile ("missing-folder/backup.zip")), Outcome::cannotWrite);
}

TEST_F (LocalDataPackageTest, AnExportCutShortByAFullDiskKeepsTheEarlierPackage)
{
    fillData();
    const auto place = root.getChildFile ("backups");
    place.createDirectory();
    const auto target = place.getChildFile ("backup.zip");
    ASSERT_EQ (package().exportTo (target), Outcome::done);
    juce::MemoryBlock earlier;
    target.loadFileAsData (earlier);

    // A package smaller than the stream's buffer: all of it goes in the stream's last write.
    data.getChildFile ("sub/presets.xml").replaceWithText (presetText (250));
    const auto sized = root.getChildFile ("sized.zip");
    ASSERT_EQ (package().exportTo (sized), Outcome::done);
    const auto size = sized.getSize();
    ASSERT_LT (size, 16384);

    for (const juce::int64 shortfall : {40, 100, 1000, 8000})
    {
        {
            FileSizeLimit limit ((rlim_t) (size - shortfall));
            ASSERT_TRUE (limit.ok);
            EXPECT_EQ (package().exportTo (target), Outcome::cannotWrite) << shortfall << " bytes short";
        }
        juce::MemoryBlock now;
        target.loadFileAsData (now);
        EXPECT_TRUE (now == earlier) << shortfall << " bytes short: the earlier package byte for byte";
        EXPECT_EQ (place.findChildFiles (juce::File::findFiles, false, "*").size(), 1)
            << shortfall << " bytes short: no temporary file left";
    }

    juce::MemoryBlock whole;
    sized.loadFileAsData (whole);
    for (const auto& r : refusedRenames)
    {
        const auto label = r.describe();
        {
            RenameFailure failure (target, r.error, r.thenFullDisk ? std::optional<rlim_t> (size - 40) : std::nullopt);
            EXPECT_EQ (package().exportTo (target), r.replaced ? Outcome::done : Outcome::cannotWrite) << label;
        }
        juce::MemoryBlock now;
        target.loadFileAsData (now);
        EXPECT_TRUE (now == (r.replaced ? whole : earlier))
            << label << (r.replaced ? ": the new package whole" : ": the earlier package byte for byte");
        EXPECT_EQ (place.findChildFiles (juce::File::findFiles, false, "*").size(), 1)
            << label << ": no temporary file left";
        if (r.replaced)
        {
            ASSERT_TRUE (target.replaceWithData (earlier.getData(), earlier.getSize()));
        }
    }
}

TEST_F (LocalDataPackageTest, AnImportCutShortByAFullDiskLeavesTheFolderAsItWas)
{
    fillData();
    package().getOldFolder().createDirectory();
    package().getOldFolder().getChildFile ("earlier.txt").replaceWithText ("from an earlier import");
    const auto before = snapshot (data);
    const auto oldBefore = snapshot (package().getOldFolder());
    // The last entry smaller than the stream's buffer: all of it goes in the stream's last write.
    const auto presets = presetText (300);
    const auto size = (juce::int64) presets.getNumBytesAsUTF8();
    ASSERT_LT (size, 16384);
    const auto zip = makeZip ("full.zip", {{"global.conf", "<g/>"}, {"Orvel.conf", presets}});

    for (const juce::int64 shortfall : {40, 1000, 8000})
    {
        {
            FileSizeLimit limit ((rlim_t) (size - shortfall));
            ASSERT_TRUE (limit.ok);
            EXPECT_EQ (package().importFrom (zip), Outcome::cannotUnpack) << shortfall << " bytes short";
        }
        EXPECT_EQ (snapshot (data), before) << shortfall << " bytes short";
        EXPECT_EQ (snapshot (package().getOldFolder()), oldBefore) << shortfall << " bytes short";
        EXPECT_FALSE (package().getTempFolder().exists()) << shortfall << " bytes short";
    }

    // The unpacked folder's rename into place refused: the folder goes back, never half copied.
    for (const int error : {ENOSPC, EIO, EXDEV})
    {
        {
            RenameFailure failure (data, error);
            EXPECT_EQ (package().importFrom (zip), Outcome::cannotReplace) << std::strerror (error);
        }
        EXPECT_EQ (snapshot (data), before) << std::strerror (error);
        EXPECT_FALSE (package().getTempFolder().exists()) << std::strerror (error);
    }
    EXPECT_EQ (package().importFrom (zip), Outcome::done) << "with room enough";
}

TEST_F (LocalDataPackageTest, ExportReplacesAnExistingFile)
{
    fillData();
    const auto target = root.getChildFile ("backup.zip");
    target.replaceWithText (juce::String::repeatedString ("old", 100000));
    ASSERT_EQ (package().exportTo (target), Outcome::done);
    EXPECT_EQ (juce::ZipFile (target).getNumEntries(), 4);
}

TEST_F (LocalDataPackageTest, AReplaceThatCannotStartLeavesEverythingInPlace)
{
    fillData();
    const auto old = package().getOldFolder();
    old.getChildFile ("kept").createDirectory();
    old.getChildFile ("kept/earlier.txt").replaceWithText ("from an earlier import");
    const auto before = snapshot (data);
    const auto oldBefore = snapshot (old);
    // The earlier backup cannot be removed, so the folder must not be moved aside.
    const auto zip = makeZip ("ok.zip", {{"global.conf", "<g/>"}});
    Unchangeable lock (old.getChildFile ("kept"));
    if (! lock.ok)
        GTEST_SKIP() << "cannot make a folder unwritable here";
    EXPECT_EQ (package().importFrom (zip), Outcome::cannotReplace);
    lock.release();
    EXPECT_EQ (snapshot (data), before);
    EXPECT_EQ (snapshot (old), oldBefore);
    EXPECT_FALSE (package().getTempFolder().exists());

    Unchangeable parent (root);
    if (! parent.ok)
        GTEST_SKIP() << "cannot make a folder unwritable here";
    EXPECT_EQ (package().importFrom (zip), Outcome::cannotReplace) << "no room for the unpacked copy";
    parent.release();
    EXPECT_EQ (snapshot (data), before);
}

TEST_F (LocalDataPackageTest, AFailedSwapRestoresTheFolderOrSaysWhereItIs)
{
    struct Case
    {
        const char* what;
        /** Which moves fail, given the package. */
        std::function<bool (const KX_LocalDataPackage&, const juce::File& from, const juce::File& to)> fails;
        Outcome outcome;
        /** Where the previous data is afterwards. */
        const char* where;
    };
    const Case cases[] = {
        {"the unpacked copy cannot move in",
         [] (const KX_LocalDataPackage& p, const juce::File& from, const juce::File&)
         { return from == p.getTempFolder(); },
         Outcome::cannotReplace, "Quillon"},
        {"nothing can move to the folder's place",
         [] (const KX_LocalDataPackage& p, const juce::File&, const juce::File& to) { return to == p.getFolder(); },
         Outcome::cannotRestore, "Quillon.kept"},
        {"nothing can move once the folder is aside",
         [] (const KX_LocalDataPackage& p, const juce::File& from, const juce::File&) { return from != p.getFolder(); },
         Outcome::cannotRestore, "Quillon.old"},
    };
    const auto zip = makeZip ("ok.zip", {{"global.conf", "<g/>"}});
    for (const auto& c : cases)
    {
        data.deleteRecursively();
        package().getOldFolder().deleteRecursively();
        fillData();
        const auto before = snapshot (data);
        auto p = package();
        p.move = [&p, &c] (const juce::File& from, const juce::File& to)
        { return ! c.fails (p, from, to) && from.moveFileTo (to); };

        EXPECT_EQ (p.importFrom (zip), c.outcome) << c.what;
        const auto where = root.getChildFile (c.where);
        EXPECT_EQ (snapshot (where), before) << c.what;
        if (c.outcome == Outcome::cannotRestore)
        {
            EXPECT_FALSE (data.exists()) << c.what;
            EXPECT_EQ (p.getOutcomeItem(), where) << c.what;
            EXPECT_TRUE (KX_LocalDataPackage::explain (c.outcome, p.getOutcomeDetails())
                             .contains ("rename \"" + where.getFileName() + "\" to \"Quillon\""))
                << c.what << ": the message names it";
            EXPECT_EQ (
                KX_LocalDataPackage::explain (c.outcome, p.getOutcomeDetails()).contains ("before importing again"),
                where == p.getOldFolder())
                << c.what << ": a warning where the next import would take it";
        }
        EXPECT_FALSE (p.getTempFolder().exists()) << c.what;
        for (const auto& f : keptFolders (p))
            f.deleteRecursively();
    }
}

TEST_F (LocalDataPackageTest, DataThatCouldNotBePutBackSurvivesWhatFollows)
{
    fillData();
    const auto before = snapshot (data);
    auto failing = package();
    failRestores (failing);
    const auto zip = makeZip ("other.zip", {{"global.conf", "<other/>"}});
    ASSERT_EQ (failing.importFrom (zip), Outcome::cannotRestore);
    const auto kept = failing.getOutcomeItem();

    // An open editor's tick writes a fresh settings file into a folder it finds missing.
    const auto tick = [this]
    {
        ASSERT_TRUE (data.createDirectory().wasOk());
        data.getChildFile ("global.conf").replaceWithText ("<fresh/>");
    };
    tick();
    const auto fresh = snapshot (data);
    ASSERT_EQ (failing.importFrom (zip), Outcome::cannotRestore) << "a second failure keeps both";
    EXPECT_EQ (snapshot (failing.getOutcomeItem()), fresh);
    EXPECT_EQ (failing.getOutcomeDetails().kept, juce::Array<juce::File> (kept, root.getChildFile ("Quillon.kept-2")));
    EXPECT_EQ (KX_LocalDataPackage::explain (Outcome::cannotRestore, failing.getOutcomeDetails()),
               juce::String (secondFailedRestoreReport).fromFirstOccurrenceOf ("|", false, false))
        << "names this import's folder to put back, and the older one as left by the earlier failure";
    tick();
    ASSERT_EQ (package().importFrom (zip), Outcome::done);
    ASSERT_EQ (package().importFrom (zip), Outcome::done);
    ASSERT_EQ (package().deleteAll(), Outcome::done);

    juce::Array<juce::File> holding;
    for (const auto& f : root.findChildFiles (juce::File::findDirectories, false, "*"))
        if (snapshot (f) == before)
            holding.add (f);
    ASSERT_EQ (holding.size(), 1) << "the previous data, byte for byte, beside the folder";
    EXPECT_EQ (holding[0], kept) << "where the message said";
    EXPECT_EQ (kept.getFileName(), "Quillon.kept");
    EXPECT_EQ (keptFolders (package()).size(), 2);
}

TEST_F (LocalDataPackageTest, KeptFoldersAreNumberedOnInTheOrderOfTheFailures)
{
    // The user removed the first kept folder and left the second: the next goes after it, and
    // the older one is still named, as left by an earlier failure.
    fillData();
    const auto earlier = root.getChildFile ("Quillon.kept-3");
    ASSERT_TRUE (earlier.getChildFile ("sub").createDirectory().wasOk());
    root.getChildFile ("Quillon.kept-x").createDirectory(); // not one of them
    auto failing = package();
    failRestores (failing);
    const auto zip = makeZip ("other.zip", {{"global.conf", "<other/>"}});
    ASSERT_EQ (failing.importFrom (zip), Outcome::cannotRestore);
    const auto next = root.getChildFile ("Quillon.kept-4");
    EXPECT_EQ (failing.getOutcomeItem(), next);
    EXPECT_EQ (failing.getOutcomeDetails().kept, juce::Array<juce::File> (earlier, next));
    auto message = KX_LocalDataPackage::explain (Outcome::cannotRestore, failing.getOutcomeDetails());
    EXPECT_TRUE (message.contains ("before this import is now in the folder \"Quillon.kept-4\" beside it. An earlier "
                                   "failed import has left the folder \"Quillon.kept-3\" there as well."))
        << message;

    // Once nothing can move at all, the previous content stays in "Quillon.old", which the
    // next import replaces: named last, with that warning.
    ASSERT_TRUE (data.createDirectory().wasOk());
    data.getChildFile ("global.conf").replaceWithText ("<fresh/>");
    failing.move = [this] (const juce::File& from, const juce::File& to)
    { return from == data && from.moveFileTo (to); };
    ASSERT_EQ (failing.importFrom (zip), Outcome::cannotRestore);
    EXPECT_EQ (failing.getOutcomeItem(), package().getOldFolder());
    EXPECT_EQ (failing.getOutcomeDetails().kept, juce::Array<juce::File> (earlier, next, package().getOldFolder()));
    message = KX_LocalDataPackage::explain (Outcome::cannotRestore, failing.getOutcomeDetails());
    EXPECT_TRUE (message.contains ("now in the folder \"Quillon.old\" beside it. Earlier failed imports have left the "
                                   "folders \"Quillon.kept-3\", \"Quillon.kept-4\" there as well."))
        << message;
    EXPECT_TRUE (message.endsWith ("rename \"Quillon.old\" to \"Quillon\". Please do this before importing again, as "
                                   "an import replaces that folder."))
        << message;
}

TEST_F (LocalDataPackageTest, AnImportWithoutAFolderKeepsAnEarlierBackup)
{
    // After a failed restore the backup is the only copy: the next import must not take it.
    const auto old = package().getOldFolder();
    old.createDirectory();
    old.getChildFile ("global.conf").replaceWithText ("<the user's/>");
    const auto oldBefore = snapshot (old);
    ASSERT_EQ (package().importFrom (makeZip ("ok.zip", {{"global.conf", "<g/>"}})), Outcome::done);
    EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), "<g/>");
    EXPECT_EQ (snapshot (old), oldBefore);
}

TEST_F (LocalDataPackageTest, DeletionRemovesLinksNotTheirTargetsAndReportsFailure)
{
    fillData();
    outside.createSymbolicLink (data.getChildFile ("linked-folder"), true);
    // Names of dots alone go too, and the folders that hold them.
    data.getChildFile ("...").replaceWithText ("three dots");
    data.getChildFile ("sub/....").replaceWithText ("four dots");
    ASSERT_EQ (package().deleteAll(), Outcome::done);
    EXPECT_FALSE (data.exists());
    EXPECT_TRUE (outside.getChildFile ("secret.txt").existsAsFile());

    fillData();
    Unchangeable lock (data.getChildFile ("sub/deeper"));
    if (! lock.ok)
        GTEST_SKIP() << "cannot make a folder unwritable here";
    EXPECT_EQ (package().deleteAll(), Outcome::cannotDelete);
    lock.release();
    EXPECT_TRUE (data.getChildFile ("sub/deeper/notes.xml").existsAsFile());
}

// The settings lock of the folder lies beside it: an export does not pack it, and the import's
// swap holds it, so that no save of another process lands in the folder set aside.
TEST_F (LocalDataPackageTest, TheSettingsLockIsNotPackedAndIsHeldWhileTheImportSwapsTheFolder)
{
    fillData();
    const auto lockFile = SettingsFileLock::getLockFile (data);
    EXPECT_EQ (lockFile.getParentDirectory(), data.getParentDirectory());
    const auto heldElsewhere = [this] { return lockHeldElsewhere (data); };

    const auto zip = root.getChildFile ("backup.zip");
    {
        const SettingsFileLock lock (data); // made, and held, by a save meanwhile
        ASSERT_TRUE (lockFile.existsAsFile());
        ASSERT_EQ (package().exportTo (zip), Outcome::done);
    }
    juce::ZipFile reader (zip);
    for (int i = 0; i < reader.getNumEntries(); ++i)
        EXPECT_FALSE (reader.getEntry (i)->filename.contains (lockFile.getFileName()));

    auto p = package();
    juce::StringArray moves;
    p.move = [&] (const juce::File& from, const juce::File& to)
    {
        moves.add (from.getFileName() + " -> " + to.getFileName() + (heldElsewhere() ? " locked" : " unlocked"));
        return from.moveFileTo (to);
    };
    ASSERT_EQ (p.importFrom (zip), Outcome::done);
    EXPECT_EQ (moves.joinIntoString ("|"), "Quillon -> Quillon.old locked|Quillon.temp -> Quillon locked");
    EXPECT_FALSE (heldElsewhere()) << "released after the swap";
}

// The export reads the folder under the settings lock, so that no save of another process comes
// in between; when another writer keeps the lock past the wait, it writes nothing and says why.
TEST_F (LocalDataPackageTest, TheExportReadsUnderTheSettingsLockAndFailsWhenAnotherWriterKeepsIt)
{
    fillData();
    const auto zip = root.getChildFile ("backup.zip");
    auto p = package();
    int reads = 0, unlockedReads = 0;
    p.readFile = [&] (int fd, void* buffer, size_t size)
    {
        ++reads;
        unlockedReads += lockHeldElsewhere (data) ? 0 : 1;
        return ::read (fd, buffer, size);
    };
    ASSERT_EQ (p.exportTo (zip), Outcome::done);
    EXPECT_GT (reads, 0);
    EXPECT_EQ (unlockedReads, 0) << "of " << reads << " reads";
    EXPECT_FALSE (lockHeldElsewhere (data)) << "released after the export";

    const auto besideBefore = snapshot (root);
    {
        // Another program's save that holds the lock for all of the wait.
        const SettingsLockHeldElsewhere held (data);
        ASSERT_TRUE (held.ok);
        EXPECT_EQ (p.exportTo (zip), Outcome::settingsBusy);
    }
    EXPECT_EQ (snapshot (root), besideBefore) << "the earlier package and the folder as they were, nothing new";
    EXPECT_EQ (KX_LocalDataPackage::explain (Outcome::settingsBusy, p.getOutcomeDetails()),
               juce::String ("Nothing was written or changed, as ") + SettingsFileLock::busyReason +
                   ". Please try again in a moment.");
}

// A writer killed while it wrote leaves its temporary file beside the settings file, cut short. It
// is no settings file: the export leaves it out and the import does not check it, so the user's
// backup imports. A file merely named alike is a settings file like any other.
TEST_F (LocalDataPackageTest, AWritersTemporaryFileIsNeitherPackedNorCheckedByTheImport)
{
    fillData();
    const juce::String cutShort ("<Quillon><presets><preset name=\"Mi");
    juce::File madeByJuce;
    {
        const juce::TemporaryFile temporary (data.getChildFile ("Orvel.conf"));
        madeByJuce = temporary.getFile();
    }
    // With a number after it when its name was taken; with a dot when hidden.
    const juce::StringArray temporaries{madeByJuce.getFileName(), "global_temp7f3a9c01.conf", "Orvel_temp3f9_2.conf",
                                        "Orvel_tempab2.conf", ".global_temp5c.conf"};
    for (const auto& name : temporaries)
        ASSERT_TRUE (data.getChildFile (name).replaceWithText (cutShort));

    const auto zip = root.getChildFile ("backup.zip");
    ASSERT_EQ (package().exportTo (zip), Outcome::done);
    juce::StringArray packed;
    {
        juce::ZipFile reader (zip);
        for (int i = 0; i < reader.getNumEntries(); ++i)
            packed.add (reader.getEntry (i)->filename);
    }
    packed.sort (false);
    EXPECT_EQ (packed.joinIntoString ("|"), ".hidden|Orvel.conf|global.conf|sub/deeper/notes.xml");
    EXPECT_EQ (package().importFrom (zip), Outcome::done);

    // A package an earlier export wrote with such a file in it imports too.
    for (const auto& name : temporaries)
        EXPECT_EQ (package().importFrom (makeZip ("earlier.zip", {{"global.conf", "<g/>"}, {name, cutShort}})),
                   Outcome::done)
            << name;
    for (const char* name : {"Orvel_template.conf", "My_temperature.conf", "global_temp.conf", "Orvel_TEMP1a.conf",
                             "Orvel_tempab_2.conf", "Orvel_temp1a.conf.conf"})
        EXPECT_EQ (package().importFrom (makeZip ("alike.zip", {{"global.conf", "<g/>"}, {name, cutShort}})),
                   Outcome::invalidPackage)
            << name;
}

// Another process holds the settings lock for all of the wait, and may be about to write into the
// folder: an import or a deletion changes nothing and says why; tried again once the lock is free,
// it goes through.
TEST_F (LocalDataPackageTest, AnImportOrDeletionWhileAnotherWriterHoldsTheSettingsLockChangesNothingAndSaysWhy)
{
    fillData();
    const auto zip = makeZip ("other.zip", {{"global.conf", "<other/>"}});
    const std::pair<const char*, std::function<Outcome (KX_LocalDataPackage&)>> operations[] = {
        {"import", [&zip] (KX_LocalDataPackage& p) { return p.importFrom (zip); }},
        {"deletion", [] (KX_LocalDataPackage& p) { return p.deleteAll(); }},
    };
    for (const auto& [what, operation] : operations)
    {
        SCOPED_TRACE (what);
        {
            ASSERT_TRUE (SettingsFileLock::getLockFile (data).create());
            const int held = ::open (SettingsFileLock::getLockFile (data).getFullPathName().toRawUTF8(), O_RDONLY);
            ASSERT_EQ (::flock (held, LOCK_EX), 0);
            const auto before = snapshot (root);
            auto p = package();
            EXPECT_EQ (operation (p), Outcome::settingsBusy);
            EXPECT_EQ (snapshot (root), before);
            EXPECT_EQ (KX_LocalDataPackage::explain (Outcome::settingsBusy, p.getOutcomeDetails()),
                       "Nothing was written or changed, as the settings are being written by another program. "
                       "Please try again in a moment.");
            ::close (held);
        }
        auto p = package();
        EXPECT_EQ (operation (p), Outcome::done) << "tried again";
    }
    EXPECT_FALSE (data.exists());
}

TEST (LocalDataPackage, DefaultFolderIsTheSettingsFolder)
{
    EXPECT_EQ (KX_LocalDataPackage::getDefaultFolder(), juce::File (ParamList::getConfigFileFullPath ("")));
    EXPECT_EQ (KX_LocalDataPackage().getTempFolder().getFileName(), "Quillon.temp");
    EXPECT_EQ (KX_LocalDataPackage().getOldFolder().getFileName(), "Quillon.old");
}

// After several failed roll-backs only the newest kept folder's content is known.

namespace
{
class LocalDataKeptFolders : public LocalDataPackageTest
{
};
} // namespace

TEST_F (LocalDataKeptFolders, AfterAKeptFolderWasPutBackOnlyThisImportsFolderIsNamedToPutBack)
{
    fillData();
    const auto users = snapshot (data);
    auto failing = package();
    failRestores (failing);
    const auto zip = makeZip ("other.zip", {{"global.conf", "<other/>"}});
    ASSERT_EQ (failing.importFrom (zip), Outcome::cannotRestore);
    // An open plugin writes a fresh folder, and the next import fails as well.
    ASSERT_TRUE (data.createDirectory().wasOk());
    data.getChildFile ("global.conf").replaceWithText ("<fresh/>");
    ASSERT_EQ (failing.importFrom (zip), Outcome::cannotRestore);

    // The user puts the first kept folder back; the fresh one stays as "Quillon.kept-2".
    ASSERT_TRUE (root.getChildFile ("Quillon.kept").moveFileTo (data));
    ASSERT_EQ (failing.importFrom (zip), Outcome::cannotRestore);
    const auto newest = root.getChildFile ("Quillon.kept-3");
    EXPECT_EQ (failing.getOutcomeItem(), newest);
    EXPECT_EQ (snapshot (newest), users) << "what the folder held before this import";
    EXPECT_EQ (KX_LocalDataPackage::explain (Outcome::cannotRestore, failing.getOutcomeDetails()),
               "The local data could not be replaced, and the previous local data could not be put back. What the "
               "local data folder held before this import is now in the folder \"Quillon.kept-3\" beside it. An "
               "earlier failed import has left the folder \"Quillon.kept-2\" there as well. To put back what the "
               "folder held before this import, close all QLN plugins, delete the folder \"Quillon\" if it is there "
               "again, and rename \"Quillon.kept-3\" to \"Quillon\".");
}

// An import whose package was read correctly but whose files could not be written is not told
// that the package is damaged.

namespace
{
class LocalDataImportWriteFailure : public LocalDataPackageTest
{
};
} // namespace

TEST_F (LocalDataImportWriteFailure, ASoundPackageThatCannotBeWrittenGivesTheReasonAndKeepsTheFolder)
{
    fillData();
    const auto old = package().getOldFolder();
    old.createDirectory();
    old.getChildFile ("earlier.txt").replaceWithText ("from an earlier import");
    const auto before = snapshot (data);
    const auto oldBefore = snapshot (old);
    const auto zip = packageLargerThanTheFileSizeLimit (root.getChildFile ("sound.zip"));

    // Cut short in the middle of a file, and refused from the first byte.
    for (const rlim_t limit : {unpackFileSizeLimit, (rlim_t) 0})
    {
        auto importer = package();
        {
            FileSizeLimit sizeLimit (limit);
            ASSERT_TRUE (sizeLimit.ok);
            EXPECT_EQ (importer.importFrom (zip), Outcome::cannotUnpack) << limit;
        }
        EXPECT_EQ (importer.getOutcomeDetails().error, EFBIG) << limit;
        EXPECT_EQ ("Opening file failed|" +
                       KX_LocalDataPackage::explain (Outcome::cannotUnpack, importer.getOutcomeDetails()),
                   juce::String (unwrittenPackageReport))
            << limit;
        EXPECT_EQ (snapshot (data), before) << limit;
        EXPECT_EQ (snapshot (old), oldBefore) << limit;
        EXPECT_FALSE (importer.getTempFolder().exists()) << limit;
    }
    EXPECT_EQ (package().importFrom (zip), Outcome::done) << "the same package, with room";
}

TEST_F (LocalDataImportWriteFailure, ADamagedPackageKeepsTheTextThatBlamesIt)
{
    fillData();
    const auto before = snapshot (data);
    const auto scratch = root.getChildFile ("scratch");
    auto importer = package();
    importer.sizeLimit = tableSizeLimit;
    std::vector<std::pair<juce::String, juce::File>> damaged;
    for (const auto& c : packageCases (scratch, importer, PackageTargets (scratch, importer)))
        if (c.outcome == Outcome::cannotUnpack)
            damaged.emplace_back (c.what, c.zip);
    // Entries that clash with each other fail as writes, but the package is at fault.
    damaged.emplace_back ("a file, then a folder of its name",
                          makeZip ("clash1.zip", {{"global.conf", "<g/>"}, {"a", "x"}, {"a/b", "y"}}));
    damaged.emplace_back ("a folder, then a file of its name",
                          makeZip ("clash2.zip", {{"global.conf", "<g/>"}, {"a/b", "y"}, {"a", "x"}}));
    damaged.emplace_back ("a file, then a folder entry of its name",
                          makeZip ("clash3.zip", {{"global.conf", "<g/>"}, {"a", "x"}, {"a/", ""}}));
    ASSERT_EQ (damaged.size(), 7u);

    for (const auto& [what, zip] : damaged)
    {
        EXPECT_EQ (importer.importFrom (zip), Outcome::cannotUnpack) << what;
        EXPECT_EQ (importer.getOutcomeDetails().error, 0) << what;
        EXPECT_EQ ("Opening file failed|" +
                       KX_LocalDataPackage::explain (Outcome::cannotUnpack, importer.getOutcomeDetails()),
                   juce::String (damagedPackageReport))
            << what;
        EXPECT_EQ (snapshot (data), before) << what;
    }
}

// A folder above the local-data folder that cannot be entered hides it: that is neither missing
// local data nor a deletion done.

namespace
{
class LocalDataUnreachableFolder : public LocalDataPackageTest
{
};
} // namespace

TEST_F (LocalDataUnreachableFolder, AFolderAboveThatCannotBeEnteredIsNamedForExportAndDeletion)
{
    fillData();
    const auto before = snapshot (data);
    const auto target = outside.getChildFile ("backup.zip");
    struct Case
    {
        juce::File blocked;
        int error;
        const char* advice;
    };
    // A folder refused hides every folder below it too: the outermost is the one to name.
    for (const auto& c : {Case{root, EACCES, "Please check its access rights and try again."},
                          Case{root.getParentDirectory(), EACCES, "Please check its access rights and try again."},
                          Case{root, EIO, "Please try again."}})
    {
        const auto what = c.blocked.getFullPathName() + ", " + juce::String (std::strerror (c.error));
        auto p = package();
        p.canEnter = [c] (const juce::File& f)
        { return (f != c.blocked && ! f.isAChildOf (c.blocked)) || refuseWith (c.error); };
        EXPECT_EQ (p.findLocalData(), Outcome::cannotRead) << what;
        EXPECT_EQ (p.exportTo (target), Outcome::cannotRead) << what;
        EXPECT_FALSE (target.exists()) << what;
        EXPECT_EQ (p.deleteAll(), Outcome::cannotRead) << what;
        EXPECT_EQ (snapshot (data), before) << what << ": nothing deleted";

        const auto& details = p.getOutcomeDetails();
        EXPECT_EQ (details.item, c.blocked) << what;
        EXPECT_EQ (details.error, c.error) << what;
        EXPECT_TRUE (details.aboveFolder) << what;
        EXPECT_EQ (KX_LocalDataPackage::explain (Outcome::cannotRead, details),
                   "The local data cannot be reached, as the folder \"" + c.blocked.getFullPathName() +
                       "\" it lies in cannot be entered: " + juce::String (std::strerror (c.error)) +
                       ". Nothing was changed. " + c.advice)
            << what;
    }

    // A folder above that is missing, or a file, leaves no local data and nothing to delete.
    const auto plain = root.getChildFile ("plain.txt");
    plain.replaceWithText ("not a folder");
    for (const auto& above : {root.getChildFile ("none"), plain})
    {
        auto p = KX_LocalDataPackage (above.getChildFile ("Quillon"));
        EXPECT_EQ (p.findLocalData(), Outcome::noLocalData) << above.getFullPathName();
        EXPECT_EQ (p.deleteAll(), Outcome::done) << above.getFullPathName();
    }
}

TEST_F (LocalDataUnreachableFolder, AParentWithoutRightsIsNamedToAUserWithoutPrivileges)
{
    const auto user = unprivilegedUser();
    if (! user)
        GTEST_SKIP() << "no user \"nobody\" to run as";
    const auto [uid, gid] = *user;
    // The user's own folders, the one above the local data without any rights.
    const auto parent = root.getChildFile ("config");
    const auto folder = parent.getChildFile ("Quillon");
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    folder.getChildFile ("global.conf").replaceWithText ("<global/>");
    folder.getChildFile ("sub/presets.xml").replaceWithText ("<presets/>");
    const auto before = snapshot (folder);
    const auto target = outside.getChildFile ("backup.zip");
    for (const auto& f : {root, outside})
        ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0755), 0);
    for (const auto& f : {parent, folder, folder.getChildFile ("sub"), folder.getChildFile ("global.conf"),
                          folder.getChildFile ("sub/presets.xml"), outside})
        ASSERT_EQ (::lchown (f.getFullPathName().toRawUTF8(), uid, gid), 0) << f.getFullPathName();
    ASSERT_EQ (::chmod (parent.getFullPathName().toRawUTF8(), 0), 0);

    const auto lines =
        runUnprivileged (*user,
                         [&]
                         {
                             KX_LocalDataPackage p (folder);
                             juce::StringArray seen;
                             const auto tell = [&seen, &p] (const char* what, Outcome outcome) {
                                 seen.add (juce::String (what) + " " + juce::String ((int) outcome) + " " +
                                           p.getOutcomeItem().getFullPathName());
                             };
                             tell ("find", p.findLocalData());
                             tell ("export", p.exportTo (target));
                             tell ("delete", p.deleteAll());
                             seen.add (KX_LocalDataPackage::explain (Outcome::cannotRead, p.getOutcomeDetails()));
                             return seen;
                         });
    ::chmod (parent.getFullPathName().toRawUTF8(), 0700);

    const auto named = juce::String ((int) Outcome::cannotRead) + " " + parent.getFullPathName();
    juce::StringArray expected;
    for (const char* what : {"find ", "export ", "delete "})
        expected.add (what + named);
    expected.add (juce::String (unreachableFolderReport).replace ("{item}", parent.getFullPathName()));
    EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (snapshot (folder), before);
}

// Exports while another process of the product saves its settings as fast as it can.

namespace
{
/** Another process of the product saving "global.conf" and a product setting over and over until
    stop exists (at most maxRounds times); started is made after its first round. What it was told
    of failures, then its number of rounds. */
juce::StringArray saveUntil (const juce::File& started, const juce::File& stop)
{
    constexpr int maxRounds = 200000;
    GlobalParamList shared{1};
    shared.addParameter (0, new DiscreteParameter ("mouseSensitivity", "", "", 1, 200, 100, "", 0));
    shared.commit();
    shared.setConfigFileName ("global.conf");
    juce::StringArray told;
    int round = 0;
    for (; round < maxRounds && ! stop.exists(); ++round)
    {
        // A user's edits come apart; a writer that took the lock again at once would starve the
        // others' bounded waits.
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        shared[0]->setLogicalValue (1 + round % 200, true);
        if (const auto saved = shared.saveConfig(); saved.failed())
            told.add (saved.getErrorMessage());
        if (! ParamManager::setConfigValue_slow ("Orvel.conf", "race", "round", juce::String (round)))
            told.add ("a setting was not saved");
        if (round == 0)
            started.create();
    }
    told.add (juce::String (round) + " rounds");
    return told;
}
} // namespace

TEST (LocalDataPackageExport, WhileAnotherProcessSavesEveryExportIsDoneWholeAndImports)
{
    const auto scratch = juce::File::createTempFile ("exports");
    ASSERT_TRUE (scratch.createDirectory());
    const auto cleanup = std::unique_ptr<const juce::File, void (*) (const juce::File*)> (
        &scratch, [] (const juce::File* f) { f->deleteRecursively(); });
    const auto started = scratch.getChildFile ("started");
    const auto stop = scratch.getChildFile ("stop");

    // Forked before this process exports, so that the child inherits no lock taken halfway.
    auto writer = std::async (std::launch::async,
                              [&] { return runInChildProcesses ({[&] { return saveUntil (started, stop); }}); });
    for (int waited = 0; ! started.exists() && waited < 2000; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_TRUE (started.exists()) << "the other process never saved";

    constexpr int exports = 60;
    juce::StringArray faults;
    for (int i = 0; i < exports; ++i)
    {
        const auto label = "export " + juce::String (i) + ": ";
        const auto zip = scratch.getChildFile ("backup" + juce::String (i) + ".zip");
        KX_LocalDataPackage p;
        if (const auto outcome = p.exportTo (zip); outcome != Outcome::done)
        {
            faults.add (label + "outcome " + juce::String ((int) outcome) + " " +
                        KX_LocalDataPackage::explain (outcome, p.getOutcomeDetails()));
            continue;
        }
        {
            juce::ZipFile reader (zip);
            for (int e = 0; e < reader.getNumEntries(); ++e)
                if (reader.getEntry (e)->filename.contains ("_temp"))
                    faults.add (label + "carries " + reader.getEntry (e)->filename);
        }
        if (const auto outcome = KX_LocalDataPackage (scratch.getChildFile ("imported")).importFrom (zip);
            outcome != Outcome::done)
            faults.add (label + "its import gave outcome " + juce::String ((int) outcome));
    }
    ASSERT_TRUE (stop.create());
    const auto outcomes = writer.get();
    ASSERT_EQ (outcomes.size(), 1u);
    EXPECT_TRUE (outcomes[0].finished);
    auto told = outcomes[0].lines;
    EXPECT_TRUE (told[told.size() - 1].endsWith (" rounds")) << told.joinIntoString ("|");
    told.remove (told.size() - 1);
    EXPECT_EQ (told.joinIntoString ("|"), "") << "every save of the other process said it was saved";
    EXPECT_TRUE (faults.isEmpty()) << faults.size() << " of " << exports
                                   << " exports: " << faults.joinIntoString ("; ");
}
