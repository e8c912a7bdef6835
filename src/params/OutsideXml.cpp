#include "params/OutsideXml.h"

#include <cstring>

namespace
{
using Pointer = juce::String::CharPointerType;

constexpr const char* declarationReason = "holds a document type declaration";
constexpr const char* depthReason = "nested too deeply";
constexpr const char* referenceReason = "holds a malformed entity reference";
constexpr const char* instructionReason = "holds a processing instruction within text";

/** The characters juce::XmlDocument takes in tag and attribute names. */
bool isNameChar (juce::juce_wchar c) noexcept
{
    if (c < 128)
        return juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '_' || c == '-' || c == ':' || c == '.';
    return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c);
}

/** The characters let through in the name of an entity reference: none of them is markup, so
    the parser never reads such a name again as elements. */
bool isReferenceNameChar (juce::juce_wchar c) noexcept
{
    return c < 128 &&
           (juce::CharacterFunctions::isLetterOrDigit ((char) c) || c == '_' || c == '-' || c == ':' || c == '.');
}

/** Follows text as juce::XmlDocument reads it, step by step where the parser recurses or
    loops, counting the elements open at each point. Wherever the parser departs from XML (it
    skips comments and processing instructions between attributes, takes one character after
    an attribute name as the '=', reads an entity up to any ';'), this reads the same way, so that
    no markup it passes over is markup the parser reads. It may count more open elements than the
    parser, never fewer, but for one the parser may open as the text runs out, with nothing in it. */
class Scanner
{
public:
    explicit Scanner (Pointer text) noexcept : p (text) {}

    juce::Result run()
    {
        const bool more = skipSpace();
        // The parser reads a declaration only here, after the prologue's white space, comments
        // and processing instructions (its own test is case-sensitive; this one need not be).
        if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return juce::Result::fail (declarationReason);
        if (! more || *p != '<')
            return juce::Result::ok(); // no document element: the parser reads no further

        int depth = 0;
        for (auto step = readStartTag();; step = readContent (depth))
        {
            if (step == Step::opened && ++depth > OutsideXml::maxDepth)
                return juce::Result::fail (depthReason);
            if (step == Step::badReference)
                return juce::Result::fail (referenceReason);
            if (step == Step::endlessText)
                return juce::Result::fail (instructionReason);
            if (step == Step::finished || depth == 0)
                return juce::Result::ok();
        }
    }

private:
    enum class Step
    {
        opened,
        closed,
        notElement,
        finished,
        badReference,
        endlessText
    };

    /** The parser's skip of white space, comments and processing instructions; false when
        the text ends in it, after which the parser reads nothing more. */
    bool skipSpace() noexcept
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();
            if (p.isEmpty())
                return false;
            if (*p != '<')
                return true;
            if (p[1] == '!' && p[2] == '-' && p[3] == '-')
            {
                p += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (p[1] == '?')
            {
                p += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
                return true;
        }
    }

    bool skipPast (const char* close) noexcept
    {
        const auto at = p.indexOf (juce::CharPointer_ASCII (close));
        if (at < 0)
            return false;
        p += at + (int) std::strlen (close);
        return true;
    }

    /** An entity reference the parser reads exactly as far as its ';': a name of plain
        characters, or a character number. */
    bool skipReference() noexcept
    {
        auto q = p + 1;
        if (*q == '#')
        {
            ++q;
            const bool hex = *q == 'x' || *q == 'X';
            if (hex)
                ++q;
            const int maxDigits = hex ? 8 : 12; // where the parser stops reading digits
            int digits = 0;
            while (digits < maxDigits &&
                   (hex ? juce::CharacterFunctions::getHexDigitValue (*q) >= 0 : *q >= '0' && *q <= '9'))
            {
                ++q;
                ++digits;
            }
            if (! hex && digits == 0)
                return false;
        }
        else
        {
            while (isReferenceNameChar (*q))
                ++q;
        }
        if (*q != ';')
            return false;
        p = q + 1;
        return true;
    }

    /** From a '<' that is no end tag, comment or CDATA section, as the parser reads an element. */
    Step readStartTag() noexcept
    {
        ++p;
        if (! isNameChar (*p))
        {
            if (! skipSpace())
                return Step::finished;
            if (! isNameChar (*p))
                return Step::notElement;
        }
        skipName();
        for (;;)
        {
            if (! skipSpace())
                return Step::finished;
            const auto c = *p;
            if (c == '/' && p[1] == '>')
            {
                p += 2;
                return Step::closed;
            }
            if (c == '>')
            {
                ++p;
                return Step::opened;
            }
            if (! isNameChar (c))
                return Step::notElement;
            skipName();
            if (! skipSpace())
                return Step::finished;
            if (p.getAndAdvance() != '=')
                return Step::notElement; // that character is gone: the parser took it as the '='
            if (! skipSpace())
                return Step::finished;
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return Step::notElement; // the parser ends the element here, with no content
            ++p;
            for (;;)
            {
                const auto v = *p;
                if (v == 0)
                    return Step::finished;
                if (v == quote)
                {
                    ++p;
                    break;
                }
                if (v != '&')
                    ++p;
                else if (! skipReference())
                    return Step::badReference;
            }
        }
    }

    void skipName() noexcept
    {
        while (isNameChar (*p))
            ++p;
    }

    /** The content of the innermost open element, up to the next start tag, or to the end tag
        that closes the document element. */
    Step readContent (int& depth) noexcept
    {
        for (;;)
        {
            const auto beforeSpace = p;
            if (! skipSpace())
                return Step::finished;
            if (*p == '<')
            {
                if (p[1] == '/')
                {
                    const auto end = p.indexOf ((juce::juce_wchar) '>');
                    if (end < 0)
                        return Step::finished;
                    p += end + 1;
                    if (--depth == 0)
                        return Step::finished;
                    continue;
                }
                if (p[1] == '!' && (p + 2).compareUpTo (juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    p += 9;
                    if (! skipPast ("]]>"))
                        return Step::finished;
                    continue;
                }
                return readStartTag();
            }
            // The parser reads the text from before the white space it skipped, comments and
            // processing instructions included; it stops at a processing instruction without
            // moving and then finds the same text again, for ever.
            p = beforeSpace;
            const auto start = p;
            for (;;)
            {
                const auto c = *p;
                if (c == 0)
                    return Step::finished;
                if (c == '<')
                {
                    if (p[1] != '!' || p[2] != '-' || p[3] != '-')
                        break;
                    p += 4;
                    if (! skipPast ("-->"))
                        return Step::finished;
                }
                else if (c != '&')
                    ++p;
                else if (! skipReference())
                    return Step::badReference;
            }
            if (p == start)
                return Step::endlessText;
        }
    }

    Pointer p;
};
} // namespace

juce::Result OutsideXml::check (const juce::String& text)
{
    return Scanner (text.getCharPointer()).run();
}

juce::Result OutsideXml::check (const void* data, size_t size)
{
    // Decoded as juce::XmlDocument decodes what it reads from an input source.
    if (size <= 2)
        return juce::Result::ok(); // too short to be parsed at all
    juce::MemoryOutputStream bytes (size + 1);
    bytes.write (data, size);
    bytes.writeByte (0);
    const auto* text = static_cast<const char*> (bytes.getData());
    if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (text) ||
        juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (text))
        return check (bytes.toString());
    if (juce::CharPointer_UTF8::isByteOrderMark (text))
        text += 3;
    return Scanner (Pointer (text)).run();
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse (const juce::String& text)
{
    if (check (text).failed())
        return nullptr;
    return juce::parseXML (text);
}
