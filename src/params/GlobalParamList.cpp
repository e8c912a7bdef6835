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
    // look; a file the load had to create is this list's own write.
    lastStamp = SettingsFileStamp::of (juce::File (fullPath));
    fileUnreadable = ! loadState (name);
    if (! lastStamp.exists())
        lastStamp = SettingsFileStamp::of (juce::File (fullPath));
}

juce::Result GlobalParamList::saveConfig()
{
    if (auto saved = saveState (fileName, true); saved.failed())
    {
        fileUnreadable = isSettingsFileUnreadable (fileName);
        return saved;
    }
    fileUnreadable = false;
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
