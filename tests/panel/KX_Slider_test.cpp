/*
 * Tests how KX_Slider combines several sub-sliders into one control. They check the name and core
 * bounds it takes from the assets, where the value box is placed and how it is scaled to pixels,
 * how each sub-slider is set up by type, and when the value box is shown, held and faded around
 * hovering, text editing, alt-click resets and flashes. Each test builds its control on a fresh
 * OrvelProcessor whose UberParamManager supplies the bound parameter. The fade is driven either by
 * calling its timer directly through advance or by running the real message loop. The fixture
 * clears the config file and the last manager instance around every test so parameter state does
 * not carry from one test to the next.
 */
#include "panel/KX_Slider.h"

#include "MessageLoop.h"
#include "PanelFixtures.h"
#include "dsp/KXP.h"
#include "params/ParamList.h"
#include "params/Parameter.h"
#include "params/UberParamManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Wraps one non-rotating square SVG layer in a single stack named after the asset, so a test only
// has to vary the name and the core rectangle. The core is set explicitly rather than taken from
// the SVG's own size.
std::shared_ptr<KX_Asset> namedAsset (const juce::String& name, juce::Rectangle<float> core)
{
    std::shared_ptr<KX_Asset> asset = std::make_shared<KX_Asset> (name);
    auto stack = std::make_unique<KX_AssetStack> (name + "_stack");
    stack->addAssetLayer (svgLayer (squareSvg, false));
    asset->addAssetStack (std::move (stack));
    asset->setCoreBounds (core);
    return asset;
}

// Builds a synthetic one-click mouse event at (2, 2) on c, with full pressure and the given
// modifiers, so the control's mouse handlers can be called directly without a real mouse.
juce::MouseEvent eventOn (juce::Component& c, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p{2.0f, 2.0f};
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

// Gives each test its own processor. The config file and the last manager instance are cleared
// both when the fixture is built and after it is torn down.
struct ControlTest : public ::testing::Test
{
    ControlTest() { reset(); }
    ~ControlTest() override
    {
        // Destroys the processor before the cleanup, the reverse of the constructor's order.
        processor.reset();
        reset();
    }
    static void reset()
    {
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
    }

    UberParamManager& store() { return processor->getUberParamManager(); }

    /** A knob with a value box under it, bound to Depth. */
    void buildKnob (KX_Slider& k)
    {
        // Sub-slider 0 is the rotary that carries the asset. The value box added next becomes
        // sub-slider 1, which box() and findTextBoxLabel (1) rely on.
        k.addSlider (KX_Slider::rotary);
        k.setAsset (namedAsset ("knob_depth", {410.7f, 94.71f, 124.0f, 124.0f}));
        k.setRotaryParameters (-132.0f, 132.0f, true);
        k.addSlider (KX_Slider::valueBox);
        // The expectations in AValueBoxIsPlacedUnderTheKnob show this box centred horizontally on
        // the core with x offset 0. It starts 11 units below the core's bottom and is 92 by 28.
        k.setLabelBoundsOffset (0.0f, 11.0f, 92.0f, 28.0f);
        k.setParamManager (&store(), KXP.depth);
        k.setScale (1.0f);
    }

    // The value box is the last sub-slider that buildKnob adds.
    BetterSlider& box (KX_Slider& k) { return *k.getSliders().back().slider; }

    std::unique_ptr<OrvelProcessor> processor = std::make_unique<OrvelProcessor>();
};

/** Ticks the value-box fade as its 20 Hz timer would, for the given time. */
void advance (KX_Slider& k, float ms)
{
    // Converts milliseconds to 50 ms ticks, rounding to the nearest tick: 300 ms gives 6 ticks,
    // 150 ms gives 3 and 650 ms gives 13.
    tick (k.getFade(), (int) (ms / 50.0f + 0.5f));
}
} // namespace

TEST_F (ControlTest, NamesComeFromTheAssetsOrTheParameter)
{
    KX_Slider link;
    link.addSlider (KX_Slider::bar);
    link.setAsset (namedAsset ("slider_chWeight_blue", {10.0f, 10.0f, 20.0f, 40.0f}));
    link.addSlider (KX_Slider::bar);
    link.setAsset (namedAsset ("slider_chWeight_purple", {40.0f, 10.0f, 20.0f, 40.0f}));
    link.addSlider (KX_Slider::valueBox);
    link.setParamManager (&store(), KXP.ch_weight_ms);
    // The prefix both bar asset names share, "slider_chWeight_", becomes the control's name with
    // its trailing underscore dropped.
    EXPECT_EQ (link.getName(), "slider_chWeight");
    ASSERT_EQ (link.getSliders().size(), 3u);
    // With several sub-sliders, each one takes the control name plus a 1-based #n suffix. The
    // single-slider output control below keeps the bare name instead.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (link.getSliders()[(size_t) i].slider->getName(), "slider_chWeight#" + juce::String (i + 1));
    // (10, 10, 20, 40) joined with (40, 10, 20, 40) spans x 10..60 and y 10..50.
    EXPECT_EQ (link.getCoreBounds(), juce::Rectangle<float> (10.0f, 10.0f, 50.0f, 40.0f))
        << "the union of the bars' assets";
    EXPECT_EQ (link.getParamIndex(), KXP.ch_weight_ms);
    for (auto& d : link.getSliders())
        EXPECT_EQ (d.slider->getParameterIndex(), KXP.ch_weight_ms);

    KX_Slider output;
    output.addSlider (KX_Slider::barWithText);
    output.setLabelBounds ({100.0f, 20.0f, 60.0f, 30.0f});
    output.setParamManager (&store(), KXP.output);
    EXPECT_EQ (output.getName(), "slider_output");
    EXPECT_EQ (output.getSliders()[0].slider->getName(), "slider_output");
    output.setScale (1.0f);
    // At scale 1 the label bounds (100, 20, 60, 30) come out halved as (50, 10, 30, 15), the same
    // halving seen in the knob test.
    EXPECT_EQ (output.getSliders()[0].slider->getBounds(), juce::Rectangle<int> (50, 10, 30, 15));

    KX_Slider odd;
    odd.addSlider (KX_Slider::bar);
    odd.setAsset (namedAsset ("alpha", {}));
    odd.setAsset (namedAsset ("beta", {}));
    EXPECT_EQ (odd.getName(), "alpha") << "no common stem keeps the name";
}

TEST_F (ControlTest, AValueBoxIsPlacedUnderTheKnob)
{
    KX_Slider knob;
    buildKnob (knob);
    EXPECT_EQ (knob.getCoreBounds(), juce::Rectangle<float> (410.7f, 94.71f, 124.0f, 124.0f));
    const auto& entry = knob.getSliders().back();
    // Centred on the core: 410.7 + 124 / 2 - 92 / 2 = 426.7. The top is the core's bottom plus the
    // 11 offset: 94.71 + 124 + 11 = 229.71.
    EXPECT_NEAR (entry.bounds.getX(), 426.7f, 1e-3);
    EXPECT_NEAR (entry.bounds.getY(), 229.71f, 1e-3);
    EXPECT_EQ (entry.bounds.getWidth(), 92.0f);
    EXPECT_EQ (entry.bounds.getHeight(), 28.0f);
    // At scale 1 the pixel bounds are half the asset-unit bounds, rounded: 426.7 / 2 gives 213,
    // 229.71 / 2 gives 115, 92 / 2 = 46 and 28 / 2 = 14.
    EXPECT_EQ (entry.slider->getBounds(), juce::Rectangle<int> (213, 115, 46, 14));
    // The knob halves the same way: 410.7 / 2 gives 205, 94.71 / 2 gives 47, and 124 / 2 = 62.
    EXPECT_EQ (knob.getSliders()[0].slider->getBounds(), juce::Rectangle<int> (205, 47, 62, 62));

    knob.setScale (2.0f);
    // At scale 2 asset units map one to one, so the bounds are just the float rectangle rounded.
    EXPECT_EQ (entry.slider->getBounds(), juce::Rectangle<int> (427, 230, 92, 28));
}

TEST_F (ControlTest, TheSubSlidersAreSetUpByType)
{
    KX_Slider c;
    c.addSlider (KX_Slider::rotary);
    c.addSlider (KX_Slider::bar);
    c.addSlider (KX_Slider::barWithText);
    c.addSlider (KX_Slider::valueBox);
    const auto& s = c.getSliders();
    // The order of addSlider fixes each index: rotary 0, bar 1, barWithText 2, valueBox 3.
    EXPECT_EQ (s[0].slider->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (s[1].slider->getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_FALSE (s[1].slider->getSliderSnapsToMousePosition());
    EXPECT_EQ (s[0].slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (s[0].lookAndFeel->findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (s[2].slider->getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (s[2].slider->isTextBoxEditable());
    EXPECT_EQ (s[3].lookAndFeel->findColour (juce::Label::backgroundColourId), juce::Colour (0xff1f1f1f));
    EXPECT_EQ (s[3].slider->getAlpha(), 0.0f) << "a value box starts hidden";
    EXPECT_FALSE (s[3].slider->isTextBoxEditable());
    // Every sub-slider must use the look-and-feel stored in its own entry and must have no cached
    // component image.
    for (auto& d : s)
    {
        EXPECT_EQ (&d.slider->getLookAndFeel(), d.lookAndFeel);
        EXPECT_EQ (d.slider->getCachedComponentImage(), nullptr);
    }
}

TEST_F (ControlTest, LeavingShowsTheValueBoxABitLongerThenFadesIt)
{
    KX_Slider knob;
    buildKnob (knob);
    auto& knobSlider = *knob.getSliders()[0].slider;
    knob.mouseEnter (eventOn (knobSlider));
    EXPECT_EQ (box (knob).getAlpha(), 1.0f);
    EXPECT_TRUE (box (knob).isTextBoxEditable());

    knob.mouseExit (eventOn (knobSlider));
    // Six ticks in, the wait before fading has not yet run out.
    advance (knob, 300.0f);
    EXPECT_EQ (box (knob).getAlpha(), 1.0f) << "still shown during the wait";
    // Three more ticks, nine in all, leave the box about half faded.
    advance (knob, 150.0f);
    EXPECT_NEAR (box (knob).getAlpha(), 0.5f, 0.01f);
    knob.mouseEnter (eventOn (knobSlider));
    EXPECT_EQ (box (knob).getAlpha(), 1.0f) << "entering again shows it at once";
    // Re-entering stops the fade timer as well as restoring full alpha.
    EXPECT_FALSE (knob.getFade().isTimerRunning());

    knob.mouseExit (eventOn (knobSlider));
    // Thirteen ticks cover both the wait and the whole fade.
    advance (knob, 650.0f);
    EXPECT_EQ (box (knob).getAlpha(), 0.0f);
    EXPECT_FALSE (box (knob).isTextBoxEditable()) << "hidden boxes cannot be edited";

    // An open text editor keeps the box until it closes.
    knob.mouseEnter (eventOn (knobSlider));
    juce::TextEditor editor;
    // While an editor is open, leaving does not start the fade. Once the editor closes, the box
    // fades as usual.
    knob.editorShown (nullptr, editor);
    knob.mouseExit (eventOn (knobSlider));
    EXPECT_FALSE (knob.getFade().isTimerRunning());
    knob.editorHidden (nullptr, editor);
    advance (knob, 650.0f);
    EXPECT_EQ (box (knob).getAlpha(), 0.0f);
}

TEST_F (ControlTest, AfterALookAndFeelChangeTheBoxBeingTypedInStaysUntilTheEditEnds)
{
    KX_Slider knob;
    buildKnob (knob);
    auto& knobSlider = *knob.getSliders()[0].slider;
    // A default look-and-feel change (an editor opening or closing) makes every text box anew.
    box (knob).sendLookAndFeelChange();
    // The label is looked up after the change because the change replaces it. The test keeps this
    // pointer and expects it to remain the live editor.
    auto* label = knob.findTextBoxLabel (1);
    ASSERT_NE (label, nullptr);

    knob.mouseEnter (eventOn (knobSlider));
    // Opens the text editor on the rebuilt label, as a user's click would.
    box (knob).showTextBox();
    ASSERT_TRUE (label->isBeingEdited());
    knob.mouseExit (eventOn (knobSlider));
    // Thirteen ticks run past both the wait and the fade, yet the box stays because its label is
    // still being edited.
    advance (knob, 650.0f);
    EXPECT_EQ (box (knob).getAlpha(), 1.0f) << "shown while typed in";
    EXPECT_TRUE (box (knob).isTextBoxEditable());
    EXPECT_TRUE (label->isBeingEdited());

    label->hideEditor (false);
    advance (knob, 650.0f);
    EXPECT_EQ (box (knob).getAlpha(), 0.0f) << "fades once the edit ends";

    // A change while typing takes the edit away with the old box: the box fades as usual.
    knob.mouseEnter (eventOn (knobSlider));
    box (knob).showTextBox();
    box (knob).sendLookAndFeelChange();
    knob.mouseExit (eventOn (knobSlider));
    advance (knob, 650.0f);
    EXPECT_EQ (box (knob).getAlpha(), 0.0f);
}

TEST_F (ControlTest, AltClickKeepsTheValueBoxFromEditingUntilTheRelease)
{
    KX_Slider knob;
    buildKnob (knob);
    juce::ModifierKeys seen;
    int ups = 0;
    // The hooks record what the control passes up: the modifiers of the press and a count of
    // releases.
    knob.onMouseDownHook = [&] (juce::ModifierKeys m) { seen = m; };
    knob.onMouseUpHook = [&] { ++ups; };
    knob.mouseEnter (eventOn (box (knob)));
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);

    // Moves Depth away from its default in both the store and the box so that the reset can be
    // seen.
    store().setParameterFromHost (KXP.depth, 0.7f);
    box (knob).setValue (0.7, juce::dontSendNotification);
    // The framework hands the event to the slider and then to its mouse listeners.
    box (knob).mouseDown (eventOn (box (knob), alt));
    knob.mouseDown (eventOn (box (knob), alt));
    EXPECT_FALSE (box (knob).isTextBoxEditable()) << "the reset does not open the editor";
    EXPECT_TRUE (seen.isAltDown());
    auto* p = store().getParamManager()[KXP.depth];
    // The alt-click sets the box to Depth's default value converted into the normalized range.
    EXPECT_FLOAT_EQ ((float) box (knob).getValue(), p->logicalToNormalized (p->getDefaultValue()));
    box (knob).mouseUp (eventOn (box (knob), alt));
    knob.mouseUp (eventOn (box (knob), alt));
    // Editing is allowed again only once the release reaches the control.
    EXPECT_TRUE (box (knob).isTextBoxEditable());
    // Only the control's own mouseUp calls the hook, so the two releases count once.
    EXPECT_EQ (ups, 1);
}

TEST_F (ControlTest, ANewerFlashRestartsTheWaitAndHoveringKeepsTheBox)
{
    KX_Slider knob;
    buildKnob (knob);

    // Waits long enough that a loaded machine's late timers cannot tell the two flashes apart.
    knob.flashLabel (1500);
    EXPECT_EQ (box (knob).getAlpha(), 1.0f);
    orvel::test::runMessageLoopFor (500);
    // A second flash 500 ms in restarts the 1500 ms wait. At 1700 ms the first wait would have
    // ended but the second has not.
    knob.flashLabel (1500);
    orvel::test::runMessageLoopFor (1200);
    EXPECT_EQ (box (knob).getAlpha(), 1.0f) << "the first flash's wait no longer counts";
    // isFinished still being true means no fade has started yet.
    EXPECT_TRUE (knob.getFade().isFinished());
    // Polls in 50 ms steps for up to 3 s until the fade begins, rather than relying on exact timer
    // timing.
    for (int i = 0; i < 60 && knob.getFade().isFinished(); ++i)
        orvel::test::runMessageLoopFor (50);
    EXPECT_FALSE (knob.getFade().isFinished()) << "the second flash's wait ended";

    // Stops the running fade so the hover check starts from a stopped timer.
    knob.getFade().stopTimedFade();
    knob.mouseEnter (eventOn (box (knob)));
    // A 50 ms flash while hovered; the 200 ms of message loop that follows would have ended its
    // wait.
    knob.flashLabel (50);
    orvel::test::runMessageLoopFor (200);
    EXPECT_EQ (box (knob).getAlpha(), 1.0f) << "hovering keeps it shown";
    EXPECT_FALSE (knob.getFade().isTimerRunning());

    {
        // Built and flashed inside a block so the control is destroyed while its 50 ms wait is
        // still pending.
        KX_Slider gone;
        buildKnob (gone);
        gone.flashLabel (50);
    }
    orvel::test::runMessageLoopFor (150); // the delayed step of a destroyed control must not run
}

TEST_F (ControlTest, ANegativeIndexHidesTheControl)
{
    KX_Slider knob;
    buildKnob (knob);
    EXPECT_TRUE (knob.isVisible());
    knob.setParamManager (&store(), -1);
    EXPECT_FALSE (knob.isVisible());
    EXPECT_EQ (knob.getParamIndex(), -1);
}

TEST_F (ControlTest, BypassAndRepaintsReachTheAssets)
{
    KX_Slider knob;
    buildKnob (knob);
    auto* asset = knob.getSliders()[0].lookAndFeel->getAsset();
    knob.setBypass (true, 0);
    EXPECT_TRUE (asset->isBypassed());
    knob.setBypass (false, 0);
    EXPECT_FALSE (asset->isBypassed());
    // Only index 1, the value box, has a text-box label. The rotary at 0 has no text box, and 5 is
    // past the two sub-sliders.
    EXPECT_NE (knob.findTextBoxLabel (1), nullptr);
    EXPECT_EQ (knob.findTextBoxLabel (0), nullptr);
    EXPECT_EQ (knob.findTextBoxLabel (5), nullptr);
}
