/*
 * Checks preset browsing over the combined list of factory presets followed by user presets. It
 * covers lookup by combined index, category listings with favourites first, name lookups per
 * category, favourite marks and applying by index. The scan helpers restate each rule as a plain
 * loop over the lists. expectIndexAnswersAsScans compares PresetBrowseIndex with them over every
 * category and name, including collisions by case, trailing space, duplicates and names chosen to
 * share one string hash. Each test adds its own presets and favourites through libraryFieldsOf.
 */
#include "support/CollidingNames.h"
#include "support/PresetLibraryFields.h"
#include "support/TempHome.h"

#include "presets/Favourites.h"
#include "presets/PresetBrowseIndex.h"
#include "processor/PluginProcessor.h"

namespace
{
// Only name and category are set; every other field keeps PresetData's defaults.
UserPreset userPreset (const juce::String& name, const juce::String& category)
{
    PresetData preset;
    preset.name = name;
    preset.category = category;
    return UserPreset (preset);
}

// The three fixed words come first, then the factory categories in their order.
const juce::StringArray fixedAndFactoryCategories {
    "All Sounds", "Favourites", "User", "Wood Instruments", "Metal Instruments", "Crystal Instruments",
    "Dark Bass & Low Strings", "Hollow Organic Bodies", "Cinematic Hybrid"
};

// A processor with no user presets and no favourites, whatever the folder held.
class PresetBrowseTest : public TempHomeTest
{
protected:
    // The processor is built after TempHomeTest::SetUp, so it loads from the temporary home.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        processor = std::make_unique<QuorindHalvoAudioProcessor>();
        libraryFieldsOf (*processor).userPresets.clear();
        libraryFieldsOf (*processor).favourites.clear();
    }

    void TearDown() override
    {
        // The processor is released before the temporary home is torn down.
        processor.reset();
        TempHomeTest::TearDown();
    }

    std::unique_ptr<QuorindHalvoAudioProcessor> processor;
};
// The lookup by plain scans, as the rules read: the first factory preset of the name that
// the category passes, else the first such user preset.
int scanLookup (const QuorindHalvoAudioProcessor& p, const juce::String& category, const juce::String& name)
{
    // All Sounds and Favourites pass every preset here, so a lookup does not require a favourite.
    // User passes every user preset plus factory presets filed under User; any other word must
    // equal the category exactly.
    const auto passes = [&category] (const PresetData& preset, bool isFactory)
    {
        if (category == "All Sounds" || category == "Favourites") return true;
        if (category == "User") return ! isFactory || preset.category == "User";
        return preset.category == category;
    };

    // Factory presets are scanned first, so a factory preset sharing a name with a user preset
    // wins. User results are offset by the factory count, e.g. with 50 factory presets the first
    // user preset is 50.
    const auto factoryCount = (int) p.getFactoryPresets().size();
    for (int i = 0; i < factoryCount; ++i)
        if (p.getFactoryPresets()[(size_t) i].name == name && passes (p.getFactoryPresets()[(size_t) i], true))
            return i;
    for (int i = 0; i < (int) p.getUserPresets().size(); ++i)
        if (p.getUserPresets()[(size_t) i].name == name && passes (p.getUserPresets()[(size_t) i], false))
            return factoryCount + i;
    return -1;
}

bool scanFavourite (const QuorindHalvoAudioProcessor& p, const juce::String& name, bool isFactory)
{
    // The key records whether the preset is factory or user, so the same name can be a favourite
    // in one list and not in the other.
    const auto key = makeFavouriteKey (name, isFactory);
    for (const auto& entry : p.getFavourites())
        if (entry == key)
            return true;
    return false;
}

// Every preset of the combined list in its order, and whether it is a factory preset.
std::vector<std::pair<const PresetData*, bool>> combinedPresetList (const QuorindHalvoAudioProcessor& p)
{
    // Factory entries come first, then user entries, each tagged with whether it is a factory
    // preset.
    std::vector<std::pair<const PresetData*, bool>> presets;
    for (const auto& preset : p.getFactoryPresets())
        presets.emplace_back (&preset, true);
    for (const auto& preset : p.getUserPresets())
        presets.emplace_back (&preset, false);
    return presets;
}

juce::StringArray scanPresetNames (const QuorindHalvoAudioProcessor& p, const juce::String& category)
{
    // Two buckets, each keeping list order: favourites, then the rest. Under Favourites only
    // favourites are listed, so rest stays empty.
    juce::StringArray favouritesFirst, rest;
    for (const auto& [entry, isFactory] : combinedPresetList (p))
    {
        const bool favourite = scanFavourite (p, entry->name, isFactory);
        const bool listed = category == "All Sounds" || (category == "Favourites" ? favourite
                            : category == "User" ? (! isFactory || entry->category == "User")
                                                 : entry->category == category);
        if (listed)
            (favourite ? favouritesFirst : rest).add (entry->name);
    }
    favouritesFirst.addArray (rest);
    return favouritesFirst;
}

// Every listing, lookup and favourite test of the index against scans of the lists, for
// the index's own categories and one nobody has, and for `names` besides the listed ones.
void expectIndexAnswersAsScans (const QuorindHalvoAudioProcessor& p, juce::StringArray names)
{
    // The index is built once, from the library as it stands when this is called.
    const PresetBrowseIndex index (p.presetLibrary);

    // names is taken by value, so adding every listed name only changes this copy;
    // addIfNotAlreadyThere skips repeats.
    for (const auto& listed : combinedPresetList (p))
        names.addIfNotAlreadyThere (listed.first->name);

    auto categories = index.categories();
    // A category that no preset has, whose listing should be empty and whose lookups should give
    // -1.
    categories.add ("Nobody's");

    for (const auto& category : categories)
    {
        EXPECT_EQ (index.presetNames (category), scanPresetNames (p, category)) << category;

        for (const auto& name : names)
            EXPECT_EQ (index.findPreset (category, name), scanLookup (p, category, name)) << category << " / " << name;
    }

    // Favourite marks are compared for both the factory and the user sense of every name.
    for (const auto& name : names)
        for (const bool isFactory : { true, false })
            EXPECT_EQ (index.isFavourite (name, isFactory), scanFavourite (p, name, isFactory)) << name << " " << (int) isFactory;
}
} // namespace

TEST_F (PresetBrowseTest, IndexOutsideTheCombinedListGivesTheDefaultRecord)
{
    auto& p = *processor;
    auto fields = libraryFieldsOf (p);
    fields.userPresets.push_back (userPreset ("Mine", "User"));
    const int factoryCount = (int) p.getFactoryPresets().size();

    // Indices -1 and factoryCount + 1 both fall outside the combined list and give the default
    // record, Resonant Origin with seed 1; factoryCount itself is the first user preset.
    EXPECT_EQ (p.getPresetData (-1).name, "Resonant Origin");
    EXPECT_EQ (p.getPresetData (factoryCount + 1).name, "Resonant Origin");
    EXPECT_EQ (p.getPresetData (factoryCount + 1).seed, 1);
    EXPECT_EQ (p.getPresetData (factoryCount).name, "Mine");
    EXPECT_EQ (p.getPresetData (0).name, "Cedar Finger Pluck");
    EXPECT_EQ (p.getPresetData (49).name, "Blade Hammer Strike");
}

TEST_F (PresetBrowseTest, CategoriesAreTheFixedWordsThenFactoryThenNewUserCategories)
{
    auto& p = *processor;
    auto fields = libraryFieldsOf (p);
    EXPECT_EQ (p.getFactoryCategories(), fixedAndFactoryCategories);

    // User presets filed under a fixed word or an existing factory category add nothing to the
    // list.
    fields.userPresets.push_back (userPreset ("a", "User"));
    fields.userPresets.push_back (userPreset ("b", "All Sounds"));
    fields.userPresets.push_back (userPreset ("c", "Favourites"));
    fields.userPresets.push_back (userPreset ("d", "Wood Instruments"));
    EXPECT_EQ (p.getFactoryCategories(), fixedAndFactoryCategories);

    // Categories match case-sensitively, so user counts as new; each new category is added once,
    // in first-seen order.
    fields.userPresets.push_back (userPreset ("e", "user"));
    fields.userPresets.push_back (userPreset ("f", "Drones"));
    fields.userPresets.push_back (userPreset ("g", "user"));
    fields.userPresets.push_back (userPreset ("h", "Drones"));

    auto expected = fixedAndFactoryCategories;
    expected.add ("user");
    expected.add ("Drones");
    EXPECT_EQ (p.getFactoryCategories(), expected);
}

TEST_F (PresetBrowseTest, NamesByCategoryListFavouritesFirst)
{
    auto& p = *processor;
    auto fields = libraryFieldsOf (p);
    fields.userPresets.push_back (userPreset ("Late Pad", "Drones"));
    fields.userPresets.push_back (userPreset ("Mine", "User"));

    // With no favourites the Favourites listing is empty, and an unknown category lists nothing;
    // User lists every user preset whatever its own category.
    EXPECT_TRUE (p.getFactoryPresetNames ("Favourites").isEmpty());
    EXPECT_TRUE (p.getFactoryPresetNames ("Nobody's").isEmpty());
    EXPECT_EQ (p.getFactoryPresetNames ("User"), juce::StringArray ({ "Late Pad", "Mine" }));
    EXPECT_EQ (p.getFactoryPresetNames ("Drones"), juce::StringArray ({ "Late Pad" }));

    const auto wood = p.getFactoryPresetNames ("Wood Instruments");
    ASSERT_EQ (wood.size(), 9);
    EXPECT_EQ (wood[0], "Cedar Finger Pluck");
    EXPECT_EQ (wood[8], "Willow Finger Pluck");

    fields.favourites.add ("U:Mine");
    fields.favourites.add ("F:Oak Finger Pluck");

    // The 52 entries are the 50 factory presets plus the two user ones; the two favourites move to
    // the front in list order, factory before user.
    const auto all = p.getFactoryPresetNames ("All Sounds");
    ASSERT_EQ (all.size(), 52);
    EXPECT_EQ (all[0], "Oak Finger Pluck");
    EXPECT_EQ (all[1], "Mine");          // a favourite user preset before every other factory preset
    EXPECT_EQ (all[2], "Cedar Finger Pluck");
    EXPECT_EQ (all[51], "Late Pad");

    EXPECT_EQ (p.getFactoryPresetNames ("Favourites"), juce::StringArray ({ "Oak Finger Pluck", "Mine" }));
    // Favourites come first inside a single category's listing too.
    EXPECT_EQ (p.getFactoryPresetNames ("Wood Instruments")[0], "Oak Finger Pluck");
}

TEST_F (PresetBrowseTest, SharedNamesAndExactMatching)
{
    auto& p = *processor;
    auto fields = libraryFieldsOf (p);
    fields.userPresets.push_back (userPreset ("Cedar Finger Pluck", "User"));
    fields.favourites.add ("U:Cedar Finger Pluck");
    const int factoryCount = (int) p.getFactoryPresets().size();

    EXPECT_EQ (p.getFactoryPresetNames ("Favourites"), juce::StringArray ({ "Cedar Finger Pluck" }));
    // With the same name in both lists, lookups that pass factory presets find factory index 0.
    // User passes only the user preset, found at factoryCount, and a category neither preset has
    // gives -1.
    EXPECT_EQ (p.findFactoryPresetIndex ("Favourites", "Cedar Finger Pluck"), 0);
    EXPECT_EQ (p.findFactoryPresetIndex ("All Sounds", "Cedar Finger Pluck"), 0);
    EXPECT_EQ (p.findFactoryPresetIndex ("User", "Cedar Finger Pluck"), factoryCount);
    EXPECT_EQ (p.findFactoryPresetIndex ("Wood Instruments", "Cedar Finger Pluck"), 0);
    EXPECT_EQ (p.findFactoryPresetIndex ("Metal Instruments", "Cedar Finger Pluck"), -1);
    EXPECT_EQ (p.findFactoryPresetIndex ("User", "Bronze Hammer Strike"), -1);
    EXPECT_EQ (p.findFactoryPresetIndex ("Metal Instruments", "Bronze Hammer Strike"), 1);

    // Only the user preset carries the star, because the key tells the two lists apart.
    EXPECT_TRUE (p.isPresetFavourite ("Cedar Finger Pluck", false));
    EXPECT_FALSE (p.isPresetFavourite ("Cedar Finger Pluck", true));

    // A name with a space at its end has the star of the name without it: the favourites
    // file cannot keep them apart, as its reader trims each line's ends.
    struct NearMiss { const char* name; bool sharesTheStar; };
    // Case and a leading space make different names; the trailing-space name is the only near miss
    // that shares the star.
    for (const auto& [nearMiss, sharesTheStar] : { NearMiss { "cedar finger pluck", false },
                                                   NearMiss { "Cedar Finger Pluck ", true },
                                                   NearMiss { " Cedar Finger Pluck", false } })
    {
        EXPECT_EQ (p.findFactoryPresetIndex ("All Sounds", nearMiss), -1) << nearMiss;
        EXPECT_EQ (p.isPresetFavourite (nearMiss, false), sharesTheStar) << nearMiss;
    }
}

// Applying by combined index makes that preset current; an index outside the lists changes
// nothing, not even the identity of the preset applied before.
TEST_F (PresetBrowseTest, ApplyingByIndexMakesThePresetCurrentAndIgnoresIndicesOutside)
{
    // Built before the factory names for the cases are read.
    processor->ensureFactoryPresetsBuilt();
    libraryFieldsOf (*processor).userPresets.push_back (userPreset ("Mine", "User"));
    const int factoryCount = (int) processor->getFactoryPresets().size();

    struct Case { int index; bool applied; int expectedIndex; bool expectedFactory; juce::String expectedName; };
    // Cases run in order: the two out-of-range indices come after Mine was applied, and must leave
    // its identity in place.
    const Case cases[] {
        { 3, true, 3, true, processor->getFactoryPresets()[3].name },
        { factoryCount, true, factoryCount, false, "Mine" },
        { -1, false, factoryCount, false, "Mine" },
        { factoryCount + 1, false, factoryCount, false, "Mine" },
    };

    for (const auto& c : cases)
    {
        // Cleared each time, so the flag shows whether this particular call applied.
        processor->presetApplyPending = false;
        EXPECT_EQ (processor->applyPresetAt (c.index), c.applied) << c.index;
        EXPECT_EQ (processor->presetApplyPending.load(), c.applied) << c.index;
        EXPECT_EQ (processor->currentPresetIdentity().index, c.expectedIndex) << c.index;
        EXPECT_EQ (processor->currentPresetIdentity().isFactory, c.expectedFactory) << c.index;
        EXPECT_EQ (processor->currentPresetIdentity().name, c.expectedName) << c.index;
    }
}

// The hash lookups answer exactly what scans of the lists answer, over names and
// categories that collide in every way the rules tell apart.
TEST_F (PresetBrowseTest, TheBrowseIndexAnswersAsScansOfTheListsDo)
{
    auto& p = *processor;
    auto fields = libraryFieldsOf (p);
    const auto firstFactory = p.getFactoryPresets()[0].name;
    const auto thirdFactory = p.getFactoryPresets()[2].name;

    // Factory presets added by hand: one filed under User, and one repeating the third factory
    // name under a new category.
    fields.factoryPresets.push_back (userPreset ("Filed Under User", "User"));
    fields.factoryPresets.push_back (userPreset (thirdFactory, "Pads")); // a second factory preset of a name
    // Collisions the rules tell apart: one name in two categories, a case variant, a trailing
    // space, a name also used by a factory preset, a lowercase user category, a fixed word used as
    // a category, and a repeated identical preset.
    fields.userPresets = {
        userPreset (firstFactory, p.getFactoryPresets()[0].category), // shadows a factory preset
        userPreset ("Pad", "Pads"),
        userPreset ("Pad", "Keys"),
        userPreset ("pad", "Pads"),
        userPreset ("Pad ", "Pads"),
        userPreset ("Filed Under User", "Pads"),
        userPreset ("Lower", "user"),
        userPreset ("Fixed", "All Sounds"),
        userPreset ("Pad", "Pads"),
    };
    // Favourites include repeats, an F key for a name only user presets have, and a string that is
    // not in key form.
    fields.favourites = { "U:Pad", "F:" + thirdFactory, "U:Pad", "F:Pad", "not a key", "U:" + firstFactory, "U:Filed Under User" };

    // New categories follow the factory ones in first-seen order: Pads from the added factory
    // preset, then Keys and user; User and All Sounds are not repeated.
    EXPECT_EQ (PresetBrowseIndex (p.presetLibrary).categories(),
               juce::StringArray ({ "All Sounds", "Favourites", "User", "Wood Instruments", "Metal Instruments",
                                    "Crystal Instruments", "Dark Bass & Low Strings", "Hollow Organic Bodies",
                                    "Cinematic Hybrid", "Pads", "Keys", "user" }));
    // Extra names no preset has, a case variant and the empty string are looked up as well.
    expectIndexAnswersAsScans (p, { "Nobody", "PAD", "" });
}

// Names and categories a file can choose so that the framework's string hash sends them
// all to one bucket: the answers stay those of the scans, shared names and all.
TEST_F (PresetBrowseTest, NamesThatShareOneHashAreAnsweredAsScansAnswer)
{
    auto& p = *processor;
    auto fields = libraryFieldsOf (p);
    // All 1024 names are checked to share one hash, and so are the U: keys of two of them, so the
    // index's buckets really collide.
    const auto names = makeCollidingNames (1024, 10);
    for (const auto& name : names)
        ASSERT_EQ (name.hash(), names[0].hash()) << name;
    ASSERT_EQ (("U:" + names[1]).hash(), ("U:" + names[2]).hash());

    // Categories of the same shape, so that name and category collide in every pairing.
    const juce::StringArray categories { names[1023], names[1022], names[1021], "User" };

    fields.factoryPresets.push_back (userPreset (names[5], names[1023]));
    fields.factoryPresets.push_back (userPreset (names[6], "User"));

    // 1100 user presets cycle through 950 names and four categories, so names repeat across
    // categories: presets 0 and 950 both use names[0], under names[1023] and names[1021]
    // respectively.
    for (int i = 0; i < 1100; ++i)
        fields.userPresets.push_back (userPreset (names[i % 950], categories[i % categories.size()]));

    // Every third name is a user favourite, the first twelve are also factory favourites, and
    // names[3] is added a second time.
    for (int i = 0; i < names.size(); i += 3)
        fields.favourites.add ("U:" + names[i]);
    for (int i = 0; i < 12; ++i)
        fields.favourites.add ("F:" + names[i]);
    fields.favourites.add ("U:" + names[3]);

    // The order follows the first added factory preset (names[1023]), then the user cycle
    // (names[1022], names[1021]); User is a fixed word and adds nothing.
    auto expectedCategories = fixedAndFactoryCategories;
    expectedCategories.addArray ({ names[1023], names[1022], names[1021] });
    EXPECT_EQ (PresetBrowseIndex (p.presetLibrary).categories(), expectedCategories);

    // Names 950 on are listed by no preset; some of them are favourites all the same.
    expectIndexAnswersAsScans (p, names);
}
