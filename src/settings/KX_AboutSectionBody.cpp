/*
 * Builds the settings dialog's About section: a logo, the product label, two glyph link buttons
 * and a text block composed from release, version, build date, format, credits and rights notice.
 * setScale re-applies fonts, then sizes the component to 280 units wide and tall enough for the
 * header plus the measured text. resized lays the header from the right edge leftwards: social
 * button, website button, then the label in what is left after room for the logo; the text block
 * goes below. paint draws only the logo.
 */
#include "settings/KX_AboutSectionBody.h"

#include "editor/BuildInfo.h"
#include "processor/QuillonAudioProcessor.h"
#include "settings/KX_Fonts.h"
#include "settings/KX_SettingsStyle.h"

#include <cmath>

namespace
{
constexpr juce::juce_wchar globeGlyph = 0xf0ac;
constexpr juce::juce_wchar socialGlyph = 0xf09a;

} // namespace

// Links open in the browser through kx_openInBrowser unless launchUrl is replaced.
KX_AboutSectionBody::KX_AboutSectionBody (KX_SettingsLF* lookAndFeelIn, const juce::String& productName,
                                          const void* logoData, int logoSize, const juce::String& websiteAddress,
                                          const juce::String& socialAddress, const juce::String& credits,
                                          juce::AudioProcessor::WrapperType wrapperTypeIn)
    : launchUrl (kx_openInBrowser), wrapperType (wrapperTypeIn), lookAndFeel (lookAndFeelIn)
{
    // No logo for null data or a size of zero or less; hasLogo then reports false.
    if (logoData != nullptr && logoSize > 0)
        logo = juce::Drawable::createFromImageData (logoData, (size_t) logoSize);

    productLabel.setText (productName, juce::dontSendNotification);
    productLabel.setLookAndFeel (lookAndFeel);
    productLabel.setBorderSize (juce::BorderSize<int> (0));
    addAndMakeVisible (productLabel);

    struct Link
    {
        juce::TextButton& button;
        juce::juce_wchar glyph;
        const char* tooltip;
        juce::String address;
    };
    // Link holds references, so the settings below apply to the member buttons themselves.
    for (auto& link : {Link{websiteButton, globeGlyph, "Kexmoor Digital website", websiteAddress},
                       Link{socialButton, socialGlyph, "Kexmoor Digital Facebook page", socialAddress}})
    {
        link.button.setLookAndFeel (lookAndFeel);
        link.button.setButtonText (juce::String::charToString (link.glyph));
        link.button.setTooltip (link.tooltip);
        // An empty address leaves onClick unset, so the button does nothing.
        if (link.address.isNotEmpty())
            link.button.onClick = [this, address = link.address]
            {
                // Checked at click time because launchUrl can be replaced or cleared after
                // construction.
                if (launchUrl)
                    launchUrl (juce::URL (address));
            };
        addAndMakeVisible (link.button);
    }

    addAndMakeVisible (info);
    setInfoText (credits);
}

KX_AboutSectionBody::~KX_AboutSectionBody()
{
    productLabel.setLookAndFeel (nullptr);
    websiteButton.setLookAndFeel (nullptr);
    socialButton.setLookAndFeel (nullptr);
}

void KX_AboutSectionBody::setInfoText (const juce::String& credits)
{
    juce::String text;
    text << "**Beta 1**\n\n";
    text << "**Version: " << QuillonAudioProcessor::productVersion << "**\n";
    text << "**Build date: " << BuildInfo::buildDate() << "**\n";
    text << "**Format:" << BuildInfo::formatName (wrapperType) << "**";
    if (credits.isNotEmpty())
        text << "\n\n" << credits << "\n\n";
    text << rightsNotice;
    // The plain string is kept for measureText and getInfoText.
    infoText = text;
    info.text = text;
    info.repaint();
}

void KX_AboutSectionBody::applyFontsAndColours()
{
    // Every size follows the look-and-feel scale: at 1.5 the title is 30 and body text 19.5.
    const float s = kx_scaleOf (lookAndFeel);
    productLabel.setColour (juce::Label::textColourId, theme.text);
    productLabel.setFont (KX_Fonts::getBold (20.0f * s));
    info.regularFont = KX_Fonts::getRegular (13.0f * s);
    info.boldFont = KX_Fonts::getBold (13.0f * s);
    info.headingFont = KX_Fonts::getBold (15.0f * s);
    info.repaint();
    info.colour = theme.text;
    info.repaint();
    for (auto* b : {&websiteButton, &socialButton})
        kx_themeTextButton (*b, theme);
}

void KX_AboutSectionBody::setTheme (const KX_SettingsTheme& t)
{
    theme = t;
    applyFontsAndColours();
    repaint();
}

int KX_AboutSectionBody::measureText (int width) const
{
    // Zero width or empty text measures as zero height.
    if (width <= 0 || infoText.isEmpty())
        return 0;
    const float s = kx_scaleOf (lookAndFeel);
    juce::AttributedString measured;
    measured.setWordWrap (juce::AttributedString::byWord);
    measured.append (infoText, KX_Fonts::getRegular (13.0f * s));
    juce::TextLayout layout;
    layout.createLayout (measured, (float) width);
    // Rounded up and given a margin: a layout 101.2 high at scale 1 gives 102 + 8 = 110.
    return (int) std::ceil (layout.getHeight()) + (int) (8.0f * s);
}

void KX_AboutSectionBody::setScale (float t)
{
    kx_enableHoverOnButtons (*this);
    applyFontsAndColours();
    repaint();
    // At scale 1 the section is 280 wide and 36 + text height + 8 tall; a scale so small that W is
    // 0 adds no text height.
    const int W = (int) (280.0f * t);
    const int H = (int) (36.0f * t) + (W < 1 ? 0 : measureText (W)) + (int) (8.0f * t);
    setSize (W, H);
    // Called directly because setSize calls resized only when the size changes, and the fonts may
    // have changed at the same size.
    resized();
    repaint();
}

void KX_AboutSectionBody::resized()
{
    const float s = kx_scaleOf (lookAndFeel);
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // Each size is clamped to the space left, keeping the header within narrow bounds.
    const int th = juce::jmin ((int) (26.0f * s), h);
    const int b2 = juce::jmin ((int) (28.0f * s), w);
    // At scale 1 and width 280 the social button spans 252–280 and the website button 224–252, 2
    // apart.
    socialButton.setBounds (x + w - b2, y, b2, th);
    const int g = juce::jmin (2, w - b2);
    const int b1 = juce::jmin ((int) (28.0f * s), w - b2 - g);
    websiteButton.setBounds (x + w - b2 - g - b1, y, b1, th);

    // Continuing that case, r is 222, the label starts at 30 (26 logo plus 4 gap) and is 186 wide.
    const int r = w - b2 - g - b1;
    const int labelGap = juce::jmin ((int) (6.0f * s), r);
    const int logoSpace = juce::jmin ((int) (26.0f * s) + (int) (4.0f * s), r - labelGap);
    productLabel.setBounds (x + logoSpace, y, juce::jmax (0, r - labelGap - logoSpace), th);

    const int below = juce::jmin ((int) (10.0f * s), h - th);
    const int top = y + th + below;
    // Never shorter than the measured text, so with small bounds the text block can extend past
    // the component's bottom.
    info.setBounds (x, top, w, juce::jmax (juce::jmax (0, h - th - below), measureText (w)));
}

void KX_AboutSectionBody::paint (juce::Graphics& g)
{
    if (logo == nullptr)
        return;
    // The logo fills the top-left square of 26 units, matching the room the label leaves for it.
    const float side = 26.0f * kx_scaleOf (lookAndFeel);
    logo->drawWithin (g, {0.0f, 0.0f, side, side}, juce::RectanglePlacement::centred, 1.0f);
}
