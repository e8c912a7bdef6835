// The product's main panel against a real processor: control wiring, gestures, parameter
// following, channel-mode swap, meters fed from audio on another thread, shortcut keys and the
// focus outline, layout at the UI scales, and drawing in two themes.

#include "panel/KX_Orvel_Main_Component.h"

#include "../processor/ProcessorFixture.h"
#include "../processor/Render.h"
#include "AllocationCounter.h"
#include "OverlayTestHelpers.h"
#include "editor/Themes.h"
#include "params/Parameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace orvel::test;

namespace
{
using Bounds = KX_Orvel_Assets::Bounds;

/** The smallest stand-in for the product editor: the panel's ancestor for its right-click. */
struct HostEditor : juce::AudioProcessorEditor
{
    // The 853 by 200 size leaves room for the panel, which the fixture places at y 40 with height
    // 160, so its bottom edge lands exactly on the editor's bottom edge at 200.
    explicit HostEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (853, 200); }
    void paint (juce::Graphics&) override {}
};

// Builds a synthetic event whose event and originating component are both c, with pressure 1, zero
// orientation, rotation and tilt, one click, and the same time for the press and the event. The
// final flag reports a drag whenever pos differs from downPos, so a drag step and a release away
// from the press both count as dragged.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos,
                          juce::ModifierKeys mods)
{
    // The desktop's main mouse source is used for every synthetic event, so the event does not
    // depend on any real input device.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos, now, 1,
                             pos != downPos);
}

// Button and key modifiers are shared by the mouse helpers and by the fixture's modifiers field,
// which the panel reads through its currentModifiers hook.
const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};
const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};

/** Pixel bounds of a design-space rectangle: scaled by s / 2, halves to even. */
juce::Rectangle<int> pixels (juce::Rectangle<float> r, float s)
{
    // At s = 1 the factor is 0.5, so design coordinates are twice the pixel ones. Each edge and
    // size is rounded on its own. For example, a width of 84 at s = 1.25 gives 52.5, which rounds
    // to 52.
    const auto f = s * 0.5f;
    // std::nearbyint follows the current rounding mode, which by default sends exact halves to the
    // even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const auto round = [] (float v) { return (int) std::nearbyint (v); };
    return {round (r.getX() * f), round (r.getY() * f), round (r.getWidth() * f), round (r.getHeight() * f)};
}

/** A wired panel at UI scale 1 in an editor, over a real processor and its poller. The mouse,
    the modifier keys and the keyboard focus are the test's; the panel's timer is stopped and
    ticked by hand. */
struct MainPanel : SettingsFolderTest
{
    // The order matters here. The poller watches every index before the panel gets its references.
    // init runs before the timer check so that check sees what init started. The hooks are
    // replaced only after the panel is inside the editor, and the last poll makes the controls
    // show the processor's starting values.
    MainPanel()
    {
        // Watching indices 0 to KXP.count - 1 lets checkForUpdates report a change to any
        // parameter, not just the ones a test touches.
        for (int i = 0; i < KXP.count; ++i)
            poller.watch (i);
        panel->setEditorRefs (&store(), &processor, &poller);
        panel->init();
        // The timer state is recorded before stopTimer, so WiresTheControlsOfTheTable can still
        // confirm that init started it.
        timerWasStarted = panel->isTimerRunning();
        // With the timer stopped, pump() cannot tick the panel behind a test's back. Meter reads,
        // key state and the focus outline change only when tick() calls timerCallback.
        panel->stopTimer();
        panel->setScale (1.0f);
        panel->setBounds (0, 40, 853, 160);
        // A parent editor is needed for the right-click path, which looks for an editor ancestor,
        // and for the host-scale checks in the layout test.
        editor->addAndMakeVisible (*panel);
        // The hooks read the fixture's fields on each call, so a test moves the pointer, presses
        // modifiers or moves focus by assigning a field and then calling tick().
        panel->pointerInParent = [this] (juce::Component&) { return pointer; };
        panel->currentModifiers = [this] { return modifiers; };
        panel->focusedComponent = [this] { return focused; };
        poll();
    }

    // hostLogs is declared after processor, so it is destroyed first. Each listener is removed
    // here from the parameter it was added to before its unique_ptr frees it.
    ~MainPanel() override
    {
        for (auto& [index, log] : hostLogs)
            processor.getParameters()[index]->removeListener (log.get());
        // The panel goes before the theme reset. When a test has already reset it, this reset of
        // an empty pointer does nothing.
        panel.reset();
        // Each test ends with the Classic theme applied, whichever theme the test switched to.
        assets.applyTheme (Themes::createClassic());
    }

    UberParamManager& store() { return processor.getUberParamManager(); }
    Parameter& param (int index) { return *processor.getParamManager()[index]; }
    double value (int index) { return param (index).getValue(); }
    // The logical value is set on the processor and then polled, so the panel learns of it the way
    // it learns of any host change: through the poller, not through its own controls.
    void setFromHost (int index, double logical)
    {
        setLogical (processor, index, logical);
        poll();
    }
    void poll() { poller.checkForUpdates(); }
    // Calling timerCallback directly is the only way the panel ticks while its timer is stopped.
    void tick() { panel->timerCallback(); }

    /** What the host is told about one parameter from now on. */
    juce::StringArray& hostLog (int index)
    {
        // On first use for an index, operator[] creates an empty pointer. The listener is then
        // attached once and reused by later calls.
        auto& log = hostLogs[index];
        if (log == nullptr)
        {
            log = std::make_unique<HostListener>();
            processor.getParameters()[index]->addListener (log.get());
        }
        // Each call empties the log, so the returned reference holds only the events that follow
        // that call.
        log->events.clear();
        return log->events;
    }

    /** Presses in the middle of a sub-slider, drags up by 20 pixels, releases. */
    static void drag (BetterSlider& s)
    {
        // The press lands in the centre of the sub-slider and the drag ends 20 pixels higher. Drag
        // and release both carry the press position, so the slider sees one continuous gesture.
        const auto start = s.getLocalBounds().getCentre().toFloat();
        const auto end = start - juce::Point<float> (0.0f, 20.0f);
        s.mouseDown (mouseAt (s, start, start, leftButton));
        s.mouseDrag (mouseAt (s, end, start, leftButton));
        s.mouseUp (mouseAt (s, end, start, leftButton));
    }

    void click (KX_Button& b)
    {
        // triggerClick goes through the message queue, so pump runs the queue before poll reports
        // the resulting parameter change back to the panel.
        b.triggerClick();
        pump (20);
        poll();
    }

    // Snapshots the whole panel at scale 1, clipped to its parent as the editor would show it.
    juce::Image render() { return panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f); }

    // The declaration order is relied on: poller and editor are built from processor, so processor
    // has to be initialised first.
    OrvelProcessor processor;
    KX_Orvel_Assets assets;
    KX_UI_State poller{&processor.getUberParamManager()};
    std::unique_ptr<HostEditor> editor = std::make_unique<HostEditor> (processor);
    std::unique_ptr<KX_Orvel_Main_Component> panel = std::make_unique<KX_Orvel_Main_Component> (assets);
    std::map<int, std::unique_ptr<HostListener>> hostLogs;
    // The pointer starts at (100, 100), inside the 853 by 200 editor. Tests leave the editor with
    // points such as (-5, 10), (-1, -1) or (900, 10).
    juce::Point<int> pointer{100, 100};
    juce::ModifierKeys modifiers;
    // A null focus means no component has keyboard focus, which is how the panel is found at the
    // start of each test.
    juce::Component* focused = nullptr;
    bool timerWasStarted = false;
};

// The result is false as soon as one sub-slider with an asset is not bypassed. Sub-sliders without
// an asset, such as value boxes, are skipped, so a slider with no asset at all counts as bypassed.
bool isBypassed (KX_Slider& s)
{
    for (const auto& d : s.getSliders())
        if (auto* a = d.lookAndFeel->getAsset(); a != nullptr && ! a->isBypassed())
            return false;
    return true;
}
} // namespace

TEST_F (MainPanel, WiresTheControlsOfTheTable)
{
    struct Row
    {
        KX_Slider* slider;
        int index;
        std::vector<KX_Slider::Type> kinds;
        std::vector<KX_Asset*> assetsInOrder;
    };
    auto& p = *panel;
    const Row rows[] = {
        {&p.tilt, KXP.tilt, {KX_Slider::rotary, KX_Slider::valueBox}, {assets.sliderTilt.get(), nullptr}},
        {&p.crossover,
         KXP.crossover,
         {KX_Slider::rotary, KX_Slider::valueBox},
         {assets.sliderCrossover.get(), nullptr}},
        {&p.depth, KXP.depth, {KX_Slider::rotary, KX_Slider::valueBox}, {assets.sliderDepth.get(), nullptr}},
        {&p.recover, KXP.recover, {KX_Slider::rotary, KX_Slider::valueBox}, {assets.sliderRecover.get(), nullptr}},
        {&p.link,
         KXP.ch_link_lr,
         {KX_Slider::bar, KX_Slider::bar, KX_Slider::valueBox},
         {assets.sliderChLinkRed.get(), assets.sliderChLinkGreen.get(), nullptr}},
        {&p.weight,
         KXP.ch_weight_ms,
         {KX_Slider::bar, KX_Slider::bar, KX_Slider::valueBox},
         {assets.sliderChWeightBlue.get(), assets.sliderChWeightPurple.get(), nullptr}},
        {&p.output, KXP.output, {KX_Slider::barWithText}, {nullptr}},
    };
    // The table's order must match getSliders exactly, since each row is compared by position.
    ASSERT_EQ (p.getSliders().size(), 7);
    // The caption is expected as the first, bottom-most child, below every sub-slider.
    std::vector<juce::Component*> expectedChildren{assets.chLinkWeightText.get()};
    for (int i = 0; i < 7; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.index);
        EXPECT_EQ (p.getSliders()[i], row.slider);
        EXPECT_EQ (row.slider->getParamIndex(), row.index);
        const auto& subs = row.slider->getSliders();
        ASSERT_EQ (subs.size(), row.kinds.size());
        for (size_t k = 0; k < subs.size(); ++k)
        {
            EXPECT_EQ (subs[k].type, row.kinds[k]);
            EXPECT_EQ (subs[k].lookAndFeel->getAsset(), row.assetsInOrder[k]);
            EXPECT_EQ (subs[k].slider->getName(), param (row.index).getName());
            // Only rotary and bar sub-sliders carry the alt-click lock. Value boxes and the
            // barWithText output do not.
            EXPECT_EQ (subs[k].slider->altClickLock,
                       row.kinds[k] == KX_Slider::rotary || row.kinds[k] == KX_Slider::bar);
            // Sub-sliders are expected as direct children of the panel, in table order, rather
            // than children of their KX_Slider.
            expectedChildren.push_back (subs[k].slider);
        }
    }

    KX_Button* buttons[] = {&p.activeButton, &p.lrButton, &p.msButton, &p.focusLfButton, &p.focusHfButton};
    const int buttonParams[] = {KXP.active, KXP.ch_mode, KXP.ch_mode, KXP.focus_listen, KXP.focus_listen};
    KX_Asset* buttonAssets[] = {assets.buttonActive.get(), assets.buttonLr.get(), assets.buttonMs.get(),
                                assets.buttonFocusListenLf.get(), assets.buttonFocusListenHf.get()};
    ASSERT_EQ (p.getButtons().size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (p.getButtons()[i], buttons[i]);
        EXPECT_EQ (buttons[i]->getParamIndex(), buttonParams[i]);
        EXPECT_EQ (buttons[i]->getAsset().get(), buttonAssets[i]);
        expectedChildren.push_back (buttons[i]);
    }
    // The meters come last, so they sit above every control.
    expectedChildren.push_back (&p.meterTop);
    expectedChildren.push_back (&p.meterBottom);

    // Bottom to top: caption, sub-sliders, buttons, meters.
    std::vector<juce::Component*> children (p.getChildren().begin(), p.getChildren().end());
    EXPECT_EQ (children, expectedChildren);
    // Subtracting the caption, five buttons and two meters (8) leaves the sub-sliders: 2 + 2 + 2 +
    // 2 + 3 + 3 + 1 = 15.
    EXPECT_EQ (p.getSubSliders().size(), (int) expectedChildren.size() - 8);

    EXPECT_TRUE (p.getWantsKeyboardFocus());
    EXPECT_TRUE (timerWasStarted);
    EXPECT_TRUE (p.link.isVisible());
    // At the starting channel mode the link bars show and the weight bars are hidden.
    EXPECT_FALSE (p.weight.isVisible());
    // The hold, toggle and step keys together must come to 14 shortcuts.
    EXPECT_EQ (p.shortcuts.holdKeys.size() + p.shortcuts.toggleKeys.size() + p.shortcuts.stepKeys.size(), 14u);
}

TEST_F (MainPanel, HelpTextsOfTheTable)
{
    struct Row
    {
        KX_HelpProvider* control;
        const char *title, *text, *id1, *id2;
    };
    auto& p = *panel;
    const Row rows[] = {
        {&p.tilt, "Tilt",
         "Shapes the spectral balance of what the limiter sees. Positive values increase limiting on high frequencies, "
         "negative values shift the focus toward low frequencies.",
         "tilt_down", "tilt_up"},
        {&p.crossover, "Crossover",
         "Sets the crossover frequency that splits the signal into a low and high band using a linear-phase filter. "
         "Only "
         "the high band is processed by the limiter.",
         "crossover_down", "crossover_up"},
        {&p.depth, "Depth",
         "Controls the intensity of the limiting process. At 0, the limiter is inactive. Higher values result in "
         "stronger limiting of the high-frequency band.",
         "depth_down", "depth_up"},
        {&p.recover, "Recover",
         "Ensures that Orvel only affects the dynamics of your high frequencies, preserving the tonal balance you've "
         "carefully crafted.\n\nAt 0%, no correction. At 100%, full spectral balance restoration.\n\nLower values "
         "allow "
         "the limiter to naturally soften the high end for a warmer character. Values above 100% push the spectral "
         "balance further, adding a silky quality to the high frequencies that conventional EQ cannot achieve.",
         "recover_down", "recover_up"},
        {&p.link, "Link L/R",
         "Determines how much left and right channels influence each other during limiting. At 0%, independent. At "
         "100%, identical gain reduction on both channels.",
         "", ""},
        {&p.weight, "Weight M/S",
         "Controls the relative weighting between Mid and Side processing in M/S mode. Positive values emphasize Mid "
         "limiting, negative values emphasize Side limiting.",
         "", ""},
        {&p.output, "Output",
         "Adjusts the final output gain after all processing. Use this to compensate for any level changes introduced "
         "by the limiting.",
         "output_down", "output_up"},
        {&p.activeButton, "Active",
         "Enables or disables the Orvel processor. When disabled, the signal passes through unprocessed.", "active",
         ""},
        {&p.lrButton, "Channel Mode L/R",
         "Processes Left and Right channels. Use **Link** to control how much the channels influence each other.", "",
         ""},
        {&p.msButton, "Channel Mode M/S",
         "Processes Mid (center) and Side (stereo) components. Use **Weight** to balance between Mid and Side "
         "limiting.",
         "", ""},
        {&p.focusLfButton, "Focus Listen LF", "Solos the low-frequency band below the crossover.", "focus_lf", ""},
        {&p.focusHfButton, "Focus Listen HF", "Solos the high-frequency band being processed by the limiter.",
         "focus_hf", ""},
    };
    // An empty id in the table means the control is expected to have no shortcut in that slot.
    for (const auto& r : rows)
    {
        EXPECT_EQ (r.control->helpTitle, r.title);
        EXPECT_EQ (r.control->helpText, r.text) << r.title;
        EXPECT_EQ (r.control->shortcutId1, r.id1) << r.title;
        EXPECT_EQ (r.control->shortcutId2, r.id2) << r.title;
    }
}

TEST_F (MainPanel, EveryDraggedSliderReachesTheHostAsOneGesture)
{
    // Mode 0 shows link and mode 1 shows weight, so running both modes lets every slider be
    // dragged once while visible.
    for (int mode : {0, 1})
    {
        setFromHost (KXP.ch_mode, mode);
        for (auto* s : panel->getSliders())
        {
            if (! s->isVisible())
                continue;
            for (const auto& d : s->getSliders())
            {
                if (d.type == KX_Slider::valueBox)
                    continue;
                SCOPED_TRACE (s->getName() + " " + juce::String ((int) d.type));
                // Starting from the parameter's minimum means an upward 20-pixel drag has room to
                // raise the value, which the final EXPECT_NE relies on.
                setFromHost (s->getParamIndex(), param (s->getParamIndex()).getMinValue());
                const double before = value (s->getParamIndex());
                auto& log = hostLog (s->getParamIndex());
                drag (*d.slider);
                // At least three events are needed: begin, one or more value changes, and end,
                // with nothing else between them.
                ASSERT_GE (log.size(), 3);
                EXPECT_EQ (log[0], "begin");
                EXPECT_EQ (log[log.size() - 1], "end");
                for (int i = 1; i < log.size() - 1; ++i)
                    EXPECT_TRUE (log[i].startsWith ("value")) << log[i];
                EXPECT_NE (value (s->getParamIndex()), before);
            }
        }
    }
}

TEST_F (MainPanel, ATypedValueReachesTheHostAsOneGesture)
{
    struct Case
    {
        KX_Slider KX_Orvel_Main_Component::*slider;
        int mode;
        const char* text;
        double logical;
    };
    const Case cases[] = {
        {&KX_Orvel_Main_Component::tilt, 0, "3", 3.0},     {&KX_Orvel_Main_Component::crossover, 0, "2000", 2000.0},
        {&KX_Orvel_Main_Component::depth, 0, "7", 7.0},    {&KX_Orvel_Main_Component::recover, 0, "150", 150.0},
        {&KX_Orvel_Main_Component::link, 0, "40", 40.0},   {&KX_Orvel_Main_Component::weight, 1, "-20", -20.0},
        {&KX_Orvel_Main_Component::output, 0, "1.5", 1.5},
    };
    for (const auto& c : cases)
    {
        // The member pointer picks the slider from the panel, so one table covers all seven
        // controls.
        auto& s = (*panel).*c.slider;
        SCOPED_TRACE (s.getName());
        // Weight is shown only in M/S, so its case switches to mode 1 before typing.
        setFromHost (KXP.ch_mode, c.mode);
        // The last sub-slider is the value box; for output, whose only sub-slider is barWithText,
        // that is index 0.
        auto* label = s.findTextBoxLabel ((int) s.getSliders().size() - 1);
        ASSERT_NE (label, nullptr);
        auto& log = hostLog (s.getParamIndex());
        // A synchronous notification makes the typed text reach the parameter before the checks
        // below.
        label->setText (c.text, juce::sendNotificationSync);
        EXPECT_NEAR (value (s.getParamIndex()), c.logical, 1e-6);
        // Typing must give exactly one value change, wrapped in begin and end.
        ASSERT_EQ (log.size(), 3);
        EXPECT_EQ (log[0], "begin");
        EXPECT_EQ (log[2], "end");
    }
}

TEST_F (MainPanel, ButtonClicksFollowTheClickRules)
{
    struct Case
    {
        const char* what;
        KX_Button KX_Orvel_Main_Component::*button;
        int index;
        double from, to;
    };
    // L/R and M/S behave like radio buttons: clicking the lit one leaves the mode unchanged. A
    // focus button clicked while its own band is soloed turns focus off (0), and clicked while the
    // other band is soloed switches straight to its own band.
    const Case cases[] = {
        {"L/R", &KX_Orvel_Main_Component::lrButton, KXP.ch_mode, 1, 0},
        {"L/R again", &KX_Orvel_Main_Component::lrButton, KXP.ch_mode, 0, 0},
        {"M/S", &KX_Orvel_Main_Component::msButton, KXP.ch_mode, 0, 1},
        {"LF from off", &KX_Orvel_Main_Component::focusLfButton, KXP.focus_listen, 0, 1},
        {"LF while LF", &KX_Orvel_Main_Component::focusLfButton, KXP.focus_listen, 1, 0},
        {"LF while HF", &KX_Orvel_Main_Component::focusLfButton, KXP.focus_listen, 2, 1},
        {"HF from off", &KX_Orvel_Main_Component::focusHfButton, KXP.focus_listen, 0, 2},
        {"HF while HF", &KX_Orvel_Main_Component::focusHfButton, KXP.focus_listen, 2, 0},
        {"HF while LF", &KX_Orvel_Main_Component::focusHfButton, KXP.focus_listen, 1, 2},
        {"Active off", &KX_Orvel_Main_Component::activeButton, KXP.active, 1, 0},
        {"Active on", &KX_Orvel_Main_Component::activeButton, KXP.active, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setFromHost (c.index, c.from);
        auto& log = hostLog (c.index);
        click ((*panel).*c.button);
        EXPECT_DOUBLE_EQ (value (c.index), c.to);
        // The host log is checked only when the value should change. A click that leaves the value
        // alone is checked for value only.
        if (c.from != c.to)
        {
            ASSERT_EQ (log.size(), 3);
            EXPECT_EQ (log[0], "begin");
            EXPECT_EQ (log[2], "end");
        }
    }
}

TEST_F (MainPanel, HostAndPresetChangesMoveTheControlsWithoutAnEcho)
{
    // The change is made before the log is opened and before any poll, so anything the log holds
    // after poll() could only be an echo from the moved controls.
    setLogical (processor, KXP.depth, 7.0);
    auto& log = hostLog (KXP.depth);
    poll();
    // Both the rotary and its value box show the normalized value, not the logical one.
    EXPECT_DOUBLE_EQ (panel->depth.getSliders()[0].slider->getValue(), param (KXP.depth).getNormalizedValue());
    EXPECT_DOUBLE_EQ (panel->depth.getSliders()[1].slider->getValue(), param (KXP.depth).getNormalizedValue());
    EXPECT_TRUE (log.isEmpty()) << "the moved knob sends nothing back";

    // A factory preset with other values moves every knob to them.
    for (int slot = 1; slot < 14; ++slot)
    {
        store().selectPresetFromUI (slot);
        poll();
        for (auto* s : panel->getSliders())
            EXPECT_NEAR (s->getSliders()[0].slider->getValue(),
                         s->getSliders()[0].slider->snapValue (param (s->getParamIndex()).getNormalizedValue(),
                                                               juce::Slider::notDragging),
                         1e-9)
                << "preset " << slot << " " << s->getName();
    }

    struct Case
    {
        double active, focus;
        int activeShown, lfShown, hfShown;
    };
    // Focus 1 lights only LF and focus 2 only HF. Focus 0 lights neither, and the active button
    // shows the active value whatever the focus.
    for (const auto& c : {Case{1, 0, 1, 0, 0}, Case{0, 1, 0, 1, 0}, Case{1, 2, 1, 0, 1}, Case{0, 0, 0, 0, 0}})
    {
        setFromHost (KXP.active, c.active);
        setFromHost (KXP.focus_listen, c.focus);
        EXPECT_EQ (panel->activeButton.getValue(), c.activeShown);
        EXPECT_EQ (panel->focusLfButton.getValue(), c.lfShown) << c.focus;
        EXPECT_EQ (panel->focusHfButton.getValue(), c.hfShown) << c.focus;
    }
}

TEST_F (MainPanel, EverythingDimsWhileInactiveAndNotListening)
{
    const auto allDimmed = [this] (bool dimmed)
    {
        for (auto* s : panel->getSliders())
            if (s->getSliders()[0].lookAndFeel->getAsset() != nullptr)
            {
                EXPECT_EQ (isBypassed (*s), dimmed) << s->getName();
            }
        for (auto* b : panel->getButtons())
            EXPECT_EQ (b->getAsset()->isBypassed(), dimmed) << b->helpTitle;
    };
    // Dimming needs both active = 0 and focus_listen = 0. Soloing a band undims everything even
    // while inactive.
    setFromHost (KXP.focus_listen, 0);
    setFromHost (KXP.active, 1);
    allDimmed (false);
    setFromHost (KXP.active, 0);
    allDimmed (true);
    setFromHost (KXP.focus_listen, 1);
    allDimmed (false);
    setFromHost (KXP.focus_listen, 0);
    allDimmed (true);
    setFromHost (KXP.active, 1);
    allDimmed (false);
}

TEST_F (MainPanel, ChannelModeSwapsBarsCaptionButtonsAndMeterColours)
{
    auto& caption = *assets.chLinkWeightText;
    struct Case
    {
        int mode;
        bool linkShown;
        int lrShown, msShown, captionStack;
        int topSlot, bottomSlot;
    };
    // For each mode the test expects which bars show, which channel button is lit, which caption
    // stack is opaque, and the colour slots of the top and bottom meters.
    for (const auto& c : {Case{1, false, 0, 1, 1, 23, 25}, Case{0, true, 1, 0, 0, 18, 21}})
    {
        SCOPED_TRACE (c.mode);
        setFromHost (KXP.ch_mode, c.mode);
        EXPECT_EQ (panel->getChannelMode(), c.mode);
        EXPECT_EQ (panel->link.isVisible(), c.linkShown);
        EXPECT_EQ (panel->weight.isVisible(), ! c.linkShown);
        // Every weight sub-slider follows the weight control's visibility, not just the control
        // itself.
        for (const auto& d : panel->weight.getSliders())
            EXPECT_EQ (d.slider->isVisible(), ! c.linkShown);
        EXPECT_EQ (panel->lrButton.getValue(), c.lrShown);
        EXPECT_EQ (panel->msButton.getValue(), c.msShown);
        // The caption stack matching the mode is fully opaque and the other fully transparent.
        EXPECT_FLOAT_EQ (caption.stacks[(size_t) c.captionStack]->getCurrentAlpha(), 1.0f);
        EXPECT_FLOAT_EQ (caption.stacks[(size_t) (1 - c.captionStack)]->getCurrentAlpha(), 0.0f);

        // A full meter is drawn in its slot's colour.
        for (auto [meter, slot] :
             {std::pair{&panel->meterTop, c.topSlot}, std::pair{&panel->meterBottom, c.bottomSlot}})
        {
            // A full meter fills its bounds, so the centre pixel has to be the slot colour within
            // a tolerance of 8.
            meter->setValue (1.0f);
            const auto image = meter->createComponentSnapshot (meter->getLocalBounds(), true, 1.0f);
            EXPECT_TRUE (
                near (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2), COLORS.getColour (slot), 8))
                << "slot " << slot;
        }
    }
}

TEST_F (MainPanel, MeterFeedTakesTheNewestPairFromTheBridge)
{
    // The processor is prepared first so getBridge returns a bridge the panel can read.
    prepare (processor, 48000.0, 480);
    auto& bridge = *processor.getBridge();
    // Each value becomes its own one-element column, so the first two columns carry the top and
    // bottom meter values.
    const auto payload = [] (std::initializer_list<double> firstValues)
    {
        KX_Algorithm_GUI_Bridge::Payload p;
        for (double v : firstValues)
            p.push_back (arma::Col<double> ({v}));
        return p;
    };
    // The reader gets the push before the newest: push each payload twice.
    const auto push = [&] (const KX_Algorithm_GUI_Bridge::Payload& p)
    {
        bridge.pushData (p);
        bridge.pushData (p);
    };

    // The expected values are consistent with a meter value of the column's first element divided
    // by -18: -9 gives 0.5 and -18 gives 1.0. Later, -4.5 gives 0.25, 0 gives 0 and -36 gives 2.0.
    push (payload ({-9.0, -18.0}));
    tick();
    EXPECT_FLOAT_EQ (panel->getTopMeterValue(), 0.5f);
    EXPECT_FLOAT_EQ (panel->getBottomMeterValue(), 1.0f);
    EXPECT_FLOAT_EQ (panel->meterTop.getValue(), 0.5f);
    EXPECT_FLOAT_EQ (panel->meterBottom.getValue(), 1.0f);
    // Reading the pair clears the bridge's fresh flag.
    EXPECT_FALSE (bridge.isFresh());

    // Once the copy has the bridge's size, a tick reads without allocating.
    push (payload ({-4.5, -9.0}));
    {
        // The counter covers only this tick. A payload with the same column count as before must
        // be copied without any allocation.
        AllocationCounter counter;
        tick();
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_FLOAT_EQ (panel->getTopMeterValue(), 0.25f);

    // A longer payload makes the copy grow inside the tick, and the counter sees it.
    push (payload ({-4.5, -9.0, -1.0, -1.0}));
    {
        AllocationCounter counter;
        tick();
        // Going from two columns to four makes the copy grow, and the counter must register that.
        // The first two values are still what the meters take.
        EXPECT_GT (counter.count(), 0u);
    }
    EXPECT_FLOAT_EQ (panel->getTopMeterValue(), 0.25f);

    // A payload with fewer than two columns is consumed, so the bridge is no longer fresh, but the
    // meter values stay at 0.25.
    push (payload ({-27.0}));
    tick();
    EXPECT_FALSE (bridge.isFresh()) << "a single column is taken and dropped";
    EXPECT_FLOAT_EQ (panel->getTopMeterValue(), 0.25f);

    push (payload ({0.0, -36.0}));
    tick();
    EXPECT_FLOAT_EQ (panel->getTopMeterValue(), 0.0f);
    // getBottomMeterValue keeps the unclamped 2.0, while the meter itself shows at most 1.0.
    EXPECT_FLOAT_EQ (panel->getBottomMeterValue(), 2.0f) << "the meter clamps, not the feed";
    EXPECT_FLOAT_EQ (panel->meterBottom.getValue(), 1.0f);

    // After cleanup a tick leaves the bridge fresh, and the top value stays at the 0 read before
    // cleanup.
    panel->cleanup();
    push (payload ({-9.0, -9.0}));
    tick();
    EXPECT_TRUE (bridge.isFresh()) << "after cleanup the panel no longer reads";
    EXPECT_FLOAT_EQ (panel->getTopMeterValue(), 0.0f);
}

TEST_F (MainPanel, MetersFollowAudioOnAnotherThreadWhichNeitherAllocatesNorWaits)
{
    // Maximum depth with recover at 0 makes the limiter reduce gain on the loud noise, which is
    // what drives the meters above 0.05.
    setLogical (processor, KXP.depth, 10.0);
    setLogical (processor, KXP.recover, 0.0);
    const int block = 256;
    prepare (processor, 48000.0, block);

    // Bright bursts: 30 ms of loud high noise, then 30 ms of silence.
    const auto noise = gaussianNoise (2, 48000, 0.3, 11);
    std::atomic<bool> silent{false}, stop{false}, measuring{false};
    std::atomic<int> blocks{0};
    std::atomic<size_t> allocations{0}, planted{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            int position = 0;
            // The counter is created on the audio thread itself, once measuring is set, so it
            // counts that thread's allocations from the warmed-up point on.
            std::unique_ptr<AllocationCounter> counter;
            while (! stop)
            {
                if (measuring && counter == nullptr)
                    counter = std::make_unique<AllocationCounter>();
                // 1440 samples is 30 ms at 48 kHz. Even-numbered 30 ms periods play noise and
                // odd-numbered ones are silent.
                const bool burst = ! silent && (position / 1440) % 2 == 0;
                for (int c = 0; c < 2; ++c)
                {
                    if (burst)
                        buffer.copyFrom (c, 0, noise, c, position % (48000 - block), block);
                    else
                        buffer.clear (c, 0, block);
                }
                processor.processBlock (buffer, midi);
                position += block;
                if (counter != nullptr)
                    allocations = counter->count();
                ++blocks;
                // The 500 microsecond pause between blocks leaves the main thread time to tick the
                // panel.
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
            // The counter that measured sees an allocation made on this thread.
            if (counter != nullptr)
            {
                // One deliberate allocation after measuring shows that this counter does see
                // allocations made on the audio thread, so a count of 0 above is meaningful.
                allocateOnPurpose();
                planted = counter->count() - allocations;
            }
        });

    // At most 600 ticks with 16 ms of pumping each bounds the wait at about 9.6 s. The return
    // value is re-checked after the loop ends.
    const auto tickUntil = [&] (const std::function<bool()>& done)
    {
        for (int i = 0; i < 600 && ! done(); ++i)
        {
            tick();
            pump (16);
        }
        return done();
    };
    EXPECT_TRUE (
        tickUntil ([&] { return panel->meterTop.getValue() > 0.05f && panel->meterBottom.getValue() > 0.05f; }))
        << "the meters show gain reduction";

    // Warmed up: from here the audio thread must not allocate, also while the store is busy.
    measuring = true;
    const int before = blocks;
    {
        // Holding the store's lock while waiting for 20 more blocks within 5 s shows that
        // processBlock does not block on that lock.
        const juce::ScopedLock storeBusy (store().getLock());
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        while (blocks < before + 20 && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (5);
        EXPECT_GE (blocks, before + 20) << "the audio thread waited for the store";
    }
    // Ticking until 60 more blocks have run keeps the panel reading the bridge while the audio
    // thread is being measured.
    tickUntil ([&] { return blocks > before + 60; });

    silent = true;
    EXPECT_TRUE (
        tickUntil ([&] { return panel->meterTop.getValue() < 0.01f && panel->meterBottom.getValue() < 0.01f; }))
        << "the meters fall back after silence";

    stop = true;
    // The audio thread is joined before the atomics are read, so the final counts are complete.
    audio.join();
    // No allocation may appear during the measured blocks, and the planted allocation must add
    // exactly one.
    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_EQ (planted.load(), 1u);
}

TEST_F (MainPanel, KeysActOverThePanelAndDuringADragOnly)
{
    panel->shortcuts.shortcutsEnabled = true;
    std::vector<int> flashed;
    // The step-key callback records which parameter was stepped, so the test can see the flash
    // reach crossover.
    panel->shortcuts.onStepKey = [&] (int index) { flashed.push_back (index); };
    setFromHost (KXP.crossover, 4000);
    // A tick is needed before the first key press so the panel knows the pointer is over the
    // editor.
    tick();

    // From 4000, one 'S' step brings crossover to 5000.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('S')));
    EXPECT_NEAR (value (KXP.crossover), 5000, 1e-3);
    EXPECT_EQ (flashed, std::vector<int>{KXP.crossover});

    // The pointer leaves the editor.
    pointer = {-5, 10};
    tick();
    // With the pointer outside and no drag, keys are refused, including 'Z'.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('S')));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('Z')));

    // A drag that leaves the editor keeps the keys alive.
    auto* knob = panel->tilt.getSliders()[0].slider;
    const auto c = knob->getLocalBounds().getCentre().toFloat();
    // A press on the tilt knob begins a drag, so keys work again even though the pointer is still
    // outside; 'S' then moves crossover from 5000 to 6000.
    knob->mouseDown (mouseAt (*knob, c, c, leftButton));
    tick();
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('S')));
    EXPECT_NEAR (value (KXP.crossover), 6000, 1e-3);
    // Releasing ends the drag. With the pointer still outside, keys are refused again.
    knob->mouseUp (mouseAt (*knob, c, c, leftButton));
    tick();
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('S')));

    // A text field with the focus keeps every key.
    pointer = {100, 100};
    juce::TextEditor field;
    // A focused text field takes every key: 'S' is refused, crossover stays at 6000, and
    // keyStateChanged reports nothing handled.
    focused = &field;
    tick();
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('S')));
    EXPECT_NEAR (value (KXP.crossover), 6000, 1e-3);
    EXPECT_FALSE (panel->keyStateChanged (false));
}

TEST_F (MainPanel, HeldShiftSolosTheLowBandUntilTheKeysStopActing)
{
    panel->shortcuts.shortcutsEnabled = true;
    juce::TextEditor field;
    struct Case
    {
        const char* what;
        std::function<void (MainPanel&)> interrupt;
    };
    const Case cases[] = {
        {"Shift released", [] (MainPanel& t) { t.modifiers = {}; }},
        {"pointer leaves without a drag",
         [] (MainPanel& t) {
             t.pointer = {900, 10};
         }},
        {"a text field takes focus", [&field] (MainPanel& t) { t.focused = &field; }},
        {"shortcuts switched off", [] (MainPanel& t) { t.panel->shortcuts.shortcutsEnabled = false; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Pointer, focus, the shortcut switch and focus_listen are reset at the top of each case,
        // so the interruptions do not leak into one another.
        pointer = {100, 100};
        focused = nullptr;
        panel->shortcuts.shortcutsEnabled = true;
        setFromHost (KXP.focus_listen, 0);
        modifiers = shift;
        tick();
        // Holding shift with the pointer over the panel solos the low band (1) on the next tick.
        ASSERT_DOUBLE_EQ (value (KXP.focus_listen), 1);
        c.interrupt (*this);
        tick();
        // Each interruption, seen at the next tick, puts focus_listen back to 0.
        EXPECT_DOUBLE_EQ (value (KXP.focus_listen), 0);
        // Shift is released and ticked so the next case starts with no held solo.
        modifiers = {};
        tick();
    }
}

TEST_F (MainPanel, ClosingTheEditorWithShiftHeldRestoresFocusListen)
{
    panel->shortcuts.shortcutsEnabled = true;
    setFromHost (KXP.focus_listen, 0);
    modifiers = shift;
    tick();
    ASSERT_DOUBLE_EQ (value (KXP.focus_listen), 1);

    // The editor's close: cleanup first, then the panel goes.
    panel->cleanup();
    panel.reset();
    EXPECT_DOUBLE_EQ (value (KXP.focus_listen), 0);
}

TEST_F (MainPanel, FocusOutlineAppearsAndDisappears)
{
    auto& keys = panel->shortcuts;
    keys.shortcutsEnabled = true;
    keys.visualizeFocus = true;
    // Returns the pixel at the panel's left edge, half way down, where the outline is drawn.
    const auto edgeIsTinted = [this]
    {
        const auto plain = render();
        return plain.getPixelAt (0, plain.getHeight() / 2);
    };

    tick();
    const auto without = edgeIsTinted();
    EXPECT_FALSE (panel->isFocusOutlineShown());

    focused = panel.get();
    tick();
    EXPECT_TRUE (panel->isFocusOutlineShown());
    const auto with = edgeIsTinted();
    // The expected edge is colour slot 0 at 60% alpha laid over the untinted pixel, within a
    // tolerance of 6.
    const auto expected = without.overlaidWith (COLORS.getColour (0).withAlpha (0.6f));
    EXPECT_TRUE (near (with, expected, 6)) << with.toDisplayString (true) << " " << expected.toDisplayString (true);

    // Only while the mouse is over the editor, unless the switch says otherwise.
    pointer = {-1, -1};
    tick();
    EXPECT_FALSE (panel->isFocusOutlineShown());
    // Turning focusNeedsMouseOver off shows the outline even with the pointer outside.
    keys.focusNeedsMouseOver = false;
    tick();
    EXPECT_TRUE (panel->isFocusOutlineShown());

    // An open shortcut or settings dialog keeps it on, whatever the focus.
    focused = nullptr;
    // An open dialog keeps the outline on with no focused component. Switching shortcuts off
    // removes it and the edge matches the untinted pixel again.
    keys.dialogOpen = true;
    tick();
    EXPECT_TRUE (panel->isFocusOutlineShown());
    keys.shortcutsEnabled = false;
    tick();
    EXPECT_FALSE (panel->isFocusOutlineShown());
    EXPECT_TRUE (near (edgeIsTinted(), without, 1));
}

TEST_F (MainPanel, RightClickOffersTheShortcutsThroughTheEditorsMenu)
{
    int shown = 0;
    // The menu event is re-targeted to the editor at its origin, with one click and no modifiers,
    // even though the right button was used on the panel. The menu holds exactly the shortcuts
    // item and one separator.
    panel->onGlobalContextMenu = [&] (const juce::MouseEvent& e, juce::PopupMenu& menu)
    {
        ++shown;
        EXPECT_EQ (e.eventComponent, editor.get());
        EXPECT_EQ (e.originalComponent, editor.get());
        EXPECT_EQ (e.position, juce::Point<float>());
        EXPECT_EQ (e.getNumberOfClicks(), 1);
        EXPECT_FALSE (e.mods.isAnyModifierKeyDown());
        juce::PopupMenu::MenuItemIterator it (menu);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().itemID, 9001);
        EXPECT_EQ (it.getItem().text, "Shortcuts...");
        EXPECT_TRUE (it.getItem().isEnabled);
        ASSERT_TRUE (it.next());
        EXPECT_TRUE (it.getItem().isSeparator);
        EXPECT_FALSE (it.next());
    };
    const juce::Point<float> at{30.0f, 30.0f};
    panel->mouseDown (mouseAt (*panel, at, at, rightButton));
    // Nothing is shown during mouseDown itself; the callback runs only after the message queue is
    // pumped.
    EXPECT_EQ (shown, 0) << "the menu is built later, asynchronously";
    pump (30);
    EXPECT_EQ (shown, 1);

    // The editor gone before the call runs: nothing.
    panel->mouseDown (mouseAt (*panel, at, at, rightButton));
    // The panel is taken out of the editor and the editor destroyed before the queued call runs,
    // so the call must find nothing to show.
    editor->removeChildComponent (panel.get());
    editor.reset();
    pump (30);
    EXPECT_EQ (shown, 1);

    // Without an editor above it, a right click does nothing at all.
    panel->mouseDown (mouseAt (*panel, at, at, rightButton));
    pump (30);
    EXPECT_EQ (shown, 1);
}

TEST_F (MainPanel, LaysOutTheRectanglesAtEveryScaleWhateverTheHostScale)
{
    auto& p = *panel;
    for (float s : {1.0f, 1.25f, 1.5f, 2.0f})
    {
        SCOPED_TRACE (s);
        p.setScale (s);
        // The panel's own bounds come from main_frame at the same scale, so child rectangles are
        // compared in panel-local pixels.
        p.setBounds (pixels (Bounds::main_frame, s));
        for (float hostScale : {1.0f, 1.75f})
        {
            // A host scale of 1.75 on the editor must leave every child's local bounds unchanged.
            editor->setScaleFactor (hostScale);
            EXPECT_EQ (p.meterTop.getBounds(), pixels (Bounds::meter_top, s));
            EXPECT_EQ (p.meterBottom.getBounds(), pixels (Bounds::meter_bottom, s));
            EXPECT_EQ (p.tilt.getSliders()[0].slider->getBounds(), pixels (Bounds::slider_tilt, s));
            EXPECT_EQ (p.crossover.getSliders()[0].slider->getBounds(), pixels (Bounds::slider_crossover, s));
            EXPECT_EQ (p.depth.getSliders()[0].slider->getBounds(), pixels (Bounds::slider_depth, s));
            EXPECT_EQ (p.recover.getSliders()[0].slider->getBounds(), pixels (Bounds::slider_recover, s));
            EXPECT_EQ (p.link.getSliders()[0].slider->getBounds(), pixels (Bounds::r_link, s));
            EXPECT_EQ (p.link.getSliders()[1].slider->getBounds(), pixels (Bounds::l_link, s));
            EXPECT_EQ (p.weight.getSliders()[0].slider->getBounds(), pixels (Bounds::ms_weight, s));
            EXPECT_EQ (p.output.getSliders()[0].slider->getBounds(), pixels (Bounds::output, s));
            EXPECT_EQ (p.activeButton.getBounds(), pixels (Bounds::button_active, s));
            EXPECT_EQ (p.lrButton.getBounds(), pixels (Bounds::button_lr, s));
            EXPECT_EQ (p.msButton.getBounds(), pixels (Bounds::button_ms, s));
            EXPECT_EQ (p.focusLfButton.getBounds(), pixels (Bounds::button_focus_listen_lf, s));
            EXPECT_EQ (p.focusHfButton.getBounds(), pixels (Bounds::button_focus_listen_hf, s));
            EXPECT_EQ (assets.chLinkWeightText->getBounds(), pixels (Bounds::ch_link_weight_text, s));
            // The value box sits centred under its knob.
            const auto box = p.depth.getSliders()[1].slider->getBounds();
            // The depth knob's design rectangle is (811.5, 57.037, 200, 200), centred at x 911.5.
            // Taking away half the box width of 84 gives 869.5, and the box sits 11 below the
            // knob's bottom at 257.037. At s = 1 that is (435, 134, 42, 14).
            EXPECT_EQ (box, pixels ({811.5f + 100.0f - 42.0f, 57.037f + 200.0f + 11.0f, 84.0f, 28.0f}, s));
        }
        // The host scale goes back to 1 before the next UI scale, so each scale starts from the
        // same editor state.
        editor->setScaleFactor (1.0f);
    }
    // The Part's own numbers at scale 1.
    p.setScale (1.0f);
    p.setBounds (0, 0, 853, 160);
    EXPECT_EQ (p.meterTop.getBounds(), juce::Rectangle<int> (543, 56, 212, 10));
    // The depth knob at scale 1: 811.5 / 2 = 405.75 rounds to 406, and 57.037 / 2 = 28.52 rounds
    // to 29.
    EXPECT_EQ (p.depth.getSliders()[0].slider->getBounds(), juce::Rectangle<int> (406, 29, 100, 100));
}

TEST_F (MainPanel, DrawsBackgroundControlsAndMetersInTwoThemes)
{
    panel->setBounds (0, 0, 853, 160);
    // Samples the centre pixel of a design rectangle at scale 1. For instance, {700, 20, 4, 4}
    // maps to (350, 10, 2, 2), so the pixel read is (351, 11).
    const auto probe = [] (const juce::Image& image, juce::Rectangle<float> design)
    { return image.getPixelAt (pixels (design, 1.0f).getCentreX(), pixels (design, 1.0f).getCentreY()); };

    // The first theme's image is kept so the second theme can be checked for a different meter
    // colour.
    juce::Image classic;
    for (const auto& theme : {Themes::createClassic(), Themes::createClean()})
    {
        SCOPED_TRACE (theme.getName());
        assets.applyTheme (theme);
        panel->updateThemeColors();
        panel->meterTop.setValue (1.0f);
        panel->meterBottom.setValue (1.0f);
        // Active = 1 keeps the controls undimmed, so the probes see normal drawing.
        setFromHost (KXP.active, 1);
        const auto image = render();

        // The background covers the whole panel.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (850, 157).getAlpha(), 255);
        // Meters in the L/R colours of the theme.
        EXPECT_TRUE (near (probe (image, Bounds::meter_top), COLORS.getColour (18), 8));
        EXPECT_TRUE (near (probe (image, Bounds::meter_bottom), COLORS.getColour (21), 8));
        // Controls draw over the background.
        EXPECT_NE (probe (image, Bounds::slider_depth), probe (image, {700.0f, 20.0f, 4.0f, 4.0f}));
        if (classic.isNull())
            classic = image;
        else
            EXPECT_NE (probe (image, Bounds::meter_top), probe (classic, Bounds::meter_top));
    }
}
