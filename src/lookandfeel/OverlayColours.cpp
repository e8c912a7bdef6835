/*
 * Fills look-and-feel colour tables. applyColours is the single writer: it calls setColour once
 * per id/value pair, in list order. The other three functions are fixed tables passed to it.
 * applyOverlayColours sets the light base style. applyTextFieldColours writes only its own
 * overrides and never applies the base, so a caller wanting the full style must apply the base
 * first. applyOverlayButtonColours applies the base itself and then its overrides. A later
 * setColour on the same id replaces the earlier value, so the order of calls decides the result.
 * No state is kept here beyond the colours stored in the LookAndFeel passed in.
 */
#include "lookandfeel/OverlayColours.h"

#include <juce_gui_extra/juce_gui_extra.h>

// An empty list changes nothing. If one id appears twice in a list, the later entry wins, because
// setColour replaces the stored value for that id.
void applyColours (juce::LookAndFeel& lf, std::initializer_list<OverlayColour> entries)
{
    // Each value is packed ARGB, with alpha in the top byte. For example, 0x4c000000 is black at
    // alpha 0x4c = 76/255, about 30 %, and 0xff111111 is an opaque near-black.
    for (const auto& e : entries)
        lf.setColour (e.id, juce::Colour (e.argb));
}

// Sets the base light style. Outlines and some backgrounds are given alpha 0, so those parts draw
// as fully transparent. The MIDI keyboard ids from the header can be set here because setColour
// keys colours by plain int id and needs no keyboard class.
void applyOverlayColours (juce::LookAndFeel& lf)
{
    using namespace juce;
    // Entries are grouped by shared value only to keep the table readable. Within one call, only a
    // repeated id would make the order matter.
    applyColours (lf, {
                          {ToggleButton::textColourId, 0xff000000},
                          {TextEditor::highlightedTextColourId, 0xff000000},
                          {CaretComponent::caretColourId, 0xff000000},
                          {Label::textColourId, 0xff000000},
                          {PopupMenu::headerTextColourId, 0xff000000},
                          {PopupMenu::highlightedTextColourId, 0xff000000},
                          {TextPropertyComponent::textColourId, 0xff000000},
                          {ListBox::textColourId, 0xff000000},
                          {Slider::textBoxTextColourId, 0xff000000},
                          {TooltipWindow::textColourId, 0xff000000},
                          {Toolbar::labelTextColourId, 0xff000000},
                          {DrawableButton::textColourId, 0xff000000},
                          {DrawableButton::textColourOnId, 0xff000000},
                          {GroupComponent::textColourId, 0xff000000},
                          {DirectoryContentsDisplayComponent::textColourId, 0xff000000},
                          {Label::textWhenEditingColourId, 0xff000000},
                          {midiBlackNoteColourId, 0xff000000},
                          {midiTextLabelColourId, 0xff000000},
                          {midiUpDownButtonArrowColourId, 0xff000000},
                          {CodeEditorComponent::defaultTextColourId, 0xff000000},
                          {KeyMappingEditorComponent::textColourId, 0xff000000},
                          {FileChooserDialogBox::titleTextColourId, 0xff000000},

                          {TextEditor::outlineColourId, 0x00000000},
                          {TextEditor::focusedOutlineColourId, 0x00000000},
                          {Label::backgroundColourId, 0x00000000},
                          {Label::outlineColourId, 0x00000000},
                          {ScrollBar::backgroundColourId, 0x00000000},
                          {TreeView::backgroundColourId, 0x00000000},
                          {ComboBox::outlineColourId, 0x00000000},
                          {TextPropertyComponent::outlineColourId, 0x00000000},
                          {ListBox::outlineColourId, 0x00000000},
                          {Slider::backgroundColourId, 0x00000000},
                          {Slider::thumbColourId, 0x00000000},
                          {Slider::rotarySliderOutlineColourId, 0x00000000},
                          {Slider::textBoxHighlightColourId, 0x00000000},
                          {Slider::textBoxOutlineColourId, 0x00000000},
                          {TabbedComponent::backgroundColourId, 0x00000000},
                          {DrawableButton::backgroundColourId, 0x00000000},
                          {KeyMappingEditorComponent::backgroundColourId, 0x00000000},

                          {TextPropertyComponent::backgroundColourId, 0xffffffff},
                          {ListBox::backgroundColourId, 0xffffffff},
                          {Slider::textBoxBackgroundColourId, 0xffffffff},
                          {AlertWindow::outlineColourId, 0xffffffff},
                          {TooltipWindow::backgroundColourId, 0xffffffff},
                          {midiWhiteNoteColourId, 0xffffffff},
                          {CodeEditorComponent::backgroundColourId, 0xffffffff},
                          {ColourSelector::labelTextColourId, 0xffffffff},
                          {FileSearchPathListComponent::backgroundColourId, 0xffffffff},

                          {TextButton::buttonColourId, 0xff111111},
                          {TextButton::buttonOnColourId, 0xff111111},
                          {TextButton::textColourOnId, 0xff111111},
                          {TextButton::textColourOffId, 0xff111111},
                          {AlertWindow::textColourId, 0xff111111},

                          {TreeView::linesColourId, 0x4c000000},
                          {TooltipWindow::outlineColourId, 0x4c000000},
                          {Toolbar::separatorColourId, 0x4c000000},

                          {TextEditor::textColourId, 0xff101010},
                          {PopupMenu::textColourId, 0xff101010},
                          {ComboBox::textColourId, 0xff101010},
                          // JUCE's own file chooser colours its name field and folder box by ids of
                          // its own; V4's light text would vanish on the white face drawn here.
                          {FileBrowserComponent::filenameBoxTextColourId, 0xff101010},
                          {FileBrowserComponent::currentPathBoxTextColourId, 0xff101010},

                          {TextEditor::highlightColourId, 0x20000000},
                          {CodeEditorComponent::highlightColourId, 0x20000000},

                          {GroupComponent::outlineColourId, 0x66000000},
                          {midiKeySeparatorLineColourId, 0x66000000},

                          {ResizableWindow::backgroundColourId, 0xff777777},
                          {TabbedComponent::outlineColourId, 0xff777777},

                          {TextEditor::backgroundColourId, 0xfff2f2f2},
                          {FileBrowserComponent::filenameBoxBackgroundColourId, 0xfff2f2f2},
                          {TextEditor::shadowColourId, 0x30000000},
                          {ScrollBar::thumbColourId, 0xaa222222},
                          {TreeView::dragAndDropIndicatorColourId, 0x80ff0000},
                          {PopupMenu::backgroundColourId, 0xfff4f4f4},
                          {PopupMenu::highlightedBackgroundColourId, 0x30222222},
                          {ComboBox::buttonColourId, 0xffbbbbff},
                          {ComboBox::backgroundColourId, 0xfff0f0f0},
                          {FileBrowserComponent::currentPathBoxBackgroundColourId, 0xfff0f0f0},
                          {ComboBox::arrowColourId, 0x99000000},
                          {FileBrowserComponent::currentPathBoxArrowColourId, 0x99000000},
                          {Slider::trackColourId, 0x00ffffff},
                          {Slider::rotarySliderFillColourId, 0x7f0000ff},
                          {AlertWindow::backgroundColourId, 0xffededed},
                          {ProgressBar::backgroundColourId, 0xffeeeeee},
                          {ProgressBar::foregroundColourId, 0xffaaaaee},
                          {TabbedButtonBar::tabOutlineColourId, 0x80000000},
                          {TabbedButtonBar::frontOutlineColourId, 0x90000000},
                          {Toolbar::backgroundColourId, 0xfff6f8f9},
                          {Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff},
                          {Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff},
                          {Toolbar::editingModeOutlineColourId, 0xffff0000},
                          {DrawableButton::backgroundOnColourId, 0xaabbbbff},
                          {HyperlinkButton::textColourId, 0xcc1111ee},
                          {BubbleComponent::backgroundColourId, 0xeeeeeebb},
                          {BubbleComponent::outlineColourId, 0x77000000},
                          {DirectoryContentsDisplayComponent::highlightColourId, 0xa0000000},
                          {LassoComponent<int>::lassoFillColourId, 0x66dddddd},
                          {LassoComponent<int>::lassoOutlineColourId, 0x99111111},
                          {midiMouseOverKeyOverlayColourId, 0x80ffff00},
                          {midiKeyDownOverlayColourId, 0xffb6b600},
                          {midiUpDownButtonBackgroundColourId, 0xffd3d3d3},
                          {CodeEditorComponent::lineNumberBackgroundId, 0x44999999},
                          {CodeEditorComponent::lineNumberTextId, 0x44000000},
                          {ColourSelector::backgroundColourId, 0xffe5e5e5},
                      });
}

// Writes only these overrides; every id not listed keeps whatever value the look-and-feel already
// had. The editor text and label text colours come from the caller, and the rest are fixed. For
// example, called after applyOverlayColours, the popup menu turns from 0xfff4f4f4 to dark
// 0xff383838 with white text, and the combo box turns from 0xfff0f0f0 with dark text to black with
// white text.
void applyTextFieldColours (juce::LookAndFeel& lf, uint32_t editorTextColour, uint32_t labelTextColour)
{
    using namespace juce;
    // The menu header text is white at alpha 0x66 = 102/255, about 40 %, so section headers read
    // dimmer than the opaque white items on the dark menu.
    applyColours (lf, {
                          {TextButton::buttonColourId, 0xffffffff},
                          {TextButton::buttonOnColourId, 0xffffffff},
                          {TextEditor::backgroundColourId, 0xffe3e3e3},
                          {TextEditor::textColourId, editorTextColour},
                          {TextEditor::highlightedTextColourId, 0xff111111},
                          {TextEditor::shadowColourId, 0x50000000},
                          {CaretComponent::caretColourId, 0xff111111},
                          {Label::textColourId, labelTextColour},
                          {PopupMenu::backgroundColourId, 0xff383838},
                          {PopupMenu::textColourId, 0xffffffff},
                          {PopupMenu::headerTextColourId, 0x66ffffff},
                          {PopupMenu::highlightedTextColourId, 0xffffffff},
                          {PopupMenu::highlightedBackgroundColourId, 0x99222222},
                          {ComboBox::textColourId, 0xffffffff},
                          {ComboBox::backgroundColourId, 0xff000000},
                          {Slider::thumbColourId, 0xffffffff},
                          {Slider::trackColourId, 0x7fffffff},
                          {Slider::rotarySliderOutlineColourId, 0x66000000},
                          {Slider::textBoxHighlightColourId, 0x20000000},
                          {AlertWindow::textColourId, 0xff000000},
                          {AlertWindow::outlineColourId, 0xff666666},
                          {DirectoryContentsDisplayComponent::highlightColourId, 0x20000000},
                      });
}

// Builds the button style as the base table plus overrides. The caller's on and off colours
// replace the base 0xff111111 text colours.
void applyOverlayButtonColours (juce::LookAndFeel& lf, uint32_t textOnColour, uint32_t textOffColour)
{
    using namespace juce;
    // The base table must come first. Applied after the overrides, it would put its values back,
    // for example TextButton::buttonColourId would return to 0xff111111 instead of white.
    applyOverlayColours (lf);
    // The editor's highlight is opaque black with white highlighted text, so selected text shows
    // inverted. Outlines use 0x99808080, a mid grey at 153/255, about 60 % alpha.
    applyColours (lf, {
                          {TextButton::buttonColourId, 0xffffffff},
                          {TextButton::buttonOnColourId, 0xffffffff},
                          {TextButton::textColourOnId, textOnColour},
                          {TextButton::textColourOffId, textOffColour},
                          {TextEditor::backgroundColourId, 0xffffffff},
                          {TextEditor::textColourId, 0xff000000},
                          {TextEditor::highlightColourId, 0xff000000},
                          {TextEditor::highlightedTextColourId, 0xffffffff},
                          {TextEditor::focusedOutlineColourId, 0xffffffff},
                          {TextEditor::shadowColourId, 0x38000000},
                          {ScrollBar::thumbColourId, 0xffffffff},
                          {PopupMenu::backgroundColourId, 0xff383838},
                          {PopupMenu::textColourId, 0xffffffff},
                          {PopupMenu::headerTextColourId, 0x66ffffff},
                          {PopupMenu::highlightedTextColourId, 0xffffffff},
                          {PopupMenu::highlightedBackgroundColourId, 0x99222222},
                          {ComboBox::outlineColourId, 0x99808080},
                          {ComboBox::textColourId, 0xffffffff},
                          {ComboBox::backgroundColourId, 0xff000000},
                          {TextPropertyComponent::outlineColourId, 0x99808080},
                          {ListBox::outlineColourId, 0x99808080},
                          {Slider::thumbColourId, 0xffffffff},
                          {Slider::trackColourId, 0x7fffffff},
                          {Slider::rotarySliderOutlineColourId, 0x66000000},
                          {Slider::textBoxHighlightColourId, 0xff000000},
                          {Slider::textBoxOutlineColourId, 0x99808080},
                          {AlertWindow::textColourId, 0xff000000},
                          {AlertWindow::outlineColourId, 0xff666666},
                          {DirectoryContentsDisplayComponent::highlightColourId, 0xff000000},
                          {CodeEditorComponent::highlightColourId, 0xff000000},
                      });
}
