/*
 * Checks the generated BinaryData tables against the files they were built from and against what
 * the editor expects of them. A local table, filled by the ENTRY macro, pairs each symbol with its
 * original filename, source folder, data pointer and size. The first test walks that table in the
 * generated order, comparing names, bytes, sizes, the trailing zero and lookup by name. lookupHash
 * computes a 31-multiplier string hash, used to build a different name with an entry's hash so
 * that a miss shows lookups compare whole names. The remaining tests parse the help files for
 * their topics and load each SVG as a drawable, checking its size, its drawn bounds and which
 * theme colours its text holds or lacks.
 */
#include "BinaryData.h"
#include "editor/KX_Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
// One expected resource: the BinaryData symbol as text, the file name on disk, the folder holding
// it, and the generated data and size that the symbol names.
struct TableEntry
{
    const char* symbol;
    const char* fileName;
    const char* dir;
    const char* data;
    int size;
};

// The source folders, as the build passes them.
const char* const res = ORVEL_RESOURCES_DIR;
const char* const svg = ORVEL_ARTWORK_SVG_DIR;
const char* const png = ORVEL_ARTWORK_PNG_DIR;
const char* const fonts = ORVEL_FONTS_DIR;

// Stringises the symbol for the name and pastes Size onto it for the size constant, so a symbol
// missing from BinaryData fails to compile rather than at run time.
#define ENTRY(symbol, file, dir)                                                                                       \
    {                                                                                                                  \
#symbol, file, dir, BinaryData::symbol, BinaryData::symbol##Size                                               \
    }

// Order matters: entry i is compared with namedResourceList[i] and originalFilenames[i], so this
// list must follow the generated order, not just hold the same names.
const TableEntry table[] = {
    ENTRY (help_xml, "help.xml", res),
    ENTRY (help_json, "help.json", res),
    ENTRY (presets_xml, "presets.xml", res),
    ENTRY (layer_1_bg_svg, "layer_1_bg.svg", svg),
    ENTRY (ch_link_text_svg, "ch_link_text.svg", svg),
    ENTRY (ch_weight_text_svg, "ch_weight_text.svg", svg),
    ENTRY (button_lr_bg_0_svg, "button_lr_bg_0.svg", svg),
    ENTRY (button_lr_off_2_svg, "button_lr_off_2.svg", svg),
    ENTRY (button_lr_on_3_svg, "button_lr_on_3.svg", svg),
    ENTRY (button_lr_out_1_svg, "button_lr_out_1.svg", svg),
    ENTRY (button_ms_bg_0_svg, "button_ms_bg_0.svg", svg),
    ENTRY (button_ms_m_on_3_svg, "button_ms_m_on_3.svg", svg),
    ENTRY (button_ms_off_2_svg, "button_ms_off_2.svg", svg),
    ENTRY (button_ms_on_3_svg, "button_ms_on_3.svg", svg),
    ENTRY (button_ms_out_1_svg, "button_ms_out_1.svg", svg),
    ENTRY (button_ms_s_on_3_svg, "button_ms_s_on_3.svg", svg),
    ENTRY (button_rect_big_bg_0_svg, "button_rect_big_bg_0.svg", svg),
    ENTRY (button_rect_big_off_2_svg, "button_rect_big_off_2.svg", svg),
    ENTRY (button_rect_big_on_3_svg, "button_rect_big_on_3.svg", svg),
    ENTRY (button_rect_big_out_1_svg, "button_rect_big_out_1.svg", svg),
    ENTRY (button_rect_med_bg_0_svg, "button_rect_med_bg_0.svg", svg),
    ENTRY (button_rect_med_off_2_svg, "button_rect_med_off_2.svg", svg),
    ENTRY (button_rect_med_on_3_svg, "button_rect_med_on_3.svg", svg),
    ENTRY (button_rect_med_out_1_svg, "button_rect_med_out_1.svg", svg),
    ENTRY (button_round_med_bg_0_svg, "button_round_med_bg_0.svg", svg),
    ENTRY (button_round_med_off_2_svg, "button_round_med_off_2.svg", svg),
    ENTRY (button_round_med_on_3_svg, "button_round_med_on_3.svg", svg),
    ENTRY (button_round_med_out_1_svg, "button_round_med_out_1.svg", svg),
    ENTRY (button_round_small_bg_0_svg, "button_round_small_bg_0.svg", svg),
    ENTRY (button_round_small_off_2_svg, "button_round_small_off_2.svg", svg),
    ENTRY (button_round_small_on_3_svg, "button_round_small_on_3.svg", svg),
    ENTRY (button_round_small_out_1_svg, "button_round_small_out_1.svg", svg),
    ENTRY (ch_link_green_svg, "ch_link_green.svg", svg),
    ENTRY (ch_link_red_svg, "ch_link_red.svg", svg),
    ENTRY (ch_weight_blue_svg, "ch_weight_blue.svg", svg),
    ENTRY (ch_weight_purple_svg, "ch_weight_purple.svg", svg),
    ENTRY (delta_toolbar_off_svg, "delta_toolbar_off.svg", svg),
    ENTRY (delta_toolbar_on_svg, "delta_toolbar_on.svg", svg),
    ENTRY (drag_handle_svg, "drag_handle.svg", svg),
    ENTRY (drag_handle_ring_svg, "drag_handle_ring.svg", svg),
    ENTRY (knob_big_0_svg, "knob_big_0.svg", svg),
    ENTRY (knob_big_bg_2_svg, "knob_big_bg_2.svg", svg),
    ENTRY (knob_big_ring_1_svg, "knob_big_ring_1.svg", svg),
    ENTRY (knob_big_top_3_svg, "knob_big_top_3.svg", svg),
    ENTRY (knob_medium_0_svg, "knob_medium_0.svg", svg),
    ENTRY (knob_medium_bg_2_svg, "knob_medium_bg_2.svg", svg),
    ENTRY (knob_medium_ring_1_svg, "knob_medium_ring_1.svg", svg),
    ENTRY (knob_medium_top_3_svg, "knob_medium_top_3.svg", svg),
    ENTRY (knob_small_5_240_0_svg, "knob_small_5_240_0.svg", svg),
    ENTRY (knob_small_7_270_0_svg, "knob_small_7_270_0.svg", svg),
    ENTRY (knob_small_11_270_0_svg, "knob_small_11_270_0.svg", svg),
    ENTRY (knob_small_bg_2_svg, "knob_small_bg_2.svg", svg),
    ENTRY (knob_small_ring_1_svg, "knob_small_ring_1.svg", svg),
    ENTRY (knob_small_top_3_svg, "knob_small_top_3.svg", svg),
    ENTRY (sidechain_toolbar_off_svg, "sidechain_toolbar_off.svg", svg),
    ENTRY (sidechain_toolbar_on_svg, "sidechain_toolbar_on.svg", svg),
    ENTRY (theme_toolbar_off_svg, "theme_toolbar_off.svg", svg),
    ENTRY (theme_toolbar_on_svg, "theme_toolbar_on.svg", svg),
    ENTRY (oversampling_toolbar_off_svg, "oversampling_toolbar_off.svg", svg),
    ENTRY (oversampling_toolbar_on_svg, "oversampling_toolbar_on.svg", svg),
    ENTRY (opensansboldwebfont_ttf, "opensans-bold-webfont.ttf", fonts),
    ENTRY (opensansbolditalicwebfont_ttf, "opensans-bolditalic-webfont.ttf", fonts),
    ENTRY (opensansextraboldwebfont_ttf, "opensans-extrabold-webfont.ttf", fonts),
    ENTRY (opensansextrabolditalicwebfont_ttf, "opensans-extrabolditalic-webfont.ttf", fonts),
    ENTRY (opensansitalicwebfont_ttf, "opensans-italic-webfont.ttf", fonts),
    ENTRY (opensanslightwebfont_ttf, "opensans-light-webfont.ttf", fonts),
    ENTRY (opensanslightitalicwebfont_ttf, "opensans-lightitalic-webfont.ttf", fonts),
    ENTRY (opensansregularwebfont_ttf, "opensans-regular-webfont.ttf", fonts),
    ENTRY (opensanssemiboldwebfont_ttf, "opensans-semibold-webfont.ttf", fonts),
    ENTRY (opensanssemibolditalicwebfont_ttf, "opensans-semibolditalic-webfont.ttf", fonts),
    ENTRY (Knob_Metallic_Highlight_png, "Knob_Metallic_Highlight.png", png),
    ENTRY (Knob_Noise_png, "Knob_Noise.png", png),
    ENTRY (softMask_png, "softMask.png", png),
    ENTRY (defaultHelp_xml, "defaultHelp.xml", res),
    ENTRY (Armadillo_natvis, "Armadillo.natvis", res),
    ENTRY (companylogo_png, "companylogo.png", png),
    ENTRY (kx_logo_svg, "kx_logo.svg", svg),
};

#undef ENTRY

// Adds each character times a power of 31, taking chars as signed before widening, so bytes above
// 127 count as negative values; overflow wraps modulo 2^32.
std::uint32_t lookupHash (const char* name)
{
    std::uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = 31u * hash + (std::uint32_t) (std::int32_t) (signed char) *name;
    return hash;
}
} // namespace

TEST (BinaryData, EveryEntryInTableOrderIsItsFileFollowedByAZero)
{
    // Both counts are pinned, so adding or removing a resource fails here until this table is
    // updated.
    ASSERT_EQ (BinaryData::namedResourceListSize, 77);
    ASSERT_EQ (std::size (table), 77u);

    for (int i = 0; i < 77; ++i)
    {
        const auto& e = table[i];
        SCOPED_TRACE (e.symbol);
        EXPECT_STREQ (BinaryData::namedResourceList[i], e.symbol);
        EXPECT_STREQ (BinaryData::originalFilenames[i], e.fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (e.symbol), e.fileName);

        juce::MemoryBlock file;
        // The file is read from the folder the build passed in; a missing file stops this entry
        // rather than comparing against an empty block.
        ASSERT_TRUE (juce::File (e.dir).getChildFile (e.fileName).loadFileAsData (file));
        // An empty file would make the memcmp below compare nothing and pass.
        ASSERT_GT (file.getSize(), 0u);
        EXPECT_EQ ((size_t) e.size, file.getSize());
        EXPECT_EQ (std::memcmp (e.data, file.getData(), file.getSize()), 0);
        // The byte after the data must be zero so text resources can be read as C strings, as
        // HelpFilesHoldTheirTopics does with help_xml, defaultHelp_xml and Armadillo_natvis
        // without a size.
        EXPECT_EQ (e.data[e.size], 0) << "no zero byte after the data";

        // Starting at -1 shows that a hit writes the size back.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (e.symbol, size), e.data);
        EXPECT_EQ (size, e.size);
    }
}

TEST (BinaryData, NamesOutsideTheTableFindNothing)
{
    // Two characters traded so that the 31-hash stays: a different name with an entry's hash.
    std::string collision = "help_xml";
    // In an 8-character name, index 5 weighs 31^2 = 961 and index 6 weighs 31; adding 1 at 5 and
    // taking 31 from 6 changes the sum by 961 - 31 x 31 = 0.
    collision[5] = (char) (collision[5] + 1);
    collision[6] = (char) (collision[6] - 31);
    // Guards the construction: if the two hashes differed, the miss below would prove nothing
    // about name comparison.
    ASSERT_EQ (lookupHash (collision.c_str()), lookupHash ("help_xml"));

    // Null, an empty name, a file name instead of a symbol, unknown symbols, the collision, a
    // suffixed symbol and a case change must all miss, so matching is exact and case-sensitive.
    const char* const names[] = {nullptr,           "",          "help.json", "defaultHelp_json", "authors_txt",
                                 collision.c_str(), "help_xml_", "HELP_XML"};
    for (const char* name : names)
    {
        SCOPED_TRACE (name == nullptr ? "null" : name);
        // A nonzero start shows that a miss resets the size to 0 rather than leaving it.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
}

TEST (BinaryData, HelpFilesHoldTheirTopics)
{
    int size = 0;
    const auto* json = BinaryData::getNamedResource ("help_json", size);
    ASSERT_NE (json, nullptr);
    // The JSON is read with its size, since fromUTF8 with a length needs no terminator.
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (json, size));
    // Both help files are expected to be empty shells: help.json's help object has no properties
    // and help.xml's root no children; the topics live in defaultHelp_xml.
    ASSERT_TRUE (parsed.getProperty ("help", {}).isObject());
    EXPECT_EQ (parsed["help"].getDynamicObject()->getProperties().size(), 0);

    const auto helpXml = juce::parseXML (juce::String::fromUTF8 (BinaryData::help_xml));
    ASSERT_NE (helpXml, nullptr);
    EXPECT_TRUE (helpXml->hasTagName ("help"));
    EXPECT_EQ (helpXml->getNumChildElements(), 0);

    const auto topics = juce::parseXML (juce::String::fromUTF8 (BinaryData::defaultHelp_xml));
    ASSERT_NE (topics, nullptr);
    EXPECT_TRUE (topics->hasTagName ("helpResources"));
    const std::pair<const char*, const char*> expected[] = {{"abStates", "A/B States"},
                                                            {"help", "Dynamic help mode"},
                                                            {"presetManagement", "Preset management"},
                                                            {"settings", "Settings"},
                                                            {"undoRedo", "Undo/Redo"}};
    // The count must match exactly, so an added or dropped topic fails even when all the listed
    // keys are present.
    ASSERT_EQ (topics->getNumChildElements(), (int) std::size (expected));
    for (const auto& [key, title] : expected)
    {
        const auto* topic = topics->getChildByName (key);
        ASSERT_NE (topic, nullptr) << key;
        EXPECT_EQ (topic->getStringAttribute ("title"), title);
        // Each topic needs body text beyond whitespace, not just a title attribute.
        EXPECT_TRUE (topic->getAllSubText().trim().isNotEmpty()) << key;
    }
    // Two topics are checked for a phrase each, so an emptied or swapped body is caught.
    EXPECT_TRUE (topics->getChildByName ("abStates")->getAllSubText().contains ("A>B"));
    EXPECT_TRUE (topics->getChildByName ("undoRedo")->getAllSubText().contains ("bypass"));

    // The natvis file is only checked to be well-formed XML.
    EXPECT_NE (juce::parseXML (juce::String::fromUTF8 (BinaryData::Armadillo_natvis)), nullptr);
}

namespace
{
// Expectations for one SVG resource: the size its root declares and the colours its text must or
// must not spell.
struct SvgCase
{
    const char* symbol;
    int width, height;
    std::vector<juce::Colour> holds;   // colours the file must draw with
    std::vector<juce::Colour> lacks{}; // colours it must not contain
};

// Matches only the lowercase #rrggbb spelling with alpha dropped: 0xff102030 is sought as
// "#102030", so an uppercase or alpha form in the file does not count.
bool holdsColour (const juce::String& text, juce::Colour c)
{
    return text.contains ("#" + c.toDisplayString (false).toLowerCase());
}
} // namespace

TEST (BinaryData, EverySvgParsesAtItsSizeWithThePlaceholdersItsLayerRecolours)
{
    using namespace KX;
    const juce::Colour white{0xffffffff};
    // Toolbar icons come in pairs: the off state draws in TEXT_LABEL and may hold neither yellow,
    // the on state draws in YELLOW and may not hold YELLOW_DARK.
    const std::vector<juce::Colour> toolbarOff{TEXT_LABEL}, toolbarOn{YELLOW};
    const std::vector<juce::Colour> noYellow{YELLOW, YELLOW_DARK}, noDarkYellow{YELLOW_DARK};
    // Rows with empty holds only check parsing, size and bounds.
    const SvgCase cases[] = {
        {"layer_1_bg_svg", 1706, 320, {}},
        {"ch_link_text_svg", 79, 16, {TEXT_LABEL}},
        {"ch_weight_text_svg", 79, 16, {TEXT_LABEL}},
        {"button_lr_bg_0_svg", 72, 72, {}},
        {"button_lr_off_2_svg", 72, 72, {GREEN_DARK, RED_DARK}},
        {"button_lr_on_3_svg", 72, 72, {GREEN, RED}},
        {"button_lr_out_1_svg", 72, 72, {}},
        {"button_ms_bg_0_svg", 72, 72, {}},
        {"button_ms_m_on_3_svg", 72, 72, {BLUE}},
        {"button_ms_off_2_svg", 72, 72, {BLUE_DARK, PURPLE_DARK}},
        {"button_ms_on_3_svg", 72, 72, {BLUE, PURPLE}},
        {"button_ms_out_1_svg", 72, 72, {}},
        {"button_ms_s_on_3_svg", 72, 72, {PURPLE}},
        {"button_rect_big_bg_0_svg", 110, 110, {}},
        {"button_rect_big_off_2_svg", 110, 110, {RED_DARK}},
        {"button_rect_big_on_3_svg", 110, 110, {RED}},
        {"button_rect_big_out_1_svg", 110, 110, {}},
        {"button_rect_med_bg_0_svg", 72, 72, {}},
        {"button_rect_med_off_2_svg", 72, 72, {}},
        {"button_rect_med_on_3_svg", 72, 72, {}},
        {"button_rect_med_out_1_svg", 72, 72, {}},
        {"button_round_med_bg_0_svg", 72, 72, {}},
        {"button_round_med_off_2_svg", 72, 72, {}},
        {"button_round_med_on_3_svg", 72, 72, {}},
        {"button_round_med_out_1_svg", 72, 72, {}},
        {"button_round_small_bg_0_svg", 52, 52, {}},
        {"button_round_small_off_2_svg", 52, 52, {RED_DARK}},
        {"button_round_small_on_3_svg", 52, 52, {RED}},
        {"button_round_small_out_1_svg", 52, 52, {}},
        {"ch_link_green_svg", 40, 40, {GREEN_BRIGHT}},
        {"ch_link_red_svg", 40, 40, {RED}},
        {"ch_weight_blue_svg", 78, 40, {BLUE}},
        {"ch_weight_purple_svg", 78, 40, {PURPLE}},
        {"delta_toolbar_off_svg", 48, 44, toolbarOff, noYellow},
        {"delta_toolbar_on_svg", 48, 44, toolbarOn, noDarkYellow},
        {"drag_handle_svg", 26, 26, {}},
        {"drag_handle_ring_svg", 26, 26, {}},
        {"knob_big_0_svg", 200, 200, {REPLACE1, REPLACE2, REPLACE3}},
        {"knob_big_bg_2_svg", 200, 200, {}},
        {"knob_big_ring_1_svg", 200, 200, {REPLACE1, REPLACE2}},
        {"knob_big_top_3_svg", 200, 200, {white}},
        {"knob_medium_0_svg", 124, 124, {REPLACE1}},
        {"knob_medium_bg_2_svg", 124, 124, {}},
        {"knob_medium_ring_1_svg", 124, 124, {REPLACE1, REPLACE2}},
        {"knob_medium_top_3_svg", 124, 124, {white}},
        {"knob_small_5_240_0_svg", 78, 78, {REPLACE1}},
        {"knob_small_7_270_0_svg", 78, 78, {REPLACE1}},
        {"knob_small_11_270_0_svg", 78, 78, {REPLACE1}},
        {"knob_small_bg_2_svg", 78, 78, {}},
        {"knob_small_ring_1_svg", 78, 78, {REPLACE1, REPLACE2}},
        {"knob_small_top_3_svg", 78, 78, {white}},
        {"sidechain_toolbar_off_svg", 48, 44, toolbarOff, noYellow},
        {"sidechain_toolbar_on_svg", 48, 44, toolbarOn, noDarkYellow},
        {"theme_toolbar_off_svg", 48, 44, toolbarOff, noYellow},
        {"theme_toolbar_on_svg", 48, 44, toolbarOn, noDarkYellow},
        {"oversampling_toolbar_off_svg", 48, 44, toolbarOff, noYellow},
        {"oversampling_toolbar_on_svg", 48, 44, toolbarOn, noDarkYellow},
        {"kx_logo_svg", 31, 38, {}},
    };

    // Counting .svg names in the generated list ties the cases to the resources, so an added SVG
    // without a row fails.
    int svgEntries = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        svgEntries += juce::String (BinaryData::originalFilenames[i]).endsWith (".svg") ? 1 : 0;
    EXPECT_EQ (svgEntries, (int) std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.symbol);
        int size = 0;
        // Looked up by string, so a misspelt symbol in cases fails here rather than at compile
        // time.
        const char* data = BinaryData::getNamedResource (c.symbol, size);
        ASSERT_NE (data, nullptr);
        const auto text = juce::String::fromUTF8 (data, size);
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        // getIntValue reads the leading digits, so a width written as 124px still counts as 124.
        EXPECT_EQ (xml->getStringAttribute ("width").getIntValue(), c.width);
        EXPECT_EQ (xml->getStringAttribute ("height").getIntValue(), c.height);
        const auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        // The layers of an asset are fitted by their drawn extent, which must be the whole picture.
        EXPECT_EQ (drawable->getDrawableBounds(),
                   juce::Rectangle<float> (0.0f, 0.0f, (float) c.width, (float) c.height));

        for (auto colour : c.holds)
            EXPECT_TRUE (holdsColour (text, colour)) << colour.toDisplayString (false);
        for (auto colour : c.lacks)
            EXPECT_FALSE (holdsColour (text, colour)) << colour.toDisplayString (false);
        // A knob placeholder where no theme replaces it would show as raw magenta.
        for (auto placeholder : {REPLACE1, REPLACE2, REPLACE3})
        {
            // A placeholder listed in holds is meant to be there; any other one must be absent.
            if (std::find (c.holds.begin(), c.holds.end(), placeholder) == c.holds.end())
            {
                EXPECT_FALSE (holdsColour (text, placeholder)) << placeholder.toDisplayString (false);
            }
        }
    }
}
