/*
 * Shows the editor's UI scale as four radio toggle buttons, built from a table of labels and
 * values kept in the same order as the buttons array. A click passes that button's value to the
 * editor's setScale. setUiScale only moves the toggle states, without notifications, so the editor
 * can push its scale back without starting a loop. setTheme restyles the heading and the buttons,
 * and resized stacks them in rows sized by the look-and-feel's scale.
 */
#include "settings/KX_DrawingSectionBody.h"

#include "settings/KX_SettingsEditor.h"
#include "settings/KX_SettingsStyle.h"

namespace
{
struct ScaleStep
{
    const char* text;
    float value;
};
// Index i labels and drives buttons[i], so this table and the buttons array must keep the same
// length and order.
constexpr ScaleStep steps[] = {{"100%", 1.0f}, {"125%", 1.25f}, {"150%", 1.5f}, {"200%", 2.0f}};
} // namespace

KX_DrawingSectionBody::KX_DrawingSectionBody (KX_SettingsLF* lookAndFeel, KX_SettingsEditor* editorIn, float uiScaleIn)
    : editor (editorIn), uiScale (uiScaleIn), settingsLookAndFeel (lookAndFeel)
{
    kx_prepareHeading (*this, title, "User Interface Scale", settingsLookAndFeel);
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& b = *buttons[i];
        const float value = steps[i].value;
        b.setButtonText (steps[i].text);
        b.setLookAndFeel (settingsLookAndFeel);
        b.setRadioGroupId (radioGroup, juce::sendNotification);
        b.getProperties().set (KX_SettingsLF::styleProperty, KX_SettingsLF::radioCircleStyle);
        // The button that the group turns off reports too, so a click sets the old scale and
        // then the new one; the editor ends at the new one and tells a failed store once.
        b.onClick = [this, value]
        {
            if (editor != nullptr)
                editor->setScale (value);
        };
        addAndMakeVisible (b);
    }
    setUiScale (uiScale);
    setTheme ({});
    resized();
    repaint();
}

KX_DrawingSectionBody::~KX_DrawingSectionBody()
{
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void KX_DrawingSectionBody::setUiScale (float v)
{
    uiScale = v;
    // Ranges rather than exact matches, so any scale lights exactly one button: 1.3 turns on only
    // the 125 % button, and 1.9 only the 200 % one.
    scale100.setToggleState (v < 1.2f, juce::dontSendNotification);
    scale125.setToggleState (v >= 1.2f && v < 1.4f, juce::dontSendNotification);
    scale150.setToggleState (v >= 1.4f && v < 1.8f, juce::dontSendNotification);
    scale200.setToggleState (v >= 1.8f, juce::dontSendNotification);
}

void KX_DrawingSectionBody::setTheme (const KX_SettingsTheme& t)
{
    theme = t;
    const float s = kx_scaleOf (settingsLookAndFeel);
    kx_themeLabel (title, theme, s);
    for (auto* b : buttons)
        kx_themeToggle (*b, theme);
    repaint();
}

void KX_DrawingSectionBody::resized()
{
    const float s = kx_scaleOf (settingsLookAndFeel);
    // At s = 1.5 each row is 33 px, the gap under the title 12 px and the gap between buttons 6
    // px.
    const int R = (int) (22.0f * s);
    const int G = (int) (8.0f * s);
    const int g = G / 2;
    auto area = getLocalBounds();
    title.setBounds (area.removeFromTop (R));
    area.removeFromTop (G);
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (i > 0)
            area.removeFromTop (g);
        buttons[i]->setBounds (area.removeFromTop (R));
    }
}
