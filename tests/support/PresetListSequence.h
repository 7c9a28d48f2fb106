#pragma once

#include "presets/PresetFileFormat.h"
#include "presets/PresetFileSystem.h"
#include "processor/PluginProcessor.h"
#include "text/ExactChildFile.h"
#include "text/FolderListing.h"
#include "text/LinkChain.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

// The user preset list as a restart reads it back from the folder: the oracle for every
// load, save, star and restart. Entries from elsewhere are no part of it.
struct ListedUserPreset
{
    juce::String file; // the name its folder lists the file by
    juce::String name;
    float tone;        // each save sets a tone of its own, so this tells which sound it is
    bool starred;

    auto key() const { return std::make_tuple (file, name, tone, starred); }
    bool operator< (const ListedUserPreset& other) const { return key() < other.key(); }
    bool operator== (const ListedUserPreset& other) const { return key() == other.key(); }
};

inline void PrintTo (const ListedUserPreset& entry, std::ostream* stream)
{
    *stream << entry.file << ": \"" << entry.name << "\" tone " << entry.tone << (entry.starred ? " starred" : "");
}

// In file order: the order of the session's list and the scan's may differ, since a file a
// session adds joins its list at the end.
inline std::vector<ListedUserPreset> userFolderList (const QuorindHalvoAudioProcessor& p, const juce::File& folder)
{
    std::vector<ListedUserPreset> list;

    for (const auto& entry : p.getUserPresets())
        if (entry.file.getParentDirectory() == folder)
            list.push_back ({ entry.file.getFileName(), entry.name, entry.tone, p.isPresetFavourite (entry.name, false) });

    std::sort (list.begin(), list.end());
    return list;
}

inline std::string describeList (const std::vector<ListedUserPreset>& list, const juce::StringArray& favourites)
{
    std::ostringstream text;
    for (const auto& entry : list)
    {
        text << "    ";
        PrintTo (entry, &text);
        text << "\n";
    }
    text << "    favourites: " << favourites.joinIntoString (", ") << "\n";
    return text.str();
}

// Seeded random sequences of what a user and the folder do: saves of a typed name (case
// variants and the extension in capitals among them) and of a file chosen as the folder
// lists it, loads through the listing, stars, restarts, and symbolic and hard links made
// beside (each followed by a restart, as the folder changed under the instrument). After
// every step the session's list must be what a fresh instrument reads from the folder.
//
// Left out, because the session differs from a restart by the dialogs' own rule: a save of
// a new file under a name another entry holds, which takes that entry (docs/presets.md).
// The steps drawn here never meet it; the sequence checks that and skips such a step.
class PresetListSequence
{
public:
    struct Setting
    {
        const PresetFileSystem* standIn = nullptr; // else this system's
        bool ignoresCase = false;                  // the folder's names, as the file system matches them
        bool links = true;                         // symbolic and hard links can be made there
    };

    PresetListSequence (const juce::File& presetFolder, juce::int64 sequenceSeed, const Setting& sequenceSetting)
        : folder (presetFolder), seed (sequenceSeed), setting (sequenceSetting), random (sequenceSeed)
    {
    }

    // Runs `steps` steps; the first difference fails the test with the seed and every step
    // taken, and ends the sequence. Whether every step matched.
    bool run (int steps)
    {
        startSession();
        if (! matchesARestart ("start"))
            return false;

        for (int step = 0; step < steps; ++step)
            if (! matchesARestart (takeAStep()))
                return false;

        return true;
    }

    int stepsSkipped() const { return skipped; }

private:
    using Processor = QuorindHalvoAudioProcessor;

    void startSession()
    {
        session.reset();
        session = std::make_unique<Processor>();
        if (setting.standIn != nullptr)
            session->presetLibrary.usePresetFileSystem (*setting.standIn);
    }

    bool matchesARestart (const juce::String& step)
    {
        log << "  " << step << "\n";
        const Processor fresh;
        const auto sessionList = userFolderList (*session, folder);
        const auto restartList = userFolderList (fresh, folder);

        if (sessionList == restartList && session->getFavourites() == fresh.getFavourites())
            return true;

        ADD_FAILURE() << "seed " << seed << ": after the last of these steps the session's list is not the one a restart reads\n"
                      << log.str() << "  session:\n" << describeList (sessionList, session->getFavourites())
                      << "  restart:\n" << describeList (restartList, fresh.getFavourites());
        return false;
    }

    juce::String takeAStep()
    {
        const int kinds = setting.links ? 7 : 5;

        switch (random.nextInt (kinds))
        {
            case 0:  return saveTyped();
            case 1:  return saveChosen();
            case 2:  return load();
            case 3:  return star();
            case 4:  startSession(); return "restart";
            case 5:  return makeLink (true);
            default: return makeLink (false);
        }
    }

    juce::StringArray listedPresetFiles() const
    {
        juce::StringArray names;
        for (const auto& file : listRegularFilesIn (folder))
            if (file.getFileName().endsWithIgnoreCase (PresetFileFormat::extension))
                names.add (file.getFileName());
        names.sort (false); // the draws must not depend on the listing's order
        return names;
    }

    bool folderListsAName (const juce::String& name) const
    {
        for (const auto& listed : namesListedIn (folder))
            if (setting.ignoresCase ? listed.equalsIgnoreCase (name) : listed == name)
                return true;
        return false;
    }

    // One of a few names, a letter in four of another case: "Pad", "pAd", "LeAD".
    juce::String drawName()
    {
        static const char* const stems[] { "Pad", "Lead", "Alias", "Bell" };
        const juce::String stem (stems[random.nextInt ((int) std::size (stems))]);
        juce::String name;
        for (int i = 0; i < stem.length(); ++i)
        {
            const auto c = stem[i];
            const auto flipped = juce::CharacterFunctions::isUpperCase (c) ? juce::CharacterFunctions::toLowerCase (c)
                                                                           : juce::CharacterFunctions::toUpperCase (c);
            name += juce::String::charToString (random.nextInt (4) == 0 ? flipped : c);
        }
        return name;
    }

    juce::String drawListedPresetFile()
    {
        const auto files = listedPresetFiles();
        return files.isEmpty() ? juce::String() : files[random.nextInt (files.size())];
    }

    juce::String save (const juce::File& chosen, const juce::String& what)
    {
        // A new file under a name another entry holds: the dialogs' rule, left out.
        const auto target = PresetFileFormat::presetFileToWrite (chosen);
        const auto savedName = PresetFileFormat::savedPresetStem (target.getFileName());
        const bool takesAnotherFilesEntry = ! folderListsAName (target.getFileName())
                                         && std::any_of (session->getUserPresets().begin(), session->getUserPresets().end(),
                                                         [&] (const UserPreset& p) { return p.name == savedName; });
        if (takesAnotherFilesEntry)
        {
            ++skipped;
            return "skipped " + what + ": a new file under a name another entry holds";
        }

        const auto tone = random.nextFloat();
        auto* parameter = session->parameterState.getParameter ("tone");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (tone));

        juce::String reason;
        const auto problem = session->saveCurrentPresetToFile (chosen, &reason);
        EXPECT_EQ (problem, PresetSaveProblem::none) << "seed " << seed << ", " << what << ": " << reason;
        return what;
    }

    juce::String saveTyped()
    {
        auto typed = drawName();
        if (random.nextInt (4) == 0)
            typed += ".ADPRESET";
        return save (exactChildFile (folder, typed), "save typed \"" + typed + "\"");
    }

    juce::String saveChosen()
    {
        const auto chosen = drawListedPresetFile();
        return chosen.isEmpty() ? saveTyped() : save (exactChildFile (folder, chosen), "save chosen " + chosen);
    }

    juce::String load()
    {
        const auto chosen = drawListedPresetFile();
        if (chosen.isEmpty())
            return "load: nothing listed";

        EXPECT_TRUE (session->loadPresetFile (exactChildFile (folder, chosen))) << "seed " << seed << ", load " << chosen;
        return "load " + chosen;
    }

    // The preset bar's choice of a user preset, then its star clicked.
    juce::String star()
    {
        if (session->getUserPresets().empty())
            return "star: no user preset";

        const auto position = random.nextInt ((int) session->getUserPresets().size());
        const auto name = session->getUserPresets()[(size_t) position].name;
        session->applyPresetAt ((int) session->getFactoryPresets().size() + position);
        EXPECT_TRUE (session->toggleCurrentPresetFavourite().wasOk()) << "seed " << seed;
        return "star entry " + juce::String (position) + " \"" + name + "\"";
    }

    juce::String makeLink (bool symbolic)
    {
        const auto target = drawListedPresetFile();
        const auto name = drawName() + PresetFileFormat::extension;
        const auto link = exactChildFile (folder, name);
        struct stat status {};

        if (target.isEmpty() || folderListsAName (name)
            || (! symbolic && (::lstat (exactChildFile (folder, target).getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))))
            return "no link made";

        const auto made = symbolic ? ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8())
                                   : ::link (exactChildFile (folder, target).getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8());
        EXPECT_EQ (made, 0) << "seed " << seed << ", link " << name;

        // The folder changed under the instrument: the user starts it again.
        startSession();
        return (symbolic ? "symbolic link " : "hard link ") + name + " -> " + target + ", restart";
    }

    const juce::File folder;
    const juce::int64 seed;
    const Setting setting;
    juce::Random random;
    std::unique_ptr<Processor> session;
    std::ostringstream log;
    int skipped = 0;
};
