#include "overlays/ConfigFolderAccess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace
{
mode_t modeOf (const juce::File& f)
{
    struct stat info;
    EXPECT_EQ (lstat (f.getFullPathName().toRawUTF8(), &info), 0) << f.getFullPathName();
    return info.st_mode & 07777;
}

void setMode (const juce::File& f, mode_t mode)
{
    ASSERT_EQ (chmod (f.getFullPathName().toRawUTF8(), mode), 0);
}

void link (const juce::File& target, const juce::File& at)
{
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
}

/** A read-only settings folder in a sandbox, with links out of it to a read-only file and folder. */
struct ReadOnlyFolder : ::testing::Test
{
    // A name of its own: the cases run as parallel processes, and two picking the same free
    // name at once would build their read-only trees into one folder.
    juce::File sandbox = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("config-access-" + juce::Uuid().toString());
    juce::File data = sandbox.getChildFile ("Quillon");
    juce::File outsideFile = sandbox.getChildFile ("elsewhere.txt");
    juce::File outsideFolder = sandbox.getChildFile ("Elsewhere");

    /** Entries below the sandbox with the mode each is given; the links are added afterwards. */
    std::map<juce::String, mode_t> modes{
        {"Quillon/global.conf", 0444},   {"Quillon/Orvel.conf", 0440},  {"Quillon/Presets/Orvel/a.preset", 0404},
        {"Quillon/Presets/Orvel", 0555}, {"Quillon/Presets", 0500},     {"Quillon", 0555},
        {"elsewhere.txt", 0444},         {"Elsewhere/inner.txt", 0444}, {"Elsewhere", 0555},
    };

    void SetUp() override
    {
        for (const auto& [path, mode] : modes)
        {
            const auto f = sandbox.getChildFile (path);
            if (! path.endsWith (".txt") && ! path.endsWith (".conf") && ! path.endsWith (".preset"))
                ASSERT_TRUE (f.createDirectory());
            else
                ASSERT_TRUE (f.replaceWithText ("x"));
        }
        link (outsideFile, data.getChildFile ("linked.conf"));
        link (outsideFolder, data.getChildFile ("Linked"));
        // Children sort after their folder: in reverse, each folder is still writable while its content is set.
        for (auto it = modes.rbegin(); it != modes.rend(); ++it)
            setMode (sandbox.getChildFile (it->first), it->second);
    }

    void TearDown() override
    {
        for (const auto& [path, mode] : modes)
            chmod (sandbox.getChildFile (path).getFullPathName().toRawUTF8(), 0755);
        sandbox.deleteRecursively();
    }
};
} // namespace

TEST_F (ReadOnlyFolder, GrantAddsOnlyTheOwnersWriteBitInsideAndNothingThroughLinks)
{
    const auto linkMode = modeOf (data.getChildFile ("linked.conf"));
    EXPECT_TRUE (ConfigFolderAccess::grantOwnerWrite (data));

    for (const auto& [path, mode] : modes)
    {
        const bool inside = path.startsWith ("Quillon");
        EXPECT_EQ (modeOf (sandbox.getChildFile (path)), inside ? (mode | S_IWUSR) : mode) << path;
    }
    EXPECT_EQ (modeOf (data.getChildFile ("linked.conf")), linkMode);
}

TEST_F (ReadOnlyFolder, ALinkedDataFolderIsLeftAlone)
{
    const auto linked = sandbox.getChildFile ("LinkedData");
    link (outsideFolder, linked);
    ConfigFolderAccess::grantOwnerWrite (linked);
    EXPECT_EQ (modeOf (outsideFolder), 0555u);
    EXPECT_EQ (modeOf (outsideFolder.getChildFile ("inner.txt")), 0444u);
}

TEST_F (ReadOnlyFolder, EnsureWritableLeavesNoProbeBehind)
{
    EXPECT_TRUE (ConfigFolderAccess::ensureWritable (data));
    EXPECT_FALSE (data.getChildFile (".tmp").exists());
    // A folder that does not exist yet is created by the probe.
    const auto fresh = sandbox.getChildFile ("Fresh");
    EXPECT_TRUE (ConfigFolderAccess::ensureWritable (fresh));
    EXPECT_TRUE (fresh.isDirectory());
    EXPECT_FALSE (fresh.getChildFile (".tmp").exists());
}

TEST_F (ReadOnlyFolder, EnsureWritableReportsAFolderThatCannotHoldFiles)
{
    // A regular file where the folder should be: nothing can be created below it, whoever runs the test.
    EXPECT_FALSE (ConfigFolderAccess::ensureWritable (outsideFile.getChildFile ("Quillon")));
    EXPECT_FALSE (ConfigFolderAccess::grantOwnerWrite (sandbox.getChildFile ("missing")));
    EXPECT_EQ (modeOf (outsideFile), 0444u);
}
