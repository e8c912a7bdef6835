// JUCE's own file chooser, as the Local Data part opens it where no desktop dialog is installed,
// takes the editor's dialog style: the file name typed into it and the folder above it must read
// as well as the product's other text fields, whatever the colour theme.

#include "FileChoosers.h"
#include "OpenOrvelEditor.h"
#include "OverlayTestHelpers.h"
#include "editor/ThemeMenuItem.h"
#include "settings/KX_LocalDataSectionBody.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel::test;

namespace
{
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

/** The contrast ratio of two colours, 1 (none) to 21 (black on white). */
double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The strongest contrast between a field's face and any pixel of the text drawn on it: the
    field rendered at `scale`, looked at within `text` (the field's text area, free of its frame),
    its face read at the middle of the area's right end, where a short text does not reach. */
double textContrast (juce::Component& field, juce::Rectangle<int> text, float scale)
{
    const auto image = field.createComponentSnapshot (field.getLocalBounds(), true, scale);
    const auto area = (text.toFloat() * scale).toNearestIntEdges();
    const auto face = image.getPixelAt (area.getRight() - 2, area.getCentreY());
    double strongest = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getCentreX(); ++x)
            strongest = juce::jmax (strongest, contrast (image.getPixelAt (x, y), face));
    return strongest;
}

/** The text area of a text field, inside its frame. */
juce::Rectangle<int> textArea (juce::TextEditor& field)
{
    return field.getLocalBounds().reduced (3);
}

/** The text area of a combo box: the label inside it. */
juce::Rectangle<int> textArea (juce::ComboBox& box)
{
    auto* label = findInside<juce::Label> (box);
    return label != nullptr ? label->getBounds() : juce::Rectangle<int>();
}
} // namespace

TEST (LocalDataChooserFields, TheTypedNameAndTheFolderReadAsWellAsTheOtherTextFieldsInEveryTheme)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << notJucesOwnChooser;
    FreshSettingsFolder settings;
    OpenOrvelEditor e (juce::Point<int> (0, 0));
    const auto folder = juce::File::createTempFile ("local-data");
    folder.createDirectory();
    folder.getChildFile ("global.conf").replaceWithText ("<Quillon/>");

    // A text field and a combo box of the product's dialogs, in the style the editor gives them,
    // with the same text.
    const juce::String typed ("abcdef");
    juce::TextEditor field;
    field.setBounds (0, 0, 200, 24);
    field.setText (typed);
    juce::ComboBox box;
    box.setBounds (0, 0, 200, 24);
    box.addItem (typed, 1);
    box.setSelectedId (1);

    for (const auto& theme : ThemeMenuItem::themeNames)
    {
        SCOPED_TRACE (theme);
        e.editor->applyThemeFromConfig (theme);
        KX_LocalDataSectionBody section (nullptr, folder);
        section.exportZip();
        juce::FileChooserDialogBox* chooser = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (chooser = findChooserBox()) != nullptr && chooser->isShowing(); }));
        auto* name = findInside<juce::TextEditor> (*chooser);
        auto* path = findInside<juce::ComboBox> (*chooser);
        ASSERT_NE (name, nullptr);
        ASSERT_NE (path, nullptr);
        name->grabKeyboardFocus();
        name->insertTextAtCaret (typed);
        // Without the focus, so that the caret is not counted as text.
        chooser->grabKeyboardFocus();
        runMessageLoopFor (30);
        ASSERT_EQ (name->getText(), typed);

        for (const float scale : {1.0f, 2.0f})
        {
            EXPECT_GE (textContrast (*name, textArea (*name), scale),
                       textContrast (field, textArea (field), scale) * 0.9)
                << "the file name field at " << scale;
            EXPECT_GE (textContrast (*path, textArea (*path), scale), textContrast (box, textArea (box), scale) * 0.9)
                << "the folder box at " << scale;
        }
    }
    folder.deleteRecursively();
}
