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
        store.setConfigValueUnasked (CURRENT_SECTION, VERSION_KEY, builtInVersion);
        store.setConfigValueUnasked (CHECK_SECTION, VERSION_KEY, builtInVersion);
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

juce::String VersionLookup::searchedAgoText (juce::int64 now, juce::int64 storedTime, bool roundSeconds)
{
    if (storedTime >= now)
        return "Searched for updates just a moment ago.";
    // Exact even for a corrupt stored time: a positive difference of two int64 fits in uint64.
    const auto elapsed = (juce::uint64) now - (juce::uint64) storedTime;
    const auto sentence = [] (juce::uint64 n, const char* unit)
    { return "Searched for updates " + juce::String (n) + " " + unit + "(s) ago."; };

    struct Unit
    {
        juce::uint64 ms;
        const char* name;
    };
    constexpr Unit units[] = {{86400000, "day"}, {3600000, "hour"}, {60000, "minute"}};
    for (const auto& unit : units)
        if (const auto n = elapsed / unit.ms; n >= 1)
            return sentence (n, unit.name);
    if (const auto seconds = (elapsed + (roundSeconds ? 500 : 0)) / 1000; seconds >= 1)
        return sentence (seconds, "second");
    return "Searched for updates just a moment ago.";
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
        if (onReplyNotVersion)
            onReplyNotVersion();
        return;
    }

    // Nobody asked for these writes, and the message thread is held for this call: they never
    // wait for another program's settings lock, and are postponed while it holds it (they count
    // for this instance's readers at once).
    store.setConfigValueUnasked (CHECK_SECTION, VERSION_KEY, text);
    store.setConfigValueUnasked (CHECK_SECTION, TIME_KEY, juce::String (clock()));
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
