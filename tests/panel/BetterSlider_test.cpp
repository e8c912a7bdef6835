/*
 * Tests a rotary slider bound to one parameter of a real processor. The SliderTest fixture builds
 * the processor and wires the slider to it through PanelLink, which forwards gestures the way the
 * panel does. HostLog records what the host wrapper of the bound parameter hears, so each test can
 * check both the stored normalized value and the begin/value/end sequence. Mouse and wheel events
 * are synthesized and sent straight to the slider's handlers. The tests cover binding, drags with
 * and without snapping, alt- and double-click resets, text conversion, wheel steps and their
 * modifiers, following the parameter through the UI state poller, and where the artwork is
 * painted.
 */
#include "panel/BetterSlider.h"

#include "dsp/KXP.h"
#include "editor/KX_UI_State.h"
#include "params/ParamList.h"
#include "params/Parameter.h"
#include "params/UberParamManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Mods = juce::ModifierKeys;

/** What the host wrapper of one parameter is told. */
struct HostLog : public juce::AudioProcessorParameter::Listener
{
    // Values are logged with three decimals so a test can compare whole strings; 0.5, for example,
    // becomes "value 0.500".
    void parameterValueChanged (int, float v) override { events.add ("value " + juce::String (v, 3)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::StringArray events;
};

/** Passes a slider's gestures to the processor the way the main panel does. */
struct PanelLink : public juce::Slider::Listener
{
    PanelLink (OrvelProcessor& p, int i) : processor (p), index (i) {}

    void sliderValueChanged (juce::Slider* s) override
    {
        processor.setParameterNotifyingHost (index, (float) s->getValue());
    }
    // The gesture opens on the host before the parameter manager learns the UI holds it, and
    // sliderDragEnded releases in the reverse order, so the host sees begin and end around every
    // value the drag sends.
    void sliderDragStarted (juce::Slider*) override
    {
        processor.beginParameterChangeGesture (index);
        processor.getUberParamManager().touchParameterFromUI (index);
    }
    void sliderDragEnded (juce::Slider*) override
    {
        processor.getUberParamManager().releaseParameterFromUI (index);
        processor.endParameterChangeGesture (index);
    }

    OrvelProcessor& processor;
    int index;
};

// Builds an event from the main mouse source whose press point is downPos, so a drag is measured
// from there and counts as dragged whenever pos differs from downPos; wheel events pass zero
// clicks.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos, Mods mods,
                          int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos, now, clicks,
                             pos != downPos);
}

// Carries only vertical motion plus the smooth and reversed flags the wheel tests vary; inertial
// motion is always off.
juce::MouseWheelDetails wheelOf (float deltaY, bool smooth = false, bool reversed = false)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = reversed;
    w.isSmooth = smooth;
    w.isInertial = false;
    return w;
}

/** A rotary slider bound to a parameter of a real processor, with the panel's link to it. */
struct SliderTest : public ::testing::Test
{
    // Clears the saved configuration file and the last manager instance when the fixture is built,
    // and again in the destructor once the processor is gone.
    SliderTest() { reset(); }

    // Unhooks the panel link and the host log while the processor and its parameters still exist,
    // since both refer to them, then destroys the processor before clearing what it left behind.
    ~SliderTest() override
    {
        if (link != nullptr)
            slider.removeListener (link.get());
        if (hostIndex >= 0)
            processor->getParameters()[hostIndex]->removeListener (&host);
        processor.reset();
        reset();
    }

    static void reset()
    {
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
    }

    // Reads from the processor's own manager, so a test sees the same Parameter object the slider
    // is bound to.
    Parameter& param (int index) { return *processor->getParamManager()[index]; }

    // Style and size are set first, making a 60 by 60 rotary with no text box whose middle (30,
    // 30) the drag and wheel helpers use. hostIndex is remembered so stored() and setStored()
    // address the bound parameter.
    void bind (int index)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 54, 18);
        slider.setSize (60, 60);
        // As the editor sets every slider: a modifier key never switches to velocity dragging.
        slider.setVelocityModeParameters (1.0, 1, 0.0, false);
        slider.setParameterInfo (&param (index), index);
        link = std::make_unique<PanelLink> (*processor, index);
        slider.addListener (link.get());
        hostIndex = index;
        processor->getParameters()[index]->addListener (&host);
    }

    float stored() { return param (hostIndex).getNormalizedValue(); }

    // Writes through the processor as the host would, then moves the slider without notifying its
    // listeners so PanelLink sends nothing. Finally it clears the host log so assertions see only
    // what the test's own action causes.
    void setStored (float v)
    {
        processor->setParameterNotifyingHost (hostIndex, v);
        slider.setValue (v, juce::dontSendNotification);
        host.events.clear();
    }

    /** Press in the middle, drag up by dy pixels, release. */
    void drag (float dy, Mods mods)
    {
        const juce::Point<float> start{30.0f, 30.0f};
        // Screen y grows downward, so subtracting dy moves up; with 250 pixels for the full range
        // the value rises by dy / 250.
        const juce::Point<float> end{30.0f, 30.0f - dy};
        slider.mouseDown (mouseAt (slider, start, start, mods));
        slider.mouseDrag (mouseAt (slider, end, start, mods));
        slider.mouseUp (mouseAt (slider, end, start, mods));
    }

    void wheel (float deltaY, Mods mods = {}, bool smooth = false, bool reversed = false)
    {
        const juce::Point<float> p{30.0f, 30.0f};
        slider.mouseWheelMove (mouseAt (slider, p, p, mods, 0), wheelOf (deltaY, smooth, reversed));
    }

    std::unique_ptr<OrvelProcessor> processor = std::make_unique<OrvelProcessor>();
    BetterSlider slider{"s"};
    std::unique_ptr<PanelLink> link;
    HostLog host;
    int hostIndex = -1;
};

// The framework's default drag: 250 pixels for the whole range.
constexpr float fullDragPixels = 250.0f;

// An interval of 0 marks depth as continuous, the only case whose text box becomes editable, even
// though each slider starts with editing switched off.
TEST_F (SliderTest, BindingTakesRangeStepsValueWheelStepAndDefaultFromTheParameter)
{
    struct Case
    {
        int index;
        double interval;
        bool editable;
    };
    for (const auto& c : {Case{KXP.active, 1.0, false}, Case{KXP.focus_listen, 0.5, false},
                          Case{KXP.oversampling, 1.0 / 3.0, false}, Case{KXP.depth, 0.0, true}})
    {
        BetterSlider s ("s");
        s.setTextBoxIsEditable (false);
        auto& p = param (c.index);
        s.setParameterInfo (&p, c.index);
        SCOPED_TRACE (p.getInternalName());
        EXPECT_EQ (s.getParameter(), &p);
        EXPECT_EQ (s.getParameterIndex(), c.index);
        EXPECT_NEAR (s.getInterval(), c.interval, 1e-9);
        EXPECT_EQ (s.isTextBoxEditable(), c.editable) << "only continuous parameters make the text editable";
        float lo = 0.0f, hi = 0.0f;
        p.getVisualRangeNormalized (lo, hi);
        EXPECT_DOUBLE_EQ (s.getMinimum(), lo);
        EXPECT_DOUBLE_EQ (s.getMaximum(), hi);
        EXPECT_FLOAT_EQ ((float) s.getValue(), p.getNormalizedValue());
        EXPECT_FLOAT_EQ ((float) s.getWheelStep(), p.getIncrement (true));
        EXPECT_FLOAT_EQ ((float) s.getDoubleClickReturnValue(), p.logicalToNormalized (p.getDefaultValue()));
        EXPECT_TRUE (s.isDoubleClickReturnEnabled());
    }

    BetterSlider unbound ("u");
    EXPECT_EQ (unbound.getParameter(), nullptr);
    EXPECT_EQ (unbound.getParameterIndex(), -1);
    // An unbound slider keeps index -1 and a wheel step of 0.05.
    EXPECT_DOUBLE_EQ (unbound.getWheelStep(), 0.05);
}

TEST_F (SliderTest, ADragReachesTheStoreAsOneGesture)
{
    bind (KXP.depth);
    setStored (0.3f);
    drag (50.0f, Mods::leftButtonModifier);
    // 50 pixels out of 250 add 0.2, so 0.3 becomes 0.5, which is also the last value the host
    // hears before end.
    EXPECT_NEAR (stored(), 0.3f + 50.0f / fullDragPixels, 1e-5);
    ASSERT_GE (host.events.size(), 3);
    EXPECT_EQ (host.events[0], "begin");
    EXPECT_EQ (host.events[host.events.size() - 2], "value " + juce::String (0.5f, 3));
    EXPECT_EQ (host.events[host.events.size() - 1], "end");
}

TEST_F (SliderTest, SnappingFollowsCtrlRightButtonAndTheSwappedMode)
{
    bind (KXP.tilt);
    auto& p = param (KXP.tilt);
    // From 0 dB up by 0.23 of the range: 5.52 dB, whose nearest snap value is 6 dB.
    const float continuous = p.logicalToNormalized (0.0) + 0.23f;
    const float snapped = p.logicalToNormalized (6.0);
    struct Case
    {
        Mods mods;
        bool swap;
        float expected;
    };
    // A plain left drag moves freely, while ctrl or the right button snaps; steppedModeSwap makes
    // the plain drag snap and the ctrl drag free.
    for (const auto& c :
         {Case{Mods::leftButtonModifier, false, continuous},
          Case{Mods (Mods::leftButtonModifier | Mods::ctrlModifier), false, snapped},
          Case{Mods::rightButtonModifier, false, snapped}, Case{Mods::leftButtonModifier, true, snapped},
          Case{Mods (Mods::leftButtonModifier | Mods::ctrlModifier), true, continuous}})
    {
        SCOPED_TRACE (juce::String (c.mods.getRawFlags()) + (c.swap ? " swapped" : ""));
        slider.steppedModeSwap = c.swap;
        // Each case restarts from 0 dB so the outcome of one case cannot carry into the next.
        setStored (p.logicalToNormalized (0.0));
        drag (0.23f * fullDragPixels, c.mods);
        EXPECT_NEAR (stored(), c.expected, 1e-5);
    }
}

TEST_F (SliderTest, CtrlPressedInTheMiddleOfADragSnapsAtOnceAndNothingSnapsOutsideADrag)
{
    bind (KXP.tilt);
    auto& p = param (KXP.tilt);
    setStored (p.logicalToNormalized (0.0));
    const juce::Point<float> start{30.0f, 30.0f};
    const juce::Point<float> a{30.0f, 30.0f - 0.23f * fullDragPixels};
    const juce::Point<float> b{30.0f, a.y - 1.0f};
    slider.mouseDown (mouseAt (slider, start, start, Mods::leftButtonModifier));
    slider.mouseDrag (mouseAt (slider, a, start, Mods::leftButtonModifier));
    EXPECT_NEAR (stored(), p.logicalToNormalized (0.0) + 0.23f, 1e-5);
    // One more pixel with ctrl now held already lands on the 6 dB snap value, so snapping takes
    // effect mid-drag without a new press.
    slider.mouseDrag (mouseAt (slider, b, start, Mods (Mods::leftButtonModifier | Mods::ctrlModifier)));
    EXPECT_NEAR (stored(), p.logicalToNormalized (6.0), 1e-5);
    slider.mouseUp (mouseAt (slider, b, start, Mods (Mods::leftButtonModifier | Mods::ctrlModifier)));

    // snapValue returns its input unchanged when no drag is in progress, and also for a slider
    // without a parameter even while ctrl is held on a press.
    EXPECT_DOUBLE_EQ (slider.snapValue (0.61, juce::Slider::notDragging), 0.61) << "the mouse is up";
    BetterSlider unbound ("u");
    unbound.mouseDown (mouseAt (unbound, start, start, Mods (Mods::leftButtonModifier | Mods::ctrlModifier)));
    EXPECT_DOUBLE_EQ (unbound.snapValue (0.61, juce::Slider::absoluteDrag), 0.61) << "no parameter";
}

TEST_F (SliderTest, AltClickReturnsToTheDefaultUnlessLocked)
{
    bind (KXP.recover);
    auto& p = param (KXP.recover);
    const float def = p.logicalToNormalized (p.getDefaultValue());
    const juce::Point<float> at{30.0f, 30.0f};
    const auto click = [&] (Mods mods)
    {
        slider.mouseDown (mouseAt (slider, at, at, Mods (mods.getRawFlags() | Mods::leftButtonModifier)));
        slider.mouseUp (mouseAt (slider, at, at, Mods (mods.getRawFlags() | Mods::leftButtonModifier)));
    };

    // Without the lock, alt-click resets. With altClickLock set, alt alone starts an ordinary drag
    // whose begin and end reach the host with no value in between, and shift+ctrl+alt resets
    // instead; clearing the lock brings back alt alone.
    setStored (0.2f);
    click (Mods::altModifier);
    EXPECT_FLOAT_EQ (stored(), def) << "without the lock";

    slider.altClickLock = true;
    setStored (0.2f);
    click (Mods::altModifier);
    EXPECT_FLOAT_EQ (stored(), 0.2f);
    EXPECT_EQ (host.events, juce::StringArray ({"begin", "end"})) << "an ordinary drag started";
    click (Mods (Mods::shiftModifier | Mods::ctrlModifier | Mods::altModifier));
    EXPECT_FLOAT_EQ (stored(), def);

    slider.altClickLock = false;
    setStored (0.2f);
    click (Mods::altModifier);
    EXPECT_FLOAT_EQ (stored(), def) << "the lock left the reset modifiers as they were";
}

TEST_F (SliderTest, DoubleClickReturnsToTheDefault)
{
    bind (KXP.tilt);
    // Sets 0.9 through the parameter manager as the host would, then matches the slider to it
    // without notifying, so only the double-click produces host events.
    processor->getUberParamManager().setParameterFromHost (KXP.tilt, 0.9f);
    slider.setValue (0.9, juce::dontSendNotification);
    host.events.clear();
    const juce::Point<float> at{30.0f, 30.0f};
    slider.mouseDoubleClick (mouseAt (slider, at, at, Mods::leftButtonModifier, 2));
    // The reset must land on the normalized position of 0 dB and reach the host as exactly three
    // events.
    EXPECT_FLOAT_EQ (stored(), param (KXP.tilt).logicalToNormalized (0.0));
    EXPECT_EQ (host.events.size(), 3) << host.events.joinIntoString (", ");
}

TEST_F (SliderTest, TextComesFromTheParameterAndUnreadableTextChangesNothing)
{
    bind (KXP.depth);
    auto& p = param (KXP.depth);
    // Text in both directions comes from the parameter; text it cannot read yields the slider's
    // current value, so nothing changes.
    EXPECT_EQ (slider.getTextFromValue (0.25), p.normalizedToTextLabel (0.25f));
    float typed = 0.0f;
    ASSERT_TRUE (p.textToNormalizedFromUI ("4", typed));
    EXPECT_FLOAT_EQ ((float) slider.getValueFromText ("4"), typed);
    setStored (0.7f);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("loud"), slider.getValue());

    // A string converter set on the slider takes precedence over the parameter's label.
    slider.setStringConvert ([] (double v, juce::String* s) { *s = "x" + juce::String (v, 1); });
    EXPECT_EQ (slider.getTextFromValue (0.5), "x0.5");

    // Without a parameter, text shows two decimals and any parsed text gives back the current
    // value, here 0.4.
    BetterSlider unbound ("u");
    unbound.setValue (0.4);
    EXPECT_EQ (unbound.getTextFromValue (0.123), "0.12");
    EXPECT_DOUBLE_EQ (unbound.getValueFromText ("0.9"), 0.4);
}

TEST_F (SliderTest, TypedTextReachesTheStore)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, 18);
    bind (KXP.depth);
    // bind() switches to NoTextBox, so the text box style is applied again afterwards to bring the
    // label back.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, 18);
    slider.setSize (60, 80);
    juce::Label* box = nullptr;
    // The text box is a Label child of the slider; if there were several, the last one found would
    // be used.
    for (auto* child : slider.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            box = l;
    ASSERT_NE (box, nullptr);
    float expected = 0.0f;
    ASSERT_TRUE (param (KXP.depth).textToNormalizedFromUI ("4", expected));
    // Synchronous notification makes the typed value reach the processor before the assertion
    // runs.
    box->setText ("4", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (stored(), expected);

    box->setText ("loud", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (stored(), expected) << "unreadable text keeps the value";
}

TEST_F (SliderTest, WheelOnAContinuousSliderStepsByTheIncrementWithAFineShiftStep)
{
    bind (KXP.depth);
    const double step = slider.getWheelStep();
    struct Case
    {
        float deltaY;
        Mods mods;
        bool reserved;
        bool reversed;
        bool swapped;
        double delta;
    };
    const Mods shift = Mods::shiftModifier;
    // Ctrl with the swapped modes is the continuous wheel of a parameter with snap values.
    for (const auto& c :
         {Case{0.1f, {}, false, false, false, step}, Case{-0.1f, {}, false, false, false, -step},
          Case{0.1f, shift, false, false, false, step * 0.1}, Case{0.1f, shift, true, false, false, step},
          Case{0.1f, Mods (Mods::shiftModifier | Mods::ctrlModifier), false, false, true, step},
          Case{0.1f, Mods::ctrlModifier, false, false, true, step}, Case{0.1f, {}, false, true, false, -step}})
    {
        SCOPED_TRACE (juce::String (c.deltaY) + " mods " + juce::String (c.mods.getRawFlags()));
        slider.shiftReserved = c.reserved;
        slider.steppedModeSwap = c.swapped;
        setStored (0.5f);
        wheel (c.deltaY, c.mods, false, c.reversed);
        EXPECT_NEAR (stored(), 0.5 + c.delta, 1e-6);
        // Each wheel move must form a gesture of its own: begin first, end third.
        EXPECT_EQ (host.events.size(), 3) << host.events.joinIntoString (", ");
        EXPECT_EQ (host.events[0], "begin");
        EXPECT_EQ (host.events[2], "end");
    }
    slider.steppedModeSwap = false;

    setStored (0.5f);
    wheel (0.0f);
    EXPECT_TRUE (host.events.isEmpty()) << "no vertical motion, no gesture";

    setStored (0.5f);
    wheel (0.01f, {}, true);
    // Smooth motion scales the step by 25.6 per unit of delta, so 0.01 moves the value by 0.256 of
    // a step.
    EXPECT_NEAR (stored(), 0.5 + 0.01 * 25.6 * step, 1e-6) << "track-pad motion scales the step";
}

TEST_F (SliderTest, SteppedWheelWalksTheSnapValues)
{
    bind (KXP.tilt);
    auto& p = param (KXP.tilt);
    const auto norm = [&] (double db) { return p.logicalToNormalized (db); };
    const Mods ctrl = Mods::ctrlModifier;

    // With ctrl the wheel walks snap values, here from 2 dB to the next one at 4 dB and back.
    setStored (norm (2.0));
    wheel (0.1f, ctrl);
    EXPECT_FLOAT_EQ (stored(), norm (4.0));
    wheel (-0.1f, ctrl);
    EXPECT_FLOAT_EQ (stored(), norm (2.0));

    setStored (norm (3.9));
    wheel (0.1f, ctrl);
    EXPECT_FLOAT_EQ (stored(), norm (4.0)) << "a value below a snap value moves to it first";

    // 12 dB is the last snap value, so a further step up stays there.
    setStored (norm (12.0));
    wheel (0.1f, ctrl);
    EXPECT_FLOAT_EQ (stored(), norm (12.0)) << "the last snap value stays";

    setStored (norm (2.0));
    wheel (0.1f, ctrl, false, true);
    EXPECT_FLOAT_EQ (stored(), norm (0.0)) << "reversed wheel";

    slider.steppedModeSwap = true;
    setStored (norm (2.0));
    wheel (0.1f);
    EXPECT_FLOAT_EQ (stored(), norm (4.0)) << "swapped: plain wheel steps";
}

TEST_F (SliderTest, TrackPadMotionAccumulatesToWholeSnapSteps)
{
    bind (KXP.tilt);
    auto& p = param (KXP.tilt);
    setStored (p.logicalToNormalized (0.0));
    // 0.04 of smooth motion counts as 0.04 * 25.6 = 1.024 and moves nothing. The second move
    // brings the sum to 2.048, enough for one snap step to 2 dB, and the remainder is discarded.
    wheel (0.04f, Mods::ctrlModifier, true);
    EXPECT_FLOAT_EQ (stored(), p.logicalToNormalized (0.0));
    EXPECT_NEAR (slider.getWheelAccumulator(), 1.024, 1e-6);
    wheel (0.04f, Mods::ctrlModifier, true);
    EXPECT_FLOAT_EQ (stored(), p.logicalToNormalized (2.0));
    EXPECT_DOUBLE_EQ (slider.getWheelAccumulator(), 0.0) << "the excess is dropped";

    wheel (0.04f, Mods::ctrlModifier, true);
    const juce::Point<float> at{30.0f, 30.0f};
    // Leaving the slider clears a partial sum so it cannot combine with later motion.
    slider.mouseExit (mouseAt (slider, at, at, {}));
    EXPECT_DOUBLE_EQ (slider.getWheelAccumulator(), 0.0) << "leaving clears it";
}

TEST_F (SliderTest, SmoothWheelOverADiscreteSliderOnlyOpensAndClosesAGesture)
{
    // focus_listen moves in steps of 0.5. A smooth move only opens and closes a gesture with no
    // value, while one notch goes from 0.5 to 1.0.
    bind (KXP.focus_listen);
    setStored (0.5f);
    wheel (0.05f, {}, true);
    EXPECT_FLOAT_EQ (stored(), 0.5f);
    EXPECT_EQ (host.events, juce::StringArray ({"begin", "end"}));

    wheel (0.1f);
    EXPECT_FLOAT_EQ (stored(), 1.0f) << "a notch moves one step";
}

TEST_F (SliderTest, TheSliderFollowsTheParameterThroughTheUiState)
{
    bind (KXP.depth);
    // The poller watches only depth. The follower copies the parameter's value to the slider
    // without notification, so PanelLink does not echo it back to the host.
    KX_UI_State poller (&processor->getUberParamManager());
    poller.watch (KXP.depth);
    struct Follower : public KX_UI_State::Listener
    {
        explicit Follower (BetterSlider& s) : slider (s) {}
        void uiStateChanged (int, double, unsigned int) override
        {
            slider.setValue (slider.getParameter()->getNormalizedValue(), juce::dontSendNotification);
        }
        BetterSlider& slider;
    } follower (slider);
    poller.addListener (&follower);
    poller.checkForUpdates();

    // The host write goes through the parameter manager; the log is cleared afterwards so only
    // what the next poll triggers is checked.
    processor->getUberParamManager().setParameterFromHost (KXP.depth, 0.8f);
    host.events.clear();
    poller.checkForUpdates();
    EXPECT_FLOAT_EQ ((float) slider.getValue(), 0.8f);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), param (KXP.depth).normalizedToTextLabel (0.8f));
    EXPECT_TRUE (host.events.isEmpty()) << "following is not echoed to the host";
    poller.removeListener (&follower);
}

/** Records what the slider asks its look-and-feel to draw. */
struct RecordingLook : public juce::LookAndFeel_V4
{
    // Fills the whole area red so the image shows whether this call drew, and records the slider
    // position it was given.
    void drawRotarySlider (juce::Graphics& g, int, int, int, int, float pos, float, float, juce::Slider&) override
    {
        ++rotary;
        position = pos;
        g.fillAll (juce::Colours::red);
    }
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                           juce::Slider&) override
    {
        ++linear;
    }
    int rotary = 0;
    int linear = 0;
    float position = -1.0f;
};

TEST_F (SliderTest, TheArtworkIsDrawnOverTheChildrenOnly)
{
    bind (KXP.depth);
    RecordingLook look;
    slider.setLookAndFeel (&look);
    setStored (0.25f);
    // The image starts transparent. paint() must leave the centre empty, and only
    // paintOverChildren() draws the rotary, once, at the stored 0.25.
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    {
        juce::Graphics g (image);
        slider.paint (g);
    }
    EXPECT_EQ (look.rotary, 0);
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0) << "nothing below the children";
    {
        juce::Graphics g (image);
        slider.paintOverChildren (g);
    }
    EXPECT_EQ (look.rotary, 1);
    EXPECT_FLOAT_EQ (look.position, 0.25f);
    EXPECT_EQ (image.getPixelAt (30, 30), juce::Colours::red);
    // The look-and-feel is a local destroyed before the fixture's slider, so the slider is
    // detached from it first.
    slider.setLookAndFeel (nullptr);
}

} // namespace

namespace
{
TEST_F (SliderTest, AnInvertedParameterTurnsTheWheelAround)
{
    bind (KXP.tilt);
    auto& p = param (KXP.tilt);
    // With the inverted flag set, a continuous wheel step and a stepped one under the swapped
    // modes are negated, but a ctrl stepped wheel without the swap is not: from 2 dB it still goes
    // to 4 dB.
    p.flags |= Parameter::inverted;
    const auto norm = [&] (double db) { return p.logicalToNormalized (db); };

    slider.steppedModeSwap = true;
    setStored (0.5f);
    wheel (0.1f, Mods::ctrlModifier);
    EXPECT_NEAR (stored(), 0.5f - slider.getWheelStep(), 1e-6) << "continuous: negated";

    setStored (norm (2.0));
    wheel (0.1f);
    EXPECT_FLOAT_EQ (stored(), norm (0.0)) << "stepped with the swapped modes: negated";

    slider.steppedModeSwap = false;
    setStored (norm (2.0));
    wheel (0.1f, Mods::ctrlModifier);
    EXPECT_FLOAT_EQ (stored(), norm (4.0)) << "stepped without the swap: as it is";
}
} // namespace
