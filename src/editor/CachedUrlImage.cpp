/*
 * Shows one picture fetched by its own AsyncUrl in image mode. loadImage records the URL, shows
 * the spinner and starts a fetch when none is running. The listener callbacks hide the spinner,
 * then either set the picture fitted to the component's current size or open a warning box. The
 * spinner is added hidden, and resized keeps it at the centre.
 */
#include "editor/CachedUrlImage.h"

CachedUrlImage::CachedUrlImage()
{
    addChildComponent (spinner);
    fetcher.addListener (this);
}

CachedUrlImage::~CachedUrlImage()
{
    fetcher.removeListener (this);
}

void CachedUrlImage::loadImage (const juce::String& url)
{
    if (url == imageUrl)
        return;
    imageUrl = url;
    spinner.showLoader (true);
    if (! fetcher.isThreadRunning())
        fetcher.retrieveImage (juce::URL (url));
}

void CachedUrlImage::resized()
{
    spinner.setCentrePosition (getLocalBounds().getCentre());
}

juce::Image CachedUrlImage::fitImage (const juce::Image& image, int width, int height)
{
    // An invalid image, or a width or height of zero or less, comes back unchanged.
    if (! image.isValid() || width <= 0 || height <= 0)
        return image;

    const auto factor =
        juce::jmin (float (width) / float (image.getWidth()), float (height) / float (image.getHeight()));
    const auto targetWidth = juce::jmax (1, juce::roundToInt (float (image.getWidth()) * factor));
    const auto targetHeight = juce::jmax (1, juce::roundToInt (float (image.getHeight()) * factor));

    auto result = image;
    // For 1000×500 into 100×100, the factor is 0.1 and the target is 100×50; halving gives
    // 500×250, then 250×125, then 125×62, and one final rescale gives 100×50.
    while (result.getWidth() > 2 * targetWidth && result.getHeight() > 2 * targetHeight)
        result =
            result.rescaled (result.getWidth() / 2, result.getHeight() / 2, juce::Graphics::mediumResamplingQuality);
    return result.rescaled (targetWidth, targetHeight, juce::Graphics::mediumResamplingQuality);
}

void CachedUrlImage::asyncUrlImageResult (AsyncUrl* source, const juce::Image& image)
{
    if (source != &fetcher)
        return;
    spinner.showLoader (false);
    setImage (fitImage (image, getWidth(), getHeight()), juce::RectanglePlacement::centred);
}

void CachedUrlImage::asyncUrlFault (AsyncUrl*, const juce::String&)
{
    spinner.showLoader (false);
    boxes.show (juce::MessageBoxIconType::WarningIcon, "Image data not accessible", {}, {"Ok"});
}
