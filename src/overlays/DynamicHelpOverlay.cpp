/*
 * Shows hover help for registered areas in a separate, always-on-top tooltip window. A 100 ms
 * timer polls focus, mouse position, clicks and wheel through probe. After a short hover, it shows
 * the help found for the area's key. The help comes from two embedded XML files, two embedded JSON
 * files and an optional user JSON file read at construction, and each source overrides the ones
 * asked before it. Clicking, scrolling, dragging or leaving every area hides the tip.
 */
#include "overlays/DynamicHelpOverlay.h"

#include "BinaryData.h"
#include "editor/FontManager.h"
#include "params/BoundedFileRead.h"
#include "params/ParamList.h"

namespace
{
juce::String embeddedText (const char* data, int size)
{
    // The size bounds the read, so the embedded data needs no terminating zero.
    return juce::String::fromUTF8 (data, size);
}

juce::var parseEmbeddedJson (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    // A missing or empty resource and a parse failure both give a void var, which lookUpJson
    // treats as having no help.
    if (data == nullptr || size <= 0)
        return {};
    juce::var parsed;
    if (juce::JSON::parse (embeddedText (data, size), parsed).failed())
        return {};
    return parsed;
}

/** Why JSON text must not reach juce::JSON::parse, found in one pass that steps through it as
    the parser does: arrays and objects nested deeper than maxDepth (it recurses once per level),
    or a minus sign with nothing after it (it reads on past the text). Empty when neither. */
juce::String unsafeJson (const juce::String& text, int maxDepth)
{
    // Brackets are counted only outside strings. With maxDepth 2, the text "[[[" fails at its
    // third bracket.
    int depth = 0;
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            // Both quote kinds open a string. Inside one, a backslash skips the next character, so
            // an escaped quote does not end the string.
            if (c == '\\' && ! p.isEmpty())
                p.getAndAdvance();
            else if (c == quote)
                quote = 0;
        }
        else if (c == '-')
        {
            // The number reader takes what follows the sign and white space as its first
            // digit, whatever it is: a quote there opens no string, a bracket closes nothing.
            p = p.findEndOfWhitespace();
            if (p.isEmpty())
                return "ends in a minus sign";
            // The character after the sign is consumed unexamined, as the parser does, so in "-["
            // the bracket is not counted.
            p.getAndAdvance();
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return "nests arrays and objects deeper than " + juce::String (maxDepth) + " levels";
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return {};
}

/** Title and text of key in an XML help root; false when the root has no such entry. */
bool lookUpXml (const juce::XmlElement* root, const juce::String& key, juce::String& title, juce::String& text)
{
    // A key that is not a valid XML name cannot name a child, so it is rejected before the lookup.
    if (root == nullptr || ! juce::XmlElement::isValidXmlName (key))
        return false;
    const auto* entry = root->getChildByName (key);
    if (entry == nullptr)
        return false;
    const auto* content = entry->getFirstChildElement();
    // Only the first child element's text is used. An entry without one still counts as found,
    // with empty text.
    text = content != nullptr ? content->getText() : juce::String();
    title = entry->getStringAttribute ("title", "Warning: Missing headline");
    return true;
}

bool lookUpJson (const juce::var& source, const juce::String& key, juce::String& title, juce::String& text)
{
    // Both levels must be objects. Anything else counts as not found and leaves title and text
    // unchanged.
    const auto help = source.getProperty ("help", {});
    if (! help.isObject())
        return false;
    const auto entry = help.getProperty (juce::Identifier (key), {});
    if (! entry.isObject())
        return false;
    title = entry.getProperty ("title", "Error: title").toString();
    text = entry.getProperty ("description", "Error: description").toString();
    return true;
}
} // namespace

DynamicHelpOverlay::DynamicHelpOverlay()
    : helpXml (embeddedText (BinaryData::help_xml, BinaryData::help_xmlSize)),
      defaultHelpXml (embeddedText (BinaryData::defaultHelp_xml, BinaryData::defaultHelp_xmlSize))
{
    // A malformed document gives a null root, which lookUpXml treats as having no help.
    helpXmlRoot = helpXml.getDocumentElement();
    defaultHelpXmlRoot = defaultHelpXml.getDocumentElement();

    // The overlay never takes the mouse, so clicks reach the components below it; the mouse state
    // comes from probe instead.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (false);

    helpJson = parseEmbeddedJson ("help_json");
    defaultHelpJson = parseEmbeddedJson ("defaultHelp_json");

    // An empty user file counts as none; one that cannot be used is reported and the built-in
    // help goes on working.
    if (const auto result = readUserHelp (getUserHelpFile(), userHelpJson); result.failed())
    {
        // Any partial parse result is cleared, so a failed file adds no help.
        userHelpJson = juce::var();
        boxes.show (juce::MessageBoxIconType::NoIcon, "Help.json Error", result.getErrorMessage(), {"Ok"}, this);
    }

    tip.owner = this;
    // The tip is its own desktop window, so its parent's bounds do not clip it. The flags make it
    // temporary and make it ignore the mouse and keys.
    tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                      juce::ComponentPeer::windowIgnoresKeyPresses);
    tip.setAlwaysOnTop (true);
    // Each 100 ms tick is one unit of hoverTicks and hiddenTicks in timerCallback.
    startTimer (100);
}

DynamicHelpOverlay::~DynamicHelpOverlay()
{
    stopTimer();
}

juce::Result DynamicHelpOverlay::readUserHelp (const juce::File& file, juce::var& parsed)
{
    const auto named = "The file \"" + file.getFullPathName() + "\" ";
    const BoundedFileRead whole (file, DynamicHelpOverlay::maxUserFileBytes);
    // A missing file is not an error. An unreadable one fails with the reader's problem text.
    if (whole.isMissing())
        return juce::Result::ok();
    if (! whole.wasRead())
        return juce::Result::fail (named + "cannot be read (" + whole.getProblem() + ")");
    // As File::loadFileAsString makes text of the bytes.
    const auto text = juce::String::createStringFromData (whole.getBytes().getData(), (int) whole.getBytes().getSize());
    // A file of only white space counts as no file and leaves parsed untouched.
    if (text.trim().isEmpty())
        return juce::Result::ok();
    // This check runs before parsing, so text that would make juce::JSON::parse recurse too deep,
    // or read past the end, never reaches it.
    if (const auto unsafe = unsafeJson (text, DynamicHelpOverlay::maxUserFileDepth); unsafe.isNotEmpty())
        return juce::Result::fail (named + unsafe);
    // A syntax error becomes the failed result whose message the constructor shows.
    return juce::JSON::parse (text, parsed);
}

juce::File DynamicHelpOverlay::getUserHelpFile()
{
    return juce::File (ParamList::getConfigFileFullPath ("Orvel_help.json"));
}

void DynamicHelpOverlay::addHelpArea (juce::Rectangle<int> bounds, const juce::String& key, int side, int spare)
{
    HelpArea a;
    a.bounds = bounds;
    a.key = key;
    a.side = side;
    a.spare = spare;
    areas.add (a);
}

void DynamicHelpOverlay::clearHelpAreas()
{
    areas.clearQuick();
    areas.minimiseStorageOverheads();
}

void DynamicHelpOverlay::setCloseButtonArea (juce::Rectangle<int> r)
{
    // The stored area is one pixel in from the left and right, two from the top, and keeps the
    // bottom edge. For example, (10, 20, 30, 15) becomes (11, 22, 28, 13).
    closeButtonArea = {r.getX() + 1, r.getY() + 2, juce::jmax (0, r.getWidth() - 2), juce::jmax (0, r.getHeight() - 2)};
}

int DynamicHelpOverlay::getHelpAreaIndexBelowCursor (juce::Point<int> p) const
{
    // The first match wins, so where areas overlap the one added earliest gets the help.
    for (int i = 0; i < areas.size(); ++i)
        if (areas.getReference (i).bounds.contains (p))
            return i;
    return -1;
}

void DynamicHelpOverlay::resized()
{
    // At a width of 720 the tip is 720 / 2.4 = 300 wide. From a width of 864 up, it stays at 360.
    tip.width = juce::jmin ((int) (getWidth() / 2.4), 360);
    repaint();
    // Forgetting the current and shown areas makes the next tick treat the pointer as newly
    // arrived.
    currentArea = -1;
    shownArea = -1;
}

void DynamicHelpOverlay::setScale (float newScale)
{
    if (! juce::approximatelyEqual (newScale, scale))
    {
        scale = newScale;
        resized();
        repaint();
    }
    // These updates run even when the scale is unchanged, so a new hostScale still reaches the
    // tip.
    overlayLookAndFeel.scale = newScale;
    tip.scale = newScale * hostScale;
    tip.body.applyFontToAllText (FontManager::getRegularFont ((float) tip.R (15), false));
    tip.repaint();
}

void DynamicHelpOverlay::placeTip()
{
    tip.setBounds (tip.getWindowBounds());
}

void DynamicHelpOverlay::hideTip()
{
    tip.setVisible (false);
}

void DynamicHelpOverlay::timerCallback()
{
    // Losing window focus hides the tip and resets both areas and hoverTicks, so a later hover
    // waits again unless hiddenTicks is still 2 or less.
    if (! probe.windowFocused (*this))
    {
        hideTip();
        currentArea = shownArea = -1;
        hoverTicks = 0;
        return;
    }

    const int clicks = probe.clickCount();
    const int wheels = probe.wheelCount();
    // The counts only grow, so a rise since the last tick means a click or wheel event happened.
    // The tip is hidden but shownArea is kept, so it does not return over the same area; moving to
    // another area shows that area's help at once.
    const bool pointerUsed = clicks > lastClickCount || wheels > lastWheelCount;
    lastClickCount = clicks;
    lastWheelCount = wheels;

    placeTip();
    if (pointerUsed)
        hideTip();

    const auto position = probe.mousePosition (*this);
    // Area changes are checked only when the pointer has moved.
    if (position != lastMousePosition)
    {
        lastMousePosition = position;
        const int a = getHelpAreaIndexBelowCursor (position);
        if (a != currentArea)
        {
            // This tick counts as hidden, which pushes hiddenTicks toward the point where the next
            // hover must wait.
            if (a == -1 || probe.dragging())
            {
                hideTip();
                currentArea = shownArea = -1;
                tip.screenOverlap = {};
                ++hiddenTicks;
                return;
            }
            currentArea = a;
            // With no tip shown, the hover delay starts again. While a tip is shown, moving to
            // another area switches the help at once.
            if (shownArea == -1)
            {
                hoverTicks = 0;
            }
            else
            {
                shownArea = a;
                showHelpItem();
            }
        }
    }

    // There is nothing to show when the pointer is over no area or when this area's help is
    // already shown. While the tip stays hidden, hiddenTicks keeps growing.
    if (currentArea == -1 || shownArea == currentArea)
    {
        if (! tip.isVisible())
            ++hiddenTicks;
        return;
    }
    // A tip that is still visible while another area is current is left alone.
    if (tip.isVisible())
        return;
    // With 100 ms ticks, a fresh hover waits about 0.6 s. Moving on within two hidden ticks of the
    // last tip shows the new help at once.
    if (hoverTicks > 5 || hiddenTicks <= 2)
    {
        hoverTicks = hiddenTicks = 0;
        shownArea = currentArea;
        showHelpItem();
    }
    else
    {
        ++hoverTicks;
    }
}

void DynamicHelpOverlay::showHelpItem()
{
    // An out-of-range currentArea, for example after clearHelpAreas, gives an empty key and shows
    // nothing.
    const auto key =
        juce::isPositiveAndBelow (currentArea, areas.size()) ? areas.getReference (currentArea).key : juce::String();
    if (key.isEmpty())
        return;

    juce::String title, text;
    // Every source is asked in turn and a later hit overwrites an earlier one, so the user file,
    // asked last, takes precedence.
    lookUpXml (helpXmlRoot.get(), key, title, text);
    lookUpXml (defaultHelpXmlRoot.get(), key, title, text);
    for (const auto* source : {&helpJson, &defaultHelpJson, &userHelpJson})
        lookUpJson (*source, key, title, text);

    if (title.isEmpty())
    {
        // A key without help must not leave the previous area's help showing at the old place.
        hideTip();
        return;
    }

    const auto& area = areas.getReference (currentArea);
    tip.side = area.side;
    tip.targetBounds = localAreaToGlobal (area.bounds);
    tip.title = title;
    tip.body.setText (text, true);
    // The body is sized twice: first at its final width with a dummy height so the text wraps,
    // then to the wrapped height plus 2. For example, a width of 300 at tip.scale 1.5 gives floor
    // (282 × 1.5 + 0.5) = 423.
    tip.body.setSize ((int) std::floor ((float) (tip.width - 18) * tip.scale + 0.5f), 10);
    tip.body.setSize (tip.body.getWidth(), tip.body.getTextHeight() + 2);
    tip.body.setScrollbarsShown (false);

    placeTip();
    // A title of "*BLIND*" keeps the tip shown but fully transparent.
    tip.setAlpha (title == "*BLIND*" ? 0.0f : 1.0f);
    tip.setVisible (true);
    tip.body.setVisible (true);
    tip.repaint();
}
