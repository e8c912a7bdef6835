// The built module loaded through the same hosting code as orvel-host, as a DAW loads it.

#include "FileSizeLimit.h"
#include "HostKit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvel::host;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);

class HostedOrvel : public testing::Test
{
protected:
    // Each test gets a fresh instance at 48 kHz with 512-sample blocks; a failed load stops the
    // test and shows the loader's message.
    void SetUp() override
    {
        module = HostedModule::load (bundle, 48000.0, 512, error);
        ASSERT_NE (module, nullptr) << error;
    }

    juce::String error;
    std::unique_ptr<HostedModule> module;
};
} // namespace

TEST_F (HostedOrvel, ReportsItsIdentity)
{
    const auto& d = module->description();
    EXPECT_EQ (d.name, "Orvel");
    EXPECT_EQ (d.manufacturerName, "Quillon");
    EXPECT_EQ (d.version, "1.0.4");
    EXPECT_EQ (d.category, "Fx|Dynamics");
    EXPECT_EQ (module->processor().getName(), "Orvel");
}

TEST_F (HostedOrvel, OffersTheProductBuses)
{
    auto& p = module->processor();
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST_F (HostedOrvel, AcceptsMonoAndStereoWithOrWithoutSidechain)
{
    auto& p = module->processor();
    // Six layouts are checked: 1 or 2 main channels, each with 0, 1 or 2 sidechain channels.
    for (int main = 1; main <= 2; ++main)
        for (int side = 0; side <= 2; ++side)
            EXPECT_TRUE (supportsLayout (p, main, side)) << main << " main, " << side << " sidechain";
}

// A second instance given the first one's state must give back the same bytes; then the same state
// goes through the file helpers.
TEST_F (HostedOrvel, StateSurvivesASaveAndLoadRoundTrip)
{
    auto& p = module->processor();
    juce::MemoryBlock first;
    p.getStateInformation (first);
    ASSERT_GT (first.getSize(), 0u);

    juce::String err;
    auto other = HostedModule::load (bundle, 48000.0, 512, err);
    ASSERT_NE (other, nullptr) << err;
    other->processor().setStateInformation (first.getData(), (int) first.getSize());
    juce::MemoryBlock second;
    other->processor().getStateInformation (second);
    EXPECT_EQ (first, second);

    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("state", ".bin");
    ASSERT_TRUE (saveState (p, file, err)) << err;
    ASSERT_TRUE (loadState (other->processor(), file, err)) << err;
    file.deleteFile();
}

// Each writer first runs without a limit to learn its file's size. The file is then replaced with
// "earlier" and the write is repeated under a size limit 40 bytes below that size.
TEST_F (HostedOrvel, AWriteCutShortFailsAndKeepsTheEarlierFile)
{
    juce::AudioBuffer<float> audio (2, 1000);
    audio.clear();
    const juce::Image picture (juce::Image::ARGB, 20, 20, true);
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&, juce::String&)> write;
    };
    const Case cases[] = {
        {"the state", [this] (const juce::File& f, juce::String& e) { return saveState (module->processor(), f, e); }},
        {"an audio file",
         [&audio] (const juce::File& f, juce::String& e) { return writeAudioFile (f, audio, 48000.0, e); }},
        {"a picture", [&picture] (const juce::File& f, juce::String& e) { return writePngFile (picture, f, e); }},
    };
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("writes", "");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("target");
    for (const auto& c : cases)
    {
        // Each file is smaller than the stream's buffer: all of it goes in the stream's last write.
        juce::String err;
        ASSERT_TRUE (c.write (target, err)) << c.what << ": " << err;
        const auto size = target.getSize();
        ASSERT_TRUE (target.replaceWithText ("earlier"));
        {
            // For example, a 1000-byte state file gets a limit of 960 bytes, so the rewrite cannot
            // finish. The limit is held only inside this block.
            orvel::test::FileSizeLimit limit ((rlim_t) (size - 40));
            ASSERT_TRUE (limit.ok);
            EXPECT_FALSE (c.write (target, err)) << c.what << ", 40 bytes short";
        }
        // A failed write must leave the earlier content in place.
        EXPECT_EQ (target.loadFileAsString(), "earlier") << c.what;
        // Only the target may remain in the folder: a failed write leaves no temporary file next
        // to it.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1) << c.what << ": no temporary file";
    }
    folder.deleteRecursively();
}

TEST_F (HostedOrvel, RendersInSingleAndDoublePrecision)
{
    auto& p = module->processor();
    // Stereo in and out with no sidechain. The input is one second of noise.
    ASSERT_TRUE (setLayout (p, 2, 0));
    const auto input = makeSignal (Signal::noise, 48000.0, 2, 48000);
    for (bool useDouble : {false, true})
    {
        RenderSettings settings;
        settings.doublePrecision = useDouble;
        const auto output = render (p, input, nullptr, settings);
        ASSERT_EQ (output.getNumChannels(), 2);
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
        const auto levels = measureLevels (output);
        // A peak above -30 dB shows that signal came through in both precisions.
        EXPECT_GT (levels.peakDb, -30.0) << (useDouble ? "double" : "single");
    }
}

TEST_F (HostedOrvel, ReportedLatencyMatchesTheMeasuredOne)
{
    auto& p = module->processor();
    RenderSettings settings;
    // measureLatency renders with its own settings; prepareToPlay is then called at the same rate
    // and block size, so the reported latency belongs to that same setup.
    const int measured = measureLatency (p, settings);
    p.prepareToPlay (settings.sampleRate, settings.blockSize);
    EXPECT_EQ (measured, p.getLatencySamples());
}

TEST (HostKit, RefusesWhatIsNotAModule)
{
    juce::String error;
    EXPECT_EQ (HostedModule::load (juce::File ("/nonexistent/Nowhere.vst3"), 48000.0, 512, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());

    const auto fake = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Broken.vst3");
    // The folder layout of a bundle, holding a text file where the shared object belongs.
    fake.getChildFile ("Contents/x86_64-linux").createDirectory();
    fake.getChildFile ("Contents/x86_64-linux/Broken.so").replaceWithText ("not a shared object");
    // The message from the first failure is cleared, so that the second check needs a message of
    // its own.
    error = {};
    EXPECT_EQ (HostedModule::load (fake, 48000.0, 512, error), nullptr);
    EXPECT_TRUE (error.isNotEmpty());
    fake.deleteRecursively();
}

TEST (HostKit, SignalsAreDeterministicAndBounded)
{
    // Two signals made with the same arguments must match sample for sample, and no peak may rise
    // above 0 dBFS.
    for (auto s : {Signal::sweep, Signal::noise, Signal::impulse})
    {
        const auto a = makeSignal (s, 44100.0, 2, 4410);
        const auto b = makeSignal (s, 44100.0, 2, 4410);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
        EXPECT_LE (measureLevels (a).peakDb, 0.0);
    }
    // An unknown name gives no signal.
    EXPECT_FALSE (signalFromName ("pink").has_value());
}
