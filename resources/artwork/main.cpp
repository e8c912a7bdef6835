// orvel-art: draws the product's artwork into files, at build time.
//   orvel-art [--svg <dir> --fonts <dir>] [--png <dir>]
// --svg writes every SVG file (texts outlined from the Open Sans faces in --fonts), --png the
// PNG pictures. Exit code 2 for bad arguments, 1 when a file cannot be read or written.

#include "ArtworkImages.h"
#include "OrvelArtwork.h"

#include <iostream>

namespace
{
bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock old;
    if (file.existsAsFile() && file.loadFileAsData (old) && old == data)
        return true;
    return file.replaceWithData (data.getData(), data.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    auto valueOf = [&] (const char* option)
    {
        const int i = args.indexOf (option);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
    };
    const auto svgDir = valueOf ("--svg");
    const auto pngDir = valueOf ("--png");
    if (svgDir.isEmpty() && pngDir.isEmpty())
    {
        std::cerr << "usage: orvel-art [--svg <dir> --fonts <dir>] [--png <dir>]\n";
        return 2;
    }

    if (pngDir.isNotEmpty())
    {
        const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (pngDir));
        dir.createDirectory();
        for (const auto& [name, image] : ArtworkImages::drawAll())
        {
            juce::MemoryOutputStream out;
            juce::PNGImageFormat png;
            if (! png.writeImageToStream (image, out) ||
                ! writeIfChanged (dir.getChildFile (name), out.getMemoryBlock()))
            {
                std::cerr << "orvel-art: cannot write " << name << "\n";
                return 1;
            }
        }
    }
    if (svgDir.isEmpty())
        return 0;

    const auto fontDir = valueOf ("--fonts");
    OrvelArtwork artwork (juce::File::getCurrentWorkingDirectory().getChildFile (
        fontDir.isNotEmpty() ? fontDir : juce::String ("/usr/share/fonts/truetype/open-sans")));
    if (! artwork.isValid())
    {
        std::cerr << "orvel-art: cannot read the Open Sans fonts\n";
        return 1;
    }
    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (svgDir));
    dir.createDirectory();
    for (const auto& [name, svg] : artwork.drawAll())
    {
        const auto text = svg.toStdString();
        if (! writeIfChanged (dir.getChildFile (name), juce::MemoryBlock (text.data(), text.size())))
        {
            std::cerr << "orvel-art: cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}
