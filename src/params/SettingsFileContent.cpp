#include "params/SettingsFileContent.h"

#include "params/BoundedFileRead.h"
#include "params/OutsideXml.h"

namespace
{
/** The bytes read, offered to the XML parser as the file itself would be. */
class ReadBytes : public juce::InputSource
{
public:
    ReadBytes (const juce::MemoryBlock& b, const juce::File& f) : bytes (b), file (f) {}

    juce::InputStream* createInputStream() override { return new juce::MemoryInputStream (bytes, false); }
    /** Nothing: a file's content never names another file for the parser to open. */
    juce::InputStream* createInputStreamFor (const juce::String&) override { return nullptr; }
    juce::int64 hashCode() const override { return file.hashCode64(); }

private:
    const juce::MemoryBlock& bytes;
    juce::File file;
};
} // namespace

SettingsFileContent SettingsFileContent::read (const juce::File& file)
{
    SettingsFileContent content;
    content.file = file;
    // Missing only when the open says so: a failed look beforehand would take a file that is
    // there for none, and its writer would replace it.
    const BoundedFileRead whole (file, maxBytes);
    if (whole.isMissing())
        return content;
    content.found = true;
    if (! whole.wasRead())
    {
        content.problem = whole.getProblem();
        return content;
    }
    const auto& bytes = whole.getBytes();

    if (const auto verdict = OutsideXml::check (bytes.getData(), bytes.getSize()); verdict.failed())
    {
        content.problem = verdict.getErrorMessage();
        return content;
    }
    juce::XmlDocument document (juce::String{});
    document.setInputSource (new ReadBytes (bytes, file));
    content.root = document.getDocumentElement();
    content.blank = content.root == nullptr &&
                    juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()).trim().isEmpty();
    if (content.isUnreadable())
        content.parseError = document.getLastParseError();
    return content;
}

juce::String SettingsFileContent::getProblem() const
{
    if (! isUnreadable())
        return {};
    if (problem.isNotEmpty())
        return problem;
    return "not well-formed XML" + (parseError.isNotEmpty() ? ": " + parseError : juce::String());
}

juce::Result SettingsFileContent::refusal() const
{
    const auto reason = problem.isNotEmpty() ? " (" + problem + ")" : juce::String();
    return juce::Result::fail ("The file \"" + file.getFullPathName() + "\" cannot be read" + reason +
                               ", so it was kept as it is");
}
