#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "sound/PresetNames.h"
#include "support/BlockingRegularFile.h"
#include "support/PresetDocumentText.h"
#include "support/TempHome.h"
#include "support/Utf16Text.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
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
        for (const auto& sound : processor.getUserPresets())
            names.add (sound.name + " | " + sound.category);
        names.sort (false);
        return names;
    }

    const PresetData* findScanned (const QuorindHalvoAudioProcessor& processor, const juce::String& name)
    {
        for (const auto& sound : processor.getUserPresets())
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
    EXPECT_TRUE (processor.getUserPresets().empty());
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

// A name or category longer than the cap is listed cut by whole characters, and a record
// read from such a file is written back with the cut texts.
TEST_F (PresetFolderScanTest, NamesAndCategoriesBeyondTheCapAreListedCut)
{
    const auto longText = [] (const char* utf8, int count) { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), count); };
    write ("Long.adpreset", presetText ("name=\"" + longText ("\xc3\xbc", 300) + "\" category=\"" + longText ("&#128512;", 5000) + "\""));

    QuorindHalvoAudioProcessor processor;

    ASSERT_EQ (processor.getUserPresets().size(), 1u);
    const auto& sound = processor.getUserPresets().front();
    EXPECT_EQ (sound.name, longText ("\xc3\xbc", maxPresetTextLength));
    EXPECT_EQ (sound.category, longText ("\xf0\x9f\x98\x80", maxPresetTextLength));

    const auto written = processor.presetDataToValueTree (sound);
    EXPECT_EQ (written["name"].toString(), sound.name);
    EXPECT_EQ (written["category"].toString(), sound.category);
}

TEST_F (PresetFolderScanTest, AForeignRootElementIsReadForTheAttributesItShares)
{
    write ("Foreign.adpreset", presetText ("tone=\"0.75\" colour=\"red\" chorus=\"yes\"", "SOMETHING_ELSE"));

    QuorindHalvoAudioProcessor processor;

    ASSERT_EQ (processor.getUserPresets().size(), 1u);
    const auto& sound = processor.getUserPresets().front();
    EXPECT_EQ (sound.name, "Resonant Origin");
    EXPECT_EQ (sound.category, "User");
    EXPECT_EQ (sound.tone, 0.75f);
    EXPECT_TRUE (sound.chorus);
    EXPECT_EQ (sound.cutoff, PresetData().cutoff);
}

// Only a well-formed document without a document type reaches the XML parser: an entity
// that refers to itself overflowed the stack in the parser's expansion, a document type
// naming another file could make it read a device forever, and a file that never closes
// its root was taken as a preset.
TEST_F (PresetFolderScanTest, HostileFilesAreSkippedAndTheRestRead)
{
    struct Case { const char* file; juce::String text; };
    const Case cases[] = {
        { "Entity.adpreset", "<!DOCTYPE x [<!ENTITY a \"x&a;\">]><QUORIND_HALVO_PRESET name=\"&a;\"/>" },
        { "External.adpreset", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE QUORIND_HALVO_PRESET SYSTEM \"defs.dtd\">\r\n"
                               "<QUORIND_HALVO_PRESET name=\"&leak;\" category=\"Ext\"/>\r\n" },
        { "Plain doctype.adpreset", "<!DOCTYPE QUORIND_HALVO_PRESET><QUORIND_HALVO_PRESET name=\"Doc\"/>" },
        { "No end tag.adpreset", "<?xml version=\"1.0\"?>\n<QUORIND_HALVO_PRESET name=\"NoEndTag\">\n" },
        { "Wrong end tag.adpreset", "<QUORIND_HALVO_PRESET name=\"Wrong\"><a></b></QUORIND_HALVO_PRESET>" },
        { "Unclosed child.adpreset", "<QUORIND_HALVO_PRESET name=\"Child\"><a></QUORIND_HALVO_PRESET>" },
        { "Two roots.adpreset", "<QUORIND_HALVO_PRESET name=\"One\"/><QUORIND_HALVO_PRESET name=\"Two\"/>" },
        { "Text after.adpreset", "<QUORIND_HALVO_PRESET name=\"After\"/>trailing words" },
        { "Unquoted.adpreset", "<QUORIND_HALVO_PRESET name=Bare/>" },
        { "Unfinished comment.adpreset", "<!-- <QUORIND_HALVO_PRESET name=\"Comment\"/>" },
    };

    write ("defs.dtd", "<!ENTITY leak \"LEAKED\">");
    for (const auto& c : cases)
        write (c.file, c.text);
    write ("Fine.adpreset", "<?xml version=\"1.0\"?><!-- made by hand --><QUORIND_HALVO_PRESET name=\"Fine\">"
                            "<child a=\"1 &gt; 0\"><![CDATA[ <not a tag> ]]></child></QUORIND_HALVO_PRESET>\r\n");

    EXPECT_EQ (scannedNames(), juce::StringArray ({ "Fine | User" }));

    QuorindHalvoAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_FALSE (processor.loadPresetFile (folder.getChildFile (c.file))) << c.file;
}

// The framework counted such a name's length by decoding it and copied its raw bytes: an
// overlong NUL or a stray FF overran a heap buffer while the folder was listed.
TEST_F (PresetFolderScanTest, FileNamesThatAreNotUtf8AreSkipped)
{
    const std::string longInvalid = [] { std::string name; for (int i = 0; i < 60; ++i) name += "\xC0\x80"; return name; }();
    const std::string names[] = { "\xC0\x80.adpreset", "\xFF\xFE\xC0.adpreset", longInvalid + ".adpreset",
                                  "\xED\xA0\x80 surrogate.adpreset", "\xF4\x90\x80\x80 too high.adpreset",
                                  "Cut \xE2\x82.adpreset" };

    const auto text = presetText ("name=\"\"").toStdString();
    const auto writeRaw = [&] (const std::string& name)
    {
        const auto path = folder.getFullPathName().toStdString() + "/" + name;
        auto* stream = std::fopen (path.c_str(), "wb");
        ASSERT_NE (stream, nullptr) << path;
        std::fwrite (text.data(), 1, text.size(), stream);
        std::fclose (stream);
    };

    for (const auto& name : names)
        writeRaw (name);
    writeRaw ("Caf\xC3\xA9 \xF0\x9F\x8E\xBB.adpreset");  // valid: two and four bytes

    EXPECT_EQ (scannedNames(), juce::StringArray ({ juce::String::fromUTF8 ("Caf\xC3\xA9 \xF0\x9F\x8E\xBB | User") }));

    // The framework's own clean-up of HOME would list these names too.
    for (const auto& name : names)
        EXPECT_EQ (::unlink ((folder.getFullPathName().toStdString() + "/" + name).c_str()), 0);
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

// Some files are regular by stat and still block their reader until data arrives, such as
// the kernel's log: the scan skips one like an unreadable file instead of waiting forever
// inside the constructor. (Pipes, which stat already tells apart, are in the test above.)
TEST_F (PresetFolderScanTest, AFileThatWouldBlockOnReadIsSkipped)
{
    if (const auto why = whyNoBlockingRegularFile(); ! why.empty())
        GTEST_SKIP() << why;

    const auto link = folder.getChildFile ("Kernel log.adpreset");
    ASSERT_TRUE (juce::File (kernelLog).createSymbolicLink (link, false));
    write ("Real.adpreset", presetText ("name=\"Real\""));

    EXPECT_EQ (scannedNames(), juce::StringArray ({ "Real | User" }));

    QuorindHalvoAudioProcessor processor;
    EXPECT_FALSE (processor.loadPresetFile (link));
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

// The framework reads bytes that are not UTF-8 as another encoding, or, handed them as
// UTF-8, misreads them (33 BB A6 spun its XML reader). Such files are skipped, and so are
// files holding a NUL, at which the text read would end, whatever follows; a byte-order
// mark, of UTF-8 or of UTF-16, still reads.
TEST_F (PresetFolderScanTest, FileTextThatIsNotUtf8IsSkipped)
{
    const auto rawPreset = [] (const std::string& name)
    {
        auto text = presetText ("name=\"\"").toStdString();
        return text.insert (text.find ("name=\"") + 6, name);
    };
    const auto writeRaw = [this] (const char* file, const std::string& bytes)
    {
        ASSERT_TRUE (folder.getChildFile (file).replaceWithData (bytes.data(), bytes.size()));
    };

    writeRaw ("Spin.adpreset", rawPreset ("A\x33\xBB\xA6"));
    writeRaw ("Angles.adpreset", rawPreset ("\xBC\x61\xBE\xBC\x61\xBE"));
    writeRaw ("Overlong.adpreset", rawPreset ("\xC0\x80"));
    writeRaw ("Surrogate.adpreset", rawPreset ("\xED\xA0\x80"));
    writeRaw ("Latin1.adpreset", rawPreset ("Caf\xE9"));
    writeRaw ("Marked.adpreset", "\xEF\xBB\xBF" + rawPreset ("Marked \xC3\xA9"));
    writeRaw ("Nul.adpreset", presetText ("name=\"Nul\"").toStdString() + std::string (1, '\0') + "<!-- -->");
    writeRaw ("Wide Nul.adpreset", utf16FileBytes (presetText ("name=\"Wide Nul\""), false) + std::string (2, '\0'));

    const auto utf16 = presetText ("name=\"Wide\"");
    juce::MemoryOutputStream wide;
    wide.writeShort ((short) 0xFEFF);
    for (auto c : utf16)
        wide.writeShort ((short) c);
    writeRaw ("Wide.adpreset", std::string (static_cast<const char*> (wide.getData()), wide.getDataSize()));

    juce::StringArray expected;
    expected.add (juce::String::fromUTF8 ("Marked \xC3\xA9 | User"));
    expected.add ("Wide | User");
    EXPECT_EQ (scannedNames(), expected);
}

// UTF-16 in either byte order reads with its surrogate pairs joined; a file whose UTF-16
// holds half a pair is skipped, like one that is not UTF-8.
TEST_F (PresetFolderScanTest, Utf16FilesReadInEitherByteOrder)
{
    const auto writeUtf16 = [this] (const char* file, const juce::String& name, bool bigEndian)
    {
        const auto bytes = utf16FileBytes (presetText ("name=\"" + name + "\""), bigEndian);
        ASSERT_TRUE (folder.getChildFile (file).replaceWithData (bytes.data(), bytes.size()));
    };

    const auto gamma = juce::String::fromUTF8 ("Gamma \xF0\x9F\x8E\xB5");
    writeUtf16 ("Gamma.adpreset", gamma, false);
    writeUtf16 ("Gamma BE.adpreset", gamma + " BE", true);
    writeUtf16 ("Half.adpreset", "Half " + juce::String::charToString ((juce::juce_wchar) 0xD83C), false);

    juce::StringArray expected;
    expected.add (gamma + " BE | User");
    expected.add (gamma + " | User");
    EXPECT_EQ (scannedNames(), expected);
}
