// The editor's screenshot file: its name from the local time, and a file that is replaced whole or not at all.

#include "FileSizeLimit.h"
#include "RenameFailure.h"
#include "editor/EditorScreenshot.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST (EditorScreenshot, FileNameCarriesTheLocalTime)
{
    const juce::Time when (2026, 2, 2, 15, 4, 5, 0, true); // months count from 0: 2 March
    EXPECT_EQ (EditorScreenshot::fileNameFor (when), "Orvel_screenshot_2026-03-02_15-04-05.png");
}

TEST (EditorScreenshot, WritesAPictureOfTheComponentReplacingAnOlderFile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-shots");
    folder.createDirectory();
    const juce::Time when (2026, 2, 2, 15, 4, 5, 0, true);
    const auto target = folder.getChildFile (EditorScreenshot::fileNameFor (when));
    // A larger file from before: an appending stream would leave its bytes in front of the new picture.
    juce::MemoryBlock junk (200000);
    junk.fillWith (0x5a);
    ASSERT_TRUE (target.replaceWithData (junk.getData(), junk.getSize()));

    struct Red : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    } component;
    component.setSize (37, 21);

    const auto written = EditorScreenshot::save (component, folder, when);
    ASSERT_EQ (written, target);
    EXPECT_LT (target.getSize(), (juce::int64) junk.getSize());
    const auto image = juce::ImageFileFormat::loadFrom (target);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 37);
    EXPECT_EQ (image.getHeight(), 21);
    EXPECT_EQ (image.getPixelAt (18, 10), juce::Colours::red);
    folder.deleteRecursively();
}

TEST (EditorScreenshot, UnwritableFolderWritesNothing)
{
    juce::Component component;
    component.setSize (10, 10);
    const auto missing = juce::File ("/proc/orvel-no-such-folder");
    EXPECT_EQ (EditorScreenshot::save (component, missing, juce::Time::getCurrentTime()), juce::File());
}

TEST (EditorScreenshot, APictureCutShortByAFullDiskFailsAndKeepsTheEarlierFile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-shots-full");
    folder.createDirectory();
    struct Red : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    } component;
    component.setSize (37, 21);
    const juce::Time when (2026, 2, 2, 15, 4, 5, 0, true);
    const auto target = EditorScreenshot::save (component, folder, when);
    ASSERT_NE (target, juce::File());
    // Smaller than the stream's buffer: all of the picture goes in the stream's last write.
    const auto size = target.getSize();
    ASSERT_TRUE (target.replaceWithText ("taken earlier in the same second"));
    {
        orvel::test::FileSizeLimit limit ((rlim_t) (size - 40));
        ASSERT_TRUE (limit.ok);
        EXPECT_EQ (EditorScreenshot::save (component, folder, when), juce::File());
    }
    EXPECT_EQ (target.loadFileAsString(), "taken earlier in the same second");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left";

    // The rename over the earlier picture refused by a full disk.
    {
        orvel::test::RenameFailure failure (target, ENOSPC);
        EXPECT_EQ (EditorScreenshot::save (component, folder, when), juce::File());
    }
    EXPECT_EQ (target.loadFileAsString(), "taken earlier in the same second");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left";
    folder.deleteRecursively();
}
