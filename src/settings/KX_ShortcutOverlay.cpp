/*
 * A keyboard-shortcut editor drawn and hit-tested by hand inside one component. addRow builds rows
 * of slots from the "shortcuts" settings section; loadAll and saveAll re-read and rewrite them.
 * Each paint rebuilds the hit maps (switch strip bounds, row check boxes, slots), and mouseDown
 * consults them. A left click on a slot starts a capture that keyPressed or the modifier-polling
 * timer ends through assignKey. A right click opens a reset/clear menu. Every edit stores its
 * values, calls onChange, repaints and reports any store failure. applyTo copies the result into a
 * KX_ModifierKeyHandler and the sliders.
 */
#include "settings/KX_ShortcutOverlay.h"

#include "editor/KX_Palette.h"
#include "panel/KX_ModifierKeyHandler.h"
#include "panel/KX_Slider.h"
#include "params/SettingsFileLock.h"
#include "params/UberParamManager.h"

namespace
{
// Holds every key: slot keys, slot key + "_enabled" for rows, and the three global switch names.
const juce::String section{"shortcuts"};

/** One of the rounded check boxes of the switch strip and the rows. */
void drawSwitchBox (juce::Graphics& g, juce::Rectangle<int> box, bool on, juce::Colour accent, float S, float F)
{
    g.setColour (on ? accent : KX::WHITE_DARK);
    g.drawRoundedRectangle (box.toFloat(), 2.0f * S, 1.5f * F);
    if (on)
    {
        const int inset = (int) (2.0f * S);
        const int side = juce::jmax (0, box.getWidth() - 2 * inset);
        g.setColour (accent);
        g.fillRoundedRectangle (juce::Rectangle<int> (box.getX() + inset, box.getY() + inset, side, side).toFloat(), S);
    }
}
} // namespace

KX_ShortcutOverlay::KX_ShortcutOverlay()
{
    setWantsKeyboardFocus (true);
    // Listening to itself lets keyPressed receive keys while the overlay holds focus. The
    // destructor removes the listener.
    addKeyListener (this);
}

KX_ShortcutOverlay::~KX_ShortcutOverlay()
{
    removeKeyListener (this);
}

bool KX_ShortcutOverlay::readStored (const juce::String& key, juce::String& value) const
{
    // Without a store this reports nothing stored, so callers keep their defaults.
    return configManager != nullptr && configManager->getConfigValue (section, key, {}, value);
}

int KX_ShortcutOverlay::storedCode (const SlotDef& slot) const
{
    juce::String value;
    // An empty stored value counts as absent and gives the default. A stored "0" is a cleared slot
    // and yields 0.
    if (readStored (slot.key, value) && value.isNotEmpty())
        return value.getIntValue();
    return slot.defaultCode;
}

juce::Result KX_ShortcutOverlay::store (const juce::String& key, const juce::String& value)
{
    // With no store, a write counts as success, so nothing is reported.
    if (configManager == nullptr)
        return juce::Result::ok();
    return configManager->setConfigValue (section, key, value);
}

void KX_ShortcutOverlay::tellIfNotSaved (const juce::Result& saved)
{
    if (saved.failed() && onSaveFailed)
        onSaveFailed (saved);
}

void KX_ShortcutOverlay::addRow (const juce::String& label, std::initializer_list<std::pair<juce::String, int>> slots)
{
    RowDef row;
    row.label = label;
    for (const auto& [key, defaultCode] : slots)
    {
        // The code starts at the default and is then overwritten by any stored value.
        SlotDef slot{key, defaultCode, defaultCode};
        slot.code = storedCode (slot);
        row.slots.push_back (slot);
        // Only the first slot names the row switch: slots "k1", "k2" give "k1_enabled".
        if (row.enabledKey.isEmpty())
            row.enabledKey = key + "_enabled";
    }
    juce::String value;
    if (row.enabledKey.isNotEmpty() && readStored (row.enabledKey, value))
        row.enabled = value != "0";
    rows.push_back (std::move (row));
}

void KX_ShortcutOverlay::loadAll()
{
    if (configManager == nullptr)
        return;
    juce::String value;
    for (auto& row : rows)
    {
        for (auto& slot : row.slots)
            slot.code = storedCode (slot);
        if (row.enabledKey.isNotEmpty() && readStored (row.enabledKey, value))
            row.enabled = value != "0";
    }
    if (readStored ("enabled", value))
        enabled = value == "1";
    if (readStored ("visualize_focus", value))
        visualizeFocus = value == "1";
    if (readStored ("mouse_focus", value))
        mouseFocus = value == "1";
}

juce::Result KX_ShortcutOverlay::saveAll()
{
    if (configManager == nullptr)
        return juce::Result::ok();
    // One step for every process, and one wait: the writes' own holds are nested in this one,
    // so while another program keeps the lock this one runs out its wait and they are busy at once.
    const SettingsFileLock settingsLock;
    auto saved = juce::Result::ok();
    // Only the first failure is kept, but every later store still runs, so all values are
    // attempted.
    const auto keep = [&saved] (const juce::Result& r)
    {
        if (saved.wasOk())
            saved = r;
    };
    for (const auto& row : rows)
    {
        for (const auto& slot : row.slots)
            keep (store (slot.key, juce::String (slot.code)));
        if (row.enabledKey.isNotEmpty())
            keep (store (row.enabledKey, row.enabled ? "1" : "0"));
    }
    return saved;
}

void KX_ShortcutOverlay::endCapture()
{
    // Ending the capture makes isCapturing false. The timer is stopped because it only polls while
    // capturing.
    selectedRow = selectedSlot = -1;
    stopTimer();
}

void KX_ShortcutOverlay::assignKey (int code)
{
    // A real key is taken from every slot that holds it, so one key maps to one slot. If slot A
    // has the key and B is being captured, A becomes 0 and B gets it. Clearing with 0 skips this.
    if (code > 0)
        for (auto& row : rows)
            for (auto& slot : row.slots)
                if (slot.code == code)
                    slot.code = 0;
    // Without a valid capture, only the duplicate removal above happens, and it is still saved.
    if (juce::isPositiveAndBelow (selectedRow, (int) rows.size()) &&
        juce::isPositiveAndBelow (selectedSlot, (int) rows[(size_t) selectedRow].slots.size()))
        rows[(size_t) selectedRow].slots[(size_t) selectedSlot].code = code;
    // The capture ends before the repaint so the slot shows its key rather than "...". A failed
    // store still leaves the new code in memory and announced; the failure is reported last.
    endCapture();
    const auto saved = saveAll();
    if (onChange)
        onChange();
    repaint();
    tellIfNotSaved (saved);
}

int KX_ShortcutOverlay::codeOf (const juce::String& key) const
{
    for (const auto& row : rows)
        for (const auto& slot : row.slots)
            if (slot.key == key)
                return slot.code;
    return 0;
}

const KX_ShortcutOverlay::RowDef* KX_ShortcutOverlay::rowOf (const juce::String& key) const
{
    for (const auto& row : rows)
        for (const auto& slot : row.slots)
            if (slot.key == key)
                return &row;
    return nullptr;
}

void KX_ShortcutOverlay::applyTo (KX_ModifierKeyHandler& keys, const juce::Array<KX_Slider*>& sliders) const
{
    for (const auto& row : rows)
    {
        for (const auto& slot : row.slots)
        {
            // Looks the owning row up again by key. When no row is found, the binding counts as
            // enabled.
            const auto* owner = rowOf (slot.key);
            const bool on = owner == nullptr || owner->enabled;
            // The first binding with this id, hold keys before toggle keys before step keys.
            const auto bind = [&] (auto& bindings)
            {
                for (auto& b : bindings)
                    if (b.id == slot.key)
                    {
                        b.keyCode = slot.code;
                        b.enabled = on;
                        return true;
                    }
                return false;
            };
            // Short-circuiting stops at the first list with a matching id. A slot whose key is in
            // no list changes nothing.
            bind (keys.holdKeys) || bind (keys.toggleKeys) || bind (keys.stepKeys);
        }
    }

    keys.shortcutsEnabled = enabled;
    // The one Mouse Focus switch drives both mouse-over requirements.
    keys.keysNeedMouseOver = mouseFocus;
    keys.visualizeFocus = visualizeFocus;
    keys.focusNeedsMouseOver = mouseFocus;

    // Shift held for the focus shortcut must not also make wheel steps finer.
    const auto* focusRow = rowOf ("focus_lf");
    // Shift is reserved only while the focus_lf row is enabled and its slot holds the Shift code.
    // Every sub-slider of every non-null slider then receives the same flag.
    const bool shiftReserved =
        focusRow != nullptr && focusRow->enabled && codeOf ("focus_lf") == KX_ModifierKeyHandler::shiftCode;
    for (auto* slider : sliders)
        if (slider != nullptr)
            for (const auto& sub : slider->getSliders())
                if (sub.slider != nullptr)
                    sub.slider->shiftReserved = shiftReserved;
}

juce::Rectangle<int> KX_ShortcutOverlay::getPreferredBounds (float s) const
{
    // With 5 rows at s = 1 the content is 280 × 320, since 30·5 + 170 = 320. At s = 1.5 it is 420
    // × 480.
    return {0, 0, (int) (280.0f * s), (int) ((30.0f * (float) rows.size() + 170.0f) * s)};
}

void KX_ShortcutOverlay::toggleSwitch (bool& flag, const char* key)
{
    // Only this switch's key is written. The global switches are stored here and nowhere else.
    flag = ! flag;
    const auto saved = store (key, flag ? "1" : "0");
    if (onChange)
        onChange();
    repaint();
    tellIfNotSaved (saved);
}

void KX_ShortcutOverlay::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The order of tests is global switches, then row check boxes, then slots. All bounds come
    // from the last paint, so before any paint a click falls through and just ends the capture.
    if (enableBounds.contains (p))
        return toggleSwitch (enabled, "enabled");
    if (showFocusBounds.contains (p))
        return toggleSwitch (visualizeFocus, "visualize_focus");
    if (mouseFocusBounds.contains (p))
        return toggleSwitch (mouseFocus, "mouse_focus");

    for (const auto& [index, area] : rowEnableBounds)
    {
        // The index is checked again because rows may have changed since the bounds were painted.
        if (! area.contains (p) || ! juce::isPositiveAndBelow (index, (int) rows.size()))
            continue;
        auto& row = rows[(size_t) index];
        row.enabled = ! row.enabled;
        const auto saved =
            row.enabledKey.isNotEmpty() ? store (row.enabledKey, row.enabled ? "1" : "0") : juce::Result::ok();
        if (onChange)
            onChange();
        repaint();
        tellIfNotSaved (saved);
        return;
    }

    for (const auto& [slotIndex, area] : slotBounds)
    {
        if (! area.contains (p))
            continue;
        const auto [row, slot] = slotIndex;
        if (e.mods.isRightButtonDown())
        {
            // Closing any open menu first lets a second right click replace it.
            juce::PopupMenu::dismissAllActiveMenus();
            const auto defaultCode = rows[(size_t) row].slots[(size_t) slot].defaultCode;
            juce::PopupMenu menu;
            menu.addItem (1, "Reset to Default (" + KX_ModifierKeyHandler::keyCodeToDisplayString (defaultCode) + ")");
            menu.addItem (2, "Clear");
            menuLookAndFeel.setScale (scale);
            menu.setLookAndFeel (&menuLookAndFeel);
            // A running capture is ended before the menu opens.
            endCapture();
            repaint();
            // The slot's local area is moved to screen coordinates for the menu target.
            const auto target = area + getScreenPosition();
            showMenu (menu, juce::PopupMenu::Options().withTargetScreenArea (target),
                      [safe = juce::WeakReference<KX_ShortcutOverlay> (this), row = row, slot = slot] (int result)
                      {
                          auto* self = safe.get();
                          if (self == nullptr || result == 0 ||
                              ! juce::isPositiveAndBelow (row, (int) self->rows.size()))
                              return;
                          auto& s = self->rows[(size_t) row].slots[(size_t) slot];
                          // Item 1 restores the default code and item 2 clears the slot.
                          s.code = result == 1 ? s.defaultCode : 0;
                          const auto saved = self->saveAll();
                          if (self->onChange)
                              self->onChange();
                          self->repaint();
                          self->tellIfNotSaved (saved);
                      });
        }
        else
        {
            selectedRow = row;
            selectedSlot = slot;
            grabKeyboardFocus();
            // Focus routes the next key to keyPressed. The 33 ms timer polls for Shift or Alt
            // pressed alone.
            startTimer (33);
            repaint();
        }
        return;
    }

    // A click on empty space cancels any capture.
    endCapture();
    repaint();
}

bool KX_ShortcutOverlay::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Outside a capture, keys are not consumed and pass on to other listeners.
    if (! juce::isPositiveAndBelow (selectedRow, (int) rows.size()) ||
        ! juce::isPositiveAndBelow (selectedSlot, (int) rows[(size_t) selectedRow].slots.size()))
        return false;

    // Escape cancels whatever modifier is held with it, before Ctrl would swallow it.
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        endCapture();
        repaint();
        return true;
    }
    // Delete and Backspace clear the slot, and the clear is saved like any assignment.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        assignKey (0);
        return true;
    }
    // Ctrl combinations, Tab and Return are swallowed while the capture stays open.
    if (key.getModifiers().isCtrlDown() || code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey)
        return true;
    // Any other key is stored by key code alone. Shift or Alt held with it are dropped.
    assignKey (code);
    return true;
}

void KX_ShortcutOverlay::timerCallback()
{
    // If the capture ended elsewhere, the timer stops itself.
    if (selectedRow < 0)
    {
        stopTimer();
        return;
    }
    const auto mods = currentModifiers();
    // Shift alone assigns the Shift code and Alt alone the Alt code. Shift and Alt held together
    // assign neither.
    if (mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
        assignKey (KX_ModifierKeyHandler::shiftCode);
    else if (! mods.isShiftDown() && mods.isAltDown() && ! mods.isCtrlDown())
        assignKey (KX_ModifierKeyHandler::altCode);
}

void KX_ShortcutOverlay::paint (juce::Graphics& g)
{
    // Without a theme look-and-feel nothing is drawn and the hit maps keep their previous
    // contents.
    if (themeLookAndFeel == nullptr)
        return;
    const auto background = themeLookAndFeel->menuBackground;
    const auto accent = themeLookAndFeel->accentColour;
    const auto highlight = themeLookAndFeel->highlightColour;
    const float S = scale;
    // S places and sizes geometry at the dialog scale. F, the look-and-feel's effective scale
    // times the host scale, sizes fonts, padding and line widths.
    const float F = themeLookAndFeel->getEffectiveScale() * themeLookAndFeel->hostScale;
    const auto sN = [S] (float v) { return (int) (v * S); };
    const auto fN = [F] (float v) { return (int) (v * F); };

    g.fillAll (background);
    const int pad = fN (14.0f);
    const int x0 = pad, y0 = pad;
    const int W = juce::jmax (0, getWidth() - 2 * pad);
    const int H = juce::jmax (0, getHeight() - 2 * pad);
    // advance never moves y past the content bottom. With 10 pixels left, advance(30) moves 10,
    // and later parts get zero height.
    int remaining = H;
    int y = y0;
    const auto advance = [&] (int by)
    {
        const int step = juce::jmin (by, remaining);
        y += step;
        remaining -= step;
        return step;
    };

    // The switch strip.
    const int h = juce::jmin (fN (30.0f), remaining);
    g.setFont (juce::Font (14.0f * F));
    struct Switch
    {
        juce::Rectangle<int>& bounds;
        bool on;
        const char* label;
        float labelWidth;
    };
    const Switch switches[] = {{enableBounds, enabled, "Enable", 80.0f},
                               {showFocusBounds, visualizeFocus, "Show Focus", 120.0f},
                               {mouseFocusBounds, mouseFocus, "Mouse Focus", 120.0f}};
    for (int i = 0; i < 3; ++i)
    {
        const auto& sw = switches[i];
        // The strip has three equal columns: 252 pixels of width gives 84 each. The bounds are
        // written through the reference into the members mouseDown tests.
        sw.bounds = {x0 + i * (W / 3), y, W / 3, h};
        // The box is pad square and centred vertically in its column.
        const juce::Rectangle<int> box (sw.bounds.getX(), sw.bounds.getY() + (sw.bounds.getHeight() - pad) / 2, pad,
                                        pad);
        drawSwitchBox (g, box, sw.on, accent, S, F);
        g.setColour (sw.on ? KX::TEXT_LABEL : KX::WHITE_DARK);
        g.drawText (sw.label, sw.bounds.getX() + pad + sN (6.0f), box.getY(), juce::jmax (0, sN (sw.labelWidth)), pad,
                    juce::Justification::centredLeft, true);
    }
    advance (h);
    advance (sN (8.0f));
    g.setColour (KX::FFT_LINES);
    g.drawHorizontalLine (y, (float) x0, (float) (x0 + W));
    advance (sN (4.0f));
    // The maps are cleared and refilled below, so mouseDown hit-tests exactly what was last drawn.
    slotBounds.clear();
    rowEnableBounds.clear();

    // The rows.
    const int indent = pad + sN (6.0f);
    const int bw = juce::jmin (indent, W);
    const int lw = juce::jmin ((int) ((float) W * 0.55f), W - bw);
    const int sx = x0 + lw;
    // The label column takes 55% of W and the check box column takes bw on the right; slots fill
    // the middle. With W = 252 and S = F = 1, bw = 20, lw = 138 and sw = 94.
    const int sw = W - bw - lw;
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto& row = rows[(size_t) i];
        const int rh = juce::jmin (fN (30.0f), remaining);
        const juce::Rectangle<int> r (x0, y, W, rh);
        // Even rows get a lighter stripe.
        if (i % 2 == 0)
        {
            g.setColour (KX::BG.brighter (0.05f));
            g.fillRect (r);
        }
        // The capture highlight needs a valid slot index as well as the row.
        const bool capturingHere = i == selectedRow && juce::isPositiveAndBelow (selectedSlot, (int) row.slots.size());
        if (capturingHere)
        {
            g.setColour (highlight.withAlpha (0.15f));
            g.fillRect (r);
        }

        drawSwitchBox (g, {x0 + W - bw + sN (2.0f), y + rh / 2 - pad / 2, pad, pad}, row.enabled, accent, S, F);
        // The whole right column of the row, at full row height, toggles the row.
        rowEnableBounds[i] = {x0 + W - bw, y, bw, rh};

        g.setColour (row.enabled ? KX::TEXT_LABEL : KX::WHITE_DARK);
        g.drawText (row.label, x0 + sN (6.0f), y, juce::jmax (0, lw - 2 * sN (6.0f)), juce::jmax (0, rh),
                    juce::Justification::centredLeft, true);

        const int n = (int) row.slots.size();
        const int slotW = fN (36.0f), gap = fN (4.0f);
        const int total = n * slotW + (n - 1) * gap;
        // Slots are centred in the middle column: two slots give 36·2 + 4 = 76, so x = sx + (94 −
        // 76) / 2 = sx + 9.
        int x = sx + (sw - total) / 2;
        for (int j = 0; j < n; ++j, x += slotW + gap)
        {
            const auto& slot = row.slots[(size_t) j];
            // Slot height comes from fN(30) rather than rh, so a row clamped by the remaining
            // space does not shrink its slots.
            const juce::Rectangle<int> sr (x, y + sN (2.0f), slotW, fN (30.0f) - sN (4.0f));
            slotBounds[{i, j}] = sr;
            juce::String text;
            // The captured slot shows "...", an empty slot shows "-", and any other slot shows its
            // key name, greyed when the row is off.
            if (capturingHere && j == selectedSlot)
            {
                g.setColour (highlight);
                text = "...";
            }
            else if (slot.code <= 0)
            {
                g.setColour (KX::WHITE_DARK);
                text = "-";
            }
            else
            {
                g.setColour (row.enabled ? accent : KX::WHITE_DARK);
                text = KX_ModifierKeyHandler::keyCodeToDisplayString (slot.code);
            }
            g.drawRoundedRectangle (sr.toFloat(), 3.0f * F, 1.5f * F);
            g.drawText (text, sr, juce::Justification::centred, true);
        }
        advance (rh);
    }

    advance (sN (8.0f));
    g.setColour (KX::WHITE_DARK);
    g.setFont (juce::Font (12.0f * F));
    const int hintHeight = juce::jmin (sN (14.0f), remaining);
    g.drawText ("Click to assign. Right-click to reset/clear.", x0, y, W, hintHeight, juce::Justification::centred,
                true);
    advance (hintHeight);
    advance (sN (8.0f));
    g.setColour (KX::FFT_LINES);
    g.drawHorizontalLine (y, (float) x0, (float) (x0 + W));
    advance (sN (6.0f));

    juce::AttributedString paragraph;
    paragraph.setWordWrap (juce::AttributedString::byWord);
    paragraph.append ("Shortcuts work great in combination with mouse adjustments. With both hands on the keyboard, "
                      "you can quickly tune parameters without reaching for the mouse. Enable \"Show Focus\" to see "
                      "when shortcuts are active.",
                      juce::Font (12.0f * F), KX::WHITE_DARK);
    // The note wraps to W minus an 8·S margin on each side and is drawn into whatever height
    // remains.
    const int textWidth = juce::jmax (0, W - 2 * sN (8.0f));
    juce::TextLayout layout;
    layout.createLayout (paragraph, (float) textWidth);
    layout.draw (g, juce::Rectangle<int> (x0 + sN (8.0f), y, textWidth, remaining).toFloat());
}
