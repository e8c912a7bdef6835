#pragma once

// Documents that crash or hang JUCE's XML parser, or make it read files, as they reach the
// product from outside: a host state, the clipboard, a settings file, a settings package.

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace orvel::test
{
struct HostileXml
{
    const char* what;
    juce::String text;
    /** What the refusal says. */
    const char* reason;
};

/** A string of bytes as they are, UTF-8 or not: juce::String keeps bytes it is given by size. */
inline juce::String rawText (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

/** The bytes a string holds as they are (JUCE's own byte counts decode them). */
inline juce::MemoryBlock rawBytes (const juce::String& text)
{
    return {text.toRawUTF8(), std::strlen (text.toRawUTF8())};
}

/** Elements nested levels deep inside <root>. */
inline juce::String nestedXml (const juce::String& root, int levels)
{
    return "<" + root + ">" + juce::String::repeatedString ("<a>", levels) +
           juce::String::repeatedString ("</a>", levels) + "</" + root + ">";
}

/** The hostile documents with root as their document element, deep ones levels deep: each would
    be taken if it were harmless. The default depth overflows the parser on a thread with a
    stack of one megabyte and keeps each document within the size limits, so that the check
    itself refuses it. */
inline std::vector<HostileXml> hostileXml (const juce::String& root, int levels = 30'000)
{
    constexpr const char* declaration = "holds a document type declaration";
    constexpr const char* notUtf8 = "is not valid UTF-8 text";
    const auto r = root.toStdString();
    const auto repeated = [] (const std::string& unit, int times)
    {
        std::string out;
        out.reserve (unit.size() * (size_t) times);
        for (int i = 0; i < times; ++i)
            out += unit;
        return out;
    };
    const auto doctype = "<!DOCTYPE " + root + " [";
    const auto element = "<" + root + " v=\"&e;\"/>";
    // Seven levels of entities whose values are elements, each ten of the one below.
    juce::String entities = "<!ENTITY e0 \"<x/>\">";
    for (int i = 1; i <= 7; ++i)
    {
        entities << "<!ENTITY e" << i << " \"<x>";
        for (int j = 0; j < 10; ++j)
            entities << "&e" << (i - 1) << ";";
        entities << "</x>\">";
    }
    return {
        {"a self-referencing entity", doctype + "<!ENTITY a \"x&a;\">]><" + root + " v=\"&a;\"/>", declaration},
        {"an entity of the escapes", doctype + "<!ENTITY e \"&amp;&lt;&gt;&quot;&apos;\">]>" + element, declaration},
        {"an entity whose text doubles", doctype + "<!ENTITY e \"ab;cd&\">]>" + element, declaration},
        {"nested element entities", doctype + entities + "]><" + root + ">&e7;</" + root + ">", declaration},
        {"an external declaration", "<!DOCTYPE " + root + " SYSTEM \"/dev/zero\">" + element, declaration},
        {"a declaration after a header, a comment and an instruction",
         "<?xml version=\"1.0\"?>\n<!-- made elsewhere -->\n<?app x?>\n" + doctype + "<!ENTITY a \"x&a;\">]><" + root +
             " v=\"&a;\"/>",
         declaration},
        {"deep nesting", nestedXml (root, levels), "nested too deeply"},
        {"deep nesting behind a reference the parser reads past a comment's start",
         "<" + root + ">&#x<!--" + nestedXml ("a", levels) + "--></" + root + ">",
         "holds a malformed entity reference"},
        {"an instruction before text", "<" + root + "><?app x?>text</" + root + ">",
         "holds a processing instruction within text"},
        // JUCE reads a byte that continues nothing as a character of its low bits, steps over a
        // lead byte's announced bytes without looking at them, and counts where it decodes.
        {"deep nesting after a CDATA section holding a cut-short sequence and an overlong zero",
         rawText ("<" + r +
                  "><![CDATA[\xe3\xc0"
                  "A]]>" +
                  repeated ("<b>", 2 * levels)),
         notUtf8},
        {"deep nesting in an attribute that starts with a byte continuing nothing",
         rawText ("<" + r + "><x v=\"\x85" + repeated ("<a>", levels)), notUtf8},
        {"an instruction before text after a CDATA section holding a cut-short sequence",
         rawText ("<" + r +
                  "><![CDATA[\xe3\xc0"
                  "A]]>x<?p?>y</" +
                  r + ">"),
         notUtf8},
        {"a reference to bytes continuing nothing", rawText ("<" + r + " v=\"&\xbb\xbf\"/>"), notUtf8},
        {"an instruction in an attribute after a byte continuing nothing", rawText ("<" + r + " a='\xbe<?\?>-"),
         notUtf8},
        {"a comment of cut-short sequences", rawText ("<!--" + repeated ("\xc3-", 2 * levels) + "--><" + r + "/>"),
         notUtf8},
        {"a CDATA section cut short at the end", rawText ("<" + r + "><![CDATA[\xe2"), notUtf8},
        {"deep nesting after a CDATA section whose end the check and the parser find apart",
         rawText ("<" + r + "><![CDATA[\xc3]]>?<x v=\"]]>" + repeated ("<a>", levels)), notUtf8},
    };
}

/** Bounds a death test's own process, so that a parser that loops or grows without end ends it
    instead of the test run or the machine: an alarm, and a cap on its address space (not under
    AddressSanitizer, which reserves far more). */
inline void boundChild (unsigned seconds)
{
    ::alarm (seconds);
#if ! defined(__SANITIZE_ADDRESS__)
    const rlimit cap{rlim_t (2) << 30, rlim_t (2) << 30};
    ::setrlimit (RLIMIT_AS, &cap);
#endif
}
} // namespace orvel::test
