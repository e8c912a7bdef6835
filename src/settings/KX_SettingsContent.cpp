/*
 * Assembles the settings dialog. createFrame applies the scales and theme look-and-feel to a new
 * overlay, buildSettingsContent adds the sections, and showSettings or showInWindow place the
 * overlay in a dialog window. The sections come in this order: Sliders, Drawing, Processing, an
 * AAX-only maintenance section, Local Data, Updates, Help and About. Each custom body registers a
 * callback that the overlay runs on rescale, so it can reapply theme, scale or layout. rescale
 * later resizes the overlay of an existing dialog.
 */
#include "settings/KX_SettingsContent.h"

#include "BinaryData.h"
#include "panel/KX_LookAndFeel.h"
#include "processor/QuillonAudioProcessor.h"
#include "settings/KX_AboutSectionBody.h"
#include "settings/KX_DrawingSectionBody.h"
#include "settings/KX_HelpSectionBody.h"
#include "settings/KX_LocalDataSectionBody.h"
#include "settings/KX_ProcessingSectionBody.h"
#include "settings/KX_SettingsEditor.h"
#include "settings/KX_SettingsStyle.h"
#include "settings/KX_SlidersSectionBody.h"
#include "settings/KX_UpdatesSectionBody.h"

// Passed as the credits text of the About section.
const char* const KX_SettingsContent::credits = "Designed and coded by the Orvel team at Kexmoor Digital.\n\n"
                                                "### Software Evaluation\n"
                                                "The Quillon beta group";

namespace
{
// Design heights of the section items.
constexpr int slidersHeight = 240;
constexpr int drawingHeight = 180;
constexpr int processingHeight = 140;
constexpr int localDataHeight = 312;
constexpr int updatesHeight = 220;
constexpr int helpHeight = 180;

/** Adds a body whose section re-applies hover, theme and layout on every rescale. */
template <typename Body>
void addRestyledBody (KX_SettingsOverlay& frame, const juce::String& name, std::unique_ptr<Body> body, int height,
                      const KX_SettingsTheme& theme, bool defaultThemeFirst)
{
    // The raw pointer stays valid after the body is moved into the frame, which takes ownership,
    // and the rescale callback captures it.
    auto* b = body.get();
    kx_enableHoverOnButtons (*b);
    // With defaultThemeFirst, the body first reapplies its own stored theme and relays out, and
    // only then receives the given theme.
    if (defaultThemeFirst)
    {
        b->setTheme (b->getTheme());
        b->resized();
        b->repaint();
    }
    b->setTheme (theme);
    frame.addCustomComponent (frame.addSection (name), std::move (body), height,
                              [b] (float)
                              {
                                  kx_enableHoverOnButtons (*b);
                                  b->setTheme (b->getTheme());
                                  b->resized();
                                  b->repaint();
                              });
}

void addAaxMaintenance (KX_SettingsOverlay& frame, QuillonAudioProcessor& processor)
{
    const int index = frame.addSection ("AAX Maintenance");
    frame.addHeading (index, "AAX Compatibility");
    frame.addText (index, "These settings affect AAX-specific behavior. Reload the session after changing.");
    auto& store = processor.getUberParamManager();
    for (const auto& [label, key] :
         {std::pair<const char*, const char*>{"Force AAX stepped legacy behavior", "AAX_stepped_force_old_behavior"},
          std::pair<const char*, const char*>{"Use AAX legacy plugin ID", "AAX_useLegacyPluginID"}})
    {
        // stored starts empty, so a toggle starts on only when getConfigValue writes exactly "1".
        juce::String stored;
        store.getConfigValue ("on_load", key, stored);
        frame.addToggle (index, label, stored == "1", "on_load", key, nullptr);
    }
}
} // namespace

// The panel colour is the background brightened by 0.1, the text is white, the accent comes from
// the caller, and the label and outline colours are fixed.
KX_SettingsTheme KX_SettingsContent::makeTheme (juce::Colour themeBackground, juce::Colour themeAccent)
{
    KX_SettingsTheme theme;
    theme.background = themeBackground;
    theme.panel = themeBackground.brighter (0.1f);
    theme.text = juce::Colours::white;
    theme.label = juce::Colour (0xffbbbabbu);
    theme.accent = themeAccent;
    theme.outline = juce::Colour (0xff404040u);
    return theme;
}

void KX_SettingsContent::buildSettingsContent (KX_SettingsOverlay& frame, const Context& context)
{
    // S is the combined dialog scale; for example, uiScale 1.25 with hostScale 2 gives 2.5. It is
    // written into the shared settings look-and-feel before any body is built, because bodies read
    // their scale from it.
    const float S = context.uiScale * context.hostScale;
    auto* lf = &frame.settingsLookAndFeel;
    lf->scale = S;
    lf->theme = makeTheme (context.themeBackground, context.themeAccent);
    const auto theme = lf->theme;

    addRestyledBody (frame, "Sliders", std::make_unique<KX_SlidersSectionBody> (lf, context.processor, context.editor),
                     slidersHeight, theme, true);

    {
        // Drawing's rescale callback first pulls the editor's current UI scale when there is an
        // editor, then reapplies theme and layout.
        auto body = std::make_unique<KX_DrawingSectionBody> (lf, context.editor, context.uiScale);
        auto* b = body.get();
        b->setTheme (theme);
        auto* editor = context.editor;
        frame.addCustomComponent (frame.addSection ("Drawing"), std::move (body), drawingHeight,
                                  [b, editor] (float)
                                  {
                                      if (editor != nullptr)
                                          b->setUiScale (editor->getUiScale());
                                      b->setTheme (b->getTheme());
                                      b->resized();
                                      b->repaint();
                                  });
    }

    {
        auto body = std::make_unique<KX_ProcessingSectionBody> (lf, context.processor, context.editor);
        auto* b = body.get();
        b->setTheme (theme);
        frame.addCustomComponent (frame.addSection ("Processing"), std::move (body), processingHeight,
                                  [b] (float)
                                  {
                                      // Processing also rewrites its latency and rate text on
                                      // every rescale.
                                      b->refreshText();
                                      b->setTheme (b->getTheme());
                                      b->resized();
                                      b->repaint();
                                  });
    }

    // The AAX section is added only when a processor exists and runs as AAX.
    if (context.processor != nullptr && context.processor->wrapperType == juce::AudioProcessor::wrapperType_AAX)
        addAaxMaintenance (frame, *context.processor);

    // An empty folder in the context falls back to the default local-data folder.
    const auto folder =
        context.localDataFolder == juce::File() ? KX_LocalDataPackage::getDefaultFolder() : context.localDataFolder;
    addRestyledBody (frame, "Local Data", std::make_unique<KX_LocalDataSectionBody> (lf, folder), localDataHeight,
                     theme, true);
    addRestyledBody (frame, "Updates", std::make_unique<KX_UpdatesSectionBody> (lf, context.editor, context.processor),
                     updatesHeight, theme, true);
    // Help is the only restyled body added without the default-theme pass.
    addRestyledBody (
        frame, "Help",
        std::make_unique<KX_HelpSectionBody> (lf, manualAddress, videoAddress, bugReportAddress, supportAddress),
        helpHeight, theme, false);

    {
        int logoSize = 0;
        // logoSize is filled in by the lookup, and logo is null when no resource has that name.
        const auto* logo = BinaryData::getNamedResource ("kx_logo_svg", logoSize);
        const auto wrapper =
            context.processor != nullptr ? context.processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined;
        auto body = std::make_unique<KX_AboutSectionBody> (lf, QuillonAudioProcessor::productName, logo, logoSize,
                                                           productAddress, socialAddress, credits, wrapper);
        auto* b = body.get();
        b->setScale (S);
        b->setTheme (theme);
        // About is added with height 0, and its rescale callback only forwards the new scale to
        // setScale.
        frame.addCustomComponent (frame.addSection ("About"), std::move (body), 0,
                                  [b] (float newScale) { b->setScale (newScale); });
    }
}

std::unique_ptr<KX_SettingsOverlay> KX_SettingsContent::createFrame (const Context& context)
{
    const float S = context.uiScale * context.hostScale;
    auto* processorStore = context.processor != nullptr ? &context.processor->getUberParamManager() : nullptr;
    // The editor's look-and-feel gets the UI scale and host scale separately, while the overlay
    // gets their product.
    if (auto* lf = context.editorLookAndFeel)
    {
        lf->setScale (context.uiScale);
        lf->hostScale = context.hostScale;
    }

    // The overlay gets the processor's parameter store, or null when there is no processor.
    auto frame = std::make_unique<KX_SettingsOverlay> (processorStore);
    // Save failures are routed to the editor's alert only when there is an editor, and the overlay
    // itself is captured as the alert's owner.
    if (auto* editor = context.editor)
        frame->onSaveFailed = [editor, owner = frame.get()] (const juce::Result& failure)
        { editor->showAlert (ProductAlert::settingNotSaved (failure, owner)); };
    frame->setThemeLookAndFeel (context.editorLookAndFeel);
    frame->setScale (S);
    frame->setSize (frameWidth (S), frameHeight (S));
    buildSettingsContent (*frame, context);
    // Only a non-empty overlay gets its first section selected and laid out.
    if (! frame->getSections().empty())
    {
        frame->setSelectedSection (0);
        frame->relayoutSection();
        frame->repaint();
    }
    frame->resized();
    return frame;
}

void KX_SettingsContent::showSettings (std::unique_ptr<KX_DialogWindow>& slot, const Context& context,
                                       juce::Component* owner, const std::function<void()>& onOpen,
                                       std::function<void()> onClose)
{
    // An open dialog is closed and destroyed before the new one is built, so the slot holds at
    // most one window.
    if (slot != nullptr)
    {
        slot->exitModalState (0);
        slot.reset();
    }
    auto frame = createFrame (context);
    // onOpen runs after the frame is built but before the window exists.
    if (onOpen)
        onOpen();
    slot = showInWindow (std::move (frame), owner, context.uiScale * context.hostScale, std::move (onClose));
}

std::unique_ptr<KX_DialogWindow> KX_SettingsContent::showInWindow (std::unique_ptr<KX_SettingsOverlay> frame,
                                                                   juce::Component* owner, float dialogScale,
                                                                   std::function<void()> onClose)
{
    auto window = std::make_unique<KX_DialogWindow> ("Settings", frame.get(), owner, dialogScale, std::move (onClose));
    // The window takes ownership of the frame; its constructor received the raw pointer before the
    // release.
    window->setContentOwned (frame.release(), true);
    return window;
}

void KX_SettingsContent::rescale (KX_DialogWindow& window, float dialogScale)
{
    auto* frame = dynamic_cast<KX_SettingsOverlay*> (window.getContentComponent());
    // Returns without change when the window's content is not a settings overlay.
    if (frame == nullptr)
        return;
    frame->setSize (frameWidth (dialogScale), frameHeight (dialogScale));
    frame->setScale (dialogScale);
    // The window is sized to the overlay only after the overlay has resized and rescaled for the
    // new scale.
    window.setContentComponentSize (frame->getWidth(), frame->getHeight());
}
