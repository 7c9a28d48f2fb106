/*
 * Checks the factory bank a processor builds: fifty records interleaved over six banks, each with
 * the name, category and seed its row expects, sound values derived from its bank and design
 * number, and one random value replayed from its own fixed seed. factoryRows fixes the expected
 * order, bankExpectations and expectedBodyType give the per-bank values the first test compares
 * against, and expectIdenticalRecords walks the sound field table to compare two records bit for
 * bit. Further tests check that a second build call keeps the same storage, that two processors
 * hold identical banks, and that a new processor starts on record zero. Each test runs in the
 * temporary home that TempHomeTest sets up.
 */
#include "support/TempHome.h"

#include "sound/SoundFieldTable.h"
#include "processor/PluginProcessor.h"

#include <cstring>
#include <map>

namespace
{
// One expected record, in the order getFactoryPresets must return it; bank and design locate it,
// and the tests derive its seed and several sound values from these two numbers.
struct FactoryRow
{
    // Compared with the record's name, which also labels SCOPED_TRACE and failure messages.
    const char* name;
    const char* category;
    // bank runs 0 to 5 and also indexes bankExpectations; design counts from 0 within its bank, up
    // to 8 in the first two banks and up to 7 in the rest.
    int bank, design;
};

// The bank in build order: design 0 of the six banks, then design 1, and so on.
const FactoryRow factoryRows[] {
    { "Cedar Finger Pluck", "Wood Instruments", 0, 0 },
    { "Bronze Hammer Strike", "Metal Instruments", 1, 0 },
    { "Quartz Bell Pluck", "Crystal Instruments", 2, 0 },
    { "Obsidian Sub Pluck", "Dark Bass & Low Strings", 3, 0 },
    { "Hollow Cedar Air Pluck", "Hollow Organic Bodies", 4, 0 },
    { "Eclipse Trailer Pluck", "Cinematic Hybrid", 5, 0 },
    { "Maple Finger Pluck", "Wood Instruments", 0, 1 },
    { "Iron Hammer Strike", "Metal Instruments", 1, 1 },
    { "Prism Bell Pluck", "Crystal Instruments", 2, 1 },
    { "Blackwood Sub Pluck", "Dark Bass & Low Strings", 3, 1 },
    { "Gourd Air Pluck", "Hollow Organic Bodies", 4, 1 },
    { "Alien Harp Trailer Pluck", "Cinematic Hybrid", 5, 1 },
    { "Walnut Finger Pluck", "Wood Instruments", 0, 2 },
    { "Steel Hammer Strike", "Metal Instruments", 1, 2 },
    { "Ice Bell Pluck", "Crystal Instruments", 2, 2 },
    { "Ironwood Sub Pluck", "Dark Bass & Low Strings", 3, 2 },
    { "Reed Air Pluck", "Hollow Organic Bodies", 4, 2 },
    { "Future Lute Trailer Pluck", "Cinematic Hybrid", 5, 2 },
    { "Oak Finger Pluck", "Wood Instruments", 0, 3 },
    { "Titanium Hammer Strike", "Metal Instruments", 1, 3 },
    { "Glass Bell Pluck", "Crystal Instruments", 2, 3 },
    { "Sub Bronze Sub Pluck", "Dark Bass & Low Strings", 3, 3 },
    { "Bone Air Pluck", "Hollow Organic Bodies", 4, 3 },
    { "Synthetic Koto Trailer Pluck", "Cinematic Hybrid", 5, 3 },
    { "Bamboo Finger Pluck", "Wood Instruments", 0, 4 },
    { "Copper Hammer Strike", "Metal Instruments", 1, 4 },
    { "Opal Bell Pluck", "Crystal Instruments", 2, 4 },
    { "Night Alloy Sub Pluck", "Dark Bass & Low Strings", 3, 4 },
    { "Clay Air Pluck", "Hollow Organic Bodies", 4, 4 },
    { "Nebula Trailer Pluck", "Cinematic Hybrid", 5, 4 },
    { "Birch Finger Pluck", "Wood Instruments", 0, 5 },
    { "Anvil Hammer Strike", "Metal Instruments", 1, 5 },
    { "Sapphire Bell Pluck", "Crystal Instruments", 2, 5 },
    { "Tar Sub Pluck", "Dark Bass & Low Strings", 3, 5 },
    { "Shell Air Pluck", "Hollow Organic Bodies", 4, 5 },
    { "Ancient Tech Trailer Pluck", "Cinematic Hybrid", 5, 5 },
    { "Ash Finger Pluck", "Wood Instruments", 0, 6 },
    { "Silver Hammer Strike", "Metal Instruments", 1, 6 },
    { "Diamond Bell Pluck", "Crystal Instruments", 2, 6 },
    { "Abyss Sub Pluck", "Dark Bass & Low Strings", 3, 6 },
    { "Coconut Air Pluck", "Hollow Organic Bodies", 4, 6 },
    { "Orbit Trailer Pluck", "Cinematic Hybrid", 5, 6 },
    { "Rosewood Finger Pluck", "Wood Instruments", 0, 7 },
    { "Rust Hammer Strike", "Metal Instruments", 1, 7 },
    { "Frost Bell Pluck", "Crystal Instruments", 2, 7 },
    { "Low Oak Sub Pluck", "Dark Bass & Low Strings", 3, 7 },
    { "Cave Wood Air Pluck", "Hollow Organic Bodies", 4, 7 },
    { "Otherwood Trailer Pluck", "Cinematic Hybrid", 5, 7 },
    { "Willow Finger Pluck", "Wood Instruments", 0, 8 },
    { "Blade Hammer Strike", "Metal Instruments", 1, 8 },
};

// Per bank: body type for even/odd designs where it alternates, exciter and string steps
// in sixths (hybrid moves with the design, see below), and the two wave shapes.
struct BankExpectation
{
    // Expected shapes for the first and second oscillator, compared as they stand with waveType
    // and osc2WaveType.
    int waveType, osc2WaveType;
    // Expected aether and drift in steps of one sixth; bank 5 holds -1 because its steps are
    // worked out from the design number instead.
    int aetherSixths, driftSixths;
};

// Indexed by FactoryRow::bank, so the order must follow the banks 0 to 5.
const BankExpectation bankExpectations[6] {
    { 0, 2, 0, 0 }, { 1, 3, 4, 2 }, { 1, 3, 4, 6 }, { 0, 0, 6, 2 }, { 4, 1, 0, 1 }, { 3, 4, -1, -1 },
};

// Expected morphMode for a bank and design. Bank 2 gives 6 on designs 0, 3 and 6 and 1 otherwise;
// bank 3 gives 5 on even designs and 2 on odd ones.
int expectedBodyType (int bank, int m)
{
    // The -1 entries belong to banks 2 and 3, which return before fixed is read.
    constexpr int fixed[6] { 0, 2, -1, -1, 4, 3 };
    if (bank == 2) return m % 3 == 0 ? 6 : 1;
    if (bank == 3) return m % 2 == 0 ? 5 : 2;
    return fixed[bank];
}

// Bit-exact comparison of two records, every field of the table plus the identity.
void expectIdenticalRecords (const PresetData& a, const PresetData& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.category, b.category);
    EXPECT_EQ (a.seed, b.seed);

    for (const auto& field : getSoundFieldTable())
    {
        switch (field.kind)
        {
            case SoundFieldKind::Float:
            {
                const float x = field.floatIn (a), y = field.floatIn (b);
                // Comparing bytes makes 0.0 and -0.0 count as different and lets two equal NaN
                // patterns match, where a float comparison would do the opposite.
                EXPECT_EQ (std::memcmp (&x, &y, sizeof (float)), 0) << a.name << " " << field.identifier;
                break;
            }
            case SoundFieldKind::Int:
                EXPECT_EQ (field.intIn (a), field.intIn (b)) << a.name << " " << field.identifier;
                break;
            case SoundFieldKind::Switch:
                EXPECT_EQ (field.switchIn (a), field.switchIn (b)) << a.name << " " << field.identifier;
                break;
        }
    }
}

using FactoryBankTest = TempHomeTest;
} // namespace

TEST_F (FactoryBankTest, FiftyRecordsInInterleavedOrderWithNamesCategoriesAndSeeds)
{
    QuorindHalvoAudioProcessor processor;
    const auto& bank = processor.getFactoryPresets();
    ASSERT_EQ (bank.size(), std::size (factoryRows));

    for (size_t i = 0; i < bank.size(); ++i)
    {
        const auto& row = factoryRows[i];
        const auto& record = bank[i];
        SCOPED_TRACE (row.name);

        EXPECT_EQ (record.name, row.name);
        EXPECT_EQ (record.category, row.category);
        // For example Glass Bell Pluck, bank 2 design 3, expects 23172808704 + 3 + 2000 =
        // 23172810707.
        EXPECT_EQ (record.seed, 23172808704LL + row.design + 1000 * row.bank);
        EXPECT_LE (row.design, 8);

        const auto& expected = bankExpectations[row.bank];
        // Bank 5 steps with the design: design 7 gives aether 7 % 7 = 0 sixths and drift 2 + 7 % 3
        // = 3 sixths, so 0.5.
        const int aetherSixths = row.bank == 5 ? row.design % 7 : expected.aetherSixths;
        const int driftSixths = row.bank == 5 ? 2 + row.design % 3 : expected.driftSixths;
        EXPECT_EQ (record.aether, (float) aetherSixths / 6.0f);
        EXPECT_EQ (record.drift, (float) driftSixths / 6.0f);
        EXPECT_EQ (record.morphMode, expectedBodyType (row.bank, row.design));
        EXPECT_EQ (record.waveType, expected.waveType);
        EXPECT_EQ (record.osc2WaveType, expected.osc2WaveType);

        // Cycles flat, centred, sharp over designs 0, 1, 2, then repeats.
        constexpr float osc2Fine[3] { -0.12f, 0.0f, 0.12f };
        EXPECT_EQ (record.osc2Fine, osc2Fine[row.design % 3]);
        // Design 8 gives 8 % 7 = 1, so (0.2 + 0.055) * 0.85 = 0.21675.
        EXPECT_EQ (record.env2Release, (0.2f + 0.055f * (float) (row.design % 7)) * 0.85f);
        EXPECT_TRUE (record.unisonRandomPhaseEnabled);

        for (int slot = 0; slot < PresetData::numMatrixSlots; ++slot)
        {
            EXPECT_EQ (record.matrixSource[(size_t) slot], 0);
            EXPECT_EQ (record.matrixTarget[(size_t) slot], 0);
            EXPECT_EQ (record.matrixAmount[(size_t) slot], 0.0f);
        }
    }
}

TEST_F (FactoryBankTest, BankValuesThePartNamesPerRecord)
{
    QuorindHalvoAudioProcessor processor;
    const auto& bank = processor.getFactoryPresets();

    // Consonant intervals: a fifth above on the fourth design, except for the bass.
    EXPECT_EQ (bank[18].osc2Coarse, -5);   // Oak Finger Pluck
    // The bass record goes two octaves down instead of a fifth up.
    EXPECT_EQ (bank[21].osc2Coarse, -24);  // Sub Bronze Sub Pluck
    EXPECT_EQ (bank[20].osc2Coarse, 7);    // Glass Bell Pluck
    // Design 0 of bank 0 sits an octave down, while design 0 of bank 2 stays in unison.
    EXPECT_EQ (bank[0].osc2Coarse, -12);
    EXPECT_EQ (bank[2].osc2Coarse, 0);

    for (const auto& record : bank)
    {
        if (record.category != "Dark Bass & Low Strings")
            continue;

        SCOPED_TRACE (record.name);
        EXPECT_EQ (record.gain, 1.2f);
        // Bass records have fixed gain, at most 0.22 reverb and no delay.
        EXPECT_LE (record.reverbMix, 0.22f);
        EXPECT_EQ (record.delayMix, 0.0f);
    }

    std::map<juce::String, int> perCategory;
    for (const auto& record : bank)
        ++perCategory[record.category];

    // Designs run to 8 only in the first two banks, so the fifty rows split as 9 + 9 + 4 × 8.
    EXPECT_EQ (perCategory["Wood Instruments"], 9);
    EXPECT_EQ (perCategory["Metal Instruments"], 9);
    for (const char* category : { "Crystal Instruments", "Dark Bass & Low Strings", "Hollow Organic Bodies", "Cinematic Hybrid" })
        EXPECT_EQ (perCategory[category], 8) << category;
}

TEST_F (FactoryBankTest, EachRecordDrawsFromItsOwnFixedSeed)
{
    QuorindHalvoAudioProcessor processor;

    // The first common exciter draw follows the exciter row: five draws for Finger, Pick,
    // Felt and Bow, four for Wood, Metal and Hammer.
    constexpr int rowLength[7] { 5, 5, 5, 4, 4, 5, 4 };

    for (size_t i = 0; i < std::size (factoryRows); ++i)
    {
        const auto& row = factoryRows[i];
        const auto& record = processor.getFactoryPresets()[i];

        // The replay uses 5713920 + 257 × bank + 17 × design, the seed the record is expected to
        // draw from; Cedar Finger Pluck, bank 0 design 0, starts from 5713920.
        juce::Random replay ((juce::int64) (5713920 + 257 * row.bank + 17 * row.design));
        // Aether is stored in sixths, so multiplying by 6 recovers the exciter row; bank 5 can
        // reach 6, hence seven entries in rowLength.
        const int exciter = juce::roundToInt (record.aether * 6.0f);
        for (int skipped = 0; skipped < rowLength[exciter]; ++skipped)
            replay.nextFloat();

        // After the skipped draws, the next draw maps into 0.24 to 0.82; exact equality holds only
        // if the record makes the same float arithmetic.
        EXPECT_EQ (record.halvoExciterTone, 0.24f + (0.82f - 0.24f) * replay.nextFloat()) << row.name;
    }
}

TEST_F (FactoryBankTest, BuiltOnceAndIdenticalAcrossProcessors)
{
    QuorindHalvoAudioProcessor first, second;

    // Taking the pointer before calling ensureFactoryPresetsBuilt again shows that a second call
    // neither rebuilds nor moves the storage.
    const auto* storage = first.getFactoryPresets().data();
    first.ensureFactoryPresetsBuilt();
    EXPECT_EQ (first.getFactoryPresets().data(), storage);
    ASSERT_EQ (first.getFactoryPresets().size(), 50u);
    ASSERT_EQ (second.getFactoryPresets().size(), 50u);

    // Two processors must hold the same fifty records, field for field, down to the bit.
    for (size_t i = 0; i < 50; ++i)
        expectIdenticalRecords (first.getFactoryPresets()[i], second.getFactoryPresets()[i]);
}

TEST_F (FactoryBankTest, ANewInstanceStartsOnFactorySoundZero)
{
    QuorindHalvoAudioProcessor processor;
    const auto& cedar = processor.getFactoryPresets().front();

    EXPECT_EQ (processor.currentPresetIdentity().index, 0);
    EXPECT_TRUE (processor.currentPresetIdentity().isFactory);
    EXPECT_EQ (processor.currentPresetIdentity().name, "Cedar Finger Pluck");
    EXPECT_EQ (processor.currentPresetIdentity().category, "Wood Instruments");
    // The seed of record zero, bank 0 design 0, waits here with the apply flag set.
    EXPECT_EQ (processor.pendingPresetSeed.load(), 23172808704LL);
    EXPECT_TRUE (processor.presetApplyPending.load());

    // Raw parameter values are read in the parameter's own range, and cutoff is expected to equal
    // the record's value rounded to a whole number.
    auto plain = [&] (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); };
    EXPECT_EQ (plain ("morphMode"), 0.0f);
    EXPECT_EQ (plain ("aether"), 0.0f);
    EXPECT_EQ (plain ("matrix1Source"), 0.0f);
    EXPECT_EQ (plain ("cutoff"), std::round (cedar.cutoff));
}
