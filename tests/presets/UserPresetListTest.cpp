#include <gtest/gtest.h>

#include "support/CaseInsensitiveFolder.h"
#include "support/PresetListSequence.h"
#include "support/ProcessorTest.h"
#include "support/TempHome.h"

#include <sys/stat.h>
#include <unistd.h>

// After every load, save, star and restart, the session's user preset list is the list a
// restart reads from the same folder: each file once, under the name it holds, with the
// stars the favourites file holds.
namespace
{
class UserPresetListTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        folder = userPresetFolder();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    juce::File folder;
};
} // namespace

// "Pad" starred, and Alias.adpreset a link to it. Saving over the link's name replaces the
// link: its target, the target's entry and its star stay, whatever was loaded or saved
// before; the link's entry, which showed the target's name and so its star, keeps a star
// under its new name.
TEST_F (UserPresetListTest, ASaveOverALinkLeavesItsTargetItsEntryAndItsStar)
{
    using Processor = QuorindHalvoAudioProcessor;
    const auto pad = folder.getChildFile ("Pad.adpreset");
    const auto alias = folder.getChildFile ("Alias.adpreset");

    struct Case
    {
        const char* what;
        bool symbolic;
        bool loadsTheLink; // before the save over it; else the target is saved again
    };

    const Case cases[] {
        { "symbolic link, loaded", true, true },
        { "symbolic link, target saved again", true, false },
        { "hard link, loaded", false, true },
        { "hard link, target saved again", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());
        {
            Processor first;
            ASSERT_EQ (first.saveCurrentPresetToFile (pad), PresetSaveProblem::none);
            ASSERT_TRUE (first.toggleCurrentPresetFavourite().wasOk());
        }
        ASSERT_EQ (c.symbolic ? ::symlink ("Pad.adpreset", alias.getFullPathName().toRawUTF8())
                              : ::link (pad.getFullPathName().toRawUTF8(), alias.getFullPathName().toRawUTF8()), 0);

        Processor session;
        if (c.loadsTheLink)
            ASSERT_TRUE (session.loadPresetFile (alias));
        else
            ASSERT_EQ (session.saveCurrentPresetToFile (pad), PresetSaveProblem::none);

        // The current preset is the entry of the file loaded or saved, and no other moved.
        const auto current = (size_t) (session.currentPresetIdentity().index - (int) session.getFactoryPresets().size());
        EXPECT_EQ (session.getUserPresets().at (current).file, c.loadsTheLink ? alias : pad);
        EXPECT_EQ (userFolderList (session, folder), userFolderList (Processor(), folder));

        setPlainValue (session, "tone", 0.25f);
        ASSERT_EQ (session.saveCurrentPresetToFile (folder.getChildFile ("Alias")), PresetSaveProblem::none);

        const Processor restarted;
        EXPECT_EQ (userFolderList (session, folder), userFolderList (restarted, folder));
        EXPECT_EQ (session.getFavourites().joinIntoString ("\n"), restarted.getFavourites().joinIntoString ("\n"));
        EXPECT_EQ (session.getUserPresets().size(), 2u);
        EXPECT_TRUE (session.isPresetFavourite ("Pad", false));
        EXPECT_EQ (session.getFavourites().joinIntoString ("\n"), "U:Pad\nU:Alias");

        struct stat status {};
        EXPECT_TRUE (::lstat (alias.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode));
        EXPECT_TRUE (pad.loadFileAsString().contains ("name=\"Pad\""));
    }
}

// Seeded sequences on the plain folder and on the stand-in for a folder that ignores case,
// in both its numberings; each seed is one sequence, the same on every run.
TEST_F (UserPresetListTest, RandomSequencesKeepTheListARestartReads)
{
    using Numbering = CaseInsensitiveFolder::Numbering;

    struct Setting
    {
        const char* what;
        PresetListSequence::Setting setting;
    };

    const Setting settings[] {
        { "a folder that keeps case", { nullptr, false, true } },
        { "ignoring case, one number per file", { &CaseInsensitiveFolder::numbered (Numbering::perFile), true, true } },
        { "ignoring case, one number per name", { &CaseInsensitiveFolder::numbered (Numbering::perName), true, true } },
    };

    constexpr int sequences = 12, steps = 40;

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.what);
        int skipped = 0;

        for (juce::int64 seed = 1; seed <= sequences; ++seed)
        {
            ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory().wasOk());
            PresetListSequence sequence (folder, seed, s.setting);
            const bool matched = sequence.run (steps);
            skipped += sequence.stepsSkipped();

            // The first sequence that fails tells enough for the setting.
            if (! matched)
                break;
        }

        EXPECT_EQ (skipped, 0);
    }
}
