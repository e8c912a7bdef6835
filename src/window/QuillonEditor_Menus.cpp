/*
 * Builds the right-click menu with scale choices, the instance name, state copy, paste and share,
 * and a screenshot item, and sends the chosen id through the static contextMenuClicked to
 * handleContextMenuClick. Copy and paste move the parameter state as one line of XML whose root
 * tag is the product name without spaces, and paste accepts only that tag. Scale changes go
 * through applyScale, which normalises the scale, resizes the editor and hands the scale to
 * look-and-feels, sliders and overlays; setScale also stores the pick, while forceScale does not.
 */
#include "window/QuillonEditor.h"

#include "params/OutsideXml.h"
#include "processor/QuillonAudioProcessor.h"

void QuillonEditor::mouseDown (const juce::MouseEvent& e)
{
    // Only a right click on an enabled editor opens the menu; any other click returns with nothing
    // done.
    if (! isEnabled() || ! e.mods.isRightButtonDown())
        return;
    // The menu opens on a later message-loop pass, when this editor may already be deleted; the
    // safe pointer then reads null and the lambda does nothing.
    juce::Component::SafePointer<QuillonEditor> safe (this);
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe != nullptr)
                safe->showGlobalContextMenu (juce::PopupMenu());
        });
}

void QuillonEditor::showGlobalContextMenu (const juce::PopupMenu& extra)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto position = source.getScreenPosition();
    // A synthetic event at the main mouse position with no modifiers; the overload it reaches
    // reads the mouse position again and does not use the event.
    const juce::MouseEvent event (source, position, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, this, this,
                                  juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 0, false);
    showGlobalContextMenu (event, extra);
}

juce::PopupMenu QuillonEditor::buildGlobalContextMenu (const juce::PopupMenu& extra)
{
    // Items the caller passes in come first, and the global items are appended below them.
    juce::PopupMenu menu (extra);
    menu.setLookAndFeel (&contextMenuLookAndFeel);
    if (scaleMenuEnabled)
    {
        menu.addSectionHeader ("User Interface Scale");
        // Ticks use exact float equality, so a scale followed from stored text such as 1.75 shows
        // no tick at all.
        menu.addItem (menuScale100, "100%", true, scale == 1.0f);
        menu.addItem (menuScale125, "125%", true, scale == 1.25f);
        menu.addItem (menuScale150, "150%", true, scale == 1.5f);
        menu.addItem (menuScale200, "200%", true, scale == 2.0f);
        menu.addSeparator();
    }
    menu.addItem (menuRenameInstance, "Instance: " + processor.getInstanceName());
    menu.addSeparator();
    menu.addItem (menuCopyState, "Copy State (Ctrl+C)");
    menu.addItem (menuPasteState, "Paste State (Ctrl+V)");
    menu.addItem (menuShareState, "Share State...");
    menu.addSeparator();
    menu.addItem (menuScreenshot, "Save Screenshot to Desktop");
    return menu;
}

void QuillonEditor::showGlobalContextMenu (const juce::MouseEvent&, const juce::PopupMenu& extra)
{
    auto menu = buildGlobalContextMenu (extra);
    // Any menu still open is closed first, so repeated right clicks leave a single menu.
    juce::PopupMenu::dismissAllActiveMenus();
    const auto mouse = juce::Desktop::getMousePosition();
    // A 1 by 1 target at the pointer opens the menu where the mouse is, and the callback receives
    // this editor as its component.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({mouse.x, mouse.y, 1, 1}),
                        juce::ModalCallbackFunction::forComponent (contextMenuClicked, (juce::Component*) this));
}

void QuillonEditor::contextMenuClicked (int result, juce::Component* component)
{
    // A null or foreign component fails the cast and the click is dropped.
    if (auto* editor = dynamic_cast<QuillonEditor*> (component))
        editor->handleContextMenuClick (result, component);
}

void QuillonEditor::handleContextMenuClick (int id, juce::Component*)
{
    // Ids the built menu does not add, such as menuResetPreset, can only arrive through a caller's
    // extra menu.
    switch (id)
    {
    case menuResetPreset:
        uberParamManager->resetCurrentPresetFromUI();
        processor.notifyHost();
        processor.updateHostDisplay();
        break;
    case menuCopyState:
        copy();
        break;
    case menuPasteState:
        paste();
        break;
    case menuScale100:
        setScale (1.0f);
        break;
    case menuScale125:
        setScale (1.25f);
        break;
    case menuScale150:
        setScale (1.5f);
        break;
    case menuScale200:
        setScale (2.0f);
        break;
    case menuCreateUserPreset:
    case menuOverwriteUserPreset:
    case menuDeleteUserPreset:
    case menuShareState:
    case menuOverwriteDefault:
    case menuRevertDefault:
    case menuRenameInstance:
        // All of these open the same dialog, which receives the id.
        openPresetDialog (id);
        break;
    default:
        break;
    }
}

//==============================================================================
juce::String QuillonEditor::getStateLine() const
{
    // The root tag doubles as a product check: paste rejects any element whose tag differs.
    juce::XmlElement element (juce::String (QuillonAudioProcessor::productName).removeCharacters (" "));
    uberParamManager->getStateForCopy (element);
    juce::MemoryOutputStream stream (256);
    // Single line and no XML header, so the whole state is one clipboard line.
    element.writeTo (stream, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return stream.toUTF8();
}

void QuillonEditor::copy()
{
    juce::SystemClipboard::copyTextToClipboard (getStateLine());
}

void QuillonEditor::paste()
{
    paste (juce::SystemClipboard::getTextFromClipboard());
}

void QuillonEditor::paste (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) QuillonAudioProcessor::maxStateBytes)
        return;
    const auto element = OutsideXml::parse (text);
    if (element == nullptr ||
        ! element->hasTagName (juce::String (QuillonAudioProcessor::productName).removeCharacters (" ")))
        return;
    // Parameters the line does not mention keep their values.
    if (uberParamManager->setStateFromPaste (*element, false))
    {
        // The host hears of the paste only when setStateFromPaste reports true.
        processor.notifyHost();
        processor.updateHostDisplay();
    }
}

//==============================================================================
int QuillonEditor::toolbarHeightForScale (float& s)
{
    // Normalises s in place and returns the toolbar height: 1.25 gives 35, 1.5 gives 42, 1.75
    // gives 49 and 2.0 gives 56; any other value, 1.1 or 2.5 for instance, is reset to 1.0 with
    // TOOLBAR_HEIGHT.
    if (s == 1.25f)
        return 35;
    if (s == 1.5f)
        return 42;
    if (s > 1.5f && s <= 2.0f)
        return (int) (28.0f * s);
    s = 1.0f;
    return TOOLBAR_HEIGHT;
}

void QuillonEditor::setScale (float newScale)
{
    // A pick is stored even when it is the scale shown: shown at a clamped 1.5 with 2.00 stored,
    // picking 150 % must store it. A layout re-applies the scale through forceScale instead.
    applyScale (newScale, true);
}

void QuillonEditor::forceScale()
{
    applyScale (scale, false);
}

void QuillonEditor::applyScale (float newScale, bool store)
{
    // Must run before scale is assigned, since it may replace newScale with 1.0.
    toolbarHeight = toolbarHeightForScale (newScale);
    scale = newScale;
    prepareGFXForScale();
    // Content scales with half-up rounding while the toolbar height is added as already scaled:
    // 600 by 400 content at 1.25 with a 35 toolbar becomes 750 by 535.
    setSize ((int) std::floor ((float) contentWidth * scale + 0.5f),
             (int) std::floor ((float) contentHeight * scale + 0.5f) + toolbarHeight);
    // Written with a point whatever the locale; readers accept a comma too.
    if (store)
        storeScalePick (juce::String (scale, 2));

    if (helpOverlay != nullptr)
        helpOverlay->setScale (scale);
    if (banner != nullptr)
        banner->setScale (scale);
    if (dialog != nullptr)
    {
        // The dialog and the context menu also take the host scale factor; toolbar look-and-feels
        // and sliders take the plain scale.
        dialog->setScale (scale * hostScaleFactor);
        if (dialogOverlay != nullptr)
            dialogOverlay->setScale (scale * hostScaleFactor);
    }
    repaint();
}

void QuillonEditor::prepareGFXForScale()
{
    for (auto* laf : std::initializer_list<juce::ScalableLookAndFeel*>{&toolbarLookAndFeel, &toolbarABLookAndFeel,
                                                                       &toolbarBALookAndFeel, &toolbarSymbolLookAndFeel,
                                                                       &overlayLookAndFeel})
        laf->scale = scale;
    contextMenuLookAndFeel.scale = scale * hostScaleFactor;
    for (auto* slider : sliders)
        if (slider->getScale() != scale)
            slider->setScale (scale);
}
