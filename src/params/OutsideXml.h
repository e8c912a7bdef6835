#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The gate every text from outside (a host state, the clipboard, a settings file) passes
    before juce::XmlDocument sees it. That parser calls itself once per nesting level, reads a
    document type declaration whose entities it expands without bound and whose external parts
    it opens from any path, re-reads an entity reference's name as elements, and loops for ever on
    a processing instruction followed by text. The product writes none of these, so text that
    holds one is refused, as text that does not parse would be. */
class OutsideXml
{
public:
    /** The deepest element nesting let through: far above the product's own documents (four
        levels), and shallow enough for the parser's recursion on any host thread's stack. */
    static constexpr int maxDepth = 256;

    /** Whether bytes are well-formed UTF-8 (no cut-short or overlong sequence, no byte that
        continues nothing, no surrogate, nothing above U+10FFFF); when not, the reason "is not
        valid UTF-8 text". Any thread; allocates nothing but the reason. */
    static juce::Result checkUtf8 (const void* data, size_t size);

    /** Whether text may go to juce::XmlDocument; when not, the reason ("is not valid UTF-8
        text", "holds a document type declaration", "nested too deeply", ...). Its bytes as held
        (up to the first zero) must be valid UTF-8; then it is followed the way the parser would,
        in linear time without recursion; text the parser would stop reading early is let
        through, as it then fails there. Any thread; allocates nothing but the reason. */
    static juce::Result check (const juce::String& text);

    /** The same without the encoding check first, for text JUCE encoded itself (decoded from
        UTF-16): on any bytes it steps as the parser steps, never reads past the text, and
        refuses text the parser would read past. Any thread; allocates nothing but the reason. */
    static juce::Result checkMarkup (const juce::String& text);

    /** The same for bytes that juce::XmlDocument reads from an input source: UTF-16 by its byte
        order mark, otherwise UTF-8 with or without one, all of it valid. Any thread; copies the
        bytes. */
    static juce::Result check (const void* data, size_t size);

    /** The document element of text that check lets through; null when refused or when it does
        not parse. Any thread; allocates. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
};
