#include "params/GlobalParamList.h"

#include "params/ParamManager.h"

namespace
{
constexpr juce::int64 checkIntervalMs = 1000;
} // namespace

GlobalParamList::GlobalParamList (int countIn) : ParamList (countIn) {}

void GlobalParamList::addParameter (int index, DiscreteParameter* p)
{
    ParamList::addParameter (index, p);
}

void GlobalParamList::addParameter (int, Parameter*) {}

void GlobalParamList::setConfigFileName (const juce::String& name)
{
    fileName = name;
    fullPath = getConfigFileFullPath (name);
    // Taken before the file is read, so that a replacement while it is read shows at the next
    // look; a file the load made is this list's own write (one it failed to make is not).
    lastStamp = SettingsFileStamp::of (juce::File (fullPath));
    auto made = juce::Result::fail ({});
    fileUnreadable = ! loadState (name, &made);
    rememberValues();
    if (! lastStamp.exists() && made.wasOk())
        lastStamp = SettingsFileStamp::of (juce::File (fullPath));
}

void GlobalParamList::rememberValues()
{
    fileValues.assign (parameters.size(), {});
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] != nullptr)
            fileValues[i] = parameters[i]->getValueText();
}

juce::Result GlobalParamList::saveConfig()
{
    if (fileValues.size() != parameters.size())
        rememberValues();

    // Another instance or process may have saved other entries since this list last looked: only
    // this instance's changes, and entries the file lacks, go over what the file holds now.
    const auto merge = [this] (juce::XmlElement& root)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            auto* p = parameters[i];
            if (! isSaved (p))
                continue;
            const auto* stored = root.getChildByName (p->getInternalName());
            if (stored == nullptr || p->getValueText() != fileValues[i])
            {
                saveValue (*p, root);
                continue;
            }
            if (const auto text = stored->getAllSubText(); text != fileValues[i] && p->setValueText (text))
                fileValues[i] = p->getValueText();
        }
    };
    if (auto saved = changeSettingsFile (fileName, true, merge); saved.failed())
    {
        fileUnreadable = isSettingsFileUnreadable (fileName);
        return saved;
    }
    fileUnreadable = false;
    rememberValues();
    lastStamp = SettingsFileStamp::of (juce::File (fullPath));
    return juce::Result::ok();
}

void GlobalParamList::idleCheck()
{
    const auto now = clock();
    if (fullPath.isEmpty() || now - lastCheck < checkIntervalMs)
        return;

    lastCheck = now;
    // Taken before the file is read: a replacement while it is read shows at the next look.
    const auto stamp = SettingsFileStamp::of (juce::File (fullPath));
    if (stamp != lastStamp)
    {
        fileUnreadable = ! loadState (fileName);
        rememberValues();
        lastStamp = stamp;
    }
}

bool GlobalParamList::getConfigValue (const juce::String& section, const juce::String& key, juce::String& value)
{
    return ParamManager::getConfigValue_slow (fileName, section, key, value);
}

bool GlobalParamList::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
    return ParamManager::setConfigValue_slow (fileName, section, key, value);
}
