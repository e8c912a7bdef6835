#pragma once

#include "editor/HoverProbe.h"
#include "editor/OwnedMessageBoxes.h"
#include "overlays/AbstractOverlay.h"
#include "overlays/DynamicHelpTip.h"
#include "overlays/HelpArea.h"

#include <cstddef>
#include <memory>

/** The editor base's older hover help: a transparent overlay over the editor that takes no
    clicks and polls the mouse ten times a second. When the mouse rests over one of its areas
    it shows a white bubble in its own desktop window with the help found under the area's key
    in the help files: the embedded "help.xml" and "defaultHelp.xml", the embedded JSON help and
    the user's "Orvel_help.json" in the local-data folder, each later source overriding an
    earlier one. The help files are read once, at construction; a user file that cannot be read,
    does not parse or nests too deeply is reported in an alert and ignored. Message thread only. */
class DynamicHelpOverlay : public AbstractOverlay, private juce::Timer
{
public:
    DynamicHelpOverlay();
    ~DynamicHelpOverlay() override;

    void addHelpArea (juce::Rectangle<int> bounds, const juce::String& key, int side, int spare);
    void clearHelpAreas();
    void setCloseButtonArea (juce::Rectangle<int> r);
    /** The first area, in the order added, that contains p; -1 for none. */
    int getHelpAreaIndexBelowCursor (juce::Point<int> p) const;

    /** Looks up the help of the area under the mouse and shows it; an area whose key no source
        knows hides the tip. */
    void showHelpItem();

    void mouseDown (const juce::MouseEvent&) override {}
    void resized() override;
    void setScale (float newScale) override;

    /** One tick of the hover poll; the timer calls it every 100 ms. */
    void timerCallback() override;

    /** The user's help file: "Orvel_help.json" in the local-data folder. */
    static juce::File getUserHelpFile();
    /** The user's help parsed into parsed; what is wrong with it otherwise: it cannot be read
        (or is larger than the limit), nests too deeply, ends in a minus sign (after which the
        parser reads past it) or does not parse. Missing, empty or blank, it is no help and
        nothing is wrong. Any thread; allocates. */
    static juce::Result readUserHelp (const juce::File& file, juce::var& parsed);

    /** A larger user file is refused unread. The embedded help is 13 bytes; a title and text for
        every key of the editor come to a few tens of KB. JUCE's parser takes time that grows with
        the square of the number of keys: at this limit the worst is read in about a second. */
    static constexpr std::size_t maxUserFileBytes = 256 * 1024;
    /** A user file that nests arrays and objects deeper is refused before the JSON parser, which
        recurses once per level. The help format nests three levels. */
    static constexpr int maxUserFileDepth = 64;

    DynamicHelpTip tip;
    float hostScale = 1.0f;
    juce::Point<int> lastMousePosition;
    /** The desktop readings of the poll, replaceable for tests. */
    HoverProbe probe;

    const juce::Array<HelpArea>& getAreas() const noexcept { return areas; }
    int getCurrentArea() const noexcept { return currentArea; }
    int getShownArea() const noexcept { return shownArea; }

private:
    void placeTip();
    void hideTip();

    juce::XmlDocument helpXml;
    juce::XmlDocument defaultHelpXml;
    std::unique_ptr<juce::XmlElement> helpXmlRoot;
    std::unique_ptr<juce::XmlElement> defaultHelpXmlRoot;
    juce::var defaultHelpJson;
    juce::var userHelpJson;
    juce::var helpJson;
    juce::Array<HelpArea> areas;
    juce::Rectangle<int> closeButtonArea;
    int lastClickCount = 0;
    int lastWheelCount = 0;
    int currentArea = -1;
    int shownArea = -1;
    int hoverTicks = 5;
    int hiddenTicks = 0;
    /** The user help file's error box; it closes with the overlay. */
    OwnedMessageBoxes boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpOverlay)
};
