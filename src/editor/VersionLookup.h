#pragma once

#include "editor/AsyncUrl.h"

#include <functional>

class UberParamManager;

/** The editor's lookup of the newest version of the product at the maker's version endpoint.
    The last reply is kept in the product configuration, so every instance and every later run
    sees it; it is compared with the built-in version part by part. The request runs on the
    lookup's own fetch thread; everything else runs on the message thread. */
class VersionLookup : private AsyncUrl::Listener
{
public:
    /** The maker's version server; tests and builds may pass another base URL. */
    static constexpr const char* DEFAULT_ENDPOINT = "https://quillon.example";
    static constexpr const char* VERSION_PATH = "/api/version.php";
    static constexpr const char* PRODUCT_NAME = "Orvel";
    /** Without force, a lookup happens only when the stored reply is older than this. */
    static constexpr juce::int64 LOOKUP_INTERVAL_MS = 86400000;

    /** Does the version bookkeeping of an opening editor: on the first run of a new build the
        stored versions become the built-in one; otherwise the stored reply becomes the latest
        version (no update is announced before a lookup of this editor has answered). */
    explicit VersionLookup (UberParamManager& store, const juce::String& endpoint = DEFAULT_ENDPOINT);
    ~VersionLookup() override;

    /** Starts a lookup when forced or when the stored reply is more than a day old; a lookup
        while one runs is dropped. */
    void checkProductUpdateExists (bool force);

    /** Compares the stored reply with the built-in version and sets the latest version and
        whether an update is available. */
    void refreshLocalProductUpdateInfo();

    const juce::String& getLatestVersion() const noexcept { return latestVersion; }
    /** Counts the lookups that have answered (reply or fault), so a reader can tell a new
        answer from an old one. Message thread. */
    int getAnswerCount() const noexcept { return answerCount; }
    /** Counts the answers that were failures: a fault (no connection, an HTTP error status) or
        a reply that is no version. Message thread. */
    int getFailureCount() const noexcept { return failureCount; }
    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    /** Called once the update has been announced, so it is announced once per reply. */
    void clearUpdateAvailable() noexcept { updateAvailable = false; }

    /** The URL of a lookup: the endpoint's version path with "p" = the product name. */
    juce::URL getLookupUrl() const;
    void setEndpoint (const juce::String& newEndpoint) { endpoint = newEndpoint; }

    /** Milliseconds since 1970; replaceable so tests can move the clock. */
    using Clock = std::function<juce::int64()>;
    void setClock (Clock newClock) { clock = std::move (newClock); }

    /** A reply that can be a version: digits and dots, starting and ending with a digit,
        at most MAX_VERSION_LENGTH characters. */
    static bool isVersionText (const juce::String& text);
    static constexpr int MAX_VERSION_LENGTH = 32;
    AsyncUrl& getFetcher() noexcept { return fetcher; }

    /** Told the update text of the older settings dialog: empty after a stored reply,
        "http error status: " and the status after a fault. The editor shows it when that
        dialog is open. */
    std::function<void (const juce::String&)> onUpdateText;
    /** Told when a reply is no version, so the older settings dialog can end its search. */
    std::function<void()> onReplyNotVersion;
    /** What the settings dialogs show for a search that found no version. */
    static constexpr const char* SEARCH_FAILED_TEXT = "The search for updates failed. Please try again later.";

    /** "Searched for updates … ago." for a lookup stored at storedTime (ms since 1970), counted
        in the largest whole unit; seconds are rounded when roundSeconds, else cut. A stored
        time in the future is "just a moment ago"; any stored time is safe to pass. */
    static juce::String searchedAgoText (juce::int64 now, juce::int64 storedTime, bool roundSeconds);

    static constexpr const char* CHECK_SECTION = "last_update_check";
    static constexpr const char* CURRENT_SECTION = "current_version";
    static constexpr const char* VERSION_KEY = "version";
    static constexpr const char* TIME_KEY = "time";

private:
    void asyncUrlResult (AsyncUrl*, const juce::String& text) override;
    void asyncUrlFault (AsyncUrl*, const juce::String& status) override;

    juce::String readConfig (const char* section, const char* key) const;

    UberParamManager& store;
    juce::String endpoint;
    juce::String latestVersion;
    bool updateAvailable = false;
    int answerCount = 0;
    int failureCount = 0;
    Clock clock{[] { return juce::Time::currentTimeMillis(); }};
    AsyncUrl fetcher;
};
