// The Drawing, Processing, Help, Sliders and About sections against a real processor, with what
// they change read back from the settings files on disk.

#include "SettingsTestHelpers.h"
#include "settings/KX_AboutSectionBody.h"
#include "settings/KX_DrawingSectionBody.h"
#include "settings/KX_Fonts.h"
#include "settings/KX_HelpSectionBody.h"
#include "settings/KX_ProcessingSectionBody.h"
#include "settings/KX_SlidersSectionBody.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Fixture for the sections that need a processor: ProcessorTest empties the settings folder and
// makes a new processor before each test, and this adds a look-and-feel and a recording editor
// that the bodies are built with.
class SectionsTest : public ProcessorTest
{
protected:
    KX_SettingsLF lf;
    TestSettingsEditor editor;
};
} // namespace

//==============================================================================
TEST (DrawingSection, ShowsTheStepOfTheScale)
{
    KX_SettingsLF lf;
    KX_DrawingSectionBody body (&lf, nullptr, 1.0f);
    struct Row
    {
        float scale;
        int on;
    };
    // Each row pairs a scale with the one button of four expected on, and scales between steps
    // still pick one: 1.19 leaves button 0 on, while 1.8 already shows button 3, the same as 2.0.
    for (const auto& row : {Row{1.0f, 0}, Row{1.19f, 0}, Row{1.3f, 1}, Row{1.6f, 2}, Row{2.0f, 3}, Row{1.8f, 3}})
    {
        body.setUiScale (row.scale);
        // All four buttons are checked for each scale, so a scale must turn its own button on and
        // every other one off; the streamed values name the scale and button that failed.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (body.getScaleButton (i).getToggleState(), i == row.on) << row.scale << " button " << i;
    }
}

TEST (DrawingSection, AClickSetsTheOldScaleThenTheNewOne)
{
    KX_SettingsLF lf;
    TestSettingsEditor editor;
    // The body starts at scale 1.0, its third constructor argument, and reports scale changes to
    // the editor, which records each setScale call in order.
    KX_DrawingSectionBody body (&lf, &editor, 1.0f);
    clickAndWait (body.getScaleButton (1));
    // One click on button 1 records two calls: 1.0, the scale the body was made with, and then
    // 1.25, the scale of button 1.
    EXPECT_EQ (editor.scaleCalls, std::vector<float> ({1.0f, 1.25f}));
    EXPECT_FALSE (body.getScaleButton (0).getToggleState());
    EXPECT_TRUE (body.getScaleButton (1).getToggleState());

    // Clearing the record lets the second click be judged alone: on a button already on, it
    // records only 1.25, with no old scale before it.
    editor.scaleCalls.clear();
    clickAndWait (body.getScaleButton (1));
    EXPECT_EQ (editor.scaleCalls, std::vector<float> ({1.25f})) << "the button already on sets its scale again";
}

TEST (DrawingSection, LayoutPerScale)
{
    // Expected button tops per look-and-feel scale: 26 apart from 30 at scale 1.0, and 32 apart
    // from 37 at scale 1.25.
    for (const auto& [scale, tops] : {std::pair<float, std::array<int, 4>>{1.0f, {30, 56, 82, 108}},
                                      std::pair<float, std::array<int, 4>>{1.25f, {37, 69, 101, 133}}})
    {
        KX_SettingsLF lf;
        // The constructor's scale stays 1.0 in both rows, so the differing tops show that the
        // layout follows the look-and-feel's scale.
        lf.scale = scale;
        KX_DrawingSectionBody body (&lf, nullptr, 1.0f);
        // Setting a size runs the layout that the tops are read from.
        body.setSize (259, 300);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (body.getScaleButton (i).getY(), tops[(size_t) i]) << scale;
        // The round radio look is asked for through a component property, checked here on the
        // first button only.
        EXPECT_EQ (body.getScaleButton (0).getProperties()["kx_style"].toString(), "radio_circle");
    }
}

//==============================================================================
TEST_F (SectionsTest, ProcessingShowsTheRealLatencyAndRate)
{
    // Prepared at 48000 Hz so the rate line shows the prepared rate; the latency is read back from
    // the processor because the expected text must match whatever it reports.
    processor->prepareToPlay (48000.0, 512);
    KX_ProcessingSectionBody body (&lf, processor.get());
    const int latency = processor->getLatencySamples();
    // The milliseconds are latency * 1000 / 48000 with three decimals, e.g. 1024 samples give
    // 21.333 ms.
    const auto expected = "Plugin Latency: " + juce::String (latency) + " samples (" +
                          juce::String (latency * 1000.0 / 48000.0, 3) + " ms)\nI/O Sample-Rate: 48000 Hz";
    EXPECT_EQ (body.getInfo().getText(), expected);

    struct Row
    {
        int latency;
        const char* firstLine;
    };
    for (const auto& row :
         {Row{1024, "Plugin Latency: 1024 samples (21.333 ms)"}, Row{0, "Plugin Latency: 0 samples (0.000 ms)"}})
    {
        // Changing the latency does not rewrite the text by itself; refreshText reads it again.
        // The row for 0 shows that the three decimals stay, as 0.000.
        processor->setLatencySamples (row.latency);
        body.refreshText();
        // Only the first line is compared, together with its newline, so the rate line must still
        // follow it.
        EXPECT_TRUE (body.getInfo().getText().startsWith (juce::String (row.firstLine) + "\n"))
            << body.getInfo().getText();
    }
}

// Without any prepareToPlay call the rate line shows 44100 Hz.
TEST_F (SectionsTest, ProcessingBeforeTheFirstPreparationShows44100)
{
    KX_ProcessingSectionBody body (&lf, processor.get());
    EXPECT_TRUE (body.getInfo().getText().endsWith ("I/O Sample-Rate: 44100 Hz")) << body.getInfo().getText();
}

TEST_F (SectionsTest, HighestQualitySwitchSetsTheFlagAndStoresYesOrNo)
{
    KX_ProcessingSectionBody body (&lf, processor.get());
    auto& toggle = body.getHighestQualityToggle();
    // The settings folder is empty at the start, so the switch starts off.
    EXPECT_FALSE (toggle.getToggleState());

    // A click sets the processor's flag and writes "yes" under rendering / always_highest_quality
    // in the product settings file.
    clickAndWait (toggle);
    EXPECT_TRUE (processor->isAlwaysHighestQuality());
    EXPECT_EQ (productConfOnDisk ("rendering", "always_highest_quality"), "yes");
    // A host may prepare on another thread; the stored setting keeps the flag on there.
    std::thread host ([this] { processor->prepareToPlay (44100.0, 256); });
    host.join();
    // The flag survives a prepareToPlay run on another thread.
    EXPECT_TRUE (processor->isAlwaysHighestQuality());

    // A second click clears the flag and stores "no" in place of "yes".
    clickAndWait (toggle);
    EXPECT_FALSE (processor->isAlwaysHighestQuality());
    EXPECT_EQ (productConfOnDisk ("rendering", "always_highest_quality"), "no");

    // A body made afterwards reads its starting state anew and shows the switch off.
    KX_ProcessingSectionBody reopened (&lf, processor.get());
    EXPECT_FALSE (reopened.getHighestQualityToggle().getToggleState());
}

TEST (ProcessingSection, WithoutAProcessorNothingIsShownOrStored)
{
    KX_SettingsLF lf;
    // With no processor the info text stays empty, and the switch still flips its own state on a
    // click.
    KX_ProcessingSectionBody body (&lf, nullptr);
    EXPECT_TRUE (body.getInfo().getText().isEmpty());
    clickAndWait (body.getHighestQualityToggle());
    EXPECT_TRUE (body.getHighestQualityToggle().getToggleState()) << "only its look changes";
}

//==============================================================================
TEST (HelpSection, ButtonsWithAnAddressStackAndOpenIt)
{
    KX_SettingsLF lf;
    // The four addresses are given in button order; the empty second one means the body makes no
    // button 1.
    KX_HelpSectionBody body (&lf, "https://a.example/kx-orvel-manual/", "", "https://a.example/fill-a-bug-report/",
                             "https://store.example/");
    std::vector<juce::String> opened;
    // launchUrl is replaced so that each click records the address it opens.
    body.launchUrl = [&] (const juce::URL& url) { opened.push_back (url.toString (false)); };
    body.setSize (259, 180);

    // The button without an address is hidden and is never added as a child.
    EXPECT_FALSE (body.getButton (1).isVisible()) << "no video address: no button";
    EXPECT_EQ (body.getButton (1).getParentComponent(), nullptr);
    // The -1 for the absent button is never read; the other three sit 28 apart, full width 259 and
    // 22 high, with button 2 right after button 0.
    const int tops[] = {28, -1, 56, 84};
    for (int i : {0, 2, 3})
    {
        EXPECT_TRUE (body.getButton (i).isVisible());
        EXPECT_EQ (body.getButton (i).getBounds(), juce::Rectangle<int> (0, tops[i], 259, 22));
    }
    EXPECT_EQ (body.getButton (0).getButtonText(), "User manual");

    // Two clicks open the address twice: nothing keeps a button from opening it again.
    clickAndWait (body.getButton (2));
    clickAndWait (body.getButton (2));
    EXPECT_EQ (opened, std::vector<juce::String> (
                           {"https://a.example/fill-a-bug-report/", "https://a.example/fill-a-bug-report/"}));
}

//==============================================================================
TEST_F (SectionsTest, SlidersShowTheStoredSettings)
{
    // The stored settings are set before the body exists: slider mode 1, sensitivity 150 and
    // increment mode "1".
    auto& global = processor->getGlobalParams();
    global[QuillonAudioProcessor::sliderMode]->setLogicalValue (1.0, true);
    global[QuillonAudioProcessor::mouseSensitivity]->setLogicalValue (150.0, true);
    processor->getUberParamManager().setConfigValue ("sliderIncrement", "mode", "1");
    KX_SlidersSectionBody body (&lf, processor.get(), &editor);
    // Mode 1 shows as Linear, with Velocity off.
    EXPECT_FALSE (body.getVelocityButton().getToggleState());
    EXPECT_TRUE (body.getLinearButton().getToggleState());
    EXPECT_EQ (body.getSensitivitySlider().getValue(), 150.0);
    EXPECT_TRUE (body.getSwapButton().getToggleState());
    // Building the body only shows these values; the editor receives no updateSliderMode call.
    EXPECT_TRUE (editor.sliderModes.empty()) << "showing the values applies nothing";

    // A stored value other than the string "1", here "yes", shows the swap switch off.
    processor->getUberParamManager().setConfigValue ("sliderIncrement", "mode", "yes");
    KX_SlidersSectionBody other (&lf, processor.get(), &editor);
    EXPECT_FALSE (other.getSwapButton().getToggleState()) << "only \"1\" is swapped";
}

TEST_F (SectionsTest, SliderControlsApplyAndStoreTheirSettings)
{
    // Each entry the editor records is {mode, sensitivity, increment mode}; mode 1 is Linear and 0
    // is Velocity, as the stored names below show.
    KX_SlidersSectionBody body (&lf, processor.get(), &editor);
    clickAndWait (body.getLinearButton());
    // The group turns Velocity off first, which reports too; the new mode is applied last.
    EXPECT_EQ (editor.sliderModes.back(), (std::array<int, 3>{1, 100, 0}));
    // The global settings file stores the mode by name, not by number.
    EXPECT_EQ (globalConfOnDisk ("sliderMode"), "linear");
    EXPECT_FALSE (body.getVelocityButton().getToggleState());

    // A synchronous notification makes the slider store and apply 37 before the next line reads
    // it.
    body.getSensitivitySlider().setValue (37.0, juce::sendNotificationSync);
    EXPECT_EQ (editor.sliderModes.back(), (std::array<int, 3>{1, 37, 0}));
    EXPECT_EQ (globalConfOnDisk ("mouseSensitivity"), "37");

    // The swap switch applies increment mode 1 with the other two values kept, and stores "1" in
    // the product file under sliderIncrement / mode.
    clickAndWait (body.getSwapButton());
    EXPECT_EQ (editor.sliderModes.back(), (std::array<int, 3>{1, 37, 1}));
    EXPECT_EQ (productConfOnDisk ("sliderIncrement", "mode"), "1");

    clickAndWait (body.getVelocityButton());
    EXPECT_EQ (editor.sliderModes.back(), (std::array<int, 3>{0, 37, 1})) << "a mode change keeps the swap";
    EXPECT_EQ (globalConfOnDisk ("sliderMode"), "velocity");
    const auto count = editor.sliderModes.size();
    // Clicking Velocity again while it is on adds exactly one more entry.
    clickAndWait (body.getVelocityButton());
    EXPECT_EQ (editor.sliderModes.size(), count + 1) << "clicking the mode already on applies it again";

    // Turning the swap off stores "0" rather than removing the entry.
    clickAndWait (body.getSwapButton());
    EXPECT_EQ (productConfOnDisk ("sliderIncrement", "mode"), "0");

    // Another instance reads what this one wrote.
    OrvelProcessor other;
    // A new processor reads the sensitivity of 37 from the global settings file this body wrote.
    EXPECT_EQ (other.getGlobalParams()[QuillonAudioProcessor::mouseSensitivity]->getValueInt(), 37);
}

TEST_F (SectionsTest, SensitivityDoubleClickReturnsTo100)
{
    // The slider is first moved away from 100, so returning to it is a real change.
    KX_SlidersSectionBody body (&lf, processor.get(), &editor);
    body.getSensitivitySlider().setValue (20.0, juce::sendNotificationSync);
    const auto& slider = body.getSensitivitySlider();
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 100.0);
    // Setting the slider to its double-click return value does what a double click would.
    body.getSensitivitySlider().setValue (slider.getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_EQ (globalConfOnDisk ("mouseSensitivity"), "100");
    // Index 1 of an applied entry is the sensitivity.
    EXPECT_EQ (editor.sliderModes.back()[1], 100);
}

TEST_F (SectionsTest, SlidersWithoutAnEditorDoNothing)
{
    // Without an editor, a click on Linear changes nothing the processor or the settings files
    // hold.
    KX_SlidersSectionBody body (&lf, processor.get(), nullptr);
    clickAndWait (body.getLinearButton());
    // The slider mode stays 0, Velocity, the value an empty settings folder gives.
    EXPECT_EQ (processor->getGlobalParams()[QuillonAudioProcessor::sliderMode]->getValueInt(), 0);
    EXPECT_EQ (productConfOnDisk ("sliderIncrement", "mode"), "<missing>");
}

TEST (SlidersSection, LayoutNeeds213AtScale1AndSqueezesTheRest)
{
    KX_SettingsLF lf;
    KX_SlidersSectionBody body (&lf, nullptr, nullptr);
    // At height 240 the swap switch sits at 191, and 191 + 22 = 213 is the height the whole layout
    // needs at scale 1.
    body.setSize (259, 240);
    EXPECT_EQ (body.getSwapButton().getBounds(), juce::Rectangle<int> (0, 191, 259, 22));
    // Linear sits at x 104 and is 100 wide; the sensitivity slider is 80 by 24 at y 91.
    EXPECT_EQ (body.getLinearButton().getBounds(), juce::Rectangle<int> (104, 32, 100, 22));
    EXPECT_EQ (body.getSensitivitySlider().getBounds(), juce::Rectangle<int> (0, 91, 80, 24));

    // At 180, short of 213, the swap switch gets height 0 at the bottom edge instead of
    // overlapping the rows above it.
    body.setSize (259, 180);
    EXPECT_EQ (body.getSwapButton().getHeight(), 0);
    EXPECT_EQ (body.getSwapButton().getY(), 180) << "squeezed, not overlapping";
}

//==============================================================================
TEST (AboutSection, TextsPerWrapperType)
{
    KX_SettingsLF lf;
    struct Row
    {
        juce::AudioProcessor::WrapperType type;
        const char* format;
    };
    // One row per wrapper type; Standalone shows the Format line with no name after it.
    for (const auto& row : {Row{juce::AudioProcessor::wrapperType_VST3, "**Format: VST3**"},
                            Row{juce::AudioProcessor::wrapperType_AAX, "**Format: AAX**"},
                            Row{juce::AudioProcessor::wrapperType_Standalone, "**Format:**"}})
    {
        // No logo (null with size 0), two empty addresses and one credits line; only the wrapper
        // type varies between rows.
        KX_AboutSectionBody body (&lf, "Orvel", nullptr, 0, "", "", "Credits line", row.type);
        juce::StringArray lines;
        lines.addLines (body.getInfoText());
        // A fatal assertion, so that reading lines[6] below stays in range.
        ASSERT_GE (lines.size(), 6);
        EXPECT_EQ (lines[0], "**Beta 1**");
        EXPECT_EQ (lines[1], "");
        EXPECT_EQ (lines[2], "**Version: 1.0.4**");
        EXPECT_TRUE (lines[3].startsWith ("**Build date: ") && lines[3].endsWith ("**"));
        EXPECT_EQ (lines[4], row.format);
        EXPECT_EQ (lines[6], "Credits line");
        // In every row the last line is the rights notice, after the credits.
        EXPECT_EQ (lines[lines.size() - 1], KX_AboutSectionBody::rightsNotice);
        // The info component holds the same text the body builds.
        EXPECT_EQ (body.getInfo().text, body.getInfoText());
    }
}

TEST (AboutSection, BuildDateReadsLikeMonthDayYearAndTime)
{
    KX_SettingsLF lf;
    KX_AboutSectionBody body (&lf, "Orvel", nullptr, 0, "", "", "", juce::AudioProcessor::wrapperType_VST3);
    juce::StringArray lines;
    lines.addLines (body.getInfoText());
    const auto date =
        lines[3].fromFirstOccurrenceOf ("Build date: ", false, false).upToLastOccurrenceOf ("**", false, false);
    // "Apr 14 2026, 13:18:17", also for a one-digit day.
    EXPECT_TRUE (juce::String (date).matchesWildcard ("??? * ????, ??:??:??", false)) << date;
    // The wildcard's * also matches spaces, so a one-digit day padded with an extra space would
    // pass it; this check rules that out.
    EXPECT_FALSE (date.contains ("  "));
}

TEST (AboutSection, SizeFollowsTheTextAtTheScale)
{
    KX_SettingsLF lf;
    KX_AboutSectionBody body (&lf, "Orvel", nullptr, 0, "", "", "Designed and coded by people.\n### Evaluation\nA\nB",
                              juce::AudioProcessor::wrapperType_VST3);
    // At scale 1 the body is 280 wide.
    body.setScale (1.0f);
    EXPECT_EQ (body.getWidth(), 280);

    juce::AttributedString measured;
    measured.setWordWrap (juce::AttributedString::byWord);
    // The expected height is measured here from the info text in the regular font at 13, wrapped
    // by word at a width of 280.
    measured.append (body.getInfoText(), KX_Fonts::getRegular (13.0f));
    juce::TextLayout layout;
    layout.createLayout (measured, 280.0f);
    // Rounded up, so a text 100.2 high counts as 101 and the body must then be 52 + 101 = 153.
    const int textHeight = (int) std::ceil (layout.getHeight());
    EXPECT_EQ (body.getHeight(), 52 + textHeight);

    // Both link buttons are 28 by 26 on the top row: social at the right edge (252 + 28 = 280),
    // website 30 to its left.
    EXPECT_EQ (body.getSocialButton().getBounds(), juce::Rectangle<int> (252, 0, 28, 26));
    EXPECT_EQ (body.getWebsiteButton().getBounds(), juce::Rectangle<int> (222, 0, 28, 26));
    // The product label starts at x 30 and the info text at y 36.
    EXPECT_EQ (body.getProductLabel().getX(), 30);
    EXPECT_EQ (body.getInfo().getY(), 36);
    EXPECT_FLOAT_EQ (body.getProductLabel().getFont().getHeight(), 20.0f);

    // Both the look-and-feel and the body get the new scale before the sizes are read.
    lf.scale = 2.0f;
    body.setScale (2.0f);
    // Everything doubles: the width from 280 to 560, the label font from 20 to 40, and the bold
    // info font to 26.
    EXPECT_EQ (body.getWidth(), 560);
    EXPECT_FLOAT_EQ (body.getProductLabel().getFont().getHeight(), 40.0f);
    EXPECT_FLOAT_EQ (body.getInfo().boldFont.getHeight(), 26.0f);
}

TEST (AboutSection, LinksAndLogo)
{
    KX_SettingsLF lf;
    // A 10 by 10 SVG holding a single filled rectangle, passed as raw bytes with their length.
    const juce::String svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                             "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
    KX_AboutSectionBody body (&lf, "Orvel", svg.toRawUTF8(), (int) svg.getNumBytesAsUTF8(),
                              "https://quillon.example/kx-orvel/", "", "", juce::AudioProcessor::wrapperType_VST3);
    std::vector<juce::String> opened;
    body.launchUrl = [&] (const juce::URL& url) { opened.push_back (url.toString (false)); };
    body.setScale (1.0f);
    EXPECT_TRUE (body.hasLogo());
    // A snapshot of the top-left 26 by 26 square: its centre pixel must be strongly red, so the 10
    // by 10 drawing is scaled up to fill the square.
    auto image = body.createComponentSnapshot ({0, 0, 26, 26}, false);
    EXPECT_GT (image.getPixelAt (13, 13).getRed(), 200) << "the logo fills its square";

    clickAndWait (body.getWebsiteButton());
    // The social address is empty, so only the website click reaches launchUrl.
    clickAndWait (body.getSocialButton());
    EXPECT_EQ (opened, std::vector<juce::String> ({"https://quillon.example/kx-orvel/"}))
        << "an empty address leaves its button inert";
    EXPECT_EQ (body.getWebsiteButton().getTooltip(), "Kexmoor Digital website");
    EXPECT_EQ (body.getWebsiteButton().getButtonText(), juce::String::charToString (0xf0ac));

    // Bytes that are not an image leave the body without a logo; the length passed includes the
    // terminating null.
    const char junk[] = "not an image";
    KX_AboutSectionBody noLogo (&lf, "Orvel", junk, (int) sizeof (junk), "", "", "",
                                juce::AudioProcessor::wrapperType_VST3);
    EXPECT_FALSE (noLogo.hasLogo());
}
