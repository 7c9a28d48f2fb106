#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "sound/PresetData.h"
#include "engine/VoiceTelemetry.h"
#include "processor/ParameterBridge.h"
#include "processor/SoundSnapshot.h"
#include "presets/PresetLibrary.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QuorindEngine;

class QuorindHalvoAudioProcessor : public juce::AudioProcessor
{
public:
    using PresetData = ::PresetData;

    QuorindHalvoAudioProcessor();
    ~QuorindHalvoAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Quorind Halvo"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 12.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // Hosts list one program; every format takes its name from here, and an empty name fails
    // host validation (VST3) and leaves an empty preset label in the LV2 manifest.
    static constexpr const char* singleProgramName = "Default";

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override { return index == 0 ? singleProgramName : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    // Preset library operations (message thread), carried out by presetLibrary.
    void ensureFactoryPresetsBuilt() const { presetLibrary.ensureFactoryPresetsBuilt(); }
    void applyPresetData (const PresetData& sound) { presetLibrary.applyPresetData (sound); }
    bool applyPresetAt (int combinedIndex) { return presetLibrary.applyPresetAt (combinedIndex); }
    std::optional<juce::File> getUserPresetDirectory() const { return presetLibrary.getUserPresetDirectory(); }
    PresetData valueTreeToPresetData (const juce::ValueTree& tree) const { return presetLibrary.valueTreeToPresetData (tree); }
    PresetData captureCurrentPresetData() const { return presetLibrary.captureCurrentPresetData(); }
    PresetIdentity currentPresetIdentity() const { return presetLibrary.currentIdentity(); }

    // Browse queries over the combined index: factory presets first, then user presets.
    PresetData getPresetData (int combinedIndex) const { return presetLibrary.getPresetData (combinedIndex); }
    juce::StringArray getFactoryCategories() const { return presetLibrary.getFactoryCategories(); }
    juce::StringArray getFactoryPresetNames (const juce::String& category) const { return presetLibrary.getFactoryPresetNames (category); }
    bool isPresetFavourite (const juce::String& presetName, bool isFactory) const { return presetLibrary.isPresetFavourite (presetName, isFactory); }
    int findFactoryPresetIndex (const juce::String& category, const juce::String& presetName) const { return presetLibrary.findFactoryPresetIndex (category, presetName); }

    // Preset files and favourites (message thread). Load and save do what the editor's
    // file dialogs complete with: on success the sound joins the user presets (in its file's
    // entry, else that of the first of its name), is applied and becomes the current
    // preset; on failure nothing changes and they say so (the save why).
    juce::ValueTree presetDataToValueTree (const PresetData& preset) const { return presetLibrary.presetDataToValueTree (preset); }
    bool loadPresetFile (const juce::File& file) { return presetLibrary.loadPresetFile (file); }
    PresetSaveProblem saveCurrentPresetToFile (const juce::File& chosenFile, juce::String* reason = nullptr)
    {
        return presetLibrary.saveCurrentPresetToFile (chosenFile, reason);
    }
    juce::Result toggleCurrentPresetFavourite() { return presetLibrary.toggleCurrentPresetFavourite(); }

    // INSPIRE and EVOLVE: a new sound, named with a counter; applies nothing.
    PresetData createRandomQuorindPreset() { return presetLibrary.createRandomQuorindPreset(); }
    PresetData evolveCurrentQuorindPreset() { return presetLibrary.evolveCurrentQuorindPreset(); }
    void seedPresetGenerator (juce::int64 seed) { presetLibrary.seedPresetGenerator (seed); }

    // The lists as they stand, for the message thread (see PresetLibrary).
    const std::vector<PresetData>& getFactoryPresets() const { return presetLibrary.getFactoryPresets(); }
    const std::vector<UserPreset>& getUserPresets() const { return presetLibrary.getUserPresets(); }
    const juce::StringArray& getFavourites() const { return presetLibrary.getFavourites(); }

    //==============================================================================
    juce::AudioProcessorValueTreeState parameterState;

    double currentSampleRate = 44100.0;

    // Audio thread. Only syncParametersToCurrentSound writes these, and the hand-over the
    // sound's seed: a block whose parameters did not change keeps them as they stand.
    PresetData currentSound;
    int currentPerformanceMode = 1;
    int modulationBypassState = 0;
    float outputGain = 1.0f;

    // The hand-over of an applied sound: the seed is written first, then the flag with
    // release ordering; the audio thread takes both at its next block.
    std::atomic<bool> presetApplyPending { false };
    std::atomic<std::int64_t> pendingPresetSeed { 1 };

    // The synthesis engine: voices, effect objects and their state. Built by the constructor
    // and reached through the reference, so that readers of this header (the editor) never
    // include the voice record.
    std::unique_ptr<QuorindEngine> engineStorage;
    QuorindEngine& engine;

    // The preset lists, favourites and current-preset identity with its lock.
    PresetLibrary presetLibrary { parameterState, presetApplyPending, pendingPresetSeed };

    // Audio thread: turns the parameters into currentSound at the start of every block.
    void syncParametersToCurrentSound();

    // Message thread: the voices and LFO phases as the last block left them.
    EnvelopeTelemetrySnapshot getEnvelopeTelemetrySnapshot() const;
    std::array<float, 3> getLfoDisplayPhases() const;

    // Any thread but the audio thread: the sound the last block played, numeric fields
    // only (name and category are the record defaults). Never blocks the audio thread.
    PresetData getCurrentSoundSnapshot() const;

private:
    ParameterBridge parameterBridge { parameterState };
    SoundSnapshot currentSoundSnapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorindHalvoAudioProcessor)
};
