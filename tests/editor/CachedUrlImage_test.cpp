/*
 * Tests the image component that fetches a picture from a URL: a spinner shows while the fetch
 * runs, and the result is scaled to fit the component. A second load of the same address must not
 * fetch again. The static fitImage is also checked on its own for keeping proportions.
 */
#include "editor/CachedUrlImage.h"

#include "LoopbackHttpServer.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using orvel::test::HttpReply;
using orvel::test::LoopbackHttpServer;

std::string pngOf (int width, int height)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    return {static_cast<const char*> (png.getData()), png.getDataSize()};
}

TEST (CachedUrlImage, ShowsTheFetchedPictureFittedWithASpinnerMeanwhile)
{
    LoopbackHttpServer server ([] (const juce::String&) { return HttpReply{200, pngOf (400, 100), {}}; });
    CachedUrlImage image;
    image.setSize (100, 50);
    server.holdReplies();

    image.loadImage (server.url ("/picture.png"));
    EXPECT_TRUE (image.getSpinner().isVisible());
    // A 40x40 spinner is centred in the 100x50 component: x = (100 - 40) / 2 = 30 and y = (50 -
    // 40) / 2 = 5.
    EXPECT_EQ (image.getSpinner().getBounds(), juce::Rectangle<int> (30, 5, 40, 40));
    server.release();
    ASSERT_TRUE (orvel::test::runMessageLoopUntil ([&] { return ! image.getFetcher().isThreadRunning(); }));

    EXPECT_FALSE (image.getSpinner().isVisible());
    // A 400x100 picture scaled by 0.25, the smaller of 100/400 and 50/100, gives 100x25.
    EXPECT_EQ (image.getImage().getBounds(), juce::Rectangle<int> (0, 0, 100, 25));

    // The same address again fetches nothing.
    image.loadImage (server.url ("/picture.png"));
    EXPECT_FALSE (image.getFetcher().isThreadRunning());
    // Only the first load reached the server.
    EXPECT_EQ (server.getRequests().size(), 1);
}

TEST (CachedUrlImage, FitKeepsProportions)
{
    struct Case
    {
        int w, h, boxW, boxH, expectW, expectH;
    };
    // Each case uses the smaller of the two scale factors: 10x10 into 40x20 takes min(4, 2) = 2,
    // giving 20x20.
    const Case cases[] = {
        {400, 100, 100, 50, 100, 25}, // shrunk by halving first
        {10, 10, 40, 20, 20, 20},     // enlarged
        {64, 32, 64, 32, 64, 32},
    };
    for (const auto& c : cases)
    {
        const auto fitted = CachedUrlImage::fitImage (juce::Image (juce::Image::RGB, c.w, c.h, true), c.boxW, c.boxH);
        EXPECT_EQ (fitted.getWidth(), c.expectW);
        EXPECT_EQ (fitted.getHeight(), c.expectH);
    }
    // An invalid input image gives an invalid result rather than an empty picture.
    EXPECT_FALSE (CachedUrlImage::fitImage ({}, 10, 10).isValid());
}
} // namespace
