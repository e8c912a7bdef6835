#include "params/UberParamManager.h"

#include "params/SettingsFileContent.h"
#include "params/SettingsFileLock.h"

#include <algorithm>

std::unique_ptr<juce::XmlElement> UberParamManager::config_root;
std::atomic<int> UberParamManager::config_root_revision{0};
SettingsFileStamp UberParamManager::config_file_stamp;
std::atomic<bool> UberParamManager::config_file_stale{false};
juce::CriticalSection UberParamManager::config_root_guard;
juce::CriticalSection UberParamManager::file_guard;
const juce::String UberParamManager::SNAP_SECTION ("snap");

UberParamManager::UberParamManager (ParamManager* manager, const juce::String& fileName)
    : paramManager (manager), configFileName (fileName), smoother (manager->getNumParams(), SMOOTHING_SECONDS),
      undoInfo (manager->getNumParams(), UNDO_CAPACITY)
{
    configFile = juce::File (ParamList::getConfigFileFullPath (configFileName));
    setParamChangeFlags (PLUGIN_LOAD, -1);
    for (int i = 0; i < numParams(); ++i)
        nameToIndex[(*paramManager)[i]->getInternalName()] = i;

    const juce::ScopedLock instance (lock);
    const juce::ScopedLock files (file_guard);
    if (paramManager->hasGlobalPresets (configFileName))
        paramManager->loadGlobalPresets (configFileName);
}

UberParamManager::~UberParamManager() = default;

void UberParamManager::cleanupLastInstance()
{
    const juce::ScopedLock guard (config_root_guard);
    config_root.reset();
}

int UberParamManager::numParams() const
{
    return paramManager->getNumParams();
}

int UberParamManager::getIndexForName (const juce::String& internalName) const
{
    const auto it = nameToIndex.find (internalName);
    return it != nameToIndex.end() ? it->second : -1;
}

//==============================================================================
void UberParamManager::setParamChangeFlags (juce::uint32 flags, int index)
{
    if (index == -1)
    {
        for (int i = 0; i < numParams(); ++i)
            (*paramManager)[i]->paramChangeFlags.fetch_or (flags, std::memory_order_relaxed);
        return;
    }
    // The shared placeholder of bad indices must not carry one caller's flags to the next.
    if (auto* p = (*paramManager)[index]; p != &ParamList::fake_parameter)
        p->paramChangeFlags.fetch_or (flags, std::memory_order_relaxed);
}

juce::uint32 UberParamManager::getParamChangeFlags (int index) const
{
    if (index != -1)
        return (*paramManager)[index]->paramChangeFlags.load (std::memory_order_relaxed);
    juce::uint32 all = 0;
    for (int i = 0; i < numParams(); ++i)
        all |= (*paramManager)[i]->paramChangeFlags.load (std::memory_order_relaxed);
    return all;
}

void UberParamManager::resetParamChangeFlags (int index)
{
    if (index != -1)
    {
        if (auto* p = (*paramManager)[index]; p != &ParamList::fake_parameter)
            p->paramChangeFlags.store (0, std::memory_order_relaxed);
        return;
    }
    for (int i = 0; i < numParams(); ++i)
        (*paramManager)[i]->paramChangeFlags.store (0, std::memory_order_relaxed);
}

//==============================================================================
void UberParamManager::syncConfigValues()
{
    syncConfig();
}

juce::Result UberParamManager::syncConfig()
{
    const juce::ScopedLock guard (config_root_guard);
    // Taken before the file is read: a replacement while it is read shows at the next look.
    const auto stamp = SettingsFileStamp::of (configFile);
    if (config_root != nullptr && stamp.exists() && ! config_file_stale.load() && stamp == config_file_stamp)
        return juce::Result::ok();

    const juce::ScopedLock files (file_guard);
    auto refusal = juce::Result::ok();
    if (ParamManager::openConfig (configFileName, configFile, config_root, true, &refusal))
    {
        ++config_root_revision;
        config_file_stamp = stamp;
        config_file_stale = false;
    }
    return refusal;
}

bool UberParamManager::getConfigValue (const juce::String& section, const juce::String& key,
                                       const juce::String& fallbackKey, juce::String& value)
{
    bool found = false;
    {
        const juce::ScopedLock guard (config_root_guard);
        if (config_root == nullptr)
            syncConfigValues();
        found =
            config_root != nullptr && ParamManager::getConfigValue_xml (*config_root, section, key, fallbackKey, value);
    }
    return withPostponed (section, key, found, value);
}

bool UberParamManager::withPostponed (const juce::String& section, const juce::String& key, bool found,
                                      juce::String& value) const
{
    // What this instance has to store is what it reads, while another program keeps the file
    // from it: a lookup's reply counts at once, a default is not taken for missing.
    const juce::ScopedLock sl (postponed_guard);
    for (const auto& write : postponed)
        if (write.isFor (section, key) && (write.how == Unasked::replace || ! found || value.isEmpty()))
        {
            value = write.value;
            return true;
        }
    return found;
}

bool UberParamManager::getConfigValue (const juce::String& section, const juce::String& key, juce::String& value)
{
    return getConfigValue (section, key, {}, value);
}

juce::Result UberParamManager::setConfigValue (const juce::String& section, const juce::String& key,
                                               const juce::String& value)
{
    // Taken before the guards: a reader must not wait behind this save while it waits for the lock.
    const SettingsFileLock settingsLock;
    if (! settingsLock.mayWrite())
        return juce::Result::fail (SettingsFileLock::busyReason);
    auto written = juce::Result::ok();
    {
        const juce::ScopedLock guard (config_root_guard);
        const juce::ScopedLock files (file_guard);
        written = writeConfigValue (section, key, value, Unasked::replace);
    }
    if (written.wasOk())
        dropPostponed ([&] (const PostponedWrite& w) { return w.isFor (section, key); });
    return written;
}

juce::Result UberParamManager::writeConfigValue (const juce::String& section, const juce::String& key,
                                                 const juce::String& value, Unasked how)
{
    // Whatever others wrote into the file since the last load is kept by this write, and no
    // preset write of another instance, nor any write of another process, may slip in between
    // the reload and the write. Even an unchanged value is looked up in the file under the lock:
    // the file's stamp cannot tell another process's replacement (see dumpSnapValues).
    invalidateConfigFileStamp();
    if (const auto synced = syncConfig(); config_root == nullptr)
        return synced.failed() ? synced : juce::Result::fail ("The settings could not be read");
    if (PostponedWrite{section, key, value, how}.isHeldBy (*config_root))
        return juce::Result::ok();
    if (! ParamManager::setConfigValue_xml (*config_root, section, key, value))
        return juce::Result::fail ("\"" + section + "/" + key + "\" is not a valid setting name");
    if (auto written = ParamList::writeSettingsFile (*config_root, configFile); written.failed())
    {
        // Not saved must not look saved: the next access reads what the file still holds.
        config_root.reset();
        return written;
    }
    ++config_root_revision;
    return juce::Result::ok();
}

bool UberParamManager::PostponedWrite::isHeldBy (const juce::XmlElement& root) const
{
    juce::String current;
    if (! ParamManager::getConfigValue_xml (root, section, key, current))
        return false;
    return how == Unasked::whereUnset ? current.isNotEmpty() : current == value;
}

void UberParamManager::setConfigValueUnasked (const juce::String& section, const juce::String& key,
                                              const juce::String& value, Unasked how)
{
    const PostponedWrite write{section, key, value, how};
    const auto sameKey = [&] (const PostponedWrite& w) { return w.isFor (section, key); };
    if (tryUnasked (write))
    {
        dropPostponed (sameKey);
        return;
    }
    {
        const juce::ScopedLock sl (postponed_guard);
        postponed.erase (std::remove_if (postponed.begin(), postponed.end(), sameKey), postponed.end());
        postponed.push_back (write);
    }
    if (onWritePostponed)
        onWritePostponed();
}

bool UberParamManager::tryUnasked (const PostponedWrite& write)
{
    // The file as it is now, not the cache: a replacement is a rename, so it reads whole unlocked.
    const auto content = SettingsFileContent::read (configFile);
    if (const auto* root = content.getRoot(); root != nullptr && write.isHeldBy (*root))
        return true;
    const SettingsFileLock settingsLock (SettingsFileLock::getDefaultMakerFolder(), SettingsFileLock::Wait::none);
    if (! settingsLock.mayWrite())
        return false;
    const juce::ScopedLock guard (config_root_guard);
    const juce::ScopedLock files (file_guard);
    // A file that cannot be read or written now is left as it is, as it was before nobody waited.
    writeConfigValue (write.section, write.key, write.value, write.how);
    return true;
}

bool UberParamManager::retryPostponedWrites()
{
    std::vector<PostponedWrite> writes;
    {
        const juce::ScopedLock sl (postponed_guard);
        writes = postponed;
    }
    for (const auto& write : writes)
    {
        // Busy for one is busy for all: the rest wait for the next retry.
        if (! tryUnasked (write))
            break;
        dropPostponed ([&write] (const PostponedWrite& w) { return w == write; });
    }
    return hasPostponedWrites();
}

bool UberParamManager::hasPostponedWrites() const
{
    const juce::ScopedLock sl (postponed_guard);
    return ! postponed.empty();
}

void UberParamManager::dropPostponed (const std::function<bool (const PostponedWrite&)>& which)
{
    const juce::ScopedLock sl (postponed_guard);
    postponed.erase (std::remove_if (postponed.begin(), postponed.end(), which), postponed.end());
}

bool UberParamManager::isConfigModified (bool markSeen, bool memoryOnly)
{
    const int revision = config_root_revision.load();
    const bool changed = lastConfigRevision != revision;
    if (memoryOnly)
    {
        if (markSeen && changed)
            lastConfigRevision = revision;
        return changed;
    }

    const juce::ScopedLock guard (config_root_guard);
    if (const auto stamp = SettingsFileStamp::of (configFile);
        stamp.exists() && (config_file_stale.load() || stamp != config_file_stamp))
    {
        if (markSeen)
        {
            syncConfigValues();
            lastConfigRevision = config_root_revision.load();
        }
        return true;
    }
    return changed;
}

bool UberParamManager::getConfigValueByHash (int sectionHash, int keyHash, juce::String& value)
{
    const juce::ScopedLock guard (config_root_guard);
    if (config_root == nullptr)
        syncConfigValues();
    return config_root != nullptr && ParamManager::getConfigValueByHash_xml (*config_root, sectionHash, keyHash, value);
}

void UberParamManager::setSnapValues (int index, const juce::String& defaultSnap, bool useConfig)
{
    auto* p = (*paramManager)[index];
    juce::String value = defaultSnap;
    if (useConfig)
    {
        const juce::ScopedLock guard (config_root_guard);
        if (config_root == nullptr)
            syncConfigValues();
        juce::String stored;
        if (config_root != nullptr &&
            ParamManager::getConfigValue_xml (*config_root, SNAP_SECTION, p->getInternalName(), stored))
            value = stored;
    }
    p->setSnapValues (value);

    // The first band's snap values (without the stored override) go to every band of its template.
    const int key = paramManager->firstBandTemplateKey (index);
    if (key >= 0)
    {
        paramManager->setBaseBandParamSnapValues (key, defaultSnap);
        const juce::ScopedLock instance (lock);
        paramManager->setOtherBandsSnapValues (key, defaultSnap);
    }
}

void UberParamManager::setInterpolationMap (int index, const juce::String& map, bool alsoSnap)
{
    if (alsoSnap)
        setSnapValues (index, map, true);
    (*paramManager)[index]->setInterpolationMap (map);
    if (const int key = paramManager->firstBandTemplateKey (index); key >= 0)
        paramManager->setBaseBandParamInterpolationMap (key, map);
}

void UberParamManager::setInterpolationMap (int index, const juce::String& map, const juce::String& positions,
                                            bool alsoSnap)
{
    if (alsoSnap)
        setSnapValues (index, map, true);
    (*paramManager)[index]->setInterpolationMap (map, positions);
    if (const int key = paramManager->firstBandTemplateKey (index); key >= 0)
        paramManager->setBaseBandParamInterpolationMap (key, map, positions);
}

juce::Result UberParamManager::dumpSnapValues (bool overwrite)
{
    const SettingsFileLock settingsLock; // before the guards, as in setConfigValue
    if (! settingsLock.mayWrite())
        return juce::Result::fail (SettingsFileLock::busyReason);
    const juce::ScopedLock guard (config_root_guard);
    const juce::ScopedLock files (file_guard);
    // Read again under the lock whatever the stamp says: another process's file can match it (the
    // file system hands a freed inode out again and its clock ticks in milliseconds).
    invalidateConfigFileStamp();
    if (const auto synced = syncConfig(); config_root == nullptr)
        return synced.failed() ? synced : juce::Result::fail ("The settings could not be read");

    bool touchedAny = false;
    for (int i = 0; i < numParams(); ++i)
    {
        const auto* p = (*paramManager)[i];
        if (p->snapValues.isEmpty())
            continue;
        juce::String current;
        const bool exists = ParamManager::getConfigValue_xml (*config_root, SNAP_SECTION, p->getInternalName(),
                                                              p->getLegacyInternalName(), current);
        if (exists && ! overwrite)
            continue;
        touchedAny = true;
        const auto snap = p->getSnapValues();
        if (! overwrite || current != snap)
            ParamManager::setConfigValue_xml (*config_root, SNAP_SECTION, p->getInternalName(), snap);
    }
    if (! touchedAny)
        return juce::Result::ok();
    if (auto written = ParamList::writeSettingsFile (*config_root, configFile); written.failed())
    {
        config_root.reset(); // as in setConfigValue
        return written;
    }
    ++config_root_revision;
    return juce::Result::ok();
}
