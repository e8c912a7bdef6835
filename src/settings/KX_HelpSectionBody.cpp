/*
 * Builds the help section's link buttons from four addresses. Each click passes the button's own
 * captured address to launchUrl, which defaults to opening the browser and can be replaced. A
 * button whose address is empty is never added, so it stays invisible and resized leaves no row
 * for it.
 */
#include "settings/KX_HelpSectionBody.h"

#include "settings/KX_SettingsStyle.h"

KX_HelpSectionBody::KX_HelpSectionBody (KX_SettingsLF* lookAndFeel, const juce::String& manualUrl,
                                        const juce::String& videoUrl, const juce::String& bugReportUrl,
                                        const juce::String& supportUrl)
    : launchUrl (kx_openInBrowser), settingsLookAndFeel (lookAndFeel)
{
    kx_prepareHeading (*this, title, "Documentation and Support", settingsLookAndFeel);
    const juce::String texts[] = {"User manual", "Official video tutorial", "Report a bug", "Support"};
    const juce::String addresses[] = {manualUrl, videoUrl, bugReportUrl, supportUrl};
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (addresses[i].isEmpty())
            continue;
        auto& b = *buttons[i];
        b.setButtonText (texts[i]);
        b.setLookAndFeel (settingsLookAndFeel);
        b.onClick = [this, address = addresses[i]]
        {
            // With launchUrl empty, a click does nothing.
            if (launchUrl)
                launchUrl (juce::URL (address));
        };
        addAndMakeVisible (b);
    }
    kx_enableHoverOnButtons (*this);
    setTheme ({});
    resized();
    repaint();
}

KX_HelpSectionBody::~KX_HelpSectionBody()
{
    // Clears the shared look-and-feel from the heading and the buttons before they are destroyed.
    title.setLookAndFeel (nullptr);
    for (auto* b : buttons)
        b->setLookAndFeel (nullptr);
}

void KX_HelpSectionBody::setTheme (const KX_SettingsTheme& t)
{
    theme = t;
    const float s = kx_scaleOf (settingsLookAndFeel);
    kx_themeLabel (title, theme, s);
    for (auto* b : buttons)
        kx_themeTextButton (*b, theme);
    repaint();
}

void KX_HelpSectionBody::resized()
{
    const float s = kx_scaleOf (settingsLookAndFeel);
    // At s = 1 each row is 22 px with 6 px gaps; a gap follows every visible button except the
    // fourth.
    const int R = (int) (22.0f * s);
    const int G = (int) (6.0f * s);
    auto area = getLocalBounds();
    title.setBounds (area.removeFromTop (R));
    area.removeFromTop (G);
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (! buttons[i]->isVisible())
            continue;
        buttons[i]->setBounds (area.removeFromTop (R));
        if (i + 1 < buttons.size())
            area.removeFromTop (G);
    }
}
