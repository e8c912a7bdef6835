#include "params/OutsideXml.h"

#include <cstring>
#include <utility>

namespace
{
constexpr const char* encodingReason = "is not valid UTF-8 text";
constexpr const char* declarationReason = "holds a document type declaration";
constexpr const char* depthReason = "nested too deeply";
constexpr const char* referenceReason = "holds a malformed entity reference";
constexpr const char* instructionReason = "holds a processing instruction within text";

/** Well-formed UTF-8, read byte by byte rather than through JUCE's stepping, which takes stray,
    cut-short and overlong sequences for characters. */
bool isWellFormedUtf8 (const unsigned char* s, size_t size) noexcept
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = s[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned char low = 0x80, high = 0xbf; // the bounds of the second byte
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                low = 0xa0; // overlong below
            if (lead == 0xed)
                high = 0x9f; // surrogates above
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90; // overlong below
            if (lead == 0xf4)
                high = 0x8f; // beyond U+10FFFF above
        }
        else
            return false; // a continuation byte, or a lead that is overlong or out of range
        if (size - i <= extra || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

/** Whether juce::CharPointer_UTF8 moves over text as it decodes it: every lead byte followed by
    as many continuation bytes as it announces, and no other continuation byte. */
bool stepsEvenly (const unsigned char* s, size_t size) noexcept
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = s[i];
        size_t extra = lead < 0x80 ? 0 : lead < 0xc0 ? 4 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : lead < 0xf8 ? 3 : 4;
        if (extra == 4 || size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

/** A position in zero-terminated text that moves exactly as juce::CharPointer_UTF8 does on any
    bytes (a step, forth or back, and a read take a lead byte with the bytes it announces up to
    the first that does not continue it), but reads nothing outside the text: a read there gives
    0 and marks the text as one the parser would run off. */
class Cursor
{
public:
    Cursor (const char* text, size_t terminator, bool& ranOff) noexcept
        : s (reinterpret_cast<const unsigned char*> (text)), end ((std::ptrdiff_t) terminator), off (&ranOff)
    {
    }

    bool operator== (const Cursor& other) const noexcept { return i == other.i; }
    bool operator!= (const Cursor& other) const noexcept { return i != other.i; }
    bool operator<(const Cursor& other) const noexcept { return i < other.i; }

    bool isEmpty() const noexcept { return byteAt (i) == 0; }

    juce::juce_wchar operator*() const noexcept
    {
        const auto lead = byteAt (i);
        if (lead < 0x80)
            return lead;
        auto [n, extra] = leadBits (lead);
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = byteAt (i + k);
            if ((next & 0xc0) != 0x80)
                break;
            n = (n << 6) | (next & 0x3fu);
        }
        return (juce::juce_wchar) n;
    }

    juce::juce_wchar getAndAdvance() noexcept
    {
        const auto lead = byteAt (i++);
        if (lead < 0x80)
            return lead;
        auto [n, extra] = leadBits (lead);
        while (--extra >= 0)
        {
            const auto next = byteAt (i);
            if ((next & 0xc0) != 0x80)
                break;
            ++i;
            n = (n << 6) | (next & 0x3fu);
        }
        return (juce::juce_wchar) n;
    }

    Cursor& operator++() noexcept
    {
        const auto lead = byteAt (i++);
        if (lead >= 0x80)
            for (int extra = leadBits (lead).second; extra > 0 && (byteAt (i) & 0xc0) == 0x80; --extra)
                ++i;
        return *this;
    }

    Cursor& operator--() noexcept
    {
        if ((byteAt (--i) & 0xc0) != 0x80)
            return *this;
        for (int k = 1; k <= 3; ++k)
        {
            const auto lead = byteAt (i - k);
            if ((lead & 0xc0) == 0x80)
                continue;
            if (lead >= 0xc0 && leadBits (lead).second >= k)
                i -= k;
            break;
        }
        return *this;
    }

    Cursor& operator+= (int steps) noexcept
    {
        while (--steps >= 0)
            ++*this;
        return *this;
    }

    Cursor operator+ (int steps) const noexcept
    {
        auto c = *this;
        return c += steps;
    }

    juce::juce_wchar operator[] (int steps) const noexcept { return *(*this + steps); }

    bool isWhitespace() const noexcept { return juce::CharacterFunctions::isWhitespace (**this); }

    void incrementToEndOfWhitespace() noexcept
    {
        while (isWhitespace())
            ++*this;
    }

    /** juce::CharacterFunctions::compareUpTo / compareIgnoreCaseUpTo against plain text. */
    int compareUpTo (const char* other, int maxChars, bool ignoreCase = false) const noexcept
    {
        auto c = *this;
        for (int k = 0; k < maxChars; ++k)
        {
            const auto c1 = c.getAndAdvance();
            const auto c2 = (juce::juce_wchar) (unsigned char) other[k];
            if (const auto diff = ignoreCase ? juce::CharacterFunctions::compareIgnoreCase (c1, c2)
                                             : juce::CharacterFunctions::compare (c1, c2))
                return diff;
            if (c1 == 0)
                break;
        }
        return 0;
    }

    /** juce::CharacterFunctions::indexOf: counts characters as it decodes them. */
    int indexOf (const char* other) const noexcept
    {
        const auto length = (int) std::strlen (other);
        auto c = *this;
        for (int index = 0;; ++index)
        {
            if (c.compareUpTo (other, length) == 0)
                return index;
            if (c.getAndAdvance() == 0)
                return -1;
        }
    }

    /** juce::CharacterFunctions::indexOfChar. */
    int indexOf (juce::juce_wchar wanted) const noexcept
    {
        auto c = *this;
        for (int index = 0; ! c.isEmpty(); ++index)
            if (c.getAndAdvance() == wanted)
                return index;
        return -1;
    }

    /** juce::CharacterFunctions::find: moves by steps, not as it counts. */
    Cursor find (const char* other) const noexcept
    {
        const auto length = (int) std::strlen (other);
        auto c = *this;
        while (c.compareUpTo (other, length) != 0 && ! c.isEmpty())
            ++c;
        return c;
    }

private:
    /** A lead byte's value bits and the number of bytes it announces. */
    static std::pair<juce::uint32, int> leadBits (juce::uint32 lead) noexcept
    {
        juce::uint32 mask = 0x7f, bit = 0x40;
        int extra = 0;
        while ((lead & bit) != 0 && bit > 0x8)
        {
            mask >>= 1;
            ++extra;
            bit >>= 1;
        }
        return {lead & mask, extra};
    }

    juce::uint32 byteAt (std::ptrdiff_t at) const noexcept
    {
        if (at < 0 || at > end)
        {
            *off = true;
            return 0;
        }
        return s[at];
    }

    const unsigned char* s;
    std::ptrdiff_t end;
    std::ptrdiff_t i = 0;
    bool* off;
};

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

/** Follows text as juce::XmlDocument reads it, call for call where it moves through the text,
    with a count of the elements open in place of its recursion. Wherever the parser departs from
    XML (it skips comments and processing instructions between attributes, takes one character
    after an attribute name as the '=', reads an entity up to any ';', counts characters by
    decoding them but moves by lead bytes), this reads the same way, so that no markup it passes
    over is markup the parser reads. */
class Scanner
{
public:
    Scanner (const char* text, size_t length) noexcept
        : p (text, length, ranOff), bytes (reinterpret_cast<const unsigned char*> (text)), size (length)
    {
    }

    juce::Result run()
    {
        const auto verdict = readDocument();
        if (ranOff)
            return juce::Result::fail (encodingReason);
        if (verdict != nullptr)
            return juce::Result::fail (verdict);
        return juce::Result::ok();
    }

private:
    /** The refusal, or null when the parser reads the text safely. */
    const char* readDocument()
    {
        if (p.isEmpty())
            return nullptr;
        skipSpace();
        if (p.compareUpTo ("<?xml", 5) == 0)
        {
            const auto headerEnd = p.find ("?>");
            if (headerEnd.isEmpty())
                return nullptr; // a malformed header: the parser reads no further
            p = headerEnd + 2;
            skipSpace();
        }
        // The parser reads a declaration here whatever came before (its own test is
        // case-sensitive; this one need not be).
        if (p.compareUpTo ("<!DOCTYPE", 9, true) == 0)
            return declarationReason;

        auto element = readElement();
        if (element == Element::refused)
            return refusal;
        if (element == Element::opened)
            for (int depth = 1; depth > 0 && ! outOfData;)
            {
                switch (readContent())
                {
                case Pass::refused:
                    return refusal;
                case Pass::opened:
                    if (++depth > OutsideXml::maxDepth)
                        return depthReason;
                    break;
                case Pass::ended:
                    --depth;
                    break;
                case Pass::next:
                    break;
                }
            }
        return outOfData ? afterOutOfData() : nullptr;
    }

    /** Out of data, the parser leaves every element open at once without reading deeper, but
        it may still step through what follows; safe only where it steps as it decodes. */
    const char* afterOutOfData() const noexcept { return stepsEvenly (bytes, size) ? nullptr : encodingReason; }

    enum class Element
    {
        none, // no element: the enclosing one ends
        closed,
        opened,
        refused
    };

    enum class Pass
    {
        next,
        opened,
        ended,
        refused
    };

    /** skipNextWhiteSpace: white space, comments and processing instructions. */
    void skipSpace() noexcept
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();
            if (p.isEmpty())
            {
                outOfData = true;
                return;
            }
            if (*p != '<')
                return;
            if (p[1] == '!' && p[2] == '-' && p[3] == '-')
            {
                p += 4;
                if (! skipPast ("-->"))
                    return;
            }
            else if (p[1] == '?')
            {
                p += 2;
                if (! skipPast ("?>"))
                    return;
            }
            else
                return;
        }
    }

    /** Past close, counted as the parser counts and moved as it moves. */
    bool skipPast (const char* close) noexcept
    {
        const auto at = p.indexOf (close);
        if (at < 0)
        {
            outOfData = true;
            return false;
        }
        p += at + (int) std::strlen (close);
        return true;
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = p.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --p;
        }
        return c;
    }

    Cursor endOfName (Cursor q) const noexcept
    {
        while (isNameChar (*q))
            ++q;
        return q;
    }

    /** readNextElement, up to where it would read the element's content. */
    Element readElement()
    {
        skipSpace();
        if (outOfData || *p != '<')
            return Element::none;
        ++p;
        auto nameEnd = endOfName (p);
        if (nameEnd == p)
        {
            skipSpace();
            nameEnd = endOfName (p);
            if (nameEnd == p)
                return Element::none;
        }
        p = nameEnd;
        for (;;)
        {
            skipSpace();
            if (outOfData)
                return Element::closed; // nothing more is read in depth
            const auto c = *p;
            if (c == '/' && p[1] == '>')
            {
                p += 2;
                return Element::closed;
            }
            if (c == '>')
            {
                ++p;
                return Element::opened;
            }
            if (! isNameChar (c))
                return Element::closed;
            p = endOfName (p);
            skipSpace();
            if (readNextChar() != '=')
                return Element::closed; // that character is gone: the parser took it as the '='
            skipSpace();
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return Element::closed; // the parser ends the element here, with no content
            if (! readQuotedString())
                return Element::refused;
            if (outOfData)
                return Element::closed;
        }
    }

    /** readQuotedString; false when it holds a reference refused. */
    bool readQuotedString()
    {
        const auto quote = readNextChar();
        while (! outOfData)
        {
            const auto from = p;
            const auto c = readNextChar();
            if (c == quote)
                break;
            // Back onto the character just read: after a byte that continues nothing, that is
            // the one before it, the quote itself when it comes first.
            --p;
            if (c == '&')
            {
                if (! readReference())
                    return false;
            }
            else
                for (;;)
                {
                    const auto v = *p;
                    if (v == quote)
                    {
                        ++p;
                        return true;
                    }
                    if (v == '&')
                        break;
                    if (v == 0)
                    {
                        outOfData = true;
                        break;
                    }
                    ++p;
                }
            // Stepped back over bytes that continue nothing to where it started, or before: the
            // parser may go round for ever.
            if (! outOfData && ! (from < p))
                return refuse (encodingReason);
        }
        return true;
    }

    /** readEntity, for the references let through: a name of plain characters, a character
        number, or one of the escapes. */
    bool readReference() noexcept
    {
        ++p;
        for (const auto* escape : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            const auto length = (int) std::strlen (escape);
            if (p.compareUpTo (escape, length, true) == 0)
            {
                p += length;
                return true;
            }
        }
        if (*p == '#')
        {
            ++p;
            const bool hex = *p == 'x' || *p == 'X';
            if (hex)
                ++p;
            else if (! (p[0] >= '0' && p[0] <= '9'))
                return refuse (referenceReason);
            const int maxDigits = hex ? 8 : 12; // where the parser stops reading digits
            for (int digits = 0; p[0] != ';'; ++p)
            {
                const auto d = p[0];
                const bool digit = hex ? juce::CharacterFunctions::getHexDigitValue (d) >= 0 : d >= '0' && d <= '9';
                if (! digit || ++digits > maxDigits)
                    return refuse (referenceReason);
            }
            ++p;
            return true;
        }
        const auto semicolon = p.indexOf ((juce::juce_wchar) ';');
        if (semicolon < 0)
            return refuse (referenceReason);
        // The name as the parser copies it, decoded character by character.
        auto name = p;
        for (int k = 0; k < semicolon; ++k)
            if (! isReferenceNameChar (name.getAndAdvance()))
                return refuse (referenceReason);
        p += semicolon + 1;
        return true;
    }

    bool refuse (const char* reason) noexcept
    {
        refusal = reason;
        return false;
    }

    /** One pass of readChildElements's loop over the innermost open element. */
    Pass readContent()
    {
        const auto beforeSpace = p;
        skipSpace();
        if (outOfData)
            return Pass::ended;
        if (*p == '<')
        {
            const auto c1 = p[1];
            if (c1 == '/')
            {
                if (const auto close = p.indexOf ((juce::juce_wchar) '>'); close >= 0)
                    p += close + 1;
                return Pass::ended;
            }
            if (c1 == '!' && (p + 2).compareUpTo ("[CDATA[", 7) == 0)
            {
                p += 9;
                for (;; ++p)
                {
                    const auto c = *p;
                    if (c == 0)
                    {
                        outOfData = true;
                        break;
                    }
                    if (c == ']' && p[1] == ']' && p[2] == '>')
                    {
                        p += 3;
                        break;
                    }
                }
                return Pass::next;
            }
            switch (readElement())
            {
            case Element::none:
                return Pass::ended;
            case Element::closed:
                return Pass::next;
            case Element::opened:
                return Pass::opened;
            case Element::refused:
                return Pass::refused;
            }
        }
        // The parser reads the text from before the white space it skipped, comments and
        // processing instructions included; it stops at a processing instruction without
        // moving and then finds the same text again, for ever.
        p = beforeSpace;
        const auto start = p;
        for (;;)
        {
            const auto c = *p;
            if (c == '<')
            {
                if (p[1] != '!' || p[2] != '-' || p[3] != '-')
                    break;
                p += 4;
                if (! skipPast ("-->"))
                    return Pass::ended;
            }
            else if (c == 0)
            {
                outOfData = true;
                return Pass::ended;
            }
            else if (c == '&')
            {
                if (! readReference())
                    return Pass::refused;
            }
            else
            {
                for (;; ++p)
                {
                    auto v = *p;
                    if (v == '\r' && p[1] == '\n')
                        continue;
                    if (v == '<' || v == '&')
                        break;
                    if (v == 0)
                    {
                        outOfData = true;
                        return Pass::ended;
                    }
                }
            }
        }
        if (p == start)
        {
            refusal = instructionReason;
            return Pass::refused;
        }
        return Pass::next;
    }

    bool ranOff = false;
    Cursor p;
    const unsigned char* bytes;
    size_t size;
    bool outOfData = false;
    const char* refusal = nullptr;
};

/** The bytes of a juce::String as they are held: built from bytes that are not UTF-8, it holds
    them unchanged, and JUCE's own byte counts would decode them. */
size_t rawLength (const juce::String& text) noexcept
{
    return std::strlen (text.toRawUTF8());
}
} // namespace

juce::Result OutsideXml::checkUtf8 (const void* data, size_t size)
{
    if (! isWellFormedUtf8 (static_cast<const unsigned char*> (data), size))
        return juce::Result::fail (encodingReason);
    return juce::Result::ok();
}

juce::Result OutsideXml::check (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto length = rawLength (text);
    if (const auto encoding = checkUtf8 (bytes, length); encoding.failed())
        return encoding;
    return Scanner (bytes, length).run();
}

juce::Result OutsideXml::checkMarkup (const juce::String& text)
{
    return Scanner (text.toRawUTF8(), rawLength (text)).run();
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
        return checkMarkup (bytes.toString()); // JUCE's own encoding of what it decoded
    if (juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }
    if (const auto encoding = checkUtf8 (text, size); encoding.failed())
        return encoding;
    return Scanner (text, std::strlen (text)).run();
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse (const juce::String& text)
{
    if (check (text).failed())
        return nullptr;
    return juce::parseXML (text);
}
