#pragma once

#include "engine/QuorindEngine.h"
#include "engine/EngineTestSupport.h"

#include <algorithm>
#include <cmath>

// Drives the effect chain of a prepared engine directly with a hand-made sound, so that
// the musical-safety step (which keeps glass and glow and the delay off) is bypassed.
class EffectChainHarness : public EngineHostTest
{
protected:
    static constexpr double rate = 48000.0;

    void SetUp() override
    {
        EngineHostTest::SetUp();
        host = &makeHost (rate);
        host->prepare();
    }

    QuorindEngine& engine() { return engineOf (*host); }

    static EngineContext contextFor (const PresetData& sound, int mode)
    {
        return { sound, rate, mode, 1 };
    }

    // Prepares the engine with this sound, as prepareToPlay would after the bridge.
    void prepareFor (const PresetData& sound, int mode = performanceFull)
    {
        engine().prepare (contextFor (sound, mode), 1, blockSize);
    }

    // One block through the chain under the block driver's floating-point mode; the block
    // peak is taken from the buffer as the driver takes it.
    void runChain (juce::AudioBuffer<float>& buffer, const PresetData& sound, int mode)
    {
        const juce::ScopedNoDenormals noDenormals;
        float peak = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = std::max (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        engine().processEffects (contextFor (sound, mode), buffer, peak);
    }

    // Every effect switched off and every modulation slot out of play.
    static PresetData soundWithoutEffects()
    {
        PresetData sound;
        sound.chorus = sound.ensemble = sound.dimension = sound.reverb = false;
        sound.sparkleGlowEnabled = sound.delayEnabled = false;
        sound.matrixAmount.fill (0.0f);
        return sound;
    }

    // Every effect on at clearly audible settings, glass, glow and delay included.
    static PresetData soundWithEveryEffect()
    {
        auto sound = soundWithoutEffects();
        sound.chorus = sound.ensemble = sound.dimension = sound.reverb = true;
        sound.chorusAmount = sound.ensembleAmount = sound.dimensionAmount = sound.reverbAmount = 0.6f;
        sound.chorusMix = sound.ensembleMix = sound.dimensionMix = 0.5f;
        sound.reverbMix = 0.4f;
        sound.sparkleGlowEnabled = true;
        sound.sparkleAmount = sound.glowAmount = 0.6f;
        sound.sparkleMix = sound.glowMix = 0.4f;
        sound.delayEnabled = true;
        sound.delayTime = 0.05f;
        sound.delayFeedback = 0.5f;
        sound.delayMix = 0.4f;
        return sound;
    }

    // A deterministic burst of noise on every channel.
    static juce::AudioBuffer<float> noiseBlock (int numChannels, float level, int length = blockSize)
    {
        juce::AudioBuffer<float> buffer (numChannels, length);
        std::uint32_t state = 0x2545F491u;
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < length; ++i)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                buffer.setSample (channel, i, level * ((float) (state & 0xFFFFu) / 32767.5f - 1.0f));
            }
        return buffer;
    }

    static juce::AudioBuffer<float> silentBlock (int numChannels, int length = blockSize)
    {
        juce::AudioBuffer<float> buffer (numChannels, length);
        buffer.clear();
        return buffer;
    }

    static bool isExactlySilent (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (channel, i) != 0.0f)
                    return false;
        return true;
    }

    static float largestMagnitude (const juce::AudioBuffer<float>& buffer)
    {
        float largest = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            largest = std::max (largest, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        return largest;
    }

    OfflineHost* host = nullptr;
};
