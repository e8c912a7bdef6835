// Replacing a file when rename() fails: the target is replaced by a rename or not at all, and the
// cause stays in errno for the caller.

#include "RenameFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvel::test;

namespace
{
// Each case gets a folder of its own holding settings.conf with the earlier text. filesInFolder
// lets a case compare the folder's whole content against one expected list.
struct RenameFailureTest : ::testing::Test
{
    void SetUp() override
    {
        // Named by the process: ctest runs the cases in parallel processes, and two that pick the
        // same free name race each other's mkdir and clean-up.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("rename-" + juce::String (::getpid()), "");
        ASSERT_TRUE (folder.createDirectory());
        target = folder.getChildFile ("settings.conf");
        ASSERT_TRUE (target.replaceWithText (earlier));
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        // A case-sensitive sort fixes the order: ".settings.conf.new" comes before "settings.conf"
        // because '.' sorts below 's'.
        names.sort (false);
        return names;
    }

    juce::File folder, target;
    const juce::String earlier = "the user's earlier file";
    // "the new settings, " is 18 characters, so later is 8 × 18 = 144 characters, which is longer
    // than earlier.
    const juce::String later = juce::String::repeatedString ("the new settings, ", 8);
};
} // namespace

// Each of three JUCE routes, under each of three errors, must return false, leave the injected
// error in errno, try the rename once, keep the earlier file and leave no temporary file behind.
TEST_F (RenameFailureTest, ARenameThatFailsFailsTheReplacementAtOnceWithItsCause)
{
    struct Way
    {
        const char* what;
        std::function<bool (const juce::File& written, const juce::File& target)> replace;
    };
    const Way ways[] = {
        {"replaceFileIn", [] (const juce::File& w, const juce::File& t) { return w.replaceFileIn (t); }},
        {"overwriteTargetFileWithTemporary", [] (const juce::File& w, const juce::File& t)
         { return juce::TemporaryFile (t, w).overwriteTargetFileWithTemporary(); }},
        {"XmlElement::writeTo",
         [] (const juce::File& w, const juce::File& t)
         {
             // writeTo makes its own temporary file, so the prepared one is removed first.
             // Otherwise the folder check would see it.
             w.deleteFile();
             return juce::XmlElement ("settings").writeTo (t);
         }},
    };
    for (const auto& way : ways)
        for (const int error : {ENOSPC, EIO, EROFS})
        {
            const auto written = folder.getChildFile (".settings.conf.new");
            ASSERT_TRUE (written.replaceWithText (later));
            int seen = 0, attempts = 0;
            bool replaced = true;
            {
                // The inner scope destroys the failure before the next iteration builds another
                // one, since only one may live at a time.
                RenameFailure failure (target, error);
                // errno is cleared here, so the value read next can only come from the
                // replacement.
                errno = 0;
                replaced = way.replace (written, target);
                seen = errno;
                attempts = failure.attempts();
            }
            const auto label = juce::String (way.what) + ", " + juce::String (std::strerror (error));
            EXPECT_FALSE (replaced) << label;
            EXPECT_EQ (seen, error) << label << ": errno " << std::strerror (seen);
            EXPECT_EQ (attempts, 1) << label << ": not tried again";
            EXPECT_EQ (target.loadFileAsString(), earlier) << label << ": the earlier file byte for byte";
            written.deleteFile();
            EXPECT_EQ (filesInFolder(), juce::StringArray ("settings.conf")) << label;
        }
}

TEST_F (RenameFailureTest, AFailedMoveToANewPathKeepsItsCause)
{
    const auto source = folder.getChildFile ("source.conf");
    ASSERT_TRUE (source.replaceWithText (later));
    const auto moved = folder.getChildFile ("moved.conf");
    RenameFailure failure (moved, ENOSPC);
    errno = 0;
    EXPECT_FALSE (source.moveFileTo (moved));
    EXPECT_EQ (errno, ENOSPC);
    EXPECT_EQ (source.loadFileAsString(), later);
    EXPECT_FALSE (moved.exists());
}

// EBUSY fails only the first rename. A second attempt, and a target holding the later text, show
// that the replacement tried again and succeeded.
TEST_F (RenameFailureTest, APassingFailureIsTriedAgain)
{
    const auto written = folder.getChildFile (".settings.conf.new");
    ASSERT_TRUE (written.replaceWithText (later));
    RenameFailure failure (target, EBUSY);
    EXPECT_TRUE (juce::TemporaryFile (target, written).overwriteTargetFileWithTemporary());
    EXPECT_EQ (failure.attempts(), 2);
    EXPECT_EQ (target.loadFileAsString(), later);
}

// EXDEV makes the replacement copy the source beside the target and rename that copy in. The
// second rename goes through because the plan fails only once, and the mode check shows the 0640
// permissions carried over.
TEST_F (RenameFailureTest, AFileFromAnotherFileSystemIsCopiedBesideTheTargetAndRenamedIn)
{
    const auto written = folder.getChildFile (".settings.conf.new");
    ASSERT_TRUE (written.replaceWithText (later));
    ASSERT_EQ (::chmod (written.getFullPathName().toRawUTF8(), 0640), 0);
    RenameFailure failure (target, EXDEV);
    ASSERT_TRUE (written.replaceFileIn (target));
    EXPECT_EQ (failure.attempts(), 2) << "the copy renamed over the target";
    EXPECT_EQ (target.loadFileAsString(), later) << "the target replaced whole";
    struct stat info = {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0640u) << "the file's permissions as a rename keeps them";
    EXPECT_EQ (filesInFolder(), juce::StringArray ("settings.conf")) << "the source moved, no copy left";
}

TEST_F (RenameFailureTest, ACopyFromAnotherFileSystemThatRunsShortKeepsTheTarget)
{
    const auto written = folder.getChildFile (".settings.conf.new");
    ASSERT_TRUE (written.replaceWithText (later));
    int seen = 0;
    {
        // The limit is 144 − 40 = 104 bytes, set when the rename fails. Copying the 144-byte
        // source across then stops with EFBIG.
        RenameFailure failure (target, EXDEV, (rlim_t) (later.length() - 40));
        errno = 0;
        EXPECT_FALSE (written.replaceFileIn (target));
        seen = errno;
    }
    EXPECT_EQ (seen, EFBIG) << std::strerror (seen);
    EXPECT_EQ (target.loadFileAsString(), earlier) << "the earlier file byte for byte";
    EXPECT_EQ (written.loadFileAsString(), later) << "the source kept";
    EXPECT_EQ (filesInFolder(), juce::StringArray ({".settings.conf.new", "settings.conf"})) << "no copy left";
}

// Moving a folder onto a path whose rename fails with EXDEV must fail with that cause. No copy of
// the tree may appear.
TEST_F (RenameFailureTest, AFolderIsNeverCopiedToAnotherFileSystem)
{
    const auto from = folder.getChildFile ("data");
    ASSERT_TRUE (from.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (from.getChildFile ("sub/presets.xml").replaceWithText (later));
    const auto to = folder.getChildFile ("data.moved");
    RenameFailure failure (to, EXDEV);
    errno = 0;
    EXPECT_FALSE (from.moveFileTo (to));
    EXPECT_EQ (errno, EXDEV);
    EXPECT_EQ (from.getChildFile ("sub/presets.xml").loadFileAsString(), later);
    EXPECT_FALSE (to.exists()) << "neither a folder nor a file in its place";
    EXPECT_EQ (filesInFolder(), juce::StringArray ({"data", "settings.conf"}));
}
