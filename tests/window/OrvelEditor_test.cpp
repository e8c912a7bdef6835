// Orvel's editor on a real processor, in a real window: layout, toolbar buttons, the oversampling,
// Delta, theme and right-click menus used through simulated clicks and keys, the shared theme,
// the screenshot, and closing with a menu open.

#include "OpenOrvelEditor.h"
#include "SaveAlerts.h"
#include "editor/Themes.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace orvel::test;

namespace
{
/** A processor made as the host makes it, and its editor opened in a desktop window. */
struct HostedInstance : OpenOrvelEditor
{
    /** Closes the editor, stores a setting and opens a new editor, which reads it. */
    void reopenWith (const juce::String& section, const juce::String& key, const juce::String& value)
    {
        // The setting is written only while no editor exists, so the reopened editor meets it
        // while it starts up instead of an open editor reacting to a change.
        close();
        store().setConfigValue (section, key, value);
        open();
    }

    /** A change as the host makes it. */
    void setFromHost (int index, double logical)
    {
        // The logical value is turned into the 0..1 form the host uses, then the message loop runs
        // briefly so queued notifications reach the editor before the caller checks.
        processor->getParameters()[index]->setValueNotifyingHost (parameter (index).logicalToNormalized (logical));
        runMessageLoopFor (30);
    }
};

/** Counts what reaches the host: values and gesture ends per parameter. */
struct HostListener : juce::AudioProcessorListener
{
    // Each change is appended in order with its parameter index, so a test can check the most
    // recent entry with values.back().
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        values.push_back ({index, value});
    }
    // Required by the listener interface; processor-wide changes are not counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Every gesture end is recorded, so one click is expected to leave exactly one entry here.
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    std::vector<std::pair<int, float>> values;
    std::vector<int> ends;
};

// Adds 0.5 and floors, so halves round up. For example 22 * 1.25 = 27.5 gives 28 and 24 * 1.25 =
// 30.0 stays 30; the layout test builds its expected pixel sizes with this.
int roundUp (float x)
{
    return (int) std::floor (x + 0.5f);
}
} // namespace

//==============================================================================
TEST (OrvelEditorHost, EveryEditorRequestMakesANewEditorOnThisProcessor)
{
    // Made through the module's entry point, as a host does, unlike the bare processor further
    // down.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_TRUE (processor->hasEditor());
    // Two requests on one processor must give two separate editors, both of the product's own type
    // and both tied to that processor.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor->createEditor());
    ASSERT_NE (dynamic_cast<OrvelEditor*> (first.get()), nullptr);
    ASSERT_NE (dynamic_cast<OrvelEditor*> (second.get()), nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getAudioProcessor(), processor.get());
    // Both editors are destroyed before the second part begins, so the check on the bare processor
    // runs with no editor of this test alive.
    second.reset();
    first.reset();

    OrvelProcessor bare; // made without the module's entry point: no window to offer
    EXPECT_FALSE (bare.hasEditor());
    EXPECT_EQ (bare.createEditor(), nullptr);
}

// A window shows before the editor's first ticks have run (on a loaded machine, or in a host
// whose loop is busy, for seconds): the start-up curtain still covers it, and what the user
// points at and clicks then must reach the controls beneath.
TEST (OrvelEditorHost, TheStartUpCurtainPassesHoverAndClicksToTheControlsBeneath)
{
    usePrivateDisplay();
    FreshSettingsFolder settings;
    // Opened by hand rather than through HostedInstance, so that no message has run before the
    // checks below.
    std::unique_ptr<OrvelProcessor> processor (dynamic_cast<OrvelProcessor*> (createPluginFilter()));
    std::unique_ptr<OrvelEditor> editor (dynamic_cast<OrvelEditor*> (processor->createEditorIfNeeded()));
    editor->addToDesktop (0);
    editor->setVisible (true);
    // A peer exists only once the component is on the desktop, and the simulated mouse events are
    // delivered through it.
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // No message has run yet, so no tick either.
    ASSERT_LT (editor->getTickCount(), 4) << "the curtain is gone already";

    auto& tilt = editor->getMainPanel().tilt;
    auto& knob = *tilt.getSliders().front().slider;
    // The knob's centre is moved into the editor's coordinates. The editor is the top-level
    // component, so these are also the peer's coordinates.
    const auto overTilt = editor->getLocalPoint (&knob, knob.getLocalBounds().getCentre()).toFloat();
    // Empty modifiers make this a plain move with no button held, which is enough to test hover.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, overTilt, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    EXPECT_TRUE (tilt.isMouseOver()) << "the pointer over the Tilt knob did not reach it";

    auto& gear = editor->getSettingsIconButton();
    // Checked again before the click, so the click is known to land while the curtain is still up.
    ASSERT_LT (editor->getTickCount(), 4);
    clickOn (gear);
    EXPECT_NE (editor->getSettingsWindow(), nullptr) << "the gear's click did not open the settings";

    // The editor is destroyed first, then messages run so that anything it queued is delivered
    // before the processor goes.
    editor.reset();
    runMessageLoopFor (30);
}

TEST (OrvelEditorHost, OpeningSetsTheRefreshRateTo60)
{
    HostedInstance instance;
    // 25 is stored before the new editor opens; the editor is expected to overwrite it in the
    // config and to run at 60 itself.
    instance.reopenWith ("refreshRate", "fps", "25");
    EXPECT_EQ (instance.config ("refreshRate", "fps"), "60");
    EXPECT_EQ (instance.editor->getRefreshRate(), 60u);
}

// A shared settings file that cannot be read is kept as it is, so nothing can be saved into it:
// the user is told once per process, after the message already showing.
TEST (OrvelEditorHost, AnUnreadableSharedSettingsFileIsReportedOnce)
{
    using orvel::host::HostedEditor;
    HostedInstance instance;
    auto& editor = *instance.editor;
    auto& shared = instance.processor->getGlobalParams();
    // A banner that is already up before the file is damaged, to check that the warning waits its
    // turn.
    editor.showBanner (juce::Colours::yellowgreen, "An earlier message.", {}, true, 0);
    auto* earlier = editor.getBanner();
    ASSERT_NE (earlier, nullptr);

    const juce::File file (ParamList::getConfigFileFullPath ("global.conf"));
    // A truncated XML text that cannot be parsed as settings.
    const juce::String damaged = "<Quillon><sliderMode>linear</sliderMode><mouseSensitivity>4";
    ASSERT_TRUE (file.replaceWithText (damaged));
    // The time is set ahead so the file's modification time differs from the one the editor saw
    // last, even if both writes fall within the same second.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5.0));
    runMessageLoopFor (1500); // the editor looks at the file once a second
    EXPECT_EQ (editor.getBanner(), earlier) << "the earlier message stays until it is closed";

    // Closing the earlier banner is what lets the waiting warning appear.
    clickOn (earlier->getCloseButton());
    const auto warning = "Settings cannot be saved: " + file.getFullPathName() +
                         " cannot be read. Repair it, fix its access rights or remove it.";
    // Waits, up to the helper's limit, for the warning with the file's full path to become the
    // banner's text.
    ASSERT_TRUE (HostedEditor::pumpUntil (
        [&] { return editor.getBanner() != nullptr && editor.getBanner()->getText() == warning; }));

    // Saving must fail and leave the damaged text byte for byte as it was.
    EXPECT_FALSE (shared.saveConfig());
    EXPECT_EQ (file.loadFileAsString(), damaged);

    // An editor closed with the warning still up leaves it unseen, for the next one.
    instance.close();
    // The warning was never closed in the first editor, so the reopened one must show it again.
    instance.open();
    auto& reopened = *instance.editor;
    ASSERT_TRUE (HostedEditor::pumpUntil (
        [&] { return reopened.getBanner() != nullptr && reopened.getBanner()->getText() == warning; }));

    // Closed, it stays away: in this editor, in a reopened one and in another instance.
    clickOn (reopened.getBanner()->getCloseButton());
    // Once the user closes it, the banner disappears. After that neither a reopened editor nor a
    // fresh instance may show it again.
    ASSERT_TRUE (HostedEditor::pumpUntil ([&] { return reopened.getBanner() == nullptr; }));
    instance.close();
    instance.open();
    HostedInstance other;
    runMessageLoopFor (300);
    EXPECT_EQ (instance.editor->getBanner(), nullptr);
    EXPECT_EQ (other.editor->getBanner(), nullptr);
}

//==============================================================================
struct ScaleCase
{
    // Editor width, editor height and toolbar height expected at this scale. The main panel fills
    // the rest below the toolbar.
    float scale;
    int width, height, toolbar;
};

class OrvelEditorLayout : public testing::TestWithParam<ScaleCase>
{
};

TEST_P (OrvelEditorLayout, WindowPanelAndToolbarButtonsFollowTheScale)
{
    // Each instantiation below feeds one ScaleCase.
    const auto c = GetParam();
    HostedInstance instance;
    auto& editor = *instance.editor;
    // The scale is set directly, and the message loop runs briefly so the resize and layout
    // settle.
    editor.setScale (c.scale);
    runMessageLoopFor (20);

    EXPECT_EQ (editor.getWidth(), c.width);
    EXPECT_EQ (editor.getHeight(), c.height);
    // The main panel starts right under the toolbar and takes the remaining height, e.g. at 1.0: y
    // 28, height 188 - 28 = 160.
    EXPECT_EQ (editor.getMainPanel().getBounds(), juce::Rectangle<int> (0, c.toolbar, c.width, c.height - c.toolbar));

    const float s = c.scale;
    // At 1.25: w = 30, h = 27.5 → 28, y = 3.75 → 4, step = 31.25 → 31. The same roundUp is used
    // for every expected size.
    const int w = roundUp (24 * s), h = roundUp (22 * s), y = roundUp (3 * s), step = roundUp (25 * s);
    const auto help = editor.getHelpIconButton().getBounds();
    // Only the help button's width, height and top are fixed here. Its x is checked against the
    // settings button next.
    EXPECT_EQ (help, juce::Rectangle<int> (help.getX(), y, w, h));
    // The settings button at the right edge, then help, then the four product buttons leftwards.
    const int g = roundUp (1 * s);
    // At 1.0: 853 - 3 - 2 * (24 + 1) = 800. The right margin equals the top margin y, and each
    // button takes w + g.
    EXPECT_EQ (editor.getSettingsIconButton().getBounds(), juce::Rectangle<int> (c.width - y - 2 * (w + g), y, w, h));
    EXPECT_EQ (help.getX(), editor.getSettingsIconButton().getX() - w - g);

    KX_Button* leftwards[] = {&editor.getThemeButton(), &editor.getOversamplingButton(), &editor.getDeltaButton(),
                              &editor.getSidechainButton()};
    // Each product button starts step pixels left of the one before it, beginning from help's x.
    int x = help.getX();
    for (auto* b : leftwards)
    {
        x -= step;
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (x, y, w, h)) << b->helpTitle;
        EXPECT_TRUE (b->isVisible());
    }
    // The scale is stored as a shared setting, so it is put back to 100 % for the tests that
    // follow.
    editor.setScale (1.0f);
}

// Sizes are 853 x 188 times the scale, rounded to the nearest pixel, e.g. 853 * 1.5 = 1279.5 →
// 1280 and 188 * 1.25 = 235. The toolbar is 28 times the scale.
INSTANTIATE_TEST_SUITE_P (Scales, OrvelEditorLayout,
                          testing::Values (ScaleCase{1.0f, 853, 188, 28}, ScaleCase{1.25f, 1066, 235, 35},
                                           ScaleCase{1.5f, 1280, 282, 42}, ScaleCase{2.0f, 1706, 376, 56}));

//==============================================================================
TEST (OrvelEditorScale, AStored200OpensAt150UntilAScaleIsPickedAndEveryPickIsStoredAndFollowed)
{
    // The editor's size at 150 % and at 200 %, taken from the layout cases.
    const auto at150 = juce::Rectangle<int> (1280, 282), at200 = juce::Rectangle<int> (1706, 376);
    // An editor open at 200 %, picked there and stored.
    HostedInstance other;
    other.editor->setTopLeftPosition (0, 400);
    // A pick through setScale writes the setting as text with two decimals.
    other.editor->setScale (2.0f);
    ASSERT_EQ (other.config ("ui_scale", "scale"), "2.00");

    // A new instance's first editor, past its first ticks, opens at 150 % and leaves 2.00 stored.
    HostedInstance instance;
    auto sizeOf = [] (const HostedInstance& i) { return i.editor->getLocalBounds(); };
    // A newly opened editor is held at 150 % even though "2.00" is stored, and it does not
    // overwrite the stored value.
    EXPECT_EQ (sizeOf (instance), at150);
    EXPECT_FLOAT_EQ (instance.editor->getUiScale(), 1.5f);
    EXPECT_EQ (instance.config ("ui_scale", "scale"), "2.00");

    // Writes of other settings raise the configuration's revision; the stored scale is unchanged.
    instance.store().setConfigValue ("last_update_check", "last_popup_time", "1");
    other.store().setConfigValue ("sliderIncrement", "mode", "0");
    // Called directly so that one tick surely reads the raised revision before the sizes are
    // checked.
    instance.editor->timerCallback();
    runMessageLoopFor (100);
    EXPECT_EQ (sizeOf (instance), at150);
    EXPECT_EQ (sizeOf (other), at200);

    // Reopened on the same instance: 150 % again.
    instance.close();
    instance.open();
    EXPECT_EQ (sizeOf (instance), at150);
    EXPECT_EQ (instance.config ("ui_scale", "scale"), "2.00");
    // Waits until both editors show the given size, as each follows the shared setting on its own
    // tick.
    const auto followedBoth = [&] (juce::Rectangle<int> size)
    { return runMessageLoopUntil ([&] { return sizeOf (instance) == size && sizeOf (other) == size; }); };

    // Both clamped at 150 % with 2.00 stored: 200 % picked in one leaves the stored text as it
    // is, and the other follows all the same.
    other.close();
    // Reopened with the same position as before, so the two windows do not overlap; the fresh
    // editor is held at 150 % too.
    other.open (juce::Point<int> (0, 400));
    ASSERT_EQ (sizeOf (other), at150);
    // A right click on the toolbar's top row opens the editor's context menu.
    clickAt (*instance.editor, {instance.editor->getWidth() / 2, 1}, true);
    ASSERT_TRUE (waitForMenu());
    auto entries = menuEntries();
    ASSERT_GE (entries.size(), 7u);
    EXPECT_EQ (entries[6].text, "200%");
    // Picks count from 1 over selectable entries, skipping the separator and the scale heading. So
    // item 5 is 200 %, although it sits at entries[6].
    ASSERT_TRUE (pickFromMenu (5)); // Shortcuts, 100 %, 125 %, 150 %, 200 %
    // The stored text was already "2.00", so it stays the same. Even so, both editors must leave
    // 150 % for 200 %.
    EXPECT_EQ (instance.config ("ui_scale", "scale"), "2.00");
    EXPECT_TRUE (followedBoth (at200));

    // 150 % picked in the menu while 150 % is shown is the user's choice: stored, and the
    // editor at 200 % follows on its next tick.
    instance.close();
    instance.open();
    ASSERT_EQ (sizeOf (instance), at150);
    ASSERT_EQ (sizeOf (other), at200);
    clickAt (*instance.editor, {instance.editor->getWidth() / 2, 1}, true);
    ASSERT_TRUE (waitForMenu());
    entries = menuEntries();
    ASSERT_GE (entries.size(), 7u);
    // The ticked 150 % entry reflects the held size, not the stored 2.00.
    EXPECT_EQ (entries[5].text, "150%");
    EXPECT_TRUE (entries[5].ticked);
    ASSERT_TRUE (pickFromMenu (4)); // Shortcuts, 100 %, 125 %, 150 %
    // The pick is stored even though it matches what is shown, and the editor at 200 % shrinks to
    // follow.
    EXPECT_EQ (instance.config ("ui_scale", "scale"), "1.50");
    EXPECT_TRUE (followedBoth (at150));
    // Puts the shared scale back to 100 % for later tests.
    other.editor->setScale (1.0f);
}

//==============================================================================
TEST (OrvelEditorHelp, ProductButtonsCarryTheirHelpTexts)
{
    HostedInstance instance;
    auto& e = *instance.editor;
    // One row per toolbar button: the help title, the help text and the shortcut id. The shortcut
    // id is empty for buttons without a shortcut.
    struct Row
    {
        KX_Button& button;
        const char* title;
        const char* text;
        const char* shortcut;
    } rows[] = {
        {e.getDeltaButton(), "Delta Mode",
         "When active, outputs only the difference between the original and processed signals, letting you hear "
         "exactly what Orvel adds or removes from your audio.\n\nRight-click for options: **Include Recover** "
         "controls whether the spectral correction is included in the delta signal.",
         "delta"},
        {e.getSidechainButton(), "Sidechain",
         "When active, Orvel uses the sidechain input signal instead of the main input to drive the limiter's "
         "detector. The limiting is still applied to the main input. This allows you to control the high-frequency "
         "limiting of one signal based on the dynamics of another signal.",
         ""},
        {e.getThemeButton(), "Theme",
         "Choose between different visual themes to customize the appearance of the plugin interface.\n\nThe "
         "selected theme is synchronized across all open instances and saved with your preferences.",
         ""},
        {e.getOversamplingButton(), "Oversampling Quality",
         "Controls the internal oversampling factor.\n\n- **Off**: No oversampling\n- **Normal**: 2x at 44.1/48 "
         "kHz\n- **High**: 4x at 44.1/48 kHz, 2x at 88.2/96 kHz\n- **Ultra**: 8x at 44.1/48 kHz, 4x at 88.2/96 "
         "kHz\n\nOrvel's signal processing minimizes aliasing by construction. For most use cases, Off provides "
         "excellent quality.",
         ""},
        {e.getHelpIconButton(), "Help", "Click to toggle the help mode. Hover over any control to see a description.",
         ""},
        {e.getSettingsIconButton(), "Settings", "Open the plugin settings dialog.", ""},
    };
    // The title is streamed on failure so the mismatching button can be identified.
    for (const auto& r : rows)
    {
        EXPECT_EQ (r.button.helpTitle, juce::String (r.title));
        EXPECT_EQ (r.button.helpText, juce::String (r.text)) << r.title;
        EXPECT_EQ (r.button.shortcutId1, juce::String (r.shortcut)) << r.title;
    }
}

//==============================================================================
TEST (OrvelEditorToolbar, FreshEditorShowsTheParameterValues)
{
    HostedInstance instance;
    std::vector<int> sliderParameters;
    // The slider parameters are collected while an editor exists, because the panel is the only
    // source of them here.
    for (auto* slider : instance.editor->getMainPanel().getSliders())
        sliderParameters.push_back (slider->getParamIndex());
    instance.close();

    // Moved while no editor was open.
    instance.setFromHost (KXP.delta, 1.0);
    instance.setFromHost (KXP.sidechain, 1.0);
    for (const int index : sliderParameters)
        instance.processor->getParameters()[index]->setValueNotifyingHost (0.3f);
    runMessageLoopFor (30);
    instance.open();

    // The count of parameters the editor's UI state watches.
    EXPECT_EQ (instance.editor->getUIState().getWatchedIndices().size(), 14);
    EXPECT_EQ (instance.editor->getDeltaButton().getValue(), 1);
    EXPECT_EQ (instance.editor->getSidechainButton().getValue(), 1);
    auto& panel = instance.editor->getMainPanel();
    ASSERT_EQ (panel.getSliders().size(), (int) sliderParameters.size());
    for (auto* slider : panel.getSliders())
    {
        auto& p = instance.parameter (slider->getParamIndex());
        // Slider values are normalized, so the parameter's logical value is converted before
        // comparing, within 1e-4.
        EXPECT_NEAR (slider->getValue(), p.logicalToNormalized (p.getValue()), 1e-4) << p.getName();
        // Guards against a trivial pass: a slider showing the default would match an unmoved
        // parameter.
        EXPECT_NE (p.getValue(), p.getDefaultValue()) << p.getName() << " was moved before the opening";
    }
}

TEST (OrvelEditorToolbar, DeltaAndSidechainButtonsSwitchTheirParametersThroughTheHost)
{
    HostedInstance instance;
    HostListener host;
    // The listener sees exactly what the processor reports to the host.
    instance.processor->addListener (&host);
    auto& editor = *instance.editor;

    // The same steps run first for Sidechain, then for Delta.
    for (auto [button, index] :
         {std::pair{&editor.getSidechainButton(), KXP.sidechain}, std::pair{&editor.getDeltaButton(), KXP.delta}})
    {
        ASSERT_EQ (instance.parameter (index).getValueInt(), 0);
        // Cleared for each button, so the checks below count only its own click.
        host.values.clear();
        host.ends.clear();
        clickOn (*button);
        EXPECT_EQ (instance.parameter (index).getValueInt(), 1) << index;
        ASSERT_FALSE (host.values.empty()) << "the host heard of it";
        EXPECT_EQ (host.values.back().first, index);
        // The host sees the normalized value 1.0 for the switched-on parameter.
        EXPECT_EQ (host.values.back().second, 1.0f);
        EXPECT_EQ (host.ends, std::vector<int>{index}) << "one whole gesture";
        runMessageLoopFor (100); // a few ticks: the button follows the parameter
        EXPECT_EQ (button->getValue(), 1);

        // A second click switches it back off, and the button follows again after a few ticks.
        clickOn (*button);
        EXPECT_EQ (instance.parameter (index).getValueInt(), 0);
        runMessageLoopFor (100);
        EXPECT_EQ (button->getValue(), 0);
    }
    // Removed before the listener, declared later, is destroyed, so the processor holds no pointer
    // to it.
    instance.processor->removeListener (&host);
}

//==============================================================================
TEST (OrvelEditorMenus, OversamplingMenuShowsTheQualitiesAndStoresTheDefault)
{
    HostedInstance instance;
    auto& editor = *instance.editor;
    // Logical 2 is High, the third quality after Off and Normal.
    instance.setFromHost (KXP.oversampling, 2.0);

    clickOn (editor.getOversamplingButton());
    ASSERT_TRUE (waitForMenu());
    EXPECT_EQ (editor.getOversamplingButton().getValue(), 1) << "pressed while the menu is open";
    auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 7u);
    // The menu layout: a heading, four qualities, a separator shown as empty text, and the default
    // entry.
    const char* texts[] = {"Oversampling Quality", "Off", "Normal", "High", "Ultra", "", "Set as Default"};
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ (entries[i].text, juce::String (texts[i])) << i;
    // Only the four quality entries carry ticks; entries[3] is High, the current value 2.
    for (size_t i = 1; i <= 4; ++i)
        EXPECT_EQ (entries[i].ticked, i == 3) << "only High is ticked";

    // Set as Default stores the current quality as a number, "2", and the button is released once
    // the menu closes.
    ASSERT_TRUE (pickFromMenu (5)); // Off, Normal, High, Ultra, Set as Default
    EXPECT_EQ (instance.config ("oversampling", "default"), "2");
    EXPECT_EQ (editor.getOversamplingButton().getValue(), 0);

    clickOn (editor.getOversamplingButton());
    ASSERT_TRUE (waitForMenu());
    entries = menuEntries();
    ASSERT_EQ (entries.size(), 7u);
    // The stored default is marked on its own entry, while the other entries keep their plain
    // names.
    EXPECT_EQ (entries[3].text, "High (default)");
    EXPECT_EQ (entries[2].text, "Normal");

    HostListener host;
    instance.processor->addListener (&host);
    // Picking a quality sets the parameter through the host path, so the host listener receives
    // it.
    ASSERT_TRUE (pickFromMenu (4)); // Ultra
    instance.processor->removeListener (&host);
    EXPECT_EQ (instance.parameter (KXP.oversampling).getValueInt(), 3);
    ASSERT_FALSE (host.values.empty());
    EXPECT_EQ (host.values.back().first, KXP.oversampling);
    EXPECT_EQ (editor.getOversamplingButton().getValue(), 0);

    clickOn (editor.getOversamplingButton());
    ASSERT_TRUE (waitForMenu());
    // -1 dismisses the menu without a pick.
    ASSERT_TRUE (pickFromMenu (-1));
    EXPECT_EQ (editor.getOversamplingButton().getValue(), 0) << "dismissed: the button is released too";
    EXPECT_EQ (instance.parameter (KXP.oversampling).getValueInt(), 3);
}

// Looking at Quality for the menu must not take away a change the signal path has not applied yet.
TEST (OrvelEditorMenus, OversamplingMenuLeavesAPendingQualityChangeForTheProcessor)
{
    HostedInstance instance;
    // An audio block in progress holds the processor lock, so the editor's tick cannot hand the
    // change over either: only the menu could lose it.
    juce::WaitableEvent locked, release;
    // Joined on every way out: an assertion that ends the test early must not end the run.
    std::jthread audio (
        [&]
        {
            // Holding the callback lock stands in for an audio block in progress.
            const juce::ScopedLock block (instance.processor->getCallbackLock());
            locked.signal();
            // Bounded by the helper's wait limit, so the thread ends even if release is never
            // signalled.
            release.wait (waitLimitMs());
        });
    // The parameter change comes only after the lock is surely held.
    locked.wait();
    auto& quality = instance.parameter (KXP.oversampling);
    // The host-side setter leaves a pending change mark that the processor has not consumed yet.
    instance.store().setParameterFromHost (KXP.oversampling, quality.logicalToNormalized (1.0));
    ASSERT_TRUE (quality.isChanged (1));

    clickOn (instance.editor->getOversamplingButton());
    ASSERT_TRUE (waitForMenu());
    // The menu shows the pending value, Normal, rather than the value the signal path still runs
    // with.
    EXPECT_TRUE (menuEntries()[2].ticked) << "Normal, the pending value, is shown";
    ASSERT_TRUE (pickFromMenu (5)); // Set as Default
    // The default stored is the pending quality, 1.
    EXPECT_EQ (instance.config ("oversampling", "default"), "1");
    EXPECT_TRUE (quality.isChanged (1)) << "the processor's change mark survived";
    // Releases the lock only after the checks, so the processor could not have taken the change in
    // between.
    release.signal();
    audio.join();
}

TEST (OrvelEditorMenus, IncludeRecoverTwiceReturnsToTheFirstStateAndIsStored)
{
    HostedInstance instance;
    auto& delta = instance.editor->getDeltaButton();
    // The starting state is read so the two toggles can be checked against it whatever an earlier
    // test left stored.
    const bool first = instance.processor->isDeltaRecoverIncluded();

    // The first pass flips the setting and the second flips it back, so the stored value ends
    // where it began.
    for (const bool expected : {! first, first})
    {
        clickOn (delta, true);
        ASSERT_TRUE (waitForMenu());
        const auto entries = menuEntries();
        ASSERT_EQ (entries.size(), 2u);
        EXPECT_EQ (entries[0].text, "Delta Mode");
        EXPECT_EQ (entries[1].text, "Include Recover");
        // The tick shows the state before this pick, which is the opposite of what the pick
        // produces.
        EXPECT_EQ (entries[1].ticked, ! expected);
        ASSERT_TRUE (pickFromMenu (1));
        EXPECT_EQ (instance.processor->isDeltaRecoverIncluded(), expected);
        EXPECT_EQ (instance.config ("delta", "include_recover"), expected ? "1" : "0");
        // A right click only opens the menu, so the Delta parameter itself must stay off.
        EXPECT_EQ (instance.parameter (KXP.delta).getValueInt(), 0) << "the right click is no Delta switch";
    }

    // The value reaches the signal path when the next block runs.
    instance.processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processor->processBlock (buffer, midi);
    // After two toggles the value is back at the first state: 1.0 if Recover was included,
    // otherwise 0.0.
    EXPECT_EQ (instance.processor->getMasterValue (KXP.delta_include_recover), first ? 1.0f : 0.0f);
    instance.processor->releaseResources();
}

TEST (OrvelEditorMenus, AChoiceThatCannotBeStoredIsToldOnceWithTheReason)
{
    // Each choice must write: a default quality stored by an earlier test would leave nothing to tell.
    FreshSettingsFolder fresh;
    HostedInstance instance;
    auto& editor = *instance.editor;
    std::vector<ProductAlert> alerts;
    // Alerts are collected here instead of being shown, so they can be checked.
    editor.alert = [&alerts] (const ProductAlert& a) { alerts.push_back (a); };
    struct Case
    {
        const char* what;
        std::function<void()> choose;
    };
    // Each case makes one choice that writes a setting through a different path: three menus and
    // the scale handler.
    const Case cases[] = {
        {"a theme",
         [&]
         {
             clickOn (editor.getThemeButton());
             ASSERT_TRUE (waitForMenu());
             ASSERT_TRUE (pickFromMenu (2));
         }},
        {"the default quality",
         [&]
         {
             clickOn (editor.getOversamplingButton());
             ASSERT_TRUE (waitForMenu());
             ASSERT_TRUE (pickFromMenu (5)); // Set as Default
         }},
        {"Include Recover",
         [&]
         {
             clickOn (editor.getDeltaButton(), true);
             ASSERT_TRUE (waitForMenu());
             ASSERT_TRUE (pickFromMenu (1));
         }},
        {"a scale", [&] { QuillonEditor::contextMenuClicked (QuillonEditor::menuScale125, &editor); }},
    };
    // Every choice runs first on a full disk and then with room, and the collected alerts are
    // checked against that disk state each time.
    for (const bool full : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (full ? ", disk full" : ", with room"));
            alerts.clear();
            withDisk (full, c.choose);
            expectSettingAlerts (full, alerts, &editor);
        }
}

// Values stored while an editor opens, ticks and looks up the version were not asked for by the user.
TEST (OrvelEditorMenus, WhatTheUserDidNotAskForIsNotToldWhenItCannotBeStored)
{
    usePrivateDisplay();
    FreshSettingsFolder fresh;
    // A 16 limit for file sizes, kept for as long as the optional holds it. ok reports whether the
    // limit took effect.
    std::optional<FileSizeLimit> limit (16);
    ASSERT_TRUE (limit->ok);
    // A processor alone (a host's scan or a project load) and then its editor, on a disk without room.
    std::unique_ptr<OrvelProcessor> processor (dynamic_cast<OrvelProcessor*> (createPluginFilter()));
    std::vector<ProductAlert> alerts;
    {
        // Made in its own scope so the editor is destroyed before the limit is lifted.
        std::unique_ptr<OrvelEditor> editor (dynamic_cast<OrvelEditor*> (processor->createEditorIfNeeded()));
        editor->alert = [&alerts] (const ProductAlert& a) { alerts.push_back (a); };
        // A local endpoint, so the version lookup stays on this machine.
        editor->getVersionLookup().setEndpoint ("http://127.0.0.1:1");
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Ten ticks are awaited so the writes made while starting and ticking have happened.
        runMessageLoopUntil ([&] { return editor->getTickCount() >= 10; });
        // A version check as the editor makes it; its outcome is not a user's request either.
        editor->checkProductUpdateExists (true);
        runMessageLoopFor (200);
        EXPECT_TRUE (alerts.empty()) << alerts.front().message;
        // Every desktop component is checked, so an alert box shown directly, bypassing the alert
        // hook, is caught too.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)), nullptr)
                << "no alert box was shown either, before the test could see the alerts";
    }
    // Lifted before the processor, declared later, is destroyed, so its writes on destruction fall
    // outside the limit.
    limit.reset();
}

TEST (OrvelEditorMenus, RightClickMenuStartsWithShortcutsAndSavesAScreenshot)
{
    HostedInstance instance;
    auto& editor = *instance.editor;
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    ASSERT_TRUE (desktop.createDirectory());
    // Screenshots left from earlier runs are removed so that exactly one new file can be counted.
    for (const auto& f : desktop.findChildFiles (juce::File::findFiles, false, "Orvel_screenshot_*.png"))
        f.deleteFile();

    // A right click at the top middle of the toolbar opens the context menu.
    clickAt (editor, {editor.getWidth() / 2, 1}, true);
    ASSERT_TRUE (waitForMenu());
    const auto entries = menuEntries();
    ASSERT_GE (entries.size(), 4u);
    EXPECT_EQ (entries[0].text, "Shortcuts...");
    EXPECT_EQ (entries[1].text, "") << "a separator";
    EXPECT_EQ (entries[2].text, "User Interface Scale");
    EXPECT_EQ (entries.back().text, "Save Screenshot to Desktop");

    // Shortcuts, the four scales, instance, copy, paste, share, then the screenshot.
    ASSERT_TRUE (pickFromMenu (10));
    const auto shots = desktop.findChildFiles (juce::File::findFiles, false, "Orvel_screenshot_*.png");
    ASSERT_EQ (shots.size(), 1);
    const auto image = juce::ImageFileFormat::loadFrom (shots[0]);
    // The saved image must have the editor's size in pixels.
    EXPECT_EQ (image.getWidth(), editor.getWidth());
    EXPECT_EQ (image.getHeight(), editor.getHeight());
}

//==============================================================================
TEST (OrvelEditorTheme, EveryThemeEntryReThemesEveryOpenEditorAndIsStored)
{
    HostedInstance one, two;
    // The second editor is moved down so the two windows do not overlap.
    two.editor->setTopLeftPosition (0, 400);
    runMessageLoopFor (30);
    // Every theme name is picked once, in menu order.
    for (int row = 0; row < ThemeMenuItem::themeNames.size(); ++row)
    {
        clickOn (one.editor->getThemeButton());
        ASSERT_TRUE (waitForMenu()) << "row " << row;
        EXPECT_EQ (one.editor->getThemeButton().getValue(), 1);
        const auto entries = menuEntries();
        // The first entry is the heading and each theme's entry is its row plus one.
        ASSERT_EQ (entries.size(), 11u);
        EXPECT_EQ (entries[0].text, "Color Themes");
        EXPECT_EQ (entries[(size_t) row + 1].text, ThemeMenuItem::themeNames[row]);

        ASSERT_TRUE (pickFromMenu (row + 1));
        const auto& name = ThemeMenuItem::themeNames[row];
        // The pick is stored by name, and the button is released when the menu closes.
        EXPECT_EQ (one.config ("theme", "selected"), name);
        EXPECT_EQ (one.editor->getThemeButton().getValue(), 0);
        runMessageLoopFor (30); // the shared value tells the other editor asynchronously
        // Colour 33 of a theme is its background; the menu background is that colour brightened by
        // 0.1.
        const auto background = Themes::createByName (name).getColour (33);
        for (auto* e : {one.editor.get(), two.editor.get()})
        {
            EXPECT_EQ (e->getAssets().backgroundColour, background) << name;
            EXPECT_EQ (e->getMenuLookAndFeel().menuBackground, background.brighter (0.1f)) << name;
        }
    }
}

TEST (OrvelEditorTheme, DismissingTheMenuChangesNothingButTheButton)
{
    HostedInstance instance;
    // Whatever an earlier test left stored is the value to compare against.
    const auto before = instance.config ("theme", "selected");
    clickOn (instance.editor->getThemeButton());
    ASSERT_TRUE (waitForMenu());
    // -1 dismisses the menu, so the only change expected is the released button.
    ASSERT_TRUE (pickFromMenu (-1));
    EXPECT_EQ (instance.config ("theme", "selected"), before);
    EXPECT_EQ (instance.editor->getThemeButton().getValue(), 0);
}

TEST (OrvelEditorTheme, ANewEditorTakesTheStoredThemeAndStoresClassicWhenThereIsNone)
{
    HostedInstance instance;
    // An empty stored name is replaced by Classic when the editor opens.
    instance.reopenWith ("theme", "selected", "");
    EXPECT_EQ (instance.config ("theme", "selected"), "Classic");

    instance.reopenWith ("theme", "selected", "Midnight");
    // The reopened editor takes its background from the stored theme.
    EXPECT_EQ (instance.editor->getAssets().backgroundColour, Themes::createMidnight().getColour (33));
    // Puts Classic back so later tests start from it.
    instance.store().setConfigValue ("theme", "selected", "Classic");
}

// applyThemeFromConfig colours the menus and the icon buttons (checked on drawn pixels).
TEST (OrvelEditorTheme, ThemeColoursTheMenusAndIconButtons)
{
    HostedInstance instance;
    auto& editor = *instance.editor;
    // A lower-case name and an empty name are mapped to Classic, and other names are kept as
    // given.
    for (const auto& [name, expected] : std::vector<std::pair<juce::String, juce::String>>{
             {"Fire & Ice", "Fire & Ice"}, {"classic", "Classic"}, {"", "Classic"}, {"Copper", "Copper"}})
    {
        editor.applyThemeFromConfig (name);
        const auto theme = Themes::createByName (expected);
        // c1 is the background brightened by 0.1 and c2 is c1 brightened by a further 0.15. The
        // menus must use exactly these.
        const auto c1 = theme.getColour (33).brighter (0.1f);
        const auto c2 = c1.brighter (0.15f);
        EXPECT_EQ (editor.getAssets().backgroundColour, theme.getColour (33)) << name;

        // The context menu and the preset menu use the same colours, with white text throughout.
        for (auto* context : {&editor.getContextMenuLookAndFeel(), &editor.getPresetMenuLookAndFeel()})
        {
            EXPECT_EQ (context->findColour (juce::PopupMenu::backgroundColourId), c1) << name;
            EXPECT_EQ (context->findColour (juce::PopupMenu::highlightedBackgroundColourId), c2) << name;
            for (auto id : {juce::PopupMenu::textColourId, juce::PopupMenu::headerTextColourId,
                            juce::PopupMenu::highlightedTextColourId})
                EXPECT_EQ (context->findColour (id), juce::Colours::white) << name;
        }
        // The toolbar's menus share the same background.
        EXPECT_EQ (editor.getToolbarLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), c1) << name;

        // The menu style's background, as drawn.
        juce::Image menu (juce::Image::ARGB, 60, 40, true);
        {
            juce::Graphics g (menu);
            editor.getMenuLookAndFeel().drawPopupMenuBackground (g, 60, 40);
        }
        EXPECT_EQ (menu.getPixelAt (30, 20), c1) << name;
        // Colour 0 of a theme is its accent for the menu style.
        EXPECT_EQ (editor.getMenuLookAndFeel().accentColour, theme.getColour (0)) << name;

        // The help icon: off colour while off, the theme's yellow accent when on.
        auto& help = editor.getHelpIconButton();
        // Colour 29 of a theme is the help icon's on colour; the off colour is a fixed constant
        // and does not change with the theme.
        EXPECT_EQ (help.iconOnColor, theme.getColour (29)) << name;
        EXPECT_EQ (help.iconOffColor, KX::TOOLBAR_OFF) << name;
    }
    // Leaves Classic applied for the tests that follow.
    editor.applyThemeFromConfig ("Classic");
}

//==============================================================================
// Closing the editor while one of its menus is open: the menu goes, its result is dropped.
class OrvelEditorClosing : public testing::TestWithParam<int>
{
};

TEST_P (OrvelEditorClosing, WithAMenuOpenDropsTheMenuSafely)
{
    HostedInstance instance;
    auto& e = *instance.editor;
    // The theme, the Recover setting and the quality are recorded before the menu opens. A dropped
    // menu must leave all three unchanged.
    const auto theme = instance.config ("theme", "selected");
    const bool recover = instance.processor->isDeltaRecoverIncluded();
    const int quality = instance.parameter (KXP.oversampling).getValueInt();
    // Each parameter value opens a different menu: 0 oversampling, 1 theme, 2 Delta's right-click
    // menu, any other value the toolbar's context menu.
    switch (GetParam())
    {
    case 0:
        clickOn (e.getOversamplingButton());
        break;
    case 1:
        clickOn (e.getThemeButton());
        break;
    case 2:
        clickOn (e.getDeltaButton(), true);
        break;
    default:
        clickAt (e, {e.getWidth() / 2, 1}, true);
        break;
    }
    ASSERT_TRUE (waitForMenu());
    auto* menu = openMenu();
    // Two key presses move the highlight onto an entry, so a result would exist if the menu were
    // not dropped.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // The editor closes while its menu is still open, and messages then run so the menu's teardown
    // completes.
    instance.close();
    runMessageLoopFor (300);
    // No menu may remain open after the editor is gone.
    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_EQ (instance.parameter (KXP.oversampling).getValueInt(), quality);
    EXPECT_EQ (instance.config ("theme", "selected"), theme);
    EXPECT_EQ (instance.processor->isDeltaRecoverIncluded(), recover);
}

std::string closingCaseName (const testing::TestParamInfo<int>& info)
{
    // Names the cases in parameter order, so each name matches its branch in the switch above.
    static const char* const names[] = {"Oversampling", "Theme", "Delta", "RightClick"};
    return names[info.param];
}

// Values 0 to 3 cover the four menus, and each case gets its name from closingCaseName.
INSTANTIATE_TEST_SUITE_P (Menus, OrvelEditorClosing, testing::Values (0, 1, 2, 3), closingCaseName);
