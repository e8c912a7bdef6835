// The toolbar and the widgets the editor base answers: each button's action and what the host is
// told, the preset box, slider gestures and slider settings, the copy and paste keys, the layout
// at two scales and the host's question which parameter a control drives.

#include "EditorFixture.h"

using namespace orvel::test;

namespace
{
// Fixture for every toolbar test. It opens an editor, attaches a HostRecorder to the processor,
// and ticks once, so each test starts with the toolbar showing the fresh model.
struct Toolbar : public EditorTest
{
    Toolbar()
    {
        editor = openEditor();
        // The listener goes on after the editor is open, so the host counts only hold what the
        // tests do.
        processor->addListener (&host);
        editor->tick();
    }
    ~Toolbar() override
    {
        // The recorder is a member of this fixture and is destroyed once this body ends, so the
        // processor must stop reporting to it before then.
        processor->removeListener (&host);
        editor.reset();
    }

    // Clears the host counts, calls the editor's button handler directly rather than going through
    // the button, then ticks so the toolbar reflects the result; afterwards host.values and
    // host.displays cover only this click and its tick.
    void click (juce::Button& b)
    {
        host.reset();
        editor->buttonClicked (&b);
        editor->tick();
    }

    std::unique_ptr<TestEditor> editor;
    HostRecorder host;
};

// Stepping presets sends exactly one display update. Undo and redo send values plus one display
// update. A step with nothing to act on sends neither.
TEST_F (Toolbar, UndoRedoAndPresetSteppingTellTheHostOnlyWhenTheyActed)
{
    auto& pm = processor->getParamManager();

    // A fresh editor has no history and sits on preset 0, so these first two clicks must leave
    // both counts at zero.
    click (editor->undoButton);
    EXPECT_EQ (host.values + host.displays, 0) << "nothing to undo";
    click (editor->prevPresetButton);
    EXPECT_EQ (host.values + host.displays, 0) << "no preset before the first";
    EXPECT_EQ (pm.getCurrentPreset(), 0);

    click (editor->nextPresetButton);
    EXPECT_EQ (pm.getCurrentPreset(), 1);
    EXPECT_EQ (host.displays, 1);

    click (editor->prevPresetButton);
    EXPECT_EQ (pm.getCurrentPreset(), 0);
    EXPECT_EQ (host.displays, 1);

    const auto before = store().getValue (KXP.depth);
    // This change goes through the host path and so records an undo step; the ASSERT_NE makes sure
    // 0.9 really differs from the current value, so the undo that follows is observable.
    processor->setParameterNotifyingHost (KXP.depth, 0.9f);
    const auto after = store().getValue (KXP.depth);
    ASSERT_NE (before, after);

    click (editor->undoButton);
    EXPECT_EQ (store().getValue (KXP.depth), before);
    EXPECT_GT (host.values, 0) << "the undone value reaches the host";
    EXPECT_EQ (host.displays, 1);

    click (editor->redoButton);
    EXPECT_EQ (store().getValue (KXP.depth), after);
    EXPECT_GT (host.values, 0);
    EXPECT_EQ (host.displays, 1);

    // The single step was already redone, so this second redo finds nothing.
    click (editor->redoButton);
    EXPECT_EQ (host.values + host.displays, 0) << "nothing to redo";
}

// triggerClick posts the click through the message loop, so each button's real click path runs
// before its toggle state is read.
TEST_F (Toolbar, ClickedActionButtonsDoNotStayPressed)
{
    // Gives undo something to act on, so the undo button is enabled when it is clicked.
    processor->setParameterNotifyingHost (KXP.depth, 0.9f);
    editor->tick();
    for (auto* b : {&editor->undoButton, &editor->nextPresetButton, &editor->copyABButton})
    {
        b->triggerClick();
        runMessageLoopFor (20);
        EXPECT_FALSE (b->getToggleState());
    }
    // Unlike the action buttons, help is a toggle: it stays on and draws its text in orange.
    editor->helpButton.triggerClick();
    runMessageLoopFor (20);
    EXPECT_TRUE (editor->helpButton.getToggleState()) << "the help toggle keeps its state";
    EXPECT_EQ (editor->helpButton.findColour (juce::TextButton::textColourOnId), juce::Colours::orange);
}

// Switching and copying between A and B changes values the host hears about. None of these clicks
// sends a display update.
TEST_F (Toolbar, ABToggleSwitchesAndCopiesTellTheHostOfTheValues)
{
    auto& pm = processor->getParamManager();
    ASSERT_FALSE (pm.isBActive());

    // While A is current, the visible toggle is stateAButton, and clicking it makes B active and
    // brings up stateBButton in its place.
    click (editor->stateAButton);
    EXPECT_TRUE (pm.isBActive()) << "the toggle shown while A is current switches to B";
    EXPECT_EQ (host.displays, 0);
    EXPECT_TRUE (editor->stateBButton.isVisible());

    processor->setParameterNotifyingHost (KXP.depth, 0.2f);
    editor->tick();
    // With B current at 0.2, copying B to A must leave A's depth equal to the live value, within
    // 1e-3.
    click (editor->copyBAButton);
    EXPECT_NEAR (pm.getStateA().getValue (KXP.depth), store().getValue (KXP.depth), 1e-3);
    EXPECT_EQ (host.displays, 0);

    // Depth is moved to 0.7 in B first, so returning to A (which holds 0.2) changes values and the
    // host must receive them.
    processor->setParameterNotifyingHost (KXP.depth, 0.7f);
    click (editor->stateBButton);
    EXPECT_FALSE (pm.isBActive());
    EXPECT_GT (host.values, 0) << "switching states changes values the host must see";
    EXPECT_EQ (host.displays, 0);

    click (editor->copyABButton);
    EXPECT_NEAR (pm.getStateB().getValue (KXP.depth), store().getValue (KXP.depth), 1e-3);
}

TEST_F (Toolbar, ChoosingAPresetInTheBoxSelectsItAndTellsTheHost)
{
    // Item ids are preset index plus one, so id 3 selects preset 2. The sync notification runs the
    // box handler before the checks.
    editor->presetBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor->getParamManager().getCurrentPreset(), 2);
    EXPECT_EQ (host.displays, 1);

    host.reset();
    // Text that matches no item selects nothing, and the handler leaves the current preset and the
    // host alone.
    editor->presetBox.setText ("not a preset", juce::sendNotificationSync);
    EXPECT_EQ (processor->getParamManager().getCurrentPreset(), 2) << "a text that is no item selects nothing";
    EXPECT_EQ (host.displays, 0);
}

// A drag on a bound slider must reach the host parameter as begin, value, end, in that order. The
// same calls on an unbound slider must add no event.
TEST_F (Toolbar, SliderGesturesFrameTheValueForTheHost)
{
    BetterSlider slider ("s");
    slider.setParameterInfo (processor->getParamManager()[KXP.depth], KXP.depth);
    BetterSlider unbound ("u");
    juce::StringArray events;
    // Records each callback as text; values use two decimals, so 0.25 shows as "value 0.25".
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray& events;
        explicit Gestures (juce::StringArray& e) : events (e) {}
        void parameterValueChanged (int, float v) override { events.add ("value " + juce::String (v, 2)); }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    } gestures (events);
    auto* wrapper = processor->getHostParameter (KXP.depth);
    wrapper->addListener (&gestures);

    // The value is set without notification and then passed on by hand, just as a drag would pass
    // it between its start and end.
    editor->sliderDragStarted (&slider);
    slider.setValue (0.25, juce::dontSendNotification);
    editor->sliderValueChanged (&slider);
    editor->sliderDragEnded (&slider);
    editor->sliderDragStarted (&unbound);
    editor->sliderValueChanged (&unbound);
    editor->sliderDragEnded (&unbound);
    wrapper->removeListener (&gestures);

    EXPECT_EQ (events, juce::StringArray ({"begin", "value 0.25", "end"}));
    EXPECT_FLOAT_EQ (processor->getParamManager()[KXP.depth]->getNormalizedValue(), 0.25f);
    // The whole gesture must leave one undo step for the depth change.
    EXPECT_TRUE (store().undoInfo.canUndo()) << "the gesture left one undo step";
}

// Each row gives slider mode, sensitivity and increment mode, followed by the settings expected on
// every registered slider. The rows lie on drag = 950 − 4 × sensitivity and velocity sensitivity =
// 0.6 + 0.0075 × sensitivity, e.g. 200 gives 150 and 2.1.
TEST_F (Toolbar, SliderSettingsFollowTheSensitivityFormula)
{
    struct Case
    {
        int mode, sensitivity, increment;
        bool velocity;
        int drag;
        double velocitySensitivity;
        bool stepped;
    };
    const Case cases[] = {
        {0, 100, 1, false, 550, 1.35, true}, // stepped increments drag linearly
        {0, 100, 0, true, 550, 1.35, false}, {0, 0, 0, true, 950, 0.6, false},
        {0, 200, 0, true, 150, 2.1, false},  {1, 100, 0, false, 550, 1.35, false},
    };
    BetterSlider a ("a"), b ("b");
    editor->sliders.add (&a);
    editor->sliders.add (&b);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.sensitivity) + " " + juce::String (c.increment));
        editor->updateSliderMode (c.mode, c.sensitivity, c.increment);
        for (auto* s : {&a, &b})
        {
            EXPECT_EQ (s->getVelocityBasedMode(), c.velocity);
            EXPECT_EQ (s->getMouseDragSensitivity(), c.drag);
            EXPECT_NEAR (s->getVelocitySensitivity(), c.velocitySensitivity, 1e-6);
            EXPECT_EQ (s->getVelocityThreshold(), 1);
            EXPECT_NEAR (s->getVelocityOffset(), 0.02, 1e-9);
            EXPECT_FALSE (s->getVelocityModeIsSwappable()) << "no key swaps the mode";
            EXPECT_EQ (s->steppedModeSwap, c.stepped);
        }
    }

    // The tick applies the shared settings and the stored increment mode.
    auto& globals = processor->getGlobalParams();
    // Mode 0, sensitivity 200 and increment mode "0" should make the tick apply the same settings
    // as the {0, 200, 0} row: velocity mode with a drag of 150.
    globals[QuillonAudioProcessor::sliderMode]->setNormalizedValue (
        globals[QuillonAudioProcessor::sliderMode]->logicalToNormalized (0), true, 0xffff);
    globals[QuillonAudioProcessor::mouseSensitivity]->setNormalizedValue (
        globals[QuillonAudioProcessor::mouseSensitivity]->logicalToNormalized (200), true, 0xffff);
    store().setConfigValue ("sliderIncrement", "mode", "0");
    editor->tick();
    EXPECT_TRUE (a.getVelocityBasedMode());
    EXPECT_EQ (a.getMouseDragSensitivity(), 150);
    editor->sliders.clear();
}

// A registered slider picks up a changed default only on the editor's next tick. The double-click
// value is compared in normalized form.
TEST_F (Toolbar, RegisteredSlidersFollowANewDefaultAndCanLoseTextEditing)
{
    auto* depth = processor->getParamManager()[KXP.depth];
    BetterSlider slider ("s");
    slider.setParameterInfo (depth, KXP.depth);
    editor->sliders.add (&slider);
    editor->tick();

    depth->setDefaultValueLogical (7.0);
    // Before the tick the slider still holds the old default.
    EXPECT_NE (slider.getDoubleClickReturnValue(), depth->logicalToNormalized (7.0));
    editor->tick();
    EXPECT_FLOAT_EQ ((float) slider.getDoubleClickReturnValue(), depth->logicalToNormalized (7.0));

    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 16);
    slider.setTextBoxIsEditable (true);
    // Only editability is turned off; the text box keeps its 50 by 16 size.
    editor->disableSliderTextEditing();
    EXPECT_FALSE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getTextBoxWidth(), 50);
    EXPECT_EQ (slider.getTextBoxHeight(), 16);
    editor->sliders.clear();
}

TEST_F (Toolbar, CtrlCAndCtrlVCopyAndPasteTheState)
{
    // The clipboard is seeded, so any change can only come from the editor. A plain C without
    // modifiers is not handled and leaves the clipboard alone.
    juce::SystemClipboard::copyTextToClipboard ("nothing");
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('C'), editor.get()));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "nothing");

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('C', juce::ModifierKeys::ctrlModifier, 0), editor.get()));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), editor->getStateLine());

    juce::SystemClipboard::copyTextToClipboard ("nothing");
    const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    // Ctrl+Shift+C copies the same state line as Ctrl+C.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('C', ctrlShift, 0), editor.get()));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), editor->getStateLine());

    const auto line = editor->getStateLine();
    const auto before = store().getValue (KXP.depth);
    processor->setParameterNotifyingHost (KXP.depth, 0.95f);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('V', juce::ModifierKeys::ctrlModifier, 0), editor.get()));
    EXPECT_EQ (store().getValue (KXP.depth), before);
    // Ctrl+X is not one of the editor's keys.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('X', juce::ModifierKeys::ctrlModifier, 0), editor.get()));
}

// At scale 1 and 1000 wide, the buttons are 24 by 22, set 3 from the top and 25 apart. Previous
// and next stack in 11-high halves, and help sits just left of settings.
TEST_F (Toolbar, LayoutAtScalesOneAndTwo)
{
    editor->contentWidth = 1000;
    editor->forceScale();
    ASSERT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->undoButton.getBounds(), juce::Rectangle<int> (3, 3, 24, 22));
    EXPECT_EQ (editor->redoButton.getBounds(), juce::Rectangle<int> (28, 3, 24, 22));
    EXPECT_EQ (editor->presetBox.getBounds(), juce::Rectangle<int> (66, 3, 214, 22));
    EXPECT_EQ (editor->prevPresetButton.getBounds(), juce::Rectangle<int> (281, 3, 24, 11));
    EXPECT_EQ (editor->nextPresetButton.getBounds(), juce::Rectangle<int> (281, 14, 24, 11));
    EXPECT_EQ (editor->stateAButton.getBounds(), juce::Rectangle<int> (319, 3, 36, 22));
    EXPECT_EQ (editor->copyABButton.getBounds(), juce::Rectangle<int> (356, 3, 36, 22));
    EXPECT_EQ (editor->settingsButton.getBounds(), juce::Rectangle<int> (947, 3, 24, 22));
    EXPECT_EQ (editor->helpButton.getBounds(), juce::Rectangle<int> (922, 3, 24, 22));
    EXPECT_EQ (editor->curtain.getBounds(), editor->getLocalBounds());

    // Doubling the scale doubles every coordinate, e.g. undo (3, 3, 24, 22) becomes (6, 6, 48, 44)
    // and settings 947 becomes 1894.
    editor->setScale (2.0f);
    ASSERT_EQ (editor->getWidth(), 2000);
    EXPECT_EQ (editor->undoButton.getBounds(), juce::Rectangle<int> (6, 6, 48, 44));
    EXPECT_EQ (editor->redoButton.getBounds(), juce::Rectangle<int> (56, 6, 48, 44));
    EXPECT_EQ (editor->presetBox.getBounds(), juce::Rectangle<int> (132, 6, 428, 44));
    EXPECT_EQ (editor->prevPresetButton.getBounds(), juce::Rectangle<int> (562, 6, 48, 22));
    EXPECT_EQ (editor->nextPresetButton.getBounds(), juce::Rectangle<int> (562, 28, 48, 22));
    EXPECT_EQ (editor->stateAButton.getBounds(), juce::Rectangle<int> (638, 6, 72, 44));
    EXPECT_EQ (editor->copyABButton.getBounds(), juce::Rectangle<int> (712, 6, 72, 44));
    EXPECT_EQ (editor->settingsButton.getBounds(), juce::Rectangle<int> (1894, 6, 48, 44));
    EXPECT_EQ (editor->helpButton.getBounds(), juce::Rectangle<int> (1844, 6, 48, 44));

    // The box takes the room left between the step buttons' group and the help button, at most
    // its maximum; insets move the ends.
    editor->setScale (1.0f);
    editor->contentWidth = 400;
    editor->forceScale();
    // At 400 wide, the box's width is what is left between its start at 66 and the help button:
    // 105 px, against 214 at 1000 wide.
    EXPECT_EQ (editor->presetBox.getWidth(), 322 + 1 - 56 - 24 - 72 - 66);
    editor->contentWidth = 1000;
    // The left inset moves the box start from 66 to 76, and the box is cut to its 150 maximum. The
    // right inset moves settings from 947 to 927.
    editor->presetBoxMaxWidth = 150;
    editor->toolbarInsetLeft = 10;
    editor->toolbarInsetRight = 20;
    editor->forceScale();
    EXPECT_EQ (editor->presetBox.getBounds(), juce::Rectangle<int> (76, 3, 150, 22));
    EXPECT_EQ (editor->settingsButton.getX(), 927);
    editor->contentWidth = 100;
    editor->forceScale();
    EXPECT_EQ (editor->presetBox.getWidth(), 0) << "no room leaves no box";

    // Sizes scale and round: 24 × 1.25 = 30, and 22 × 1.25 = 27.5 comes out as 28.
    editor->setScale (1.25f);
    EXPECT_EQ (editor->undoButton.getWidth(), 30);
    EXPECT_EQ (editor->undoButton.getHeight(), 28);
}

// Only a BetterSlider bound with setParameterInfo reports its index. Unbound sliders, buttons and
// the preset box answer -1.
TEST_F (Toolbar, TheHostLearnsTheParameterOfBoundSlidersOnly)
{
    BetterSlider slider ("s");
    slider.setParameterInfo (processor->getParamManager()[KXP.depth], KXP.depth);
    BetterSlider unbound ("u");
    EXPECT_EQ (editor->getControlParameterIndex (slider), KXP.depth);
    EXPECT_EQ (editor->getControlParameterIndex (unbound), -1);
    EXPECT_EQ (editor->getControlParameterIndex (editor->undoButton), -1);
    EXPECT_EQ (editor->getControlParameterIndex (editor->presetBox), -1);
}

TEST_F (Toolbar, HelpOverlaySlotTakesTheWholeEditorAndSilencesTooltips)
{
    // The overlay is handed to the editor as a raw pointer and is not deleted here. While it is
    // shown it covers the editor, turns tooltips off, and follows the editor's scale and bounds.
    auto* help = new DynamicHelpOverlay();
    editor->addDynamicHelpOverlay (help);
    EXPECT_EQ (editor->getHelpOverlay(), help);
    EXPECT_EQ (help->getBounds(), editor->getLocalBounds());
    EXPECT_FALSE (editor->tooltipWindow.isEnabled());
    editor->setScale (1.25f);
    EXPECT_FLOAT_EQ (help->getScale(), 1.25f);
    EXPECT_EQ (help->getBounds(), editor->getLocalBounds());

    help->sendChangeMessage();
    // A change message from the overlay makes the editor drop it. This happens asynchronously, so
    // the message loop is pumped until it is gone, and tooltips come back.
    ASSERT_TRUE (pumpUntil ([&] { return editor->getHelpOverlay() == nullptr; }));
    EXPECT_TRUE (editor->tooltipWindow.isEnabled());

    // The toggle switched off removes it as well.
    editor->addDynamicHelpOverlay (new DynamicHelpOverlay());
    // The toggle is switched off without notification and the handler is called directly, so the
    // editor sees an off toggle, removes the overlay and re-enables tooltips.
    editor->helpButton.setToggleState (false, juce::dontSendNotification);
    editor->buttonClicked (&editor->helpButton);
    EXPECT_EQ (editor->getHelpOverlay(), nullptr);
    EXPECT_TRUE (editor->tooltipWindow.isEnabled());
}

TEST_F (Toolbar, HelpAreasCoverTheToolbarGroups)
{
    // Five named areas in a fixed order. Undo/redo is exactly the union of its two buttons, and
    // the preset group must at least contain the box and the step buttons.
    const auto areas = editor->getToolbarHelpAreas();
    ASSERT_EQ (areas.size(), 5u);
    EXPECT_EQ (areas[0].first, "undoRedo");
    EXPECT_EQ (areas[0].second, editor->undoButton.getBounds().getUnion (editor->redoButton.getBounds()));
    EXPECT_EQ (areas[1].first, "presetManagement");
    EXPECT_TRUE (areas[1].second.contains (editor->presetBox.getBounds()));
    EXPECT_TRUE (areas[1].second.contains (editor->nextPresetButton.getBounds()));
    EXPECT_EQ (areas[2].first, "abStates");
    EXPECT_EQ (areas[3], std::make_pair (juce::String ("settings"), editor->settingsButton.getBounds()));
    EXPECT_EQ (areas[4], std::make_pair (juce::String ("help"), editor->helpButton.getBounds()));

    // A widget of no size adds nothing to its group's area (not the origin it sits at).
    struct Case
    {
        juce::Component& gone;
        int area;
        juce::Component& rest;
    };
    const Case cases[] = {
        {editor->redoButton, 0, editor->undoButton},
        {editor->undoButton, 0, editor->redoButton},
        {editor->stateAButton, 2, editor->copyABButton},
        {editor->copyABButton, 2, editor->stateAButton},
    };
    for (const auto& c : cases)
    {
        // The bounds are saved and restored, so each case starts from the unchanged layout.
        const auto kept = c.gone.getBounds();
        c.gone.setBounds (0, 0, 0, 0);
        EXPECT_EQ (editor->getToolbarHelpAreas()[(size_t) c.area].second, c.rest.getBounds()) << c.gone.getName();
        c.gone.setBounds (kept);
    }
}
} // namespace

namespace
{
// Switching the help toggle on builds a hover-help overlay that takes the editor's scale, with the
// tip scaled by 1.25 × hostScale. Its areas copy getToolbarHelpAreas key by key and bounds by
// bounds, all with side 0.
TEST_F (Toolbar, OlderHelpToggleFillsTheHoverHelpWithTheToolbarAreas)
{
    editor->setScale (1.25f);
    editor->helpButton.setToggleState (true, juce::dontSendNotification);
    editor->buttonClicked (&editor->helpButton);
    auto* help = editor->getHelpOverlay();
    ASSERT_NE (help, nullptr);
    EXPECT_FLOAT_EQ (help->getScale(), 1.25f);
    EXPECT_FLOAT_EQ (help->tip.scale, 1.25f * help->hostScale);
    const auto expected = editor->getToolbarHelpAreas();
    ASSERT_EQ (help->getAreas().size(), (int) expected.size());
    for (int i = 0; i < help->getAreas().size(); ++i)
    {
        EXPECT_EQ (help->getAreas()[i].key, expected[(size_t) i].first);
        EXPECT_EQ (help->getAreas()[i].bounds, expected[(size_t) i].second);
        EXPECT_EQ (help->getAreas()[i].side, 0);
    }
    editor->tick();
    EXPECT_EQ (help->getAreas().size(), (int) expected.size()) << "the tick refills, it does not append";

    // Switching the toggle off removes this overlay as well.
    editor->helpButton.setToggleState (false, juce::dontSendNotification);
    editor->buttonClicked (&editor->helpButton);
    EXPECT_EQ (editor->getHelpOverlay(), nullptr);
}
} // namespace
