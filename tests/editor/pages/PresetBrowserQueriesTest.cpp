/*
 * Exercises buildPresetRows and factoryIdeaCandidates on the library that
 * pagetest::fillBrowserLibrary puts into the processor. The fixture records the factory count and
 * the last factory preset's name, so expectations do not depend on the size of the factory list.
 * rows wraps the source, category and search triple, and namesOf reduces rows to names for ordered
 * comparison. As the tests read it, the library adds user presets "Mine" and "Glass Dream" (filed
 * under Zephyr Pads), plus one that shares factory preset 0's name. The favourites are "Mine" and
 * the last factory preset.
 */
#include "editor/pages/PageTestSupport.h"
#include "editor/pages/PresetBrowserQueries.h"

#include <algorithm>
#include <set>

namespace
{
class PresetBrowserQueriesTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        pagetest::fillBrowserLibrary (*processor);
        // Read in SetUp because user presets take indexes from factoryCount upward, as the checks
        // on presetIndex expect.
        factoryCount = (int) processor->getFactoryPresets().size();
        lastFactoryName = processor->getFactoryPresets().back().name;
    }

    std::vector<PresetRow> rows (const juce::String& source, const juce::String& category, const juce::String& search = {})
    {
        return buildPresetRows (*processor, { source, category, search });
    }

    static juce::StringArray namesOf (const std::vector<PresetRow>& list)
    {
        juce::StringArray names;
        for (const auto& row : list)
            names.add (row.name);
        return names;
    }

    int factoryCount = 0;
    juce::String lastFactoryName;
};
} // namespace

TEST_F (PresetBrowserQueriesTest, EverythingListsFavouritesFirstAndResolvesADuplicateNameToTheFactoryPreset)
{
    const auto all = rows ("All", "All Sounds");
    // The factory rows, plus "Mine", "Glass Dream" and the extra row for the duplicate name: 3
    // more. Favourites are listed first without a second row further down.
    ASSERT_EQ ((int) all.size(), factoryCount + 3);

    EXPECT_EQ (all[0].name, lastFactoryName);
    EXPECT_TRUE (all[0].isFactory && all[0].isFavourite);
    // presetIndex is the processor's own index: 0 to factoryCount - 1 for factory presets, then
    // the user presets in order.
    EXPECT_EQ (all[0].presetIndex, factoryCount - 1);
    EXPECT_EQ (all[1].name, "Mine");
    EXPECT_FALSE (all[1].isFactory);
    EXPECT_TRUE (all[1].isFavourite);
    EXPECT_EQ (all[1].presetIndex, factoryCount);

    // The user preset that shares factory preset 0's name shows as a second factory row.
    const auto copiesOfFirst = std::count_if (all.begin(), all.end(), [] (const PresetRow& row) { return row.presetIndex == 0; });
    EXPECT_EQ (copiesOfFirst, 2);
    // Index factoryCount + 1 is the user preset with the duplicate name; it never appears under
    // its own index.
    EXPECT_TRUE (std::none_of (all.begin(), all.end(), [this] (const PresetRow& row) { return row.presetIndex == factoryCount + 1; }));

    // isFactory follows from the index in every row, including the row resolved from the duplicate
    // name.
    for (const auto& row : all)
        EXPECT_EQ (row.isFactory, row.presetIndex < factoryCount) << row.name;
}

TEST_F (PresetBrowserQueriesTest, SourceCategoryAndSearchFilterTheRows)
{
    // expected holds the names in row order.
    struct Case { const char* source; const char* category; const char* search; juce::StringArray expected; };

    const std::vector<Case> cases {
        { "User", "All Sounds", "", { "Mine", "Glass Dream" } },    // the duplicate resolves to factory: no row
        { "User", "Zephyr Pads", "", { "Glass Dream" } },
        { "Favourites", "Zephyr Pads", "", { lastFactoryName, "Mine" } }, // category ignored
        { "Factory", "User", "", {} },                              // no factory preset is filed under User
        { "All", "All Sounds", "MINE", { "Mine" } },                // case ignored
        { "All", "All Sounds", "zephyr", { "Glass Dream" } },        // matches the category
        { "All", "All Sounds", "dream zeph", { "Glass Dream" } },  // across the blank between name and category
        { "", "Zephyr Pads", "  ", { "Glass Dream" } },              // empty source is All, blank search filters nothing
    };

    for (const auto& c : cases)
        EXPECT_EQ (namesOf (rows (c.source, c.category, c.search)).joinIntoString (", "), c.expected.joinIntoString (", "))
            << c.source << " / " << c.category << " / '" << c.search << "'";

    // An empty source and an empty category act as "All" and "All Sounds".
    EXPECT_EQ (rows ("", "").size(), rows ("All", "All Sounds").size());
    // With "Factory" and an empty category: every factory preset, plus the duplicate-name row that
    // resolves to factory preset 0, giving factoryCount + 1.
    EXPECT_EQ ((int) rows ("Factory", "").size(), factoryCount + 1);
}

TEST_F (PresetBrowserQueriesTest, FactoryIdeaCandidatesAreTheChosenCategorysFactoryPresets)
{
    auto& p = *processor;
    std::set<int> everyFactoryPreset;
    for (int i = 0; i < factoryCount; ++i)
        everyFactoryPreset.insert (i);

    // None of these listings is a factory category, so each one yields every factory preset.
    for (const auto* listing : { "All Sounds", "User", "Favourites", "", "  " })
    {
        const auto candidates = factoryIdeaCandidates (p, listing);
        EXPECT_EQ (std::set<int> (candidates.begin(), candidates.end()), everyFactoryPreset) << listing;
        // Factory preset 0's name is listed twice (once through the user copy), so it counts twice.
        EXPECT_EQ ((int) candidates.size(), factoryCount + 1) << listing;
    }

    // The padding is ignored: the count must equal the number of factory presets whose category is
    // exactly "Metal Instruments".
    const auto metal = factoryIdeaCandidates (p, " Metal Instruments ");
    const auto metalCount = std::count_if (p.getFactoryPresets().begin(), p.getFactoryPresets().end(),
                                           [] (const auto& preset) { return preset.category == "Metal Instruments"; });
    // Guards against a vacuous pass if the library held no preset in this category.
    ASSERT_GT (metalCount, 0);
    EXPECT_EQ ((long) metal.size(), (long) metalCount);
    for (const int index : metal)
        EXPECT_EQ (p.getPresetData (index).category, "Metal Instruments");

    // "Zephyr Pads" is carried only by a user preset, so there is no factory candidate.
    EXPECT_TRUE (factoryIdeaCandidates (p, "Zephyr Pads").empty());
}
