#pragma once

#include "settings/KX_SettingsLF.h"

#include <functional>
#include <memory>
#include <vector>

class KX_LookAndFeel;
class UberParamManager;

/** The content of the settings dialog: a list of named sections on the left and, on the right,
    a vertically scrolling column with the items of the selected section (headings, paragraphs,
    toggles bound to a setting, or section bodies that callers build). Every size is a design
    value times the dialog scale, truncated on its own. Owns the dialog's look-and-feel, which
    the section bodies put on their children; takes the list's colours from the editor's
    look-and-feel. Message thread only. */
class KX_SettingsOverlay : public juce::Component
{
public:
    enum ItemKind
    {
        heading = 0,
        paragraph = 1,
        emptyRow = 2,
        separator = 3,
        toggleItem = 4,
        captionedControl = 5,
        radioRow = 6,
        buttonItem = 7,
        buttonItemAlt = 8,
        customComponent = 9
    };

    struct Item
    {
        int kind = heading;
        juce::String label;
        juce::String text;
        /** In pixels, the dialog scale already applied. */
        int height = 28;
        bool visible = true;
        /** In the content column, from the last layout; empty while hidden. */
        juce::Rectangle<int> bounds;
        std::unique_ptr<juce::ToggleButton> toggle;
        std::unique_ptr<juce::Slider> slider;
        std::vector<std::unique_ptr<juce::TextButton>> radioButtons;
        std::unique_ptr<juce::TextButton> button;
        std::unique_ptr<juce::TextEditor> textEditor;
        std::unique_ptr<juce::Component> component;
        juce::String configSection, configKey;
        std::function<void (bool)> onToggle;
        std::function<void (float)> onScale;
    };

    struct Section
    {
        juce::String name;
        std::vector<Item> items;
        bool visible = true;
        /** The list row as last laid out (by a paint or a pointer event on the list); empty for
            a hidden section. */
        juce::Rectangle<int> listBounds;
    };

    /** The column inside the viewport; paints headings, separators and captions. */
    class ContentContainer : public juce::Component
    {
    public:
        explicit ContentContainer (KX_SettingsOverlay& o) : owner (&o) {}
        ~ContentContainer() override = default;
        void paint (juce::Graphics& g) override;

    private:
        KX_SettingsOverlay* owner;
    };

    /** `configManager` (may be null) stores the toggles' settings. */
    explicit KX_SettingsOverlay (UberParamManager* configManager);

    /** Told when a toggle's setting could not be stored. */
    std::function<void (const juce::Result&)> onSaveFailed;
    ~KX_SettingsOverlay() override;

    /** The editor's look-and-feel, whose colours, scale and host factor the list and the
        painted items use. Call once, before adding sections. */
    void setThemeLookAndFeel (KX_LookAndFeel* lookAndFeel);
    /** Sets the dialog scale on the frame and its look-and-feel, tells every item (its rescale
        callback, or else its component's layout), then lays out. The caller sizes the frame. */
    void setScale (float s);

    int addSection (const juce::String& name);
    /** The adding operations ignore an index out of range. */
    void addHeading (int section, const juce::String& text);
    void addText (int section, const juce::String& text);
    /** A toggle showing the stored value of configSection/configKey ("1", "yes" or "true" is
        on; missing or empty shows defaultOn). A click stores "1" or "0", then calls onToggle. */
    void addToggle (int section, const juce::String& label, bool defaultOn, const juce::String& configSection,
                    const juce::String& configKey, std::function<void (bool)> onToggle);
    /** `height` is a design value (times the scale); 0 takes the component's own height. */
    void addCustomComponent (int section, std::unique_ptr<juce::Component> component, int height,
                             std::function<void (float)> onScale);

    /** Shows and places the widgets of the selected section and sizes the column. */
    void relayoutSection();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    float getScale() const noexcept { return scale; }
    const std::vector<Section>& getSections() const noexcept { return sections; }
    std::vector<Section>& getSections() noexcept { return sections; }
    int getSelectedSection() const noexcept { return selectedSection; }
    void setSelectedSection (int index) noexcept { selectedSection = index; }
    int getHoveredSection() const noexcept { return hoveredSection; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    ContentContainer& getContent() noexcept { return content; }
    KX_LookAndFeel* getThemeLookAndFeel() const noexcept { return themeLookAndFeel; }

    /** Declared before the components that use it, so it is destroyed after them. */
    KX_SettingsLF settingsLookAndFeel;

private:
    int scaled (float design) const { return (int) (design * scale); }
    bool isSectionIndex (int section) const { return section >= 0 && section < (int) sections.size(); }
    /** Places the rows of the visible sections in the list, from the frame's size. */
    void layoutListRows();
    /** The section whose row is at a point, or -1. */
    int sectionAt (juce::Point<int> p);

    UberParamManager* configManager = nullptr;
    KX_LookAndFeel* themeLookAndFeel = nullptr;
    float scale = 1.0f;
    std::vector<Section> sections;
    int selectedSection = 0;
    int hoveredSection = -1;
    juce::Viewport viewport;
    ContentContainer content{*this};
};
