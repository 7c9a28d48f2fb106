#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "sound/PresetData.h"
#include "engine/QuorindEngine.h"
#include "processor/ParameterBridge.h"
#include "processor/SoundSnapshot.h"

#include <atomic>
#include <cstdint>
#include <vector>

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
    // Preset library operations (message thread).
    void ensureFactoryPresetsBuilt() const;
    void applyPresetData (const PresetData& sound);
    juce::File getUserPresetDirectory() const;
    PresetData valueTreeToPresetData (const juce::ValueTree& tree) const;
    PresetData captureCurrentPresetData() const;

    // Browse queries over the combined index: factory presets first, then user presets.
    PresetData getPresetData (int combinedIndex) const;
    juce::StringArray getFactoryCategories() const;
    juce::StringArray getFactoryPresetNames (const juce::String& category) const;
    bool isPresetFavourite (const juce::String& presetName, bool isFactory) const;
    int findFactoryPresetIndex (const juce::String& category, const juce::String& presetName) const;

    // Preset files and favourites (message thread). Load and save do what the editor's
    // file dialogs complete with: on success the sound joins userPresets (replacing the
    // first of the same name), is applied and becomes the current preset; on failure
    // nothing changes and they return false.
    juce::ValueTree presetDataToValueTree (const PresetData& preset) const;
    bool loadPresetFile (const juce::File& file);
    bool saveCurrentPresetToFile (const juce::File& chosenFile);
    void toggleCurrentPresetFavourite();

    // INSPIRE and EVOLVE: a new sound, named with generatedPresetCounter; applies nothing.
    PresetData createRandomQuorindPreset();
    PresetData evolveCurrentQuorindPreset();

    //==============================================================================
    juce::AudioProcessorValueTreeState parameterState;

    int generatedPresetCounter = 1;
    // Randomly seeded source of INSPIRE and EVOLVE; message thread only.
    juce::Random presetGeneratorRandom;
    int factoryPresetIndex = -1;
    bool currentPresetIsFactory = true;
    juce::String currentPresetName { "Resonant Origin" };
    juce::String currentPresetCategory { "All Sounds" };

    double currentSampleRate = 44100.0;
    PresetData currentSound;
    int currentPerformanceMode = 1;
    int modulationBypassState = 0;
    float outputGain = 1.0f;

    std::atomic<bool> presetApplyPending { false };
    std::atomic<std::int64_t> pendingPresetSeed { 1 };

    mutable std::vector<PresetData> factoryPresets;
    std::vector<PresetData> userPresets;
    juce::StringArray favourites;

    // The synthesis engine: voices, effect objects and their state.
    QuorindEngine engine { parameterState };

    // Guards the current-preset identity and the three preset lists against a host saving
    // or restoring state on another thread. The audio thread never takes it.
    mutable juce::CriticalSection presetListLock;

    // Audio thread: turns the parameters into currentSound at the start of every block.
    void syncParametersToCurrentSound();

    // Message thread: the voices and LFO phases as the last block left them.
    EnvelopeTelemetrySnapshot getEnvelopeTelemetrySnapshot() const { return engine.getEnvelopeTelemetrySnapshot(); }
    std::array<float, 3> getLfoDisplayPhases() const { return engine.getLfoDisplayPhases(); }

    // Any thread but the audio thread: the sound the last block played, numeric fields
    // only (name and category are the record defaults). Never blocks the audio thread.
    PresetData getCurrentSoundSnapshot() const;

private:
    ParameterBridge parameterBridge { parameterState };
    SoundSnapshot currentSoundSnapshot;

    void setFloatParameter (const juce::String& parameterId, float plainValue);
    void loadFavourites();
    void scanUserPresetFolder();
    void addUserPresetAndMakeCurrent (const PresetData& sound);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorindHalvoAudioProcessor)
};
