// The local-data package: export and import byte for byte, and hostile packages and failing
// steps that must leave the user's folder exactly as it was.

#include "LocalDataPackages.h"
#include "localdata/KX_LocalDataPackage.h"
#include "params/ParamList.h"

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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
    void TearDown() override { root.deleteRecursively(); }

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

TEST_F (LocalDataPackageTest, APackageOfExactlyTheLimitIsWrittenAndReadBack)
{
    fillData();
    juce::Array<juce::File> files;
    ASSERT_EQ (package().findPackagedFiles (files), Outcome::done);
    juce::int64 total = 0;
    for (const auto& f : files)
        total += f.getSize();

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
    };
    const Case cases[] = {
        {"the unpacked copy cannot move in",
         [] (const KX_LocalDataPackage& p, const juce::File& from, const juce::File&)
         { return from == p.getTempFolder(); },
         Outcome::cannotReplace},
        {"nothing can move to the folder's place",
         [] (const KX_LocalDataPackage& p, const juce::File&, const juce::File& to) { return to == p.getFolder(); },
         Outcome::cannotRestore},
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
        if (c.outcome == Outcome::cannotReplace)
        {
            EXPECT_EQ (snapshot (data), before) << c.what;
        }
        else
        {
            EXPECT_FALSE (data.exists()) << c.what;
            EXPECT_EQ (snapshot (p.getOldFolder()), before) << c.what << ": where the message says";
        }
        EXPECT_FALSE (p.getTempFolder().exists()) << c.what;
    }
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

TEST (LocalDataPackage, DefaultFolderIsTheSettingsFolder)
{
    EXPECT_EQ (KX_LocalDataPackage::getDefaultFolder(), juce::File (ParamList::getConfigFileFullPath ("")));
    EXPECT_EQ (KX_LocalDataPackage().getTempFolder().getFileName(), "Quillon.temp");
    EXPECT_EQ (KX_LocalDataPackage().getOldFolder().getFileName(), "Quillon.old");
}
