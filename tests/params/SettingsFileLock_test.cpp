// The settings file lock: a save of another process of the product that holds it is waited for
// and kept by every writer of the maker's settings files; a holder that keeps it past the wait
// makes every writer fail with the reason and write nothing; a lock that cannot be used at all
// never stops a save.

#include "ChildProcesses.h"
#include "ProductManager.h"
#include "RenameFailure.h"
#include "StoppedLockHolder.h"
#include "Unprivileged.h"
#include "params/GlobalParamList.h"
#include "params/SettingsFileLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

using namespace orvel::test;

namespace
{
juce::File makerFolder()
{
    return juce::File (ParamList::getConfigFileFullPath ({}));
}

juce::File lockFile()
{
    return SettingsFileLock::getLockFile (makerFolder());
}

/** Whether someone holds the lock, asked through a descriptor of its own (as another process would). */
bool isHeldElsewhere()
{
    const int fd = ::open (lockFile().getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock (fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close (fd);
    return held;
}

/** The lock as another process holds it: through a descriptor of its own, until destroyed. */
struct HeldElsewhere
{
    HeldElsewhere()
    {
        makerFolder().getParentDirectory().createDirectory();
        fd = ::open (lockFile().getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ok = fd >= 0 && ::flock (fd, LOCK_EX) == 0;
    }
    ~HeldElsewhere()
    {
        if (fd >= 0)
            ::close (fd);
    }
    int fd = -1;
    bool ok = false;
};

/** Another process's save of a settings file: under the lock it reads the file, and only a good
    while later replaces it, with an element of its own added. */
void slowSaveElsewhere (const juce::File& file, std::promise<void>& holding)
{
    const HeldElsewhere lock;
    auto root = juce::parseXML (file);
    holding.set_value();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("Quillon");
    root->createNewChildElement ("elsewhere")->setAttribute ("saved", "yes");
    ASSERT_TRUE (ParamList::writeSettingsFile (*root, file));
}

/** The shared settings list with two entries, bound to "global.conf". */
struct SharedSettings
{
    SharedSettings()
    {
        list.addParameter (0, new DiscreteParameter ("mouseSensitivity", "", "", 1, 200, 100, "", 0));
        list.addParameter (1, new DiscreteParameter ("wheelSteps", "", "", 1, 200, 100, "", 0));
        list.commit();
        list.setConfigFileName ("global.conf");
    }
    GlobalParamList list{2};
};

/** A writer of a settings file and the test of its change on disk. */
struct Writer
{
    const char* what;
    const char* fileName;
    std::function<juce::Result()> write;
    std::function<bool (const juce::XmlElement& root)> stored;
};

/** The attribute of root's child tag, or its text without an attribute name; "" without the child. */
juce::String valueAt (const juce::XmlElement& root, const char* tag, const char* attribute = nullptr)
{
    const auto* child = root.getChildByName (tag);
    if (child == nullptr)
        return {};
    return attribute != nullptr ? child->getStringAttribute (attribute) : child->getAllSubText();
}

const juce::XmlElement* storedUserPreset (const juce::XmlElement& root)
{
    if (const auto* presets = root.getChildByName ("presets"))
        for (const auto* e : presets->getChildWithTagNameIterator ("preset"))
            if (e->getIntAttribute ("_No_") == 1000)
                return e;
    return nullptr;
}

/** Every writer of the settings files, on one facade and one shared settings list. */
std::vector<Writer> writers (UberParamManager& facade, SharedSettings& shared)
{
    return {
        {"a setting", configName, [&facade] { return facade.setConfigValue ("theme", "selected", "Dark"); },
         [] (const juce::XmlElement& root) { return valueAt (root, "theme", "selected") == "Dark"; }},
        {"the snap values", configName, [&facade] { return facade.dumpSnapValues (true); },
         [] (const juce::XmlElement& root) { return root.getChildByName ("snap") != nullptr; }},
        {"a user preset", configName,
         [&facade] { return facade.saveCurrentFactoryPresetAsUserFromUI (firstUserSlot, "Mine"); },
         [] (const juce::XmlElement& root) { return storedUserPreset (root) != nullptr; }},
        {"a user preset's deletion", configName, [&facade] { return facade.deleteCurrentUserPreset(); },
         [] (const juce::XmlElement& root)
         { return storedUserPreset (root) != nullptr && storedUserPreset (root)->getBoolAttribute ("_Deleted_"); }},
        {"a setting by file name", configName,
         []
         {
             return ParamManager::setConfigValue_slow (configName, "ui", "named", "yes")
                        ? juce::Result::ok()
                        : juce::Result::fail ("not saved");
         },
         [] (const juce::XmlElement& root) { return valueAt (root, "ui", "named") == "yes"; }},
        {"the shared settings", "global.conf",
         [&shared]
         {
             shared.list[0]->setLogicalValue (170, true);
             return shared.list.saveConfig();
         },
         [] (const juce::XmlElement& root) { return valueAt (root, "mouseSensitivity") == "170"; }},
    };
}

/** Every file of the maker's folder with its bytes. */
std::map<juce::String, juce::String> folderContent()
{
    std::map<juce::String, juce::String> files;
    for (const auto& f : makerFolder().findChildFiles (juce::File::findFiles, true))
        files[f.getRelativePathFrom (makerFolder())] = f.loadFileAsString();
    return files;
}

/** A kind of save, made by one of two processes: the holder, stopped in its rename, or the
    waiter; each stores a change of its own. */
struct SaveKind
{
    const char* what;
    const char* fileName;
    /** Builds the writer in the process that runs it (reading the files), ready to save. */
    std::function<std::function<juce::Result()> (bool holder)> make;
    std::function<bool (const juce::XmlElement& root, bool holder)> stored;
};

const char* pairKey (bool holder)
{
    return holder ? "holder" : "waiter";
}

const SaveKind aSetting{"a setting", configName,
                        [] (bool holder)
                        {
                            std::shared_ptr<UberParamManager> facade = makeFacade();
                            return [facade, holder] { return facade->setConfigValue ("pair", pairKey (holder), "1"); };
                        },
                        [] (const juce::XmlElement& root, bool holder)
                        { return valueAt (root, "pair", pairKey (holder)) == "1"; }};

const SaveKind aUserPreset{
    "a user preset", configName,
    [] (bool holder)
    {
        std::shared_ptr<UberParamManager> facade = makeFacade();
        return [facade, holder]
        { return facade->saveCurrentFactoryPresetAsUserFromUI (firstUserSlot + (holder ? 0 : 1), pairKey (holder)); };
    },
    [] (const juce::XmlElement& root, bool holder)
    {
        if (const auto* presets = root.getChildByName ("presets"))
            for (const auto* e : presets->getChildWithTagNameIterator ("preset"))
                if (e->getIntAttribute ("_No_") == (holder ? 1000 : 1001))
                    return e->getStringAttribute ("_Name_") == pairKey (holder) && ! e->getBoolAttribute ("_Deleted_");
        return false;
    }};

const SaveKind theSharedSettings{"the shared settings", "global.conf",
                                 [] (bool holder)
                                 {
                                     auto shared = std::make_shared<SharedSettings>();
                                     return [shared, holder]
                                     {
                                         shared->list[holder ? 0 : 1]->setLogicalValue (170, true);
                                         return shared->list.saveConfig();
                                     };
                                 },
                                 [] (const juce::XmlElement& root, bool holder)
                                 { return valueAt (root, holder ? "mouseSensitivity" : "wheelSteps") == "170"; }};

const SaveKind aSharedValueByName{
    "a value of global.conf by name", "global.conf",
    [] (bool holder)
    {
        return std::function<juce::Result()> (
            [holder]
            {
                return ParamManager::setConfigValue_slow ("global.conf", "pair", pairKey (holder), "1")
                           ? juce::Result::ok()
                           : juce::Result::fail ("not saved");
            });
    },
    [] (const juce::XmlElement& root, bool holder) { return valueAt (root, "pair", pairKey (holder)) == "1"; }};

/** Whether a byte came through fd within ms milliseconds. */
bool byteWithin (int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    return ::poll (&p, 1, ms) == 1 && ::read (fd, &byte, 1) == 1;
}

/** What a save told: "saved", or why not. */
juce::String told (const juce::Result& saved)
{
    return saved.wasOk() ? juce::String ("saved") : saved.getErrorMessage();
}

/** The holder's process: its save stops in the rename, having read the file under the lock, tells
    atRename and waits for release. */
juce::StringArray saveStoppedInRename (const SaveKind& kind, int atRename, int release)
{
    UberParamManager::cleanupLastInstance();
    const auto save = kind.make (true);
    bool stopped = false;
    const RenameHook stop (makerFolder().getChildFile (kind.fileName),
                           [&]
                           {
                               if (std::exchange (stopped, true))
                                   return;
                               [[maybe_unused]] const auto sent = ::write (atRename, "r", 1);
                               byteWithin (release, 30000);
                           });
    return {told (save())};
}

/** The waiter's process: saves once the holder is stopped, then releases it. */
juce::StringArray saveWhileStopped (const SaveKind& kind, int atRename, int release)
{
    UberParamManager::cleanupLastInstance();
    const auto save = kind.make (false);
    if (! byteWithin (atRename, 30000))
        return {"the holder never came to its rename"};
    const auto saved = save();
    [[maybe_unused]] const auto sent = ::write (release, "g", 1);
    return {told (saved)};
}

using SettingsFileLockTest = SettingsFolderTest;
} // namespace

TEST_F (SettingsFileLockTest, LiesBesideTheMakersFolderAndKeepsOthersOutWhileItLives)
{
    EXPECT_EQ (lockFile().getParentDirectory(), makerFolder().getParentDirectory());
    EXPECT_FALSE (lockFile().isAChildOf (makerFolder()));
    {
        const SettingsFileLock lock;
        EXPECT_TRUE (lock.isLocked());
        EXPECT_TRUE (isHeldElsewhere());
        {
            const SettingsFileLock nested; // a save within a save of the same process
            EXPECT_TRUE (nested.isLocked());
        }
        EXPECT_TRUE (isHeldElsewhere()) << "the outer holder still holds it";
    }
    EXPECT_FALSE (isHeldElsewhere());
}

// Each writer starts while another process is between its read of the file and its replacement:
// it waits for that save and puts its own change over it, so both are kept.
TEST_F (SettingsFileLockTest, EveryWriterWaitsForAnotherProcesssSaveAndKeepsIt)
{
    auto facade = makeFacade();
    SharedSettings shared;
    // In this order: the deletion deletes the user preset saved before it.
    for (const auto& writer : writers (*facade, shared))
    {
        SCOPED_TRACE (writer.what);
        const auto file = makerFolder().getChildFile (writer.fileName);
        std::promise<void> holding;
        std::thread elsewhere ([&file, &holding] { slowSaveElsewhere (file, holding); });
        holding.get_future().wait();
        const auto written = writer.write();
        elsewhere.join();

        EXPECT_TRUE (written) << written.getErrorMessage();
        const auto root = juce::parseXML (file);
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (writer.stored (*root)) << "this writer's change";
        EXPECT_NE (root->getChildByName ("elsewhere"), nullptr) << "the other process's save";
        root->deleteAllChildElementsWithTagName ("elsewhere");
        ASSERT_TRUE (ParamList::writeSettingsFile (*root, file));
    }
}

// Where the lock cannot be used at all, a save goes on as it would without it.
TEST_F (SettingsFileLockTest, ALockThatCannotBeHadNeverStopsASave)
{
    struct Case
    {
        const char* what;
        std::function<std::shared_ptr<void>()> make;
    };
    const Case cases[] = {
        {"a link in its place to a folder that cannot be made",
         []
         {
             makerFolder().getParentDirectory().createDirectory();
             lockFile().deleteFile();
             juce::File ("/nonexistent-folder/lock").createSymbolicLink (lockFile(), true);
             return std::shared_ptr<void> (nullptr, [] (void*) { lockFile().deleteFile(); });
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reset();
        const auto unusable = c.make();
        EXPECT_FALSE (SettingsFileLock().isLocked());

        auto facade = makeFacade();
        SharedSettings shared;
        for (auto& writer : writers (*facade, shared))
            if (juce::String (writer.what) == "a setting" || juce::String (writer.what) == "the shared settings")
            {
                SCOPED_TRACE (writer.what);
                EXPECT_TRUE (writer.write());
                const auto root = juce::parseXML (makerFolder().getChildFile (writer.fileName));
                ASSERT_NE (root, nullptr);
                EXPECT_TRUE (writer.stored (*root));
            }
    }
}

// Another process holds the lock for all of the wait: it may be between its read of a file and its
// rename, so every writer fails with the reason and writes nothing. The next save, once the lock
// is free, goes through.
TEST_F (SettingsFileLockTest, ALockHeldPastTheWaitFailsEveryWriterWithTheReasonAndWritesNothing)
{
    auto facade = makeFacade();
    SharedSettings shared;
    ASSERT_TRUE (facade->setConfigValue ("theme", "selected", "Light"));
    // A user preset current, so that its deletion has something to write.
    ASSERT_TRUE (facade->saveCurrentFactoryPresetAsUserFromUI (firstUserSlot, "Mine").wasOk());
    auto all = writers (*facade, shared);
    {
        const HeldElsewhere held;
        ASSERT_TRUE (held.ok);
        const auto before = folderContent();
        EXPECT_TRUE (SettingsFileLock().isBusy());
        for (const auto& writer : all)
        {
            SCOPED_TRACE (writer.what);
            // The writer by file name answers only whether it saved.
            const bool tellsWhy = juce::String (writer.what) != "a setting by file name";
            EXPECT_EQ (told (writer.write()), tellsWhy ? SettingsFileLock::busyReason : "not saved");
            EXPECT_EQ (folderContent(), before) << "nothing written";
        }
    }
    // In this order: the deletion deletes the user preset saved before it.
    for (const auto& writer : all)
    {
        SCOPED_TRACE (writer.what + juce::String (", once the lock is free"));
        EXPECT_EQ (told (writer.write()), "saved");
        const auto root = juce::parseXML (makerFolder().getChildFile (writer.fileName));
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (writer.stored (*root));
    }
}

// Another process's save holds the lock and is stopped between its read of the file and its rename
// for longer than the wait. A save of this process meanwhile either fails, saying why, or is kept:
// never told saved and then lost under the other's rename. Tried again later, it is kept with the
// other's.
TEST_F (SettingsFileLockTest, ASaveWhileAnotherIsStoppedBeforeItsRenameFailsOrIsKeptNeverLost)
{
    const std::pair<const SaveKind*, const SaveKind*> pairs[] = {
        {&aSetting, &aSetting},
        {&aUserPreset, &aUserPreset},
        {&aSetting, &aUserPreset},
        {&aUserPreset, &aSetting},
        {&theSharedSettings, &theSharedSettings},
        {&aSharedValueByName, &theSharedSettings},
    };
    for (const auto& [holding, waiting] : pairs)
    {
        SCOPED_TRACE (juce::String (waiting->what) + " while " + holding->what + " is stopped");
        reset();
        {
            // Both files exist before, as they do once an editor has opened.
            SharedSettings made;
            ASSERT_TRUE (makeFacade()->setConfigValue ("theme", "selected", "Light"));
        }
        int atRename[2], release[2];
        ASSERT_EQ (::pipe (atRename), 0);
        ASSERT_EQ (::pipe (release), 0);
        const auto holderFile = makerFolder().getChildFile (holding->fileName);
        const auto outcomes =
            runInChildProcesses ({[&] { return saveStoppedInRename (*holding, atRename[1], release[0]); },
                                  [&] { return saveWhileStopped (*waiting, atRename[0], release[1]); }});
        for (const int fd : {atRename[0], atRename[1], release[0], release[1]})
            ::close (fd);

        ASSERT_EQ (outcomes.size(), 2u);
        EXPECT_EQ (outcomes[0].lines.joinIntoString ("|"), "saved") << "the holder";
        const auto waiterTold = outcomes[1].lines.joinIntoString ("|");
        EXPECT_TRUE (waiterTold == "saved" || waiterTold == SettingsFileLock::busyReason) << waiterTold;
        {
            const auto root = juce::parseXML (holderFile);
            ASSERT_NE (root, nullptr);
            EXPECT_TRUE (holding->stored (*root, true)) << "the holder's save stands";
            const auto waiterRoot = juce::parseXML (makerFolder().getChildFile (waiting->fileName));
            ASSERT_NE (waiterRoot, nullptr);
            EXPECT_TRUE (waiterTold != "saved" || waiting->stored (*waiterRoot, false)) << "told saved, and lost";
        }

        UberParamManager::cleanupLastInstance();
        EXPECT_EQ (told (waiting->make (false)()), "saved") << "tried again";
        const auto root = juce::parseXML (holderFile);
        const auto waiterRoot = juce::parseXML (makerFolder().getChildFile (waiting->fileName));
        ASSERT_TRUE (root != nullptr && waiterRoot != nullptr);
        EXPECT_TRUE (holding->stored (*root, true));
        EXPECT_TRUE (waiting->stored (*waiterRoot, false));
    }
}

// A user whose own maker's folder lies in a folder the user cannot write: without a lock file the
// lock cannot be made and the saves go on; with one made by another user, reading it is enough.
TEST_F (SettingsFileLockTest, AUserWithoutRightsBesideTheFolderStillSaves)
{
    const auto user = unprivilegedUser();
    if (::geteuid() != 0 || ! user)
        GTEST_SKIP() << "needs root, to run as a user who cannot write beside the folder";
    FolderHandedTo handed (makerFolder(), *user);
    ASSERT_TRUE (handed.ok);
    const auto saveAsUser = []
    {
        const bool locked = SettingsFileLock().isLocked();
        UberParamManager::cleanupLastInstance();
        auto facade = makeFacade();
        SharedSettings shared;
        juce::StringArray said{locked ? "locked" : "unlocked"};
        for (auto& writer : writers (*facade, shared))
            if (juce::String (writer.what) == "a setting" || juce::String (writer.what) == "the shared settings")
                said.add (writer.write().wasOk() ? "saved" : "not saved");
        return said;
    };

    lockFile().deleteFile();
    EXPECT_EQ (runUnprivileged (*user, saveAsUser).joinIntoString ("|"), "unlocked|saved|saved");
    EXPECT_FALSE (lockFile().exists());

    ASSERT_TRUE (lockFile().create());
    EXPECT_EQ (runUnprivileged (*user, saveAsUser).joinIntoString ("|"), "locked|saved|saved");
}

// A new user preset made while another process holds the lock past the wait: nothing is written,
// nothing changes here, and the reason is told; a later save goes on.
TEST_F (SettingsFileLockTest, ANewPresetIsRefusedWhileAnotherProcessHoldsTheLockPastTheWait)
{
    auto facade = makeFacade();
    ASSERT_TRUE (facade->createUserPresetFromUI ("Kept"));
    const auto before = configFile().loadFileAsString();
    const int current = facade->getParamManager().getCurrentPreset();
    {
        const HeldElsewhere held;
        ASSERT_TRUE (held.ok);
        EXPECT_EQ (facade->createUserPresetFromUI ("Mine").getErrorMessage(), SettingsFileLock::busyReason);
    }
    EXPECT_EQ (configFile().loadFileAsString(), before);
    EXPECT_EQ (facade->getParamManager().getCurrentPreset(), current);
    EXPECT_FALSE (facade->isPresetNameTaken ("Mine", false));
    EXPECT_TRUE (facade->createUserPresetFromUI ("Mine"));
}

// Two processes that find no folder to hold the lock file make it at the same moment; the one
// whose making of the folder comes second still takes the lock rather than going on without it.
TEST_F (SettingsFileLockTest, ProcessesThatMakeItsFolderAtOnceEachTakeTheLock)
{
    const auto above = lockFile().getParentDirectory();
    constexpr int rounds = 40;
    const auto takeIt = []
    {
        const SettingsFileLock lock;
        return lock.isLocked() ? juce::StringArray() : juce::StringArray ("went on without the lock");
    };
    int without = 0;
    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_TRUE (above.deleteRecursively());
        for (const auto& outcome : runInChildProcesses ({takeIt, takeIt, takeIt, takeIt}))
        {
            EXPECT_TRUE (outcome.finished);
            without += outcome.lines.size();
        }
    }
    EXPECT_EQ (without, 0) << "of " << 4 * rounds << " takings";
}

// While another process holds the lock, a holder that must not wait is busy at once, and so is a
// holder nested in a busy one (a preset save's writer under the facade's hold): a save waits its
// bound once, not once per holder. Once they are gone, the thread's next holder takes the lock.
TEST_F (SettingsFileLockTest, AHolderThatMustNotWaitAndOneNestedInABusyOneAreBusyAtOnce)
{
    {
        const HeldElsewhere held;
        ASSERT_TRUE (held.ok);
        EXPECT_LT (secondsTaken (
                       [&]
                       {
                           const SettingsFileLock unasked (makerFolder(), SettingsFileLock::Wait::none);
                           EXPECT_TRUE (unasked.isBusy());
                       }),
                   lockWaitRuledOutSeconds);
        const SettingsFileLock outer;
        ASSERT_TRUE (outer.isBusy());
        EXPECT_LT (secondsTaken (
                       [&]
                       {
                           const SettingsFileLock nested;
                           EXPECT_TRUE (nested.isBusy());
                       }),
                   lockWaitRuledOutSeconds);
        std::thread other (
            []
            {
                // Another thread's holder is not nested: it waits its bound.
                const SettingsFileLock own;
                EXPECT_TRUE (own.isBusy());
            });
        other.join();
    }
    const SettingsFileLock lock (makerFolder(), SettingsFileLock::Wait::none);
    EXPECT_TRUE (lock.isLocked());
}
