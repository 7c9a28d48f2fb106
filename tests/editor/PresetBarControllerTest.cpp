/*
 * Drives PresetBarController against a real processor whose user library is replaced by four
 * presets, with two combo boxes and a favourite button that the controller fills and reads. The
 * boxes' onChange callbacks are wired as the editor wires them, so selecting through a box runs
 * loadSelectedPreset or chooseCategory. Each check reads the processor's presetApplyPending flag
 * after clearing it to learn whether a preset was applied, and counts onPresetsChanged calls as
 * presets-page refreshes. The tests cover refreshing, stepping with wrap-around, choosing
 * categories, favourites including a failed save, generated sounds, duplicate names and saving to
 * a file.
 */
#include <gtest/gtest.h>

#include "editor/PresetBarController.h"
#include "editor/StarMarks.h"
#include "support/PresetLibraryFields.h"
#include "support/ProcessorTest.h"

#include <memory>

namespace
{

// Three user presets A, B, C in a category of their own and a lone D, beside the factory bank.
class PresetBarControllerTest : public ProcessorTest
{
protected:
    // The user presets are written straight into the library before the controller is built, so
    // the controller's first view already includes them.
    void SetUp() override
    {
        ProcessorTest::SetUp();

        // Each preset is the processor's current sound under a new name and category, so the four
        // user presets differ only in those two fields.
        const auto sound = [this] (const char* name, const char* category)
        {
            auto record = processor->captureCurrentPresetData();
            record.name = name;
            record.category = category;
            return UserPreset (record);
        };
        libraryFieldsOf (*processor).userPresets = { sound ("A", "Trio"), sound ("B", "Trio"), sound ("C", "Trio"), sound ("D", "Solo") };

        // The controller keeps the boxes and button it is given and acts on the processor, so it
        // is built after ProcessorTest::SetUp.
        bar = std::make_unique<PresetBarController> (*processor, categoryBox, presetBox, favouriteButton);
        bar->onPresetsChanged = [this] { ++presetsPageRefreshes; };
        // Wired as the editor wires them.
        presetBox.onChange = [this] { bar->loadSelectedPreset(); };
        // Selecting a category through the box chooses it as a user would, which applies a preset
        // at once.
        categoryBox.onChange = [this] { bar->chooseCategory(); };
    }

    void TearDown() override
    {
        // The controller is destroyed before the processor it uses.
        bar.reset();
        ProcessorTest::TearDown();
    }

    void show (const juce::String& category)
    {
        // Setting the text without notification keeps chooseCategory from running, so refresh
        // alone rebuilds the lists from that text.
        categoryBox.setText (category, juce::dontSendNotification);
        bar->refresh();
    }

    // Makes `name` the applied, current preset, shown in `category`.
    void apply (const juce::String& category, const juce::String& name)
    {
        show (category);
        // Preset ids are 1-based positions in the category's name list; a missing name gives
        // indexOf -1 and so id 0, meaning nothing selected.
        presetBox.setSelectedId (processor->getFactoryPresetNames (category).indexOf (name) + 1, juce::dontSendNotification);
        bar->loadSelectedPreset();
        // A failed ASSERT here returns only from apply, although the test is still marked as
        // failed.
        ASSERT_EQ (processor->currentPresetIdentity().name, name);
    }

    juce::StringArray items() const
    {
        juce::StringArray texts;
        for (int i = 0; i < presetBox.getNumItems(); ++i)
            texts.add (presetBox.getItemText (i));
        return texts;
    }

    // Clears the pending flag so the next check sees whether anything was applied.
    void forgetApplied() { processor->presetApplyPending = false; }
    // Set when the processor has been given a preset to apply; forgetApplied clears it before each
    // action under test.
    bool applied() const { return processor->presetApplyPending.load(); }

    // Combined indices list the factory presets first and the user presets after them, so A, at
    // position 0, sits at the factory count.
    int userIndex (int position) const { return (int) processor->getFactoryPresets().size() + position; }

    juce::ComboBox categoryBox, presetBox;
    juce::TextButton favouriteButton;
    std::unique_ptr<PresetBarController> bar;
    int presetsPageRefreshes = 0;
};
} // namespace

TEST_F (PresetBarControllerTest, RefreshShowsTheCategoryAndTheCurrentPresetWithoutLoading)
{
    const auto factoryFirst = processor->getFactoryPresets().front().name;
    // A fresh processor starts on the first factory preset, which Trio does not list.
    ASSERT_EQ (processor->currentPresetIdentity().name, factoryFirst);

    struct Case { juce::String categoryText, shown, selected; };
    const Case cases[] {
        { "Trio", "Trio", "A" },               // current preset not listed: the first entry
        { "", "All Sounds", factoryFirst },    // empty means All Sounds, with the current preset
        { "Gone", "All Sounds", factoryFirst }, // a category no longer offered
        { "Favourites", "Favourites", "" },    // nothing to list, nothing selected
    };

    for (const auto& c : cases)
    {
        forgetApplied();
        show (c.categoryText);

        EXPECT_EQ (categoryBox.getText(), c.shown) << c.categoryText;
        // Each item shows a star, a space and the name; the star is hollow because nothing has
        // been marked yet.
        EXPECT_EQ (presetBox.getText(), c.selected.isEmpty() ? juce::String() : hollowStar + " " + c.selected) << c.categoryText;
        EXPECT_FALSE (applied()) << c.categoryText;
    }

    show ("Trio");
    EXPECT_EQ (items(), juce::StringArray (hollowStar + " A", hollowStar + " B", hollowStar + " C"));
    EXPECT_EQ (presetBox.getSelectedId(), 1);
    EXPECT_EQ (favouriteButton.getButtonText(), hollowStar);
    // Each show calls refresh, and each refresh reported one presets-page refresh: four in the
    // loop and one more here make 5.
    EXPECT_EQ (presetsPageRefreshes, 5);

    // Category ids are positions in the library's list.
    const auto categories = processor->getFactoryCategories();
    EXPECT_EQ (categoryBox.getNumItems(), categories.size());
    // Solo's id is its index in the category list plus one.
    EXPECT_EQ (categoryBox.getItemId (categories.indexOf ("Solo")), categories.indexOf ("Solo") + 1);
}

TEST_F (PresetBarControllerTest, SteppingWrapsAndAppliesThroughThePresetBox)
{
    struct Case { const char* start; int delta; const char* expected; };
    // Steps wrap around both ends, so C + 1 gives A and A - 1 gives C. After a generated sound
    // nothing is selected, and steps count from the first entry: +1 gives B and -1 wraps to C.
    const Case cases[] {
        { "B", +1, "C" },
        { "C", +1, "A" },
        { "A", -1, "C" },
        { "B", -1, "A" },
        { nullptr, +1, "B" }, // after INSPIRE: counts from the first entry
        { nullptr, -1, "C" },
    };

    for (const auto& c : cases)
    {
        if (c.start != nullptr)
            apply ("Trio", c.start);
        else
            bar->showGeneratedSound (processor->createRandomQuorindPreset(), PresetBarController::inspiredSoundText);

        forgetApplied();
        bar->stepVisiblePreset (c.delta);

        const auto what = juce::String (c.start != nullptr ? c.start : "inspired") + " " + juce::String (c.delta);
        EXPECT_TRUE (applied()) << what;
        EXPECT_EQ (processor->currentPresetIdentity().name, c.expected) << what;
        // The expected letter gives the user position, for example 'C' - 'A' = 2, so C's index is
        // the factory count + 2.
        EXPECT_EQ (processor->currentPresetIdentity().index, userIndex (juce::String (c.expected)[0] - 'A')) << what;
        EXPECT_FALSE (processor->currentPresetIdentity().isFactory) << what;
        EXPECT_EQ (presetBox.getText(), hollowStar + " " + c.expected) << what;
    }
}

TEST_F (PresetBarControllerTest, SteppingInACategoryOfOne)
{
    // Solo lists only D.
    apply ("Solo", "D");

    // Stepping from the only entry lands on it again, and nothing is applied because it is already
    // current.
    for (const int delta : { -1, +1 })
    {
        forgetApplied();
        bar->stepVisiblePreset (delta);
        EXPECT_FALSE (applied()) << delta;
    }

    // After a generated sound D is no longer current, so a step either way applies D again.
    for (const int delta : { -1, +1 })
    {
        bar->showGeneratedSound (processor->createRandomQuorindPreset(), PresetBarController::inspiredSoundText);
        forgetApplied();
        bar->stepVisiblePreset (delta);
        EXPECT_TRUE (applied()) << delta;
        EXPECT_EQ (processor->currentPresetIdentity().name, "D") << delta;
    }

    show ("Favourites");
    forgetApplied();
    // Favourites is empty here, so there is nothing to step to.
    bar->stepVisiblePreset (+1);
    EXPECT_FALSE (applied());
}

TEST_F (PresetBarControllerTest, ChoosingACategoryAppliesItsPresetAtOnce)
{
    struct Case { const char* current; const char* chosen; const char* applied; };
    const Case cases[] {
        { "D", "Trio", "A" },       // the first entry when the current preset is not listed
        { "B", "Trio", "B" },       // the current preset again when it is
        { "B", "Solo", "D" },
        { "B", "Favourites", nullptr }, // nothing listed, nothing applied
    };

    for (const auto& c : cases)
    {
        // D lives in Solo and the other presets in Trio.
        apply (juce::String (c.current) == "D" ? "Solo" : "Trio", c.current);
        // Shown from All Sounds so that the chosen category is a change.
        show ("All Sounds");
        forgetApplied();
        // The synchronous notification runs chooseCategory through onChange before the checks;
        // category ids are index + 1.
        categoryBox.setSelectedId (processor->getFactoryCategories().indexOf (c.chosen) + 1, juce::sendNotificationSync);

        EXPECT_EQ (categoryBox.getText(), c.chosen);
        // Choosing the empty Favourites list must leave the current preset unchanged.
        EXPECT_EQ (applied(), c.applied != nullptr) << c.chosen;
        EXPECT_EQ (processor->currentPresetIdentity().name, c.applied != nullptr ? c.applied : c.current) << c.chosen;
    }

    // Choosing what is already chosen is no change.
    apply ("Trio", "B");
    forgetApplied();
    // Selecting the ids that are already selected must apply nothing.
    categoryBox.setSelectedId (categoryBox.getSelectedId(), juce::sendNotificationSync);
    presetBox.setSelectedId (presetBox.getSelectedId(), juce::sendNotificationSync);
    EXPECT_FALSE (applied());
}

TEST_F (PresetBarControllerTest, TheStarMovesThePresetToTheHeadAndAppliesNothing)
{
    apply ("Trio", "B");

    forgetApplied();
    // Marking B moves it to the head of the list and keeps it selected, with no load.
    bar->toggleFavourite();
    EXPECT_FALSE (applied());
    EXPECT_EQ (favouriteButton.getButtonText(), filledStar);
    EXPECT_EQ (items(), juce::StringArray (filledStar + " B", hollowStar + " A", hollowStar + " C"));
    EXPECT_EQ (presetBox.getText(), filledStar + " B");
    EXPECT_TRUE (processor->isPresetFavourite ("B", false));

    // C is marked too, then B is reapplied so that B is current when Favourites is shown, listed
    // as B then C.
    apply ("Trio", "C");
    bar->toggleFavourite();
    apply ("Trio", "B");
    show ("Favourites");
    EXPECT_EQ (items(), juce::StringArray (filledStar + " B", filledStar + " C"));

    // Unmarked in Favourites: gone from the list, the next favourite shown but not applied.
    forgetApplied();
    bar->toggleFavourite();
    EXPECT_FALSE (applied());
    EXPECT_EQ (items(), juce::StringArray (filledStar + " C"));
    EXPECT_EQ (presetBox.getText(), filledStar + " C");
    // The box now shows C, but the current preset is still B because nothing was applied.
    EXPECT_EQ (processor->currentPresetIdentity().name, "B");
    EXPECT_EQ (favouriteButton.getButtonText(), hollowStar);

    apply ("Favourites", "C");
    // Unmarking the last favourite empties the list, so the box has no items and no text.
    bar->toggleFavourite();
    EXPECT_EQ (presetBox.getNumItems(), 0);
    EXPECT_EQ (presetBox.getText(), juce::String());
}

TEST_F (PresetBarControllerTest, GeneratedSoundsAreNamedInTheBoxWithNothingSelected)
{
    show ("Trio");

    for (const bool evolve : { false, true, false, true })
    {
        // Random and evolved sounds alternate, and each is labelled with its own text.
        const auto sound = evolve ? processor->evolveCurrentQuorindPreset() : processor->createRandomQuorindPreset();
        const auto text = evolve ? PresetBarController::evolvedSoundText : PresetBarController::inspiredSoundText;
        const auto refreshes = presetsPageRefreshes;

        bar->showGeneratedSound (sound, text);

        EXPECT_EQ (presetBox.getText(), text);
        EXPECT_EQ (presetBox.getSelectedId(), 0);
        // The sound is not added to Trio, so its three entries remain and none is selected.
        EXPECT_EQ (presetBox.getNumItems(), 3); // the sound joins no list
        EXPECT_EQ (categoryBox.getText(), "Trio");
        // Index -1 marks a sound that is neither a factory nor a user preset in the library.
        EXPECT_EQ (processor->currentPresetIdentity().index, -1);
        EXPECT_FALSE (processor->currentPresetIdentity().isFactory);
        EXPECT_EQ (processor->currentPresetIdentity().name, sound.name);
        EXPECT_EQ (presetsPageRefreshes, refreshes + 1);
    }
    // Showing generated sounds never saved any of them as user presets.
    EXPECT_EQ (processor->getUserPresets().size(), 4u);
}

TEST_F (PresetBarControllerTest, AnEntryLoadsTheFirstPresetOfItsName)
{
    // A user preset named like the first factory preset: listed twice, both load the factory one.
    auto twin = processor->getUserPresets().front();
    // The twin is added last, so All Sounds lists the name both first and last.
    twin.name = processor->getFactoryPresets().front().name;
    libraryFieldsOf (*processor).userPresets.push_back (twin);

    show ("All Sounds");
    const auto names = processor->getFactoryPresetNames ("All Sounds");
    ASSERT_EQ (names.indexOf (twin.name), 0);
    const auto lastId = names.size();
    ASSERT_EQ (names[lastId - 1], twin.name);

    // A value other than 0 is set so that finding index 0 afterwards shows a load happened.
    libraryFieldsOf (*processor).currentPresetCombinedIndex = 7;
    // Picking the last entry loads the first preset of that name, the factory one, and the box
    // moves its selection to id 1.
    presetBox.setSelectedId (lastId, juce::sendNotificationSync);
    EXPECT_EQ (processor->currentPresetIdentity().index, 0);
    EXPECT_TRUE (processor->currentPresetIdentity().isFactory);
    EXPECT_EQ (presetBox.getSelectedId(), 1);

    // A selection outside the list stops before applying or refreshing.
    presetBox.setText ("stale", juce::dontSendNotification);
    forgetApplied();
    const auto refreshes = presetsPageRefreshes;
    // "stale" matches no item, so the call returns before applying anything or refreshing the
    // presets page.
    bar->loadSelectedPreset();
    EXPECT_FALSE (applied());
    EXPECT_EQ (presetsPageRefreshes, refreshes);
}

TEST_F (PresetBarControllerTest, AfterAFileTheUserCategoryShowsTheCurrentPreset)
{
    show ("Trio");
    const auto file = home.getChildFile ("Night Pad.adpreset");
    // The preset is saved under the name taken from the file, inside the temporary home.
    ASSERT_EQ (processor->saveCurrentPresetToFile (file), PresetSaveProblem::none);

    // The controller switches to the User category and selects the preset just saved.
    bar->showUserCategory();

    EXPECT_EQ (categoryBox.getText(), "User");
    EXPECT_EQ (presetBox.getText(), hollowStar + " Night Pad");
}

// A mark the favourites file could not take: the star, the box and the presets page stay
// as they were, and the user is told once per press; a mark that was saved tells nothing.
TEST_F (PresetBarControllerTest, AStarThatCouldNotBeSavedChangesNothingAndSaysSo)
{
    juce::StringArray reports;
    // Collects each message reported for a failed favourite so the test can count them and read
    // their text.
    bar->reportFailedFavourite = [&reports] (const juce::String& reason) { reports.add (reason); };

    apply ("Trio", "B");
    const auto favouritesFile = userPresetFolder().getChildFile ("Favourites.txt");
    // A directory where the favourites file should be makes writing that file fail.
    ASSERT_TRUE (favouritesFile.createDirectory().wasOk());

    const auto itemsBefore = items();
    const auto refreshes = presetsPageRefreshes;

    // Two presses check that each failed press reports exactly once and leaves the star, the list
    // and the refresh count unchanged.
    for (int press = 1; press <= 2; ++press)
    {
        bar->toggleFavourite();
        EXPECT_EQ (favouriteButton.getButtonText(), hollowStar);
        EXPECT_EQ (items(), itemsBefore);
        EXPECT_EQ (presetBox.getText(), hollowStar + " B");
        EXPECT_EQ (presetsPageRefreshes, refreshes);
        ASSERT_EQ (reports.size(), press);
        EXPECT_TRUE (reports[press - 1].contains (favouritesFile.getFullPathName())) << reports[press - 1];
    }
    EXPECT_FALSE (processor->isPresetFavourite ("B", false));

    // With the directory removed the mark can be saved, so the star fills and no further report is
    // made.
    ASSERT_TRUE (favouritesFile.deleteRecursively());
    bar->toggleFavourite();
    EXPECT_EQ (favouriteButton.getButtonText(), filledStar);
    EXPECT_EQ (reports.size(), 2);
}
