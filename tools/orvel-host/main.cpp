// orvel-host: loads a VST3 bundle as a DAW does, reports what the module shows a host,
// renders a file or a built-in signal through it and measures what came out.

#include "HostKit.h"
#include "HostedEditor.h"
#include "LiveAudio.h"
#include "OrvelMenus.h"

#include <cstdio>
#include <iostream>

namespace
{

// Each failure exit uses this code, whether the cause is the command line, a file, the module's
// layout or the snapshot; success returns 0.
constexpr int exitBadInput = 2;

// Printed to stdout with exit 0 on --help or -h, and to stderr after any parse error.
const char* const usage = "usage: orvel-host BUNDLE.vst3 [options]\n"
                          "  --rate HZ               sample rate (default 48000)\n"
                          "  --block N               block size (default 512)\n"
                          "  --double                process in double precision\n"
                          "  --channels 1|2          main bus channels (default 2)\n"
                          "  --signal sweep|noise|impulse   built-in input signal (default sweep)\n"
                          "  --seconds S             length of the built-in signal (default 2)\n"
                          "  --input FILE.wav        input file instead of a built-in signal\n"
                          "  --sidechain FILE.wav    sidechain input (enables the sidechain bus)\n"
                          "  --output FILE.wav       write the rendered output\n"
                          "  --set NAME=TEXT         set a parameter from its value text (repeatable)\n"
                          "  --set-normalised NAME=V set a parameter to a normalised value 0..1 (repeatable)\n"
                          "  --save-state FILE       save the module's state after rendering\n"
                          "  --load-state FILE       load the module's state before rendering\n"
                          "  --info                  only print the report, render nothing\n"
                          "  --snapshot FILE.png     after rendering, open the editor, play the signal's last two\n"
                          "                          seconds through it and save a picture of the window\n"
                          "  --scale 1|1.25|1.5|2    with --snapshot: the UI scale, picked in the editor's menu\n"
                          "  --theme NAME            with --snapshot: the colour theme, picked in the theme menu\n"
                          "                          (scale and theme are stored in the settings, as a user's pick)\n";

// One --set or --set-normalised: the value stays text here and is handed to setParameter as it was
// written, with normalised telling which of the two options gave it.
struct ParameterSetting
{
    juce::String name, value;
    bool normalised = false;
};

struct Options
{
    juce::File bundle;
    // Sample rate, block size and precision; run replaces the sample rate with an input file's
    // rate when one is given.
    orvel::host::RenderSettings render;
    int channels = 2;
    orvel::host::Signal signal = orvel::host::Signal::sweep;
    // Used only for a built-in signal; with --input the file's length decides.
    double seconds = 2.0;
    // Each file stays the default juce::File() when its option is absent, and run compares against
    // that to skip the step.
    juce::File input, sidechain, output, saveState, loadState, snapshot;
    // -1 means no scale was asked for; otherwise the step that OrvelMenus::scaleIndex returned.
    int scaleStep = -1;
    // -1 means no theme was asked for; otherwise an index into OrvelMenus::themes.
    int themeIndex = -1;
    juce::Array<ParameterSetting> settings;
    bool infoOnly = false;
};

bool parseNumber (const juce::String& text, double low, double high, double& result)
{
    const auto t = text.trim();
    // Text with any character outside digits, signs, dot and exponent is refused before
    // conversion, so '48k' fails instead of being read as its leading digits.
    if (t.isEmpty() || ! t.containsOnly ("0123456789.+-eE"))
        return false;
    result = t.getDoubleValue();
    // The range is inclusive: --rate 8000 passes and 7999 fails; '1e999' passes the character test
    // but converts to infinity, which is refused here.
    return std::isfinite (result) && result >= low && result <= high;
}

/** Parses the command line; an empty result means success, otherwise it is the error. */
juce::String parse (const juce::StringArray& args, Options& o)
{
    if (args.isEmpty())
        return "no bundle given";

    // Flags without a value are handled first; every other option takes the following argument
    // through next, which advances i so the loop does not see that argument again.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto next = [&] (juce::String& value)
        {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        juce::String value;

        // Any argument not starting with -- is the bundle, resolved against the current folder; a
        // second one is an error.
        if (! a.startsWith ("--"))
        {
            if (o.bundle != juce::File())
                return "more than one bundle given: " + a;
            o.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (a);
            continue;
        }
        if (a == "--info")
        {
            o.infoOnly = true;
            continue;
        }
        if (a == "--double")
        {
            o.render.doublePrecision = true;
            continue;
        }
        // Even an unknown option takes a value first, so '--bogus' as the last argument reports a
        // missing value rather than an unknown option.
        if (! next (value))
            return "option " + a + " needs a value";

        double number = 0.0;
        if (a == "--rate")
        {
            if (! parseNumber (value, 8000.0, 768000.0, number))
                return "sample rate must be a number from 8000 to 768000, not '" + value + "'";
            o.render.sampleRate = number;
        }
        else if (a == "--block")
        {
            // '512.5' fails the floor test, '512' passes.
            if (! parseNumber (value, 1.0, 65536.0, number) || number != std::floor (number))
                return "block size must be a whole number from 1 to 65536, not '" + value + "'";
            o.render.blockSize = (int) number;
        }
        else if (a == "--channels")
        {
            // Compared as text, so '2.0' or ' 2' is refused.
            if (value != "1" && value != "2")
                return "channels must be 1 or 2, not '" + value + "'";
            o.channels = value.getIntValue();
        }
        else if (a == "--signal")
        {
            const auto s = orvel::host::signalFromName (value);
            if (! s)
                return "unknown signal '" + value + "' (sweep, noise or impulse)";
            o.signal = *s;
        }
        else if (a == "--seconds")
        {
            if (! parseNumber (value, 0.001, 3600.0, number))
                return "seconds must be a number from 0.001 to 3600, not '" + value + "'";
            o.seconds = number;
        }
        else if (a == "--input")
            o.input = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a == "--sidechain")
            o.sidechain = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a == "--output")
            o.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a == "--save-state")
            o.saveState = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a == "--load-state")
            o.loadState = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a == "--snapshot")
            o.snapshot = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a == "--scale")
        {
            // In range is not enough: a negative index from scaleIndex refuses a number such as
            // 1.3.
            if (! parseNumber (value, 0.0, 10.0, number) || orvel::host::OrvelMenus::scaleIndex ((float) number) < 0)
                return "scale must be 1, 1.25, 1.5 or 2, not '" + value + "'";
            o.scaleStep = orvel::host::OrvelMenus::scaleIndex ((float) number);
        }
        else if (a == "--theme")
        {
            // StringArray::indexOf compares with case by default, so the name must match exactly.
            o.themeIndex = orvel::host::OrvelMenus::themes.indexOf (value);
            if (o.themeIndex < 0)
                return "unknown theme '" + value + "' (" + orvel::host::OrvelMenus::themes.joinIntoString (", ") + ")";
        }
        else if (a == "--set" || a == "--set-normalised")
        {
            // eq <= 0 refuses both a missing '=' and an empty name; the name is trimmed but the
            // value is kept as written, so 'Gain = 3 dB' gives the name 'Gain' and the value ' 3
            // dB'.
            const int eq = value.indexOfChar ('=');
            if (eq <= 0)
                return a + " needs NAME=VALUE, not '" + value + "'";
            o.settings.add ({value.substring (0, eq).trim(), value.substring (eq + 1), a == "--set-normalised"});
        }
        else
            return "unknown option " + a;
    }

    // Checks that need the whole command line come after the loop, so the order of options does
    // not matter.
    if (o.bundle == juce::File())
        return "no bundle given";
    if ((o.scaleStep >= 0 || o.themeIndex >= 0) && o.snapshot == juce::File())
        return "--scale and --theme need --snapshot";
    if (o.snapshot != juce::File() && o.infoOnly)
        return "--snapshot renders, so it cannot go with --info";
    // Checked here, before any module is loaded or anything rendered.
    if (o.snapshot != juce::File() && ! o.snapshot.getParentDirectory().isDirectory())
        return "cannot write " + o.snapshot.getFullPathName() + ": no such folder";
    return {};
}

/** Opens the editor, picks scale and theme, plays the end of the signal through the module while
    the editor shows it, and saves the window's picture with the meters in motion. */
bool takeSnapshot (const Options& o, juce::AudioPluginInstance& processor, const juce::AudioBuffer<float>& input,
                   const juce::AudioBuffer<float>* sidechain, const orvel::host::RenderSettings& settings,
                   juce::String& error)
{
    using namespace orvel::host;
    auto editor = HostedEditor::open (processor, error);
    if (editor == nullptr)
        return false;

    // The editor's starting scale is found by matching its bounds against each step's window size;
    // it stays 1 when none match, and a later match overrides an earlier one.
    float scale = 1.0f;
    for (int step = 0; step < 4; ++step)
        if (editor->getBounds() == OrvelMenus::windowSize (step))
            scale = OrvelMenus::scales[step];
    if (o.scaleStep >= 0)
    {
        if (! OrvelMenus::chooseScale (*editor, o.scaleStep))
        {
            error = "the editor did not take the scale " + juce::String (OrvelMenus::scales[o.scaleStep]);
            return false;
        }
        scale = OrvelMenus::scales[o.scaleStep];
    }
    // The theme menu is worked with the scale the editor now has, whether found above or just
    // picked.
    if (o.themeIndex >= 0 && ! OrvelMenus::chooseTheme (*editor, o.themeIndex, scale))
    {
        error = "the editor's theme menu could not be used";
        return false;
    }

    // The last two seconds (at most) of the signal, played in real time; the picture is taken at
    // their end while the audio still runs, so the meters show that signal's gain reduction.
    const int length = juce::jmin (input.getNumSamples(), (int) (2.0 * settings.sampleRate));
    // A 5 s signal at 48000 Hz gives length 96000 and start 144000; a 1 s signal gives length
    // 48000 and start 0.
    const int start = input.getNumSamples() - length;
    juce::AudioBuffer<float> tail (input.getNumChannels(), length), sideTail;
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        tail.copyFrom (ch, 0, input, ch, start, length);
    if (sidechain != nullptr)
    {
        sideTail.setSize (sidechain->getNumChannels(), length);
        sideTail.clear();
        // The sidechain may be shorter than the input, so only what it has from start on is copied
        // and the rest of sideTail stays zero from clear(); with 100000 sidechain samples, start
        // 144000 and length 96000 the count is max(0, min(96000, -44000)) = 0.
        for (int ch = 0; ch < sidechain->getNumChannels(); ++ch)
            sideTail.copyFrom (ch, 0, *sidechain, ch, juce::jmin (start, sidechain->getNumSamples()),
                               juce::jmax (0, juce::jmin (length, sidechain->getNumSamples() - start)));
    }
    LiveAudio live (processor, tail, sidechain != nullptr ? &sideTail : nullptr, settings, true);
    live.start();
    // The loop is pumped while the audio runs so the editor keeps drawing; the capture comes once
    // the whole tail has been processed, before the audio is stopped.
    HostedEditor::pumpUntil ([&] { return live.samplesProcessed() >= length; }, 60000);
    const auto picture = editor->capture();
    live.stop();
    if (! picture.isValid())
    {
        error = "cannot read the editor's window (" + editor->getBounds().toString() +
                "); the display must hold all of it, e.g. xvfb-run -s '-screen 0 1920x1080x24'";
        return false;
    }
    // The editor is closed before the picture is written.
    editor.reset();
    return writePngFile (picture, o.snapshot, error);
}

juce::String formatDb (double db)
{
    // Levels at or below -299 dB print as -inf, others with two decimals, so -6.0206 prints as
    // -6.02.
    return db <= -299.0 ? juce::String ("-inf") : juce::String (db, 2);
}

int run (const Options& o)
{
    using namespace orvel::host;

    juce::String error;
    // The module is loaded at the rate from the options; when an input file has another rate,
    // rendering uses the file's rate through settings below.
    auto module = HostedModule::load (o.bundle, o.render.sampleRate, o.render.blockSize, error);
    if (module == nullptr)
    {
        std::cerr << "orvel-host: error: " << error << std::endl;
        return exitBadInput;
    }
    auto& processor = module->processor();

    // The state is loaded before the --set values are applied, so those override what the state
    // file holds.
    if (o.loadState != juce::File() && ! loadState (processor, o.loadState, error))
    {
        std::cerr << "orvel-host: error: " << error << std::endl;
        return exitBadInput;
    }

    for (const auto& s : o.settings)
        if (! setParameter (processor, s.name, s.value, s.normalised, error))
        {
            std::cerr << "orvel-host: error: " << error << std::endl;
            return exitBadInput;
        }

    juce::AudioBuffer<float> input, sidechain;
    double rate = o.render.sampleRate;
    if (o.input != juce::File() && ! readAudioFile (o.input, input, rate, error))
    {
        std::cerr << "orvel-host: error: " << error << std::endl;
        return exitBadInput;
    }
    double sidechainRate = rate;
    if (o.sidechain != juce::File() && ! readAudioFile (o.sidechain, sidechain, sidechainRate, error))
    {
        std::cerr << "orvel-host: error: " << error << std::endl;
        return exitBadInput;
    }

    auto settings = o.render;
    settings.sampleRate = rate;
    // With an input file the main bus follows its channel count limited to 1..2, so a 6-channel
    // file gives 2 and --channels is not used.
    const int channels = o.input != juce::File() ? juce::jlimit (1, 2, input.getNumChannels()) : o.channels;
    // 0 sidechain channels is what leaves the sidechain bus off.
    const int sidechainChannels = o.sidechain != juce::File() ? juce::jlimit (1, 2, sidechain.getNumChannels()) : 0;
    if (! setLayout (processor, channels, sidechainChannels))
    {
        std::cerr << "orvel-host: error: the module refuses " << channels << " main and " << sidechainChannels
                  << " sidechain channels" << std::endl;
        return exitBadInput;
    }

    // The report comes after the layout is set and before any rendering, so --info ends here with
    // exit 0.
    std::cout << describe (*module, settings);
    if (o.infoOnly)
        return 0;

    if (o.input == juce::File())
        input = makeSignal (o.signal, rate, channels, (int) (o.seconds * rate));

    const auto output = render (processor, input, sidechainChannels > 0 ? &sidechain : nullptr, settings);
    const auto in = measureLevels (input);
    const auto out = measureLevels (output);
    std::cout << "rendered: " << input.getNumSamples() << " samples, " << channels << " channel(s) at " << rate
              << " Hz, block " << settings.blockSize << ", " << (settings.doublePrecision ? "double" : "single")
              << " precision\n"
              << "input:  peak " << formatDb (in.peakDb) << " dBFS, rms " << formatDb (in.rmsDb) << " dBFS\n"
              << "output: peak " << formatDb (out.peakDb) << " dBFS, rms " << formatDb (out.rmsDb) << " dBFS\n";

    // A negative value means no output was found to measure; jlimit below turns it into a shift of
    // 0.
    const int latency = measureLatency (processor, settings);
    std::cout << "measured latency: " << (latency < 0 ? juce::String ("none (silent output)") : juce::String (latency))
              << (latency < 0 ? "" : " samples") << std::endl;

    // Compare the output with the input it came from: skip the latency at the output's start.
    const int shift = juce::jlimit (0, input.getNumSamples(), latency);
    // With 96000 input samples and latency 64, input samples 0..95935 are compared with output
    // samples 64..95999.
    const int span = input.getNumSamples() - shift;
    if (span > 0 && output.getNumChannels() > 0)
    {
        juce::AudioBuffer<float> source (output.getNumChannels(), span), result (output.getNumChannels(), span);
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            // Output channels beyond the input's reuse its last channel, so a mono input is
            // compared with both channels of a stereo output.
            source.copyFrom (ch, 0, input, std::min (ch, input.getNumChannels() - 1), 0, span);
            result.copyFrom (ch, 0, output, ch, shift, span);
        }
        const auto before = measureLevels (source);
        const auto after = measureLevels (result);
        // The change is printed only when both sides have signal, since a difference from -inf
        // gives no number.
        if (before.peakDb > -299.0 && after.peakDb > -299.0)
            std::cout << "gain change (output - input, aligned): peak "
                      << juce::String (after.peakDb - before.peakDb, 2) << " dB, rms "
                      << juce::String (after.rmsDb - before.rmsDb, 2) << " dB" << std::endl;
    }

    if (o.output != juce::File() && ! writeAudioFile (o.output, output, rate, error))
    {
        std::cerr << "orvel-host: error: " << error << std::endl;
        return exitBadInput;
    }
    // Saved after rendering, so the file holds the state loaded and the parameters set above.
    if (o.saveState != juce::File() && ! saveState (processor, o.saveState, error))
    {
        std::cerr << "orvel-host: error: " << error << std::endl;
        return exitBadInput;
    }
    // The snapshot comes last, after the files are written, and plays its own copy of the signal's
    // end through the module again.
    if (o.snapshot != juce::File())
    {
        if (! takeSnapshot (o, processor, input, sidechainChannels > 0 ? &sidechain : nullptr, settings, error))
        {
            std::cerr << "orvel-host: error: " << error << std::endl;
            return exitBadInput;
        }
        std::cout << "snapshot: " << o.snapshot.getFullPathName() << std::endl;
    }
    return 0;
}

} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Looked for anywhere in the arguments before parsing, so --help prints the usage even without
    // a bundle.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    Options options;
    if (const auto error = parse (args, options); error.isNotEmpty())
    {
        std::cerr << "orvel-host: error: " << error << "\n" << usage;
        return exitBadInput;
    }

    // The GUI initialiser is created only after parsing succeeded, so a bad command line exits
    // without it; it lives until run() returns.
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = run (options);
    return result;
}
