// An alert box as the editor shows it, on the screen of an X server of the test's own: with no
// compositing manager a see-through window's unpainted pixels show black, so the box must be
// opaque and painted to its edges there, and keep its see-through rounded corners where one runs.

#include "../overlays/HelpFileFixtures.h"
#include "OpenOrvelEditor.h"
#include "OverlayTestHelpers.h"
#include "ScreenTestHelpers.h"
#include "settings/KX_LocalDataSectionBody.h"
#include "settings/KX_SettingsOverlay.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
const juce::Colour behind (0xff20c040);

/** Settings, then Local Data, as a user clicks them: the section with the delete button. */
KX_LocalDataSectionBody* openLocalDataSection (OpenOrvelEditor& e)
{
    clickOn (e.editor->getSettingsIconButton());
    auto* window = e.editor->getSettingsWindow();
    if (window == nullptr)
        return nullptr;
    auto& frame = *dynamic_cast<KX_SettingsOverlay*> (window->getContentComponent());
    for (auto& section : frame.getSections())
        if (section.name == "Local Data")
        {
            // The list rows are known once the dialog has painted.
            pumpUntil ([&] { return ! section.listBounds.isEmpty(); });
            clickAt (frame, section.listBounds.getCentre());
            auto* body = dynamic_cast<KX_LocalDataSectionBody*> (section.items[0].component.get());
            return body != nullptr && body->getDeleteButton().isShowing() ? body : nullptr;
        }
    return nullptr;
}

/** The delete button's question, once its box is on the screen. */
juce::AlertWindow* askToDelete (KX_LocalDataSectionBody& body)
{
    clickOn (body.getDeleteButton());
    juce::AlertWindow* alert = nullptr;
    pumpUntil ([&] { return (alert = findAlert()) != nullptr && alert->isShowing(); });
    return alert;
}

void dismiss (juce::AlertWindow* alert)
{
    alert->triggerButtonClick ("Cancel");
    pumpUntil ([] { return findAlert() == nullptr; });
}

/** The screen's pixels in the box once its window shows there and has settled. */
juce::Image boxOnScreen (juce::Rectangle<int> box)
{
    const juce::Rectangle<int> middle (box.getCentreX(), box.getCentreY(), 1, 1);
    pumpUntil ([&] { return ! near (orvel::host::HostedEditor::captureScreen (middle).getPixelAt (0, 0), behind, 8); },
               5000);
    return settledScreen (box);
}

/** The pixels within `width` of the image's edges that are black or nearly so. */
int blackInOuterRing (const juce::Image& image, int width)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const bool inRing =
                x < width || y < width || x >= image.getWidth() - width || y >= image.getHeight() - width;
            if (inRing && image.getPixelAt (x, y).getBrightness() < 0.25f)
                ++count;
        }
    return count;
}
} // namespace

TEST (EditorAlertBoxes, OpaqueAndSquareWithoutACompositorRoundAndSeeThroughWithOne)
{
    struct Case
    {
        float scale;
        bool compositor;
    };
    // The compositor comes and goes between the boxes: each one decides for the desktop it opens on.
    for (const auto& c : {Case{1.0f, false}, Case{2.0f, true}, Case{2.0f, false}, Case{1.0f, true}})
    {
        SCOPED_TRACE (juce::String (c.scale) + (c.compositor ? " with a compositor" : " without a compositor"));
        FreshSettingsFolder settings;
        OpenOrvelEditor e (juce::Point<int> (0, 0));
        std::optional<orvel::host::Compositor> compositor;
        if (c.compositor)
        {
            compositor.emplace();
            ASSERT_TRUE (compositor->isRunning());
        }
        ASSERT_EQ (juce::Desktop::canUseSemiTransparentWindows(), c.compositor);
        e.editor->setScale (c.scale);
        runMessageLoopFor (30);

        // The whole screen in one colour over the editor; the clicks go through it.
        Backdrop backdrop (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea, behind,
                           juce::ComponentPeer::windowIgnoresMouseClicks);
        auto* section = openLocalDataSection (e);
        ASSERT_NE (section, nullptr);
        // The dialog aside, so that only the backdrop lies behind the box. Both are modal, and JUCE
        // restacks the box right below the dialog at times, which is still above the backdrop.
        e.editor->getSettingsWindow()->setTopLeftPosition (backdrop.getRight(), 0);
        auto* alert = askToDelete (*section);
        ASSERT_NE (alert, nullptr);
        ASSERT_EQ (alert->getName(), "Deletion of local data");
        const auto box = alert->getScreenBounds();
        ASSERT_TRUE (backdrop.getScreenBounds().contains (box)) << box.toString();
        const auto shot = boxOnScreen (box);
        const int right = box.getWidth() - 1, bottom = box.getHeight() - 1;
        const juce::Point<int> corners[] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};

        EXPECT_EQ (alert->isOpaque(), ! c.compositor);
        if (c.compositor)
        {
            for (const auto p : corners)
                EXPECT_TRUE (near (shot.getPixelAt (p.x, p.y), behind, 8))
                    << p.toString() << ": " << shot.getPixelAt (p.x, p.y).toDisplayString (false);
        }
        else
        {
            EXPECT_EQ (blackInOuterRing (shot, 3), 0);
            // Square: each corner is painted as the middle of its edges.
            for (const auto p : corners)
                EXPECT_EQ (shot.getPixelAt (p.x, p.y), shot.getPixelAt (box.getWidth() / 2, p.y)) << p.toString();
        }
        EXPECT_FALSE (near (shot.getPixelAt (box.getWidth() / 2, box.getHeight() / 2), behind, 8));
        dismiss (alert);
    }
}
