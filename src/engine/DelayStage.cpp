/*
 * Runs a two-line feedback delay whose behaviour comes from one of six preset characters, and
 * keeps the state the chain reads to decide the next block. The chain calls prepare once, then
 * settleActivity each block before process; settleActivity releases everything on the block the
 * delay stops and drops the pending count whenever it will not process. process reads both lines,
 * cross-feeds and band-filters their outputs, saturates them with the input back into the lines,
 * and adds a mid/side-widened wet signal to the dry buffer in place. It ends by recording
 * tailLevel and pendingSamples, which feed the next block's run decision; linesHoldInput lets the
 * long lines skip clearing when nothing was written.
 */
#include "engine/DelayStage.h"

#include "engine/EffectHelpers.h"
#include "engine/ModulationTarget.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
// One delay character as process reads it: feedbackScale multiplies the clamped feedback before
// feedbackLimit caps it, crossFeed blends each line's output with the other's before filtering,
// inputCross adds the other input channel into each line, drive sets the tanh saturation, width
// scales the side signal and level scales both wet channels.
struct DelayCharacter
{
    const char* name;
    float lengthRatio;     // line 2 against line 1
    float feedbackScale;
    float feedbackLimit;
    float crossFeed;
    float inputCross;
    float highPassHz;
    float lowPassHz;
    float drive;
    float modulationDepthSeconds;
    float modulationRateHz;
    float width;
    float level;
};

// Indexed by the sound's delayType clamped to 0..5, so the entry order is the type order and an
// out-of-range type lands on the first or last entry.
constexpr DelayCharacter delayCharacters[] {
    { "Stereo",    0.97f,  1.0f,  0.62f, 0.0f,  0.1f,  20.0f,  20000.0f, 1.0f,  0.0f,    0.0f,  1.0f,  1.0f },
    { "Tape",      0.995f, 0.96f, 0.7f,  0.04f, 0.04f, 55.0f,  7200.0f,  1.35f, 0.0022f, 0.18f, 0.92f, 0.98f },
    { "Ping Pong", 1.0f,   1.0f,  0.68f, 1.0f,  0.0f,  30.0f,  16000.0f, 1.0f,  0.0f,    0.0f,  1.0f,  1.0f },
    { "Diffuse",   0.82f,  0.93f, 0.7f,  0.36f, 0.06f, 70.0f,  8500.0f,  1.12f, 0.0013f, 0.11f, 1.18f, 0.98f },
    { "Dub",       0.75f,  1.08f, 0.78f, 0.22f, 0.08f, 140.0f, 4200.0f,  1.65f, 0.0006f, 0.08f, 0.92f, 0.94f },
    { "Cloud",     0.93f,  1.0f,  0.76f, 0.46f, 0.05f, 80.0f,  12500.0f, 1.16f, 0.0065f, 0.07f, 1.28f, 1.02f },
};

constexpr int pingPong = 2;
// Longest delay a line is set to, one sample below the capacity the lines were built with; every
// setDelay and the pending count are clamped to it.
constexpr float maxDelaySamples = (float) (DelayStage::lineCapacity - 1);
} // namespace

void DelayStage::prepare (double sampleRate, int maximumBlockSize)
{
    // One channel per line, since each line carries one side; a block size below 1 is raised to 1.
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) std::max (1, maximumBlockSize), 1 };
    lineLeft.prepare (spec);
    lineRight.prepare (spec);
    linesHoldInput = false; // preparing a line empties it
    // The lines were just emptied and marked so, so panic skips a second reset of them.
    panic();
}

void DelayStage::panic() noexcept
{
    clearLines();
    filterStates.fill (0.0f);
    modPhase = 0.0;
    active = false;
    pendingSamples = 0;
}

// The lines are long (a second at 192 kHz) and the delay rarely runs: they are cleared
// only when something went into them since the last clear.
void DelayStage::clearLines() noexcept
{
    if (! linesHoldInput)
        return;

    lineLeft.reset();
    lineRight.reset();
    linesHoldInput = false;
}

void DelayStage::release() noexcept
{
    panic();
    // tailLevel is the one value panic keeps, so only release makes the next run decision see the
    // delay as silent.
    tailLevel = 0.0f;
}

bool DelayStage::willProcess (const EffectBlockControls& controls) noexcept
{
    // A delay that runs but has a mix of 0.001 or less still settles its state yet processes
    // nothing.
    return controls.delayRuns && controls.delayMix > 0.001f;
}

void DelayStage::settleActivity (const EffectBlockControls& controls) noexcept
{
    // Stopped: lines, filters, modulation and tail estimate back to silence.
    if (! controls.delayRuns && active)
        release();

    // Remembering the previous run decision makes release fire once, on the block where delayRuns
    // turns false, not on every stopped block.
    active = controls.delayRuns;

    // The hold only keeps a processing delay alive.
    if (! willProcess (controls))
        pendingSamples = 0;
}

void DelayStage::process (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                          const EffectBlockControls& controls, float blockPeak) noexcept
{
    if (! willProcess (controls))
    {
        // The tail estimate decays by 0.94 per 512 samples, scaled to the block length: a
        // 256-sample block multiplies it by about 0.97; below 0.00003 it snaps to 0 so the run
        // decision stops seeing it.
        tailLevel *= decayOverBlock (0.94f, buffer.getNumSamples());
        if (tailLevel < 0.00003f)
            tailLevel = 0.0f;
        return;
    }

    const auto& sound = context.sound;
    const auto& character = delayCharacters[clampValue (sound.delayType, 0, 5)];
    const bool pingPongInputs = clampValue (sound.delayType, 0, 5) == pingPong;

    const auto sr = (float) context.sampleRate;
    // Modulation shifts the time by up to 16 semitones either way, a factor of about 0.40 to 2.52,
    // then it is clamped to 20 ms..1.2 s; e.g. 0.5 s with an offset of 0.75 gives 12 semitones and
    // 1.0 s.
    const float time = clampValue (semitoneScale (16.0f * controls.offset (ModulationTarget::delayTime)) * sound.delayTime, 0.02f, 1.2f);
    const float delaySamples = time * sr;
    // Sound value plus up to ±0.35 of modulation, clamped to 0..1, scaled by the character and
    // capped by its limit; e.g. Dub at 0.8 gives 0.864, capped to 0.78.
    const float feedback = std::max (0.0f, std::min (character.feedbackLimit,
                                                     clamp01 (sound.delayFeedback + 0.35f * controls.offset (ModulationTarget::delayFeedback))
                                                         * character.feedbackScale));
    const float cHP = onePoleCoefficient (character.highPassHz, context.sampleRate);
    const float cLP = onePoleCoefficient (character.lowPassHz, context.sampleRate);
    const float swing = character.modulationDepthSeconds * sr;
    const double phaseStep = effectPhaseStep (character.modulationRateHz, context.sampleRate);
    // tanh(d·x)/d stays near x for small signals when drive exceeds 1; a drive of 1 is left as
    // plain tanh.
    const float driveNorm = std::max (character.drive, 1.0f);
    const float c = character.crossFeed;
    const float ic = character.inputCross;
    const float mix = controls.delayMix;

    auto& line1 = lineLeft;
    auto& line2 = lineRight;
    auto& st = filterStates;
    double phase = modPhase;
    // Set before any push so the next clearLines knows to reset the lines.
    linesHoldInput = true;

    const bool stereo = buffer.getNumChannels() >= 2;
    float* outL = buffer.getWritePointer (0);
    float* outR = stereo ? buffer.getWritePointer (1) : nullptr;
    const int numSamples = buffer.getNumSamples();
    float largestWet = 0.0f;
    float largestPush = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = outL[i];
        // Mono buffer: the one channel stands in for both inputs.
        const float xR = stereo ? outR[i] : xL;

        const float s = swing * fastSine (phase);
        phase = advancePhase (phase, phaseStep);

        line1.setDelay (clampValue (delaySamples + s, 1.0f, maxDelaySamples));
        line2.setDelay (clampValue (character.lengthRatio * delaySamples - 0.73f * s, 1.0f, maxDelaySamples));
        // Reading before pushing makes each output this sample's delayed value, independent of the
        // current input.
        const float y1 = line1.popSample (0);
        const float y2 = line2.popSample (0);

        const float f1 = (1.0f - c) * y1 + c * y2;
        const float f2 = (1.0f - c) * y2 + c * y1;
        // st[0] and st[1] follow the signal at the high-pass corner; subtracting them leaves the
        // high-passed part, which st[2] and st[3] then low-pass, so the feedback is band-passed.
        st[0] += (f1 - st[0]) * cHP;
        st[1] += (f2 - st[1]) * cHP;
        st[2] += (f1 - st[0] - st[2]) * cLP;
        st[3] += (f2 - st[1] - st[3]) * cLP;

        // With inputCross 0.1, in1 = xL + 0.1·xR and in2 = xR + 0.1·xL.
        const float in1 = pingPongInputs ? (xL + xR) / 2.0f : xL + ic * xR;
        const float in2 = pingPongInputs ? 0.0f : xR + ic * xL;
        const float push1 = floatTanh ((st[2] * feedback + in1) * character.drive) / driveNorm;
        const float push2 = floatTanh ((st[3] * feedback + in2) * character.drive) / driveNorm;
        line1.pushSample (0, push1);
        line2.pushSample (0, push2);
        largestPush = std::max (largestPush, std::max (std::abs (push1), std::abs (push2)));

        // The wet output comes from the unfiltered line outputs; width 1 gives y1 on the left and
        // y2 on the right.
        const float mid = (y1 + y2) / 2.0f;
        const float side = (y1 - y2) / 2.0f * character.width;
        const float wetL = (mid + side) * character.level;
        const float wetR = (mid - side) * character.level;

        outL[i] = xL + mix * wetL;
        if (stereo)
            outR[i] = xR + mix * wetR;

        largestWet = std::max (largestWet, std::max (std::abs (wetL), std::abs (wetR)));
    }

    modPhase = phase;
    // The larger of the loudest wet sample and, when a signal is present, the input peak, both
    // scaled by the mix and clamped to 0..1.
    tailLevel = clamp01 (std::max (mix * largestWet, controls.signalPresent ? mix * blockPeak : 0.0f));

    // Whatever audible went into the lines comes out within the longer of the two delays.
    const float longestDelay = std::max (delaySamples + swing, character.lengthRatio * delaySamples + 0.73f * swing);
    // Restarts at the longest delay plus 2 whenever audible input went in, otherwise counts down
    // by the block length to 0; e.g. 0.5 s at 48 kHz in Stereo gives 24002.
    pendingSamples = mix * largestPush > 0.00003f ? (int) std::ceil (std::min (longestDelay, maxDelaySamples)) + 2
                                                  : std::max (0, pendingSamples - numSamples);
}
