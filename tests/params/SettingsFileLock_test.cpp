// The settings file lock: a save of another process of the product that holds it is waited for
// and kept by every writer of the maker's settings files, and a lock that cannot be had never
// stops a save.

#include "ProductManager.h"
#include "Unprivileged.h"
#include "params/GlobalParamList.h"
#include "params/SettingsFileLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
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

/** The shared settings list with one entry, bound to "global.conf". */
struct SharedSettings
{
    SharedSettings()
    {
        list.addParameter (0, new DiscreteParameter ("mouseSensitivity", "", "", 1, 200, 100, "", 0));
        list.commit();
        list.setConfigFileName ("global.conf");
    }
    GlobalParamList list{1};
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
        {"the snap values", configName,
         [&facade]
         {
             facade.dumpSnapValues (true);
             return juce::Result::ok();
         },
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

// Where the lock cannot be had, a save goes on as it would without it.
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
        {"held by another process past the wait", [] { return std::make_shared<HeldElsewhere>(); }},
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
