#pragma once

#include "engine/BodyProfiles.h"
#include "engine/EngineMath.h"
#include "engine/ExciterProfiles.h"
#include "engine/StringProfiles.h"
#include "engine/FastMath.h"
#include "engine/VoiceTelemetry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// The values the exciter, the string and the body hand each other: the 48 model
// parameters as the model reads them, the controls fixed for a render call, and the
// signals of one voice and sample.

// Type selector of the aether (exciter) and drift (string) values: sixths, ties to even.
inline int modelTypeSelector (float value) noexcept
{
    return quorind::clampValue (quorind::roundHalfEven (6.0f * quorind::clamp01 (value)), 0, 6);
}

inline int bodyTypeSelector (int morphMode) noexcept
{
    return quorind::clampValue (morphMode, 0, 6);
}

// A variant knob in sixths, 0..1; the stored value is not limited first, so it is
// clamped before it becomes an integer (any stored value, even a wild one, lands in range).
inline float variantStep (float value) noexcept
{
    return quorind::clampValue (std::nearbyint (6.0f * value), 0.0f, 6.0f) / 6.0f;
}

// The model parameters after intake: each modulation target limited to 0..1 with the
// voice's offset, the two variants as stored.
struct ModelValues
{
    float exciterContact, exciterHardness, exciterClick, exciterFriction, exciterTone, exciterBlur, exciterThump,
          exciterBodySend, exciterMaterialVariant, exciterEnergy, exciterVelocity, exciterHumanize, exciterMass,
          exciterKnock, exciterScrape, exciterBow, exciterPressure, exciterGrain, exciterBridge, exciterDamping;
    float bodyModalQ, bodyBloom, bodyCavity, bodyShimmer, bodyWood, bodyGlass, bodyMetal, bodyDark, bodyVariant,
          bodySize, bodyThickness, bodyDensity, bodyResonance, bodyDecay, bodySpread, bodyDamping, bodyKnock,
          bodyAir, bodyWarp, bodyDrive;
    float stringDamping, stringStiffness, stringSympathetic, stringBodySend, stringDual, stringHarmonic, stringBow,
          stringOvertone;
};

//==============================================================================
// Controls that depend only on the sound, the macro frame and the model values.

struct StringControls
{
    int type = 0;
    StringProfile profile {};
    float stiffnessMix, sympatheticMix, dampingMix, dampingCurve, overtoneCurve, overtoneWeight;
    float stringStiffnessOffset, stringColorOffset, sympatheticAmount, stringSendOffset, stringSustainAmount,
          stringDampingAmount, stringOvertoneAmount, harmonicAmount, dualAmount, stringSendAmount, lineBGainOffset,
          lineBExcitation, stringBowAmount, stringLossOffset, lossShade, resonanceDepth;

    // Line A's loss low-pass coefficient, and the parts of the loop gains and of line B's
    // loss coefficient that the voice and the LFOs leave alone.
    float lossCoefA, loopGainAPart, lineASlowCoefPart, loopGainBPart, lossCoefBPart;
    float lineABandCoef;
    // Line B's input weights, the ring drive and line A's body weight that hold for the
    // call, each the leading or bracketed part of its product.
    float bowPressureWeight, bodyMixWeight, bowNoiseWeight, malletWeight, ringDrive, lineABodyWeight;
};

struct ExciterControls
{
    int type = 0;
    ExciterProfile profile {};
    float isFinger, isPick, isFelt, isWood, isMetal, isBow, isHammer;
    float clickMix, pinkMix, contactMix, hardnessMix, frictionMix, sendMix, energyCurve, dampedEnergy;
    float strikeHardness, exciterBrightness, timeScale, noiseAmount, softness, bowLevel, sendLevel, scrapeLevel,
          thumpLevel, exciterTilt, drivenBrightness, strikeForce, toneColor;

    // Parts of the per-voice values: pitchBrightness without LFO 2; strike and energyOffset
    // without their velocity terms, and those terms' weights.
    float pitchBrightnessPart, strikePart, strikeVelocityWeight, energyOffsetPart, energyVelocityWeight;
    // The string's factor on the exciter envelope's rate.
    float envelopeDamping;
    float padCoef, malletCoef, pluckCoef, bowNoiseCoef;
    // The excitation's call-constant factors, each the leading or bracketed part of its
    // product so the sample's arithmetic is unchanged.
    float padLowWeight, padSmoothWeight, malletNoiseWeight, malletLowWeight, pluckWeight, bowNoiseWeight;
    float thumpDrive, padStrikeWeight, padSoftWeight, malletStrikeWeight, pluckStrikeWeight, burstWeight;
    float bowPressureBase, bowMotionScale, scrapeMotionWeight, bowWeight, excitationWeight;
};

struct BodyControls
{
    static constexpr int numModes = 4;

    int type = 0;
    BodyProfile profile {};
    float bodyVariantBipolar, warmCurve, motionCurve;
    float woodAmount, glassAmount, metalMix, massAmount, bodyDepth, darkAmount, dampAmount, mutedAmount, qAmount,
          modeDrive, decayAmount, knockAmount, airAmount, ringAmount, spreadAmount, shimmerAmount, bodyHardness,
          warmTone, darkTilt, spreadMix, warmAmount;

    // Parts of bodyAirAmount and metalTone inside their inner clamp, before the LFO and
    // pitchBrightness terms.
    float bodyAirPart, metalTonePart;
    float baseFrequencyScale;
    // Per mode: ratio to the base frequency, the radius and input gain before their
    // LFO- and pitch-dependent terms, the gain constant Gk, the weight in modeSum.
    std::array<float, numModes> modeRatios {}, modeRadiusPart {}, modeGainPart {}, modeGainConstant {}, modeSumWeights {};
    float modeSignalScale;
    float lowCoef, warmCoef;
    int modeCount = 4; // modes that run; the rest decay

    // The body voices' and the output mix's factors that hold for the call, each the
    // leading or bracketed part of its product so the sample's arithmetic is unchanged.
    std::array<float, 9> saturatorGains {}; // [6] and [8] follow the LFO and are not used
    float mutedVoiceScale, knockVoiceScale, spreadVoiceScale, spreadVoiceWeight;
    float modesWeight, warmSignalWeight, metalToneWeight, warmToneWeight, bodyAirWeight;
    float dualLineScale, bodyTap, bandTap, saturationTap, bowTermScale, dampTermScale;
    float sendTermScale, sendMixWeight, sendWarmWeight, sendLowWeight, ringOvertoneWeight;
    // The coloration filters' and the body input's call-constant weights.
    float lineASaturationGain, lowBandWeight, lowLineWeight;
    float pluckInputWeight, excitationInputWeight, malletInputWeight, bandInputWeight, lowInputWeight;
};

// The controls that follow the two LFOs (and pitchBrightness, which follows LFO 2): the
// same for every voice of a sample, so they are taken again only when an LFO moves.
struct ModelLfoControls
{
    float lfo1 = 0.0f, lfo2 = 0.0f; // the LFO outputs they were taken for

    // exciter
    float pitchBrightness, bowPhaseScale;

    // body: the coloration, the modes and the body voices' weights
    float bodyAirAmount, metalTone, colorAmount, metalAmount, driveGain;
    std::array<float, BodyControls::numModes> modeRadii {}, modeRadiiDoubled {}, modeRadiiSquared {}, modeGains {};
    float bandCoef, toneCoef;
    float toneSaturatorGain, bandSaturatorGain;
    float metalVoiceWeight, mutedWeight, airVoiceWeight, airVoiceLimit, knockVoiceLimit;
    float shimmerMixWeight, shimmerMixLimit, metalMixLimit;

    // output mix
    float ringTap, modesTap, ringHarmonicWeight, overtoneScale, bandOvertoneWeight, toneOvertoneWeight, balance;

    // string
    float lossCoefB, lineBSmoothCoef, lineASlowCoef;
    float lineBModesWeight, lineBCoreWeight, lineBPluckWeight, lineBDrive, lineADrive;
};

// Four lanes of a signal at once, for the stages' arithmetic: GCC's vector type, on which
// every operation is taken lane by lane exactly as on a single float (four to an SSE
// instruction), and a comparison selects lane by lane.
using ModelQuad = float __attribute__ ((vector_size (16)));
using ModelQuadBits = std::uint32_t __attribute__ ((vector_size (16)));

struct alignas (16) ModelControls
{
    StringControls string;
    ExciterControls exciter;
    BodyControls body;
    ModelLfoControls lfo;

    // Every float above as a quad of four copies, so that a stage takes a control for four
    // voices straight from memory; taken again with the controls (takeQuads), and with
    // their LFO part (takeLfoQuads). The few integers among them are copied too, unused.
    std::array<ModelQuad, (sizeof (StringControls) + sizeof (ExciterControls) + sizeof (BodyControls)
                           + sizeof (ModelLfoControls)) / sizeof (float)> quads;

    const ModelQuad& quad (const float& control) const noexcept
    {
        return quads[(size_t) (reinterpret_cast<const char*> (&control) - reinterpret_cast<const char*> (this))
                     / sizeof (float)];
    }

    void takeQuads() noexcept { takeQuadsFrom (0); }
    void takeLfoQuads() noexcept
    {
        takeQuadsFrom ((size_t) (reinterpret_cast<const char*> (&lfo) - reinterpret_cast<const char*> (this)));
    }

private:
    void takeQuadsFrom (size_t offset) noexcept
    {
        for (size_t word = offset / sizeof (float); word < quads.size(); ++word)
        {
            float value;
            std::memcpy (&value, reinterpret_cast<const char*> (this) + word * sizeof (float), sizeof value);
            quads[word] = ModelQuad { value, value, value, value };
        }
    }
};
static_assert (offsetof (ModelControls, lfo) + sizeof (ModelLfoControls)
                   == sizeof (StringControls) + sizeof (ExciterControls) + sizeof (BodyControls) + sizeof (ModelLfoControls),
               "the quads follow the controls word for word");

// The values that depend only on a voice's velocity (and the call's controls), the same at
// every sample of a note.
struct ModelNoteControls
{
    float velocity; // the velocity they were taken for
    float strike, clickLevel, envelopeRate, hitScale, noiseCoefA, noiseCoefB, thumpScale, clickNoiseWeight,
          bowSineWeight, levelShape;
};

//==============================================================================
// The saturators (tanh) of the model, gathered where their arguments become ready: one
// batch per point of the sample, so a single array tanh takes every running voice's
// arguments of that point at once. Within a batch the rows follow the order in which the
// stages write them.
namespace modelSaturators
{
// Ready once the lines are read and filtered and the contact filters have run.
enum First { ring, thump, lineA, numFirst };
// Ready once the coloration filters have run.
enum Second { warm, mutedVoice, knockVoice, toneVoice, lowVoice, bandVoice, numSecond };
// Ready once the modes have run (then tanh of the mode signal, one per voice).
enum Fourth { shimmerVoice, metalVoice, airVoice, spreadVoice, numFourth };
// Ready once the body mix is known: the values written into both lines.
enum Last { lineBWrite, lineAWrite, numLast };
} // namespace modelSaturators

struct QuorindVoice;

// One value of every voice of a sample, the voice's place in the batch its index. The
// batch is padded to a whole number of quads so each stage's loops run four voices an
// instruction; the padding lanes hold harmless values and are never written back.
inline constexpr size_t maxModelLanes = ((size_t) numQuorindVoices + 3) & ~(size_t) 3;
using ModelLane = std::array<float, maxModelLanes>;

// One batch of saturator arguments: a row a saturator, each row the running voices' values
// side by side with no gap between rows, so the tanh takes exactly their count. A row is
// written whole, padding lanes too, which spill from its last quad into the next rows'
// first slots (or the spare slots at the end), so the rows' own values must land after
// the spill: the stages write the rows in their order, and a stage that writes several
// rows takes its quads from the last to the first, the rows in order within each. Read
// back, a row's padding lanes hold the next row's values. The rows are written a quad at a
// time.
template <int numRows>
struct SaturatorRows
{
    std::array<float, (size_t) numRows * maxModelLanes + 3> values;
    size_t stride; // the running voices, set with the lanes

    float* operator[] (int row) noexcept { return values.data() + (size_t) row * stride; }
    const float* operator[] (int row) const noexcept { return values.data() + (size_t) row * stride; }

    void saturate() noexcept
    {
        const int count = numRows * (int) stride;
        // With whole quads a row, the rows' quad stores line up with the wide kernel's quads,
        // which may then read them whole; otherwise a quad of the kernel spans two stores.
        if (stride % 4 == 0 && quorind::fastmath::wideKernelsChosen())
            quorind::fastmath::wide::hyperbolicTangentQuads (values.data(), count);
        else
            quorind::fastmath::hyperbolicTangentPairs (values.data(), count);
    }
};

// The running voices of one sample and their signals, laid out a lane a voice, for the
// stages that take every voice of a sample in one call. The voices' filter states are
// gathered into their lanes before the stages and written back after them.
struct alignas (16) ModelLanes
{
    QuorindVoice* const* voices;
    const ModelNoteControls* const* notes; // null where the lanes kept the notes' values
    size_t count; // running voices
    size_t width; // count padded to whole quads

    // What the stages read of the voices and their notes.
    ModelLane amp, env3Level, plainSinePhase, noteSeconds; // env3Level: the follower within 0..1
    ModelLane envelopeRate, hitScale, noiseCoefA, noiseCoefB, clickNoiseWeight, bowSineWeight, thumpScale, levelShape;
    std::array<std::uint32_t, maxModelLanes> noiseState;

    // The filter states, as the voices hold them (stringStates and exciterStates).
    ModelLane lineALow, lineBLow, lineBSmooth, lineASlow, lineABand, noiseLow, noiseSmooth;
    ModelLane pad, mallet, pluck, bowNoise, bodyLow, bodyBand, bodyTone, bodyWarm;

    // line reads; line B's smoother as the previous sample left it
    ModelLane readA, readB, previousLineBSmooth;
    // the body's pitch, in single precision, and its modes' angles (a voice's four together)
    ModelLane bodyFrequency;
    std::array<std::array<float, 4>, maxModelLanes> modeAngles;
    // The body frequency each voice's mode angles were tuned for: the angles follow only it
    // within a call, so lanes kept from the sample before keep them while it holds. A
    // gather marks every lane untuned with -1, which no body frequency is.
    ModelLane tunedFrequency;

    // excitation
    ModelLane exciterEnvelope, hitAmplitude, strikeNoise, burst, bowPressure, scrape, bowPhase, bowSine, excitation;

    // line A's loop gain, the body's input and mixes, and the model's output
    ModelLane loopGainA, bodyInput, bodyMixCore, bodyMix, output;

    SaturatorRows<modelSaturators::numFirst> first;
    SaturatorRows<modelSaturators::numSecond> second;
    SaturatorRows<1> modeSignals; // four voices' signals stored as a quad
    SaturatorRows<modelSaturators::numFourth> fourth;
    SaturatorRows<modelSaturators::numLast> last;
};

// A lane that the voices fill one by one: its padding lanes repeat the first voice's value.
inline void padLanes (ModelLane& lane, const ModelLanes& lanes) noexcept
{
    for (size_t j = lanes.count; j < lanes.width; ++j)
        lane[j] = lane[0];
}

inline ModelQuad quadOf (const float* lanes, size_t j) noexcept
{
    ModelQuad quad;
    std::memcpy (&quad, lanes + j, sizeof quad);
    return quad;
}

inline ModelQuad quadOf (const ModelLane& lane, size_t j) noexcept { return quadOf (lane.data(), j); }

// A quad of values that were just stored one by one (by a voice's own work or a saturator
// batch laid out otherwise): four single loads, since a load spanning several stores waits
// for all of them to reach the cache instead of taking the values from the stores.
inline ModelQuad quadOfSingles (const float* lanes, size_t j) noexcept
{
#if defined(__SSE2__)
    const __m128 low = _mm_unpacklo_ps (_mm_load_ss (lanes + j), _mm_load_ss (lanes + j + 1));
    const __m128 high = _mm_unpacklo_ps (_mm_load_ss (lanes + j + 2), _mm_load_ss (lanes + j + 3));
    return (ModelQuad) _mm_movelh_ps (low, high);
#else
    return quadOf (lanes, j);
#endif
}

inline ModelQuad quadOfSingles (const ModelLane& lane, size_t j) noexcept { return quadOfSingles (lane.data(), j); }

inline void setQuad (float* lanes, size_t j, ModelQuad quad) noexcept { std::memcpy (lanes + j, &quad, sizeof quad); }
inline void setQuad (ModelLane& lane, size_t j, ModelQuad quad) noexcept { setQuad (lane.data(), j, quad); }

// clampValue lane by lane: the same comparisons, so a NaN ends on the upper limit as there.
inline ModelQuad clampQuad (ModelQuad x, float lo, float hi) noexcept
{
    const ModelQuad lower { lo, lo, lo, lo }, upper { hi, hi, hi, hi };
    x = x < upper ? x : upper;
    return x < lower ? lower : x;
}
