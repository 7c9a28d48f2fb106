#include <gtest/gtest.h>

#include "presets/PresetFileReader.h"
#include "presets/PresetFileWriter.h"
#include "sound/SoundFieldTable.h"
#include "processor/PluginProcessor.h"
#include "support/SoundRecordDiff.h"
#include "support/ProcessorTest.h"

#include <limits>

namespace
{
class PresetFileReaderTest : public ProcessorTest
{
protected:
    // Reads a tree whose one property holds `text`, as a file would give it.
    PresetData readWith (const char* property, const juce::String& text) const
    {
        juce::ValueTree tree ("QUORIND_HALVO_PRESET");
        tree.setProperty (property, text, nullptr);
        return processor->valueTreeToPresetData (tree);
    }
};

// A record with a different, in-range value in every field the format carries.
PresetData recordWithRandomValues (juce::Random& random)
{
    PresetData sound;
    sound.name = juce::String::fromUTF8 ("N\xc3\xa4me & \"quotes\" <tag> ") + juce::String (random.nextInt());
    sound.category = "Cat " + juce::String (random.nextInt (100));
    sound.seed = random.nextInt64();

    const float awkwardFloats[] { 0.0f, -0.0f, 1.0e-7f, 3.0e38f, -2.5e6f, 0.1f, 1.0f / 3.0f, 19999.5f };

    for (const auto& field : getSoundFieldTable())
    {
        switch (field.kind)
        {
            case SoundFieldKind::Float:
                field.floatIn (sound) = random.nextInt (4) == 0 ? awkwardFloats[random.nextInt (8)]
                                                                 : (random.nextFloat() - 0.5f) * 40000.0f;
                if (field.readLimit.active)
                    field.floatIn (sound) = field.readLimit.apply (field.floatIn (sound) / 20000.0f);
                break;
            case SoundFieldKind::Int:
                field.intIn (sound) = field.readLimit.active ? (int) field.readLimit.lowest + random.nextInt (20)
                                                             : random.nextInt ({ -100000, 100000 });
                field.intIn (sound) = field.readLimit.apply (field.intIn (sound));
                break;
            case SoundFieldKind::Switch:
                field.switchIn (sound) = random.nextBool();
                break;
        }
    }

    return sound;
}
} // namespace

TEST_F (PresetFileReaderTest, AnEmptyTreeGivesTheDefaultRecordInCategoryUser)
{
    const auto sound = processor->valueTreeToPresetData (juce::ValueTree ("ANYTHING"));

    EXPECT_EQ (sound.name, "Resonant Origin");
    EXPECT_EQ (sound.category, "User");
    EXPECT_EQ (sound.seed, 1);
    EXPECT_TRUE (differingSoundFields (sound, PresetData()).isEmpty())
        << differingSoundFields (sound, PresetData()).joinIntoString (", ");
}

TEST_F (PresetFileReaderTest, NamesAndCategoriesAreTakenAsTheyStandExceptLineBreaks)
{
    EXPECT_EQ (readWith ("name", "").name, "");
    EXPECT_EQ (readWith ("category", "").category, "");
    EXPECT_EQ (readWith ("name", "  Spaced  ").name, "  Spaced  ");
    EXPECT_EQ (readWith ("name", "Two\r\nLines\rand\nmore").name, "Two  Lines and more");
    EXPECT_EQ (readWith ("category", "Pads").category, "Pads");
    EXPECT_EQ (readWith ("category", "Pads").name, "Resonant Origin");
}

TEST_F (PresetFileReaderTest, NumbersReadLikeTheCLibraryWithDefaultsAndClamps)
{
    struct Case
    {
        const char* property;
        const char* text;
        double expected;
    };

    const Case cases[] {
        { "morphMode", "9", 6 },
        { "morphMode", "-3", 0 },
        { "morphMode", "2.7", 2 },
        { "morphMode", "abc", 0 },
        { "morphMode", "  5xyz", 5 },
        { "osc2Coarse", "-12", -12 },
        { "osc2Coarse", "+7", 7 },
        { "unisonVoices", "99", 99 },                // unclamped: applying snaps it
        { "unisonVoices", "99999999999999", std::numeric_limits<int>::max() },
        { "unisonVoices", "-99999999999999", std::numeric_limits<int>::min() },
        { "matrix3Target", "200", 126 },
        { "matrix3Source", "-1", 0 },
        { "matrix3Source", "28", 27 },
        { "matrix3Amount", "-4.5", -1 },
        { "matrix3Amount", "0.25", 0.25 },
        { "tone", "0.5abc", 0.5 },
        { "tone", "abc", 0 },
        { "tone", "  -0.25e1", -2.5 },
        { "tone", "7", 7 },                          // unclamped: applying snaps it
        { "tone", "nan", PresetData().tone },        // not a number counts as missing
        { "tone", "-inf", PresetData().tone },
        { "matrix3Amount", "nan", PresetData().matrixAmount[2] },
        { "cutoff", "3.4028235e38", std::numeric_limits<float>::max() },  // the largest float as printed
        { "cutoff", "-3.40282347e38", std::numeric_limits<float>::lowest() },
        { "cutoff", "3.4028235677973366e38", std::numeric_limits<float>::max() },  // rounded once, not through a double
        { "cutoff", "-3.4028235677973366e38", std::numeric_limits<float>::lowest() },
        { "tone", "1.0000000596046447753906250000001", 1.00000011920928955078125 },
        { "cutoff", "3.4028236e38", PresetData().cutoff },  // rounds past it: as not a number
        { "cutoff", "1e300", PresetData().cutoff },
        { "tone", "1e-40", 0 },                      // a denormal float
        { "tone", "0.5e-4294967296", 0 },            // however long the exponent
        { "tone", "0.5e4294967296", PresetData().tone },
        { "tone", "+0.25", 0.25 },
        { "tone", "0x10", 0 },
    };

    for (const auto& c : cases)
    {
        const auto sound = readWith (c.property, c.text);
        const auto* field = findSoundField (c.property);
        ASSERT_NE (field, nullptr) << c.property;

        const double value = field->kind == SoundFieldKind::Float ? (double) field->floatIn (sound)
                                                                  : (double) field->intIn (sound);
        EXPECT_EQ (value, (double) (field->kind == SoundFieldKind::Float ? (float) c.expected : c.expected))
            << c.property << " = \"" << c.text << "\"";
    }
}

TEST_F (PresetFileReaderTest, SeedReadsAsSixtyFourBits)
{
    const std::pair<const char*, std::int64_t> cases[] {
        { "-42", -42 },
        { "", 0 },
        { "x", 0 },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { "99999999999999999999999", std::numeric_limits<std::int64_t>::max() },
        { "-99999999999999999999999", std::numeric_limits<std::int64_t>::min() },
        { " 12abc", 12 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (readWith ("seed", text).seed, expected) << "\"" << text << "\"";

    EXPECT_EQ (processor->valueTreeToPresetData (juce::ValueTree ("QUORIND_HALVO_PRESET")).seed, 1);
}

TEST_F (PresetFileReaderTest, SwitchTexts)
{
    const char* on[] { "1", "2", "-1", "true", "TRUE", "True", " yes ", "YES", "3.5" };
    const char* off[] { "0", "false", "no", "on", "", "0.9", "yess", "t" };

    // chorus defaults off and reverb on, so a text that falls back to the default shows.
    for (const auto* text : on)
    {
        EXPECT_TRUE (readWith ("chorus", text).chorus) << "\"" << text << "\"";
        EXPECT_TRUE (readWith ("reverb", text).reverb) << "\"" << text << "\"";
    }

    for (const auto* text : off)
    {
        EXPECT_FALSE (readWith ("chorus", text).chorus) << "\"" << text << "\"";
        EXPECT_FALSE (readWith ("reverb", text).reverb) << "\"" << text << "\"";
    }

    // White space beyond ASCII trims in every locale, before digits as around words.
    for (const auto* text : { "true\xe3\x80\x80", "\xc2\xa0yes\xe2\x80\xa8", "\xe3\x80\x80" "1", "\xe2\x80\xa8 -1" })
        EXPECT_TRUE (readWith ("chorus", juce::String::fromUTF8 (text)).chorus) << "\"" << text << "\"";
    EXPECT_FALSE (readWith ("reverb", juce::String::fromUTF8 ("\xe3\x80\x80" "0")).reverb);
}

TEST_F (PresetFileReaderTest, FieldsAFileCannotSet)
{
    juce::ValueTree tree ("QUORIND_HALVO_PRESET");
    tree.setProperty ("infinite", "1", nullptr);
    tree.setProperty ("breathe", "1", nullptr);
    tree.setProperty ("lfo1Target", "5", nullptr);
    tree.setProperty ("lfo2Target", "7", nullptr);

    const auto sound = processor->valueTreeToPresetData (tree);

    EXPECT_FALSE (sound.infinite);
    EXPECT_FALSE (sound.breathe);
    EXPECT_EQ (sound.lfo1Target, 0);
    EXPECT_EQ (sound.lfo2Target, 0);
}

TEST_F (PresetFileReaderTest, TreesBuiltInMemoryReadTheirNumbersAndSwitches)
{
    juce::ValueTree tree ("QUORIND_HALVO_PRESET");
    tree.setProperty ("unisonVoices", 2, nullptr);
    tree.setProperty ("chorus", true, nullptr);
    tree.setProperty ("reverb", 0, nullptr);
    tree.setProperty ("tone", 0.25, nullptr);
    tree.setProperty ("morphMode", 8.9, nullptr);
    tree.setProperty ("seed", (juce::int64) -77, nullptr);

    const auto sound = processor->valueTreeToPresetData (tree);

    EXPECT_EQ (sound.unisonVoices, 2);
    EXPECT_TRUE (sound.chorus);
    EXPECT_FALSE (sound.reverb);
    EXPECT_EQ (sound.tone, 0.25f);
    EXPECT_EQ (sound.morphMode, 6);
    EXPECT_EQ (sound.seed, -77);
}

// Writing a record and reading its file back gives the record again, field for field:
// every float text parses back to the same float.
TEST_F (PresetFileReaderTest, WrittenFilesReadBackExactly)
{
    juce::Random random (20240611);
    const auto file = home.getChildFile ("roundtrip.adpreset");

    for (int run = 0; run < 40; ++run)
    {
        const auto written = recordWithRandomValues (random);
        const auto content = makePresetFileContent (processor->presetDataToValueTree (written));
        ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));

        const auto tree = readPresetTreeFromFile (file);
        ASSERT_TRUE (tree.isValid());
        const auto read = processor->valueTreeToPresetData (tree);

        EXPECT_EQ (read.name, written.name);
        EXPECT_EQ (read.category, written.category);
        const auto differing = differingSoundFields (read, written, { "infinite", "breathe", "lfo1Target", "lfo2Target" });
        EXPECT_TRUE (differing.isEmpty()) << "run " << run << ": " << differing.joinIntoString (", ");
    }
}
