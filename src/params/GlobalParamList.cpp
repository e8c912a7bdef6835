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
    loadState (name);
    fileUnreadable = isSettingsFileUnreadable (name);
    fullPath = getConfigFileFullPath (name);
    lastModificationTime = juce::File (fullPath).getLastModificationTime();
}

juce::Result GlobalParamList::saveConfig()
{
    if (auto saved = saveState (fileName, true); saved.failed())
    {
        fileUnreadable = isSettingsFileUnreadable (fileName);
        return saved;
    }
    fileUnreadable = false;
    lastModificationTime = juce::File (fullPath).getLastModificationTime();
    return juce::Result::ok();
}

void GlobalParamList::idleCheck()
{
    const auto now = clock();
    if (fullPath.isEmpty() || now - lastCheck < checkIntervalMs)
        return;

    lastCheck = now;
    const auto modified = juce::File (fullPath).getLastModificationTime();
    if (modified != lastModificationTime)
    {
        loadState (fileName);
        fileUnreadable = isSettingsFileUnreadable (fileName);
        lastModificationTime = modified;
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
