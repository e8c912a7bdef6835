/*
 * Tests the asset renderer two ways. The first test calls AssetRenderer::renderAll in process and
 * checks how many files it wrote, that each one loads as an image, the pixel sizes of some of them
 * and which pictures must or must not differ. The second runs the built tool through runTool and
 * checks that each bad option makes it exit with code 2 and print one prefixed error line. The
 * first test leaves the global COLORS on the theme it chose, so it puts Classic back at its end.
 */
#include "AssetRenderer.h"
#include "ToolRun.h"

#include "editor/Themes.h"

#include <gtest/gtest.h>

namespace
{
juce::Image load (const juce::File& f)
{
    return juce::ImageFileFormat::loadFrom (f);
}

orvel::test::ToolRun runTool (const juce::StringArray& args)
{
    return orvel::test::runTool (ORVEL_TEST_RENDER_ASSETS, args);
}
} // namespace

TEST (AssetRenderer, WritesEveryAssetInEveryStateAtTheChosenScale)
{
    // A TemporaryFile only names a path that does not yet exist; renderAll is given it as the
    // folder to write into.
    juce::TemporaryFile dir;
    AssetRenderer::Options options;
    options.theme = "Metal";
    options.scale = 1.5f;
    options.outputDir = dir.getFile();
    juce::StringArray written;
    const auto result = AssetRenderer::renderAll (options, written);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    // Knobs at five values, everything else once per stack; each normal and bypassed; plus the
    // sheet and the panel preview.
    EXPECT_EQ (written.size(), 4 * 5 * 2 + 4 * 2 + 2 * 2 + 5 * 2 * 2 + 4 * 2 * 2 + 2);
    // Each name that renderAll reports is looked up under the output folder and must decode as an
    // image.
    for (const auto& name : written)
        EXPECT_TRUE (load (dir.getFile().getChildFile (name)).isValid()) << name;

    // Sizes follow the placement rule: 58.5 and 82.5 round to the even neighbour.
    const struct
    {
        const char* file;
        int width, height;
    } sizes[] = {
        {"slider_depth_stack0_value50.png", 150, 150}, {"slider_recover_stack0_value0.png", 58, 58},
        {"button_active_stack1_bypassed.png", 82, 82}, {"ch_link_weight_text_stack1.png", 58, 12},
        {"button_oversampling_stack1.png", 36, 33},    {"panel.png", 1280, 240},
    };
    for (const auto& s : sizes)
    {
        const auto image = load (dir.getFile().getChildFile (s.file));
        EXPECT_EQ (image.getWidth(), s.width) << s.file;
        EXPECT_EQ (image.getHeight(), s.height) << s.file;
    }

    // The writer is deterministic, so equal files mean equal pictures.
    const auto same = [&] (const char* a, const char* b)
    { return dir.getFile().getChildFile (a).hasIdenticalContentTo (dir.getFile().getChildFile (b)); };
    // Files that differ must hold different pictures: the value, the bypass and the stack each
    // change what is drawn.
    EXPECT_FALSE (same ("slider_tilt_stack0_value0.png", "slider_tilt_stack0_value100.png"));
    EXPECT_FALSE (same ("slider_tilt_stack0_value50.png", "slider_tilt_stack0_value50_bypassed.png"));
    EXPECT_FALSE (same ("button_lr_stack0.png", "button_lr_stack1.png"));
    // The caption never dims.
    EXPECT_TRUE (same ("ch_link_weight_text_stack0.png", "ch_link_weight_text_stack0_bypassed.png"));

    // renderAll switched the global COLORS to Metal; putting Classic back keeps later tests in
    // this process from drawing with it.
    EXPECT_EQ (COLORS.getName(), "Metal");
    COLORS.copyFrom (Themes::createClassic());
}

TEST (AssetRenderer, RefusesBadOptionsWithOneErrorLine)
{
    juce::TemporaryFile dir;
    struct Bad
    {
        juce::StringArray args;
        const char* expected;
    };
    const Bad cases[] = {
        {{"--out", dir.getFile().getFullPathName(), "--theme", "Neon"}, "unknown theme \"Neon\""},
        {{"--out", dir.getFile().getFullPathName(), "--scale", "0"}, "scale"},
        {{"--out", dir.getFile().getFullPathName(), "--scale", "5"}, "scale"},
        {{"--theme", "Metal"}, "--out"},
        {{"--colour", "red"}, "unexpected argument"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runTool (c.args);
        EXPECT_EQ (r.exitCode, 2) << r.output;
        const auto lines = juce::StringArray::fromLines (r.output.trim());
        EXPECT_EQ (lines.size(), 1) << r.output;
        EXPECT_TRUE (lines[0].startsWith ("orvel-render-assets: error: ")) << r.output;
        EXPECT_TRUE (lines[0].contains (c.expected)) << r.output;
    }
    // The folder must still not exist, so the tool refused every case before it wrote anything.
    EXPECT_FALSE (dir.getFile().exists());
}
