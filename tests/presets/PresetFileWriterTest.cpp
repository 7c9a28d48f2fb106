#include <gtest/gtest.h>

#include "presets/PresetFileWriter.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorTest.h"
#include "support/ScopedLocale.h"

#include <limits>

namespace
{
juce::File fixtureFolder()
{
    // Not __FILE__: a compiler cache may hand the compiler a relative source path.
    return juce::File (QUORIND_TEST_SOURCE_DIR).getChildFile ("presets/fixtures");
}

class PresetFileWriterTest : public ProcessorTest
{
protected:
    juce::String fileTextOf (const PresetData& sound) const
    {
        return makePresetFileContent (processor->presetDataToValueTree (sound)).toString();
    }

    juce::String attributeOf (const PresetData& sound, const char* name) const
    {
        return processor->presetDataToValueTree (sound).getProperty (name).toString();
    }
};
} // namespace

// The fixture was composed independently from the format's property table, the record
// defaults and JUCE's number text rules; any change in order, type or layout shows here.
TEST_F (PresetFileWriterTest, DefaultRecordGivesTheReferenceFileByteForByte)
{
    juce::MemoryBlock expected;
    ASSERT_TRUE (fixtureFolder().getChildFile ("default-record.adpreset").loadFileAsData (expected));

    const auto written = makePresetFileContent (processor->presetDataToValueTree (PresetData()));

    EXPECT_EQ (written.getSize(), expected.getSize());
    EXPECT_TRUE (written == expected) << written.toString();
}

TEST_F (PresetFileWriterTest, ValuesBecomeTheTextsOfTheFormat)
{
    struct Case
    {
        const char* label;
        void (*change) (PresetData&);
        const char* attribute;
        const char* text;
    };

    const Case cases[] {
        { "morphMode above range", [] (PresetData& p) { p.morphMode = 9; }, "morphMode", "6" },
        { "morphMode below range", [] (PresetData& p) { p.morphMode = -2; }, "morphMode", "0" },
        { "infinite held off", [] (PresetData& p) { p.infinite = true; p.breathe = true; }, "infinite", "0" },
        { "breathe held off", [] (PresetData& p) { p.infinite = true; p.breathe = true; }, "breathe", "0" },
        { "switch on", [] (PresetData& p) { p.chorus = true; }, "chorus", "1" },
        { "negative whole number", [] (PresetData& p) { p.osc2Coarse = -12; }, "osc2Coarse", "-12" },
        { "other ints unclamped", [] (PresetData& p) { p.unisonVoices = 40; }, "unisonVoices", "40" },
        { "seed zero", [] (PresetData& p) { p.seed = 0; }, "seed", "0" },
        { "negative seed", [] (PresetData& p) { p.seed = -5; }, "seed", "-5" },
        { "largest seed", [] (PresetData& p) { p.seed = std::numeric_limits<std::int64_t>::max(); }, "seed", "9223372036854775807" },
        { "smallest seed", [] (PresetData& p) { p.seed = std::numeric_limits<std::int64_t>::min(); }, "seed", "-9223372036854775808" },
        { "float zero", [] (PresetData& p) { p.tone = 0.0f; }, "tone", "0.0" },
        { "float one", [] (PresetData& p) { p.tone = 1.0f; }, "tone", "1.0" },
        { "negative whole float", [] (PresetData& p) { p.osc1Fine = -12.0f; }, "osc1Fine", "-12.0" },
        { "float half", [] (PresetData& p) { p.tone = 0.5f; }, "tone", "0.5" },
        { "float widened exactly", [] (PresetData& p) { p.tone = 0.3f; }, "tone", "0.300000011920929" },
        { "large float", [] (PresetData& p) { p.cutoff = 2500000.0f; }, "cutoff", "2.5e6" },
        { "slot amount", [] (PresetData& p) { p.matrixAmount[3] = 0.72f; }, "matrix4Amount", "0.7200000286102295" },
        { "slot target unclamped", [] (PresetData& p) { p.matrixTarget[2] = 300; }, "matrix3Target", "300" },
    };

    for (const auto& c : cases)
    {
        PresetData sound;
        c.change (sound);
        EXPECT_EQ (attributeOf (sound, c.attribute), c.text) << c.label;
    }
}

TEST_F (PresetFileWriterTest, TextIsEscapedToPlainAscii)
{
    PresetData sound;
    sound.name = "Rock & Roll";
    sound.category = juce::String::fromUTF8 ("Caf\xc3\xa9 \"Noir\" <1>");

    const auto text = fileTextOf (sound);

    EXPECT_TRUE (text.contains ("name=\"Rock &amp; Roll\""));
    EXPECT_TRUE (text.contains ("category=\"Caf&#233; &quot;Noir&quot; &lt;1&gt;\""));

    const auto bytes = makePresetFileContent (processor->presetDataToValueTree (sound));
    for (size_t i = 0; i < bytes.getSize(); ++i)
        ASSERT_LT ((unsigned char) bytes[i], 128u) << "byte " << i;
}

TEST_F (PresetFileWriterTest, FirstAttributeStaysOnTheElementsLineHoweverLongTheName)
{
    PresetData sound;
    sound.name = juce::String::repeatedString ("Long", 40);

    const auto lines = juce::StringArray::fromLines (fileTextOf (sound));

    EXPECT_EQ (lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], "<QUORIND_HALVO_PRESET name=\"" + sound.name + "\"");
    EXPECT_TRUE (lines[3].startsWith (juce::String::repeatedString (" ", 22) + "category="));
}

TEST_F (PresetFileWriterTest, FileNamesFromPresetNamesNeverChooseAPath)
{
    const auto folder = userPresetFolder();

    EXPECT_EQ (presetFileForName (folder, "Warm Pad"), folder.getChildFile ("Warm Pad.adpreset"));
    EXPECT_EQ (presetFileForName (folder, "../../evil").getParentDirectory(), folder);
    EXPECT_EQ (presetFileForName (folder, "/etc/passwd").getParentDirectory(), folder);
    EXPECT_EQ (presetFileForName (folder, "a:b/c\\d").getParentDirectory(), folder);
    EXPECT_EQ (presetFileForName (folder, ""), folder.getChildFile ("Quorind Halvo - Resonant String & Pluck Synth Preset.adpreset"));
    EXPECT_EQ (presetFileForName (folder, "///"), folder.getChildFile ("Quorind Halvo - Resonant String & Pluck Synth Preset.adpreset"));
    EXPECT_FALSE (presetFileForName (folder, "Two\r\nLines").getFileName().containsAnyOf ("\r\n"));
    // White space, counted alike in every locale ("C" does not count U+3000 as space), is
    // trimmed as a save trims it: only white space is saved as "User Halvo".
    const ScopedLocale plainC ("C");
    EXPECT_EQ (presetFileForName (folder, juce::String::fromUTF8 ("\xe3\x80\x80\xe3\x80\x80")), folder.getChildFile ("User Halvo.adpreset"));
    EXPECT_EQ (presetFileForName (folder, juce::String::fromUTF8 ("\xe3\x80\x80Pad\xe3\x80\x80")), folder.getChildFile ("Pad.adpreset"));
}
