#pragma once

#include <juce_graphics/juce_graphics.h>

/** The process-wide store of the embedded Open Sans typefaces, so the editor's text never depends on
    the fonts installed on the user's system. Created on the first font request; deleted when the
    last processor of the process goes (it registers that with the processors' last-instance
    clean-up), and created again by a later request. Message thread. */
class FontManager
{
public:
    ~FontManager();

    JUCE_DECLARE_SINGLETON (FontManager, false)

    using TypefacePtr = juce::ReferenceCountedObjectPtr<juce::Typeface>;

    TypefacePtr getLightTypeFace (bool italic) const { return italic ? lightItalic : light; }
    TypefacePtr getRegularTypeFace (bool italic) const { return italic ? regularItalic : regular; }
    TypefacePtr getSemiBoldTypeFace (bool italic) const { return italic ? semiBoldItalic : semiBold; }
    TypefacePtr getBoldTypeFace (bool italic) const { return italic ? boldItalic : bold; }
    TypefacePtr getExtraBoldTypeFace (bool italic) const { return italic ? extraBoldItalic : extraBold; }

    /** Fonts of the store's typefaces at the given height, creating the store when needed. */
    static juce::Font getLightFont (float height, bool italic = false);
    static juce::Font getRegularFont (float height, bool italic = false);
    static juce::Font getSemiBoldFont (float height, bool italic = false);
    static juce::Font getBoldFont (float height, bool italic = false);
    static juce::Font getExtraBoldFont (float height, bool italic = false);

    /** A font of the embedded icon typeface at the given height. */
    static juce::Font getIconFont (float height);

private:
    // Only the singleton holder creates the store.
    FontManager();

    TypefacePtr light, lightItalic, regular, regularItalic, semiBold, semiBoldItalic, bold, boldItalic, extraBold,
        extraBoldItalic;

    JUCE_DECLARE_NON_COPYABLE (FontManager)
};
