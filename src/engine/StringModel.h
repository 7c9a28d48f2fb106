#pragma once

#include "engine/MacroFrame.h"
#include "engine/PhysicalModelTypes.h"
#include "engine/QuorindVoice.h"
#include "sound/PresetData.h"

// The string waveguide: type profile, string controls and the two recirculating delay
// lines of the voice. Line A carries the excitation and is read before the exciter runs
// and written last; line B runs after the body.
class QuorindHalvoStringModel
{
public:
    static constexpr int lineMask = QuorindVoice::stringLineLength - 1;
    static_assert ((QuorindVoice::stringLineLength & lineMask) == 0, "line indices wrap with a mask");

    static constexpr int minimumLength = 8;
    static constexpr int maximumLength = 4094;

    // String mixes, type profile and string controls (call-level).
    static void prepareControls (ModelControls& controls, const ModelValues& values, const PresetData& sound,
                                 const MacroFrame& frame) noexcept;

    // The call-level parts of the loss filters and loop gains; needs the exciter's controls.
    static void prepareLossControls (ModelControls& controls, const MacroFrame& frame) noexcept;

    // Line B's input weights and line A's body weight fixed for the call; needs the
    // exciter's and the body's controls.
    static void prepareMixControls (ModelControls& controls) noexcept;

    // Line B's loss coefficient, the smoothers' coefficients, the weights of line B's
    // input and both lines' drives for the LFO outputs in controls.lfo; needs the body's.
    static void followLfos (ModelControls& controls, const MacroFrame& frame) noexcept;

    // What both lines' pitch takes from the call and the sample, the same for every voice:
    // the rates, the limits, the string's ratios, and the detune's terms before the voice's.
    struct LinePitchTerms
    {
        double sampleRate, highestA, detuneBase, driftTerm, ratioA;
        double ratioB, rateB, highestB; // line B's pitch, from single-precision copies
    };
    static LinePitchTerms linePitchTerms (const ModelControls& controls, double sampleRate, float driftMix) noexcept;

    // Line A's pitch and its read, one whole sample behind the write position; line B's
    // pitch follows from it.
    struct LineARead
    {
        double baseFrequency, detune;
        int lengthA;
        float readA;
    };
    static LineARead readLineA (QuorindVoice& voice, const LinePitchTerms& terms) noexcept;
    static LineARead readLineA (QuorindVoice& voice, const ModelControls& controls, double sampleRate,
                                float driftMix) noexcept
    {
        return readLineA (voice, linePitchTerms (controls, sampleRate, driftMix));
    }

    // Line B's read at its pitch, from single-precision copies of line A's detune and base
    // frequency and of the rate.
    static float readLineB (QuorindVoice& voice, const LinePitchTerms& terms, const LineARead& lineA) noexcept;

    // Each voice's reads of both lines (with the call's drift mix), then line B's loss
    // filter and smoother; the body voices take the smoother as the previous sample left
    // it, the first batch the ring signal's argument.
    static void readLinesOfVoices (ModelLanes& lanes, const ModelControls& controls, double sampleRate,
                                   float driftMix) noexcept;

    // Line A's loss low-pass, band and slow smoother, and its loop gain.
    static void filterLineAOfVoices (ModelLanes& lanes, const ModelControls& controls) noexcept;

    // The values both lines are to take, as arguments of the last batch.
    static void feedLinesOfVoices (ModelLanes& lanes, const ModelControls& controls) noexcept;

    // Both lines' writes from the last batch, each at its position before the advance.
    static void writeLinesOfVoices (const ModelLanes& lanes) noexcept;

    // Period in whole samples of a line at a frequency: sr / f rounded half away from
    // zero, within 8..4094.
    static int lineLength (double sampleRate, double frequency) noexcept;
    // The same, taken from the line's known range where the frequency lies in it, and
    // otherwise divided, with a new range: every frequency of that length, as far as its
    // ends check out.
    static int lineLength (QuorindVoice::LineLengthRange& known, double sampleRate, double frequency) noexcept;

    static int readIndex (int writePosition, int length) noexcept { return (writePosition - length) & lineMask; }
    static int nextWritePosition (int writePosition) noexcept
    {
        return writePosition >= QuorindVoice::stringLineLength - 1 ? 0 : writePosition + 1;
    }
};
