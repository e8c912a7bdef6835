// The gate in front of JUCE's XML parser: what would crash it, hang it or make it open files is
// refused with its reason, wherever the parser would read it; what the parser reads safely passes,
// however much it looks like the refused forms.

#include "HostileXml.h"
#include "params/OutsideXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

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
        // Beyond the first plane, JUCE's decoding of UTF-16 keeps the two halves as two characters.
        const auto taken =
            bytesOf (juce::String::fromUTF8 ("<R v=\"1 \xf0\x9f\x98\x80\"/>"), f.bom, f.utf16, f.bigEndian);
        EXPECT_TRUE (OutsideXml::check (taken.getData(), taken.getSize()).wasOk()) << f.what;
    }
    EXPECT_TRUE (OutsideXml::check ("<R", 2).wasOk()) << "too short for the parser to read";
}

// Bytes that are not well-formed UTF-8 are refused on the bytes themselves, whichever way they come
// and wherever they sit; JUCE's own stepping would take each of them for some character.
TEST (OutsideXml, RefusesBytesThatAreNotUtf8)
{
    struct Sequence
    {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const std::vector<Sequence> sequences = {
        {"a byte continuing nothing", "\x80", false},
        {"a byte continuing nothing, read by JUCE as '>'", "\xbe", false},
        {"a lead byte cut short by text",
         "\xc3"
         "A",
         false},
        {"a three-byte sequence cut short", "\xe2\x82", false},
        {"a four-byte sequence cut short", "\xf0\x9f\x98", false},
        {"an overlong zero", "\xc0\x80", false},
        {"an overlong '<'", "\xc0\xbc", false},
        {"an overlong three-byte sequence", "\xe0\x80\xaf", false},
        {"an overlong four-byte sequence", "\xf0\x80\x80\xaf", false},
        {"a high surrogate", "\xed\xa0\x80", false},
        {"a low surrogate", "\xed\xbf\xbf", false},
        {"a value above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"a lead byte above the range", "\xf5\x80\x80\x80", false},
        {"a byte never used", "\xff", false},
        {"two characters", "\xc3\xa9\xe2\x82\xac", true},
        {"the last before the surrogates and the first after", "\xed\x9f\xbf\xee\x80\x80", true},
        {"a character beyond the first plane", "\xf0\x9f\x98\x80", true},
        {"the last character", "\xf4\x8f\xbf\xbf", true},
    };
    const auto documents = [] (const std::string& s)
    {
        return std::vector<std::string>{"<R v=\"" + s + "\"/>", "<R>" + s + "</R>", "<R/>" + s,
                                        "<R><!--" + s + "--></R>", "<R><![CDATA[" + s + "]]></R>"};
    };
    for (const auto& s : sequences)
        for (const auto& document : documents (s.bytes))
        {
            const auto reason = s.valid ? juce::String() : juce::String ("is not valid UTF-8 text");
            const auto text = rawText (document);
            EXPECT_EQ (OutsideXml::checkUtf8 (document.data(), document.size()).getErrorMessage(), reason) << s.what;
            EXPECT_EQ (OutsideXml::check (text).getErrorMessage(), reason) << s.what << ": " << document;
            EXPECT_EQ (OutsideXml::check (document.data(), document.size()).getErrorMessage(), reason) << s.what;
            const auto marked = "\xef\xbb\xbf" + document;
            EXPECT_EQ (OutsideXml::check (marked.data(), marked.size()).getErrorMessage(), reason)
                << s.what << ", behind a byte order mark";
            EXPECT_EQ (OutsideXml::parse (text) != nullptr, s.valid) << s.what << ": " << document;
        }
}

// What JUCE decodes itself is checked as it steps: on any bytes the markup check follows the
// parser, never reads past the text, and refuses what the parser would read past or loop on.
TEST (OutsideXml, TheMarkupCheckStepsThroughAnyBytesAsTheParserDoes)
{
    const auto deep = [] (int levels)
    {
        std::string out;
        for (int i = 0; i < levels; ++i)
            out += "<a>";
        return out;
    };
    struct Bytes
    {
        const char* what;
        std::string text;
        const char* reason;
    };
    const std::vector<Bytes> cases = {
        {"a CDATA section holding an overlong zero, where the parser's text ends",
         "<R><![CDATA[\xe3\xc0"
         "A]]>" +
             deep (over),
         "is not valid UTF-8 text"},
        {"an attribute value starting with a byte continuing nothing, which the parser ends at once",
         "<R><x v=\"\x85\">" + deep (over), "nested too deeply"},
        {"a CDATA section ended right after a lead byte cut short, then a value left open",
         "<R><![CDATA[\xc3]]>?<x v=\"]]>" + deep (over), "is not valid UTF-8 text"},
        {"an attribute value ending in a byte continuing nothing, before an instruction", "<R a='\xbe<?\?>-",
         "is not valid UTF-8 text"},
        {"a comment of lead bytes each cut short by the next", "<!--" + std::string (2000, '\xc3') + "--><R/>", ""},
        {"a comment in an element of lead bytes cut short by its dashes",
         "<R><!--\xc3-\xc3-\xc3-\xc3-\xc3-\xc3-\xc3-\xc3-\xc3-\xc3-\xc3-\xc3-" + std::string ("-->") + "</R>", ""},
        {"a CDATA section cut short at the end", "<R><![CDATA[\xe2", "is not valid UTF-8 text"},
        {"a reference of bytes continuing nothing", "<R v=\"&\xbb\xbf\"/>", ""},
        {"bytes continuing nothing in text and values", "<R v=\"a\x85\xbf\">\x85 &amp; \xa0</R>", ""},
        {"a lead byte cut short by markup in text", "<R>\xe3<a/>b</R>", ""},
    };
    for (const auto& c : cases)
    {
        const auto text = rawText (c.text);
        EXPECT_EQ (OutsideXml::checkMarkup (text).getErrorMessage(), c.reason) << c.what;
        EXPECT_EQ (OutsideXml::check (text).getErrorMessage(), "is not valid UTF-8 text") << c.what;
    }
}

namespace
{
/** What a declaration's entity stands for, written in the declaration as "DECLARED>" so that the
    tree shows it only where the parser read the declaration and expanded the entity. */
constexpr const char* declared = "DECLARED";

bool showsAnExpansion (const juce::String& text)
{
    for (int at = text.indexOf (declared); at >= 0; at = text.indexOf (at + 1, declared))
        if (text[at + (int) std::strlen (declared)] != '>')
            return true;
    return false;
}

/** Random documents of every construct the check knows, with bytes that are not UTF-8 mixed in:
    stray continuation bytes, cut-short, overlong and out-of-range sequences, surrogates and byte
    order marks. */
class DocumentMaker
{
public:
    explicit DocumentMaker (unsigned seed) : random (seed) {}

    std::string make()
    {
        // A third of the documents hold no bad bytes, so that some pass the full check too.
        badRate = between (0, 2) * 0.1;
        std::string out;
        if (chance (0.1))
            out += pick ({"\xef\xbb\xbf", "\xff\xfe", "\xfe\xff"});
        const int pieces = between (1, 40);
        for (int i = 0; i < pieces; ++i)
        {
            out += piece();
            if (chance (badRate))
                out += badBytes();
        }
        return out;
    }

private:
    std::string piece()
    {
        switch (between (0, 17))
        {
        case 0:
            return "<" + name() + attributes() + ">";
        case 1:
            return "</" + name() + ">";
        case 2:
            return "<" + name() + attributes() + "/>";
        case 3:
            return "<!--" + text() + "-->";
        case 4:
            return pick (
                {"<!--", "-->", "<?", "?>", "<![CDATA[", "]]>", "<", ">", "/>", "</", "&", ";", "=", "\"", "'"});
        case 5:
            return "<?" + name() + " " + text() + "?>";
        case 6:
            return "<?xml version=\"1.0\"?>";
        case 7:
            return "<![CDATA[" + text() + "]]>";
        case 8:
        case 9:
            return text();
        case 10:
            return reference();
        case 11:
            return pick ({" ", "\n", "\r\n", "\t", "\r"});
        case 12:
            return std::string (pick ({"<!DOCTYPE", "<!doctype"})) + " R [<!ENTITY e " + declared + ">]>";
        case 13:
            return "<!DOCTYPE R SYSTEM \"external\">";
        case 14:
            return repeated ("<a>", between (OutsideXml::maxDepth - 3, OutsideXml::maxDepth + 3));
        case 15:
            return chance (0.1) ? repeated ("<a>", 20'000) : repeated ("</a>", between (1, 300));
        case 16:
            return chance (badRate) ? badBytes() + badBytes() : text();
        default:
            return "&e;!";
        }
    }

    std::string attributes()
    {
        std::string out;
        for (int n = between (0, 3); n > 0; --n)
        {
            const char* quote = chance (0.5) ? "\"" : "'";
            out += pick ({" ", "", "\n", " <!-- c --> "});
            out += name() + pick ({"=", " = ", "<", ""}) + quote + value() + (chance (0.9) ? quote : "");
        }
        return out;
    }

    std::string value()
    {
        std::string out;
        for (int n = between (0, 4); n > 0; --n)
            out += chance (badRate) ? badBytes() : chance (0.3) ? reference() : text();
        return out;
    }

    std::string reference()
    {
        switch (between (0, 7))
        {
        case 0:
            return pick ({"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&AMP;"});
        case 1:
            return "&#" + std::to_string (between (0, 0x10ffff)) + ";";
        case 2:
            return pick ({"&#x3c;", "&#X41;", "&#x;", "&#1234567890123;", "&#x123456789;", "&#;"});
        case 3:
            return "&" + name() + ";";
        case 4:
            return "&" + (chance (badRate) ? badBytes() : text()) + ";";
        case 5:
            return "&e;!";
        case 6:
            return pick ({"&<a>;", "&#x<!--", "&am", "&#"});
        default:
            return "&" + text();
        }
    }

    std::string name() { return pick ({"R", "a", "b", "x:y", "n-1", "\xc3\xa9t\xc3\xa9", "_"}); }

    std::string text()
    {
        std::string out;
        for (int n = between (0, 6); n > 0; --n)
            out += chance (badRate)
                       ? badBytes()
                       : pick ({"t", " ", "x y", "]]", "--", "?", "-", "\xe2\x82\xac", "\xf0\x9f\x98\x80", ">"});
        return out;
    }

    std::string badBytes()
    {
        switch (between (0, 8))
        {
        case 0:
            return std::string (1, (char) between (0x80, 0xbf)); // continuing nothing
        case 1:
            return std::string (1, (char) between (0xc2, 0xf4)); // a lead byte alone
        case 2:
            return std::string (1, (char) between (0xe0, 0xf4)) + (char) between (0x80, 0xbf); // cut short
        case 3:
            return pick ({"\xc0\x80", "\xc0\xbc", "\xc1\xbe", "\xe0\x80\xbc", "\xf0\x80\x80\xbe"}); // overlong
        case 4:
            return std::string ("\xed") + (char) between (0xa0, 0xbf) + (char) between (0x80, 0xbf); // surrogate
        case 5:
            return pick ({"\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf8\x88\x80\x80\x80", "\xfe", "\xff"});
        case 6:
            return pick ({"\xef\xbb\xbf", "\xff\xfe", "\xfe\xff"});
        case 7:
            return std::string (1, (char) between (0xc0, 0xff)) + pick ({"<", ">", "]", "-", "\"", "'", "&", ";"});
        default:
            return std::string (1, (char) between (0x80, 0xff)) + (char) between (0x80, 0xff);
        }
    }

    static std::string repeated (const char* unit, int times)
    {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += unit;
        return out;
    }

    int between (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
    bool chance (double p) { return std::uniform_real_distribution<double> (0, 1) (random) < p; }
    const char* pick (std::initializer_list<const char*> options)
    {
        return options.begin()[between (0, (int) options.size() - 1)];
    }

    std::mt19937 random;
    double badRate = 0;
};

/** Text as a juce::String whose last byte, the terminating zero, comes right before a page the
    process may not read, so that the parser reading past the text faults at once. juce::String
    keeps its characters behind a reference count and their size; here they sit in such pages,
    led by up to seven spaces so that this header is aligned (the parser skips leading white
    space as the check does, so they change nothing). */
class GuardedText
{
public:
    explicit GuardedText (const std::string& read)
    {
        const auto bytes = std::string ((8 - (read.size() + 1) % 8) % 8, ' ') + read;
        const auto page = (size_t)::sysconf (_SC_PAGESIZE);
        const size_t used = headerBytes + bytes.size() + 1;
        size = (used + page - 1) / page * page + page;
        base = static_cast<char*> (::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ::mprotect (base + size - page, page, PROT_NONE);
        char* text = base + size - page - bytes.size() - 1;
        std::memcpy (text, bytes.data(), bytes.size());
        text[bytes.size()] = 0;
        const int references = 1 << 28; // never freed through the string
        std::memcpy (text - headerBytes, &references, sizeof references);
        const size_t allocated = bytes.size() + 1;
        std::memcpy (text - headerBytes + sizeof (size_t), &allocated, sizeof allocated);
        static_assert (sizeof (juce::String) == sizeof (char*));
        std::memcpy (static_cast<void*> (&string), &text, sizeof text);
    }

    ~GuardedText()
    {
        const juce::String empty;
        std::memcpy (static_cast<void*> (&string), static_cast<const void*> (&empty), sizeof empty);
        ::munmap (base, size);
    }

    const juce::String& get() const { return string; }

private:
    static constexpr size_t headerBytes = 2 * sizeof (size_t); // the count, padded, and the size
    char* base = nullptr;
    size_t size = 0;
    juce::String string;
};

/** Records whether the parser asked for the external part of a declaration it read. */
struct ExternalParts : juce::InputSource
{
    juce::InputStream* createInputStream() override { return nullptr; }
    juce::InputStream* createInputStreamFor (const juce::String&) override
    {
        asked = true;
        return nullptr;
    }
    juce::int64 hashCode() const override { return 1; }
    static inline bool asked = false;
};

/** Why JUCE's parser reading text did harm that shows after it returns, or empty. */
std::string harmOfParsing (const std::string& bytes)
{
    const GuardedText text (bytes);
    ExternalParts::asked = false;
    juce::XmlDocument document (text.get());
    document.setInputSource (new ExternalParts());
    const auto root = document.getDocumentElement();
    if (ExternalParts::asked || document.getLastParseError() == "malformed DTD")
        return "read a declaration";
    std::vector<std::pair<const juce::XmlElement*, int>> open;
    if (root != nullptr)
        open.emplace_back (root.get(), 1);
    while (! open.empty())
    {
        const auto [e, depth] = open.back();
        open.pop_back();
        if (depth > OutsideXml::maxDepth)
            return "nested " + std::to_string (depth) + " deep";
        for (int i = 0; i < e->getNumAttributes(); ++i)
            if (showsAnExpansion (e->getAttributeValue (i)))
                return "read a declaration";
        if (e->isTextElement() && showsAnExpansion (e->getText()))
            return "read a declaration";
        for (const auto* child : e->getChildIterator())
            open.emplace_back (child, child->isTextElement() ? depth : depth + 1);
    }
    return {};
}

/** What a child running a batch leaves for its parent. */
struct BatchReport
{
    int current = -1;
    int gate = -1;
    char harm[200] = {};
};

struct Batch
{
    unsigned seed;
    int count;
    BatchReport* report;
};

/** Each document of a batch through each gate, and what the gate passes through the parser. */
void* runBatch (void* argument)
{
    const auto& batch = *static_cast<Batch*> (argument);
    DocumentMaker maker (batch.seed);
    for (int i = 0; i < batch.count; ++i)
    {
        const auto bytes = maker.make();
        batch.report->current = i;
        const auto text = rawText (bytes);
        // What each gate would let the parser read: the text itself, or for bytes from a file
        // the text JUCE decodes from them.
        std::string bytesRead = bytes;
        const bool utf16 = bytes.size() > 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes.data()) ||
                                                juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes.data()));
        if (utf16)
            bytesRead = juce::String::createStringFromData (bytes.data(), (int) bytes.size()).toStdString();
        else if (bytes.size() > 2 && juce::CharPointer_UTF8::isByteOrderMark (bytes.data()))
            bytesRead = bytes.substr (3);
        const std::pair<bool, std::string> gates[] = {
            {OutsideXml::check (text).wasOk(), bytes},
            {OutsideXml::checkMarkup (text).wasOk(), bytes},
            {bytes.size() > 2 && OutsideXml::check (bytes.data(), bytes.size()).wasOk(), bytesRead},
        };
        for (int g = 0; g < 3; ++g)
        {
            batch.report->gate = g;
            if (! gates[g].first)
                continue;
            const auto read = gates[g].second.substr (0, std::strlen (gates[g].second.c_str()));
            if (const auto harm = harmOfParsing (read); ! harm.empty())
            {
                std::snprintf (batch.report->harm, sizeof batch.report->harm, "%s", harm.c_str());
                return nullptr;
            }
        }
    }
    batch.report->current = -1;
    return nullptr;
}

/** A document to read in a failure: bytes outside ASCII as escapes, runs of a tag counted. */
std::string escaped (const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size() && out.size() < 2000;)
    {
        size_t run = 0;
        for (const char* tag : {"<a>", "</a>"})
            for (const auto n = std::strlen (tag);
                 i + (run + 1) * n <= bytes.size() && bytes.compare (i + run * n, n, tag) == 0;)
                ++run;
        if (run > 3)
        {
            const auto tag = bytes.compare (i, 3, "<a>") == 0 ? std::string ("<a>") : std::string ("</a>");
            out += tag + "*" + std::to_string (run);
            i += run * tag.size();
            continue;
        }
        const auto c = bytes[i++];
        char hex[8];
        std::snprintf (hex, sizeof hex, "\\x%02x", (unsigned char) c);
        out += (c >= 0x20 && c < 0x7f && c != '\\') ? std::string (1, c) : std::string (hex);
    }
    return out;
}
} // namespace

// Against JUCE's own parser: whatever a gate passes, the parser reads without going deeper than
// the limit, looping, reading a declaration or reading past the text. Each batch runs in a child
// on a small stack under an alarm, the parser reading text that ends at an unreadable page.
TEST (OutsideXml, NothingTheGatesPassHarmsTheParser)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr size_t stackBytes = 4 << 20; // the sanitizer's frames are larger
    constexpr unsigned secondsPerBatch = 60;
#else
    constexpr size_t stackBytes = 1 << 20;
    constexpr unsigned secondsPerBatch = 20;
#endif
    constexpr int batches = 24, documentsPerBatch = 250;
    auto* report = static_cast<BatchReport*> (
        ::mmap (nullptr, sizeof (BatchReport), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (report, MAP_FAILED);
    for (int b = 0; b < batches; ++b)
    {
        const auto seed = 4801u + (unsigned) b;
        *report = {};
        const auto child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            boundChild (secondsPerBatch);
            Batch batch{seed, documentsPerBatch, report};
            pthread_attr_t attributes;
            pthread_attr_init (&attributes);
            pthread_attr_setstacksize (&attributes, stackBytes);
            pthread_t thread;
            if (pthread_create (&thread, &attributes, runBatch, &batch) != 0)
                std::_Exit (3);
            pthread_join (thread, nullptr);
            std::_Exit (report->current < 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid (child, &status, 0);
        const bool clean = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        if (! clean)
        {
            std::string document;
            DocumentMaker again (seed);
            for (int i = 0; i <= report->current; ++i)
                document = again.make();
            const char* gates[] = {"check", "checkMarkup", "check of bytes"};
            ADD_FAILURE() << "seed " << seed << ", document " << report->current << " through "
                          << (report->gate >= 0 ? gates[report->gate] : "none") << ": "
                          << (report->harm[0] != 0   ? report->harm
                              : WIFSIGNALED (status) ? "signal " + std::to_string (WTERMSIG (status))
                                                     : "exit " + std::to_string (WEXITSTATUS (status)))
                          << "\n"
                          << escaped (document);
        }
    }
    ::munmap (report, sizeof (BatchReport));
}
