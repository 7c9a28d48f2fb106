/*
 * Drives the presets page inside a full editor built on the browser test library. It checks the
 * page's children and buttons, and shows that list rebuilds and filter changes never load a preset
 * while selecting or loading a row does. It also covers how the source filter controls the
 * category filter, how generated sounds are named, how favourites are marked and kept, and the
 * layout and painting. The fixture takes the page from the editor's own page list, so the page
 * under test is the one the editor updates. presetApplyPending, currentPresetIdentity and the
 * ParameterWrites count are read back to tell whether a load or parameter write happened.
 */
#include "editor/EditorTestSupport.h"
#include "editor/pages/PageTestSupport.h"
#include "editor/pages/PresetsPage.h"
#include "support/PresetLibraryFields.h"

#include <algorithm>

namespace
{
// Counts what the host would see: every parameter write.
struct ParameterWrites : juce::AudioProcessorListener
{
    // Each parameter change notification counts; audioProcessorChanged is ignored because only
    // writes matter here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int count = 0;
};

// An editor over the browser's library; the page is the editor's own.
class PresetsPageTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        pagetest::fillBrowserLibrary (*processor);
        factoryCount = (int) processor->getFactoryPresets().size();

        editor = std::make_unique<QuorindHalvoAudioProcessorEditor> (*processor);
        // The dynamic_cast gives nullptr if slot 6 is not a PresetsPage, and the assertion then
        // stops the test.
        page = dynamic_cast<PresetsPage*> (EditorTestAccess::pages (*editor)[6]);
        ASSERT_NE (page, nullptr);
    }

    void TearDown() override
    {
        // The editor was built on *processor, so it is destroyed before the base teardown runs.
        editor.reset();
        ProcessorTest::TearDown();
    }

    int rowNamed (const juce::String& name) const
    {
        const auto& rows = page->getPresetRows();
        const auto it = std::find_if (rows.begin(), rows.end(), [&name] (const PresetRow& row) { return row.name == name; });
        // Returns -1 when no row has the name; for a name on several rows, the first one wins.
        return it == rows.end() ? -1 : (int) std::distance (rows.begin(), it);
    }

    // -1 when nothing is selected.
    int selectedRow() { return page->getPresetListBox().getNumSelectedRows() == 0 ? -1 : page->getPresetListBox().getSelectedRow (0); }

    std::unique_ptr<QuorindHalvoAudioProcessorEditor> editor;
    PresetsPage* page = nullptr;
    int factoryCount = 0;
};
} // namespace

TEST_F (PresetsPageTest, BuildsFiltersSearchListAndSevenActions)
{
    // Eleven children: the two filter boxes, the search box and the list, then the seven action
    // buttons.
    ASSERT_EQ (page->getNumChildComponents(), 11);
    EXPECT_EQ (page->getChildComponent (0), &page->getSourceFilterBox());
    EXPECT_EQ (page->getChildComponent (1), &page->getCategoryFilterBox());
    EXPECT_EQ (page->getChildComponent (2), &page->getSearchBox());
    EXPECT_EQ (page->getChildComponent (3), &page->getPresetListBox());

    // Text and component ID of each button, in the order the buttons follow the list among the
    // children.
    const std::vector<std::pair<juce::String, juce::String>> buttons {
        { "LOAD SELECTED", "primary-action" }, { juce::String::fromUTF8 ("\xe2\x98\x85  FAVOURITE"), "secondary-action" },
        { "SAVE USER PRESET", "secondary-action" }, { "LOAD FROM FILE", "secondary-action" },
        { "INSPIRE", "primary-action" }, { "EVOLVE", "secondary-action" }, { "FACTORY IDEA", "primary-action" },
    };
    const auto actionButtons = page->getActionButtons();
    for (size_t b = 0; b < buttons.size(); ++b)
    {
        EXPECT_EQ (page->getChildComponent (4 + (int) b), actionButtons[b]);
        EXPECT_EQ (actionButtons[b]->getButtonText(), buttons[b].first);
        EXPECT_EQ (actionButtons[b]->getComponentID(), buttons[b].second);
        // Every action button is momentary, not a toggle.
        EXPECT_FALSE (actionButtons[b]->getClickingTogglesState());
    }

    EXPECT_EQ (page->getSourceFilterBox().getText(), "All");
    // Four sources; the tests use All, User, Favourites and Factory.
    EXPECT_EQ (page->getSourceFilterBox().getNumItems(), 4);
    EXPECT_EQ (page->getCategoryFilterBox().getText(), "All Sounds");
    // One item per factory category.
    EXPECT_EQ (page->getCategoryFilterBox().getNumItems(), processor->getFactoryCategories().size());
    EXPECT_EQ (page->getPresetListBox().getRowHeight(), 34);
    EXPECT_EQ ((int) page->getPresetRows().size(), factoryCount + 3);

    // Once the editor is built the current preset's first row is selected; a page on its own
    // starts with none, and its construction touches no parameter.
    EXPECT_EQ (selectedRow(), rowNamed (processor->currentPresetIdentity().name));
    // The listener spans both the construction and the destruction of the second page.
    ParameterWrites writes;
    processor->addListener (&writes);
    {
        PresetsPage alone (*editor, *processor);
        EXPECT_EQ (alone.getPresetListBox().getNumSelectedRows(), 0);
    }
    processor->removeListener (&writes);
    EXPECT_EQ (writes.count, 0);
}

TEST_F (PresetsPageTest, ARebuildNeverLoadsAPreset)
{
    const auto lastFactoryName = processor->getFactoryPresets().back().name;
    // Cleared so the final check proves that nothing below requested an apply.
    processor->presetApplyPending = false;
    const int indexBefore = processor->currentPresetIdentity().index;
    ParameterWrites writes;
    processor->addListener (&writes);

    // The current preset's name moves the kept selection to another row, and filtering,
    // searching and deselecting change the selection over and over.
    libraryFieldsOf (*processor).currentPresetName = lastFactoryName;
    // This rebuild selects the row named by the current preset, without loading it.
    page->rebuildPresetList (true);
    EXPECT_EQ (selectedRow(), rowNamed (lastFactoryName));

    // The text editor reports a change asynchronously; the list it rebuilds shows it came.
    const auto everyRow = page->getPresetRows().size();
    page->getSearchBox().setText ("zephyr", true);
    // "zephyr" matches only "Glass Dream", through its category; the filtered list arrives through
    // the message loop.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return page->getPresetRows().size() == 1u; }));
    EXPECT_EQ (page->getPresetRows().size(), 1u);
    // The current preset is not among the filtered rows, so nothing is selected.
    EXPECT_EQ (selectedRow(), -1);
    page->getSearchBox().setText ({}, true);
    EXPECT_TRUE (runMessageLoopUntil ([this, everyRow] { return page->getPresetRows().size() == everyRow; }));
    // A synchronous notification rebuilds the list at once.
    page->getSourceFilterBox().setText ("Favourites", juce::sendNotificationSync);
    page->rebuildPresetList (false);
    page->refreshCategories();
    editor->refreshPresetControls();

    processor->removeListener (&writes);
    // None of the rebuilds wrote a parameter or requested an apply. The index is unchanged, and
    // the name is still the one set directly in the library fields.
    EXPECT_EQ (writes.count, 0);
    EXPECT_FALSE (processor->presetApplyPending.load());
    EXPECT_EQ (processor->currentPresetIdentity().index, indexBefore);
    EXPECT_EQ (processor->currentPresetIdentity().name, lastFactoryName);
}

TEST_F (PresetsPageTest, SelectingARowLoadsItsPresetAndSelectsItAgain)
{
    const int mine = rowNamed ("Mine");
    ASSERT_GE (mine, 0);
    processor->presetApplyPending = false;

    // Selecting a row is enough to load its preset.
    page->getPresetListBox().selectRow (mine);

    EXPECT_TRUE (processor->presetApplyPending.load());
    EXPECT_EQ (processor->currentPresetIdentity().name, "Mine");
    // "Mine" is the first user preset, so its index is factoryCount.
    EXPECT_EQ (processor->currentPresetIdentity().index, factoryCount);
    EXPECT_FALSE (processor->currentPresetIdentity().isFactory);
    EXPECT_EQ (selectedRow(), rowNamed ("Mine"));

    // LOAD SELECTED re-applies the selected factory row.
    const int first = rowNamed (processor->getFactoryPresets()[3].name);
    // This selection already loads preset 3, so the flag is cleared afterwards to isolate what
    // loadSelectedRow does.
    page->getPresetListBox().selectRow (first);
    processor->presetApplyPending = false;
    page->loadSelectedRow();
    EXPECT_TRUE (processor->presetApplyPending.load());
    EXPECT_EQ (processor->currentPresetIdentity().index, 3);
    EXPECT_TRUE (processor->currentPresetIdentity().isFactory);
}

TEST_F (PresetsPageTest, ARowWhosePresetIsGoneLoadsNothingButRefreshesTheList)
{
    const int glass = rowNamed ("Glass Dream");
    ASSERT_GE (glass, 0);
    const auto nameBefore = processor->currentPresetIdentity().name;
    // The rows are not rebuilt here, so the selected row now refers to an index that no longer
    // resolves.
    libraryFieldsOf (*processor).userPresets.clear(); // the rows still point past the factory presets
    processor->presetApplyPending = false;

    page->getPresetListBox().selectRow (glass);

    EXPECT_FALSE (processor->presetApplyPending.load());
    EXPECT_EQ (processor->currentPresetIdentity().name, nameBefore);
    // After the refresh only factory rows remain; the duplicate-name row went with the user
    // presets.
    EXPECT_EQ ((int) page->getPresetRows().size(), factoryCount);

    // LOAD SELECTED without a selection does nothing.
    page->getPresetListBox().deselectAllRows();
    // With nothing selected, loadSelectedRow requests no apply.
    page->loadSelectedRow();
    EXPECT_FALSE (processor->presetApplyPending.load());
}

TEST_F (PresetsPageTest, FavouritesSourceTakesOverTheCategoryFilter)
{
    auto& source = page->getSourceFilterBox();
    auto& category = page->getCategoryFilterBox();

    // The Favourites source forces the category text to "Favourites", disables the box and leaves
    // the two favourite rows.
    source.setText ("Favourites", juce::sendNotificationSync);
    EXPECT_EQ (category.getText(), "Favourites");
    EXPECT_FALSE (category.isEnabled());
    EXPECT_EQ (page->getPresetRows().size(), 2u);

    // Returning to All restores "All Sounds" and re-enables the box.
    source.setText ("All", juce::sendNotificationSync);
    EXPECT_EQ (category.getText(), "All Sounds");
    EXPECT_TRUE (category.isEnabled());

    // A category chosen under User is kept when switching to Factory, and the Factory rows are
    // filtered by it.
    category.setText ("Wood Instruments", juce::sendNotificationSync);
    source.setText ("User", juce::sendNotificationSync);
    source.setText ("Factory", juce::sendNotificationSync);
    EXPECT_EQ (category.getText(), "Wood Instruments");
    for (const auto& row : page->getPresetRows())
        EXPECT_TRUE (row.isFactory && row.category == "Wood Instruments") << row.name;
    EXPECT_FALSE (page->getPresetRows().empty());
}

TEST_F (PresetsPageTest, GeneratedSoundsAreAppliedAndNamedInTheHeader)
{
    auto& presetCombo = EditorTestAccess::presetCombo (*editor);

    // A factory idea copies one of the chosen category's factory presets under a new name.
    page->getCategoryFilterBox().setText ("Metal Instruments", juce::dontSendNotification);
    // Repeated because the pick may differ between calls; every attempt must name a Metal
    // Instruments factory preset.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // The flag pairs used here give a factory idea (false, true), an inspired sound (false,
        // false) and an evolved one (true, false).
        page->createInspiredPreset (false, true);
        const auto name = processor->currentPresetIdentity().name;
        ASSERT_TRUE (name.startsWith ("Factory Idea - ")) << name;
        const auto original = name.fromFirstOccurrenceOf ("Factory Idea - ", false, false);
        const auto& factory = processor->getFactoryPresets();
        EXPECT_TRUE (std::any_of (factory.begin(), factory.end(), [&original] (const auto& preset)
                                  { return preset.name == original && preset.category == "Metal Instruments"; })) << name;
        EXPECT_EQ (processor->currentPresetIdentity().category, "Metal Instruments");
        // A generated sound has index -1, is not a factory preset and matches no row, so no row is
        // selected.
        EXPECT_EQ (processor->currentPresetIdentity().index, -1);
        EXPECT_FALSE (processor->currentPresetIdentity().isFactory);
        // The header shows the kind of sound, without the copied preset's name.
        EXPECT_EQ (presetCombo.getText(), "Factory Idea");
        EXPECT_EQ (selectedRow(), -1);
    }

    // A category only user presets carry has no candidate: a generated sound filed under it.
    page->getCategoryFilterBox().setText ("Zephyr Pads", juce::dontSendNotification);
    // dontSendNotification changes only the box text, which createInspiredPreset reads; the list
    // is not rebuilt.
    page->createInspiredPreset (false, true);
    EXPECT_TRUE (processor->currentPresetIdentity().name.startsWith ("Factory Idea - "));
    EXPECT_EQ (processor->currentPresetIdentity().category, "Zephyr Pads");

    page->createInspiredPreset (false, false);
    EXPECT_EQ (presetCombo.getText(), "Inspired Sound");
    page->createInspiredPreset (true, false);
    EXPECT_EQ (presetCombo.getText(), "Evolved Halvo");
    EXPECT_TRUE (processor->currentPresetIdentity().name.startsWith ("Evolved Halvo"));
}

TEST_F (PresetsPageTest, FavouriteTogglesTheCurrentPresetAndTheRowsShowIt)
{
    // Selecting the row loads "Glass Dream" and makes it current, and toggleFavourite acts on the
    // current preset.
    page->getPresetListBox().selectRow (rowNamed ("Glass Dream"));
    ASSERT_EQ (processor->currentPresetIdentity().name, "Glass Dream");

    page->toggleFavourite();
    EXPECT_TRUE (processor->isPresetFavourite ("Glass Dream", false));
    // The rows are rebuilt to show the new mark.
    EXPECT_TRUE (page->getPresetRows()[(size_t) rowNamed ("Glass Dream")].isFavourite);

    page->toggleFavourite();
    EXPECT_FALSE (page->getPresetRows()[(size_t) rowNamed ("Glass Dream")].isFavourite);

    // A mark the file cannot take shows nowhere, and the header's report tells the user.
    int reports = 0;
    EditorTestAccess::presetBar (*editor).reportFailedFavourite = [&reports] (const juce::String&) { ++reports; };
    const auto favouritesFile = userPresetFolder().getChildFile ("Favourites.txt");
    // A directory in place of the favourites file makes the next write fail.
    ASSERT_TRUE (favouritesFile.deleteFile() && favouritesFile.createDirectory().wasOk());

    page->toggleFavourite();
    // The failure is reported once, and the mark is kept neither by the processor nor in the rows.
    EXPECT_EQ (reports, 1);
    EXPECT_FALSE (processor->isPresetFavourite ("Glass Dream", false));
    EXPECT_FALSE (page->getPresetRows()[(size_t) rowNamed ("Glass Dream")].isFavourite);
}

TEST_F (PresetsPageTest, LaysOutTwoColumnsOfCardsAtTheDesignSize)
{
    using R = juce::Rectangle<int>;
    // At the design size the left column is 640 wide from x 22, and the right column is 482 wide
    // from x 676.
    EXPECT_EQ (page->getBrowserArea(), R (22, 20, 640, 470));
    EXPECT_EQ (page->getActionsArea(), R (22, 504, 640, 196));
    EXPECT_EQ (page->getSummaryArea(), R (676, 20, 482, 286));
    EXPECT_EQ (page->getSnapshotArea(), R (676, 320, 482, 380));
    EXPECT_EQ (page->getSourceFilterBox().getBounds(), R (40, 94, 132, 34));
    EXPECT_EQ (page->getCategoryFilterBox().getBounds(), R (182, 94, 178, 34));
    EXPECT_EQ (page->getSearchBox().getBounds(), R (370, 94, 274, 34));
    EXPECT_EQ (page->getPresetListBox().getBounds(), R (40, 138, 604, 282));

    // The bottom row at y 600 holds the first four buttons; the three generators sit in the row
    // above, at y 556.
    const std::array<R, 7> buttons {{ { 40, 600, 142, 32 }, { 192, 600, 126, 32 }, { 328, 600, 144, 32 }, { 482, 600, 132, 32 },
                                      { 40, 556, 130, 32 }, { 180, 556, 130, 32 }, { 320, 556, 160, 32 } }};
    const auto actionButtons = page->getActionButtons();
    for (size_t b = 0; b < buttons.size(); ++b)
        EXPECT_EQ (actionButtons[b]->getBounds(), buttons[b]) << actionButtons[b]->getButtonText();
}

TEST_F (PresetsPageTest, PaintsAtEverySize)
{
    // Called while the page is hidden; this run does nothing.
    page->timerCallback(); // hidden: nothing to do
    pagetest::paintAtEverySize (*page);

    page->setSize (1180, 720);
    const auto image = pagetest::paintWhole (*page);
    // (669, 10) lies in the 14-pixel gap between the columns, so it shows only the background.
    EXPECT_EQ (image.getPixelAt (669, 10).getAlpha(), 0xff); // the background is opaque everywhere
    // (700, 290) lies inside the summary card, which spans x 676 to 1158 and y 20 to 306.
    EXPECT_NE (image.getPixelAt (669, 10), image.getPixelAt (700, 290)); // the summary card over it
}
