#include "ChildExit.h"
#include "ChildProcesses.h"
#include "HostileXml.h"
#include "ReadFailure.h"
#include "Unprivileged.h"
#include "params/GlobalParamList.h"
#include "params/SettingsFileLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvel::test;

namespace
{
enum GlobalIndex
{
    sliderMode,
    mouseSensitivity,
    useOpenGL,
    checkForUpdate,
    showUpdateNotifications,
    cacheAnalyzedAudioFiles,
    globalCount
};

/** The shared settings as the processor builds them, on a clock the test moves. */
struct Settings
{
    Settings()
    {
        list.addParameter (sliderMode, new DiscreteParameter ("sliderMode", "", "", 0, 1, 0, "velocity|linear", 0));
        list.addParameter (mouseSensitivity, new DiscreteParameter ("mouseSensitivity", "", "", 1, 200, 100, "", 0));
        list.addParameter (useOpenGL, new DiscreteParameter ("useOpenGL", "", "", 0, 1, 0, "no|yes", 0));
        list.addParameter (checkForUpdate, new DiscreteParameter ("checkForUpdate", "", "", 0, 1, 0, "no|yes", 0));
        list.addParameter (showUpdateNotifications,
                           new DiscreteParameter ("showUpdateNotifications", "", "", 0, 1, 0, "no|yes", 0));
        list.addParameter (cacheAnalyzedAudioFiles,
                           new DiscreteParameter ("cacheAnalyzedAudioFiles", "", "", 0, 1, 0, "no|yes", 0));
        list.commit();
        list.setClock ([this] { return now; });
    }

    void bind() { list.setConfigFileName ("global.conf"); }

    void set (int index, double value)
    {
        list[index]->setLogicalValue (value, true);
        ASSERT_TRUE (list.saveConfig());
    }

    GlobalParamList list{globalCount};
    juce::int64 now = 1'000'000;
};

class GlobalParamListTest : public ::testing::Test
{
protected:
    void SetUp() override { folder().deleteRecursively(); }
    void TearDown() override { folder().deleteRecursively(); }

    static juce::File folder() { return juce::File (ParamList::getConfigFileFullPath ("")); }
    static juce::File file() { return juce::File (ParamList::getConfigFileFullPath ("global.conf")); }

    /** Moves the file's modification time, since file times have one-second resolution. */
    static void touch (juce::int64 secondsAhead)
    {
        file().setLastModificationTime (juce::Time::getCurrentTime() +
                                        juce::RelativeTime::seconds ((double) secondsAhead));
    }

    static struct stat statOf (const juce::File& f)
    {
        struct stat info
        {
        };
        EXPECT_EQ (::stat (f.getFullPathName().toRawUTF8(), &info), 0) << f.getFullPathName();
        return info;
    }

    /** Gives the file the very modification time seen before, to the nanosecond: as a save made
        in the same second (and clock tick) as that look. */
    static void setModificationTime (const juce::File& f, const struct stat& seen)
    {
        const struct timespec times[2] = {{0, UTIME_OMIT}, seen.st_mtim};
        ASSERT_EQ (::utimensat (AT_FDCWD, f.getFullPathName().toRawUTF8(), times, 0), 0);
    }

    static juce::String childText (const juce::String& tag)
    {
        auto root = juce::parseXML (file());
        if (root == nullptr || root->getChildByName (tag) == nullptr)
            return "<missing>";
        return root->getChildByName (tag)->getAllSubText();
    }
};
} // namespace

TEST_F (GlobalParamListTest, CreatesTheFileWithItsDefaults)
{
    Settings settings;
    settings.bind();
    ASSERT_TRUE (file().existsAsFile());

    const auto text = file().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;

    auto root = juce::parseXML (file());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Quillon");
    const char* expected[][2] = {
        {"sliderMode", "velocity"}, {"mouseSensitivity", "100"},       {"useOpenGL", "no"},
        {"checkForUpdate", "no"},   {"showUpdateNotifications", "no"}, {"cacheAnalyzedAudioFiles", "no"}};
    ASSERT_EQ (root->getNumChildElements(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (root->getChildElement (i)->getTagName(), expected[i][0]);
        EXPECT_EQ (root->getChildElement (i)->getAllSubText(), expected[i][1]);
    }
}

TEST_F (GlobalParamListTest, LoadsAndKeepsOtherProductsSettings)
{
    folder().createDirectory();
    file().replaceWithText ("<?xml version=\"1.0\"?>\n<Quillon><otherProduct a=\"1\">keep me</otherProduct>"
                            "<mouseSensitivity>42</mouseSensitivity><sliderMode>linear</sliderMode></Quillon>");
    Settings settings;
    settings.bind();
    EXPECT_EQ (settings.list[mouseSensitivity]->getValueInt(), 42);
    EXPECT_EQ (settings.list[sliderMode]->getValueInt(), 1);

    settings.set (checkForUpdate, 1);
    auto root = juce::parseXML (file());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "otherProduct");
    EXPECT_EQ (root->getChildElement (0)->getAllSubText(), "keep me");
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("a"), "1");
    EXPECT_EQ (root->getChildElement (1)->getTagName(), "mouseSensitivity");
    EXPECT_EQ (root->getChildElement (2)->getTagName(), "sliderMode");
    EXPECT_EQ (childText ("checkForUpdate"), "yes");
    EXPECT_EQ (root->getNumChildElements(), 7);
}

TEST_F (GlobalParamListTest, UnparsableFileIsLeftAloneAndDefaultsAreUsed)
{
    folder().createDirectory();
    const juce::String damaged = "<Quillon><mouseSensitivity>42</mouseSensitivity><other>my settings";
    file().replaceWithText (damaged);

    Settings settings;
    settings.bind();
    EXPECT_EQ (settings.list[mouseSensitivity]->getValueInt(), 100);
    EXPECT_TRUE (settings.list.isFileUnreadable());

    settings.list[mouseSensitivity]->setLogicalValue (7, true);
    EXPECT_FALSE (settings.list.saveConfig());
    EXPECT_EQ (file().loadFileAsString(), damaged);
    EXPECT_TRUE (settings.list.isFileUnreadable());

    settings.now += 5000;
    settings.list.idleCheck(); // nothing to load, nothing overwritten
    EXPECT_EQ (settings.list[mouseSensitivity]->getValueInt(), 7);
    EXPECT_EQ (file().loadFileAsString(), damaged);

    // Repaired by hand: read again on the next look, and saving works again.
    file().replaceWithText ("<Quillon><mouseSensitivity>42</mouseSensitivity></Quillon>");
    touch (10);
    settings.now += 5000;
    settings.list.idleCheck();
    EXPECT_FALSE (settings.list.isFileUnreadable());
    EXPECT_EQ (settings.list[mouseSensitivity]->getValueInt(), 42);
    EXPECT_TRUE (settings.list.saveConfig());
}

// A file that would crash or hang the parser, or make it read other files, is one that cannot be
// read: the defaults are used, the banner is told, and saves keep it byte for byte with the reason.
TEST_F (GlobalParamListTest, AFileThatWouldCrashOrHangTheParserIsLeftAloneAndTheSaveSaysWhy)
{
    const auto loadAndSave = []
    {
        boundChild (120);
        ChildVerdict verdict;
        for (const auto& h : hostileXml ("Quillon"))
        {
            folder().createDirectory();
            if (! file().replaceWithData (rawBytes (h.text).getData(), rawBytes (h.text).getSize()))
                return ChildVerdict::stop ("cannot write the file");
            Settings settings;
            settings.bind();
            verdict.check (settings.list.isFileUnreadable(), juce::String (h.what) + ": not unreadable");
            verdict.check (settings.list[mouseSensitivity]->getValueInt() == 100,
                           juce::String (h.what) + ": no default");
            settings.list[mouseSensitivity]->setLogicalValue (7, true);
            const auto saved = settings.list.saveConfig();
            verdict.check (saved.getErrorMessage() == "The file \"" + file().getFullPathName() + "\" cannot be read (" +
                                                          h.reason + "), so it was kept as it is",
                           juce::String (h.what) + ": " + (saved.wasOk() ? "saved" : saved.getErrorMessage()));
            juce::MemoryBlock kept;
            verdict.check (file().loadFileAsData (kept) && kept == rawBytes (h.text),
                           juce::String (h.what) + ": changed");
        }
        return verdict.tell();
    };
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (loadAndSave()), testing::ExitedWithCode (0), "clean");
}

// A file that exists but cannot be opened or read (left by a host once run as root, or on a failing
// disk) is no empty file: it holds the maker's other products' settings too, so it is kept byte
// for byte, and the save says why.
TEST_F (GlobalParamListTest, AFileThatCannotBeReadIsKeptAndTheSaveSaysWhy)
{
    const juce::String stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quillon><otherProduct a=\"1\">keep "
                                "me</otherProduct><mouseSensitivity>130</mouseSensitivity><sliderMode>linear</"
                                "sliderMode></Quillon>\n";
    // An instance binds the list, the user changes the sensitivity to 150 and it is saved: what the
    // save said, whether the list holds the file unreadable, and the sensitivity it loaded.
    const auto changeTo150 = []
    {
        Settings settings;
        settings.bind();
        const int loaded = settings.list[mouseSensitivity]->getValueInt();
        settings.list[mouseSensitivity]->setLogicalValue (150, true);
        const auto saved = settings.list.saveConfig();
        return juce::StringArray{saved.wasOk() ? "saved" : saved.getErrorMessage(),
                                 settings.list.isFileUnreadable() ? "unreadable" : "readable", juce::String (loaded)};
    };
    const auto user = unprivilegedUser();
    if (! user)
        GTEST_SKIP() << "no user \"nobody\" to run as";
    const auto path = file().getFullPathName().toStdString();

    for (const int error : {EACCES, EIO})
    {
        const juce::String reason (std::strerror (error));
        SCOPED_TRACE (reason);
        folder().deleteRecursively();
        FolderHandedTo handed (folder(), *user);
        ASSERT_TRUE (handed.ok);
        ASSERT_TRUE (file().replaceWithText (stored, false, false, "\n"));
        // Root's with mode 600 for the user; without root, a file of one's own without rights.
        if (error == EACCES)
        {
            ASSERT_EQ (::chmod (path.c_str(), ::geteuid() == 0 ? 0600 : 0), 0);
        }
        struct stat was;
        ASSERT_EQ (::stat (path.c_str(), &was), 0);

        juce::StringArray said;
        if (error == EACCES)
        {
            said = runUnprivileged (*user, changeTo150);
        }
        else
        {
            ReadFailure failing (file(), EIO);
            said = changeTo150();
        }
        EXPECT_EQ (said.joinIntoString ("|"), "The file \"" + file().getFullPathName() + "\" cannot be read (" +
                                                  reason + "), so it was kept as it is|unreadable|100");

        struct stat is;
        ASSERT_EQ (::stat (path.c_str(), &is), 0);
        EXPECT_EQ (is.st_ino, was.st_ino) << "not replaced";
        EXPECT_EQ (is.st_uid, was.st_uid);
        EXPECT_EQ (is.st_mode, was.st_mode);
        ASSERT_EQ (::chmod (path.c_str(), 0644), 0);
        EXPECT_EQ (file().loadFileAsString(), stored);

        // Readable again, the same save keeps the other product's element.
        EXPECT_EQ (runUnprivileged (*user, changeTo150).joinIntoString ("|"), "saved|readable|130");
        auto root = juce::parseXML (file());
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getChildElement (0)->getTagName(), "otherProduct");
        EXPECT_EQ (root->getChildElement (0)->getAllSubText(), "keep me");
        EXPECT_EQ (childText ("mouseSensitivity"), "150");
        EXPECT_EQ (childText ("sliderMode"), "linear");
    }
}

TEST_F (GlobalParamListTest, EmptyFileOrAnotherRootIsReplaced)
{
    for (const juce::String content : {"", "<Other><mouseSensitivity>42</mouseSensitivity></Other>"})
    {
        folder().createDirectory();
        file().replaceWithText (content);
        Settings settings;
        settings.bind();
        EXPECT_FALSE (settings.list.isFileUnreadable()) << content;
        EXPECT_EQ (settings.list[mouseSensitivity]->getValueInt(), 100) << content;
        settings.set (mouseSensitivity, 55);
        EXPECT_EQ (juce::parseXML (file())->getTagName(), "Quillon");
        EXPECT_EQ (childText ("mouseSensitivity"), "55");
        EXPECT_EQ (childText ("sliderMode"), "velocity");
    }
}

TEST_F (GlobalParamListTest, IdleCheckReloadsAtMostOncePerSecond)
{
    Settings mine, theirs;
    mine.bind();
    theirs.bind();

    mine.set (mouseSensitivity, 150);
    touch (5);
    theirs.list.idleCheck(); // the first check looks at once
    EXPECT_EQ (theirs.list[mouseSensitivity]->getValueInt(), 150);

    for (int i = 0; i < globalCount; ++i)
        theirs.list[i]->changedMask = 0;
    mine.set (mouseSensitivity, 20);
    mine.set (sliderMode, 1);
    touch (10);

    theirs.now += 999; // less than a second after the last check: not even looked at
    theirs.list.idleCheck();
    EXPECT_EQ (theirs.list[mouseSensitivity]->getValueInt(), 150);
    EXPECT_FALSE (theirs.list[mouseSensitivity]->isChanged (Parameter::editorBit));

    theirs.now += 1;
    theirs.list.idleCheck();
    EXPECT_EQ (theirs.list[mouseSensitivity]->getValueInt(), 20);
    EXPECT_EQ (theirs.list[sliderMode]->getValueInt(), 1);
    EXPECT_TRUE (theirs.list[mouseSensitivity]->isChanged (Parameter::editorBit));
    EXPECT_TRUE (theirs.list[useOpenGL]->isChanged (Parameter::editorBit)); // every entry is reloaded
}

// Another instance saves within the second this one last looked: seen at the next look, so this
// instance's next save does not write its old value back.
TEST_F (GlobalParamListTest, IdleCheckSeesAnotherSaveMadeInTheSameSecond)
{
    Settings mine, theirs;
    mine.bind();
    theirs.bind();
    theirs.list.idleCheck();
    const auto seen = statOf (file());

    mine.set (mouseSensitivity, 150);
    setModificationTime (file(), seen);
    for (int i = 0; i < globalCount; ++i)
        theirs.list[i]->changedMask = 0;
    theirs.now += 1000;
    theirs.list.idleCheck();
    EXPECT_EQ (theirs.list[mouseSensitivity]->getValueInt(), 150);
    EXPECT_TRUE (theirs.list[mouseSensitivity]->isChanged (Parameter::editorBit));

    theirs.set (sliderMode, 1);
    EXPECT_EQ (childText ("mouseSensitivity"), "150");
    EXPECT_EQ (childText ("sliderMode"), "linear");
}

// A file made readable by a change of its rights alone (its modification time stays) is read at
// the next look.
TEST_F (GlobalParamListTest, AFileMadeReadableByItsRightsAloneIsReadAtTheNextLook)
{
    const auto user = unprivilegedUser();
    if (! user)
        GTEST_SKIP() << "no user \"nobody\" to run as";
    FolderHandedTo handed (folder(), *user);
    ASSERT_TRUE (handed.ok);
    ASSERT_TRUE (file().replaceWithText ("<Quillon><mouseSensitivity>130</mouseSensitivity></Quillon>"));
    const auto path = file().getFullPathName().toStdString();
    ASSERT_EQ (::lchown (path.c_str(), user->uid, user->gid), 0);
    ASSERT_EQ (::chmod (path.c_str(), 0), 0);

    // The user's own file, without any rights until the user gives them back.
    const auto said = runUnprivileged (*user,
                                       [&path]
                                       {
                                           Settings settings;
                                           settings.bind();
                                           juce::StringArray seen;
                                           const auto look = [&]
                                           {
                                               seen.add (settings.list.isFileUnreadable() ? "unreadable" : "readable");
                                               seen.add (juce::String (settings.list[mouseSensitivity]->getValueInt()));
                                           };
                                           look();
                                           ::chmod (path.c_str(), 0644);
                                           settings.now += 1000;
                                           settings.list.idleCheck();
                                           look();
                                           return seen;
                                       });
    EXPECT_EQ (said.joinIntoString ("|"), "unreadable|100|readable|130");
}

TEST_F (GlobalParamListTest, OwnWritesAreNotReadBack)
{
    Settings mine;
    mine.bind();
    touch (10);
    mine.list.idleCheck(); // records the moved time

    mine.set (sliderMode, 1); // the file's time moves back to now, and the write records it
    for (int i = 0; i < globalCount; ++i)
        mine.list[i]->changedMask = 0;
    mine.now += 5000;
    mine.list.idleCheck();
    EXPECT_FALSE (mine.list[mouseSensitivity]->isChanged (Parameter::editorBit));
}

TEST_F (GlobalParamListTest, UnboundListAndFolderThatCannotBeCreated)
{
    Settings unbound;
    unbound.list.idleCheck(); // no file yet: nothing to look at
    EXPECT_EQ (unbound.list[mouseSensitivity]->getValueInt(), 100);

    // A file where the folder should be: nothing can be written.
    folder().getParentDirectory().createDirectory();
    folder().replaceWithText ("not a folder");
    Settings blocked;
    blocked.bind();
    EXPECT_FALSE (blocked.list.saveConfig());
    folder().deleteFile();
}

TEST_F (GlobalParamListTest, OnlyDiscreteEntriesAreTaken)
{
    GlobalParamList list (2);
    Parameter plain ("plain", "", "", 0, 1, 0, 0, "", 0);
    list.addParameter (0, &plain); // ignored: the caller keeps it
    EXPECT_EQ (list[0], &ParamList::fake_parameter);
    auto* outside = new DiscreteParameter ("x", "", "", 0, 1, 0, "", 0);
    list.addParameter (5, outside); // a bad index is ignored
    delete outside;
    list.addParameter (1, new DiscreteParameter ("y", "", "", 0, 1, 0, "", 0));
    EXPECT_EQ (list[1]->getInternalName(), "y");
}

// Another writer saves the sensitivity (170) after this instance last looked at the file; this
// instance then changes the slider mode alone and saves: the file keeps 170, and this instance
// takes it. Each processor has a list of its own, so the other writer may be another instance of
// this process as well as another process.
TEST_F (GlobalParamListTest, ASaveKeepsWhatAnotherWriterSavedSinceTheLastLook)
{
    const auto theirsSave170 = []
    {
        Settings theirs;
        theirs.bind();
        theirs.list[mouseSensitivity]->setLogicalValue (170, true);
        return juce::StringArray (theirs.list.saveConfig().wasOk() ? "saved" : "not saved");
    };
    const std::pair<const char*, std::function<juce::StringArray()>> others[] = {
        {"another instance of this process", theirsSave170},
        {"another process", [&theirsSave170] { return runInChildProcesses ({theirsSave170})[0].lines; }}};
    for (const auto& [who, theirsSave] : others)
    {
        SCOPED_TRACE (who);
        folder().deleteRecursively();
        Settings mine;
        mine.bind();
        mine.set (mouseSensitivity, 120);
        ASSERT_EQ (theirsSave().joinIntoString ("|"), "saved");

        mine.list[sliderMode]->setLogicalValue (1, true); // before its next look at the file
        EXPECT_TRUE (mine.list.saveConfig());
        EXPECT_EQ (childText ("mouseSensitivity"), "170");
        EXPECT_EQ (childText ("sliderMode"), "linear");
        EXPECT_EQ (mine.list[mouseSensitivity]->getValueInt(), 170);
    }
}

// This instance finds no "global.conf" while another process holds the settings lock: nobody asked
// for the making, so it is postponed, not waited for. Meanwhile that process makes the file with
// mouseSensitivity 170. The postponed making, once the lock is free, keeps 170 and adds only the
// entries the file lacked, and this instance takes 170: at the first load, and at the look after
// a deletion of the local data.
TEST_F (GlobalParamListTest, AFileAnotherProcessMakesWhileTheMakingIsPostponedKeepsItsValues)
{
    struct Case
    {
        const char* what;
        std::function<void (Settings&)> before, load;
    };
    const Case cases[] = {
        {"the first load", [] (Settings&) {}, [] (Settings& s) { s.bind(); }},
        {"the look after a deletion",
         [] (Settings& s)
         {
             s.bind();
             folder().deleteRecursively();
         },
         [] (Settings& s)
         {
             s.now += 1000;
             s.list.idleCheck();
         }},
    };
    // Holds the lock until told to go on, then makes the file.
    const auto makeWhileHeld = [] (int held, int goOn)
    {
        const SettingsFileLock lock;
        [[maybe_unused]] const auto sent = ::write (held, "h", 1);
        char byte = 0;
        const bool told = ::read (goOn, &byte, 1) == 1;
        auto root = juce::parseXML ("<Quillon><mouseSensitivity>170</mouseSensitivity></Quillon>");
        const bool made =
            told && folder().createDirectory().wasOk() && ParamList::writeSettingsFile (*root, file()).wasOk();
        return juce::StringArray (made ? "made" : "not made");
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder().deleteRecursively();
        Settings mine;
        c.before (mine);
        int held[2], goOn[2];
        ASSERT_EQ (::pipe (held), 0);
        ASSERT_EQ (::pipe (goOn), 0);
        std::vector<ChildOutcome> other;
        std::thread elsewhere ([&]
                               { other = runInChildProcesses ({[&] { return makeWhileHeld (held[1], goOn[0]); }}); });
        char byte = 0;
        ASSERT_EQ (::read (held[0], &byte, 1), 1);
        c.load (mine);
        EXPECT_TRUE (mine.list.isCreationPostponed());
        EXPECT_FALSE (file().exists()) << "made without the lock";
        [[maybe_unused]] const auto sent = ::write (goOn[1], "g", 1);
        elsewhere.join();
        for (const int fd : {held[0], held[1], goOn[0], goOn[1]})
            ::close (fd);
        EXPECT_FALSE (mine.list.retryPostponedCreation());

        ASSERT_EQ (other[0].lines.joinIntoString ("|"), "made");
        EXPECT_EQ (childText ("mouseSensitivity"), "170");
        EXPECT_EQ (childText ("sliderMode"), "velocity") << "an entry the file lacked";
        EXPECT_EQ (mine.list[mouseSensitivity]->getValueInt(), 170);
        EXPECT_FALSE (mine.list.isFileUnreadable());
    }
}
