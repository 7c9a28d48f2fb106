#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TempHome.h"

#include <sys/stat.h>

namespace
{
juce::String presetText (const juce::String& attributes, const juce::String& tag = "QUORIND_HALVO_PRESET")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + tag + " " + attributes + "/>\r\n";
}

class PresetFolderScanTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        folder = userPresetFolder();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void write (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = folder.getChildFile (relativePath);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    juce::StringArray scannedNames()
    {
        QuorindHalvoAudioProcessor processor;
        juce::StringArray names;
        for (const auto& sound : processor.userPresets)
            names.add (sound.name + " | " + sound.category);
        names.sort (false);
        return names;
    }

    const PresetData* findScanned (const QuorindHalvoAudioProcessor& processor, const juce::String& name)
    {
        for (const auto& sound : processor.userPresets)
            if (sound.name == name)
                return &sound;
        return nullptr;
    }

    juce::File folder;
};
} // namespace

TEST_F (PresetFolderScanTest, AMissingFolderIsCreatedAndGivesNoUserPresets)
{
    ASSERT_TRUE (folder.deleteRecursively());

    QuorindHalvoAudioProcessor processor;

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (processor.userPresets.empty());
}

TEST_F (PresetFolderScanTest, OnlyPresetFilesDirectlyInTheFolderAreRead)
{
    write ("Good.adpreset", presetText ("name=\"Good\" category=\"Pads\" tone=\"0.75\""));
    write ("Upper.ADPRESET", presetText ("name=\"Upper\""));
    write ("Mixed.AdPreset", presetText ("name=\"Mixed\""));
    write (".Hidden.adpreset", presetText ("name=\"Hidden\""));
    write ("Good.adpreset.bak", presetText ("name=\"Backup\""));
    write (".Good.adpreset.part", presetText ("name=\"Half written\""));
    write ("Notes.txt", presetText ("name=\"Text\""));
    write ("Sub/Deep.adpreset", presetText ("name=\"Deep\""));
    ASSERT_TRUE (folder.getChildFile ("Folder.adpreset").createDirectory().wasOk());

    EXPECT_EQ (scannedNames(), juce::StringArray ({ "Good | Pads", "Hidden | User", "Mixed | User", "Upper | User" }));
}

TEST_F (PresetFolderScanTest, FilesThatDoNotParseAreSkippedAndTheRestRead)
{
    const auto complete = presetText ("name=\"Cut\" category=\"Pads\" tone=\"0.75\"");

    write ("Empty.adpreset", {});
    write ("Blank.adpreset", "  \r\n");
    write ("Cut after a quote.adpreset", complete.upToLastOccurrenceOf ("\"", true, false));
    write ("Cut in a value.adpreset", complete.upToFirstOccurrenceOf ("0.7", false, false));
    write ("Cut in the header.adpreset", complete.substring (0, 12));
    write ("Not xml.adpreset", "just some words");
    write ("Fine.adpreset", presetText ("name=\"Fine\""));

    EXPECT_EQ (scannedNames(), juce::StringArray ({ "Fine | User" }));
}

TEST_F (PresetFolderScanTest, NamesAndCategoriesFallBackAsTheScanSays)
{
    write ("Warm Pluck.adpreset", presetText ("name=\"\" category=\"\""));
    write ("Nameless.adpreset", presetText ("category=\"Keys\""));
    write ("Twin A.adpreset", presetText ("name=\"Twin\""));
    write ("Twin B.adpreset", presetText ("name=\"Twin\" category=\"Other\""));

    EXPECT_EQ (scannedNames(), juce::StringArray ({ "Resonant Origin | Keys", "Twin | Other", "Twin | User",
                                                    "Warm Pluck | User" }));
}

TEST_F (PresetFolderScanTest, AForeignRootElementIsReadForTheAttributesItShares)
{
    write ("Foreign.adpreset", presetText ("tone=\"0.75\" colour=\"red\" chorus=\"yes\"", "SOMETHING_ELSE"));

    QuorindHalvoAudioProcessor processor;

    ASSERT_EQ (processor.userPresets.size(), 1u);
    const auto& sound = processor.userPresets.front();
    EXPECT_EQ (sound.name, "Resonant Origin");
    EXPECT_EQ (sound.category, "User");
    EXPECT_EQ (sound.tone, 0.75f);
    EXPECT_TRUE (sound.chorus);
    EXPECT_EQ (sound.cutoff, PresetData().cutoff);
}

// A document type declaration that names another file must never make the reader open
// it: pointed at a device, it would read forever at every start of the host.
TEST_F (PresetFolderScanTest, ExternalDocumentTypesAreNeverLoaded)
{
    write ("defs.dtd", "<!ENTITY leak \"LEAKED\">");
    write ("External.adpreset", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE QUORIND_HALVO_PRESET SYSTEM \"defs.dtd\">\r\n"
                                "<QUORIND_HALVO_PRESET name=\"&leak;\" category=\"Ext\"/>\r\n");

    QuorindHalvoAudioProcessor processor;

    ASSERT_EQ (processor.userPresets.size(), 1u);
    EXPECT_EQ (processor.userPresets.front().category, "Ext");
    EXPECT_NE (processor.userPresets.front().name, "LEAKED");
}

TEST_F (PresetFolderScanTest, FilesOverOneMebibyteAreSkipped)
{
    const auto padded = [] (const juce::String& name, int size)
    {
        const auto text = presetText ("name=\"" + name + "\"");
        return text + juce::String::repeatedString (" ", size - text.length());
    };

    write ("At limit.adpreset", padded ("At limit", 1024 * 1024));
    write ("Over limit.adpreset", padded ("Over limit", 1024 * 1024 + 1));

    ASSERT_EQ (folder.getChildFile ("At limit.adpreset").getSize(), 1024 * 1024);
    ASSERT_EQ (folder.getChildFile ("Over limit.adpreset").getSize(), 1024 * 1024 + 1);
    EXPECT_EQ (scannedNames(), juce::StringArray ({ "At limit | User" }));
}

// Opening a pipe for reading waits for a writer, and a device can be read forever:
// only regular files are read.
TEST_F (PresetFolderScanTest, PipesAndDevicesAreSkippedWithoutWaiting)
{
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.adpreset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Zero.adpreset"), false));
    write ("Real.adpreset", presetText ("name=\"Real\""));
    ASSERT_TRUE (folder.getChildFile ("Real.adpreset").createSymbolicLink (folder.getChildFile ("Link.adpreset"), false));

    EXPECT_EQ (scannedNames(), juce::StringArray ({ "Real | User", "Real | User" }));
}

// A preset is one element and its children are never read; parsing them would take a
// stack frame per level, and a file of a few hundred kilobytes of nesting would end
// the host at every start.
TEST_F (PresetFolderScanTest, DeepNestingIsNeverParsed)
{
    const int depth = 100000;
    write ("Nested.adpreset", "<QUORIND_HALVO_PRESET name=\"Nested\">" + juce::String::repeatedString ("<a>", depth)
                                  + juce::String::repeatedString ("</a>", depth) + "</QUORIND_HALVO_PRESET>");

    EXPECT_EQ (scannedNames(), juce::StringArray ({ "Nested | User" }));
}
