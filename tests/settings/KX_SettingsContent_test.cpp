// The whole settings dialog in a real window for a real processor: its size per scale, its
// sections in order, one window per opening, rescaling by the Drawing section, and the AAX
// Maintenance section under the AAX wrapper.

#include "FileReplacements.h"
#include "MouseClicks.h"
#include "ReadFailure.h"
#include "SaveAlerts.h"
#include "SettingsTestHelpers.h"
#include "panel/KX_LookAndFeel.h"
#include "settings/KX_AboutSectionBody.h"
#include "settings/KX_DrawingSectionBody.h"
#include "settings/KX_ProcessingSectionBody.h"
#include "settings/KX_SettingsContent.h"
#include "settings/KX_SlidersSectionBody.h"
#include "settings/KX_UpdatesSectionBody.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
/** Stands for the editor: a desktop window with a settings slot, a dialog-open switch and a
    settings button value, rescaling an open dialog as the editor does. */
struct EditorStandIn : juce::Component, TestSettingsEditor
{
    explicit EditorStandIn (QuillonAudioProcessor& p) : processor (p)
    {
        setBounds (50, 50, 853, 188);
        addToDesktop (0);
        setVisible (true);
        onScale = [this] (float s)
        {
            // With an empty slot there is no dialog to rescale, so a scale change before the first
            // showSettings does nothing here.
            if (settingsWindow != nullptr)
                KX_SettingsContent::rescale (*settingsWindow, s * hostScale);
        };
    }
    ~EditorStandIn() override
    {
        // The dialog is destroyed first, while the editor window it was shown for is still on the
        // desktop.
        settingsWindow.reset();
        removeFromDesktop();
    }

    void showSettings()
    {
        KX_SettingsContent::Context context;
        context.editor = this;
        context.processor = &processor;
        context.editorLookAndFeel = &lookAndFeel;
        context.uiScale = uiScale;
        context.hostScale = hostScale;
        // The slot is passed by reference, so showSettings decides whether to replace or reuse the
        // window held in settingsWindow.
        KX_SettingsContent::showSettings (
            settingsWindow, context, this,
            [this]
            {
                dialogOpen = true;
                buttonValue = 1.0f;
            },
            [this]
            {
                dialogOpen = false;
                buttonValue = 0.0f;
            });
    }

    // Precondition: a window must be in the slot and its content must be a KX_SettingsOverlay,
    // because the dynamic_cast result is dereferenced without a check.
    KX_SettingsOverlay& frame() { return *dynamic_cast<KX_SettingsOverlay*> (settingsWindow->getContentComponent()); }
    juce::StringArray sectionNames()
    {
        juce::StringArray names;
        for (const auto& s : frame().getSections())
            names.add (s.name);
        return names;
    }
    // Returns the first item's component of the first section with this name that has at least one
    // item, cast to Body. It returns nullptr when the section is missing or empty, or when its
    // first component is some other type.
    template <typename Body> Body* body (const juce::String& section)
    {
        for (auto& s : frame().getSections())
            if (s.name == section && ! s.items.empty())
                return dynamic_cast<Body*> (s.items[0].component.get());
        return nullptr;
    }

    QuillonAudioProcessor& processor;
    KX_LookAndFeel lookAndFeel;
    float hostScale = 1.0f;
    std::unique_ptr<KX_DialogWindow> settingsWindow;
    bool dialogOpen = false;
    float buttonValue = 0.0f;
};

// The section order without the AAX wrapper. Under AAX, "AAX Maintenance" is inserted after
// Processing, which is why the AAX tests address it as section 3.
const juce::StringArray sevenSections{"Sliders", "Drawing", "Processing", "Local Data", "Updates", "Help", "About"};

class SettingsDialogTest : public ProcessorTest
{
};
} // namespace

TEST_F (SettingsDialogTest, OpensAtEachScaleWithItsSizesAndSections)
{
    // One row per scale. The expected sizes are 460 by 360 and a 240-pixel Sliders item, each
    // times S. For example, S = 1.25 gives 575, 450 and 300.
    struct Row
    {
        float ui, host;
        int width, height, slidersHeight;
    };
    for (const auto& row : {Row{1.0f, 1.0f, 460, 360, 240}, Row{1.25f, 1.0f, 575, 450, 300},
                            Row{1.5f, 1.0f, 690, 540, 360}, Row{2.0f, 1.0f, 920, 720, 480}})
    {
        // A fresh editor per row, so each opening starts with an empty window slot.
        EditorStandIn editor (*processor);
        editor.uiScale = row.ui;
        editor.hostScale = row.host;
        editor.showSettings();
        auto& window = *editor.settingsWindow;
        const float S = row.ui * row.host;
        EXPECT_EQ (window.getName(), "Settings");
        EXPECT_EQ (editor.frame().getBounds().getWidth(), row.width) << S;
        EXPECT_EQ (editor.frame().getHeight(), row.height) << S;
        // The title bar height is 26 times S, truncated. At S = 1.25 that is (int) 32.5, so 32.
        EXPECT_EQ (window.getTitleBarHeight(), (int) (26 * S));
        EXPECT_EQ (editor.sectionNames(), sevenSections);
        EXPECT_EQ (editor.frame().getSelectedSection(), 0);
        EXPECT_EQ (editor.frame().getSections()[0].items[0].height, row.slidersHeight);
        // The list column is 120*S wide, followed by a one-pixel divider and a padding of 12*S on
        // each side of the viewport. At S = 1.25: list 150, P 15, viewport x 166 and width 575 -
        // 150 - 1 - 30 = 394.
        const int list = (int) (120 * S), P = (int) (12 * S);
        EXPECT_EQ (editor.frame().getViewport().getX(), list + 1 + P);
        EXPECT_EQ (editor.frame().getViewport().getWidth(), row.width - list - 1 - 2 * P);
        EXPECT_TRUE (editor.dialogOpen);
        EXPECT_EQ (editor.buttonValue, 1.0f);
        EXPECT_TRUE (window.isVisible());
        // The editor's look-and-feel keeps the two factors apart: its scale is the UI factor
        // alone, and the host factor is stored separately.
        EXPECT_FLOAT_EQ (editor.lookAndFeel.getScale(), row.ui);
        EXPECT_FLOAT_EQ (editor.lookAndFeel.hostScale, row.host);
    }
}

TEST_F (SettingsDialogTest, AHostFactorMultipliesIntoTheFrame)
{
    // Built without a window: the test display is smaller than this dialog.
    KX_LookAndFeel lf;
    KX_SettingsContent::Context context;
    context.processor = processor.get();
    context.editorLookAndFeel = &lf;
    context.uiScale = 1.5f;
    context.hostScale = 2.0f;
    // createFrame multiplies the two factors: S = 1.5 * 2 = 3. That gives 460*3 = 1380 by 360*3 =
    // 1080 and a settings look-and-feel scale of 3.
    auto frame = KX_SettingsContent::createFrame (context);
    EXPECT_EQ (frame->getWidth(), 1380);
    EXPECT_EQ (frame->getHeight(), 1080);
    EXPECT_FLOAT_EQ (frame->settingsLookAndFeel.scale, 3.0f);
    // Even without a window, the editor's look-and-feel passed in the Context receives the host
    // factor.
    EXPECT_FLOAT_EQ (lf.hostScale, 2.0f);
}

TEST_F (SettingsDialogTest, ReopeningLeavesOneWindowAndClosingClearsTheSwitch)
{
    EditorStandIn editor (*processor);
    editor.showSettings();
    // A SafePointer becomes null when its component is deleted, which lets the test see whether
    // the first window survived the second showSettings.
    juce::Component::SafePointer<juce::Component> first (editor.settingsWindow.get());
    editor.showSettings();
    EXPECT_EQ (first, nullptr) << "the first window is deleted before the second is made";
    int dialogs = 0;
    // Counts every KX_DialogWindow on the desktop, not only the one in the slot, so a leftover
    // first window would show up as a second dialog.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (dynamic_cast<KX_DialogWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
            ++dialogs;
    EXPECT_EQ (dialogs, 1);

    // The close button runs the close callback, which clears the switch and the button value, but
    // the window object is kept.
    editor.settingsWindow->closeButtonPressed();
    EXPECT_FALSE (editor.dialogOpen);
    EXPECT_EQ (editor.buttonValue, 0.0f);
    EXPECT_NE (editor.settingsWindow, nullptr) << "the hidden window stays in its slot";

    // Showing again after a close makes the window visible and runs the open callback again.
    editor.showSettings();
    EXPECT_TRUE (editor.settingsWindow->isVisible());
    EXPECT_TRUE (editor.dialogOpen);

    // The editor window going away closes the dialog the normal way.
    editor.setVisible (false);
    // The close that follows the editor being hidden arrives through the message loop, so the test
    // pumps messages until the switch drops. ASSERT stops the test if that never happens.
    ASSERT_TRUE (pumpUntil ([&] { return ! editor.dialogOpen; }));
    EXPECT_EQ (editor.buttonValue, 0.0f);
}

TEST_F (SettingsDialogTest, ClickingAScaleRescalesTheOpenDialog)
{
    EditorStandIn editor (*processor);
    editor.showSettings();
    auto* drawing = editor.body<KX_DrawingSectionBody> ("Drawing");
    ASSERT_NE (drawing, nullptr);
    // Recorded at scale 1 so it can be compared after the rescale.
    const int titleBar = editor.settingsWindow->getTitleBarHeight();

    // The third scale button, index 2, gives 1.5. The frame becomes 460*1.5 by 360*1.5 = 690 by
    // 540, and only that button stays toggled on.
    clickAndWait (drawing->getScaleButton (2));
    EXPECT_EQ (editor.scaleCalls, std::vector<float> ({1.0f, 1.5f}));
    EXPECT_EQ (editor.frame().getWidth(), 690);
    EXPECT_EQ (editor.frame().getHeight(), 540);
    EXPECT_TRUE (drawing->getScaleButton (2).getToggleState());
    EXPECT_FALSE (drawing->getScaleButton (0).getToggleState());
    EXPECT_EQ (editor.settingsWindow->getTitleBarHeight(), titleBar) << "the title bar keeps its height";
    const auto border = editor.settingsWindow->getBorderThickness();
    // The window's inner height is the unscaled title bar plus the new frame height. This checks
    // that the window grows with its content.
    EXPECT_EQ (editor.settingsWindow->getHeight() - border.getTopAndBottom(), titleBar + 540);
    EXPECT_FLOAT_EQ (editor.frame().settingsLookAndFeel.scale, 1.5f);
    // A rescale changes the look-and-feel scale, but the stored item heights are not recomputed;
    // 240 is the Sliders height added at scale 1.
    EXPECT_EQ (editor.frame().getSections()[0].items[0].height, 240) << "items keep the heights they were added with";
}

TEST_F (SettingsDialogTest, SectionsShowTheProcessorAndTheTheme)
{
    // The Processing info text ends with the rate given here, so the processor is prepared before
    // the dialog is built.
    processor->prepareToPlay (48000.0, 512);
    EditorStandIn editor (*processor);
    editor.showSettings();
    auto* processing = editor.body<KX_ProcessingSectionBody> ("Processing");
    ASSERT_NE (processing, nullptr);
    EXPECT_TRUE (processing->getInfo().getText().startsWith ("Plugin Latency: " +
                                                             juce::String (processor->getLatencySamples())));
    EXPECT_TRUE (processing->getInfo().getText().endsWith ("48000 Hz"));
    EXPECT_EQ (processing->getTheme().accent, juce::Colour (0xffffcc00u));
    EXPECT_EQ (processing->getTheme().panel, juce::Colour (0xff1f1d20u).brighter (0.1f));

    auto* about = editor.body<KX_AboutSectionBody> ("About");
    ASSERT_NE (about, nullptr);
    // The About item is added with its body's own height, so the stored item height and the
    // component height agree.
    EXPECT_EQ (editor.frame().getSections().back().items[0].height, about->getHeight());
    EXPECT_TRUE (about->getInfoText().contains ("**Format:")) << "the test processor has no wrapper";
    EXPECT_TRUE (about->hasLogo()) << "the embedded brand logo";
}

TEST_F (SettingsDialogTest, AaxMaintenanceUnderTheAaxWrapper)
{
    // setTypeOfNextNewPlugin only affects the processor built next, so the old one is dropped and
    // a new one is made. The type is reset to Undefined right after, so processors made later
    // start without the AAX wrapper.
    processor.reset();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    processor = std::make_unique<OrvelProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_AAX);
    // The word is stored before the dialog opens, so the toggle reads it when it is built. "yes"
    // is one of the words read as on.
    processor->getUberParamManager().setConfigValue ("on_load", "AAX_useLegacyPluginID", "yes");

    EditorStandIn editor (*processor);
    editor.showSettings();
    EXPECT_EQ (editor.sectionNames(), juce::StringArray ({"Sliders", "Drawing", "Processing", "AAX Maintenance",
                                                          "Local Data", "Updates", "Help", "About"}));
    // Index 3 is the AAX Maintenance section in the order checked above. It holds a heading, a
    // paragraph and two toggles.
    auto& items = editor.frame().getSections()[3].items;
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].kind, KX_SettingsOverlay::heading);
    EXPECT_EQ (items[0].text, "AAX Compatibility");
    EXPECT_EQ (items[1].kind, KX_SettingsOverlay::paragraph);
    EXPECT_EQ (items[1].height, 42);
    EXPECT_EQ (items[2].toggle->getButtonText(), "Force AAX stepped legacy behavior");
    EXPECT_FALSE (items[2].toggle->getToggleState());
    EXPECT_EQ (items[3].toggle->getButtonText(), "Use AAX legacy plugin ID");
    EXPECT_TRUE (items[3].toggle->getToggleState()) << "\"yes\" reads as on";

    clickAndWait (*items[2].toggle);
    // Each click flips its toggle and writes the new state as "1" or "0" to the product
    // configuration on disk. The stepped toggle goes from off to "1", and the legacy-ID toggle
    // from on to "0".
    EXPECT_EQ (productConfOnDisk ("on_load", "AAX_stepped_force_old_behavior"), "1");
    clickAndWait (*items[3].toggle);
    EXPECT_EQ (productConfOnDisk ("on_load", "AAX_useLegacyPluginID"), "0");

    auto* about = editor.body<KX_AboutSectionBody> ("About");
    EXPECT_TRUE (about->getInfoText().contains ("**Format: AAX**"));
}

TEST_F (SettingsDialogTest, AChangeThatCannotBeSavedIsToldOnceWithTheReason)
{
    processor.reset();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    processor = std::make_unique<OrvelProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EditorStandIn editor (*processor);
    editor.showSettings();
    auto* sliders = editor.body<KX_SlidersSectionBody> ("Sliders");
    auto* processing = editor.body<KX_ProcessingSectionBody> ("Processing");
    auto* updates = editor.body<KX_UpdatesSectionBody> ("Updates");
    ASSERT_TRUE (sliders != nullptr && processing != nullptr && updates != nullptr);
    // The AAX toggles are items of the frame, not of a section body, so their alerts are expected
    // to be owned by the frame itself.
    auto& aax = editor.frame().getSections()[3].items;
    ASSERT_EQ (aax.size(), 4u);

    // Each case names a change, the action that makes it through the UI, and the component its
    // alert must be attached to.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        juce::Component* owner;
    };
    const Case cases[] = {
        {"drag mode", [&] { clickAndWait (sliders->getLinearButton()); }, sliders},
        {"drag mode back", [&] { clickAndWait (sliders->getVelocityButton()); }, sliders},
        {"sensitivity, dragged", [&] { dragUp (sliders->getSensitivitySlider()); }, sliders},
        {"swap of the mouse buttons", [&] { clickAndWait (sliders->getSwapButton()); }, sliders},
        {"highest quality", [&] { clickAndWait (processing->getHighestQualityToggle()); }, processing},
        {"AAX step mode", [&] { clickAndWait (*aax[2].toggle); }, &editor.frame()},
        {"AAX plug-in ID", [&] { clickAndWait (*aax[3].toggle); }, &editor.frame()},
        {"daily update lookups", [&] { clickAndWait (updates->getLookupToggle()); }, updates},
    };
    // Every change is tried once with a full disk and once with room. The alerts are cleared
    // before each run, so expectSettingAlerts sees only that change's alerts.
    for (const bool full : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (full ? ", disk full" : ", with room"));
            editor.alerts.clear();
            withDisk (full, c.change);
            expectSettingAlerts (full, editor.alerts, c.owner);
        }
}

// Each step of a drag of the sensitivity goes to the editor's sliders at once; the shared settings
// are written once, when the drag ends: a writer that waits for the settings lock at every step
// would hold the drag up.
TEST_F (SettingsDialogTest, ADragOfTheSensitivityWritesTheSharedSettingsOnceWhenItEnds)
{
    EditorStandIn editor (*processor);
    editor.showSettings();
    auto* sliders = editor.body<KX_SlidersSectionBody> ("Sliders");
    ASSERT_NE (sliders, nullptr);
    // Counts replacements of global.conf from this point on, so writes made while the dialog
    // opened are not included.
    FileReplacements writes (settingsFolder().getChildFile ("global.conf"));
    dragUp (sliders->getSensitivitySlider());

    // The drag moved the sensitivity off 100. The final value is then compared with what the
    // editor received and with what was written to disk.
    const int value = (int) sliders->getSensitivitySlider().getValue();
    EXPECT_NE (value, 100);
    EXPECT_GT (editor.sliderModes.size(), 1u) << "every step applied";
    // Every drag step reaches the editor, and the last recorded entry carries the final value at
    // index 1.
    EXPECT_EQ (editor.sliderModes.back()[1], value);
    // A single write for the whole drag: the file is written when the drag ends, not at each step.
    EXPECT_EQ (writes.count(), 1);
    EXPECT_EQ (globalConfOnDisk ("mouseSensitivity"), juce::String (value));
}

// The shared settings file on a failing disk: it is kept, and the user is told why the change is
// not saved.
TEST_F (SettingsDialogTest, AChangeIntoASettingsFileThatCannotBeReadIsToldWithTheReason)
{
    EditorStandIn editor (*processor);
    editor.showSettings();
    auto* sliders = editor.body<KX_SlidersSectionBody> ("Sliders");
    ASSERT_NE (sliders, nullptr);
    const auto file = settingsFolder().getChildFile ("global.conf");
    juce::MemoryBlock before;
    // The file's bytes before the change, compared afterwards to show it was left untouched.
    ASSERT_TRUE (file.loadFileAsData (before));
    {
        // Reads of the file fail with EIO only inside this block. "Input/output error" in the
        // expected message is the system text for EIO.
        ReadFailure failing (file, EIO);
        clickAndWait (sliders->getLinearButton());
    }
    ASSERT_EQ (editor.alerts.size(), 1u);
    EXPECT_EQ (editor.alerts[0].title, "Setting not saved");
    EXPECT_EQ (editor.alerts[0].message, "The setting could not be saved: The file \"" + file.getFullPathName() +
                                             "\" cannot be read (Input/output error), so it was kept as it is.");
    // The alert is attached to the Sliders body, whose button made the change.
    EXPECT_EQ (editor.alerts[0].owner, sliders);
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, before);
}
