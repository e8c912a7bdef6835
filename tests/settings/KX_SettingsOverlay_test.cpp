// The settings frame: its geometry per scale, the section list, the items it makes and the
// toggles bound to the product configuration.

#include "SettingsTestHelpers.h"
#include "panel/KX_LookAndFeel.h"
#include "settings/KX_SettingsOverlay.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
struct Frame
{
    // Gives the frame the editor look-and-feel and sets the scale before the size. The size is 460
    // by 360 times s unless other sizes are given, and store may be null for frames with unbound
    // toggles.
    explicit Frame (float s, UberParamManager* store = nullptr, int w = 460, int h = 360) : frame (store)
    {
        frame.setThemeLookAndFeel (&lf);
        frame.setScale (s);
        frame.setSize ((int) (w * s), (int) (h * s));
    }
    // Painting also updates each section's list row bounds, which some tests read after painting.
    juce::Image paint() { return frame.createComponentSnapshot (frame.getLocalBounds(), false); }

    KX_LookAndFeel lf;
    KX_SettingsOverlay frame;
};

class SettingsFrameTest : public ProcessorTest
{
};
} // namespace

TEST (SettingsFrame, ViewportAndColumnPerScale)
{
    struct Row
    {
        float scale;
        juce::Rectangle<int> viewport;
    };
    // At scale 1, the viewport x is 120 + 1 + 12 = 133 and its width is 460 - 133 - 12 = 315. At
    // 1.25, the same sums give 166 and 394.
    for (const auto& row : {Row{1.0f, {133, 14, 315, 340}}, Row{1.25f, {166, 17, 394, 426}}})
    {
        Frame f (row.scale);
        EXPECT_EQ (f.frame.getViewport().getBounds(), row.viewport) << row.scale;
        EXPECT_EQ (f.frame.getContent().getBounds(), juce::Rectangle<int> (0, 0, row.viewport.getWidth(), 100))
            << "no section: an empty column of height 100";
    }
}

TEST (SettingsFrame, ItemsStackWithTheirScaledHeightsAndGaps)
{
    // At scale 1 items start 8 from the top and 20 from the left, with a width of 299 - 40 = 259.
    // They are separated by gaps of 4, and a bottom margin of 12 follows the last gap.
    Frame f (1.0f);
    const int s = f.frame.addSection ("Sliders");
    f.frame.addHeading (s, "Heading");
    f.frame.addToggle (s, "Toggle", false, {}, {}, nullptr);
    f.frame.addText (s, juce::String::repeatedString ("x", 79));
    auto body = std::make_unique<juce::Component>();
    auto* raw = body.get();
    f.frame.addCustomComponent (s, std::move (body), 100, nullptr);
    f.frame.relayoutSection();

    const auto& items = f.frame.getSections()[0].items;
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].bounds, juce::Rectangle<int> (20, 8, 259, 24));
    EXPECT_EQ (items[1].bounds, juce::Rectangle<int> (20, 36, 259, 28));
    EXPECT_EQ (items[1].toggle->getBounds(), items[1].bounds);
    EXPECT_EQ (items[2].bounds.getHeight(), 42) << "one 79-character line estimates two lines";
    // The custom item starts at 68 + 42 + 4 = 114. Content height is 114 + 100 + 4 gap + 12 margin
    // = 230.
    EXPECT_EQ (items[3].bounds, juce::Rectangle<int> (20, 68 + 42 + 4, 259, 100));
    EXPECT_EQ (raw->getBounds(), items[3].bounds);
    EXPECT_EQ (f.frame.getContent().getBounds(), juce::Rectangle<int> (0, 0, 299, 114 + 100 + 4 + 12));

    // Hidden items take no room; a section of only hidden items keeps the top and bottom margins.
    for (auto& item : f.frame.getSections()[0].items)
        item.visible = false;
    f.frame.relayoutSection();
    // With every item hidden, only the top margin of 8 and the bottom margin of 12 remain.
    EXPECT_EQ (f.frame.getContent().getHeight(), 8 + 12);
    EXPECT_FALSE (raw->isVisible());
}

TEST (SettingsFrame, HeightsAtOtherScales)
{
    Frame big (2.0f);
    const int s = big.frame.addSection ("A");
    big.frame.addHeading (s, "H");
    big.frame.addHeading (s, "H");
    big.frame.relayoutSection();
    const auto& items = big.frame.getSections()[0].items;
    // At scale 2 the 24-pixel heading becomes 48 and the gap of 4 becomes 8.
    EXPECT_EQ (items[0].bounds.getHeight(), 48);
    EXPECT_EQ (items[1].bounds.getY() - items[0].bounds.getBottom(), 8);

    Frame mid (1.25f);
    const int t = mid.frame.addSection ("A");
    mid.frame.addText (t, juce::String::repeatedString ("x", 79));
    // The text height is fixed when the text is added: 42 times 1.25 = 52.5, truncated to 52. No
    // relayout is needed to read it.
    EXPECT_EQ (mid.frame.getSections()[0].items[0].height, 52);
}

TEST (SettingsFrame, RadioRowCellsAndCaptionStrips)
{
    Frame f (1.0f);
    const int s = f.frame.addSection ("A");
    // Items of kinds that have no add method are built by hand and pushed into the section, and
    // their controls are added to the content first.
    KX_SettingsOverlay::Item radios;
    radios.kind = KX_SettingsOverlay::radioRow;
    radios.height = 40;
    for (int i = 0; i < 3; ++i)
    {
        radios.radioButtons.push_back (std::make_unique<juce::TextButton>());
        f.frame.getContent().addChildComponent (*radios.radioButtons.back());
    }
    KX_SettingsOverlay::Item captioned;
    captioned.kind = KX_SettingsOverlay::captionedControl;
    captioned.height = 40;
    captioned.slider = std::make_unique<juce::Slider>();
    f.frame.getContent().addChildComponent (*captioned.slider);
    auto& items = f.frame.getSections()[(size_t) s].items;
    items.push_back (std::move (radios));
    items.push_back (std::move (captioned));
    f.frame.relayoutSection();

    for (int j = 0; j < 3; ++j)
        EXPECT_EQ (items[0].radioButtons[(size_t) j]->getBounds(), juce::Rectangle<int> (20 + 86 * j, 8, 84, 40));
    // The captioned item starts at 8 + 40 + 4 = 52. The 18-pixel caption strip puts the slider at
    // 70 with a height of 22.
    EXPECT_EQ (items[1].slider->getBounds(), juce::Rectangle<int> (20, 52 + 18, 259, 22))
        << "an empty caption still reserves its strip";
}

TEST (SettingsFrame, ListRowsSelectAndHighlight)
{
    Frame f (1.0f);
    f.lf.accentColour = juce::Colour (0xffffcc00u);
    f.lf.highlightColour = juce::Colour (0xff405060u);
    for (auto* name : {"Sliders", "Drawing", "Processing"})
        f.frame.addSection (name);
    // A hidden section gets empty list bounds, and the next visible one moves up into its row, so
    // section 2 starts at 36.
    f.frame.getSections()[1].visible = false;
    auto image = f.paint();

    EXPECT_EQ (f.frame.getSections()[0].listBounds, juce::Rectangle<int> (0, 8, 120, 28));
    EXPECT_TRUE (f.frame.getSections()[1].listBounds.isEmpty());
    EXPECT_EQ (f.frame.getSections()[2].listBounds, juce::Rectangle<int> (0, 36, 120, 28));
    EXPECT_EQ (image.getPixelAt (2, 10), f.lf.accentColour);
    const auto selectedText =
        inkBounds (image.getClippedImage ({0, 8, 120, 28}), [] (juce::Colour c) { return c.getBrightness() < 0.2f; });
    EXPECT_FALSE (selectedText.isEmpty()) << "black text on a bright accent";

    // y 40 falls inside section 2's row, which runs from 36 to 64.
    f.frame.mouseMove (mouseEventAt (f.frame, {10.0f, 40.0f}, {10.0f, 40.0f}));
    EXPECT_EQ (f.frame.getHoveredSection(), 2);
    image = f.paint();
    EXPECT_EQ (image.getPixelAt (2, 38), f.lf.highlightColour);

    f.frame.mouseDown (mouseEventAt (f.frame, {10.0f, 40.0f}, {10.0f, 40.0f}));
    EXPECT_EQ (f.frame.getSelectedSection(), 2);
    // x 300 lies beyond the 120-wide list.
    f.frame.mouseDown (mouseEventAt (f.frame, {300.0f, 40.0f}, {300.0f, 40.0f}));
    EXPECT_EQ (f.frame.getSelectedSection(), 2) << "a click outside the list changes nothing";
    f.frame.mouseExit (mouseEventAt (f.frame, {300.0f, 40.0f}, {300.0f, 40.0f}));
    EXPECT_EQ (f.frame.getHoveredSection(), -1);

    // A dark accent flips the selected row's text to white.
    f.lf.accentColour = juce::Colour (0xff202080u);
    image = f.paint();
    const auto whiteText = inkBounds (image.getClippedImage ({0, 36, 120, 28}), isWhite);
    EXPECT_FALSE (whiteText.isEmpty()) << "white text on a dark accent";
}

TEST (SettingsFrame, ListRowsTakeTheMouseBeforeTheFirstPaint)
{
    // A window shows before its first paint has run, and on a busy machine the user's click on
    // the list can come first.
    Frame f (1.0f);
    for (auto* name : {"Sliders", "Drawing", "Processing", "Local Data"})
        f.frame.addSection (name);
    // Without a paint, rows are still found at 8 + 28*i. y 40 hits row 1, and y 100 hits row 3,
    // which runs from 92 to 120.
    f.frame.mouseMove (mouseEventAt (f.frame, {10.0f, 40.0f}, {10.0f, 40.0f}));
    EXPECT_EQ (f.frame.getHoveredSection(), 1);
    f.frame.mouseDown (mouseEventAt (f.frame, {60.0f, 100.0f}, {60.0f, 100.0f}));
    EXPECT_EQ (f.frame.getSelectedSection(), 3);
    EXPECT_EQ (f.frame.getSections()[3].listBounds, juce::Rectangle<int> (0, 92, 120, 28));
}

TEST (SettingsFrame, ListRowsBelowTheBottomCannotBeClicked)
{
    Frame f (1.0f, nullptr, 460, 60);
    for (auto* name : {"A", "B", "C"})
        f.frame.addSection (name);
    f.paint();
    // With a frame 60 high, row 1 is clipped to 60 - 36 = 24, and row 2, which would start at 64,
    // gets no height.
    EXPECT_EQ (f.frame.getSections()[1].listBounds.getHeight(), 60 - 8 - 28);
    EXPECT_EQ (f.frame.getSections()[2].listBounds.getHeight(), 0);
}

TEST (SettingsFrame, WithoutTheEditorLookAndFeelAPlainBackground)
{
    KX_SettingsOverlay frame (nullptr);
    frame.setSize (100, 100);
    frame.addSection ("A");
    auto image = frame.createComponentSnapshot (frame.getLocalBounds(), false);
    // Without the editor look-and-feel, the frame paints a fixed plain background.
    EXPECT_EQ (image.getPixelAt (10, 20), juce::Colour (0xff202020u));
}

TEST (SettingsFrame, OutOfRangeSectionsAddNothing)
{
    Frame f (1.0f);
    // No section exists yet, so the indices 0, -1 and 3 are all out of range. The frame adds
    // nothing and deletes the custom component it was handed.
    f.frame.addHeading (0, "none");
    f.frame.addToggle (-1, "none", true, "a", "b", nullptr);
    auto body = std::make_unique<juce::Component>();
    juce::Component::SafePointer<juce::Component> watch (body.get());
    f.frame.addCustomComponent (3, std::move (body), 10, nullptr);
    EXPECT_TRUE (f.frame.getSections().empty());
    EXPECT_EQ (watch, nullptr) << "the component goes with its pointer";
    EXPECT_EQ (f.frame.getContent().getNumChildComponents(), 0);
}

TEST (SettingsFrame, RescaleCallsEachItemOrLaysOutItsComponent)
{
    Frame f (1.0f);
    const int s = f.frame.addSection ("A");
    struct Counting : juce::Component
    {
        // Counts layouts, so the test can tell that an item without a callback was laid out again.
        void resized() override { ++layouts; }
        int layouts = 0;
    };
    auto plain = std::make_unique<Counting>();
    auto* plainRaw = plain.get();
    std::vector<float> told;
    f.frame.addCustomComponent (s, std::move (plain), 0, nullptr);
    // The second item has a callback, so a rescale calls it with the new scale instead of laying
    // it out.
    f.frame.addCustomComponent (s, std::make_unique<Counting>(), 10, [&] (float v) { told.push_back (v); });
    const int before = plainRaw->layouts;
    f.frame.setScale (1.5f);
    EXPECT_EQ (told, std::vector<float> ({1.5f}));
    EXPECT_GT (plainRaw->layouts, before);
    EXPECT_FLOAT_EQ (f.frame.settingsLookAndFeel.scale, 1.5f);
    EXPECT_EQ (f.frame.getSections()[0].items[1].height, 10) << "item heights stay as added";
}

TEST_F (SettingsFrameTest, TogglesReadTheStoredWordsAndStoreBeforeTheirCallback)
{
    auto& store = processor->getUberParamManager();
    struct Row
    {
        const char* stored;
        bool defaultOn;
        bool shown;
    };
    // Only the exact words "1", "yes" and "true" read as on, and other case forms read as off. An
    // empty or absent value gives the default. "0" with default on reads as off.
    const Row rows[] = {{"1", false, true},   {"yes", false, true}, {"true", false, true}, {"TRUE", true, false},
                        {"Yes", true, false}, {"0", true, false},   {"", true, true},      {nullptr, true, true}};
    for (const auto& row : rows)
    {
        if (row.stored != nullptr)
            store.setConfigValue ("on_load", "flag", row.stored);
        Frame f (1.0f, &store);
        const int s = f.frame.addSection ("AAX Maintenance");
        juce::String seenInCallback;
        f.frame.addToggle (s, "Flag", row.defaultOn, "on_load", "flag",
                           [&] (bool) { store.getConfigValue ("on_load", "flag", seenInCallback); });
        auto& toggle = *f.frame.getSections()[0].items[0].toggle;
        EXPECT_EQ (toggle.getToggleState(), row.shown) << (row.stored ? row.stored : "(absent)");

        toggle.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return seenInCallback.isNotEmpty(); }));
        // The click flips the shown state, and the new state is stored as "0" or "1".
        EXPECT_EQ (seenInCallback, row.shown ? "0" : "1");
        EXPECT_EQ (productConfOnDisk ("on_load", "flag"), row.shown ? "0" : "1");
        // Removes the product file and clears the value, so each row starts from a clean store.
        settingsFolder().getChildFile ("Orvel.conf").deleteFile();
        store.setConfigValue ("on_load", "flag", "");
    }
}

TEST (SettingsFrame, AnUnboundToggleStillCallsBack)
{
    Frame f (1.0f);
    const int s = f.frame.addSection ("A");
    std::vector<bool> states;
    // An empty key leaves the toggle unbound, yet the click still reports the new state, false
    // after a default of true.
    f.frame.addToggle (s, "Flag", true, "on_load", "", [&] (bool on) { states.push_back (on); });
    f.frame.getSections()[0].items[0].toggle->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! states.empty(); }));
    EXPECT_EQ (states, std::vector<bool> ({false}));
}
