#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

// A voice's attack-decay-sustain-release envelope: the framework's ADSR (same interface,
// same values bit for bit, the same operations in the same order), shaped for a per-sample
// step without a jump on the stage. Each sample subtracts the stage's fall (the attack's
// rise negated, 0 while the level holds) and compares with the stage's two edges; only a
// sample that reaches an edge changes the stage.
class VoiceEnvelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    VoiceEnvelope() noexcept { recalculateRates(); }

    void setSampleRate (double newSampleRate) noexcept
    {
        jassert (newSampleRate > 0.0);
        sampleRate = newSampleRate;
    }

    void setParameters (const Parameters& newParameters) noexcept
    {
        jassert (sampleRate > 0.0);
        parameters = newParameters;
        recalculateRates();
    }

    const Parameters& getParameters() const noexcept { return parameters; }

    bool isActive() const noexcept { return stage != Stage::idle; }

    void reset() noexcept
    {
        value = 0.0f;
        enter (Stage::idle);
    }

    void noteOn() noexcept
    {
        if (attackRate > 0.0f)
        {
            enter (Stage::attack);
        }
        else if (decayRate > 0.0f)
        {
            value = 1.0f;
            enter (Stage::decay);
        }
        else
        {
            value = parameters.sustain;
            enter (Stage::sustain);
        }
    }

    void noteOff() noexcept
    {
        if (stage == Stage::idle)
            return;

        if (parameters.release > 0.0f)
        {
            releaseRate = (float) (value / (parameters.release * sampleRate));
            enter (Stage::release);
        }
        else
        {
            reset();
        }
    }

    float getNextSample() noexcept
    {
        // x - (-rate) is x + rate, and x - 0 is x, exactly.
        value = value - fall;
        if (value >= upperEdge || value <= lowerEdge)
            reachEdge();
        return value;
    }

private:
    enum class Stage { idle, attack, decay, sustain, release };

    static constexpr float never = std::numeric_limits<float>::infinity();

    // What a sample of the stage subtracts and the edges that end it. A sustain starts at its
    // edge: its first sample takes the sustain level, as every sample of the framework's does.
    void enter (Stage next) noexcept
    {
        stage = next;
        upperEdge = never;
        lowerEdge = -never;
        fall = 0.0f;
        switch (next)
        {
            case Stage::attack:  fall = -attackRate; upperEdge = 1.0f; break;
            case Stage::decay:   fall = decayRate; lowerEdge = parameters.sustain; break;
            case Stage::sustain: lowerEdge = never; break;
            case Stage::release: fall = releaseRate; lowerEdge = 0.0f; break;
            case Stage::idle:    break;
        }
    }

    // The framework's stage change at the sample that reached the edge.
    [[gnu::noinline]] void reachEdge() noexcept
    {
        switch (stage)
        {
            case Stage::attack:
                value = 1.0f;
                goToNextStage();
                break;
            case Stage::decay:
                value = parameters.sustain;
                goToNextStage();
                break;
            case Stage::sustain:
                value = parameters.sustain;
                lowerEdge = -never;
                break;
            case Stage::release:
                goToNextStage();
                break;
            case Stage::idle:
                break;
        }
    }

    void goToNextStage() noexcept
    {
        if (stage == Stage::attack)
            enter (decayRate > 0.0f ? Stage::decay : Stage::sustain);
        else if (stage == Stage::decay)
            enter (Stage::sustain);
        else if (stage == Stage::release)
            reset();
    }

    void recalculateRates() noexcept
    {
        const auto rateOf = [] (float distance, float timeInSeconds, double sr)
        { return timeInSeconds > 0.0f ? (float) (distance / (timeInSeconds * sr)) : -1.0f; };

        attackRate = rateOf (1.0f, parameters.attack, sampleRate);
        decayRate = rateOf (1.0f - parameters.sustain, parameters.decay, sampleRate);
        releaseRate = rateOf (parameters.sustain, parameters.release, sampleRate);

        if ((stage == Stage::attack && attackRate <= 0.0f)
            || (stage == Stage::decay && (decayRate <= 0.0f || value <= parameters.sustain))
            || (stage == Stage::release && releaseRate <= 0.0f))
            goToNextStage();
        else
            enter (stage);
    }

    float value = 0.0f;
    float fall = 0.0f;
    float upperEdge = never, lowerEdge = -never;
    Stage stage = Stage::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};
