#pragma once

// The maker's settings files as they are on disk, for tests that check what was written.

#include "params/ParamList.h"
#include "params/SettingsFileLock.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvel::test
{
/** The content of the file at these bytes, UTF-8 or not, read without JUCE; "<none>" when there is
    none. */
inline std::string fileBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return "<none>";
    return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
}

inline juce::File settingsFolder()
{
    return juce::File (ParamList::getConfigFileFullPath (""));
}

/** The settings lock of makerFolder as another program holds it, through a descriptor of its
    own, until destroyed; ok tells whether it is held. */
struct SettingsLockHeldElsewhere
{
    explicit SettingsLockHeldElsewhere (const juce::File& makerFolder = settingsFolder())
    {
        const auto lockFile = SettingsFileLock::getLockFile (makerFolder);
        lockFile.getParentDirectory().createDirectory();
        fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ok = fd >= 0 && ::flock (fd, LOCK_EX) == 0;
    }
    ~SettingsLockHeldElsewhere()
    {
        if (fd >= 0)
            ::close (fd);
    }
    SettingsLockHeldElsewhere (const SettingsLockHeldElsewhere&) = delete;
    SettingsLockHeldElsewhere& operator= (const SettingsLockHeldElsewhere&) = delete;

    int fd = -1;
    bool ok = false;
};

/** A copy of root with an element of another of the maker's products added, padded so that the
    settings text of the copy is exactly `bytes` long (more than root's own text). */
inline std::unique_ptr<juce::XmlElement> paddedSettings (const juce::XmlElement& root, size_t bytes)
{
    auto padded = std::make_unique<juce::XmlElement> (root);
    auto* other = padded->createNewChildElement ("OtherProduct");
    const auto size = [&padded]
    {
        juce::MemoryOutputStream text;
        padded->writeTo (text, ParamList::WRITE_TO_FILE_PARAMS);
        return text.getDataSize();
    };
    other->setAttribute ("data", juce::String());
    // The attribute is the element's only one, so it is never wrapped and grows the text one for one.
    other->setAttribute ("data", juce::String::repeatedString ("x", (int) (bytes - size())));
    return padded;
}

/** The text of a shared setting as "global.conf" holds it on disk ("<missing>" without one). */
inline juce::String globalConfOnDisk (const juce::String& name)
{
    auto root = juce::parseXML (settingsFolder().getChildFile ("global.conf"));
    if (root == nullptr || root->getChildByName (name) == nullptr)
        return "<missing>";
    return root->getChildByName (name)->getAllSubText();
}

/** A product setting as "Orvel.conf" holds it on disk ("<missing>" without one). */
inline juce::String productConfOnDisk (const juce::String& section, const juce::String& key)
{
    auto root = juce::parseXML (settingsFolder().getChildFile ("Orvel.conf"));
    if (root == nullptr || root->getChildByName (section) == nullptr ||
        ! root->getChildByName (section)->hasAttribute (key))
        return "<missing>";
    return root->getChildByName (section)->getStringAttribute (key);
}
} // namespace orvel::test
