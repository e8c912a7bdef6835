// The built module's audio job as a DAW sees it, through the project's hosting code: latency,
// transparency at Depth 0, delta, output gain, layouts, the sidechain, precision, programs
// and the host state.

#include "ChildExit.h"
#include "HostKit.h"
#include "HostileXml.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel::host;

namespace
{
// Path of the built module, taken from the ORVEL_TEST_BUNDLE compile definition; every test in
// this file loads a new instance from it.
const juce::File bundle (ORVEL_TEST_BUNDLE);

// Loads an instance at the given rate for blocks of up to 512 samples. It uses EXPECT rather than
// ASSERT because it returns a value, so a failed load records the error text and yields null.
// Callers must check the result.
std::unique_ptr<HostedModule> loadModule (double rate)
{
    juce::String error;
    auto module = HostedModule::load (bundle, rate, 512, error);
    EXPECT_NE (module, nullptr) << error;
    return module;
}

void setText (juce::AudioPluginInstance& p, const juce::String& name, const juce::String& value)
{
    juce::String error;
    // ASSERT inside a void helper returns only from setText, not from the test. The failure is
    // recorded and the calling test goes on with the parameter unchanged.
    ASSERT_TRUE (setParameter (p, name, value, false, error)) << error;
}

/** The latency the module reports once prepared: a host reads it again at the next activation. */
int reportedLatency (juce::AudioPluginInstance& p, double rate)
{
    p.prepareToPlay (rate, 512);
    p.releaseResources();
    // Prepares twice around a release, so the latency is read from the second activation, after
    // the first has applied the current settings.
    p.prepareToPlay (rate, 512);
    const int latency = p.getLatencySamples();
    // Leaves the instance released, so a later render or processBlock prepares it again.
    p.releaseResources();
    return latency;
}

/** Renders a signal through a fresh instance with the given parameter texts. */
juce::AudioBuffer<float> renderFresh (const juce::AudioBuffer<float>& input, double rate,
                                      std::initializer_list<std::pair<const char*, const char*>> values,
                                      bool doublePrecision = false, int sidechainChannels = 0,
                                      const juce::AudioBuffer<float>* sidechain = nullptr, int* latency = nullptr)
{
    auto module = loadModule (rate);
    // The empty buffer has no channels, so comparisons against it do nothing. The failure itself
    // was already recorded by loadModule.
    if (module == nullptr)
        return {};
    auto& p = module->processor();
    // The main bus takes the input's channel count. The sidechain is disabled when
    // sidechainChannels is 0.
    EXPECT_TRUE (setLayout (p, input.getNumChannels(), sidechainChannels));
    for (const auto& [name, value] : values)
        setText (p, name, value);
    RenderSettings settings;
    settings.sampleRate = rate;
    settings.doublePrecision = doublePrecision;
    auto out = render (p, input, sidechain, settings);
    // Latency is read after rendering, with the same parameter texts, so it matches the path that
    // produced `out`.
    if (latency != nullptr)
        *latency = reportedLatency (p, rate);
    return out;
}

/** Largest |a[n] - (scale * b[n - delay] + offset * c[n - delay])| for n from `from`. */
double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int delay, int from = 0,
                          double scale = 1.0)
{
    double worst = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = std::max (from, delay); i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs ((double) a.getSample (ch, i) - scale * b.getSample (ch, i - delay)));
    return worst;
}

/** White noise: a bright signal with peaks well above its level. */
juce::AudioBuffer<float> noise (int channels, int samples, float gain = 0.5f, int seed = 3)
{
    juce::AudioBuffer<float> b (channels, samples);
    // A fixed seed gives the same buffer on every call with the same arguments. That lets two
    // renders of separately built inputs be compared sample by sample.
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, gain * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

// The Quality parameter's texts, in the order the tests step through them.
const char* qualityNames[] = {"Off", "Normal", "High", "Ultra"};
} // namespace

TEST (HostedProcessing, TheReportedLatencyIsTheMeasuredOneForEveryQualityAndRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        // One instance through all qualities: the host is told once, the path keeps that length.
        // The limiter rests at Depth 0, so the impulse keeps its shape and its peak marks the delay.
        auto kept = loadModule (rate);
        ASSERT_NE (kept, nullptr);
        setText (kept->processor(), "Depth", "0");
        RenderSettings settings;
        settings.sampleRate = rate;
        for (const char* quality : qualityNames)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + quality);
            setText (kept->processor(), "Quality", quality);
            // The kept instance has gone through every earlier Quality before this one. Its
            // measured delay must still equal what it reports at its next activation.
            const int measured = measureLatency (kept->processor(), settings);
            EXPECT_EQ (measured, reportedLatency (kept->processor(), rate));

            // A second, untouched instance per Quality checks the same equality without any
            // history of Quality changes.
            auto fresh = loadModule (rate);
            setText (fresh->processor(), "Quality", quality);
            setText (fresh->processor(), "Depth", "0");
            const int measuredFresh = measureLatency (fresh->processor(), settings);
            EXPECT_EQ (measuredFresh, reportedLatency (fresh->processor(), rate));
        }
    }
}

TEST (HostedProcessing, AtDepthZeroTheOutputIsTheInputDelayedAndDeltaIsSilent)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE (rate);
        // One second of noise at each rate.
        const auto input = noise (2, (int) rate);
        int latency = 0;
        const auto out = renderFresh (input, rate, {{"Depth", "0"}}, false, 0, nullptr, &latency);
        // 1e-6 as an absolute difference is -120 dBFS, so the output must be the input shifted by
        // exactly the reported latency.
        EXPECT_LT (largestDifference (out, input, latency), 1e-6) << "null below -120 dBFS";

        const auto delta = renderFresh (input, rate, {{"Depth", "0"}, {"Delta", "On"}});
        // With nothing taken away, the delta output (processed minus dry) must stay below -120
        // dBFS.
        EXPECT_LT (measureLevels (delta).peakDb, -120.0);
    }
}

TEST (HostedProcessing, AMonoTrackNullsAtDepthZeroToo)
{
    const auto input = noise (1, 48000);
    int latency = 0;
    const auto out = renderFresh (input, 48000.0, {{"Depth", "0"}}, false, 0, nullptr, &latency);
    // The layout must stay mono through load and render; otherwise the comparison below would
    // cover the wrong channels.
    ASSERT_EQ (out.getNumChannels(), 1);
    EXPECT_LT (largestDifference (out, input, latency), 1e-6);
}

TEST (HostedProcessing, ASilentTrackSleepsAndIsLeftUntouched)
{
    // Below -140 dBFS from the start: 50 ms fade to the dry signal, then the blocks pass as they are.
    juce::AudioBuffer<float> quiet (2, 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < quiet.getNumSamples(); ++i)
            quiet.setSample (c, i, (i % 3 == 0 ? 1.0f : -0.5f) * 5e-8f);
    const auto out = renderFresh (quiet, 48000.0, {{"Depth", "10"}});
    // Compared without delay, something differs near the start, during the fade.
    EXPECT_GT (largestDifference (out, quiet, 0, 0), 0.0);
    // From sample 3072 (6 blocks of 512, past the 2400 samples of a 50 ms fade at 48 kHz) the
    // output must equal the input exactly.
    EXPECT_EQ (largestDifference (out, quiet, 0, 3072), 0.0);
}

TEST (HostedProcessing, TheHostsBypassIsCleanEvenWithDeltaOrFocusListen)
{
    for (const auto& [name, value] : {std::pair{"Delta", "On"}, {"Focus Listen", "HF"}})
    {
        SCOPED_TRACE (name);
        auto module = loadModule (48000.0);
        ASSERT_NE (module, nullptr);
        auto& p = module->processor();
        ASSERT_TRUE (setLayout (p, 2, 0));
        setText (p, name, value);
        // Taken before the manual block loop, because the loop below prepares the instance itself
        // and never reads the latency.
        const int latency = reportedLatency (p, 48000.0);

        // Blocks as a DAW sends them; the host's bypass switch goes on after 0.3 s.
        const auto input = noise (2, 48000, 0.3f);
        // processBlock works in place on one buffer. It needs as many channels as the wider side,
        // and any sidechain channels beyond the two copied stay zero.
        juce::AudioBuffer<float> work (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), 512);
        juce::AudioBuffer<float> out (2, input.getNumSamples());
        juce::MidiBuffer midi;
        p.prepareToPlay (48000.0, 512);
        for (int start = 0; start < input.getNumSamples(); start += 512)
        {
            // 14336 is 28 blocks of 512, about 0.299 s at 48 kHz. Setting the bypass between calls
            // means the change arrives inside the next process call.
            if (start == 14336)
                p.getBypassParameter()->setValueNotifyingHost (1.0f);
            const int n = std::min (512, input.getNumSamples() - start);
            // Clearing each time keeps the previous block's output out of the channels that are
            // not refilled.
            work.clear();
            for (int c = 0; c < 2; ++c)
                work.copyFrom (c, 0, input, c, start, n);
            // Wraps the first n samples of work's channels. The last block is 48000 - 93·512 = 384
            // samples long.
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), work.getNumChannels(), n);
            p.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, work, c, 0, n);
        }
        p.releaseResources();

        // From 9600 (0.2 s) up to the switch, Delta or Focus Listen must make the output differ
        // from the delayed dry signal by more than 0.05.
        EXPECT_GT (largestDifference (out, input, latency, 9600), 0.05) << "before: the option is heard";

        // Starting 10752 samples (21 blocks, 0.224 s) after the switch, at 25088, the output must
        // be the dry input delayed by the reported latency.
        EXPECT_LT (largestDifference (out, input, latency, 14336 + 10752), 1e-6) << "bypassed: the dry signal";
    }
}

TEST (HostedProcessing, DeltaAtFullDepthIsWhatTheLimiterTakesAway)
{
    const double rate = 48000.0;
    // A gain of 0.7 makes the noise loud enough for the limiter to act at Depth 10.
    const auto input = noise (2, 48000, 0.7f);
    int latency = 0;
    const auto processed = renderFresh (input, rate, {{"Depth", "10"}}, false, 0, nullptr, &latency);
    const auto delta = renderFresh (input, rate, {{"Depth", "10"}, {"Delta", "On"}});

    double worst = 0.0, energy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = latency; i < input.getNumSamples(); ++i)
        {
            // The processed sample minus the input sample delayed by the latency: what the limiter
            // removed, or added with a negative sign.
            const double expected = (double) processed.getSample (ch, i) - input.getSample (ch, i - latency);
            worst = std::max (worst, std::abs (delta.getSample (ch, i) - expected));
            energy += expected * expected;
        }
    EXPECT_LT (worst, 1e-6);
    // Summed squared difference over both channels. A value above 1 shows the comparison is not
    // between two near-silent signals.
    EXPECT_GT (energy, 1.0) << "the limiter must have worked";
}

TEST (HostedProcessing, OutputGainScalesTheOutput)
{
    const auto input = noise (2, 24000);
    const auto plain = renderFresh (input, 48000.0, {{"Output", "0"}});
    const auto louder = renderFresh (input, 48000.0, {{"Output", "6"}});
    // +6 dB is 10^(6/20) ≈ 1.99526. The rounded 1.9953 factor only meets the looser 1e-4 bound.
    EXPECT_LT (largestDifference (louder, plain, 0, 0, 1.9953), 1e-4);
    // 8.68588924407959 is 20/ln 10, so exp(6/8.6858…) equals 10^(6/20) to double precision and
    // must match within 1e-6.
    EXPECT_LT (largestDifference (louder, plain, 0, 0, std::exp (6.0 / 8.68588924407959)), 1e-6);
}

TEST (HostedProcessing, AcceptsOrRefusesBusLayouts)
{
    auto module = loadModule (48000.0);
    ASSERT_NE (module, nullptr);
    auto& p = module->processor();
    for (int main = 1; main <= 2; ++main)
        for (int side = 0; side <= 2; ++side)
            EXPECT_TRUE (supportsLayout (p, main, side)) << main << " main, " << side << " sidechain";

    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    struct Case
    {
        juce::AudioChannelSet in, side, out;
    };
    // Refused cases: mono in with stereo out, stereo in with mono out, 5.1 on both sides, and a
    // three-channel LCR sidechain.
    for (const auto& c : {Case{mono, {}, stereo}, Case{stereo, {}, mono},
                          Case{juce::AudioChannelSet::create5point1(), {}, juce::AudioChannelSet::create5point1()},
                          Case{stereo, juce::AudioChannelSet::createLCR(), stereo}})
    {
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = c.in;
        // An empty channel set here is a disabled sidechain bus. The first two cases are refused
        // for the main bus mismatch alone.
        layout.inputBuses.getReference (1) = c.side;
        layout.outputBuses.getReference (0) = c.out;
        EXPECT_FALSE (p.checkBusesLayoutSupported (layout))
            << c.in.getDescription() << " / " << c.side.getDescription() << " / " << c.out.getDescription();
    }

    // The same rules inside the processor, for layouts a host may not even offer.
    juce::AudioProcessor::BusesLayout one;
    one.inputBuses.add (stereo);
    one.outputBuses.add (stereo);
    // The static check takes a layout without an instance, so it can be given shapes no host would
    // propose; one stereo bus in and out with no sidechain is accepted.
    EXPECT_TRUE (OrvelProcessor::isBusesLayoutSupportedSidechain (one));
    one.inputBuses.add (juce::AudioChannelSet::quadraphonic());
    // A four-channel sidechain is refused.
    EXPECT_FALSE (OrvelProcessor::isBusesLayoutSupportedSidechain (one));
    one.inputBuses.getReference (1) = mono;
    one.inputBuses.add (juce::AudioChannelSet::quadraphonic());
    // With a mono sidechain, a quadraphonic third input bus does not change the result.
    EXPECT_TRUE (OrvelProcessor::isBusesLayoutSupportedSidechain (one))
        << "buses after the sidechain are not looked at";
}

TEST (HostedProcessing, TheSidechainDrivesTheDetector)
{
    // A steady tone is not limited by its own detector; the clicks of a key limit it.
    auto input = noise (2, 48000, 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
            input.getWritePointer (c)[i] =
                0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 9000.0 * i / 48000.0);
    auto clickKey = noise (2, 48000, 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; i += 480)
            clickKey.setSample (c, i, 0.9f);
    juce::AudioBuffer<float> silentKey (2, 48000);
    silentKey.clear();

    const auto own = renderFresh (input, 48000.0, {{"Depth", "8"}});
    const auto withSilent = renderFresh (input, 48000.0, {{"Depth", "8"}, {"Sidechain", "On"}}, false, 2, &silentKey);
    const auto withClicks = renderFresh (input, 48000.0, {{"Depth", "8"}, {"Sidechain", "On"}}, false, 2, &clickKey);
    // A silent key must leave the level within 0.5 dB of the tone's own detection.
    EXPECT_NEAR (measureLevels (withSilent).rmsDb, measureLevels (own).rmsDb, 0.5);
    // The clicks on the key must pull the tone's RMS down by more than 1 dB.
    EXPECT_LT (measureLevels (withClicks).rmsDb, measureLevels (own).rmsDb - 1.0);
}

TEST (HostedProcessing, FloatAndDoubleAgreeWithinFloatPrecision)
{
    const auto input = noise (2, 48000, 0.7f);
    const auto single = renderFresh (input, 48000.0, {{"Depth", "10"}, {"Quality", "High"}}, false);
    const auto twice = renderFresh (input, 48000.0, {{"Depth", "10"}, {"Quality", "High"}}, true);
    // Rendered in single and double precision from the same noise, with no delay applied, since
    // both instances share one path length.
    EXPECT_LT (largestDifference (single, twice, 0), 1e-5);
}

TEST (HostedProcessing, ProgramsAreThePresetSlots)
{
    auto module = loadModule (48000.0);
    ASSERT_NE (module, nullptr);
    auto& p = module->processor();
    // 34 program slots, each with a non-empty name. Slots 0 and 3 are checked by name.
    ASSERT_EQ (p.getNumPrograms(), 34);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (3), "Tapey");
    for (int i = 0; i < 34; ++i)
        EXPECT_TRUE (p.getProgramName (i).isNotEmpty()) << i;

    p.setCurrentProgram (3);
    // A block is processed between selecting the program and reading it back, so the selection
    // must survive a process call.
    render (p, noise (2, 1024), nullptr, {});
    EXPECT_EQ (p.getCurrentProgram(), 3);

    // The module holds the program's values: a new instance restored from its state shows them.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    auto other = loadModule (48000.0);
    ASSERT_NE (other, nullptr);
    other->processor().setStateInformation (state.getData(), (int) state.getSize());
    // Depth 8.0 and Crossover 8000 are the values this test expects program 3 to carry into the
    // saved state.
    EXPECT_EQ (findParameter (other->processor(), "Depth")->getCurrentValueAsText(), "8.0");
    EXPECT_EQ (findParameter (other->processor(), "Crossover")->getCurrentValueAsText().getIntValue(), 8000);
}

TEST (HostedProcessing, TheHostStateRestoresValuesAndProgramInANewInstance)
{
    juce::MemoryBlock saved;
    {
        auto module = loadModule (48000.0);
        ASSERT_NE (module, nullptr);
        module->processor().setCurrentProgram (4);
        render (module->processor(), noise (2, 1024), nullptr, {});
        // Edited after the program change; the state must keep both the program index and this
        // edit.
        setText (module->processor(), "Depth", "7.5");
        module->processor().getStateInformation (saved);
    }

    auto module = loadModule (48000.0);
    ASSERT_NE (module, nullptr);
    auto& p = module->processor();
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_EQ (findParameter (p, "Depth")->getCurrentValueAsText(), "7.5");
    // Tilt was not edited, so 12.0 is expected to come from program 4.
    EXPECT_EQ (findParameter (p, "Tilt")->getCurrentValueAsText(), "12.0");
}

TEST (ProductState, RestoresValuesPresetABAndHistoryInANewInstanceAndDefaultsForAForeignOne)
{
    // Resets the test settings folder so stored presets from other tests do not affect this
    // instance.
    orvel::test::SettingsFolderTest::reset();
    juce::MemoryBlock saved;
    juce::String undoText;
    {
        OrvelProcessor source;
        auto& store = source.getUberParamManager();
        store.selectPresetFromHost (2);
        source.setParameterNotifyingHost (KXP.depth, 0.25f);
        source.setParameterNotifyingHost (KXP.tilt, 0.75f);
        store.copyABFromUI();
        // Changed after the A/B copy, so the saved state carries this move as undo item 0, which
        // is checked to be non-empty.
        source.setParameterNotifyingHost (KXP.recover, 0.1f);
        undoText = store.getUndoItemText (0);
        source.getStateInformation (saved);
    }
    ASSERT_TRUE (undoText.isNotEmpty());

    OrvelProcessor p;
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock again;
    p.getStateInformation (again);
    const auto before = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    const auto after = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (before, nullptr);
    ASSERT_NE (after, nullptr);
    // Saving the restored instance again must give equivalent logical, A, B and undo elements.
    for (const char* tag : {"logical", "A", "B", "undo"})
    {
        ASSERT_NE (before->getChildByName (tag), nullptr) << tag;
        ASSERT_NE (after->getChildByName (tag), nullptr) << tag;
        EXPECT_TRUE (after->getChildByName (tag)->isEquivalentTo (before->getChildByName (tag), false)) << tag;
    }
    // The state's presets element records "3" as active, while the same instance reports program 2
    // through getCurrentProgram.
    EXPECT_EQ (after->getChildByName ("presets")->getStringAttribute ("active"), "3");
    EXPECT_EQ (p.getCurrentProgram(), 2);
    EXPECT_EQ (p.getUberParamManager().getUndoItemText (0), undoText);
    EXPECT_NEAR (p.getParamManager()[KXP.depth]->getNormalizedValue(), 0.25f, 1e-6);

    // The first block after the load hands every value to the limiter.
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    // After preparation, the value the limiter holds must equal each parameter's current plain
    // value.
    EXPECT_FLOAT_EQ (p.getMasterValue (KXP.depth), (float) p.getParamManager()[KXP.depth]->getValue());
    EXPECT_FLOAT_EQ (p.getMasterValue (KXP.recover), (float) p.getParamManager()[KXP.recover]->getValue());

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Other"), foreign);
    const char garbage[] = "not a state at all";
    // Two unusable states: valid XML with an unexpected root tag, and plain text of 19 bytes
    // including its terminating zero.
    for (const auto& block : {foreign, juce::MemoryBlock (garbage, sizeof (garbage))})
    {
        // The good state is loaded first each time, so the checks below show a reset to defaults
        // rather than values left from before.
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (p.getCurrentProgram(), 0);
        // Factory defaults: program 0, Depth 5, Recover 100.
        EXPECT_EQ (p.getParamManager()[KXP.depth]->getValue(), 5.0);
        EXPECT_EQ (p.getParamManager()[KXP.recover]->getValue(), 100.0);
    }
}

namespace
{
/** A host state as the processor writes one, carrying text in place of its document. */
juce::MemoryBlock stateCarrying (const juce::String& text)
{
    juce::MemoryOutputStream out;
    // Builds the binary layout getXmlFromBinary reads: this word, an int size, the text bytes and
    // a closing zero byte.
    out.writeInt (0x21324356); // the header's first word, as copyXmlToBinary writes it
    const auto bytes = orvel::test::rawBytes (text);
    // The size counts only the text bytes, not the zero written after them.
    out.writeInt ((int) bytes.getSize());
    out << bytes;
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Loads each hostile state over a saved one: the instance must come back at once with the factory
    defaults, as from a state that does not parse. */
int loadHostileStates()
{
    orvel::test::boundChild (120);
    orvel::test::SettingsFolderTest::reset();
    OrvelProcessor p;
    // Program 2 with an edited Depth makes a state that differs from the defaults, so each refusal
    // shows up as a change back to program 0.
    p.getUberParamManager().selectPresetFromHost (2);
    p.setParameterNotifyingHost (KXP.depth, 0.25f);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    orvel::test::ChildVerdict verdict;
    for (const auto& h : orvel::test::hostileXml ("Orvel"))
    {
        // Reloading the own state before each entry keeps one refusal from hiding the next.
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        // Checks the own state really took before the hostile one is tried.
        verdict.check (p.getCurrentProgram() == 2, juce::String ("own state not loaded before ") + h.what);
        const auto state = stateCarrying (h.text);
        p.setStateInformation (state.getData(), (int) state.getSize());
        verdict.check (p.getCurrentProgram() == 0 && p.getParamManager()[KXP.depth]->getValue() == 5.0,
                       juce::String (h.what) + " not refused");
    }
    // The verdict's result becomes the death-test child's exit code.
    return verdict.tell();
}
} // namespace

// A state larger than any the product writes is refused unread, as one that does not parse, so
// that no text keeps the host reading for minutes; one at the limit is read.
TEST (ProductState, AStateLargerThanTheLimitGivesTheDefaults)
{
    orvel::test::SettingsFolderTest::reset();
    OrvelProcessor p;
    p.getUberParamManager().selectPresetFromHost (2);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    const juce::MemoryBlock garbage ("x", 1);
    for (const auto& [bytes, taken] :
         {std::pair{OrvelProcessor::maxStateBytes, true}, {OrvelProcessor::maxStateBytes + 1, false}})
    {
        SCOPED_TRACE (bytes);
        // A one-byte state resets the instance to program 0. Whether the padded state is taken
        // then shows as program 2 or 0.
        p.setStateInformation (garbage.getData(), (int) garbage.getSize());
        ASSERT_EQ (p.getCurrentProgram(), 0);
        // The saved document, then white space after it.
        const auto padded = text + juce::String::repeatedString (" ", bytes - (int) text.getNumBytesAsUTF8());
        const auto state = stateCarrying (padded);
        p.setStateInformation (state.getData(), (int) state.getSize());
        // A state of exactly maxStateBytes is read; one byte more is refused.
        EXPECT_EQ (p.getCurrentProgram(), taken ? 2 : 0);
    }
}

// A project made elsewhere, or damaged, may carry any text in the state: what would crash the
// host's process or hang it is refused like a state that does not parse.
TEST (ProductState, AStateThatWouldCrashOrHangTheParserGivesTheDefaultsAtOnce)
{
    // 62 bytes is the 8-byte header, 53 text bytes and the closing zero of the first hostile
    // entry.
    EXPECT_EQ (stateCarrying (orvel::test::hostileXml ("Orvel").front().text).getSize(), 62u);
    // The threadsafe style re-runs the test binary for the child instead of forking the current
    // process in place.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The child must exit with code 0 and write output matching "clean".
    EXPECT_EXIT (orvel::test::exitDeathTestChild (loadHostileStates()), testing::ExitedWithCode (0), "clean");
}
