// The command-line host: bad input refused with one clear line and exit code 2, reports,
// renders, and the picture of the editor.

#include "PrivateDisplay.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <unistd.h>

namespace
{
// Runs the command-line host as a child process through runTool and judges it by exit code and
// output text. A table of bad invocations must each fail with exit code 2 and a first line that
// starts with "orvel-host: error: " and contains a given fragment. Good runs print a report whose
// reported and measured latency agree and whose aligned gain change drops when Depth is high. A
// render writes audio and state that a second run reads back, and snapshots made under a private X
// server come out at each scale's pixel size and store the chosen theme.
orvel::test::ToolRun runHost (const juce::StringArray& args)
{
    return orvel::test::runTool (ORVEL_TEST_HOST, args);
}

// Kept as a string so it can go straight into the argument lists below, including twice in the
// "more than one bundle" case.
const juce::String bundle (ORVEL_TEST_BUNDLE);

struct BadInvocation
{
    juce::StringArray args;
    // Matched with contains, so a fragment of the message is enough, not the whole line.
    const char* expected; // part of the error line
};
} // namespace

class OrvelHostBadInput : public testing::TestWithParam<BadInvocation>
{
};

TEST_P (OrvelHostBadInput, FailsWithOneClearErrorLine)
{
    const auto& c = GetParam();
    const auto r = runHost (c.args);
    EXPECT_EQ (r.exitCode, 2) << r.output;
    // StringArray's index operator gives an empty string when out of range, so empty output fails
    // the startsWith check instead of crashing.
    const auto firstLine = juce::StringArray::fromLines (r.output)[0];
    EXPECT_TRUE (firstLine.startsWith ("orvel-host: error: ")) << r.output;
    EXPECT_TRUE (firstLine.contains (c.expected)) << r.output;
}

// Cases are named by index because their arguments hold slashes, dots and dashes that cannot go
// into a test name.
INSTANTIATE_TEST_SUITE_P (
    Table, OrvelHostBadInput,
    testing::Values (
        BadInvocation{{}, "no bundle"}, BadInvocation{{"/nonexistent/Orvel.vst3"}, "no module at"},
        BadInvocation{{bundle, "--rate", "fast"}, "sample rate"},
        BadInvocation{{bundle, "--rate", "100"}, "sample rate"}, BadInvocation{{bundle, "--block", "0"}, "block size"},
        BadInvocation{{bundle, "--block", "12.5"}, "block size"},
        BadInvocation{{bundle, "--channels", "6"}, "channels"},
        BadInvocation{{bundle, "--signal", "pink"}, "unknown signal"},
        BadInvocation{{bundle, "--seconds", "nan"}, "seconds"}, BadInvocation{{bundle, "--rate"}, "needs a value"},
        BadInvocation{{bundle, "--frobnicate", "1"}, "unknown option"},
        BadInvocation{{bundle, "--set", "depth"}, "NAME=VALUE"},
        BadInvocation{{bundle, "--set", "nosuchparameter=1"}, "unknown parameter"},
        BadInvocation{{bundle, "--set", "Depth=banana"}, "'banana' is not a value of Depth"},
        BadInvocation{{bundle, "--input", "/nonexistent/in.wav"}, "cannot read audio file"},
        BadInvocation{{bundle, "--load-state", "/nonexistent/state.bin"}, "cannot read state file"},
        BadInvocation{{bundle, bundle}, "more than one bundle"},
        BadInvocation{{bundle, "--snapshot", "x.png", "--scale", "3"}, "scale must be 1, 1.25, 1.5 or 2"},
        BadInvocation{{bundle, "--snapshot", "x.png", "--theme", "classic"}, "unknown theme 'classic'"},
        BadInvocation{{bundle, "--scale", "2"}, "need --snapshot"},
        BadInvocation{{bundle, "--snapshot", "x.png", "--info"}, "cannot go with --info"},
        BadInvocation{{bundle, "--snapshot", "/nonexistent/dir/x.png", "--seconds", "0.1"}, "cannot write"}),
    [] (const testing::TestParamInfo<BadInvocation>& info) { return "case" + std::to_string (info.index); });

TEST (OrvelHost, PrintsAReportAndMeasuresTheModule)
{
    const auto r = runHost ({bundle, "--seconds", "0.5", "--signal", "noise"});
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("name: Orvel")) << r.output;
    EXPECT_TRUE (r.output.contains ("vendor: Quillon")) << r.output;
    EXPECT_TRUE (r.output.contains ("output: peak")) << r.output;
    EXPECT_TRUE (r.output.contains ("measured latency:")) << r.output;
    EXPECT_TRUE (r.output.contains ("gain change (output - input, aligned): peak")) << r.output;

    // The latency the module reports is the one measured, and the limiter takes level away.
    const auto reported = r.output.fromFirstOccurrenceOf ("reported latency: ", false, false).getIntValue();
    const auto measured = r.output.fromFirstOccurrenceOf ("measured latency: ", false, false).getIntValue();
    EXPECT_GT (reported, 0);
    // An equal measured latency shows that the module's reported delay matches the offset the host
    // finds when aligning output with input.
    EXPECT_EQ (measured, reported) << r.output;
}

TEST (OrvelHost, ReportsTheLevelTheLimiterTakesAway)
{
    const auto r = runHost ({bundle, "--seconds", "1", "--signal", "noise", "--set", "Depth=10", "--set", "Recover=0"});
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // The gain-change line gives peak and then rms, so the second cut keeps the text after "rms ".
    // For example, "peak -1.2 rms -4.5" is read as -4.5, which must be below -3 dB with full Depth
    // and Recover at 0.
    const auto change = r.output.fromFirstOccurrenceOf ("gain change (output - input, aligned): peak ", false, false)
                            .fromFirstOccurrenceOf ("rms ", false, false);
    EXPECT_LT (change.getDoubleValue(), -3.0) << r.output;

    const auto transparent = runHost ({bundle, "--seconds", "1", "--signal", "noise", "--set", "Depth=0"});
    ASSERT_EQ (transparent.exitCode, 0) << "a text meaning the value the parameter holds is read";
    const auto none =
        transparent.output.fromFirstOccurrenceOf ("gain change (output - input, aligned): peak ", false, false);
    // With Depth at 0 the peak figure is read directly and must stay within 0.01 dB of no change.
    EXPECT_NEAR (none.getDoubleValue(), 0.0, 0.01) << transparent.output;
}

TEST (OrvelHost, RendersAFileAndSavesState)
{
    // The process id in the folder name keeps parallel test processes apart, and
    // getNonexistentChildFile adds a suffix if the name is still taken.
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("orvel-host-" + juce::String (::getpid()), "");
    ASSERT_TRUE (dir.createDirectory());
    const auto out = dir.getChildFile ("out.wav");
    const auto state = dir.getChildFile ("state.bin");

    auto r = runHost ({bundle, "--seconds", "0.25", "--channels", "1", "--output", out.getFullPathName(),
                       "--save-state", state.getFullPathName()});
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (out.existsAsFile());
    EXPECT_TRUE (state.existsAsFile());

    // The rendered mono file serves as both input and sidechain, with --double and the saved
    // state, so both files from the first run must be readable. Only the exit code is checked.
    r = runHost ({bundle, "--input", out.getFullPathName(), "--sidechain", out.getFullPathName(), "--double",
                  "--load-state", state.getFullPathName()});
    EXPECT_EQ (r.exitCode, 0) << r.output;
    dir.deleteRecursively();
}

// The picture of the editor after a signal went through it: the window's size at the scale,
// the theme stored as the user's pick.
TEST (OrvelHost, SnapshotShowsTheEditorAtTheChosenScaleAndTheme)
{
    // The snapshot opens the editor, so this test needs an X server of its own.
    orvel::host::PrivateDisplay display (1920, 1080);
    ASSERT_TRUE (display.isRunning());
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("orvel-host-" + juce::String (::getpid()), "");
    ASSERT_TRUE (dir.createDirectory());
    const auto picture = dir.getChildFile ("orvel.png");

    // Both runs write to the same picture path, so each load reads the file from the run just
    // made. Expected sizes are 1066 by 235 at 1.25 and 1706 by 376 at 2.
    for (const auto& [scale, width, height] :
         std::vector<std::tuple<const char*, int, int>>{{"1.25", 1066, 235}, {"2", 1706, 376}})
    {
        const auto r = runHost ({bundle, "--seconds", "1", "--signal", "noise", "--set", "Depth=10", "--snapshot",
                                 picture.getFullPathName(), "--scale", scale, "--theme", "Nordic"});
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("snapshot: " + picture.getFullPathName())) << r.output;
        const auto image = juce::ImageFileFormat::loadFrom (picture);
        ASSERT_TRUE (image.isValid()) << scale;
        EXPECT_EQ (image.getWidth(), width) << scale;
        EXPECT_EQ (image.getHeight(), height) << scale;
    }
    // The runs pick Nordic, and the module stores that pick in its configuration under the user's
    // application data folder, which is read back here.
    const auto settings = juce::XmlDocument::parse (
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillon/Orvel.conf"));
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getChildByName ("theme")->getStringAttribute ("selected"), "Nordic");
    dir.deleteRecursively();
}
