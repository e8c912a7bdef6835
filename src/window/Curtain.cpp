#include "window/Curtain.h"

Curtain::Curtain()
{
    setPaintingIsUnclipped (true);
    setAlwaysOnTop (true);
    // It hides the first drawing, not the controls: a click or hover that comes before the
    // fourth tick (a loaded machine, a busy host) goes to the control under it, not lost here.
    setInterceptsMouseClicks (false, false);
}

void Curtain::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds());
}
