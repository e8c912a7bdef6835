/*
 * Runs the help mode's hover poll: each timer tick reads focus, clicks and the mouse position from
 * the probe, looks up the registered target under the mouse, and shows or hides the desktop tip.
 * findTarget checks providers, then sliders, then areas, and encodes which one matched as a single
 * index. The tick compares that index with the last one, so the tip's texts and placement are
 * rebuilt only when the target changes. Provider and slider texts gain a shortcut sentence built
 * from the shortcut editor's current bindings.
 */
#include "settings/KX_HelpOverlay.h"

#include "panel/KX_Button.h"
#include "panel/KX_HelpProvider.h"
#include "panel/KX_ModifierKeyHandler.h"
#include "panel/KX_Slider.h"
#include "settings/KX_ShortcutOverlay.h"

KX_HelpOverlay::KX_HelpOverlay()
{
    // Clicks pass through to the controls underneath; the overlay only watches the mouse.
    setInterceptsMouseClicks (false, false);
    // The tip lives in its own desktop window so it can extend past the editor, and it ignores
    // mouse and keys so it never takes input away from the editor.
    tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                      juce::ComponentPeer::windowIgnoresKeyPresses);
    tip.setAlwaysOnTop (true);
    tip.setVisible (false);
    startTimer (100);
}

KX_HelpOverlay::~KX_HelpOverlay()
{
    stopTimer();
}

void KX_HelpOverlay::setUiScale (float s)
{
    uiScale = s;
    // Both setters store the product as the tip's scale, so the two factors can change in either
    // order.
    tip.scale = uiScale * hostScale;
}

void KX_HelpOverlay::setHostScale (float s)
{
    hostScale = s;
    tip.scale = uiScale * hostScale;
}

juce::String KX_HelpOverlay::buildShortcutSuffix (KX_HelpProvider* provider) const
{
    if (provider == nullptr || provider->shortcutId1.isEmpty() || shortcutEditor == nullptr ||
        ! shortcutEditor->enabled)
        return {};
    const auto& id1 = provider->shortcutId1;
    const auto& id2 = provider->shortcutId2;
    // A row switched off in the shortcut editor gets no sentence, even if a key is stored for it.
    if (const auto* row = shortcutEditor->rowOf (id1); row != nullptr && ! row->enabled)
        return {};

    if (id2.isEmpty())
    {
        const int code = shortcutEditor->codeOf (id1);
        if (code == 0)
            return {};
        const auto name = KX_ModifierKeyHandler::keyCodeToDisplayString (code);
        // Shift, Alt and ids starting with focus_ act while the key is held; any other single key
        // toggles.
        if (code == KX_ModifierKeyHandler::shiftCode || code == KX_ModifierKeyHandler::altCode ||
            id1.startsWith ("focus_"))
            return "\n\nShortcut: Hold **" + name + "** to temporarily activate";
        return "\n\nShortcut: Press **" + name + "** to toggle";
    }

    const int code1 = shortcutEditor->codeOf (id1);
    const int code2 = shortcutEditor->codeOf (id2);
    if (code1 == 0 && code2 == 0)
        return {};
    // With only one of the two keys bound the sentence still shows, the unbound side as a dash,
    // e.g. "**A** / **-** to adjust".
    const auto name = [] (int code)
    { return code <= 0 ? juce::String ("-") : KX_ModifierKeyHandler::keyCodeToDisplayString (code); };
    return "\n\nShortcut: **" + name (code1) + "** / **" + name (code2) + "** to adjust";
}

bool KX_HelpOverlay::findTarget (juce::Point<int> p, int& index, juce::String& title, juce::String& text,
                                 juce::Rectangle<int>& target, int& side) const
{
    for (size_t j = 0; j < providers.size(); ++j)
    {
        const auto& e = providers[j];
        auto* c = e.component;
        if (c == nullptr)
            continue;
        auto* button = dynamic_cast<KX_Button*> (c);
        // Buttons are hit-tested on their own hit rectangle and other components on their bounds,
        // both shifted down by the entry's yOffset.
        const auto r = (button != nullptr ? button->getHitBounds() : c->getBounds()).translated (0, e.yOffset);
        auto* provider = dynamic_cast<KX_HelpProvider*> (c);
        if (c->isVisible() && r.contains (p) && provider != nullptr && provider->helpTitle.isNotEmpty())
        {
            title = provider->helpTitle;
            text = provider->helpText + buildShortcutSuffix (provider);
            target = localAreaToGlobal (r);
            side = e.side;
            index = (int) j;
            return true;
        }
    }

    for (size_t k = 0; k < sliders.size(); ++k)
    {
        const auto& e = sliders[k];
        if (e.slider != nullptr && e.slider->isVisible() && e.slider->helpTitle.isNotEmpty() && e.bounds.contains (p))
        {
            title = e.slider->helpTitle;
            text = e.slider->helpText + buildShortcutSuffix (e.slider);
            target = localAreaToGlobal (e.bounds);
            side = e.side;
            index = 20000 + (int) k;
            return true;
        }
    }

    // The smallest area under the mouse; of equal ones the first.
    int best = -1;
    for (size_t i = 0; i < areas.size(); ++i)
    {
        const auto& b = areas[i].bounds;
        if (! b.contains (p))
            continue;
        // The products are 64-bit so large areas cannot overflow; with a 100×100 and a 40×30 area
        // both under the mouse, the 40×30 one wins.
        if (best < 0 ||
            (juce::int64) b.getWidth() * b.getHeight() <
                (juce::int64) areas[(size_t) best].bounds.getWidth() * areas[(size_t) best].bounds.getHeight())
            best = (int) i;
    }
    if (best < 0)
        return false;
    const auto& a = areas[(size_t) best];
    title = a.title;
    text = a.text;
    target = localAreaToGlobal (a.bounds);
    side = a.side;
    index = 10000 + best;
    return true;
}

void KX_HelpOverlay::showCurrent()
{
    tip.title = currentTitle;
    tip.text = currentText;
    tip.targetBounds = currentBounds;
    tip.side = currentSide;
    tip.setBounds (tip.calcBounds());
    tip.setVisible (true);
    tip.repaint();
}

void KX_HelpOverlay::timerCallback()
{
    if (! isVisible())
    {
        tip.setVisible (false);
        return;
    }
    // Resetting the index means the next focused tick treats the target as new and reads its texts
    // again.
    if (! probe.windowFocused (*this))
    {
        tip.setVisible (false);
        currentIndex = -1;
        return;
    }
    const int clicks = probe.clickCount();
    if (clicks > lastClickCount)
    {
        tip.setVisible (false);
        lastClickCount = clicks;
    }
    lastMousePosition = probe.mousePosition (*this);

    int index = -1, side = -1;
    juce::String title, text;
    juce::Rectangle<int> target;
    if (! findTarget (lastMousePosition, index, title, text, target, side))
    {
        if (currentIndex != -1)
        {
            tip.setVisible (false);
            currentIndex = -1;
        }
        return;
    }

    if (index != currentIndex)
    {
        // Moving onto another target during a drag hides the tip and shows nothing until the drag
        // ends.
        if (probe.dragging())
        {
            tip.setVisible (false);
            currentIndex = -1;
            return;
        }
        currentIndex = index;
        currentTitle = title;
        currentText = text;
        currentBounds = target;
        currentSide = side;
        showCurrent();
    }
    else if (! tip.isVisible())
    {
        showCurrent();
    }
}
