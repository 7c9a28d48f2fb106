#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "presets/PresetSaveProblem.h"
#include "sound/PresetData.h"
#include "text/ListedFileName.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The current preset as the header shows it: one consistent copy of the identity.
struct PresetIdentity
{
    int index = -1; // into the combined list, factory presets first; -1 for none
    bool isFactory = true;
    juce::String name;
    juce::String category;
};

// The preset lists, the favourites, the current-preset identity and the INSPIRE / EVOLVE
// source, and every operation on them: applying a sound to the parameters, capturing the
// live sound, browsing, preset files, favourites and the generators. Message thread,
// except that a host may save or restore state on another thread: that path and every
// write below take presetListLock. The audio thread never touches the library; it only
// sees an applied sound through the seed and the flag the library sets.
class PresetLibrary
{
public:
    // The library must not outlive anything it is given.
    PresetLibrary (juce::AudioProcessorValueTreeState& parameters, std::atomic<bool>& applyPending,
                   std::atomic<std::int64_t>& pendingSeed);

    // Start-up: favourites, the user preset folder and the factory bank, then the first
    // preset of the combined list becomes the current one.
    void loadAndApplyFirstPreset();

    //==============================================================================
    // Applying and capturing: the parameters, the seed and the flag as one sound.
    void applyPresetData (const PresetData& sound);

    // Applies a copy of the preset at a combined index (applying may change the lists) and
    // makes it the current preset; an index outside the lists changes nothing.
    bool applyPresetAt (int combinedIndex);
    PresetData captureCurrentPresetData() const;

    // The factory bank, computed once on first use.
    void ensureFactoryPresetsBuilt() const;

    // Browse queries over the combined index: factory presets first, then user presets.
    PresetData getPresetData (int combinedIndex) const;
    juce::StringArray getFactoryCategories() const;
    juce::StringArray getFactoryPresetNames (const juce::String& category) const;
    bool isPresetFavourite (const juce::String& presetName, bool isFactory) const;
    int findFactoryPresetIndex (const juce::String& category, const juce::String& presetName) const;

    // Preset files and favourites. The user preset folder, created if missing, or nothing
    // when the system's name for it cannot be used (see PresetFileFormat).
    std::optional<juce::File> getUserPresetDirectory() const;
    juce::ValueTree presetDataToValueTree (const PresetData& preset) const;
    PresetData valueTreeToPresetData (const juce::ValueTree& tree) const;
    bool loadPresetFile (const juce::File& file);
    // Saves the current sound as the chosen file, its extension forced to the preset one.
    // Where the folder lists the file the target reaches under another name (see
    // listedNameOf), the save renames that file, so its entry and its star take the new name.
    PresetSaveProblem saveCurrentPresetToFile (const juce::File& chosenFile);
    // Marks or unmarks the current preset. The list changes only when the favourites file
    // was written; otherwise nothing changes and the result says why, for the user.
    juce::Result toggleCurrentPresetFavourite();

    // INSPIRE and EVOLVE: a new sound, named with generatedPresetCounter; applies nothing.
    PresetData createRandomQuorindPreset();
    PresetData evolveCurrentQuorindPreset();

    //==============================================================================
    mutable std::vector<PresetData> factoryPresets;
    std::vector<PresetData> userPresets;
    juce::StringArray favourites;

    // The current-preset identity, saved with the host state.
    int factoryPresetIndex = -1;
    bool currentPresetIsFactory = true;
    juce::String currentPresetName { "Resonant Origin" };
    juce::String currentPresetCategory { "All Sounds" };

    // A copy of the four fields above, taken under presetListLock: the way for any thread
    // but the host's to read them while a host may restore a state.
    PresetIdentity currentIdentity() const;

    // Counts host state restores, each raised after the restored identity is in place, so
    // an open editor can notice one by polling and show the restored preset.
    std::atomic<std::uint32_t> stateRestoreCount { 0 };

    // What a save asks the system about the folder it writes into; a test sets stand-ins.
    FolderNaming folderNaming;

    int generatedPresetCounter = 1;
    // Randomly seeded source of INSPIRE and EVOLVE; message thread only.
    juce::Random presetGeneratorRandom;

    // Guards the current-preset identity and the three preset lists against a host saving
    // or restoring state on another thread. The audio thread never takes it.
    mutable juce::CriticalSection presetListLock;

private:
    juce::AudioProcessorValueTreeState& parameterState;
    std::atomic<bool>& presetApplyPending;
    std::atomic<std::int64_t>& pendingPresetSeed;

    void setFloatParameter (const juce::String& parameterId, float plainValue);
    void loadFavourites();
    void scanUserPresetFolder();
    // Replaces the first entry of the sound's name, or else of `replacedName`, or appends.
    void addUserPresetAndMakeCurrent (const PresetData& sound, const juce::String& replacedName = {});
    // The name of the entry that describes the file `target` reaches under another name, as
    // the folder's scan names it; empty where there is none. Read before a save replaces it.
    juce::String entryNameOfFileReachedBy (const juce::File& target) const;
    // Moves a star to another key, when this instance shows it; the file as for a toggle.
    juce::Result renameFavourite (const juce::String& oldKey, const juce::String& newKey);
    // Applies a change to the keys the favourites file holds now and writes them; the
    // list takes them only when the file was written.
    juce::Result changeFavouritesFile (const std::function<void (juce::StringArray&)>& change);

    JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
};
