#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "editor/LenientXErrors.h"
#include "editor/PresetFileDialogs.h"
#include "support/CaseInsensitiveFolder.h"
#include "support/PresetLibraryFields.h"
#include "support/PresetDocumentText.h"
#include "support/WhiteSpaceCharacters.h"
#include "text/ExactChildFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class PresetFileDialogsTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        dialogs = std::make_unique<PresetFileDialogs> (*processor, editor);
        dialogs->onPresetFileApplied = [this] { ++appliedFiles; };
        dialogs->askBeforeReplacing = [this] (const juce::File& target, std::function<void()> replace)
        {
            askedAbout.add (target.getFileName());
            if (answerReplace)
                replace();
        };
        dialogs->reportFailedSave = [this] (const juce::File& target, PresetSaveProblem failure, const juce::String& why)
        {
            failedSaves.add (target.getFileName());
            failures.push_back (failure);
            reasons.add (why);
        };
        elsewhere = home.getChildFile ("elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    }

    void TearDown() override
    {
        dialogs.reset();
        runPostedMessages();
        ProcessorTest::TearDown();
    }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = elsewhere.getChildFile (name);
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    juce::StringArray userPresetNames() const
    {
        juce::StringArray names;
        for (const auto& preset : processor->getUserPresets())
            names.add (preset.name);
        return names;
    }

    // The user presets another instance finds in the folder when it starts, sorted.
    static juce::StringArray namesFoundAtTheNextStart()
    {
        QuorindHalvoAudioProcessor restarted;
        juce::StringArray found;
        for (const auto& preset : restarted.getUserPresets())
            found.add (preset.name);
        found.sort (false);
        return found;
    }

    juce::Component editor;
    std::unique_ptr<PresetFileDialogs> dialogs;
    juce::File elsewhere;
    int appliedFiles = 0;
    bool answerReplace = false;
    juce::StringArray askedAbout, failedSaves, reasons;
    std::vector<PresetSaveProblem> failures;
};
} // namespace

TEST_F (PresetFileDialogsTest, TheSaveDialogProposesALegalNameInThePresetFolder)
{
    const std::pair<juce::String, juce::String> cases[] {
        { "Night Pad", "Night Pad.adpreset" },
        { "", "Quorind Halvo - Resonant String & Pluck Synth Preset.adpreset" },
        { "../../.config/autostart/x", ".....configautostartx.adpreset" },
        { "///", "Quorind Halvo - Resonant String & Pluck Synth Preset.adpreset" },
        { "Warm.Pad", "Warm.Pad.adpreset" },
        { juce::String::fromUTF8 ("Night Pad\xc2\xa0"), "Night Pad.adpreset" },
        { " \t", "User Halvo.adpreset" },
        { ".hidden", ".hidden.adpreset" },
    };

    for (const auto& [name, fileName] : cases)
    {
        const auto proposed = PresetFileDialogs::proposedSaveFile (name);
        EXPECT_EQ (proposed.getFileName(), fileName) << name;
        EXPECT_EQ (proposed.getParentDirectory(), PresetFileDialogs::presetFolder()) << name;
    }

    EXPECT_EQ (PresetFileDialogs::presetFolder(), userPresetFolder());
}

// A name may have 256 characters, up to 1 KiB of UTF-8, where a file name takes 255 bytes:
// the proposal keeps the longest start that fits with the extension, ends no cut on a space
// or a dot, and saves, loads and is found again under that name.
TEST_F (PresetFileDialogsTest, LongNamesOfEveryScriptAreProposedSavedAndReadBack)
{
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    const auto repeated = [] (const juce::String& text, int times) { return juce::String::repeatedString (text, times); };
    const auto mixedWords = utf8 ("Gl\xC3\xB6" "ckchen \xE9\x90\x98 \xE3\x83\x99\xE3\x83\xAB \xF0\x9F\x94\x94 "); // 17 characters, 27 bytes

    const std::pair<juce::String, juce::String> cases[] {
        { repeated ("a", 256), repeated ("a", 246) },
        { repeated (utf8 ("\xC3\xA9"), 256), repeated (utf8 ("\xC3\xA9"), 123) },              // e acute
        { repeated (utf8 ("\xE3\x81\x82"), 100), repeated (utf8 ("\xE3\x81\x82"), 82) },      // hiragana a
        { repeated (utf8 ("\xE9\x9F\xB3"), 256), repeated (utf8 ("\xE9\x9F\xB3"), 82) },      // CJK
        { repeated (utf8 ("\xF0\x9F\x8E\xBB"), 256), repeated (utf8 ("\xF0\x9F\x8E\xBB"), 61) }, // violin emoji
        { repeated ("a", 243) + utf8 ("\xF0\x9F\x8E\xBB") + "b", repeated ("a", 243) },        // a 4-byte character across the end
        { repeated ("a", 244) + utf8 ("\xC3\xA9") + "b", repeated ("a", 244) + utf8 ("\xC3\xA9") },
        { repeated (mixedWords, 15) + "G", repeated (mixedWords, 9) + "Gl" },
        { repeated ("b", 245) + " tail", repeated ("b", 245) },
        { repeated ("c", 244) + ". tail", repeated ("c", 244) },
        { repeated ("d/", 128), repeated ("d", 128) },
    };

    juce::StringArray stems;

    for (const auto& [name, stem] : cases)
    {
        const auto proposed = PresetFileDialogs::proposedSaveFile (name);
        EXPECT_EQ (proposed.getFileNameWithoutExtension(), stem) << name;
        EXPECT_LE (proposed.getFileName().getNumBytesAsUTF8(), 255u) << name;
        EXPECT_EQ (proposed.getParentDirectory(), PresetFileDialogs::presetFolder()) << name;

        dialogs->completeSave (proposed);
        EXPECT_TRUE (proposed.existsAsFile()) << name;
        EXPECT_EQ (processor->currentPresetIdentity().name, stem) << name;
        stems.add (stem);
    }
    EXPECT_TRUE (failedSaves.isEmpty()) << failedSaves.joinIntoString (", ");
    EXPECT_EQ (userPresetNames(), stems);

    for (const auto& stem : stems)
    {
        dialogs->completeLoad (PresetFileDialogs::presetFolder().getChildFile (stem + ".adpreset"));
        EXPECT_EQ (processor->currentPresetIdentity().name, stem);
    }
    EXPECT_EQ (userPresetNames(), stems);
    EXPECT_EQ (appliedFiles, 2 * stems.size());

    // Only the presets are left in the folder, and the next start finds every one.
    EXPECT_EQ (PresetFileDialogs::presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), stems.size());
    stems.sort (false);
    EXPECT_EQ (namesFoundAtTheNextStart(), stems);
}

// The framework reads a name that starts with "~" as a path from a home folder, and ".",
// ".." and "/" as steps between folders. No name leaves the preset folder: each is proposed
// there, saved there, and loaded and found again under the name it was saved as.
TEST_F (PresetFileDialogsTest, NamesThatReadAsPathsStayInThePresetFolder)
{
    const std::pair<juce::String, juce::String> cases[] {
        { "~Pad", "~Pad" },
        { "?~Pad", "~Pad" },   // the "?" is left out, and "~" comes first
        { "~", "~" },
        { "~root", "~root" },
        { "~/x", "~x" },
        { "..", ".." },
        { ".", "." },
        { "../a/b", "..ab" },
        { "c\\d", "cd" },
    };

    const auto folder = PresetFileDialogs::presetFolder();
    juce::StringArray stems;

    for (const auto& [name, stem] : cases)
    {
        const auto proposed = PresetFileDialogs::proposedSaveFile (name);
        EXPECT_EQ (proposed.getParentDirectory(), folder) << name;
        EXPECT_EQ (proposed.getFileName(), stem + ".adpreset") << name;

        dialogs->completeSave (proposed);
        EXPECT_TRUE (proposed.existsAsFile()) << name;
        EXPECT_EQ (processor->currentPresetIdentity().name, stem) << name;
        stems.addIfNotAlreadyThere (stem);
    }

    // A file chosen in the folder, whose extension is replaced, stays there as well.
    const auto inFolder = [&folder] (const juce::String& name) { return juce::File (folder.getFullPathName() + "/" + name); };
    dialogs->completeSave (inFolder ("~Other.txt"));
    EXPECT_TRUE (inFolder ("~Other.adpreset").existsAsFile());
    stems.add ("~Other");

    EXPECT_TRUE (failedSaves.isEmpty()) << failedSaves.joinIntoString (", ");
    EXPECT_EQ (userPresetNames(), stems);

    for (const auto& stem : stems)
    {
        dialogs->completeLoad (inFolder (stem + ".adpreset"));
        EXPECT_EQ (processor->currentPresetIdentity().name, stem);
    }
    EXPECT_EQ (userPresetNames(), stems);

    stems.sort (false);
    EXPECT_EQ (namesFoundAtTheNextStart(), stems);
}

// A name the user types is refused with what is wrong before anything is asked, written
// or made: the system would refuse it, and "Check that the folder exists" is no help.
TEST_F (PresetFileDialogsTest, ANameTooLongForTheSystemIsRefusedAsSuch)
{
    using Failure = PresetSaveProblem;
    const auto deepFolder = juce::String::repeatedString (juce::String::repeatedString ("d", 200) + "/", 21);

    const std::pair<juce::String, Failure> cases[] {
        { juce::String::repeatedString ("a", 247), Failure::nameTooLong },        // 256 bytes with the extension
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xE3\x81\x82"), 83), Failure::nameTooLong },
        { juce::String::repeatedString ("a", 300) + ".txt", Failure::nameTooLong },
        { deepFolder + "Pad", Failure::pathTooLong },
    };

    for (const auto& [chosen, failure] : cases)
    {
        failures.clear();
        dialogs->completeSave (elsewhere.getChildFile (chosen));

        ASSERT_EQ (failures.size(), 1u) << chosen;
        EXPECT_EQ (failures.front(), failure) << chosen;
        EXPECT_TRUE (PresetFileDialogs::describeFailedSave (elsewhere.getChildFile (chosen), failure).contains ("too long")) << chosen;
    }

    EXPECT_TRUE (askedAbout.isEmpty());
    EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0);
    EXPECT_TRUE (processor->getUserPresets().empty());
    EXPECT_EQ (appliedFiles, 0);
}

TEST_F (PresetFileDialogsTest, LoadingAcceptsOnlyPresetFiles)
{
    struct Case { juce::File file; bool accepted; };
    const Case cases[] {
        { write ("good.adpreset", presetText ("name=\"Glass Rain\" tone=\"0.9\"")), true },
        { write ("lower.adpreset", presetText ("name=\"x\"", "quorind_halvo_preset")), false },
        { write ("text.adpreset", "tone=0.9"), false },
        { elsewhere.getChildFile ("missing.adpreset"), false },
        { elsewhere, false },
        { juce::File(), false }, // cancelled
    };

    for (const auto& c : cases)
    {
        const auto before = processor->getUserPresets().size();
        const auto appliedBefore = appliedFiles;
        dialogs->completeLoad (c.file);

        EXPECT_EQ (processor->getUserPresets().size(), before + (c.accepted ? 1u : 0u)) << c.file.getFileName();
        EXPECT_EQ (appliedFiles, appliedBefore + (c.accepted ? 1 : 0)) << c.file.getFileName();
    }
    EXPECT_EQ (processor->currentPresetIdentity().name, "Glass Rain");

    // The same name again replaces its entry; another name is appended.
    dialogs->completeLoad (write ("again.adpreset", presetText ("name=\"Glass Rain\" category=\"Keys\"")));
    dialogs->completeLoad (write ("other.adpreset", presetText ("name=\"Dust\"")));
    EXPECT_EQ (userPresetNames(), juce::StringArray ("Glass Rain", "Dust"));
    EXPECT_EQ (processor->getUserPresets().front().category, "Keys");
    EXPECT_EQ (appliedFiles, 3);
}

TEST_F (PresetFileDialogsTest, SavingWritesReplacesAndAppends)
{
    dialogs->completeSave (elsewhere.getChildFile ("A"));
    dialogs->completeSave (elsewhere.getChildFile ("B.adpreset"));
    dialogs->completeSave (elsewhere.getChildFile ("A.adpreset")); // confirmed in the dialog itself
    dialogs->completeSave (juce::File());                           // cancelled

    EXPECT_TRUE (elsewhere.getChildFile ("A.adpreset").existsAsFile());
    EXPECT_EQ (userPresetNames(), juce::StringArray ("A", "B"));
    EXPECT_EQ (processor->currentPresetIdentity().name, "A");
    EXPECT_EQ (appliedFiles, 3);
    EXPECT_TRUE (askedAbout.isEmpty());
    EXPECT_TRUE (failedSaves.isEmpty());
}

// A name typed in the dialog and the same name proposed as the current preset's save as
// one preset: white space at the ends (of any of Unicode's kinds) is no part of it, only
// white space saves as "User Halvo", and a name that is all extension is kept whole.
TEST_F (PresetFileDialogsTest, TypedAndProposedNamesSaveAsTheSamePreset)
{
    const auto folder = PresetFileDialogs::presetFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    answerReplace = true;

    std::vector<std::pair<juce::String, juce::String>> cases {
        { " ", "User Halvo" },
        { juce::String::fromUTF8 ("\xe3\x80\x80\t"), "User Halvo" },
        { ".hidden", ".hidden" },
        { " .hidden ", ".hidden" },
    };
    for (const auto c : whiteSpaceCharacters)
        cases.push_back ({ "Pad" + juce::String::charToString (c), "Pad" });

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& [name, saved] = cases[i];
        SCOPED_TRACE ("case " + std::to_string (i));

        for (const auto& chosen : { exactChildFile (folder, name), PresetFileDialogs::proposedSaveFile (name) })
        {
            dialogs->completeSave (chosen);
            EXPECT_EQ (processor->currentPresetIdentity().name, saved);
        }
    }

    EXPECT_TRUE (failedSaves.isEmpty()) << failedSaves.joinIntoString (", ");
    EXPECT_EQ (userPresetNames(), juce::StringArray ("User Halvo", ".hidden", "Pad"));
    juce::StringArray files;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        files.add (file.getFileName());
    files.sort (false);
    EXPECT_EQ (files, juce::StringArray (".hidden.adpreset", "Pad.adpreset", "User Halvo.adpreset"));
}

// The file a save writes always ends in the extension as the instrument spells it, so
// another spelling never writes a second file beside it, and the user is asked first.
TEST_F (PresetFileDialogsTest, AnotherExistingTargetIsReplacedOnlyWhenTheUserAgrees)
{
    for (const auto* chosenName : { "Warm.txt", "Warm.ADPRESET" })
    {
        SCOPED_TRACE (chosenName);
        ASSERT_TRUE (elsewhere.deleteRecursively() && elsewhere.createDirectory().wasOk());
        libraryFieldsOf (*processor).userPresets.clear();
        askedAbout.clear();
        appliedFiles = 0;
        const auto target = write ("Warm.adpreset", "old content");

        for (const bool agree : { false, true })
        {
            answerReplace = agree;
            dialogs->completeSave (elsewhere.getChildFile (chosenName));

            EXPECT_EQ (askedAbout.size(), agree ? 2 : 1);
            EXPECT_EQ (askedAbout[0], "Warm.adpreset");
            EXPECT_EQ (target.loadFileAsString() == "old content", ! agree) << agree;
            EXPECT_EQ (processor->getUserPresets().size(), agree ? 1u : 0u) << agree;
            EXPECT_EQ (appliedFiles, agree ? 1 : 0) << agree;
        }
        EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, false, "*"), juce::Array<juce::File> (target));
    }
}

// A preset file chosen to save over, its extension in any case, is the file replaced (the
// dialog asked the user about it): one file and one entry, now and at the next start. A new
// name still takes the extension as the instrument spells it.
TEST_F (PresetFileDialogsTest, AChosenPresetFileIsTheFileReplaced)
{
    const auto folder = PresetFileDialogs::presetFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto chosen = folder.getChildFile ("Dup.ADPRESET");
    ASSERT_TRUE (chosen.replaceWithText (presetText ("name=\"Other\"")));
    ASSERT_TRUE (processor->loadPresetFile (chosen));

    dialogs->completeSave (chosen);
    dialogs->completeSave (folder.getChildFile ("Fresh.ADPRESET"));

    EXPECT_TRUE (askedAbout.isEmpty());
    EXPECT_TRUE (failedSaves.isEmpty());
    EXPECT_EQ (userPresetNames(), juce::StringArray ("Dup", "Fresh"));
    EXPECT_EQ (processor->getUserPresets().front().file, chosen);
    EXPECT_TRUE (chosen.loadFileAsString().contains ("name=\"Dup\""));
    juce::StringArray files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        files.add (file.getFileName());
    files.sort (false);
    EXPECT_EQ (files, juce::StringArray ("Dup.ADPRESET", "Fresh.adpreset"));
    EXPECT_EQ (namesFoundAtTheNextStart(), juce::StringArray ("Dup", "Fresh"));
}

TEST_F (PresetFileDialogsTest, AFolderThatCannotBeWrittenChangesNothingAndIsReported)
{
    const auto notAFolder = write ("plain file", "x");
    const auto before = processor->currentPresetIdentity().name;
    const auto indexBefore = processor->currentPresetIdentity().index;

    dialogs->completeSave (notAFolder.getChildFile ("Inside"));

    EXPECT_EQ (failedSaves, juce::StringArray ("Inside.adpreset"));
    EXPECT_EQ (failures, std::vector<PresetSaveProblem> { PresetSaveProblem::cannotWrite });
    EXPECT_EQ (reasons, juce::StringArray (std::strerror (ENOTDIR)));
    // The user reads which file, and why in the system's words.
    EXPECT_EQ (PresetFileDialogs::describeFailedSave (notAFolder.getChildFile ("Inside.adpreset"), failures.front(), reasons[0]),
               "Could not write " + notAFolder.getFullPathName() + "/Inside.adpreset: " + juce::String (std::strerror (ENOTDIR)) + ".");
    EXPECT_EQ (processor->currentPresetIdentity().name, before);
    EXPECT_EQ (processor->currentPresetIdentity().index, indexBefore);
    EXPECT_TRUE (processor->getUserPresets().empty());
    EXPECT_EQ (appliedFiles, 0);
    EXPECT_EQ (notAFolder.loadFileAsString(), "x");
}

// A save over a case variant whose star cannot move: the preset is saved and shown, and the
// user is told about the star, with the reason the favourites file gave.
TEST_F (PresetFileDialogsTest, ASavedPresetWhoseStarCouldNotMoveIsShownAndReported)
{
    processor->presetLibrary.usePresetFileSystem (CaseInsensitiveFolder::numbered (CaseInsensitiveFolder::Numbering::perFile));
    const auto folder = PresetFileDialogs::presetFolder();
    const auto favouritesFile = folder.getChildFile ("Favourites.txt");
    dialogs->completeSave (folder.getChildFile ("Pad"));
    ASSERT_TRUE (processor->toggleCurrentPresetFavourite().wasOk());
    ASSERT_TRUE (favouritesFile.replaceWithData ("U:Pad\0", 6));

    dialogs->completeSave (folder.getChildFile ("pad"));

    EXPECT_EQ (failedSaves, juce::StringArray ("pad.adpreset"));
    EXPECT_EQ (failures, std::vector<PresetSaveProblem> { PresetSaveProblem::starNotMoved });
    EXPECT_EQ (appliedFiles, 2);
    EXPECT_EQ (processor->currentPresetIdentity().name, "pad");
    EXPECT_EQ (userPresetNames(), juce::StringArray ("pad"));

    const auto why = favouritesFile.getFullPathName() + " could not be read, so it was left as it is.";
    EXPECT_EQ (reasons, juce::StringArray (why));

    const auto message = PresetFileDialogs::describeFailedSave (folder.getChildFile ("pad.adpreset"), PresetSaveProblem::starNotMoved, why);
    EXPECT_TRUE (message.startsWith ("pad.adpreset was saved")) << message;
    EXPECT_TRUE (message.endsWith (why)) << message;
}

// The remaining tests drive the framework's own dialog, which it uses where the platform has none.
class RunningPresetFileDialogTest : public PresetFileDialogsTest
{
protected:
    void SetUp() override
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "a platform file dialog would open";
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display to show a dialog on";
        PresetFileDialogsTest::SetUp();
        ignoreXErrors();
    }

    static juce::Component* runningDialog()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() == 1 ? modal.getModalComponent (0) : nullptr;
    }

    // An alert window may open on a later turn of the message loop than the call that asked
    // for it (JUCE 8 opens it there, JUCE 7 at once).
    static juce::Component* runningDialogOnceOpened()
    {
        runMessageLoopUntil ([] { return runningDialog() != nullptr; });
        return runningDialog();
    }

    // Answers an alert window and waits until its answer has been acted on: the framework
    // deletes the window once it has called back with it.
    static void answerAlert (juce::Component& alert, int answer)
    {
        const juce::Component::SafePointer<juce::Component> window (&alert);
        alert.exitModalState (answer);
        EXPECT_TRUE (runMessageLoopUntil ([&window] { return window == nullptr; }));
    }

    // The dialog calls back on a later turn of the message loop, and closes in the call
    // that completes it.
    void waitForTheDialogToComplete()
    {
        EXPECT_TRUE (runMessageLoopUntil ([this] { return ! dialogs->isOpen(); }));
    }

    // Starts the load dialog and waits until its list has read the folder.
    juce::FileListComponent* startLoadAndWaitForTheList()
    {
        dialogs->startLoad();
        auto* dialog = runningDialog();
        auto* listing = dialog != nullptr ? findChild<juce::FileListComponent> (*dialog) : nullptr;
        if (listing != nullptr)
        {
            EXPECT_TRUE (runMessageLoopUntil ([listing] { return ! listing->directoryContentsList.isStillLoading(); }));
        }
        return listing;
    }

    // The rows follow the list's contents a message later: selects a row once it is shown.
    static bool selectRowOnceShown (juce::FileListComponent& listing, int row)
    {
        return runMessageLoopUntil ([&listing, row]
        {
            listing.selectRow (row);
            return listing.isRowSelected (row);
        });
    }
};

TEST_F (RunningPresetFileDialogTest, OneDialogAtATimeAndClosingTheOwnerClosesIt)
{
    dialogs->startLoad();
    ASSERT_TRUE (dialogs->isOpen());
    ASSERT_NE (runningDialog(), nullptr);
    EXPECT_EQ (runningDialog()->getName(), PresetFileDialogs::loadTitle);

    dialogs->startSave();
    dialogs->startLoad();
    ASSERT_NE (runningDialog(), nullptr);
    EXPECT_EQ (runningDialog()->getName(), PresetFileDialogs::loadTitle);

    dialogs.reset();
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (processor->getUserPresets().empty());
    EXPECT_EQ (appliedFiles, 0);
}

TEST_F (RunningPresetFileDialogTest, TheChosenFileReachesTheCompletion)
{
    const auto file = write ("Chosen.adpreset", presetText ("name=\"Chosen\""));

    dialogs->startLoad();
    auto* dialog = runningDialog();
    ASSERT_NE (dialog, nullptr);

    auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
    auto* openButton = findChild<juce::TextButton> (*dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Open"; });
    ASSERT_NE (browser, nullptr);
    ASSERT_NE (openButton, nullptr);

    browser->setFileName (file.getFullPathName());
    openButton->onClick();
    waitForTheDialogToComplete();

    EXPECT_FALSE (dialogs->isOpen());
    EXPECT_EQ (userPresetNames(), juce::StringArray ("Chosen"));
    EXPECT_EQ (appliedFiles, 1);

    // Cancelling a dialog changes nothing and leaves no chooser behind.
    dialogs->startSave();
    ASSERT_NE (runningDialog(), nullptr);
    runningDialog()->exitModalState (0);
    waitForTheDialogToComplete();
    EXPECT_EQ (processor->getUserPresets().size(), 1u);
}

TEST_F (RunningPresetFileDialogTest, TheUserIsAskedAndToldInAlertWindows)
{
    PresetFileDialogs plain (*processor, editor); // with its own prompts
    plain.onPresetFileApplied = [this] { ++appliedFiles; };

    plain.completeSave (write ("plain file", "x").getChildFile ("Inside"));
    auto* failure = dynamic_cast<juce::AlertWindow*> (runningDialogOnceOpened());
    ASSERT_NE (failure, nullptr);
    EXPECT_EQ (failure->getName(), "Preset not saved");
    answerAlert (*failure, 0);

    const auto target = write ("Warm.adpreset", "old content");
    for (const int answer : { 0, 1 }) // Cancel, then Replace
    {
        plain.completeSave (elsewhere.getChildFile ("Warm.txt"));
        auto* question = dynamic_cast<juce::AlertWindow*> (runningDialogOnceOpened());
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "Replace preset?");
        answerAlert (*question, answer);

        EXPECT_EQ (target.loadFileAsString() == "old content", answer == 0);
        EXPECT_EQ (appliedFiles, answer);
    }
}

// The dialog lists the folder through the framework, which made each name a string by
// sizing the copy from the decoded text and copying the raw bytes: a name that is not
// UTF-8 overran the heap on the dialog's scanning thread. Such names are left out of the
// list, as the library's own scan leaves them out; the others are listed and chosen.
TEST_F (RunningPresetFileDialogTest, FileNamesThatAreNotUtf8AreLeftOutOfTheList)
{
    const auto folder = PresetFileDialogs::presetFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const std::string overlongNuls = [] { std::string name; for (int i = 0; i < 40; ++i) name += "\xC0\x80"; return name; }();
    const std::vector<std::string> invalidNames {
        overlongNuls + ".adpreset",                // decodes to nothing, 80 bytes raw
        "x\x80" + std::string (60, 'y') + ".adpreset", // a stray continuation byte
        "\xFF\xFE.adpreset",
        "Cut \xE2\x82.adpreset",                   // a sequence cut short
        "Pad\xC1\x81.adpreset",                    // an overlong A: would pass for PadA.adpreset
    };
    const std::vector<std::string> validNames { "PadA.adpreset", "Caf\xC3\xA9 \xF0\x9F\x8E\xBB.adpreset" };

    const auto text = presetText ("name=\"\"").toStdString();
    const auto pathOf = [&] (const std::string& name) { return folder.getFullPathName().toStdString() + "/" + name; };

    for (const auto* names : { &invalidNames, &validNames })
        for (const auto& name : *names)
        {
            auto* stream = std::fopen (pathOf (name).c_str(), "wb");
            ASSERT_NE (stream, nullptr);
            std::fwrite (text.data(), 1, text.size(), stream);
            std::fclose (stream);
        }

    auto* listing = startLoadAndWaitForTheList();
    ASSERT_NE (listing, nullptr);
    auto* dialog = runningDialog();
    const auto& contents = listing->directoryContentsList;
    ASSERT_FALSE (contents.isStillLoading());

    juce::StringArray listed;
    for (int i = 0; i < contents.getNumFiles(); ++i)
        listed.add (contents.getFile (i).getFileName());
    listed.sort (false);
    EXPECT_EQ (listed, juce::StringArray (juce::String::fromUTF8 ("Caf\xC3\xA9 \xF0\x9F\x8E\xBB.adpreset"), juce::String ("PadA.adpreset")));

    auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
    auto* openButton = findChild<juce::TextButton> (*dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Open"; });
    ASSERT_NE (browser, nullptr);
    ASSERT_NE (openButton, nullptr);
    browser->setFileName (folder.getChildFile ("PadA.adpreset").getFullPathName());
    openButton->onClick();
    waitForTheDialogToComplete();
    EXPECT_EQ (userPresetNames(), juce::StringArray ("PadA"));

    // HOME's clean-up lists the folder through the framework as well.
    for (const auto& name : invalidNames)
        EXPECT_EQ (::unlink (pathOf (name).c_str()), 0);
}

// The framework's dialog reads its file-name box and its list with a leading "~" as a home
// folder: a name that begins with one saves in the preset folder and loads back under it.
TEST_F (RunningPresetFileDialogTest, ANameBeginningWithATildeSavesAndLoadsBackThroughTheDialog)
{
    const auto folder = PresetFileDialogs::presetFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto pressInDialog = [this] (const juce::String& buttonText)
    {
        auto* dialog = runningDialog();
        ASSERT_NE (dialog, nullptr);
        auto* button = findChild<juce::TextButton> (*dialog, [&] (juce::TextButton& b) { return b.getButtonText() == buttonText; });
        ASSERT_NE (button, nullptr);
        button->onClick();
        waitForTheDialogToComplete();
    };

    libraryFieldsOf (*processor).currentPresetName = "~Pad";
    dialogs->startSave();
    pressInDialog ("Save");
    EXPECT_TRUE (juce::File (folder.getFullPathName() + "/~Pad.adpreset").existsAsFile());
    EXPECT_EQ (namesFoundAtTheNextStart(), juce::StringArray ("~Pad"));

    ASSERT_TRUE (processor->applyPresetAt (0));
    ASSERT_NE (processor->currentPresetIdentity().name, "~Pad");

    auto* listing = startLoadAndWaitForTheList();
    ASSERT_NE (listing, nullptr);
    ASSERT_EQ (listing->directoryContentsList.getNumFiles(), 1);
    ASSERT_TRUE (selectRowOnceShown (*listing, 0));
    pressInDialog ("Open");

    EXPECT_EQ (processor->currentPresetIdentity().name, "~Pad");
    EXPECT_EQ (userPresetNames(), juce::StringArray ("~Pad"));
    EXPECT_EQ (appliedFiles, 2);
}
