#include "params/GlobalParamList.h"

#include "params/ParamManager.h"
#include "params/SettingsFileLock.h"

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
    load();
}

void GlobalParamList::load()
{
    // Taken before the file is read, so that a replacement while it is read shows at the next
    // look; a file the load made is this list's own write (one it failed to make is not, and one
    // it could not make while another program held the settings lock is made later).
    lastStamp = SettingsFileStamp::of (juce::File (fullPath));
    auto made = juce::Result::fail ({});
    if (creationPostponed)
    {
        // Over what another program may have made meanwhile: the entries it lacks.
        made = makeSettingsFile (fileName);
        fileUnreadable = made.failed() && isSettingsFileUnreadable (fileName);
    }
    else
    {
        fileUnreadable = ! loadState (fileName, &made);
    }
    rememberValues();
    creationPostponed = made.getErrorMessage() == SettingsFileLock::busyReason;
    if (made.wasOk())
        lastStamp = SettingsFileStamp::of (juce::File (fullPath));
}

bool GlobalParamList::retryPostponedCreation()
{
    if (creationPostponed)
        load();
    return creationPostponed;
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
    creationPostponed = false;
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
    if (creationPostponed || SettingsFileStamp::of (juce::File (fullPath)) != lastStamp)
        load();
}

bool GlobalParamList::getConfigValue (const juce::String& section, const juce::String& key, juce::String& value)
{
    return ParamManager::getConfigValue_slow (fileName, section, key, value);
}

bool GlobalParamList::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
    return ParamManager::setConfigValue_slow (fileName, section, key, value);
}
