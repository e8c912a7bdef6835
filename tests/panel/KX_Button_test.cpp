/*
 * Tests KX_Button: how a float value becomes a shown state, how states drive the stacks of an
 * attached KX_Asset, and how toggling and map mode step through states. It also covers the padded
 * hit area, scale-driven placement, mouse handling, icon colour and shadow, and the bypass, theme
 * and hold paths. Buttons are painted straight into images without a window, and asset and icon
 * fades are advanced by hand with the fixture's tick helper. Assets are held in std::shared_ptr,
 * so each test keeps its own handle to inspect the stacks the button drives.
 */
#include "PanelFixtures.h"

#include "panel/KX_Button.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Three identical square layers become three stacks, one for each button state.
std::shared_ptr<KX_Asset> threeStackAsset()
{
    std::vector<std::unique_ptr<KX_AssetLayer>> layers;
    for (int i = 0; i < 3; ++i)
        layers.push_back (svgLayer (squareSvg, false));
    return std::shared_ptr<KX_Asset> (makeAsset (std::move (layers)));
}

// Builds a mouse event at the button's centre with the given modifiers. It uses the main mouse
// source, the current time as both event and press time, and a click count of 1.
juce::MouseEvent pressAt (KX_Button& b, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p{(float) b.getWidth() * 0.5f, (float) b.getHeight() * 0.5f};
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &b, &b, now, p, now, 1, false);
}

juce::Image renderButton (KX_Button& b)
{
    juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    juce::Graphics g (image);
    b.paint (g);
    return image;
}

// Walks a's dimensions and stops at the first differing pixel.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Pixels close to pure green: the glyph when its colour is the on colour.
int greenPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto c = image.getPixelAt (x, y);
            n += (c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60) ? 1 : 0;
        }
    return n;
}

constexpr int cogGlyph = 0xf013;

// Configures a 44 x 44 two-state button that draws the glyph on a dark background.
void makeIconButton (KX_Button& b)
{
    b.setBounds (0, 0, 44, 44);
    b.iconCode = cogGlyph;
    b.numStates = 2;
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff404040u));
}
} // namespace

TEST (KX_Button, ShownStateRoundsHalvesToEvenAndFollowsTheOnValue)
{
    struct Case
    {
        int onValue;
        float value;
        int state;
    };
    // Without an on value, values round half to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 0.6 -> 1. With
    // on value 2, the rounded value is compared to 2: 2.4 and 1.6 round to 2 and show state 1,
    // while 3.0 shows 0.
    const Case cases[] = {{-1, 0.5f, 0}, {-1, 1.5f, 2}, {-1, 2.5f, 2}, {-1, 0.6f, 1},
                          {2, 2.4f, 1},  {2, 3.0f, 0},  {2, 1.6f, 1}};
    for (const auto& c : cases)
    {
        KX_Button b ("b");
        b.setParamIndex (4, c.onValue);
        b.setValue (c.value);
        EXPECT_EQ (b.getValue(), c.state) << "on " << c.onValue << " value " << c.value;
        EXPECT_EQ (b.getParamIndex(), 4);
    }
}

TEST (KX_Button, FirstValueSwitchesTheStackAtOnceLaterOnesCrossFade)
{
    KX_Button b ("b");
    auto asset = threeStackAsset();
    asset->setName ("bypass_button");
    // setAsset takes the button's name from the asset and the number of states from its stack
    // count.
    b.setAsset (asset);
    EXPECT_EQ (b.getName(), "bypass_button");
    EXPECT_EQ (b.numStates, 3);

    // Stack 0 is already up after loading; the first value must still switch without a fade.
    asset->crossFadeToStack (2, 400.0f);
    // The first value cancels the cross fade started above and shows stack 0 at once.
    b.setValue (0.0f);
    EXPECT_EQ (asset->stacks[0]->getCurrentAlpha(), 1.0f);
    EXPECT_EQ (asset->stacks[2]->getCurrentAlpha(), 0.0f);
    EXPECT_FALSE (asset->stacks[0]->getFade().isTimerRunning());

    b.setValue (1.0f);
    // Later values cross fade, so stack 1 is still mid-fade after 5 ticks.
    EXPECT_TRUE (asset->stacks[1]->getFade().isTimerRunning());
    tick (asset->stacks[1]->getFade(), 5);
    const float midway = asset->stacks[1]->getCurrentAlpha();
    EXPECT_GT (midway, 0.0f);
    EXPECT_LT (midway, 1.0f);

    // The same state again restarts nothing.
    b.setValue (1.2f);
    // 1.2 rounds to state 1, the one already shown, so the running fade is untouched.
    EXPECT_EQ (asset->stacks[1]->getCurrentAlpha(), midway);
    // 5 + 19 = 24 ticks finish stack 1's fade, and stack 0 fades out over the same 24.
    tick (asset->stacks[1]->getFade(), 19);
    EXPECT_EQ (asset->stacks[1]->getCurrentAlpha(), 1.0f);
    tick (asset->stacks[0]->getFade(), 24);
    EXPECT_EQ (asset->stacks[0]->getCurrentAlpha(), 0.0f);
}

TEST (KX_Button, ToggleStepsThroughTheStatesFromTheStartState)
{
    KX_Button twoStates ("two");
    twoStates.numStates = 2;
    // The first toggle of a fresh two-state button lands on 0, then alternates.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back (twoStates.toggleState());
    EXPECT_EQ (seen, (std::vector<int>{0, 1, 0, 1}));

    KX_Button fromOne ("three");
    fromOne.numStates = 3;
    // With start state 1, the cycle from 0 runs 1, 2 and then wraps to 1 instead of 0.
    fromOne.setToggleStartState (1);
    fromOne.setValue (0.0f);
    seen.clear();
    for (int i = 0; i < 4; ++i)
        seen.push_back (fromOne.toggleState());
    EXPECT_EQ (seen, (std::vector<int>{1, 2, 1, 2}));

    // unPress keeps the state the next step from 0 goes back to.
    fromOne.unPress();
    EXPECT_EQ (fromOne.getValue(), 0);
    // From the unpressed 0, the toggle returns to 2, the state shown before unPress, not to the
    // start state 1.
    EXPECT_EQ (fromOne.toggleState(), 2);

    KX_Button noStates ("none");
    EXPECT_EQ (noStates.toggleState(), -1);
}

TEST (KX_Button, MapModeCyclesThroughTheListedValues)
{
    KX_Button b ("map");
    b.numStates = 4;
    // The listed values 5, 2 and 9 map to stacks 1, 2 and 3, and any other value maps to stack 0.
    b.setParamIndex (7, std::vector<int>{5, 2, 9});

    EXPECT_EQ (b.getStackIndexForValue (5), 1);
    EXPECT_EQ (b.getStackIndexForValue (2), 2);
    EXPECT_EQ (b.getStackIndexForValue (9), 3);
    EXPECT_EQ (b.getStackIndexForValue (7), 0);

    b.setValue (7.0f);
    EXPECT_EQ (b.getValue(), 0);
    // Each block sets a value and checks where one toggle lands: 7 goes to 5, 2 goes to 5, 9 goes
    // to 2, and 7 set right after 9 goes to 9.
    b.toggleState();
    EXPECT_EQ (b.getValue(), b.getStackIndexForValue (5));

    b.setValue (2.0f);
    b.toggleState();
    EXPECT_EQ (b.getValue(), b.getStackIndexForValue (5));

    b.setValue (9.0f);
    b.toggleState();
    EXPECT_EQ (b.getValue(), b.getStackIndexForValue (2));

    b.setValue (9.0f);
    b.setValue (7.0f);
    b.toggleState();
    EXPECT_EQ (b.getValue(), b.getStackIndexForValue (9));

    // Leaving map mode: plain values again.
    b.setParamIndex (7, -1);
    // With on value -1, the value itself is the stack index.
    EXPECT_EQ (b.getStackIndexForValue (9), 9);
}

TEST (KX_Button, OnlyThePaddedCentreRespondsToTheMouse)
{
    juce::Component parent;
    KX_Button b ("b");
    parent.addAndMakeVisible (b);
    b.setBounds (100, 10, 110, 110);

    // With the default padding, a 110-pixel button answers only for 27 to 82 on each axis, a 56 x
    // 56 square.
    EXPECT_FALSE (b.hitTest (26, 55));
    EXPECT_TRUE (b.hitTest (27, 27));
    EXPECT_TRUE (b.hitTest (82, 82));
    EXPECT_FALSE (b.hitTest (83, 55));
    EXPECT_FALSE (b.hitTest (55, 26));
    // Hit bounds are in parent coordinates: the 27-pixel inset plus the button's (100, 10)
    // position.
    EXPECT_EQ (b.getHitBounds(), juce::Rectangle<int> (127, 37, 56, 56));
    parent.setBounds (0, 0, 300, 200);
    parent.setVisible (true);
    EXPECT_EQ (parent.getComponentAt (155, 65), &b);
    // Parent point (105, 15) is local (5, 5) on the button, outside the padded centre, so the
    // parent is found instead.
    EXPECT_EQ (parent.getComponentAt (105, 15), &parent);

    // Zero padding makes the whole bounds respond.
    b.setHitTestPadding (0.0f, 0.0f);
    EXPECT_TRUE (b.hitTest (0, 0));
    EXPECT_TRUE (b.hitTest (109, 109));

    b.setBounds (0, 0, 0, 0);
    // A zero-size button responds nowhere.
    EXPECT_FALSE (b.hitTest (0, 0));
}

TEST (KX_Button, ScalingPlacesTheButtonFromItsAssetUntilBoundsAreFixed)
{
    KX_Button b ("b");
    auto asset = threeStackAsset();
    asset->setCoreBounds ({410.7f, 94.71f, 124.0f, 124.0f});
    b.setAsset (asset);

    // The scale passes to the asset, and the button takes the asset's placement of its core
    // bounds: (257, 59, 78, 78), as in KX_Asset_test.
    b.setScale (1.25f);
    EXPECT_EQ (b.getScale(), 1.25f);
    EXPECT_EQ (asset->getScale(), 1.25f);
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (257, 59, 78, 78));

    // Fixed bounds resize the stacks to 30 x 20. After that, setScale changes neither the button
    // nor the asset.
    b.setModifiedBounds ({5, 6, 30, 20});
    EXPECT_EQ (asset->stacks[0]->getBoundsFloat(), juce::Rectangle<float> (0.0f, 0.0f, 30.0f, 20.0f));
    b.setScale (2.0f);
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (5, 6, 30, 20));
    EXPECT_EQ (b.getScale(), 1.25f);
    EXPECT_EQ (asset->getScale(), 1.25f);

    // Without an asset only the scale is kept.
    KX_Button bare ("bare");
    bare.setBounds (1, 2, 3, 4);
    bare.setScale (1.5f);
    EXPECT_EQ (bare.getScale(), 1.5f);
    EXPECT_EQ (bare.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (KX_Button, LeftPressClicksAndRightPressGoesOnlyToTheRightClickHandler)
{
    KX_Button b ("b");
    b.setBounds (0, 0, 40, 40);
    b.setVisible (true);
    int clicks = 0, rightClicks = 0;
    b.onClick = [&] { ++clicks; };

    // Without a handler a right press is an ordinary press.
    b.mouseDown (pressAt (b, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 1);

    b.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };
    // Once a right-click handler is set, a right press goes only to that handler.
    b.mouseDown (pressAt (b, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (rightClicks, 1);

    const bool toggled = b.getToggleState();
    // The call goes through a Component reference, where mouseUp is public. Because it is virtual,
    // it still runs the button's own override and releases the earlier press before the next one.
    static_cast<juce::Component&> (b).mouseUp (pressAt (b, juce::ModifierKeys::leftButtonModifier));
    b.mouseDown (pressAt (b, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (clicks, 2);
    // A left press both counts a click and flips the toggle state.
    EXPECT_NE (b.getToggleState(), toggled);

    // Entering does not light the button.
    static_cast<juce::Component&> (b).mouseUp (pressAt (b, juce::ModifierKeys::leftButtonModifier));
    b.setState (juce::Button::buttonNormal);
    // mouseEnter alone does not put the button into the over state.
    b.mouseEnter (pressAt (b, {}));
    EXPECT_FALSE (b.isOver());
}

TEST (KX_Button, IconGlyphShadowOnlyWhenOffAndIdle)
{
    KX_Button off ("off"), on ("on");
    for (auto* b : {&off, &on})
    {
        makeIconButton (*b);
        // Both colours are the same green and the fade is at 0, so the shadow is the only possible
        // difference between the two images.
        b->iconOffColor = b->iconOnColor = juce::Colour (0xff00ff00u);
        b->iconFade.resetTo (0.0f);
    }
    off.setValue (0.0f);
    on.setValue (1.0f);

    const auto offImage = renderButton (off);
    const auto onImage = renderButton (on);
    EXPECT_GT (greenPixels (onImage), 20);
    EXPECT_FALSE (sameImage (offImage, onImage));

    off.setState (juce::Button::buttonOver);
    // In the over state, the off button loses its shadow and matches the on image exactly.
    EXPECT_TRUE (sameImage (renderButton (off), onImage));
}

TEST (KX_Button, IconColourReachesTheOnColourAfter300Ms)
{
    KX_Button b ("help");
    makeIconButton (b);
    b.iconOffColor = juce::Colour (0xffff0000u);
    b.iconOnColor = juce::Colour (0xff00ff00u);
    b.iconFade.resetTo (0.0f);

    // The first value shows without a fade.
    b.setValue (1.0f);
    // The first value leaves iconFade at 0, so the glyph is still drawn in the red off colour.
    EXPECT_EQ (b.iconFade.getValue(), 0.0f);
    EXPECT_EQ (greenPixels (renderButton (b)), 0);

    b.setValue (0.0f);
    b.setValue (1.0f);
    EXPECT_EQ (b.iconFade.getValue(), 0.0f);
    // The 300 ms fade needs 18 ticks: 17 leave it short of 1, and the 18th completes it.
    tick (b.iconFade, 17);
    EXPECT_LT (b.iconFade.getValue(), 1.0f);
    tick (b.iconFade);
    EXPECT_EQ (b.iconFade.getValue(), 1.0f);
    EXPECT_GT (greenPixels (renderButton (b)), 20);
}

TEST (KX_Button, DrawsTheShownStackOfItsAsset)
{
    std::vector<std::unique_ptr<KX_AssetLayer>> layers;
    layers.push_back (svgLayer (leftHalfSvg, false));
    layers.push_back (svgLayer (squareSvg, false));
    std::shared_ptr<KX_Asset> asset (makeAsset (std::move (layers)));
    KX_Button b ("b");
    b.setAsset (asset);
    // Fixed bounds give the stacks a 20 x 20 area to draw in.
    b.setModifiedBounds ({0, 0, 20, 20});

    b.setValue (0.0f);
    auto image = renderButton (b);
    // Stack 0 holds the left-half layer, so (5, 10) is covered and (15, 10) is empty.
    EXPECT_GT (image.getPixelAt (5, 10).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (15, 10).getAlpha(), 0);

    KX_Button empty ("empty");
    empty.setBounds (0, 0, 10, 10);
    // A button without an asset paints nothing.
    auto blank = renderButton (empty);
    EXPECT_EQ (blank.getPixelAt (5, 5).getAlpha(), 0);
}

TEST (KX_Button, PassesBypassAndThemeToItsAssetAndHoldModeFallsBackToTheHeldStack)
{
    KX_Button b ("b");
    // These calls run before any asset is attached; the test only requires that they return.
    b.setBypass (true, 200);
    b.updateTheme();

    auto asset = threeStackAsset();
    b.setAsset (asset);
    b.setModifiedBounds ({0, 0, 20, 20});
    // Once an asset is attached, bypass reaches it.
    b.setBypass (true, 200);
    EXPECT_TRUE (asset->isBypassed());

    b.setValue (2.0f);
    renderButton (b);
    EXPECT_EQ (b.getValue(), 2);

    b.setHoldType (true);
    renderButton (b);
    // After setHoldType (true) and a paint, the value reads 0 and stack 0 is fading.
    EXPECT_EQ (b.getValue(), 0);
    EXPECT_TRUE (asset->stacks[0]->getFade().isTimerRunning());
}
