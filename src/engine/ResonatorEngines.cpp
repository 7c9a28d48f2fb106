#include "engine/ResonatorEngines.h"
#include "engine/EngineMath.h"
#include "engine/FastMath.h"
#include "engine/MorphWavetableBank.h"
#include "engine/PerformanceProfile.h"
#include "engine/ResonanceLanes.h"
#include "engine/WaveShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

using namespace quorind;

namespace
{
// Which internal sources each engine's mode mixes in (rows RES1..RES3, columns modes 0..4).
enum SourceBits
{
    tableBit = 1,
    modalBit = 2,
    sineBit = 4
};

constexpr int sourcesOfMode[3][5] {
    { 0, tableBit, modalBit, tableBit | sineBit, tableBit | modalBit },
    { 0, modalBit, sineBit | modalBit, tableBit | modalBit, modalBit },
    { sineBit, tableBit | sineBit, tableBit | sineBit, modalBit | sineBit, tableBit | sineBit | modalBit },
};

// A source a voice does not play stays 0 (the lists of them are cleared by clearToZero).
struct Sources
{
    float table, modal, sine, oscillator, lowSine;
};

// Sets a small array to 0 in vector stores. Left to the compiler, an initialiser or a loop
// becomes a string store, whose start-up alone costs more than these few stores.
#if defined(__SSE2__)
template <std::size_t... quad>
inline void storeZeroQuads (char* bytes, std::index_sequence<quad...>) noexcept
{
    (_mm_storeu_si128 (reinterpret_cast<__m128i*> (bytes + 16 * quad), _mm_setzero_si128()), ...);
}
#endif

template <typename T, std::size_t n>
inline void clearToZero (T (&values)[n]) noexcept
{
    static_assert (std::is_trivial_v<T>);
#if defined(__SSE2__)
    static_assert (sizeof (values) % 16 == 0);
    storeZeroQuads (reinterpret_cast<char*> (values), std::make_index_sequence<sizeof (values) / 16>());
#else
    std::memset (values, 0, sizeof (values));
#endif
}

float engine1Output (int mode, const Sources& s) noexcept
{
    switch (mode)
    {
        case 0:  return 0.9f * s.oscillator;
        case 1:  return 1.05f * s.table;
        case 2:  return 0.95f * s.modal;
        case 3:  return 0.92f * (0.45f * s.table + s.sine);
        default: return 0.52f * s.table + 0.38f * s.oscillator + 0.2f * s.modal;
    }
}

float engine2Output (int mode, const Sources& s) noexcept
{
    switch (mode)
    {
        case 0:  return 0.72f * s.oscillator;
        case 1:  return 1.1f * s.modal;
        case 2:  return 1.02f * (0.36f * s.sine + 0.64f * s.modal);
        case 3:  return 0.28f * s.table + 0.82f * s.modal;
        default: return 0.26f * s.lowSine + 0.72f * s.modal;
    }
}

float engine3Output (int mode, const Sources& s) noexcept
{
    switch (mode)
    {
        case 0:  return 1.16f * s.sine;
        case 1:  return 0.16f * s.table + 0.56f * s.sine;
        case 2:  return 0.32f * s.table + 0.52f * s.sine;
        case 3:  return 0.26f * s.modal + 0.48f * s.sine;
        default: return 0.22f * s.table + 0.44f * s.sine + 0.18f * s.modal;
    }
}

// Kellet's economy pink filter, one step on the shared states; the result within -1..1.
float stepPinkNoise (std::array<float, 3>& b, float white) noexcept
{
    b[0] = 0.99765f * b[0] + 0.099046f * white;
    b[1] = 0.963f * b[1] + 0.2965164f * white;
    b[2] = 0.57f * b[2] + 1.0526913f * white;
    return clampValue (0.2f * (b[0] + b[1] + b[2] + 0.1848f * white), -1.0f, 1.0f);
}

// 2^(exponent / divisions) for slot 0 (modal) or 1 (sine source); the exponent is constant
// over a render call for a voice, so the power is taken only when it moves.
double cachedRatio (QuorindVoice& voice, int slot, float exponent, double divisions) noexcept
{
    auto& key = voice.resonatorRatioExponents[(size_t) slot];
    auto& ratio = voice.resonatorRatios[(size_t) slot];
    if (exponent != key)
    {
        key = exponent;
        ratio = std::exp2 ((double) exponent / divisions);
    }
    return ratio;
}

// The phase steps of the sources at a frequency, each at its pitch ratio and walk.
double tableStepOf (double f, const ResonatorCallSetup& setup, const RenderCallContext& call) noexcept
{
    return f * (double) setup.tableRate * twoPi * call.dt;
}

double ratioStepOf (double r, double f, const RenderCallContext& call) noexcept
{
    return r * f * twoPi * call.dt;
}

double modal2StepOf (float walk, double r, double f, const RenderCallContext& call) noexcept
{
    return (double) (1.507f + 0.022f * walk) * r * f * twoPi * call.dt;
}

double modal3StepOf (float sineWalk, double r, double f, const RenderCallContext& call) noexcept
{
    return (double) (2.273f + 0.028f * sineWalk) * r * f * twoPi * call.dt;
}

float tablePositionOf (const QuorindVoice& voice, const ResonatorCallSetup& setup) noexcept
{
    return clamp01 (setup.tablePositionBase + 0.1f * voice.velocity * voice.filterVelocityAmount);
}

void holdTablePosition (QuorindVoice& voice, float position) noexcept
{
    if (position != voice.tablePosition)
    {
        voice.tablePosition = position;
        voice.tablePositionHalf = morphTablePositionOf (position);
    }
}
} // namespace

void formResonatorPhaseSteps (QuorindVoice& voice, const RenderCallContext& call, const ResonatorCallSetup& setup) noexcept
{
    const double f = voice.currentFrequency;
    auto& steps = voice.resonatorPhaseSteps;
    steps.table = tableStepOf (f, setup, call);
    steps.modal1 = ratioStepOf (setup.modalRatio, f, call);
    steps.modal2 = modal2StepOf (0.0f, setup.modalRatio, f, call);
    steps.modal3 = modal3StepOf (0.0f, setup.modalRatio, f, call);
    steps.sine = ratioStepOf (setup.sineRatio, f, call);
    holdTablePosition (voice, tablePositionOf (voice, setup));
}

ResonatorCallSetup prepareResonatorCall (const RenderCallContext& call) noexcept
{
    const auto& sound = call.sound;
    const auto& frame = call.frame;
    ResonatorCallSetup setup;

    setup.modes = { clampValue (sound.engine1Mode, 0, 4), clampValue (sound.engine2Mode, 0, 4),
                    clampValue (sound.engine3Mode, 0, 4) };
    setup.mixes = { clamp01 (sound.engine1Mix), clamp01 (sound.engine2Mix), clamp01 (sound.engine3Mix) };

    setup.tableRate = 0.5f + 0.36f * frame.tone + 0.24f * frame.air;
    setup.tablePositionBase = 0.22f + 0.62f * frame.aether;
    setup.tableGain = clamp01 (0.22f + 0.48f * frame.aether + 0.16f * frame.depth + 0.08f * frame.air) * 0.42f;
    setup.modalPitch = 14.0f * (frame.tone - 0.5f);
    setup.modalRatio = std::exp2 ((double) setup.modalPitch / 12.0);
    setup.modalGain = clamp01 (0.16f + 0.38f * frame.tone + 0.16f * frame.depth + 0.14f * sound.internalMotion1);
    setup.sineDetune = 34.0f * (frame.tone - 0.5f);
    setup.sineRatio = std::exp2 ((double) setup.sineDetune / 1200.0);
    setup.sineGain = clamp01 (0.08f + 0.2f * frame.tone + 0.15f * frame.air + 0.12f * sound.internalMotion2);

    // Built in preparation already; the guard makes this a test of a flag.
    setup.bank = &getMorphWavetableBank();

    setup.whiteMix = clamp01 (sound.whiteNoiseMix);
    setup.pinkMix = clamp01 (sound.pinkNoiseMix);
    setup.noiseColourGain = 0.25f + 1.5f * clamp01 (sound.noiseColor);

    const double rate = call.sampleRate > 1.0 ? call.sampleRate : 1.0;
    const double corner = sound.noiseFilterCutoff < 1.0f ? 1.0 : std::min ((double) sound.noiseFilterCutoff, 0.45 * rate);
    setup.noiseFilterCoefficient = onePoleCoefficient (corner, rate);

    setup.airNoiseLevel = 0.052f * frame.airSquared + 0.014f * std::max (frame.aetherBipolar, 0.0f);
    setup.airNoiseMotion = 0.5f * frame.motion + 0.5f;
    setup.airNoiseEnabled = ! call.reducedDetail && setup.airNoiseMotion * setup.airNoiseLevel > 0.0005f;
    setup.singleModalPartial = performanceProfile (call.performanceMode).singleModalPartial;
    return setup;
}

namespace
{
// The sine sources' slots in a voice's row of angles (an unused slot holds 0); the third
// partial, the low sine and the reduced-quality plain sine take a slot only in calls that
// play them.
enum SineSlot
{
    modal1,
    modal2,
    sineSource,
    maxSourceSineSlots = 5
};

// Voices whose stages run together (a whole busy sample of Full mode): their table reads
// share one pass of index maths (gathered eight at a time on the wide path) and their
// sines one loop. Calls of up to four voices (every call of the saver modes) run in
// batches of four, whose fixed-size loops cost them less than the general ones.
constexpr std::size_t voicesPerBatch = 16;
constexpr std::size_t fewVoicesPerBatch = 4;

// What each stage of a batch takes from a call, read once rather than per voice.
struct BatchTerms
{
    int sourcesOfEngine[3];
    bool singleModalPartial, reducedDetail, lowSineRuns, phaseStepsFormed;
    int modal3Slot, lowSineSlot, plainSineSlot;
    int slots; // sine angles a voice takes
};

// The least weight at which an engine's sources run.
constexpr float audibleWeight = 0.0008f;

// The weights and the sources every voice needs. The weights of all the batch's places are
// formed in one loop of fixed length (a place without a voice weighs a follower of 0 and
// is dropped), so that it runs as vectors.
template <std::size_t capacity>
inline void weighVoices (QuorindVoice* const* voices, int batch, const ResonatorCallSetup& setup, const BatchTerms& terms,
                         EngineOutputs* outputs, int* needed) noexcept
{
    // No per-voice route reaches the engine mixes, so only the resonance envelope moves them.
    // Bit v of heard[k]: engine k's weight of voice v is above audibleWeight, so its
    // sources run for that voice.
    static_assert (capacity <= 32);
    float weights[3][capacity];
    unsigned heard[3] {};
#if defined(__SSE2__)
    // clamp01 (x) is min (x, 1) then max (0, x), and std::max (s, floor) is max (floor, s),
    // in the operand order that keeps each comparison's result, -0 and NaN included.
    static_assert (capacity % 4 == 0);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), floor = _mm_set1_ps (0.0001f);
    const __m128 audible = _mm_set1_ps (audibleWeight);
    const auto clamped = [&] (__m128 x) { return _mm_max_ps (zero, _mm_min_ps (x, one)); };
    // The followers go into the vector through registers: four single stores read back as
    // one vector would miss store forwarding and stall every sample.
    const auto followerAt = [&] (std::size_t v) { return (int) v < batch ? voices[v]->env3Follower : 0.0f; };
    for (std::size_t v = 0; v < capacity; v += 4)
    {
        const __m128 e = clamped (_mm_setr_ps (followerAt (v), followerAt (v + 1), followerAt (v + 2), followerAt (v + 3)));
        const __m128 w1 = clamped (_mm_add_ps (_mm_set1_ps (setup.mixes[0]), _mm_mul_ps (_mm_set1_ps (0.02f), e)));
        const __m128 w2 = clamped (_mm_add_ps (_mm_set1_ps (setup.mixes[1]), _mm_mul_ps (_mm_set1_ps (0.016f), e)));
        const __m128 w3 = clamped (_mm_add_ps (_mm_set1_ps (setup.mixes[2]), _mm_mul_ps (_mm_set1_ps (0.02f), e)));
        const __m128 sum = _mm_max_ps (floor, _mm_add_ps (_mm_add_ps (w1, w2), w3));
        const __m128 q1 = _mm_div_ps (w1, sum), q2 = _mm_div_ps (w2, sum), q3 = _mm_div_ps (w3, sum);
        _mm_storeu_ps (weights[0] + v, q1);
        _mm_storeu_ps (weights[1] + v, q2);
        _mm_storeu_ps (weights[2] + v, q3);
        heard[0] |= (unsigned) _mm_movemask_ps (_mm_cmpgt_ps (q1, audible)) << v;
        heard[1] |= (unsigned) _mm_movemask_ps (_mm_cmpgt_ps (q2, audible)) << v;
        heard[2] |= (unsigned) _mm_movemask_ps (_mm_cmpgt_ps (q3, audible)) << v;
    }
#else
    float followers[capacity] {};
    for (int v = 0; v < batch; ++v)
        followers[v] = voices[v]->env3Follower;

    for (std::size_t v = 0; v < capacity; ++v)
    {
        const float e = clamp01 (followers[v]);
        const float w1 = clamp01 (setup.mixes[0] + 0.02f * e);
        const float w2 = clamp01 (setup.mixes[1] + 0.016f * e);
        const float w3 = clamp01 (setup.mixes[2] + 0.02f * e);
        const float sum = std::max (w1 + w2 + w3, 0.0001f);
        weights[0][v] = w1 / sum;
        weights[1][v] = w2 / sum;
        weights[2][v] = w3 / sum;
        for (size_t k = 0; k < 3; ++k)
            heard[k] |= (weights[k][v] > audibleWeight ? 1u : 0u) << v;
    }
#endif

    for (int v = 0; v < batch; ++v)
    {
        outputs[v].weight = { weights[0][v], weights[1][v], weights[2][v] };

        int sources = 0;
        for (size_t k = 0; k < 3; ++k)
            sources |= ((heard[k] >> v) & 1u) != 0 ? terms.sourcesOfEngine[k] : 0;
        needed[v] = sources;
    }
}

// The phase half of one table read, the index and fraction morphTablePhaseIndicesOf gives
// for every phase below 2^51 / 256 x 2 pi in magnitude, through fewer and shorter steps:
// the whole part of phase x 256 / 2 pi by truncation (one down where that went up, for a
// negative phase), the index modulo the power-of-two length by a mask, the fraction by the
// same subtraction. On one voice at a time this chain leads to the table's loads.
inline void tablePhaseIndicesOf (double phase, int& j, float& g) noexcept
{
    constexpr double indexScale = (1.0 / twoPi) * MorphWavetableBank::tableLength;
    static_assert ((MorphWavetableBank::tableLength & (MorphWavetableBank::tableLength - 1)) == 0);
    const double u = phase * indexScale;
    auto whole = (std::int64_t) u;
    whole -= (double) whole > u ? 1 : 0;
    j = (int) (whole & (MorphWavetableBank::tableLength - 1));
    g = (float) (u - (double) whole);
}

// The table source of every voice that needs it: the phases step voice by voice, then
// all the reads' index maths go through one branch-free pass (a voice without the table
// reads at 0 and its result is dropped), then the reads.
template <std::size_t capacity, bool formedAtRest>
inline void readTables (QuorindVoice* const* voices, int batch, const int* needed, const RenderCallContext& call,
                        const ResonatorCallSetup& setup, const BatchTerms& terms, Sources* sources) noexcept
{
    float positions[capacity];
    double phases[capacity];
    clearToZero (positions);
    clearToZero (phases);
    bool any = false;

    for (int v = 0; v < batch; ++v)
    {
        if ((needed[v] & tableBit) == 0)
            continue;

        auto& voice = *voices[v];
        auto& phase = voice.internalPhases[VoicePhase::morphTable];
        if (formedAtRest || terms.phaseStepsFormed)
        {
            phase = advancePhase (phase, voice.resonatorPhaseSteps.table);
            positions[v] = voice.tablePosition;
        }
        else
        {
            phase = advancePhase (phase, tableStepOf (voice.currentFrequency, setup, call));
            positions[v] = tablePositionOf (voice, setup);
            if constexpr (capacity == fewVoicesPerBatch)
                holdTablePosition (voice, positions[v]);
        }
        phases[v] = phase;
        any = true;
    }

    if (! any)
        return;

    float reads[capacity];
    if constexpr (capacity == fewVoicesPerBatch)
    {
        // Only the phase half is formed per sample, one voice at a time: indices a vector loop
        // stored and single loads read back miss store forwarding and cost more than they save.
        for (int v = 0; v < batch; ++v)
        {
            int j;
            float g;
            tablePhaseIndicesOf (phases[v], j, g);
            reads[v] = morphTableBlend (*setup.bank, voices[v]->tablePositionHalf, j, g);
        }
    }
    else
    {
        lanes::readMorphTableValues (*setup.bank, positions, phases, reads, batch);
    }

    for (int v = 0; v < batch; ++v)
        if ((needed[v] & tableBit) != 0)
            sources[v].table = reads[v] * setup.tableGain;
}

// The modal and sine sources' phase steps of a voice, leaving their angles in its row.
// formedAtRest: the steps are formed and the walks rest for the whole call, so every
// phase takes its formed step without a look at the walks.
template <bool formedAtRest>
inline void stepSinePhases (QuorindVoice& voice, int needed, const RenderCallContext& call,
                            const ResonatorCallSetup& setup, const BatchTerms& terms, float* angles) noexcept
{
    const double f = voice.currentFrequency;
    auto& phases = voice.internalPhases;
    const auto& formed = voice.resonatorPhaseSteps;
    const bool stepsFormed = formedAtRest || terms.phaseStepsFormed;
    const float modalWalk = formedAtRest ? 0.0f : voice.voiceRandom[VoiceWalk::modal];
    const float sineWalk = formedAtRest ? 0.0f : voice.voiceRandom[VoiceWalk::sine];

    if ((needed & modalBit) != 0)
    {
        // A walk away from rest takes the steps of this sample's ratio.
        const bool resting = stepsFormed && modalWalk == 0.0f;
        const double r = modalWalk == 0.0f ? setup.modalRatio : cachedRatio (voice, 0, 2.4f * modalWalk + setup.modalPitch, 12.0);
        const double p8 = advancePhase (phases[VoicePhase::modal1], resting ? formed.modal1 : ratioStepOf (r, f, call));
        phases[VoicePhase::modal1] = p8;
        angles[modal1] = (float) p8;

        if (! terms.singleModalPartial)
        {
            const double p9 = advancePhase (phases[VoicePhase::modal2], resting ? formed.modal2 : modal2StepOf (modalWalk, r, f, call));
            phases[VoicePhase::modal2] = p9;
            angles[modal2] = (float) p9;

            if (! terms.reducedDetail)
            {
                const double p10 = advancePhase (phases[VoicePhase::modal3], resting && sineWalk == 0.0f ? formed.modal3
                                                                                : modal3StepOf (sineWalk, r, f, call));
                phases[VoicePhase::modal3] = p10;
                angles[terms.modal3Slot] = (float) p10;
            }
        }
    }

    if ((needed & sineBit) != 0)
    {
        double step;
        if (sineWalk != 0.0f)
            step = ratioStepOf (cachedRatio (voice, 1, 18.0f * sineWalk + setup.sineDetune, 1200.0), f, call);
        else
            step = stepsFormed ? formed.sine : ratioStepOf (setup.sineRatio, f, call);
        const double p11 = advancePhase (phases[VoicePhase::sineSource], step);
        phases[VoicePhase::sineSource] = p11;
        angles[sineSource] = (float) p11;
    }

    if (terms.lowSineRuns)
        angles[terms.lowSineSlot] = (float) phases[VoicePhase::slowLayer];
}

// The sine sources from their sines.
inline void formSineSources (int needed, Sources& sources, const float* sines, const ResonatorCallSetup& setup,
                             const BatchTerms& terms) noexcept
{
    if ((needed & modalBit) != 0)
    {
        if (terms.singleModalPartial)
            sources.modal = 0.48f * setup.modalGain * sines[modal1];
        else if (terms.reducedDetail)
            sources.modal = 0.52f * setup.modalGain * (0.74f * sines[modal1] + 0.24f * sines[modal2]);
        else
            sources.modal = 0.54f * setup.modalGain
                          * (0.64f * sines[modal1] + 0.24f * sines[modal2] + 0.16f * sines[terms.modal3Slot]);
    }

    if ((needed & sineBit) != 0)
        sources.sine = 0.4f * sines[sineSource] * setup.sineGain;

    if (terms.lowSineRuns)
        sources.lowSine = sines[terms.lowSineSlot];
}

// One engine's output of every voice of a batch, its mode's form chosen once for them all.
using EngineForm = float (*) (int mode, const Sources&) noexcept;

template <EngineForm form, std::size_t engine, int mode>
inline void outputsOfMode (const Sources* sources, EngineOutputs* outputs, int batch) noexcept
{
    for (int v = 0; v < batch; ++v)
        outputs[v].output[engine] = form (mode, sources[v]);
}

template <EngineForm form, std::size_t engine>
inline void outputsOfEngine (int mode, const Sources* sources, EngineOutputs* outputs, int batch) noexcept
{
    switch (mode)
    {
        case 0:  outputsOfMode<form, engine, 0> (sources, outputs, batch); break;
        case 1:  outputsOfMode<form, engine, 1> (sources, outputs, batch); break;
        case 2:  outputsOfMode<form, engine, 2> (sources, outputs, batch); break;
        case 3:  outputsOfMode<form, engine, 3> (sources, outputs, batch); break;
        default: outputsOfMode<form, engine, 4> (sources, outputs, batch); break;
    }
}

// The level renderReducedQualitySines gives the core oscillator's plain sine.
constexpr float plainSineLevel = 0.42f;

// The voices in batches of at most `capacity`. Always inlined: left to itself the compiler
// moves the batches of sixteen out of line, which costs them ~16 instructions a voice and sample.
// The oscillator mix is the caller's `oscillatorMixes`, or with `plainSines` (reduced
// quality) the plain sine of each voice's angle, taken in the batch's one loop of sines.
template <std::size_t capacity, bool plainSines, bool formedAtRest>
[[gnu::always_inline]] inline void renderBatches (QuorindVoice* const* voices, const float* oscillatorMixes,
                                                  const float* plainSineAngles, int numVoices,
                                                  const RenderCallContext& call, const ResonatorCallSetup& setup,
                                                  const BatchTerms& terms, EngineOutputs* outputs) noexcept
{
    const int slots = terms.slots;

    for (int start = 0; start < numVoices; start += (int) capacity)
    {
        const int batch = std::min ((int) capacity, numVoices - start);
        QuorindVoice* const* group = voices + start;
        EngineOutputs* groupOutputs = outputs + start;

        int needed[capacity];
        weighVoices<capacity> (group, batch, setup, terms, groupOutputs, needed);

        // Every voice's phases step first; the sines of all their angles are taken in one
        // loop after the table reads, long after the angles were stored one by one (read back
        // as vectors straight away, they would miss store forwarding).
        constexpr std::size_t maxSineSlots = maxSourceSineSlots + (plainSines ? 1 : 0);
        float angles[capacity * maxSineSlots];
        clearToZero (angles);
        for (int v = 0; v < batch; ++v)
            stepSinePhases<formedAtRest> (*group[v], needed[v], call, setup, terms, angles + v * slots);
        if constexpr (plainSines)
            for (int v = 0; v < batch; ++v)
                angles[v * slots + terms.plainSineSlot] = plainSineAngles[start + v];

        Sources sources[capacity];
        clearToZero (sources);
        if constexpr (! plainSines)
            for (int v = 0; v < batch; ++v)
                sources[v].oscillator = oscillatorMixes[start + v];
        readTables<capacity, formedAtRest> (group, batch, needed, call, setup, terms, sources);

        // The four-wide form runs on to the end of the last quad of angles (the row's unused
        // places hold 0): its copy of a short last quad, stored one by one and read back as a
        // vector at once, would miss store forwarding.
        float sines[capacity * maxSineSlots];
        const int numAngles = batch * slots;
        fastmath::sines (angles, sines, fastmath::wideKernelsChosen() ? (numAngles + 3) & ~3 : numAngles);

        if constexpr (plainSines)
            for (int v = 0; v < batch; ++v)
                sources[v].oscillator = plainSineLevel * sines[v * slots + terms.plainSineSlot];

        for (int v = 0; v < batch; ++v)
            formSineSources (needed[v], sources[v], sines + v * slots, setup, terms);
        outputsOfEngine<engine1Output, 0> (setup.modes[0], sources, groupOutputs, batch);
        outputsOfEngine<engine2Output, 1> (setup.modes[1], sources, groupOutputs, batch);
        outputsOfEngine<engine3Output, 2> (setup.modes[2], sources, groupOutputs, batch);
    }
}

template <bool plainSines>
void renderEngines (QuorindVoice* const* voices, const float* oscillatorMixes, const float* plainSineAngles, int numVoices,
                    const RenderCallContext& call, const ResonatorCallSetup& setup, EngineOutputs* outputs) noexcept
{
    BatchTerms terms;
    for (size_t k = 0; k < 3; ++k)
        terms.sourcesOfEngine[k] = sourcesOfMode[k][setup.modes[k]];
    terms.singleModalPartial = setup.singleModalPartial;
    terms.reducedDetail = call.reducedDetail;
    terms.lowSineRuns = setup.modes[1] == 4;
    terms.phaseStepsFormed = setup.phaseStepsFormed;
    terms.modal3Slot = sineSource + 1;
    terms.lowSineSlot = terms.modal3Slot + (terms.reducedDetail ? 0 : 1);
    terms.plainSineSlot = terms.lowSineSlot + (terms.lowSineRuns ? 1 : 0);
    terms.slots = terms.plainSineSlot + (plainSines ? 1 : 0);

    const bool few = numVoices <= (int) fewVoicesPerBatch;
    if (setup.phaseStepsFormed && setup.walksRest)
    {
        if (few)
            renderBatches<fewVoicesPerBatch, plainSines, true> (voices, oscillatorMixes, plainSineAngles, numVoices, call, setup, terms, outputs);
        else
            renderBatches<voicesPerBatch, plainSines, true> (voices, oscillatorMixes, plainSineAngles, numVoices, call, setup, terms, outputs);
    }
    else if (few)
        renderBatches<fewVoicesPerBatch, plainSines, false> (voices, oscillatorMixes, plainSineAngles, numVoices, call, setup, terms, outputs);
    else
        renderBatches<voicesPerBatch, plainSines, false> (voices, oscillatorMixes, plainSineAngles, numVoices, call, setup, terms, outputs);
}
} // namespace

void renderResonatorEnginesOfVoices (QuorindVoice* const* voices, const float* oscillatorMixes, int numVoices,
                                     const RenderCallContext& call, const ResonatorCallSetup& setup,
                                     EngineOutputs* outputs) noexcept
{
    renderEngines<false> (voices, oscillatorMixes, nullptr, numVoices, call, setup, outputs);
}

void renderResonatorEnginesOfPlainSines (QuorindVoice* const* voices, const float* plainSineAngles, int numVoices,
                                         const RenderCallContext& call, const ResonatorCallSetup& setup,
                                         EngineOutputs* outputs) noexcept
{
    renderEngines<true> (voices, nullptr, plainSineAngles, numVoices, call, setup, outputs);
}

EngineOutputs renderResonatorEngines (QuorindVoice& voice, float oscillatorMix, const RenderCallContext& call,
                                      const ResonatorCallSetup& setup, const VoiceModulation&) noexcept
{
    QuorindVoice* const one[] { &voice };
    EngineOutputs outputs;
    renderResonatorEnginesOfVoices (one, &oscillatorMix, 1, call, setup, &outputs);
    return outputs;
}

namespace
{
// The call's noise terms as locals: read through the set-up, each voice's stores could
// change them for all the compiler knows, and every voice would load and test them again.
struct NoiseTerms
{
    float whiteMix, pinkMix, colourGain, filterCoefficient, airLevel, airMotion;
};

// One voice's noise with the parts the call plays chosen once for all its voices.
template <bool white, bool pink, bool air>
inline NoiseOutputs voiceNoiseOf (QuorindVoice& voice, std::uint32_t& sharedNoiseState, std::array<float, 3>& pinkNoiseStates,
                                  const NoiseTerms& t) noexcept
{
    NoiseOutputs outputs;
    float n = 0.0f;

    if constexpr (white)
        n = xorshiftNoise (sharedNoiseState) * t.whiteMix;

    if constexpr (pink)
        n += stepPinkNoise (pinkNoiseStates, xorshiftNoise (sharedNoiseState)) * t.pinkMix;

    if ((white || pink) && std::abs (n) > 0.000001f)
    {
        n *= t.colourGain;
        auto& state = voice.noiseFilterState();
        state += (n - state) * t.filterCoefficient;
        outputs.noiseSignal = clampValue (0.09f * state, -1.0f, 1.0f);
    }
    else
    {
        outputs.noiseSignal = n;
    }

    if constexpr (air)
    {
        const float whiteAir = xorshiftNoise (sharedNoiseState);
        const float pinkAir = stepPinkNoise (pinkNoiseStates, xorshiftNoise (sharedNoiseState));
        outputs.airNoise = (0.56f * whiteAir + 0.44f * pinkAir) * t.airLevel * t.airMotion;
    }

    return outputs;
}

template <bool white, bool pink, bool air>
void renderVoiceNoiseWith (QuorindVoice* const* voices, int numVoices, std::uint32_t& sharedNoiseState,
                           std::array<float, 3>& pinkNoiseStates, const NoiseTerms& terms, NoiseOutputs* outputs) noexcept
{
    // The shared generator and pink states stay in registers across the voices.
    auto noiseState = sharedNoiseState;
    auto pinkStates = pinkNoiseStates;
    for (int v = 0; v < numVoices; ++v)
        outputs[v] = voiceNoiseOf<white, pink, air> (*voices[v], noiseState, pinkStates, terms);
    sharedNoiseState = noiseState;
    pinkNoiseStates = pinkStates;
}

template <bool white, bool pink>
void renderVoiceNoiseWithAir (bool air, QuorindVoice* const* voices, int numVoices, std::uint32_t& sharedNoiseState,
                              std::array<float, 3>& pinkNoiseStates, const NoiseTerms& terms, NoiseOutputs* outputs) noexcept
{
    if (air)
        renderVoiceNoiseWith<white, pink, true> (voices, numVoices, sharedNoiseState, pinkNoiseStates, terms, outputs);
    else
        renderVoiceNoiseWith<white, pink, false> (voices, numVoices, sharedNoiseState, pinkNoiseStates, terms, outputs);
}
} // namespace

void renderVoiceNoiseOfVoices (QuorindVoice* const* voices, int numVoices, std::uint32_t& sharedNoiseState,
                               std::array<float, 3>& pinkNoiseStates, const ResonatorCallSetup& setup,
                               NoiseOutputs* outputs) noexcept
{
    const NoiseTerms terms { setup.whiteMix, setup.pinkMix, setup.noiseColourGain, setup.noiseFilterCoefficient,
                             setup.airNoiseLevel, setup.airNoiseMotion };
    const bool white = setup.whiteMix > 0.00001f, pink = setup.pinkMix > 0.00001f, air = setup.airNoiseEnabled;
    if (white && pink)
        renderVoiceNoiseWithAir<true, true> (air, voices, numVoices, sharedNoiseState, pinkNoiseStates, terms, outputs);
    else if (white)
        renderVoiceNoiseWithAir<true, false> (air, voices, numVoices, sharedNoiseState, pinkNoiseStates, terms, outputs);
    else if (pink)
        renderVoiceNoiseWithAir<false, true> (air, voices, numVoices, sharedNoiseState, pinkNoiseStates, terms, outputs);
    else
        renderVoiceNoiseWithAir<false, false> (air, voices, numVoices, sharedNoiseState, pinkNoiseStates, terms, outputs);
}
