#include <gtest/gtest.h>

#include "presets/Favourites.h"
#include "processor/PluginProcessor.h"
#include "support/FileBytes.h"
#include "support/PermissionsBindThisThread.h"
#include "support/PresetLibraryFields.h"
#include "support/ScopedLocale.h"
#include "support/TempHome.h"
#include "support/Utf16Text.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Processor = QuorindHalvoAudioProcessor;

class FavouritesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE (userPresetFolder().createDirectory().wasOk());
        file = userPresetFolder().getChildFile ("Favourites.txt");
    }

    void writeFile (const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    std::string fileBytes() const { return bytesOfFile (file); }

    static void makeCurrent (Processor& p, const juce::String& name, bool isFactory)
    {
        libraryFieldsOf (p).currentPresetName = name;
        libraryFieldsOf (p).currentPresetIsFactory = isFactory;
    }

    juce::File file;
};
} // namespace

TEST_F (FavouritesTest, ReadingTrimsKeysAndDropsBlankLinesWhateverTheLineEnds)
{
    const std::pair<const char*, juce::StringArray> cases[] {
        { "F:A\r\n\r\n  \r\n  U:B  ", { "F:A", "U:B" } },
        { "F:A\n\n  \rU:B\r\n", { "F:A", "U:B" } },
        { "F:A\r\rU:B\n", { "F:A", "U:B" } },
        { "F:A\r\nF:A", { "F:A", "F:A" } },
        { "", {} },
        { "just text", { "just text" } },
    };

    for (const auto& [text, keys] : cases)
        EXPECT_EQ (parseFavouritesText (juce::String::fromUTF8 (text)), keys) << juce::String (text).replace ("\r", "\\r").replace ("\n", "\\n");

    writeFile ("\xef\xbb\xbf" "F:Cedar Finger Pluck\n  U:Night Pad  \r\n");
    Processor processor;
    EXPECT_EQ (processor.getFavourites(), juce::StringArray ({ "F:Cedar Finger Pluck", "U:Night Pad" }));
}

TEST_F (FavouritesTest, TogglesRewriteTheFileByteForByte)
{
    Processor processor;
    makeCurrent (processor, "Cedar Finger Pluck", true);
    processor.toggleCurrentPresetFavourite();
    EXPECT_EQ (fileBytes(), "F:Cedar Finger Pluck");

    makeCurrent (processor, juce::String::fromUTF8 ("Night Pad \xc3\xa9"), false);
    processor.toggleCurrentPresetFavourite();
    EXPECT_EQ (fileBytes(), "F:Cedar Finger Pluck\r\nU:Night Pad \xc3\xa9");
    EXPECT_TRUE (processor.isPresetFavourite (juce::String::fromUTF8 ("Night Pad \xc3\xa9"), false));
    EXPECT_FALSE (processor.isPresetFavourite (juce::String::fromUTF8 ("Night Pad \xc3\xa9"), true));

    processor.toggleCurrentPresetFavourite();
    EXPECT_EQ (fileBytes(), "F:Cedar Finger Pluck");

    makeCurrent (processor, "Cedar Finger Pluck", true);
    processor.toggleCurrentPresetFavourite();
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_TRUE (processor.getFavourites().isEmpty());

    // Only the favourites file: the temporary file went.
    EXPECT_EQ (userPresetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F (FavouritesTest, OneToggleRemovesEveryCopyOfAKey)
{
    writeFile ("U:Pad\r\nF:Other\r\nU:Pad");
    Processor processor;
    makeCurrent (processor, "Pad", false);

    processor.toggleCurrentPresetFavourite();

    EXPECT_EQ (fileBytes(), "F:Other");
    EXPECT_EQ (processor.getFavourites(), juce::StringArray ({ "F:Other" }));
}

// Two open instances each toggle a different preset: neither erases the other's mark.
TEST_F (FavouritesTest, ATogglePreservesWhatAnotherInstanceWroteMeanwhile)
{
    Processor first, second;

    makeCurrent (first, "Alpha", true);
    first.toggleCurrentPresetFavourite();

    makeCurrent (second, "Beta", false);
    second.toggleCurrentPresetFavourite();
    EXPECT_EQ (fileBytes(), "F:Alpha\r\nU:Beta");
    EXPECT_TRUE (second.isPresetFavourite ("Alpha", true));

    // first still believes Beta is no favourite; removing Alpha keeps Beta.
    first.toggleCurrentPresetFavourite();
    EXPECT_EQ (fileBytes(), "U:Beta");

    // second saw Alpha marked when it last read the file: its toggle of Alpha unmarks an
    // already removed key and adds nothing.
    makeCurrent (second, "Alpha", true);
    second.toggleCurrentPresetFavourite();
    EXPECT_EQ (fileBytes(), "U:Beta");
}

TEST_F (FavouritesTest, AFileThatCannotBeReadIsNeverReplaced)
{
    ASSERT_TRUE (file.createDirectory().wasOk());
    {
        Processor processor;
        EXPECT_TRUE (processor.getFavourites().isEmpty());
        EXPECT_TRUE (processor.toggleCurrentPresetFavourite().failed());
        EXPECT_TRUE (file.isDirectory());
        EXPECT_TRUE (processor.getFavourites().isEmpty()); // a mark that was not saved is not shown
    }
    ASSERT_TRUE (file.deleteRecursively());

    // Past the size limit the file is not read at all (once it was read whole, however
    // large), and counts as unreadable: it stays exactly as it was. So does a file with a
    // NUL, at which its text would end, hiding every key after it.
    const auto padded = [] (size_t size) { std::string text = "F:Kept\r\n"; text.resize (size, ' '); return text; };
    const auto utf16WithNul = utf16FileBytes ("F:Kept\r\n", false) + std::string (2, '\0')
                              + utf16FileBytes ("\r\nF:After", false).substr (2);
    struct Case { const char* name; std::string bytes; juce::StringArray favouritesRead; bool replaced; };
    const Case cases[] = {
        { "at the limit", padded ((size_t) maxFavouritesFileBytes), { "F:Kept" }, true },
        { "one byte over", padded ((size_t) maxFavouritesFileBytes + 1), {}, false },
        { "far over", padded ((size_t) maxFavouritesFileBytes * 8), {}, false },
        { "a NUL between keys", std::string ("F:Kept\r\n\0\r\nF:After", 18), {}, false },
        { "a NUL ending the last key", std::string ("F:Kept\r\nF:After\0", 16), {}, false },
        { "a U+0000 unit between UTF-16 keys", utf16WithNul, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeFile (c.bytes);
        Processor processor;
        EXPECT_EQ (processor.getFavourites(), c.favouritesRead);

        makeCurrent (processor, "Added", true);
        EXPECT_EQ (processor.toggleCurrentPresetFavourite().wasOk(), c.replaced);
        EXPECT_EQ (fileBytes() == c.bytes, ! c.replaced);
        EXPECT_EQ (processor.isPresetFavourite ("Added", true), c.replaced);
    }
    ASSERT_TRUE (file.deleteFile());

    const PermissionsBindThisThread permissions;
    if (! permissions.holds())
        return; // permissions do not bind the super-user here

    writeFile ("F:Kept");
    ASSERT_TRUE (file.setReadOnly (true));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    Processor processor;
    EXPECT_TRUE (processor.toggleCurrentPresetFavourite().failed());

    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (fileBytes(), "F:Kept");
}

TEST_F (FavouritesTest, APresetNameFromAFileNeverSplitsItsKey)
{
    const auto preset = home.getChildFile ("Split.adpreset");
    ASSERT_TRUE (preset.replaceWithText ("<QUORIND_HALVO_PRESET name=\"Two&#13;&#10;Lines&#10;Here\"/>"));

    Processor processor;
    ASSERT_TRUE (processor.loadPresetFile (preset));
    processor.toggleCurrentPresetFavourite();

    EXPECT_EQ (fileBytes(), "U:Two  Lines Here");

    Processor next;
    EXPECT_TRUE (next.isPresetFavourite ("Two  Lines Here", false));
}

// Whatever stops the file from being replaced, a toggle reports it and changes nothing: the
// list, the mark and what lies on disk stay as they were, in either direction.
TEST_F (FavouritesTest, AToggleThatCannotBeSavedChangesNothing)
{
    const auto folder = userPresetFolder();
    const auto chmodTo = [] (const juce::File& f, mode_t mode) { return ::chmod (f.getFullPathName().toRawUTF8(), mode) == 0; };

    struct Case
    {
        const char* name;
        bool permissionsOnly; // needs permission bits to bind
        std::function<bool()> make, undo;
        std::function<bool()> isUntouched;
        juce::String why; // ends the message
    };

    const juce::String unread ("could not be read, so it was left as it is.");

    // Held for every case: none of the others needs a permission passed over.
    const PermissionsBindThisThread permissions;

    const Case cases[] {
        { "a folder in its place", false,
          [&] { return file.createDirectory().wasOk(); }, [&] { return file.deleteRecursively(); },
          [&] { return file.isDirectory(); }, unread },
        { "a pipe in its place", false,
          [&] { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0; }, [&] { return file.deleteFile(); },
          [&] { struct stat info {}; return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode); },
          unread },
        { "the preset folder is a file", false,
          [&] { return folder.deleteRecursively() && folder.replaceWithText ("not a folder"); },
          [&] { return folder.deleteFile() && folder.createDirectory().wasOk(); },
          [&] { return folder.existsAsFile() && folder.loadFileAsString() == "not a folder"; },
          ": " + juce::String (std::strerror (ENOTDIR)) + "." },
        { "an unreadable file", true,
          [&] { return file.replaceWithText ("F:Kept") && chmodTo (file, 0); },
          [&] { return file.deleteFile(); },
          [&] { return chmodTo (file, 0644) && fileBytes() == "F:Kept"; }, unread },
        { "a read-only folder", true,
          [&] { return file.replaceWithText ("F:Kept") && chmodTo (folder, 0555); },
          [&] { return chmodTo (folder, 0755) && file.deleteFile(); },
          [&] { return fileBytes() == "F:Kept" && folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size() == 1; },
          ": " + juce::String (std::strerror (EACCES)) + "." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.permissionsOnly && ! permissions.holds())
        {
            std::printf ("  skipped \"%s\": permissions do not bind the super-user here\n", c.name);
            continue;
        }

        ASSERT_TRUE (c.make());
        {
            Processor processor;
            libraryFieldsOf (processor).favourites = { "F:Kept", "U:Marked" };
            const auto before = processor.getFavourites();

            for (const auto& [name, wasMarked] : { std::pair<const char*, bool> { "Added", false }, { "Marked", true } })
            {
                makeCurrent (processor, name, ! wasMarked);
                const auto result = processor.toggleCurrentPresetFavourite();

                EXPECT_TRUE (result.failed()) << name;
                EXPECT_TRUE (result.getErrorMessage().contains ("Favourites.txt")) << result.getErrorMessage();
                EXPECT_TRUE (result.getErrorMessage().endsWith (c.why)) << result.getErrorMessage();
                EXPECT_EQ (processor.getFavourites(), before) << name;
                EXPECT_EQ (processor.isPresetFavourite (name, ! wasMarked), wasMarked) << name;
            }

            EXPECT_TRUE (c.isUntouched());
        }
        ASSERT_TRUE (c.undo());
    }
}

// A file saved as UTF-16 by an editor, with a character beyond the BMP: a star click keeps
// both keys, and they are read again at the next start.
TEST_F (FavouritesTest, AUtf16FileKeepsEveryKeyThroughAToggle)
{
    const auto song = juce::String::fromUTF8 ("Song \xF0\x9F\x8E\xB5");

    for (const bool bigEndian : { false, true })
    {
        SCOPED_TRACE (bigEndian ? "big-endian" : "little-endian");
        writeFile (utf16FileBytes ("U:Alpha\r\nU:" + song, bigEndian));

        Processor processor;
        juce::StringArray keys;
        keys.add ("U:Alpha");
        keys.add ("U:" + song);
        EXPECT_EQ (processor.getFavourites(), keys);

        makeCurrent (processor, "Added", true);
        EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
        EXPECT_EQ (fileBytes(), "U:Alpha\r\nU:Song \xF0\x9F\x8E\xB5\r\nF:Added");

        Processor next;
        EXPECT_TRUE (next.isPresetFavourite ("Alpha", false));
        EXPECT_TRUE (next.isPresetFavourite (song, false));
        EXPECT_TRUE (next.isPresetFavourite ("Added", true));
    }
}

// The list as the toggle writes it has a size limit, and a file holding a longer one is
// not read. A toggle that would take the list past it is refused as full and changes
// nothing; a toggle that removes a key always goes through; the largest list the toggle
// writes reads back whole.
TEST_F (FavouritesTest, AFullListRefusesAnotherKeyAndStillLetsOneGo)
{
    // Keys of 13 bytes, then the name whose key fills the list to its last byte.
    juce::StringArray keys;
    juce::int64 listBytes = -2;
    for (int i = 0; listBytes + 200 < maxFavouritesListBytes; ++i)
    {
        keys.add ("F:Key " + juce::String (i).paddedLeft ('0', 7));
        listBytes += 2 + (juce::int64) keys[i].getNumBytesAsUTF8();
    }

    const auto filling = juce::String::repeatedString ("x", (int) (maxFavouritesListBytes - listBytes - 2 - 2));
    const auto content = makeFavouritesFileContent (keys);
    writeFile (std::string (static_cast<const char*> (content.getData()), content.getSize()));

    {
        Processor processor;
        ASSERT_EQ (processor.getFavourites(), keys);
        makeCurrent (processor, filling, false);
        EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    }
    EXPECT_EQ (file.getSize(), maxFavouritesListBytes);

    Processor processor;
    keys.add ("U:" + filling);
    EXPECT_EQ (processor.getFavourites(), keys);
    EXPECT_TRUE (processor.isPresetFavourite (filling, false));

    const auto expectRefusedAsFull = [&] (const juce::String& name)
    {
        const auto before = processor.getFavourites();
        const auto fileBefore = fileBytes();
        makeCurrent (processor, name, false);
        const auto result = processor.toggleCurrentPresetFavourite();

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("favourites list is full")) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
        EXPECT_FALSE (result.getErrorMessage().contains ("Check that the folder")) << result.getErrorMessage();
        EXPECT_TRUE (fileBytes() == fileBefore);
        EXPECT_EQ (processor.getFavourites(), before);
        EXPECT_FALSE (processor.isPresetFavourite (name, false));
    };

    expectRefusedAsFull ("One more");

    // Without the filling key there is room for a name one byte shorter than one more.
    makeCurrent (processor, filling, false);
    EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    expectRefusedAsFull (filling + "x");

    makeCurrent (processor, "Key 0000000", true);
    EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    EXPECT_EQ (fileBytes().substr (0, 15), "F:Key 0000001\r\n");
}

// Files an editor saved as UTF-16, of keys in CJK script, which take half as much again
// as the toggle writes them: one of the size the reader once allowed (1,047,982 bytes,
// 1,397,310 as UTF-8), and one whose list is full (1,179,646 bytes). Every click that
// removes a key goes through; one that adds a key goes through while the list has room,
// and is refused as full when it has none; a restart reads what the last click left.
TEST_F (FavouritesTest, AUtf16FileOfCjkKeysTakesEveryRemovingClick)
{
    // Sixteen characters, then the number in four more.
    const auto cjkName = [] (int number)
    {
        auto name = juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x6B4C), 16);
        for (int shift = 12; shift >= 0; shift -= 4)
            name += juce::String::charToString ((juce::juce_wchar) (0x4E00 + ((number >> shift) & 0xF)));
        return name;
    };

    struct Case { const char* name; int numKeys; size_t fileBytes; bool additionFits; };
    const Case cases[] {
        { "the old limit's size", 21833, 1047982, true },
        { "a full list", 24576, 1179646, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray keys;
        for (int i = 0; i < c.numKeys; ++i)
            keys.add ("U:" + cjkName (i));

        writeFile (utf16FileBytes (keys.joinIntoString ("\r\n"), false));
        ASSERT_EQ ((size_t) file.getSize(), c.fileBytes);

        {
            Processor processor;
            ASSERT_EQ (processor.getFavourites(), keys);

            makeCurrent (processor, "Added", true);
            const auto before = fileBytes();
            const auto addition = processor.toggleCurrentPresetFavourite();
            EXPECT_EQ (addition.wasOk(), c.additionFits) << addition.getErrorMessage();

            if (c.additionFits)
                keys.add ("F:Added");
            else
                EXPECT_TRUE (addition.getErrorMessage().contains ("favourites list is full") && fileBytes() == before)
                    << addition.getErrorMessage();

            makeCurrent (processor, cjkName (7), false);
            const auto removal = processor.toggleCurrentPresetFavourite();
            EXPECT_TRUE (removal.wasOk()) << removal.getErrorMessage();
            keys.remove (7);

            const auto written = makeFavouritesFileContent (keys);
            EXPECT_TRUE (fileBytes() == std::string (static_cast<const char*> (written.getData()), written.getSize()));
        }

        Processor next;
        EXPECT_EQ (next.getFavourites(), keys);
        EXPECT_FALSE (next.isPresetFavourite (cjkName (7), false));
        EXPECT_TRUE (next.isPresetFavourite (cjkName (8), false));
        EXPECT_EQ (next.isPresetFavourite ("Added", true), c.additionFits);
    }
}

// A name with white space at an end, or one the one-key-per-line file cannot hold as it
// stands, is marked under the key a read of the file gives back: its star is still lit
// after a restart, and the click there that unmarks it leaves no stale key behind.
TEST_F (FavouritesTest, EveryNameKeepsItsStarThroughARestart)
{
    struct Case { const char* name; juce::String presetName; const char* fileBytes; };
    const Case cases[] {
        { "a space at the end", "Foo ", "U:Foo" },
        { "a tab and spaces at the end", "Foo \t ", "U:Foo" },
        { "a line break at the end", "Foo\n", "U:Foo" },
        { "line breaks inside", "Two\r\nLines\rHere", "U:Two  Lines Here" },
        { "spaces at the start", "  Lead", "U:  Lead" },
        { "nothing but spaces", "   ", "U:" },
        { "half a surrogate pair", "Broken " + juce::String::charToString ((juce::juce_wchar) 0xD83C),
          "U:Broken \xEF\xBF\xBD" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        {
            Processor processor;
            makeCurrent (processor, c.presetName, false);
            EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
            EXPECT_TRUE (processor.isPresetFavourite (c.presetName, false));
        }
        EXPECT_EQ (fileBytes(), c.fileBytes);

        {
            Processor processor;
            EXPECT_TRUE (processor.isPresetFavourite (c.presetName, false));
            makeCurrent (processor, c.presetName, false);
            EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
        }
        EXPECT_EQ (fileBytes(), "");

        Processor processor;
        EXPECT_TRUE (processor.getFavourites().isEmpty());
    }
}

// A host may set the process's locale, which decides what the framework's trim counts as
// white space: a star set under one locale is lit under the other after a restart, and
// the click there that unmarks it leaves no key behind.
TEST_F (FavouritesTest, AStarSetInOneLocaleIsLitAndClearedInAnother)
{
    if (! ScopedLocale::exists ("C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale on this system";

    const char* endings[] { "\xe3\x80\x80", "\xe2\x80\xa8", "\xe2\x80\x80", "\xe1\x9a\x80", "\xc2\xa0" };
    const std::pair<const char*, const char*> localeOrders[] { { "C.UTF-8", "C" }, { "C", "C.UTF-8" } };

    for (const auto& [clickLocale, readLocale] : localeOrders)
    {
        for (const auto* ending : endings)
        {
            ASSERT_TRUE (! file.exists() || file.deleteFile());
            const auto name = juce::String::fromUTF8 ("Foo") + juce::String::fromUTF8 (ending);
            SCOPED_TRACE (std::string ("star set in ") + clickLocale + ", read in " + readLocale + ", name ending in "
                          + juce::String::toHexString (name.getLastCharacter()).toStdString());
            {
                const ScopedLocale locale (clickLocale);
                ASSERT_TRUE (locale.isSet());
                Processor processor;
                makeCurrent (processor, name, false);
                EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
                EXPECT_TRUE (processor.isPresetFavourite (name, false));
            }
            EXPECT_EQ (fileBytes(), "U:Foo");

            {
                const ScopedLocale locale (readLocale);
                ASSERT_TRUE (locale.isSet());
                Processor processor;
                EXPECT_TRUE (processor.isPresetFavourite (name, false));
                makeCurrent (processor, name, false);
                EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
                EXPECT_FALSE (processor.isPresetFavourite (name, false));
            }
            EXPECT_EQ (fileBytes(), "");
        }
    }
}

// The preset the user stars is one of the folder's, named after its file "Foo .adpreset":
// after a restart the bar's listing shows it among the favourites.
TEST_F (FavouritesTest, AUserPresetNamedAfterAFileEndingInASpaceStaysAFavourite)
{
    ASSERT_TRUE (userPresetFolder().getChildFile ("Foo .adpreset").replaceWithText ("<QUORIND_HALVO_PRESET name=\"\"/>"));
    const auto userPresetIndex = [] (const Processor& p) { return (int) p.getFactoryPresets().size(); };

    {
        Processor processor;
        ASSERT_EQ (processor.getUserPresets().size(), 1u);
        ASSERT_EQ (processor.getUserPresets()[0].name, "Foo ");
        ASSERT_TRUE (processor.applyPresetAt (userPresetIndex (processor)));
        EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    }

    Processor processor;
    EXPECT_EQ (processor.getFactoryPresetNames ("Favourites"), juce::StringArray ({ "Foo " }));
    EXPECT_EQ (processor.getFactoryPresetNames ("User")[0], "Foo ");
    EXPECT_TRUE (processor.isPresetFavourite ("Foo ", false));

    ASSERT_TRUE (processor.applyPresetAt (userPresetIndex (processor)));
    EXPECT_TRUE (processor.toggleCurrentPresetFavourite().wasOk());
    EXPECT_EQ (fileBytes(), "");
    EXPECT_TRUE (processor.getFactoryPresetNames ("Favourites").isEmpty());
}
