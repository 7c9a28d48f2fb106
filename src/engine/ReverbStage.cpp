/*
 * Runs the effect chain's reverb, choosing each block between a light reverb, the framework's
 * juce::Reverb, or no processing at all. decideBlock must run first each block: it sets the wet
 * level and the light-reverb flag in the controls, and clears the stage when it stops running.
 * process then dispatches on those flags. The full path copies the dry signal into scratch,
 * optionally runs a modulated pre-delay with filters, and feeds that to juce::Reverb at full wet.
 * It then colours the result per character and crossfades it into the buffer. tailLevel and
 * pendingSamples carry across blocks so the reverb keeps running while its tail or held input may
 * still be audible.
 */
#include "engine/ReverbStage.h"

#include "engine/EffectHelpers.h"
#include "engine/LightReverb.h"
#include "engine/ModulationTarget.h"
#include "engine/PerformanceProfile.h"

#include <algorithm>
#include <cmath>

using namespace quorind;

namespace
{
// The position of each entry is its reverbType value, so plate and cloud below must keep matching
// the Plate and Cloud rows.
constexpr ReverbCharacter reverbCharacters[] {
    { "Room",      0.18f, 0.62f,  0.42f, 0.88f, 0.72f, 0.92f, 3.5f,  0.0f,  0.0f,   110.0f, 9000.0f },
    { "Chamber",   0.38f, 0.78f,  0.32f, 0.78f, 0.9f,  0.96f, 11.0f, 0.0f,  0.0f,   90.0f,  11500.0f },
    { "Hall",      0.62f, 0.98f,  0.25f, 0.72f, 1.0f,  1.0f,  26.0f, 0.0f,  0.0f,   70.0f,  10500.0f },
    { "Plate",     0.52f, 0.9f,   0.08f, 0.52f, 0.94f, 0.98f, 7.0f,  0.0f,  0.0f,   180.0f, 15000.0f },
    { "Cathedral", 0.82f, 0.995f, 0.38f, 0.84f, 1.0f,  1.02f, 44.0f, 0.45f, 0.035f, 55.0f,  8200.0f },
    { "Cloud",     0.74f, 0.995f, 0.16f, 0.62f, 1.0f,  1.04f, 58.0f, 4.5f,  0.07f,  105.0f, 13500.0f },
};

constexpr int plate = 3;
constexpr int cloud = 5;
// A tail estimate below this counts as silent, both for keeping the reverb fed and for snapping
// the idle decay to 0.
constexpr float signalThreshold = 0.00003f;

// The furthest any character's pre-delay reads back, in milliseconds.
constexpr float longestPreDelayMs = []
{
    // Worked out at compile time over every row, so the reach in prepare covers whichever
    // character is chosen later.
    float longest = 0.0f;
    for (const auto& character : reverbCharacters)
        longest = std::max (longest, character.preDelayMs + character.preDelaySwingMs);
    return longest;
}();

// Without two channels of at least numSamples in the scratch buffer, the full reverb is not
// chosen.
bool scratchHolds (const juce::AudioBuffer<float>& scratch, int numSamples) noexcept
{
    return scratch.getNumChannels() >= 2 && scratch.getNumSamples() >= numSamples;
}

} // namespace

const ReverbCharacter& reverbCharacterFor (int reverbType) noexcept
{
    // Out-of-range types clamp to the ends of the table, e.g. 9 gives Cloud and -1 gives Room.
    return reverbCharacters[clampValue (reverbType, 0, 5)];
}

juce::Reverb::Parameters makeReverbParameters (const ReverbCharacter& character, float size, float damping) noexcept
{
    juce::Reverb::Parameters parameters;
    // Size interpolates linearly inside the character's range, then the result is clamped: with
    // roomLow 0.2 and roomHigh 0.8, size 0.5 gives 0.5.
    parameters.roomSize = clampValue (character.roomLow + size * (character.roomHigh - character.roomLow), 0.18f, 0.995f);
    parameters.damping = clampValue (character.dampLow + damping * (character.dampHigh - character.dampLow), 0.05f, 0.9f);
    // Wet only, because processFull does its own dry/wet crossfade after colouring the reverb.
    parameters.wetLevel = 1.0f;
    parameters.dryLevel = 0.0f;
    parameters.width = character.width;
    parameters.freezeMode = 0.0f;
    return parameters;
}

//==============================================================================
void ReverbStage::prepare (double sampleRate, int maximumBlockSize)
{
    // At least 1.2 s or four blocks, e.g. 48 kHz with 512-sample blocks gives max(57600, 2048) =
    // 57600 samples.
    const auto fourBlocks = 4 * (size_t) std::max (0, maximumBlockSize);
    const auto preDelayLength = std::max ((size_t) (1.2 * sampleRate), fourBlocks);
    // A read never reaches further back than the longest pre-delay and the sample after it.
    const int reach = (int) std::ceil (longestPreDelayMs * 0.001 * sampleRate) + 2;

    // Lines are reallocated only when the length changes; kept lines keep their contents and write
    // position.
    if (preLines[0].size() != preDelayLength)
    {
        for (auto& line : preLines)
            line.assign (preDelayLength, 0.0f);
        preWriteIndex = 0;
        preWritten.forget();
    }
    else if (reach > preReach)
    {
        // Kept lines are only known to be clean as far back as the old reach.
        preWritten.assumeAnything();
    }
    // Stored so clearPreLines knows how far back reads can reach at this rate.
    preReach = reach;

    resetPreStage();
    processor.reset();
    pendingSamples = 0;

    // The framework reverb scales its shortest all-pass (225 samples at 44.1 kHz) to the
    // rate: below this rate the length is 0 and the filter has nothing to read.
    constexpr double lowestFrameworkReverbRate = 44100.0 / 225.0;
    // 44100 / 225 is 196, so any rate up to 197 Hz is passed on as 197 Hz.
    processor.setSampleRate (std::max (sampleRate, lowestFrameworkReverbRate + 1.0));
}

void ReverbStage::syncFromSound (const PresetData& sound) noexcept
{
    // Unmodulated size and damping; processFull replaces these each block with the modulated
    // values.
    parameters = makeReverbParameters (reverbCharacterFor (sound.reverbType), clamp01 (sound.reverbSize),
                                       clamp01 (sound.reverbDamp));
    processor.setParameters (parameters);
}

void ReverbStage::panic() noexcept
{
    // Unlike clear, this keeps tailLevel.
    clearPreLines();
    resetPreStage();
    processor.reset();
    pendingSamples = 0;
}

void ReverbStage::release() noexcept
{
    processor.reset();
    resetPreStage();
    // Emptied lines give a length of 0, so the next prepare reallocates them and processPreStage
    // skips them until then.
    for (auto& line : preLines)
        line.clear();
    preWritten.forget();
    pendingSamples = 0;
}

// With the write index back at 0, reads reach into the last preReach positions of the
// line until the writes get there, and otherwise only into what was written since: zeroing
// those, with what was written last (as far back as a read reaches), makes the lines read
// exactly as if emptied whole, at a cost that does not grow with the line.
void ReverbStage::clearPreLines() noexcept
{
    preWritten.clear (preLines, preReach);

    // Example: with preReach 3000 and length 57600, positions 54600 to 57599 are zeroed, which is
    // where reads from a write index of 0 wrap into.
    const auto length = std::min (preLines[0].size(), preLines[1].size());
    const auto end = std::min ((size_t) std::max (0, preReach), length);
    for (auto& line : preLines)
        std::fill (line.begin() + (std::ptrdiff_t) (length - end), line.begin() + (std::ptrdiff_t) length, 0.0f);
    preWriteIndex = 0;
}

void ReverbStage::resetPreStage() noexcept
{
    preFilterStates.fill (0.0f);
    toneStates.fill (0.0f);
    preModPhase = 0.0;
    active = false;
}

// A panic that also drops the tail estimate.
void ReverbStage::clear() noexcept
{
    panic();
    tailLevel = 0.0f;
}

// Modulated pre-delay, then a high-pass and a low-pass, on the two scratch channels.
void ReverbStage::processPreStage (const EngineContext& context, const ReverbCharacter& character,
                                   juce::AudioBuffer<float>& scratchBuffer, int numSamples) noexcept
{
    auto& leftLine = preLines[0];
    auto& rightLine = preLines[1];
    const auto length = (int) std::min (leftLine.size(), rightLine.size());
    // The delay is clamped to 1..length-2 below, which needs at least three samples.
    if (length <= 2)
        return;

    const auto sr = (float) context.sampleRate;
    const float cHP = onePoleCoefficient (character.highPassHz, context.sampleRate);
    const float cLP = onePoleCoefficient (character.lowPassHz, context.sampleRate);
    const double phaseStep = effectPhaseStep (character.swingRateHz, context.sampleRate);

    float* lines[2] { leftLine.data(), rightLine.data() };
    float* scratch[2] { scratchBuffer.getWritePointer (0), scratchBuffer.getWritePointer (1) };
    auto& highPass = preFilterStates;
    auto& tone = toneStates;
    int w = preWriteIndex;
    double phase = preModPhase;

    for (int i = 0; i < numSamples; ++i)
    {
        // Characters with zero swing keep a fixed delay; the others sweep the delay sinusoidally
        // at swingRateHz around preDelayMs.
        const float ms = character.preDelayMs + character.preDelaySwingMs * fastSine (phase);
        phase = advancePhase (phase, phaseStep);
        // Example: 26 ms at 48 kHz is 1248 samples, well inside the line.
        const float delay = clampValue (ms * 0.001f * sr, 1.0f, (float) (length - 2));

        for (size_t ch = 0; ch < 2; ++ch)
        {
            // The current sample is written at w before the read, so the read looks back from the
            // newest sample.
            lines[ch][w] = scratch[ch][i];
            const float v = readFractionalDelay (lines[ch], length, w, delay);
            // highPass is a one-pole low-pass of the input; subtracting it from v leaves the
            // high-passed signal, which tone then low-passes.
            highPass[ch] += (v - highPass[ch]) * cHP;
            tone[ch] += (v - highPass[ch] - tone[ch]) * cLP;
            scratch[ch][i] = tone[ch];
        }

        w = w + 1 < length ? w + 1 : 0;
    }

    // The start index from before the loop, with the count, records which positions this block
    // wrote.
    preWritten.noteWrites (preWriteIndex, numSamples, length);
    preWriteIndex = w;
    preModPhase = phase;
}

void ReverbStage::processFull (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                               juce::AudioBuffer<float>& scratch, const EffectBlockControls& controls,
                               float blockPeak) noexcept
{
    const auto& sound = context.sound;
    const int type = clampValue (sound.reverbType, 0, 5);
    const auto& character = reverbCharacters[type];
    const int numSamples = buffer.getNumSamples();

    // Modulation moves size and damping by up to 0.35 each, e.g. size 0.8 with offset 1 gives
    // 1.15, clamped to 1.
    parameters = makeReverbParameters (character, clamp01 (sound.reverbSize + 0.35f * controls.offset (ModulationTarget::reverbSize)),
                                       clamp01 (sound.reverbDamp + 0.35f * controls.offset (ModulationTarget::reverbDamp)));
    processor.setParameters (parameters);

    // The reverb works on scratch so the buffer still holds the dry signal for the crossfade.
    for (int channel = 0; channel < 2; ++channel)
        scratch.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    const bool preStage = performanceProfile (context.performanceMode).reverbPreStage;
    if (preStage)
        processPreStage (context, character, scratch, numSamples);

    float* reverbL = scratch.getWritePointer (0);
    float* reverbR = scratch.getWritePointer (1);
    processor.processStereo (reverbL, reverbR, numSamples);

    const float wet = controls.fullReverbWet;
    float* outL = buffer.getWritePointer (0);
    float* outR = buffer.getWritePointer (1);
    float largest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        float rL = reverbL[i];
        float rR = reverbR[i];

        // Cloud widens the stereo image: rL 1 and rR 0 give mid 0.5 and side 0.58, so 1.08 and
        // -0.08.
        if (type == cloud)
        {
            const float mid = (rL + rR) / 2.0f;
            const float side = (rL - rR) / 2.0f * 1.16f;
            rL = mid + side;
            rR = mid - side;
        }
        else if (type == plate)
        {
            // Plate gets a soft saturation with a gain just below unity for small signals.
            rL = 0.94f * floatTanh (1.1f * rL);
            rR = 0.94f * floatTanh (1.1f * rR);
        }

        outL[i] = outL[i] * (1.0f - wet) + rL * wet;
        outR[i] = outR[i] * (1.0f - wet) + rR * wet;
        largest = std::max (largest, std::max (std::abs (rL), std::abs (rR)));
    }

    // The tail estimate is the larger of the wet reverb peak and, while input is present, the wet
    // input peak.
    tailLevel = clamp01 (std::max (wet * largest, controls.signalPresent ? wet * blockPeak : 0.0f));

    // The framework reverb's combs hold their input for up to 40 ms before it comes out.
    const float holdMs = 40.0f + (preStage ? character.preDelayMs + character.preDelaySwingMs : 0.0f);
    // While input is present, the hold restarts (40 ms alone is 1920 samples at 48 kHz); otherwise
    // it counts down by each block's length.
    pendingSamples = controls.signalPresent ? (int) std::ceil (holdMs * 0.001f * (float) context.sampleRate)
                                            : std::max (0, pendingSamples - numSamples);
}
void ReverbStage::decideBlock (const EngineContext& context, const juce::AudioBuffer<float>& buffer,
                               const juce::AudioBuffer<float>& scratch, EffectBlockControls& controls) noexcept
{
    const bool stereo = buffer.getNumChannels() >= 2;
    const bool lightReverb = performanceProfile (context.performanceMode).lightReverb;
    const bool sending = controls.reverbSend > 0.01f;

    // The reverb keeps its input on while a tail, a live signal or a hold remains.
    controls.reverbInput = tailLevel > signalThreshold || controls.signalPresent || pendingSamples > 0;

    controls.fullReverbWet = 0.0f;
    // The full wet level is capped at 0.76, so some dry signal always remains.
    if (stereo && scratchHolds (scratch, buffer.getNumSamples()) && ! lightReverb && sending
        && controls.reverbInput)
        controls.fullReverbWet = std::min (0.76f, clamp01 (context.sound.reverbMix + 0.35f * controls.offset (ModulationTarget::reverbMix))
                                                      * controls.reverbSend
                                                      * reverbCharacterFor (context.sound.reverbType).wetScale);

    controls.lightReverbRuns = lightReverb && stereo && sending && controls.reverbInput;

    // With the light reverb selected but a mono buffer, nothing runs; stopping after a running
    // block clears all state, including the tail estimate.
    const bool runs = sending && controls.reverbInput && (! lightReverb || stereo);
    if (! runs && active)
        clear();
    active = runs;

    // The hold only keeps a processing full reverb alive.
    if (! (controls.fullReverbWet > 0.001f))
        pendingSamples = 0;
}

bool ReverbStage::willProcess (const EffectBlockControls& controls) noexcept
{
    return controls.lightReverbRuns || controls.fullReverbWet > 0.001f;
}

void ReverbStage::process (const EngineContext& context, juce::AudioBuffer<float>& buffer,
                           juce::AudioBuffer<float>& scratch, const EffectBlockControls& controls, float blockPeak) noexcept
{
    if (controls.lightReverbRuns)
    {
        // The light reverb uses toneStates as its filter state, the same array the pre-stage uses.
        tailLevel = processLightReverb (toneStates, context, buffer, controls, blockPeak);
        return;
    }

    if (controls.fullReverbWet > 0.001f)
    {
        processFull (context, buffer, scratch, controls, blockPeak);
        return;
    }

    // With nothing processed, the estimate decays block by block and snaps to 0 below the
    // threshold, so reverbInput can go false.
    tailLevel *= decayOverBlock (0.96f, buffer.getNumSamples());
    if (tailLevel < signalThreshold)
        tailLevel = 0.0f;
}
