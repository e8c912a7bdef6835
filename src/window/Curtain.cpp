#include "window/Curtain.h"

Curtain::Curtain()
{
    setPaintingIsUnclipped (true);
    setAlwaysOnTop (true);
}

void Curtain::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds());
}
