/*
 * Turns the text field into a juce::AttributedString line by line. A "### " prefix drops the
 * marker and sets the heading font, and every other line is split at paired "**" markers into
 * regular and bold runs. paint lays that string out at the component's width and draws it over its
 * bounds.
 */
#include "settings/KX_InstructionsText.h"

namespace
{
const juce::String boldMarker ("**");
const juce::String headingMarker ("### ");
} // namespace

juce::AttributedString KX_InstructionsText::createAttributedString() const
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setJustification (juce::Justification::topLeft);

    juce::StringArray lines;
    lines.addLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        // A heading line is appended whole in the heading font, so any "**" inside it stays as
        // written.
        if (line.startsWith (headingMarker))
            s.append (line.substring (headingMarker.length()), headingFont, colour);
        else
        {
            int pos = 0;
            while (pos < line.length())
            {
                const int open = line.indexOf (pos, boldMarker);
                if (open < 0)
                {
                    s.append (line.substring (pos), regularFont, colour);
                    break;
                }
                if (open > pos)
                    s.append (line.substring (pos, open), regularFont, colour);
                // The search for the closing marker starts after the opening one, so "****" gives
                // an empty bold run and continues at index 4.
                const int close = line.indexOf (open + boldMarker.length(), boldMarker);
                if (close < 0)
                {
                    // An opening marker with no partner goes out in the regular font together with
                    // the rest of the line, marker included.
                    s.append (line.substring (open), regularFont, colour);
                    break;
                }
                s.append (line.substring (open + boldMarker.length(), close), boldFont, colour);
                pos = close + boldMarker.length();
            }
        }
        // Newlines go only between lines, so the last line ends without one.
        if (i < lines.size() - 1)
            s.append ("\n", regularFont, colour);
    }

    return s;
}

void KX_InstructionsText::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;
    juce::TextLayout layout;
    layout.createLayout (createAttributedString(), (float) getWidth());
    layout.draw (g, getLocalBounds().toFloat());
}
