/*
 * Tests the facade's dynamic bands and its string values. Bands are added after the static ones
 * and removed from the end, up to a limit of 99. Each change records an undo step with its text
 * and change flags, and undoing brings back the values a band had. ManualClock fixes the time
 * between edits, so the tests can check which edits are merged into one undo step and which are
 * not.
 */
#include "FacadeHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
using Undo = UberParamManager::UndoInfo;
}

using UberParamManagerBands = SettingsFolderTest;

TEST_F (UberParamManagerBands, AddingAndRemovingDynamicBands)
{
    auto uber = makeBandedFacade();
    auto& pm = uber->getParamManager();
    ASSERT_EQ (pm.getNumBands(), 2);

    // Only static bands: nothing to remove.
    EXPECT_FALSE (uber->removeLastDynamicBand());
    EXPECT_FALSE (uber->undoInfo.canUndo());

    // Clears the change flags first, so the flags read after the add come from the add alone.
    uber->resetParamChangeFlags (-1);
    int band = -1;
    ASSERT_TRUE (uber->addNewDynamicBand (band));
    // With two static bands, the first dynamic band takes index 2, while its name counts from one:
    // "Band3_gain".
    EXPECT_EQ (band, 2);
    auto* copy = pm[bandId (2, bandGainKey)];
    EXPECT_EQ (copy->getInternalName(), "Band3_gain");
    EXPECT_NE (copy->getFlags() & Parameter::dynamicBandCopy, 0u);
    // One past the last band yields a parameter named "invalid" rather than nullptr.
    EXPECT_EQ (pm[bandId (3, bandGainKey)]->getName(), "invalid");
    EXPECT_EQ (uber->undoInfo.getUndoItem (0).op, Undo::UNDO_ADD_BAND);
    EXPECT_EQ (uber->getUndoItemText (0), "Remove dynamic band 3");
    EXPECT_EQ (uber->getParamChangeFlags (0), (juce::uint32) UberParamManager::ADD_DYNAMIC_BAND);
    EXPECT_TRUE (uber->changedByUser.load());

    // A value off the template's is set before removal, so the undo below can show the removed
    // band's values coming back.
    uber->setParameterFromHost (bandId (2, bandGainKey), 0.9f);
    uber->resetParamChangeFlags (-1);
    ASSERT_TRUE (uber->removeLastDynamicBand());
    EXPECT_EQ (pm.getNumBands(), 2);
    EXPECT_EQ (uber->getUndoItemText (0), "Restore dynamic band 3");
    EXPECT_EQ (uber->getParamChangeFlags (0), (juce::uint32) UberParamManager::DEL_DYNAMIC_BAND);

    // Added again: the same copy, back at the template's values.
    ASSERT_TRUE (uber->addNewDynamicBand (band));
    // Adding again reuses the same object as before, reset to the template value 0.0.
    EXPECT_EQ (pm[bandId (2, bandGainKey)], copy);
    EXPECT_EQ (copy->getLogicalValue(), 0.0);

    // Undoing the removal brings the band back with its values.
    uber->undo();
    ASSERT_TRUE (uber->undo());
    EXPECT_EQ (pm.getNumBands(), 3);
    EXPECT_EQ (pm[bandId (2, bandGainKey)]->getNormalizedValue(), 0.9f);
}

TEST_F (UberParamManagerBands, AtMostNinetyNineBands)
{
    auto uber = makeBandedFacade();
    int band = 0;
    while (uber->getParamManager().getNumBands() < 99)
        ASSERT_TRUE (uber->addNewDynamicBand (band));
    // The 99th band has index 98. The refused 100th add below leaves band at 98.
    EXPECT_EQ (band, 98);
    EXPECT_FALSE (uber->addNewDynamicBand (band));
    EXPECT_EQ (band, 98);
    EXPECT_EQ (uber->getParamManager().getNumBands(), 99);
}

TEST_F (UberParamManagerBands, WithoutTemplatesNoBandIsReportedAdded)
{
    // A plain product facade has no band templates, so band keeps its 7 and no undo step is made.
    auto uber = makeFacade();
    int band = 7;
    EXPECT_FALSE (uber->addNewDynamicBand (band));
    EXPECT_EQ (band, 7);
    EXPECT_FALSE (uber->removeLastDynamicBand());
    EXPECT_FALSE (uber->undoInfo.canUndo());
}

TEST_F (UberParamManagerBands, EditsRightAfterAddingABandComeBackWithIt)
{
    auto uber = makeBandedFacade();
    ManualClock clock;
    clock.install (*uber);
    int band = 0;
    ASSERT_TRUE (uber->addNewDynamicBand (band));
    // 30 ms after the add is inside the merge window, so the edit joins the add's step rather than
    // making a second one.
    clock.now += 30;
    uber->changeParameterFromUI (bandId (band, bandGainKey), 0.8f);
    ASSERT_EQ (uber->undoInfo.getUndoItemsCount(), 1);

    ASSERT_TRUE (uber->undo());
    EXPECT_EQ (uber->getParamManager().getNumBands(), 2);
    ASSERT_TRUE (uber->redo());
    EXPECT_EQ (uber->getParamManager()[bandId (band, bandGainKey)]->getNormalizedValue(), 0.8f);
}

TEST_F (UberParamManagerBands, StringValues)
{
    auto uber = makeBandedFacade();
    ManualClock clock;
    clock.install (*uber);
    uber->resetParamChangeFlags (-1);

    // The present texts: nothing at all.
    uber->setStringValuesList ({{"title", "Intro"}}, true);
    EXPECT_FALSE (uber->undoInfo.canUndo());
    EXPECT_EQ (uber->getParamChangeFlags (-1), 0u);
    EXPECT_FALSE (uber->changedByUser.load());

    // Two edits within 50 ms: one step holding the older texts.
    uber->setStringValue ("title", "Verse", true);
    clock.now += 40;
    uber->setStringValuesList ({{"title", "Chorus"}, {"mood", "Calm"}}, true);
    ASSERT_EQ (uber->undoInfo.getUndoItemsCount(), 1);
    EXPECT_EQ (uber->getUndoItemText (0),
               "Remove \"mood\" parameter value and set \"title\" parameter value back to \"Intro\"");
    EXPECT_EQ (uber->getParamChangeFlags (0), (juce::uint32) UberParamManager::FROM_UI);
    EXPECT_FALSE (uber->abEqual.load());
    EXPECT_TRUE (uber->changedByUser.load());

    // 60 ms after the last edit is past the 50 ms window, so a second step is made.
    clock.now += 60;
    uber->setStringValue ("title", "Bridge", true);
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), 2);

    // From the host: no step.
    uber->resetParamChangeFlags (-1);
    uber->setStringValue ("title", "Outro", false);
    EXPECT_EQ (uber->undoInfo.getUndoItemsCount(), 2);
    EXPECT_EQ (uber->getParamChangeFlags (0), (juce::uint32) UberParamManager::FROM_HOST);
    EXPECT_EQ (uber->getParamManager().getStringParameters().at ("title"), "Outro");

    // Each undo steps back through one recorded step. The host's "Outro" has no step of its own,
    // so two undos bring title back to "Intro".
    uber->undo();
    uber->undo();
    EXPECT_EQ (uber->getParamManager().getStringParameters().at ("title"), "Intro");
}
