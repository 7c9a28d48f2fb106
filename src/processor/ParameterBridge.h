#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "sound/HostValueLimits.h"
#include "sound/PresetData.h"
#include "sound/SoundFieldTable.h"

#include <array>
#include <atomic>

// Reads the host parameters into a sound record, the performance mode and the output
// gain. Every parameter is found once, at construction; a take is then a walk over a
// fixed table of atomics: no string, no lock, no allocation, safe on the audio thread.
// A non-finite value (a NaN from automation, a preset or a restored state) reads as the
// parameter's default and one outside the parameter's range as the nearer end, so nothing
// the host sends can reach the engine as a value no control could set.
//
// The reads convert the values of the last take, never the live parameters: what they give
// always belongs to the values that take compared, even while another thread moves a
// parameter in between.
class ParameterBridge
{
public:
    explicit ParameterBridge (juce::AudioProcessorValueTreeState& state);

    // Takes the value of every parameter the reads depend on, one atomic read each. False
    // when every value has the same bits as at the previous take: the reads would then give
    // exactly what they gave after it. The first take is always true.
    bool takeValues() noexcept;

    // Rewrites every field that mirrors a parameter and sets the five fields that never
    // follow one (LFO 2 on, both legacy target masks 0, hold and sustain off). Name,
    // category and seed are left alone. A field whose parameter is missing keeps its value.
    void readSound (PresetData& sound) const noexcept;

    // The performanceMode item rounded and clamped to 0..3; currentMode when the parameter is missing.
    int readPerformanceMode (int currentMode) const noexcept;

    // output x 33 - 24 dB as a gain, output held in 0..1.
    float readOutputGain() const noexcept;

private:
    enum class Conversion
    {
        Float,       // the plain value unchanged
        Switch,      // on from 0.5 up
        Choice,      // the item index of the parameter's own value, rounded half to even
        WholeNumber  // the plain value rounded half to even
    };

    struct Row
    {
        const SoundField* field = nullptr;
        Conversion conversion = Conversion::Float;
        const std::atomic<float>* plainValue = nullptr;       // Float, Switch, WholeNumber
        const juce::RangedAudioParameter* choice = nullptr;   // Choice
        HostValueLimits limits;
        bool clamped = false;
        float low = 0.0f, high = 0.0f;

        bool isMissing() const noexcept { return plainValue == nullptr && choice == nullptr; }
        float read (float taken) const noexcept; // the plain value (a choice its item) within the limits
    };

    static constexpr int numFixedFields = 5;
    static constexpr int numRows = numSoundFields - numFixedFields;
    static constexpr int performanceModeSlot = numRows;
    static constexpr int outputSlot = numRows + 1;
    static constexpr int numSlots = numRows + 2;

    std::array<Row, numRows> rows {};
    const std::atomic<float>* performanceMode = nullptr;
    HostValueLimits performanceModeLimits { 1.0f, 0.0f, 3.0f };
    const std::atomic<float>* output = nullptr;
    HostValueLimits outputLimits { 0.72727275f, 0.0f, 1.0f };

    // What a take reads into each slot (one per row, then the performance mode and the
    // output): a cached plain value, or a choice's own 0..1 value; 0 where one is missing.
    std::array<const std::atomic<float>*, numSlots> plainSources {};
    std::array<const juce::RangedAudioParameter*, numRows> choiceSources {};
    std::array<int, numRows> choiceSlots {};
    int numChoices = 0;

    std::array<float, numSlots> taken {};
    bool hasTaken = false;
};
