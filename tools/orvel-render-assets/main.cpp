// orvel-render-assets: renders every asset of the product in one theme and scale to PNG files.
//   orvel-render-assets --out <dir> [--theme <name>] [--scale <factor>]
// Exit code 2 with one error line for bad arguments or a failed write.

#include "AssetRenderer.h"

#include <iostream>

int main (int argc, char** argv)
{
    // The GUI initialiser must outlive all rendering, since the assets and images use JUCE
    // graphics.
    juce::ScopedJuceInitialiser_GUI juce;

    AssetRenderer::Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Each option reads the following argument as its value; a flag given last gets an empty
        // value and fails below.
        const juce::String value = i + 1 < argc ? juce::String::fromUTF8 (argv[i + 1]) : juce::String();
        // A --help is acted on only if no earlier argument has already failed.
        if (arg == "--help")
        {
            std::cout << "usage: orvel-render-assets --out <dir> [--theme <name>] [--scale <factor>]\n"
                         "Writes every asset in every stack, normal and bypassed, knobs at five values,\n"
                         "plus sheet.png (all of them) and panel.png (the panel preview).\n";
            return 0;
        }
        if (value.isEmpty() || ! (arg == "--out" || arg == "--theme" || arg == "--scale"))
        {
            std::cerr << "orvel-render-assets: error: unexpected argument \"" << arg << "\" (see --help)\n";
            return 2;
        }
        if (arg == "--out")
            options.outputDir = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (arg == "--theme")
            options.theme = value;
        else
            options.scale = value.getFloatValue();
        // This skips the value just consumed.
        ++i;
    }
    // A default-constructed File here means --out was never given.
    if (options.outputDir == juce::File())
    {
        std::cerr << "orvel-render-assets: error: --out <dir> is required\n";
        return 2;
    }

    juce::StringArray written;
    const auto result = AssetRenderer::renderAll (options, written);
    if (result.failed())
    {
        std::cerr << "orvel-render-assets: error: " << result.getErrorMessage() << "\n";
        return 2;
    }
    std::cout << written.size() << " files in " << options.outputDir.getFullPathName() << "\n";
    return 0;
}
