#include "editor/VersionLookup.h"

#include "params/UberParamManager.h"
#include "processor/QuillonAudioProcessor.h"

namespace
{
const juce::String builtInVersion (QuillonAudioProcessor::productVersion);

juce::StringArray versionParts (const juce::String& version)
{
    juce::StringArray parts;
    parts.addTokens (version, ".", "");
    return parts;
}
} // namespace

VersionLookup::VersionLookup (UberParamManager& storeIn, const juce::String& endpointIn)
    : store (storeIn), endpoint (endpointIn), latestVersion (builtInVersion)
{
    auto stored = readConfig (CHECK_SECTION, VERSION_KEY);
    if (readConfig (CURRENT_SECTION, VERSION_KEY) != builtInVersion)
    {
        store.setConfigValue (CURRENT_SECTION, VERSION_KEY, builtInVersion);
        store.setConfigValue (CHECK_SECTION, VERSION_KEY, builtInVersion);
        stored = builtInVersion;
    }
    if (stored != latestVersion)
        latestVersion = stored;

    fetcher.addListener (this);
}

VersionLookup::~VersionLookup()
{
    fetcher.removeListener (this);
}

juce::String VersionLookup::readConfig (const char* section, const char* key) const
{
    juce::String value;
    store.getConfigValue (section, key, value);
    return value;
}

juce::URL VersionLookup::getLookupUrl() const
{
    return juce::URL (endpoint + VERSION_PATH).withParameter ("p", PRODUCT_NAME);
}

void VersionLookup::checkProductUpdateExists (bool force)
{
    const auto now = clock();
    const auto last = readConfig (CHECK_SECTION, TIME_KEY).getLargeIntValue();
    // Compared without forming last + interval, which a corrupt stored time could overflow.
    if (force || last < now - LOOKUP_INTERVAL_MS)
        fetcher.retrieveFullText (getLookupUrl());
}

bool VersionLookup::isVersionText (const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= MAX_VERSION_LENGTH && text.containsOnly ("0123456789.") &&
           juce::CharacterFunctions::isDigit (text[0]) && juce::CharacterFunctions::isDigit (text.getLastCharacter()) &&
           ! text.contains ("..");
}

void VersionLookup::asyncUrlResult (AsyncUrl*, const juce::String& reply)
{
    ++answerCount;
    // A proxy's error page or any other text is no version: it counts as "Unknown".
    const auto text = reply.trim();
    if (! isVersionText (text))
    {
        ++failureCount;
        updateAvailable = false;
        return;
    }

    store.setConfigValue (CHECK_SECTION, VERSION_KEY, text);
    store.setConfigValue (CHECK_SECTION, TIME_KEY, juce::String (clock()));
    refreshLocalProductUpdateInfo();
    if (onUpdateText)
        onUpdateText ({});
}

void VersionLookup::asyncUrlFault (AsyncUrl* source, const juce::String&)
{
    ++answerCount;
    ++failureCount;
    if (onUpdateText)
        onUpdateText ("http error status: " + juce::String (source->getStatusCode()));
}

void VersionLookup::refreshLocalProductUpdateInfo()
{
    const auto stored = readConfig (CHECK_SECTION, VERSION_KEY);
    const auto storedParts = versionParts (stored);
    const auto builtInParts = versionParts (builtInVersion);

    latestVersion = builtInVersion;
    updateAvailable = false;
    // Parts missing from the built-in version count as 0; the first unequal part decides.
    for (int i = 0; i < storedParts.size(); ++i)
    {
        const auto a = storedParts[i].getIntValue();
        const auto b = builtInParts[i].getIntValue();
        if (a != b)
        {
            updateAvailable = a > b;
            latestVersion = stored;
            return;
        }
    }
}
