#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** A settings file of the maker's folder as read from disk, for every reader of "global.conf"
    and of the product configuration file. A file counts as empty only when it was read whole and
    holds nothing but white space; one that exists but cannot be opened, read or parsed safely is
    unreadable, with the reason, and must be kept as it is. */
class SettingsFileContent
{
public:
    /** Reads file whole through one descriptor and parses it as XML the way juce::parseXML
        parses a file, once OutsideXml lets its text through (refused text is unreadable, with
        the reason). What is not a regular file, or is far larger than any settings file, is
        unreadable and never waited on. Any thread; allocates. */
    static SettingsFileContent read (const juce::File& file);

    /** Larger than this, a file is no settings file of ours and is unreadable. The largest
        "Orvel.conf" the product writes, every user slot and the default filled and every setting
        stored, is about 19 KB, its "global.conf" about 1 KB; the maker's other products keep
        their own elements in "global.conf" too, and this leaves them more than ten times that.
        JUCE's parser takes time that grows with the square of some texts' size (distinct names,
        entity references): at this limit the worst is read in about a second. */
    static constexpr std::size_t maxBytes = 256 * 1024;

    /** Whether the file was there when it was read. */
    bool exists() const noexcept { return found; }
    /** Read whole and nothing but white space. */
    bool isBlank() const noexcept { return blank; }
    /** There, not blank, and yet no document: it could not be read or parsed. */
    bool isUnreadable() const noexcept { return found && root == nullptr && ! blank; }
    /** The document element; null when the file is missing, blank, unreadable or unparsable. */
    juce::XmlElement* getRoot() const noexcept { return root.get(); }
    std::unique_ptr<juce::XmlElement> takeRoot() noexcept { return std::move (root); }

    /** Why the file is unreadable, in the words refusal() puts in brackets: the system's reason,
        what was refused in its text, or that it is not well-formed XML (with the parser's
        complaint when it gives one). Empty when the file is not unreadable. */
    juce::String getProblem() const;

    /** Why a save into this file was refused: it cannot be read (with the system's reason when it
        could not be opened or read), so it was kept as it is. */
    juce::Result refusal() const;

private:
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    /** Why the file could not be read, when it was there and yet unreadable: the system's
        reason for a failed open or read, or what was wrong with its content. */
    juce::String problem;
    /** What the XML parser said when the text passed OutsideXml and yet did not parse. */
    juce::String parseError;
    bool found = false;
    bool blank = false;
};
