/*
 * Builds a two-pane settings frame: sections are added by index, and each item's widget becomes a
 * child of the column inside the viewport, while the column itself paints headings, separators and
 * captions. Every size comes from `scaled`, so item heights take the scale current when they are
 * added; setScale later calls each item's rescale callback and then resized, which places the
 * viewport right of the list and calls relayoutSection. relayoutSection hides the widgets of every
 * section, then stacks only the selected section's visible items and sizes the column to their
 * total. The section list is laid out on demand by both paint and the pointer handlers, from the
 * frame's size alone. Toggles read and write their setting through the config manager given at
 * construction.
 */
#include "settings/KX_SettingsOverlay.h"

#include "editor/KX_Palette.h"
#include "panel/KX_LookAndFeel.h"
#include "params/UberParamManager.h"
#include "settings/KX_Fonts.h"

namespace
{
// Fill used when no editor look-and-feel has been set.
const juce::Colour plainBackground (0xff202020u);
// The vertical scroll bar's room in the column; not scaled.
constexpr int scrollBarRoom = 16;
// Heights of the items at scale 1.
constexpr float headingHeight = 24.0f;
constexpr float toggleHeight = 28.0f;
// Room reserved above a slider or radio row for its painted caption.
constexpr float captionHeight = 18.0f;
// About 60 characters fit one 16-unit paragraph line.
constexpr int charactersPerLine = 60;
constexpr int paragraphLineHeight = 16;
constexpr int paragraphPadding = 10;

// The match is exact and case-sensitive, so "Yes", "TRUE" or "on" read as off.
bool isOnText (const juce::String& value)
{
    return value == "1" || value == "yes" || value == "true";
}
} // namespace

KX_SettingsOverlay::KX_SettingsOverlay (UberParamManager* configManagerIn) : configManager (configManagerIn)
{
    addAndMakeVisible (viewport);
    // The column is a member, so the viewport is told not to delete it.
    viewport.setViewedComponent (&content, false);
    // Vertical bar only; the column's width is set to the viewport's width less `scrollBarRoom`,
    // so nothing scrolls sideways.
    viewport.setScrollBarsShown (true, false, false, false);
}

KX_SettingsOverlay::~KX_SettingsOverlay()
{
    // Detaches the column while both still exist, since members are destroyed in reverse order and
    // the column goes before the viewport.
    viewport.setViewedComponent (nullptr, false);
}

void KX_SettingsOverlay::setThemeLookAndFeel (KX_LookAndFeel* lookAndFeel)
{
    themeLookAndFeel = lookAndFeel;
    // With null, paint keeps the plain background and the scroll bar keeps its default colours.
    if (lookAndFeel == nullptr)
        return;
    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, lookAndFeel->accentColour.withAlpha (0.6f));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
}

void KX_SettingsOverlay::setScale (float s)
{
    scale = s;
    settingsLookAndFeel.scale = s;
    // Items with a rescale callback get only the callback; others have their component laid out
    // and repainted. Stored item heights are not recomputed here.
    for (auto& section : sections)
        for (auto& item : section.items)
        {
            if (item.onScale)
                item.onScale (s);
            else if (item.component != nullptr)
            {
                item.component->resized();
                item.component->repaint();
            }
        }
    resized();
    repaint();
}

int KX_SettingsOverlay::addSection (const juce::String& name)
{
    Section section;
    section.name = name;
    sections.push_back (std::move (section));
    // The returned index is what the add operations take; duplicate names make separate sections.
    return (int) sections.size() - 1;
}

void KX_SettingsOverlay::addHeading (int section, const juce::String& text)
{
    if (! isSectionIndex (section))
        return;
    Item item;
    item.kind = heading;
    item.text = text;
    item.height = scaled (headingHeight);
    sections[(size_t) section].items.push_back (std::move (item));
}

void KX_SettingsOverlay::addText (int section, const juce::String& text)
{
    if (! isSectionIndex (section))
        return;
    Item item;
    item.kind = paragraph;
    item.text = text;

    // The second argument 0 means no password character.
    auto editor = std::make_unique<juce::TextEditor> (juce::String(), (juce::juce_wchar) 0);
    editor->setMultiLine (true, true);
    editor->setReadOnly (true);
    editor->setScrollbarsShown (false);
    editor->setCaretVisible (false);
    editor->setText (text, false);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);

    // A rough estimate of the wrapped lines: the explicit ones plus one per 60 characters beyond.
    const int breaks = text.retainCharacters ("\n").length();
    // Worked case: 150 characters with one line break gives breaks 1, extra (150 - 60) / 60 = 1,
    // so 3 lines and 3·16 + 10 = 58 pixels at scale 1.
    const int extra = juce::jmax (0, (text.length() - charactersPerLine * breaks) / charactersPerLine);
    item.height = scaled ((float) ((breaks + 1 + extra) * paragraphLineHeight + paragraphPadding));

    content.addAndMakeVisible (*editor);
    item.textEditor = std::move (editor);
    sections[(size_t) section].items.push_back (std::move (item));
}

void KX_SettingsOverlay::addToggle (int section, const juce::String& label, bool defaultOn,
                                    const juce::String& configSection, const juce::String& configKey,
                                    std::function<void (bool)> onToggle)
{
    if (! isSectionIndex (section))
        return;
    Item item;
    item.kind = toggleItem;
    item.label = label;
    item.configSection = configSection;
    item.configKey = configKey;
    item.onToggle = onToggle;
    item.height = scaled (toggleHeight);

    // The toggle stores only with a manager and both keys non-empty; otherwise a click just runs
    // the callback.
    const bool bound = configManager != nullptr && configSection.isNotEmpty() && configKey.isNotEmpty();
    bool on = defaultOn;
    juce::String stored;
    // A failed read or an empty stored value keeps `defaultOn`.
    if (bound && configManager->getConfigValue (configSection, configKey, stored) && stored.isNotEmpty())
        on = isOnText (stored);

    auto toggle = std::make_unique<juce::ToggleButton> (label);
    // No notification, so setting the initial state neither stores nor runs the callback.
    toggle->setToggleState (on, juce::dontSendNotification);
    auto* button = toggle.get();
    auto* store = bound ? configManager : nullptr;
    // `onSaveFailed` is read through `this` at click time, so it may be set after the toggle is
    // added.
    toggle->onClick = [this, button, store, configSection, configKey, onToggle]
    {
        const bool state = button->getToggleState();
        // Stored before the callback, so the callback reads the new value.
        const auto saved =
            store != nullptr ? store->setConfigValue (configSection, configKey, state ? "1" : "0") : juce::Result::ok();
        if (onToggle)
            onToggle (state);
        // A failed store is reported after the callback; the toggle keeps the state the user
        // clicked.
        if (saved.failed() && onSaveFailed)
            onSaveFailed (saved);
    };

    content.addAndMakeVisible (*toggle);
    item.toggle = std::move (toggle);
    sections[(size_t) section].items.push_back (std::move (item));
}

void KX_SettingsOverlay::addCustomComponent (int section, std::unique_ptr<juce::Component> component, int height,
                                             std::function<void (float)> onScale)
{
    if (! isSectionIndex (section) || component == nullptr)
        return;
    Item item;
    item.kind = customComponent;
    // Height 0 takes the component's current pixel height, which is not multiplied by the scale.
    item.height = height != 0 ? scaled ((float) height) : component->getHeight();
    item.onScale = std::move (onScale);
    content.addAndMakeVisible (*component);
    item.component = std::move (component);
    sections[(size_t) section].items.push_back (std::move (item));
}

// Worked case at scale 1 for 460 by 360: top 8, list 120, rest 340, divider 1, P 12, Q 6, so the
// viewport is at (133, 14), 315 wide and 340 high.
void KX_SettingsOverlay::resized()
{
    const int W = getWidth(), H = getHeight();
    const int top = juce::jmin (scaled (8.0f), H);
    const int list = juce::jmin (scaled (120.0f), W);
    const int rest = W - list;
    // One pixel is left for the divider line unless nothing is right of the list.
    const int divider = juce::jmin (1, rest);
    const int P = scaled (12.0f);
    const int Q = P / 2;
    viewport.setBounds (list + divider + P, top + Q, juce::jmax (0, rest - divider - 2 * P),
                        juce::jmax (0, H - top - 2 * Q));
    relayoutSection();
}

void KX_SettingsOverlay::relayoutSection()
{
    const int V = viewport.getWidth();
    // Without a valid selection the column is an empty strip 100 pixels high.
    if (! isSectionIndex (selectedSection))
    {
        content.setBounds (0, 0, V, 100);
        return;
    }

    // All sections share one column as parent, so every widget is hidden before the selected ones
    // are shown.
    for (auto& section : sections)
        for (auto& item : section.items)
        {
            for (juce::Component* c :
                 std::initializer_list<juce::Component*>{item.toggle.get(), item.slider.get(), item.button.get(),
                                                         item.textEditor.get(), item.component.get()})
                if (c != nullptr)
                    c->setVisible (false);
            for (auto& b : item.radioButtons)
                b->setVisible (false);
        }

    int y = scaled (8.0f);
    const int side = scaled (20.0f);
    // Items get the column width less 20 scaled pixels on each side, e.g. V 315 at scale 1 gives
    // 315 - 16 - 40 = 259.
    const int w = (V - scrollBarRoom) - 2 * side;
    const int gap = scaled (4.0f);
    for (auto& item : sections[(size_t) selectedSection].items)
    {
        if (! item.visible)
        {
            item.bounds = {};
            continue;
        }
        item.bounds = {side, y, w, item.height};
        auto place = [&item] (juce::Component* c)
        {
            if (c != nullptr)
            {
                c->setBounds (item.bounds);
                c->setVisible (true);
            }
        };
        switch (item.kind)
        {
        case paragraph:
            place (item.textEditor.get());
            break;
        case toggleItem:
            place (item.toggle.get());
            break;
        case buttonItem:
        case buttonItemAlt:
            place (item.button.get());
            break;
        case customComponent:
            place (item.component.get());
            break;
        case captionedControl:
            // The slider sits below the caption strip that the column paints.
            if (item.slider != nullptr)
            {
                const int c = scaled (captionHeight);
                item.slider->setBounds (side, y + c, w, juce::jmax (0, item.height - c));
                item.slider->setVisible (true);
            }
            break;
        case radioRow:
        {
            // The caption strip is reserved only for a non-empty label; cells split the width
            // evenly with 2 pixels between buttons, e.g. w 259 and 3 buttons: cells 86, buttons 84
            // wide, 1 pixel left over.
            const int c = item.label.isNotEmpty() ? scaled (captionHeight) : 0;
            const int n = (int) item.radioButtons.size();
            if (n > 0)
            {
                const int cell = w / n;
                for (int j = 0; j < n; ++j)
                {
                    item.radioButtons[(size_t) j]->setBounds (side + j * cell, y + c, cell - 2, item.height - c);
                    item.radioButtons[(size_t) j]->setVisible (true);
                }
            }
            break;
        }
        default:
            break;
        }
        y += item.height + gap;
    }
    // The column ends 12 scaled pixels below the last item, which sets how far the viewport
    // scrolls.
    content.setBounds (0, 0, V - scrollBarRoom, y + scaled (12.0f));
}

void KX_SettingsOverlay::paint (juce::Graphics& g)
{
    if (themeLookAndFeel == nullptr)
    {
        g.fillAll (plainBackground);
        return;
    }
    g.fillAll (themeLookAndFeel->menuBackground);

    const int W = getWidth(), H = getHeight();
    const int top = juce::jmin (scaled (8.0f), H);
    const int list = juce::jmin (scaled (120.0f), W);
    const int P = scaled (12.0f);
    g.setFont (KX_Fonts::getRegular (14.0f * settingsLookAndFeel.scale));

    layoutListRows();
    const auto accent = themeLookAndFeel->accentColour;
    for (int i = 0; i < (int) sections.size(); ++i)
    {
        const auto& section = sections[(size_t) i];
        if (! section.visible)
            continue;
        juce::Colour textColour = KX::TEXT_LABEL;
        if (i == selectedSection)
        {
            g.setColour (accent);
            g.fillRect (section.listBounds);
            // Text on the selected row turns black on a bright accent (perceived brightness above
            // 0.55) and white otherwise.
            textColour = accent.getPerceivedBrightness() > 0.55f ? juce::Colours::black : juce::Colours::white;
        }
        else if (i == hoveredSection)
        {
            g.setColour (themeLookAndFeel->highlightColour);
            g.fillRect (section.listBounds);
        }
        g.setColour (textColour);
        // Names are inset by P on both sides and shortened with an ellipsis when too long.
        g.drawText (section.name, section.listBounds.reduced (P, 0), juce::Justification::centredLeft, true);
    }

    g.setColour (KX::FFT_LINES);
    // The line at x = list falls on the one-pixel divider that resized leaves.
    g.drawVerticalLine (list, (float) top, (float) H);
}

void KX_SettingsOverlay::layoutListRows()
{
    const int H = getHeight();
    // Rows are 28 scaled pixels, clamped to the height left, e.g. H 100 at scale 1 gives 28, 28,
    // 28, 8, then zero-height rows that no point can hit.
    const int R = scaled (28.0f);
    const int top = juce::jmin (scaled (8.0f), H);
    const int list = juce::jmin (scaled (120.0f), getWidth());
    int y = top;
    int left = H - top;
    for (auto& section : sections)
    {
        if (! section.visible)
        {
            section.listBounds = {};
            continue;
        }
        const int r = juce::jmin (R, left);
        section.listBounds = {0, y, list, r};
        y += r;
        left -= r;
    }
}

int KX_SettingsOverlay::sectionAt (juce::Point<int> p)
{
    // Laid out here, not taken from the last paint: a click that comes before the window's first
    // paint (a quick user, a busy host) is acted on like any other.
    layoutListRows();
    for (int i = 0; i < (int) sections.size(); ++i)
        if (sections[(size_t) i].visible && sections[(size_t) i].listBounds.contains (p))
            return i;
    return -1;
}

void KX_SettingsOverlay::mouseMove (const juce::MouseEvent& e)
{
    const int hovered = sectionAt (e.getPosition());
    // Repaints only when the hovered row changes.
    if (hovered != hoveredSection)
    {
        hoveredSection = hovered;
        repaint();
    }
}

void KX_SettingsOverlay::mouseExit (const juce::MouseEvent&)
{
    if (hoveredSection != -1)
    {
        hoveredSection = -1;
        repaint();
    }
}

void KX_SettingsOverlay::mouseDown (const juce::MouseEvent& e)
{
    const int clicked = sectionAt (e.getPosition());
    // Clicks outside the rows are ignored; clicking the selected section lays it out again.
    if (clicked < 0)
        return;
    selectedSection = clicked;
    relayoutSection();
    repaint();
}

void KX_SettingsOverlay::ContentContainer::paint (juce::Graphics& g)
{
    if (owner == nullptr || owner->themeLookAndFeel == nullptr || ! owner->isSectionIndex (owner->selectedSection))
        return;
    const auto* lf = owner->themeLookAndFeel;
    // Fonts here follow the editor look-and-feel's scale times its host factor, while the caption
    // strip height below uses the dialog scale.
    const float f = lf->getEffectiveScale() * lf->hostScale;
    const auto defaultFace = juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f * f, juce::Font::plain);

    for (const auto& item : owner->sections[(size_t) owner->selectedSection].items)
    {
        if (! item.visible)
            continue;
        if (item.kind == heading)
        {
            g.setColour (KX::TEXT_LABEL);
            g.setFont (defaultFace.boldened());
            g.drawText (item.text, item.bounds, juce::Justification::centredLeft, true);
        }
        else if (item.kind == separator)
        {
            g.setColour (KX::FFT_LINES);
            // The separator is a line through the vertical middle of its row.
            const int y = item.bounds.getY() + item.bounds.getHeight() / 2;
            g.drawHorizontalLine (y, (float) item.bounds.getX(), (float) item.bounds.getRight());
        }
        else if ((item.kind == captionedControl || item.kind == radioRow) && item.label.isNotEmpty())
        {
            g.setColour (KX::TEXT_LABEL);
            g.setFont (defaultFace.withHeight (14.0f * f));
            g.drawText (item.label,
                        juce::Rectangle<int> (item.bounds.getX(), item.bounds.getY(), item.bounds.getWidth(),
                                              juce::jmax (0, (int) (captionHeight * owner->scale))),
                        juce::Justification::centredLeft, true);
        }
    }
}
