#include "params/SettingsFileContent.h"

#include "params/OutsideXml.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{
/** Reads the whole file into bytes; 0, or the errno of the open or read that failed. */
int readWhole (const juce::File& file, juce::MemoryBlock& bytes)
{
    // Not juce::File::loadFileAsString or a FileInputStream: they give an empty text for a file
    // they cannot open or read, and keep no reason.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;

    int error = 0;
    char buffer[8192];
    for (;;)
    {
        const auto got = ::read (fd, buffer, sizeof (buffer));
        if (got > 0)
            bytes.append (buffer, (size_t) got);
        else if (got == 0)
            break;
        else if (errno != EINTR)
        {
            error = errno;
            break;
        }
    }
    ::close (fd);
    return error;
}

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
    if (! file.existsAsFile())
        return content;

    juce::MemoryBlock bytes;
    content.readError = readWhole (file, bytes);
    if (content.readError == ENOENT)
    {
        content.readError = 0; // gone since it was seen: missing
        return content;
    }
    content.found = true;
    if (content.readError != 0)
    {
        content.problem = std::strerror (content.readError);
        return content;
    }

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
    return content;
}

juce::Result SettingsFileContent::refusal() const
{
    const auto reason = problem.isNotEmpty() ? " (" + problem + ")" : juce::String();
    return juce::Result::fail ("The file \"" + file.getFullPathName() + "\" cannot be read" + reason +
                               ", so it was kept as it is");
}
