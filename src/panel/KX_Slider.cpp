/*
 * Builds one panel control out of several sub-sliders, each owning a BetterSlider and its own
 * KX_LookAndFeel, allocated in addSlider and deleted by the destructor. addSlider makes the new
 * entry current, and the setters called after it (asset, rotary range, padding, label bounds)
 * configure only that entry. setAsset names the control, merges the asset bounds and places every
 * sub-slider. setParamManager runs after the sub-sliders exist: it binds each of them to the same
 * parameter and, when a value box was added, hooks mouse and label listeners. Those listeners let
 * the value box appear on hover or on a flash and fade out after a wait, unless a text edit is
 * still open.
 */
#include "panel/KX_Slider.h"

#include "params/ParamManager.h"
#include "params/UberParamManager.h"

namespace
{
// Value boxes fade out at 20 ticks per second over 300 ms, after a 300 ms wait when the mouse
// leaves or an edit ends.
constexpr int fadeTickRateHz = 20;
constexpr float fadeOutMs = 300.0f;
constexpr float fadeOutWaitMs = 300.0f;
constexpr int textBoxWidth = 54;
constexpr int textBoxHeight = 18;

/** The longest common prefix, without trailing white space and then trailing underscores. */
juce::String commonStem (const juce::String& a, const juce::String& b)
{
    // For example, "knob_tilt_a" and "knob_tilt_b" share "knob_tilt_": nothing is trimmed as white
    // space, then the underscore goes, giving "knob_tilt"; names with no common start give an
    // empty stem.
    int n = 0;
    while (n < a.length() && n < b.length() && a[n] == b[n])
        ++n;
    auto stem = a.substring (0, n).trimEnd();
    while (stem.endsWithChar ('_'))
        stem = stem.dropLastCharacters (1);
    return stem;
}
} // namespace

KX_Slider::KX_Slider()
{
    fade.stop();
}

KX_Slider::~KX_Slider()
{
    // Both timers stop first, so no flash step or fade tick touches the sub-sliders while they are
    // being torn down.
    flashDelay.stopTimer();
    fade.stopTimedFade();
    if (asset != nullptr)
        asset->removeListener (this);
    // Every slider lets go of its look-and-feel and of the recreated-text-box callback, which
    // captures this, before any object is deleted, so none is left pointing at a freed
    // look-and-feel.
    for (auto& d : sliders)
    {
        d.slider->onTextBoxRecreated = nullptr;
        d.slider->setLookAndFeel (nullptr);
    }
    for (auto& d : sliders)
    {
        // Raw pointers created in addSlider and owned only by this vector.
        delete d.lookAndFeel;
        delete d.slider;
    }
}

KX_Slider::data* KX_Slider::current()
{
    // currentIndex rises by one per addSlider from -1, so this is the newest sub-slider, or null
    // before any has been added.
    return juce::isPositiveAndBelow (currentIndex, (int) sliders.size()) ? &sliders[(size_t) currentIndex] : nullptr;
}

void KX_Slider::addSlider (Type t)
{
    ++currentIndex;
    auto* slider = new BetterSlider ({});
    auto* look = new KX_LookAndFeel();
    sliders.push_back ({slider, look, t, {}});
    // The look-and-feel is set last, at the end of the method, after the per-type colours are in
    // place.
    slider->setBufferedToImage (false);

    switch (t)
    {
    case rotary:
    case bar:
        // Only the bar turns off snapping, so a click on a bar drags from the current value
        // instead of jumping to the click position.
        if (t == rotary)
            slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        else
        {
            slider->setSliderStyle (juce::Slider::LinearBarVertical);
            slider->setSliderSnapsToMousePosition (false);
        }
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, textBoxWidth, textBoxHeight);
        look->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        break;
    case barWithText:
        slider->setSliderStyle (juce::Slider::LinearBarVertical);
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
        // setLabelVisible only touches value-box entries, so here it shows any value boxes already
        // added and cancels their fade.
        setLabelVisible (true, true);
        break;
    case valueBox:
        // This flag makes setParamManager attach the mouse and label listeners, and lets
        // flashLabel act.
        hasValueBox = true;
        slider->setSliderStyle (juce::Slider::LinearBarVertical);
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
        look->setColour (juce::Label::backgroundColourId, juce::Colour (0xff1f1f1f));
        look->setColour (juce::Label::outlineColourId, juce::Colour (0xff111111));
        // The fade sets the alpha of every value box; when it finishes, onFadeComplete hides them
        // and makes them non-editable.
        fade.onValue = [this] (float v) { forEachValueBox ([v] (BetterSlider& s) { s.setAlpha (v); }); };
        fade.onFinished = [this] { onFadeComplete(); };
        // A value box starts hidden, with alpha 0 and not editable, until the mouse enters or a
        // flash shows it.
        setLabelVisible (false, false);
        break;
    default:
        break;
    }
    slider->setLookAndFeel (look);
}

void KX_Slider::setAsset (std::shared_ptr<KX_Asset> newAsset)
{
    // Only the newest asset is listened to; the previous one is unregistered here.
    if (asset != nullptr)
        asset->removeListener (this);
    asset = newAsset;
    if (asset != nullptr)
        asset->addListener (this);

    if (auto* d = current())
        d->lookAndFeel->setAsset (newAsset, 0);

    if (asset != nullptr)
    {
        // The first asset names the control, and each later one shrinks the name to the shared
        // stem; an empty stem keeps the old name.
        if (name.isEmpty())
            name = asset->getName();
        else if (const auto stem = commonStem (name, asset->getName()); stem.isNotEmpty())
            name = stem;
    }
    fade.setName (name.toStdString());
    calculateCombinedBounds();
    updateBounds();
}

void KX_Slider::setRotaryParameters (float startDegrees, float endDegrees, bool stopAtEnd)
{
    if (auto* d = current())
        d->lookAndFeel->setRotaryParameters (startDegrees, endDegrees, stopAtEnd);
}

void KX_Slider::setPadding (float left, float right, float top, float bottom)
{
    if (auto* d = current())
        d->lookAndFeel->setPadding (left, right, top, bottom);
}

void KX_Slider::setMinMaxVal (float min, float max)
{
    if (auto* d = current())
        d->lookAndFeel->setMinMaxVal (min, max);
}

void KX_Slider::setLinearDirection (KX_LookAndFeel::linearDirection dir)
{
    if (auto* d = current())
        d->lookAndFeel->setLinearDirection (dir);
}

void KX_Slider::setLabelBounds (juce::Rectangle<float> r)
{
    // coreBounds becomes the reference rectangle that setLabelBoundsOffset measures from.
    coreBounds = r;
    if (auto* d = current())
        d->bounds = r;
}

void KX_Slider::setLabelBoundsOffset (float dx, float dy, float w, float h)
{
    // The label is centred under the core bounds: core (100,50,40,40) with w=30, h=10, dx=0, dy=4
    // gives x=100+20-15=105 and y=50+40+4=94.
    if (auto* d = current())
        d->bounds = {coreBounds.getX() + coreBounds.getWidth() / 2.0f - w / 2.0f + dx,
                     coreBounds.getY() + coreBounds.getHeight() + dy, w, h};
}

void KX_Slider::setParamManager (UberParamManager* manager, int index)
{
    paramIndex = index;
    if (index < 0 || manager == nullptr)
    {
        // An unbound control is hidden rather than left on a placeholder parameter.
        setVisible (false);
        return;
    }
    setVisible (true);

    auto* p = manager->getParamManager()[index];
    // The name falls back to the parameter's internal name only when no asset has named the
    // control.
    if (name.isEmpty())
        name = "slider_" + p->getInternalName();
    fade.setName (name.toStdString());

    int n = 1;
    for (auto& d : sliders)
    {
        d.slider->setParameterInfo (p, index);
        // Several sub-sliders get "#1", "#2" and so on after the shared name, so each component
        // name is distinct.
        d.slider->setName (sliders.size() > 1 ? name + "#" + juce::String (n) : name);
        ++n;
        if (hasValueBox)
        {
            // With children included, hovering the text box child also counts as being over the
            // control.
            d.slider->addMouseListener (this, true);
            attachToTextBox (*d.slider);
            // The framework can replace a slider's text box, and the new label needs the listener
            // again.
            d.slider->onTextBoxRecreated = [this, slider = d.slider] { textBoxRecreated (*slider); };
        }
    }
}

void KX_Slider::attachToTextBox (BetterSlider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->addListener (this);
}

void KX_Slider::textBoxRecreated (BetterSlider& slider)
{
    attachToTextBox (slider);
    // Any sub-slider's label that is still open keeps the edit alive.
    bool stillEditing = false;
    for (int i = 0; i < (int) sliders.size(); ++i)
        if (auto* label = findTextBoxLabel (i); label != nullptr && label->isBeingEdited())
            stillEditing = true;
    // editorHidden will not arrive from a label that has been replaced, so the edit is ended here
    // and the fade starts as editorHidden would.
    if (editing && ! stillEditing)
    {
        editing = false;
        if (! mouseOver)
            startFadeOut (fadeOutWaitMs);
    }
}

void KX_Slider::setScale (float newScale)
{
    scale = newScale;
    // Re-layout waits until an asset or setLabelBounds has given non-empty core bounds.
    if (coreBounds.getWidth() > 0.0f && coreBounds.getHeight() > 0.0f)
        updateBounds();
}

void KX_Slider::calculateCombinedBounds()
{
    juce::Rectangle<float> combined;
    for (auto& d : sliders)
    {
        // Only asset-drawn rotary and bar sub-sliders with non-empty bounds count.
        if ((d.type != rotary && d.type != bar) || ! d.lookAndFeel->hasAsset())
            continue;
        const auto r = d.lookAndFeel->getAsset()->getCoreBounds();
        if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
            continue;
        // For example, (0,0,10,10) and (5,5,10,10) unite to (0,0,15,15); with no match, coreBounds
        // keeps its earlier value.
        combined = combined.isEmpty() ? r : combined.getUnion (r);
    }
    if (! combined.isEmpty())
        coreBounds = combined;
}

void KX_Slider::updateBounds()
{
    for (auto& d : sliders)
    {
        // The look-and-feel always receives a positive scale, because the unset -1 and 0 both
        // become 1.
        d.lookAndFeel->setScale (scale > 0.0f ? scale : 1.0f);
        if (auto* a = d.lookAndFeel->getAsset())
            d.slider->setBounds (toPixelBounds (a->getCoreBounds(), a->getScale()));
        else if (d.bounds.getWidth() > 0.0f && d.bounds.getHeight() > 0.0f)
            d.slider->setBounds (toPixelBounds (d.bounds, scale));
    }
}

void KX_Slider::setVisible (bool shouldBeVisible)
{
    for (auto& d : sliders)
        d.slider->setVisible (shouldBeVisible);
}

bool KX_Slider::isVisible() const
{
    for (auto& d : sliders)
        if (d.slider->isVisible())
            return true;
    return false;
}

void KX_Slider::setBypass (bool bypassed, int ms)
{
    for (auto& d : sliders)
        if (auto* a = d.lookAndFeel->getAsset())
            a->setBypass (bypassed, ms);
}

void KX_Slider::forEachValueBox (const std::function<void (BetterSlider&)>& f)
{
    for (auto& d : sliders)
        if (d.type == valueBox)
            f (*d.slider);
}

void KX_Slider::setValueBoxesEditable (bool editable)
{
    forEachValueBox ([editable] (BetterSlider& s) { s.setTextBoxIsEditable (editable); });
}

void KX_Slider::setLabelVisible (bool visible, bool editable)
{
    if (visible)
        fade.stopTimedFade();
    forEachValueBox (
        [visible, editable] (BetterSlider& s)
        {
            s.setAlpha (visible ? 1.0f : 0.0f);
            // A visible box is always editable; a hidden one is editable only on request.
            s.setTextBoxIsEditable (visible || editable);
        });
}

void KX_Slider::startFadeOut (float waitMs)
{
    // Alpha fades from 1 to 0 over 300 ms, after waitMs, at 20 ticks per second.
    fade.startTimedFade (1.0f, 0.0f, fadeOutMs, waitMs, fadeTickRateHz);
}

void KX_Slider::flashLabel (int ms)
{
    if (! hasValueBox)
        return;
    setLabelVisible (true, false);
    // Each flash takes a new number, so a step left over from an earlier flash does nothing.
    const int flash = ++flashCounter;
    // The delay is a member: it dies with the control, so a late step never runs on a dead one.
    flashDelay.action = [this, flash]
    {
        // While the mouse is over the control the box stays shown; mouseExit starts the fade
        // later.
        if (flash == flashCounter && ! mouseOver)
            startFadeOut (0.0f);
    };
    flashDelay.startTimer (ms);
}

void KX_Slider::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    setLabelVisible (true, true);
    fade.stopTimedFade();
}

void KX_Slider::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    // An open edit keeps the box; editorHidden starts the fade when the edit ends.
    if (! editing)
        startFadeOut (fadeOutWaitMs);
}

void KX_Slider::mouseDown (const juce::MouseEvent& e)
{
    // The Alt-click that resets the value must not also open the text editor.
    if (e.mods.isAltDown())
        setValueBoxesEditable (false);
    if (onMouseDownHook)
        onMouseDownHook (e.mods);
}

void KX_Slider::mouseUp (const juce::MouseEvent&)
{
    // Editing turns back on here after an Alt-click turned it off in mouseDown.
    setValueBoxesEditable (true);
    if (onMouseUpHook)
        onMouseUpHook();
}

void KX_Slider::editorShown (juce::Label*, juce::TextEditor&)
{
    editing = true;
}

void KX_Slider::editorHidden (juce::Label*, juce::TextEditor&)
{
    editing = false;
    if (! mouseOver)
        startFadeOut (fadeOutWaitMs);
}

void KX_Slider::assetNeedsRepaint (KX_Asset*)
{
    for (auto& d : sliders)
        d.slider->repaint();
}

void KX_Slider::setValue (float v, juce::NotificationType n)
{
    for (auto& d : sliders)
        if (d.slider->getParameter() != nullptr)
            d.slider->setValue (d.slider->snapValue (v, juce::Slider::notDragging), n);
}

double KX_Slider::getValue() const
{
    // The first sub-slider stands for the control; with none, 0.
    return sliders.empty() ? 0.0 : sliders.front().slider->getValue();
}

void KX_Slider::updateTheme()
{
    for (auto& d : sliders)
        if (auto* a = d.lookAndFeel->getAsset())
            a->updateTheme();
}

void KX_Slider::refreshParamRange()
{
    for (auto& d : sliders)
    {
        // Each sub-slider is bound again to its own parameter and index, then its text and drawing
        // are refreshed, so it reflects the parameter as it is now.
        d.slider->setParameterInfo (d.slider->getParameter(), d.slider->getParameterIndex());
        d.slider->updateText();
        d.slider->repaint();
    }
}

juce::Label* KX_Slider::findTextBoxLabel (int i) const
{
    if (! juce::isPositiveAndBelow (i, (int) sliders.size()))
        return nullptr;
    // The first Label child is taken as the text box; the result is null for an index out of range
    // or a slider with no label child.
    for (auto* child : sliders[(size_t) i].slider->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
