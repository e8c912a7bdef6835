// The gate in front of JUCE's XML parser: what would crash it, hang it or make it open files is
// refused with its reason, wherever the parser would read it; what the parser reads safely passes,
// however much it looks like the refused forms.

#include "HostileXml.h"
#include "params/OutsideXml.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

/** Elements levels deep inside <R>, behind prefix and within the same element. */
juce::String deepAfter (const juce::String& prefix, int levels)
{
    return "<R>" + prefix + repeated ("<a>", levels) + repeated ("</a>", levels) + "</R>";
}

constexpr int over = OutsideXml::maxDepth + 1;

struct Case
{
    const char* what;
    juce::String text;
    /** Empty when the text passes. */
    juce::String reason;
};
} // namespace

TEST (OutsideXml, RefusesWhatCrashesHangsOrOpensFilesWithItsReason)
{
    const auto hostile = hostileXml ("Orvel");
    EXPECT_EQ (hostile.front().text.getNumBytesAsUTF8(), 53u) << "the self-referencing entity of a host state";
    for (const auto& h : hostile)
    {
        const auto verdict = OutsideXml::check (h.text);
        EXPECT_EQ (verdict.getErrorMessage(), h.reason) << h.what;
        EXPECT_EQ (OutsideXml::parse (h.text), nullptr) << h.what;
    }
}

// The parser departs from XML in places (it skips comments between attributes, takes any
// character after an attribute name as its '=', reads a character number past a '<'); a gate
// that read XML by the book would be blind to the markup these put in reach.
TEST (OutsideXml, FollowsTheParserWhereItDepartsFromXml)
{
    const std::vector<Case> cases = {
        {"a declaration in lower case", "<!doctype R [<!ENTITY a \"x&a;\">]><R/>", "holds a document type declaration"},
        {"a declaration after white space and comments", " \n<!-- a --><!-- b -->\t<!DOCTYPE R><R/>",
         "holds a document type declaration"},
        {"a declaration after an unclosed comment", "<!--<!DOCTYPE R [<!ENTITY a \"x&a;\">]><R/>",
         "holds a document type declaration"},
        {"deep nesting", deepAfter ({}, OutsideXml::maxDepth), "nested too deeply"},
        {"deep nesting after a comment's start in an attribute", deepAfter ("<x v=\"<!--\">", OutsideXml::maxDepth),
         "nested too deeply"},
        {"deep nesting in a CDATA section whose '<' the parser takes as an attribute's '='",
         deepAfter ("<x y<![CDATA[", OutsideXml::maxDepth) + "]]>", "nested too deeply"},
        {"deep nesting after a comment's start in an end tag",
         deepAfter ("<x></x <!-- >", OutsideXml::maxDepth) + "-->", "nested too deeply"},
        {"deep nesting behind a comment between attributes",
         "<R><!-- c --><x <!-- c --> v=<!-- c -->'1'>" + repeated ("<a>", OutsideXml::maxDepth), "nested too deeply"},
        {"an unclosed reference in text", "<R>a & b</R>", "holds a malformed entity reference"},
        {"an unclosed reference in an attribute", "<R v=\"a &b\"/>", "holds a malformed entity reference"},
        {"a reference whose name holds markup", "<R>&<a><a>;</R>", "holds a malformed entity reference"},
        {"a character number of thirteen digits", "<R>&#1234567890123;</R>", "holds a malformed entity reference"},
        {"a character number of nine hex digits", "<R>&#x123456789;</R>", "holds a malformed entity reference"},
        {"a character number without digits", "<R v=\"&#;\"/>", "holds a malformed entity reference"},
        {"an instruction before text, after white space", "<R> <?i?> text</R>",
         "holds a processing instruction within text"},
        {"an instruction before an element", "<R><?i?><a/>text</R>", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (OutsideXml::check (c.text).getErrorMessage(), c.reason) << c.what;
}

TEST (OutsideXml, PassesWhatTheParserReadsSafelyAndParsesItAsBefore)
{
    const std::vector<juce::String> texts = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Quillon a=\"1\">\n  <b c=\"x &amp; y &lt;&gt;&quot;&apos;\"/>\n"
        "</Quillon>\n",
        "<R v=\"&#10;&#x41;&#X4a;&unknown;&AMP;\">a &amp; b &#60; &name.with-chars:1;</R>",
        "<R v=\"<!DOCTYPE R>\"><!-- <!DOCTYPE R> --><![CDATA[<!DOCTYPE R> & <a><a>]]><?i <!DOCTYPE R>?></R>",
        "<R><!DOCTYPE R></R>", // not where the parser reads a declaration: it fails there
        "<R>" + repeated ("<a x='1'/>", 100'000) + "</R>",
        deepAfter ({}, OutsideXml::maxDepth - 1),
        deepAfter ({}, over).replace ("<a>", "<a/>"),
        "<R/>" + repeated ("<a>", over), // read no further than the document element
        "text without elements",
        {},
    };
    for (const auto& text : texts)
    {
        EXPECT_TRUE (OutsideXml::check (text).wasOk()) << text.substring (0, 80);
        const auto expected = juce::parseXML (text);
        const auto parsed = OutsideXml::parse (text);
        ASSERT_EQ (parsed == nullptr, expected == nullptr) << text.substring (0, 80);
        if (expected != nullptr)
        {
            EXPECT_TRUE (parsed->isEquivalentTo (expected.get(), false)) << text.substring (0, 80);
        }
    }
}

// Bytes read from a file are decoded as the parser decodes them: a declaration in UTF-16 or
// behind a byte order mark is still one.
TEST (OutsideXml, BytesAreCheckedAsTheParserDecodesThem)
{
    const juce::String declaration = "<!DOCTYPE R [<!ENTITY a \"x&a;\">]><R v=\"&a;\"/>";
    const auto bytesOf = [] (const juce::String& text, bool bom, bool utf16, bool bigEndian)
    {
        juce::MemoryOutputStream out;
        if (bom && ! utf16)
            out.write ("\xef\xbb\xbf", 3);
        out.writeText (text, utf16, bom && utf16, nullptr);
        juce::MemoryBlock block = out.getMemoryBlock();
        if (bigEndian)
            for (size_t i = 0; i + 1 < block.getSize(); i += 2)
                std::swap (block[i], block[i + 1]);
        return block;
    };
    struct Form
    {
        const char* what;
        bool bom, utf16, bigEndian;
    } forms[] = {{"UTF-8", false, false, false},
                 {"UTF-8 with a byte order mark", true, false, false},
                 {"UTF-16, little-endian", true, true, false},
                 {"UTF-16, big-endian", true, true, true}};
    for (const auto& f : forms)
    {
        const auto refused = bytesOf (declaration, f.bom, f.utf16, f.bigEndian);
        EXPECT_EQ (OutsideXml::check (refused.getData(), refused.getSize()).getErrorMessage(),
                   "holds a document type declaration")
            << f.what;
        const auto taken = bytesOf ("<R v=\"1\"/>", f.bom, f.utf16, f.bigEndian);
        EXPECT_TRUE (OutsideXml::check (taken.getData(), taken.getSize()).wasOk()) << f.what;
    }
    EXPECT_TRUE (OutsideXml::check ("<R", 2).wasOk()) << "too short for the parser to read";
}
