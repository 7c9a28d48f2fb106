/*
 * Turns a sound's values and macro frame into the string waveguide's per-call controls, then runs
 * each sample's two delay lines for a batch of voices held in lanes. The call-level steps build on
 * each other: prepareControls fills the amounts and offsets, prepareLossControls and
 * prepareMixControls add the exciter's and body's controls to them, and followLfos folds in each
 * LFO update. Per sample, readLinesOfVoices, filterLineAOfVoices, feedLinesOfVoices and
 * writeLinesOfVoices must run in that order, because each reads lane rows the one before it wrote.
 * Each voice caches its line lengths as frequency ranges, so a pitch that stays within one length
 * skips the division.
 */
#include "engine/StringModel.h"

#include "engine/EngineMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace quorind;

void QuorindHalvoStringModel::prepareControls (ModelControls& controls, const ModelValues& v, const PresetData& sound,
                                               const MacroFrame& frame) noexcept
{
    // The drift value picks the string type, and its profile supplies the base value that each
    // amount below starts from.
    auto& s = controls.string;
    s.type = modelTypeSelector (sound.drift);
    s.profile = stringProfileFor (s.type);
    const auto& p = s.profile;

    // The weights of each mix add up to exactly 1.0 (0.44 + 0.22 + 0.16 + 0.1 + 0.08 here, and
    // likewise in the next two), and clamp01 keeps the result within 0..1 whatever the inputs are.
    s.stiffnessMix = clamp01 (0.44f * v.stringStiffness + 0.22f * sound.env2Rate + 0.16f * sound.airTextureColor
                              + 0.1f * sound.air + 0.08f * sound.filterKeyTrack);
    s.sympatheticMix = clamp01 (0.56f * v.stringSympathetic + 0.18f * v.stringBodySend + 0.12f * sound.env3Amount
                                + 0.08f * sound.auraAmount + 0.05f * sound.harmonicGlowAmount + 0.01f * sound.env3Rate);
    s.dampingMix = clamp01 (0.72f * v.stringDamping + 0.18f * sound.env2Amount + 0.06f * sound.velocityToFilter
                            + 0.04f * (1.0f - sound.env2Rate));
    // An exponent below 1 lifts the middle of the range: a damping of 0.5 gives 0.5^0.72 ≈ 0.61,
    // and an overtone of 0.5 gives 0.5^0.62 ≈ 0.65.
    s.dampingCurve = std::pow (v.stringDamping, 0.72f);
    s.overtoneCurve = std::pow (v.stringOvertone, 0.62f);
    // Damping scales the overtone weight from 1.0 times the overtone curve (no damping) down to
    // 0.82 times it (full damping).
    s.overtoneWeight = (0.82f + 0.18f * (1.0f - s.dampingCurve)) * s.overtoneCurve;

    s.stringStiffnessOffset = clampValue (p.stiffnessBase + 0.16f * (s.stiffnessMix - 0.5f) + 0.055f * sound.harmonicTilt,
                                          -0.18f, 0.36f);
    s.stringColorOffset = clampValue (p.colorBase + 0.22f * (s.dampingMix - 0.22f) - 0.045f * s.sympatheticMix,
                                      -0.18f, 0.42f);
    // The inner clamp keeps the profile-based part within 0..0.82, damping then cuts it by up to
    // 22 %, and the overtone weight is added before the outer clamp to 0..0.95.
    s.sympatheticAmount = clampValue (clampValue (p.sympatheticBase + 0.16f * s.sympatheticMix + 0.035f * sound.env3Sustain,
                                                  0.0f, 0.82f)
                                              * (1.0f - 0.22f * s.dampingCurve)
                                          + 0.48f * s.overtoneWeight,
                                      0.0f, 0.95f);
    s.stringSendOffset = clampValue (p.sendOffsetBase + 0.22f * (v.stringBodySend - 0.35f), -0.18f, 0.34f);
    s.stringSustainAmount = clampValue (p.sustainBase + 0.055f * sound.env3Sustain + 0.035f * sound.motion, 0.0f, 0.84f);
    // Here and in the next three amounts, the profile-based part is clamped to 0..1 first, so the
    // curve terms added afterwards can still move the result before the final clamp.
    s.stringDampingAmount = clamp01 (clamp01 (p.dampingBase + 0.16f * s.dampingMix - 0.06f * s.sympatheticMix)
                                     + 0.42f * s.dampingCurve);
    s.stringOvertoneAmount = clamp01 (clamp01 (p.overtoneBase + 0.12f * s.stiffnessMix + 0.2f * v.stringOvertone
                                               + 0.04f * sound.harmonicGlowAmount)
                                      + 0.58f * s.overtoneWeight - 0.08f * s.dampingCurve);
    s.harmonicAmount = clamp01 (clamp01 (p.harmonicBase + 0.26f * v.stringHarmonic + 0.06f * v.stringOvertone)
                                + 0.48f * s.overtoneWeight - 0.05f * s.dampingCurve);
    s.dualAmount = clamp01 (clamp01 (p.dualBase + 0.24f * v.stringDual + 0.04f * v.stringSympathetic)
                            + 0.36f * s.overtoneWeight);
    s.stringSendAmount = clamp01 (p.stringSendBase + 0.18f * v.stringBodySend + 0.05f * sound.env3Amount + 0.03f * sound.depth);
    s.lineBGainOffset = clampValue (p.lineBGainBase + 0.2f * s.overtoneWeight - 0.06f * s.dampingCurve, -0.22f, 0.36f);
    s.lineBExcitation = clampValue (p.lineBExciteBase + 0.11f * sound.env3Amount + 0.035f * sound.env3Rate, 0.06f, 0.74f);
    s.stringBowAmount = clamp01 (p.stringBowBase + 0.28f * v.stringBow + 0.04f * v.exciterFriction);
    // This is built from stringColorOffset, so it has to follow it. lossShade and resonanceDepth
    // are then derived from it and from the frame, and the loss controls read them later.
    s.stringLossOffset = clampValue (s.stringColorOffset + 0.68f * (s.dampingCurve - 0.28f), -0.26f, 0.72f);
    s.lossShade = clamp01 (s.stringLossOffset + 0.22f + 0.1f * frame.air + 0.08f * sound.slowDriftAmount);
    s.resonanceDepth = clamp01 (s.stringSendOffset + 0.18f * sound.auraAmount + 0.5f * frame.depth + 0.38f * frame.warmth);
}

// This reads lossShade, resonanceDepth, the amounts and the profile left by prepareControls, plus
// the exciter's brightness, colour and tilt, so both of those must already be filled in.
void QuorindHalvoStringModel::prepareLossControls (ModelControls& controls, const MacroFrame& frame) noexcept
{
    auto& s = controls.string;
    const auto& e = controls.exciter;
    const auto& p = s.profile;

    // This is the coefficient of line A's one-pole loss low-pass in filterLineAOfVoices (low +=
    // coef × (read − low)), clamped to 0.035..0.82.
    s.lossCoefA = clampValue (p.lossABase + 0.035f * (1.0f - e.drivenBrightness) + 0.24f * s.lossShade + 0.32f
                                  - 0.16f * e.toneColor,
                              0.035f, 0.82f);
    // It is left unclamped here. filterLineAOfVoices adds 0.003 × the env3 level each sample and
    // only then clamps the loop gain to 0.8..0.99935.
    s.loopGainAPart = p.loopGainBase + 0.9965f - 0.1f * s.lossShade - 0.016f * e.toneColor + 0.02f * frame.warmth
                    - e.exciterTilt;
    s.lineASlowCoefPart = 0.01f + 0.046f * s.resonanceDepth + 0.018f * frame.warmth;
    // This is an offset, not a gain. feedLinesOfVoices adds it to line A's per-sample loop gain
    // and clamps the sum to 0.72..0.9991.
    s.loopGainBPart = s.lineBGainOffset - 0.018f * s.lossShade + 0.012f * s.stringBowAmount + 0.006f * s.harmonicAmount
                    + 0.01f * s.dualAmount + 0.004f * s.sympatheticAmount - 0.072f * s.stringDampingAmount;
    // It is also unclamped here. followLfos adds the body-air term and clamps the result to
    // 0.05..0.74.
    s.lossCoefBPart = p.lossBBase + 0.82f * s.lossCoefA + 0.14f * s.sympatheticAmount;
    s.lineABandCoef = 0.1f + 0.24f * e.toneColor;
}

// This reads the sustain, bow, sympathetic, send and dual amounts from prepareControls, together
// with the exciter's send level and the body's warmth, spread and depth.
void QuorindHalvoStringModel::prepareMixControls (ModelControls& controls) noexcept
{
    auto& s = controls.string;
    const auto& e = controls.exciter;
    const auto& b = controls.body;

    s.bowPressureWeight = 0.18f * s.stringSustainAmount + 0.04f * s.stringBowAmount;
    s.bodyMixWeight = 0.02f + 0.045f * s.sympatheticAmount + 0.018f * e.sendLevel;
    s.bowNoiseWeight = (0.036f + 0.01f * b.warmAmount) * s.stringBowAmount;
    s.malletWeight = (0.014f + 0.014f * b.spreadMix) * s.stringSendAmount + (0.016f + 0.01f * b.warmAmount) * s.dualAmount
                   + 0.01f + 0.02f * e.sendLevel;
    s.ringDrive = 1.0f + 0.65f * s.sympatheticAmount;
    s.lineABodyWeight = 0.05f + 0.055f * b.bodyDepth + 0.035f * e.sendLevel;
}

// Example: at 48000 Hz and 440 Hz the quotient is 109.09, which becomes 109.59 after the 0.5 is
// added and truncates to 109. At 10 Hz, 4800.5 clamps to 4094.
int QuorindHalvoStringModel::lineLength (double sampleRate, double frequency) noexcept
{
    // Half away from zero, then the limits: for a period of 0.5 or more that is the truncation
    // of period + 0.5, and whatever lies below the shortest length (a negative period too)
    // ends on it either way, so the limits come first and the conversion truncates; one
    // library trunc less in the chain that every line read waits for.
    return (int) clampValue (sampleRate / frequency + 0.5, (double) minimumLength, (double) maximumLength);
}

namespace
{
// One end of the positive frequencies that share a length: estimated from the quotient at
// which the rounding moves on (sampleRate / (length +- 0.5)) and taken a few steps inward,
// it is kept only where it is positive and gives the length itself; otherwise the
// frequency stands for it.
double sameLengthEnd (double sampleRate, double frequency, int length, double quotient, double inward) noexcept
{
    // A quotient of length + 0.5 is the exact point where the rounding moves to the next length.
    // Example: at 48000 Hz, length 109 gives 48000 / 109.5 ≈ 438.36 Hz, and four ulps inward bring
    // it back to a length of 109.
    double end = sampleRate / quotient;
    for (int step = 0; step < 4; ++step)
        end = std::nextafter (end, inward);
    // If the stepped end fails the check, the frequency itself stands for that end, so the range
    // still contains the frequency being looked up.
    return end > 0.0 && QuorindHalvoStringModel::lineLength (sampleRate, end) == length ? end : frequency;
}

// The length divided out, with a new range for the line: out of line, so the path that
// finds the length in its range stays short.
[[gnu::noinline]] int divideLineLength (QuorindVoice::LineLengthRange& known, double sampleRate,
                                        double frequency) noexcept
{
    // The length is returned whichever branch below stores the range, and in the NaN case no range
    // is stored at all.
    const int length = QuorindHalvoStringModel::lineLength (sampleRate, frequency);

    // For a positive rate and frequency the length never rises with the frequency (the
    // quotient, its rounding and the limits all keep the order), so every frequency between
    // two of one length has that length: the range spans the frequency and both checked ends
    // of its length, and a pitch that drifts within the length divides no more. Across a
    // frequency of 0 the quotient jumps, so any other frequency holds a range of its own.
    if (sampleRate > 0.0 && frequency > 0.0)
    {
        const double infinity = std::numeric_limits<double>::infinity();
        const double lowEnd = sameLengthEnd (sampleRate, frequency, length, (double) length + 0.5, infinity);
        const double highEnd = sameLengthEnd (sampleRate, frequency, length, (double) length - 0.5, -infinity);
        // Taking min and max keeps the frequency inside the stored range even where an end fell
        // back or came out on the wrong side of it.
        known = { sampleRate, std::min (lowEnd, frequency), std::max (highEnd, frequency), length };
    }
    else if (frequency == frequency)
    {
        // A rate or frequency that is zero or negative gets a range of that single frequency. A
        // NaN frequency fails this test and leaves the known range unchanged.
        known = { sampleRate, frequency, frequency, length };
    }
    return length;
}
} // namespace

int QuorindHalvoStringModel::lineLength (QuorindVoice::LineLengthRange& known, double sampleRate,
                                         double frequency) noexcept
{
    // A NaN fails every comparison, so it always divides and never takes a range.
    if (sampleRate == known.rate && known.lowest <= frequency && frequency <= known.highest)
        return known.length;
    return divideLineLength (known, sampleRate, frequency);
}

void QuorindHalvoStringModel::followLfos (ModelControls& controls, const MacroFrame& frame) noexcept
{
    const auto& s = controls.string;
    const auto& e = controls.exciter;
    const auto& b = controls.body;
    auto& f = controls.lfo;
    const float color = f.colorAmount;

    f.lossCoefB = clampValue (s.lossCoefBPart + 0.04f * f.bodyAirAmount, 0.05f, 0.74f);
    f.lineBSmoothCoef = clampValue (0.018f + 0.02f * f.bodyAirAmount + 0.072f * s.sympatheticAmount, 0.006f, 0.13f);
    f.lineASlowCoef = clampValue (s.lineASlowCoefPart + 0.012f * std::abs (f.lfo1) * frame.motion, 0.0025f, 0.12f);

    f.lineBModesWeight = (0.024f + 0.022f * color + 0.01f * f.metalAmount) * s.stringOvertoneAmount
                       + (0.016f + 0.018f * color) * s.harmonicAmount + 0.012f + 0.026f * s.sympatheticAmount;
    f.lineBCoreWeight = 0.012f * s.stringOvertoneAmount * color + 0.014f * b.spreadMix * s.stringSendAmount + 0.01f
                      + 0.02f * s.sympatheticAmount;
    f.lineBPluckWeight = (0.028f + 0.026f * color + 0.012f * f.metalAmount) * s.stringOvertoneAmount
                       + (0.018f + 0.018f * color) * s.harmonicAmount + 0.01f + 0.02f * e.drivenBrightness;
    f.lineBDrive = 1.0f + 0.12f * f.pitchBrightness;
    f.lineADrive = 1.0f + 0.18f * f.pitchBrightness;
}

QuorindHalvoStringModel::LinePitchTerms QuorindHalvoStringModel::linePitchTerms (const ModelControls& controls,
                                                                                double sampleRate, float driftMix) noexcept
{
    const auto& p = controls.string.profile;
    // Line B's rate goes through float, so its lengths and its limit (0.42 × the rounded rate)
    // come from single precision. At 48000 Hz both limits are 20160 Hz.
    const auto rateB = (double) (float) sampleRate;
    // The detune's sum runs from the left, so its first two terms may be added once.
    return { sampleRate,
             0.42 * sampleRate,
             1.0 + 0.035 * (double) controls.lfo.pitchBrightness,
             0.002 * (double) driftMix,
             (double) p.ratioA,
             (double) p.ratioB,
             rateB,
             0.42 * rateB };
}

namespace
{
using LinePitchTerms = QuorindHalvoStringModel::LinePitchTerms;
using LineARead = QuorindHalvoStringModel::LineARead;

// The reads themselves, kept inline in the loop over a sample's voices, where the call's
// terms stay in registers.
[[gnu::always_inline]] inline LineARead readLineAWith (QuorindVoice& voice, const LinePitchTerms& t) noexcept
{
    LineARead read;
    // The base frequency is clamped to 20 Hz..0.42 × the rate before the ratio and detune are
    // applied, and clamped again afterwards.
    read.baseFrequency = clampValue (voice.currentFrequency, 20.0, t.highestA);
    // Only the voice's own random value (weighted 0.004) differs between voices. The call-level
    // terms come from linePitchTerms.
    read.detune = t.detuneBase + 0.004 * (double) voice.voiceRandom[VoiceWalk::modal] + t.driftTerm;

    // Example: with a ratio of 2, a base of 440 Hz and a detune of 1.0, frequencyA is 880 Hz, well
    // inside the limits.
    const double frequencyA = clampValue (t.ratioA * read.baseFrequency * read.detune, 20.0, t.highestA);
    // Each line keeps its own cached range: slot 0 for line A and slot 1 for line B.
    read.lengthA = QuorindHalvoStringModel::lineLength (voice.stringLengthRanges[0], t.sampleRate, frequencyA);
    // readIndex masks write − length, so a read before index 0 wraps to the end of the line. For
    // example, write 3 with length 109 lands at −106 & lineMask.
    read.readA = voice.stringLineA[(size_t) QuorindHalvoStringModel::readIndex (voice.stringWriteIndices[0], read.lengthA)];
    return read;
}

[[gnu::always_inline]] inline float readLineBWith (QuorindVoice& voice, const LinePitchTerms& t,
                                                   const LineARead& lineA) noexcept
{
    // Rounding line A's doubles to float and back gives line B the same pitch it would get from
    // single-precision copies.
    const auto detune = (double) (float) lineA.detune;
    const auto baseFrequency = (double) (float) lineA.baseFrequency;
    const double frequencyB = clampValue (t.ratioB * detune * baseFrequency, 20.0, t.highestB);
    const int lengthB = QuorindHalvoStringModel::lineLength (voice.stringLengthRanges[1], t.rateB, frequencyB);
    return voice.stringLineB[(size_t) QuorindHalvoStringModel::readIndex (voice.stringWriteIndices[1], lengthB)];
}
} // namespace

QuorindHalvoStringModel::LineARead QuorindHalvoStringModel::readLineA (QuorindVoice& voice, const LinePitchTerms& terms) noexcept
{
    return readLineAWith (voice, terms);
}

float QuorindHalvoStringModel::readLineB (QuorindVoice& voice, const LinePitchTerms& terms, const LineARead& lineA) noexcept
{
    return readLineBWith (voice, terms, lineA);
}

void QuorindHalvoStringModel::readLinesOfVoices (ModelLanes& m, const ModelControls& controls, double sampleRate,
                                                 float driftMix) noexcept
{
    const auto terms = linePitchTerms (controls, sampleRate, driftMix);
    for (size_t j = 0; j < m.count; ++j)
    {
        auto& voice = *m.voices[j];
        const auto lineA = readLineAWith (voice, terms);
        // The per-voice results go into lane j, where the quad loops below and the later stages
        // pick them up.
        m.readA[j] = lineA.readA;
        m.bodyFrequency[j] = (float) lineA.baseFrequency;
        m.readB[j] = readLineBWith (voice, terms, lineA);
    }
    // The padding lanes (three at most) take the first voice's values, written one by one:
    // a loop to the width is vectorised with checks that cost more than the stores.
    for (size_t k = 0; k < 3 && m.count + k < m.width; ++k)
    {
        const size_t j = m.count + k;
        m.readA[j] = m.readA[0];
        m.bodyFrequency[j] = m.bodyFrequency[0];
        m.readB[j] = m.readB[0];
    }

    const auto& f = controls.lfo;
    const ModelQuad& lossCoefB = controls.quad (f.lossCoefB);
    const ModelQuad& smoothCoef = controls.quad (f.lineBSmoothCoef);
    const ModelQuad& ringDrive = controls.quad (controls.string.ringDrive);
    float* const ring = m.first[modelSaturators::ring];

    // Line B's loss low-pass feeds its smoother. The old smoother value is saved first, so the
    // body stage can use the previous sample's smoother.
    for (size_t j = 0; j < m.width; j += 4)
    {
        const ModelQuad previousLow = quadOf (m.lineBLow, j), previousSmooth = quadOf (m.lineBSmooth, j);
        const ModelQuad low = previousLow + lossCoefB * (quadOfSingles (m.readB, j) - previousLow);
        const ModelQuad smooth = previousSmooth + smoothCoef * (low - previousSmooth);
        setQuad (m.previousLineBSmooth, j, previousSmooth);
        setQuad (m.lineBLow, j, low);
        setQuad (m.lineBSmooth, j, smooth);
        // The ring saturator's argument is 0.74 × low + 0.42 × smooth, scaled by ringDrive.
        // ringDrive is 1 + 0.65 × sympatheticAmount, so it reaches at most 1.65.
        setQuad (ring, j, (0.74f * low + 0.42f * smooth) * ringDrive);
    }
}

void QuorindHalvoStringModel::filterLineAOfVoices (ModelLanes& m, const ModelControls& controls) noexcept
{
    const auto& s = controls.string;
    const ModelQuad& lossCoefA = controls.quad (s.lossCoefA);
    const ModelQuad& bandCoef = controls.quad (s.lineABandCoef);
    const ModelQuad& loopGainAPart = controls.quad (s.loopGainAPart);
    const ModelQuad& slowCoef = controls.quad (controls.lfo.lineASlowCoef);

    for (size_t j = 0; j < m.width; j += 4)
    {
        const ModelQuad readA = quadOf (m.readA, j), previousLow = quadOf (m.lineALow, j);
        const ModelQuad previousBand = quadOf (m.lineABand, j), previousSlow = quadOf (m.lineASlow, j);
        // The band filter follows the part of the read that the low-pass removed, readA − low. The
        // slow smoother follows the new low, not the old one.
        const ModelQuad low = previousLow + lossCoefA * (readA - previousLow);
        setQuad (m.lineABand, j, previousBand + bandCoef * ((readA - low) - previousBand));
        // Example: a part of 0.99 with an env3 level of 1 gives 0.993, which passes the clamp,
        // while a part of 1.0 clamps to 0.99935.
        setQuad (m.loopGainA, j, clampQuad (loopGainAPart + 0.003f * quadOf (m.env3Level, j), 0.8f, 0.99935f));
        setQuad (m.lineASlow, j, previousSlow + slowCoef * (low - previousSlow));
        setQuad (m.lineALow, j, low);
    }
}

void QuorindHalvoStringModel::feedLinesOfVoices (ModelLanes& m, const ModelControls& controls) noexcept
{
    using namespace modelSaturators;
    const auto& s = controls.string;
    const auto& f = controls.lfo;

    const ModelQuad& loopGainBPart = controls.quad (s.loopGainBPart);
    const ModelQuad& bowPressureWeight = controls.quad (s.bowPressureWeight);
    const ModelQuad& modesWeight = controls.quad (f.lineBModesWeight);
    const ModelQuad& coreWeight = controls.quad (f.lineBCoreWeight);
    const ModelQuad& bodyMixWeight = controls.quad (s.bodyMixWeight);
    const ModelQuad& bowNoiseWeight = controls.quad (s.bowNoiseWeight);
    const ModelQuad& malletWeight = controls.quad (s.malletWeight);
    const ModelQuad& excitationWeight = controls.quad (s.lineBExcitation);
    const ModelQuad& pluckWeight = controls.quad (f.lineBPluckWeight);
    const ModelQuad& lineBDrive = controls.quad (f.lineBDrive);
    const ModelQuad& lineADrive = controls.quad (f.lineADrive);
    const ModelQuad& driveGain = controls.quad (f.driveGain);
    const ModelQuad& lineABodyWeight = controls.quad (s.lineABodyWeight);
    // Row 0 of the mode signals is the one weighted into line B's input.
    const float* const tanhModeSignals = m.modeSignals[0];

    // The quads from the last, the rows in their order (see SaturatorRows).
    for (size_t end = m.width; end > 0; end -= 4)
    {
        // end steps down by four and has to reach exactly zero, so width must be a multiple of
        // four.
        const size_t j = end - 4;
        const ModelQuad loopGainA = quadOf (m.loopGainA, j), bodyMix = quadOf (m.bodyMix, j);
        const ModelQuad excitation = quadOf (m.excitation, j);
        // Line B's gain follows line A's per-sample gain plus the call-level offset from
        // prepareLossControls.
        const ModelQuad loopGainB = clampQuad (loopGainBPart + loopGainA, 0.72f, 0.9991f);
        const ModelQuad lineBInput = quadOf (m.bowPressure, j) * bowPressureWeight
                                   + modesWeight * quadOf (tanhModeSignals, j)
                                   + quadOf (m.bodyMixCore, j) * coreWeight
                                   + bodyMixWeight * bodyMix
                                   + bowNoiseWeight * quadOf (m.bowNoise, j)
                                   + malletWeight * quadOf (m.mallet, j)
                                   + excitationWeight * excitation
                                   + pluckWeight * quadOf (m.pluck, j);
        // The values are placed in the last saturator batch rather than written to the lines.
        // writeLinesOfVoices stores that batch's outputs afterwards.
        setQuad (m.last[lineBWrite], j, (loopGainB * quadOf (m.lineBLow, j) + lineBInput) * lineBDrive * driveGain);
        setQuad (m.last[lineAWrite], j,
                 (lineABodyWeight * bodyMix + loopGainA * quadOf (m.lineALow, j) + excitation) * lineADrive * driveGain);
    }
}

void QuorindHalvoStringModel::writeLinesOfVoices (const ModelLanes& m) noexcept
{
    const float* const lineBWrites = m.last[modelSaturators::lineBWrite];
    const float* const lineAWrites = m.last[modelSaturators::lineAWrite];

    // Only the real voices are written, and the padding lanes are left out.
    for (size_t j = 0; j < m.count; ++j)
    {
        auto& voice = *m.voices[j];
        auto& positions = voice.stringWriteIndices;
        // Both writes land at the positions from before the advance, which are the same positions
        // the reads of this sample were measured back from.
        voice.stringLineB[(size_t) (positions[1] & lineMask)] = lineBWrites[j];
        voice.stringLineA[(size_t) (positions[0] & lineMask)] = lineAWrites[j];
        // The advance wraps from stringLineLength − 1 to 0, so a read one whole length back on the
        // next sample stays aligned with this write.
        positions[0] = nextWritePosition (positions[0]);
        positions[1] = nextWritePosition (positions[1]);
    }
}
