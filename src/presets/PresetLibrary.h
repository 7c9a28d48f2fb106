#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "presets/PresetFileSystem.h"
#include "presets/PresetSaveProblem.h"
#include "presets/UserPreset.h"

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

// The identity as a restored host state holds it: the flag, name and category only where
// the state has them.
struct StoredPresetIdentity
{
    int index = -1;
    std::optional<bool> isFactory;
    std::optional<juce::String> name;
    std::optional<juce::String> category;
};

// The preset lists, the favourites, the current-preset identity and the INSPIRE / EVOLVE
// source, and every operation on them: applying a sound to the parameters, capturing the
// live sound, browsing, preset files, favourites and the generators. Message thread,
// except that a host may save or restore state on another thread: that path (currentIdentity
// and restoreIdentity) and every write of the lists and the identity take the library's
// lock. The audio thread never touches the library; it only sees an applied sound through
// the seed and the flag the library sets.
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
    // Loads a preset file and makes it the current preset: the file's own entry takes what
    // it holds, and no other entry changes (a link to it, or the file a loaded link leads
    // to, is another entry). Without one, the first entry of its name takes the sound, as
    // the dialogs' rule has it, keeping its file; else it is added. No entry's file changes.
    bool loadPresetFile (const juce::File& file);
    // Saves the current sound as the file PresetFileFormat::presetFileToWrite names. Every
    // entry that reads the file written takes the sound (on a folder that ignores case, "pad"
    // may write the file listed as "Pad"): the file's own entry by the name written, a link
    // to it by its own; a file in the user preset folder takes its star to the new name too.
    // A link saved over is replaced, its target and the target's entry left as they were.
    // `reason`, where given, gets why for the user: the system's reason where the file was
    // not written ("Is a directory"), the favourites file's where the star could not follow.
    PresetSaveProblem saveCurrentPresetToFile (const juce::File& chosenFile, juce::String* reason = nullptr);
    // Marks or unmarks the current preset. The list changes only when the favourites file
    // was written; otherwise nothing changes and the result says why, for the user.
    juce::Result toggleCurrentPresetFavourite();

    // INSPIRE and EVOLVE: a new sound, named with generatedPresetCounter; applies nothing.
    PresetData createRandomQuorindPreset();
    PresetData evolveCurrentQuorindPreset();

    // Message thread: INSPIRE and EVOLVE draw the same sounds after the same seed.
    void seedPresetGenerator (juce::int64 seed) { presetGeneratorRandom.setSeed (seed); }

    //==============================================================================
    // The lists as they stand. Only the message thread changes them, so it reads them here
    // without the lock; they are for no other thread.
    const std::vector<PresetData>& getFactoryPresets() const { return factoryPresets; }
    const std::vector<UserPreset>& getUserPresets() const { return userPresets; }
    const juce::StringArray& getFavourites() const { return favourites; }

    // Any thread but the audio thread: a copy of the current-preset identity taken under
    // the lock, the one a host state saves.
    PresetIdentity currentIdentity() const;

    // A host's thread: takes the identity of a restored state under the lock, a lost name
    // found again through the index into the combined list, then counts the restore.
    void restoreIdentity (const StoredPresetIdentity& stored);

    // Host state restores so far, each counted once its identity is in place: an open
    // editor notices one by polling and shows the restored preset.
    std::uint32_t stateRestores() const { return stateRestoreCount.load (std::memory_order_acquire); }

    // The file system that loads and saves ask which file a path reaches and have write a
    // file: this system's, unless a test stands in one it cannot mount (one that ignores
    // case). The stand-in must outlive its use.
    void usePresetFileSystem (const PresetFileSystem& standIn) { fileSystem = &standIn; }

private:
    // A test sets the lists, the identity and the counter up directly (tests/support).
    friend struct PresetLibraryFields;

    mutable std::vector<PresetData> factoryPresets;
    std::vector<UserPreset> userPresets;
    juce::StringArray favourites;

    // The current-preset identity, saved with the host state.
    int currentPresetCombinedIndex = -1;
    bool currentPresetIsFactory = true;
    juce::String currentPresetName { "Resonant Origin" };
    juce::String currentPresetCategory { "All Sounds" };

    // Guards the current-preset identity and the three preset lists against a host saving
    // or restoring state on another thread. The audio thread never takes it.
    mutable juce::CriticalSection presetListLock;

    std::atomic<std::uint32_t> stateRestoreCount { 0 };

    int generatedPresetCounter = 1;
    // Randomly seeded source of INSPIRE and EVOLVE; message thread only.
    juce::Random presetGeneratorRandom;

    juce::AudioProcessorValueTreeState& parameterState;
    std::atomic<bool>& presetApplyPending;
    std::atomic<std::int64_t>& pendingPresetSeed;
    const PresetFileSystem* fileSystem = &PresetFileSystem::ofThisSystem();

    // An entry of userPresets that reads a file a load or save reached.
    struct EntryReached
    {
        size_t position;
        bool byItsOwnName; // its path names the file itself, not a symbolic link to it
    };

    void setFloatParameter (const juce::String& parameterId, float plainValue);
    void loadFavourites();
    void scanUserPresetFolder();
    // Makes `preset` the current preset and puts it in the list. The entries `reached` take
    // its sound and name, those by their own name after a write (`written`) its file too,
    // the others keeping theirs; where none is reached, the first entry of its name takes it
    // (its file only after a write), else it is added at the end. Returns the names the
    // reached entries had.
    juce::StringArray addUserPresetAndMakeCurrent (const UserPreset& preset, const std::vector<EntryReached>& reached, bool written);
    // Writes `content` as `target`; nothing where the write failed, else the names of the
    // target's folder that the write unlisted: a target reaching a file listed under another
    // name (in a folder that ignores case or normalisation) takes that name's place.
    std::optional<juce::StringArray> writeNotingNamesTakenOver (const juce::File& target, const juce::MemoryBlock& content,
                                                                juce::String& whyNotWritten);
    // The entries, in list order, that read `file`: those whose path reaches it (another
    // name of it, a symbolic link to it), and after a write those whose path, or a link it
    // leads through, is in its folder named by `namesTakenOver`.
    std::vector<EntryReached> entriesReaching (const juce::File& file, const juce::StringArray& namesTakenOver = {}) const;
    // Gives the stars of `replacedNames`, the names of the entries a save in `folder`
    // replaced, to `savedName`; only in the user preset folder, whose files stars mark.
    PresetSaveProblem moveStarsToSavedName (const juce::File& folder, const juce::String& savedName,
                                            const juce::StringArray& replacedNames, juce::String& whyStarNotMoved);
    // Gives a star of `oldKey` to `newKey` too, when this instance shows it, and takes it from
    // `oldKey` unless `keepOld`; the file as for a toggle.
    juce::Result moveFavourite (const juce::String& oldKey, const juce::String& newKey, bool keepOld);
    // Applies a change to the keys the favourites file holds now and writes them; the
    // list takes them only when the file was written.
    juce::Result changeFavouritesFile (const std::function<void (juce::StringArray&)>& change);

    JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
};
