#include <gtest/gtest.h>

#include "sound/SoundFieldTable.h"
#include "processor/ParameterLayout.h"

#include <map>
#include <set>

namespace
{
bool kindsAreCompatible (SoundFieldKind fieldKind, const ParameterSpec& spec)
{
    switch (fieldKind)
    {
        case SoundFieldKind::Float:
            return spec.kind == ParameterKind::LinearFloat || spec.kind == ParameterKind::LfoRate;

        case SoundFieldKind::Int:
            return spec.kind == ParameterKind::FixedChoice
                || spec.kind == ParameterKind::MatrixSourceChoice
                || spec.kind == ParameterKind::MatrixTargetChoice
                || (spec.kind == ParameterKind::LinearFloat && spec.step == 1.0f);

        case SoundFieldKind::Switch:
            return spec.kind == ParameterKind::Switch;
    }

    return false;
}
} // namespace

TEST (SoundFieldTable, CoversEverySoundParameterOnceWithACompatibleKind)
{
    const std::set<juce::String> outsideTheRecord { "output", "performanceMode", "cpuSaver", "modulationBypass" };

    std::map<juce::String, int> rowsPerIdentifier;
    for (const auto& field : getSoundFieldTable())
    {
        ++rowsPerIdentifier[field.identifier];

        const auto* spec = findParameterSpec (field.identifier);
        ASSERT_NE (spec, nullptr) << field.identifier;
        EXPECT_TRUE (kindsAreCompatible (field.kind, *spec)) << field.identifier;
    }

    for (const auto& spec : getParameterTable())
    {
        const auto expectedRows = outsideTheRecord.count (spec.id) != 0 ? 0 : 1;
        EXPECT_EQ (rowsPerIdentifier[spec.id], expectedRows) << spec.id;
    }
}

TEST (SoundFieldTable, EveryRowAddressesItsOwnMemberOfTheRecord)
{
    PresetData record;
    const auto* begin = reinterpret_cast<const char*> (&record);
    const auto* end = begin + sizeof (PresetData);

    std::set<const void*> addresses;
    for (const auto& field : getSoundFieldTable())
    {
        const auto* address = static_cast<const char*> (field.locate (record));
        EXPECT_TRUE (address >= begin && address < end) << field.identifier;
        EXPECT_TRUE (addresses.insert (address).second) << field.identifier << " shares a member";
    }
}

TEST (SoundFieldTable, SlotRowsFollowTheRouteIdentifiers)
{
    PresetData record;
    for (int slot = 0; slot < numMatrixSlots; ++slot)
    {
        const auto& ids = matrixRouteParameterIds[(size_t) slot];
        EXPECT_EQ (findSoundField (ids.source)->locate (record), &record.matrixSource[(size_t) slot]);
        EXPECT_EQ (findSoundField (ids.target)->locate (record), &record.matrixTarget[(size_t) slot]);
        EXPECT_EQ (findSoundField (ids.amount)->locate (record), &record.matrixAmount[(size_t) slot]);
    }
}

TEST (SoundFieldTable, CaptureTakesEveryFieldFromItsParameterButFourConstants)
{
    std::map<CaptureSource, int> counts;
    for (const auto& field : getSoundFieldTable())
        ++counts[field.captureSource];

    EXPECT_EQ (counts[CaptureSource::Parameter], 235);
    EXPECT_EQ (counts[CaptureSource::Constant], 4);

    for (const char* id : { "infinite", "breathe", "lfo1Target", "lfo2Target" })
    {
        EXPECT_EQ (findSoundField (id)->captureSource, CaptureSource::Constant) << id;
        EXPECT_FALSE (findSoundField (id)->readFromFile) << id;
    }
}

TEST (SoundFieldTable, PresetFileListsEveryFieldOnceWithNameCategoryAndSeed)
{
    const auto& attributes = getPresetFileAttributes();

    std::set<juce::String> names;
    std::set<const SoundField*> fields;
    std::map<juce::String, int> typeCounts;

    for (const auto& attribute : attributes)
    {
        EXPECT_TRUE (names.insert (attribute.name).second) << attribute.name;

        switch (attribute.value)
        {
            case PresetFileValue::Name:
            case PresetFileValue::Category:
            case PresetFileValue::Seed:
                ++typeCounts["string"];
                break;

            case PresetFileValue::Field:
                ASSERT_NE (attribute.field, nullptr) << attribute.name;
                EXPECT_STREQ (attribute.field->identifier, attribute.name);
                fields.insert (attribute.field);
                ++typeCounts[attribute.field->kind == SoundFieldKind::Float ? "double"
                             : attribute.field->kind == SoundFieldKind::Int ? "int" : "bool"];
                break;
        }
    }

    EXPECT_EQ ((int) fields.size(), numSoundFields);
    EXPECT_EQ (typeCounts["string"], 3);
    EXPECT_EQ (typeCounts["bool"], 13);
    EXPECT_EQ (typeCounts["int"], 47);
    EXPECT_EQ (typeCounts["double"], 179);

    // Spot checks of the writing order where it departs from the table's.
    EXPECT_STREQ (attributes[0].name, "name");
    EXPECT_STREQ (attributes[1].name, "category");
    EXPECT_STREQ (attributes[40].name, "seed");
    EXPECT_STREQ (attributes[103].name, "matrix1Source");
    EXPECT_STREQ (attributes[212].name, "lfo1Shape");
    EXPECT_STREQ (attributes[241].name, "filter3Mode");
}

TEST (SoundFieldTable, BodyTypeIsHeldInItsSevenTypesOnEveryMove)
{
    const auto& morph = *findSoundField ("morphMode");
    for (const auto* limit : { &morph.captureLimit, &morph.readLimit, &morph.sendLimit })
    {
        EXPECT_EQ (limit->apply (9), 6);
        EXPECT_EQ (limit->apply (-2), 0);
        EXPECT_EQ (limit->apply (4), 4);
    }

    EXPECT_TRUE (findSoundField ("infinite")->alwaysOff);
    EXPECT_TRUE (findSoundField ("breathe")->alwaysOff);
}
