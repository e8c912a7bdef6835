#pragma once

#include "editor/AsyncUrl.h"
#include "editor/LoaderSpinner.h"
#include "editor/OwnedMessageBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An image component that shows a picture fetched from a URL, with a spinner while it loads.
    Not used by the product. Message thread. */
class CachedUrlImage : public juce::ImageComponent, private AsyncUrl::Listener
{
public:
    CachedUrlImage();
    ~CachedUrlImage() override;

    /** Fetches and shows the image at url; the URL already shown or asked for is ignored. */
    void loadImage (const juce::String& url);

    const juce::String& getImageUrl() const noexcept { return imageUrl; }
    const LoaderSpinner& getSpinner() const noexcept { return spinner; }
    AsyncUrl& getFetcher() noexcept { return fetcher; }

    /** image scaled to fit width × height with its proportions, shrunk by halving first so
        that large pictures keep their detail. */
    static juce::Image fitImage (const juce::Image& image, int width, int height);

    void resized() override;

private:
    void asyncUrlImageResult (AsyncUrl* source, const juce::Image& image) override;
    void asyncUrlFault (AsyncUrl* source, const juce::String& status) override;

    juce::String imageUrl;
    LoaderSpinner spinner;
    AsyncUrl fetcher;
    /** The fault box; it closes with the image. */
    OwnedMessageBoxes boxes;
};
