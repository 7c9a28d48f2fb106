#include "sound/MusicalSafety.h"

#include <algorithm>
#include <cmath>

// Every literal below is a float and every power is std::pow (float, float): a double
// literal changes results at the thresholds (motion 0.1 would count as above 0.1).

namespace
{
float clampTo (float x, float low, float high) noexcept
{
    return x < low ? low : std::min (high, x);
}

float clamp01 (float x) noexcept
{
    return clampTo (x, 0.0f, 1.0f);
}

float roundHalfToEven (float x) noexcept
{
    const float below = std::floor (x);
    const float fraction = x - below;

    if (fraction > 0.5f) return below + 1.0f;
    if (fraction < 0.5f) return below;
    return std::fmod (below, 2.0f) == 0.0f ? below : below + 1.0f;
}

// Exciter steps "Pick", "Metal", "Hammer" strike hard; "Bow" drives the string.
bool isHardExciter (int step) noexcept  { return step == 1 || step == 4 || step == 6; }
bool isBowedExciter (int step) noexcept { return step == 5; }
// String steps "Harmonic" and "Overtone".
bool isHarmonicString (int step) noexcept { return step == 2 || step == 6; }

void rewriteChorus (PresetData& sound, float pM36) noexcept
{
    if (! sound.chorus)
    {
        sound.chorusAmount = 0.0f;
        sound.chorusMix = 0.0f;
        return;
    }

    sound.chorusAmount = std::max (0.86f, clamp01 (sound.chorusAmount));
    const float pC = std::pow (sound.chorusAmount, 0.7f);
    sound.chorusRate = clampTo (std::max (0.3f * pM36 + 0.095f, sound.chorusRate), 0.065f, 0.86f);
    sound.chorusDepth = clampTo (std::max (0.34f * pC + 0.56f, sound.chorusDepth), 0.44f, 0.96f);
    sound.chorusMix = clampTo (std::max (0.3f * pC + 0.28f, sound.chorusMix), 0.2f, 0.64f);
}

void rewriteDimension (PresetData& sound, float pM36, float H) noexcept
{
    if (! sound.dimension)
    {
        sound.dimensionAmount = 0.0f;
        sound.dimensionMix = 0.0f;
        return;
    }

    sound.dimensionAmount = std::max (0.88f, clamp01 (sound.dimensionAmount));
    const float pD = std::pow (sound.dimensionAmount, 0.7f);
    sound.dimensionRate = clampTo (std::max (0.25f * pM36 + 0.075f, sound.dimensionRate), 0.05f, 0.82f);
    sound.dimensionDepth = clampTo (std::max (0.36f * pD + 0.55f, sound.dimensionDepth), 0.42f, 0.96f);
    sound.dimensionSpread = clampTo (std::max (0.3f * pD + 0.68f, sound.dimensionSpread), 0.58f, 1.0f);
    sound.dimensionTone = clampTo (std::max (0.36f * H + 0.44f, sound.dimensionTone), 0.24f, 0.96f);
    sound.dimensionMix = clampTo (std::max (0.28f * pD + 0.32f, sound.dimensionMix), 0.22f, 0.66f);
}

// Unlike chorus and dimension, the ensemble follows its amount without keeping a larger old value.
void rewriteEnsemble (PresetData& sound) noexcept
{
    sound.ensembleAmount = clamp01 (sound.ensembleAmount);

    if (! sound.ensemble)
    {
        sound.ensembleMix = 0.0f;
        return;
    }

    const float pE = std::pow (sound.ensembleAmount, 0.72f);
    sound.ensembleSpread = clampTo (0.76f * pE + 0.22f, 0.18f, 1.0f);
    sound.ensembleRate = clampTo (0.42f * pE + 0.055f, 0.035f, 1.05f);
    sound.ensembleDepth = clampTo (0.78f * pE + 0.16f, 0.12f, 0.96f);
    sound.ensembleMix = clampTo (0.56f * pE + 0.015f, 0.0f, 0.68f);
}

void rewriteReverb (PresetData& sound, float SD, float H) noexcept
{
    sound.reverbAmount = clamp01 (sound.reverbAmount);

    if (! sound.reverb)
    {
        sound.reverbMix = 0.0f;
        return;
    }

    const float pR = std::pow (sound.reverbAmount, 0.78f);
    sound.reverbSize = clampTo (0.8f * pR + 0.16f, 0.12f, 0.98f);
    sound.reverbDamp = clampTo (0.32f * SD + 0.34f * sound.reverbDamp + 0.18f * H, 0.2f, 0.92f);
    sound.reverbMix = clampTo (0.46f * pR + 0.015f, 0.0f, 0.52f);
}
} // namespace

int musicalStepOf (float value) noexcept
{
    return static_cast<int> (roundHalfToEven (clamp01 (value) * 6.0f));
}

void applyFreeMusicalSafetyToQuorindSound (PresetData& sound) noexcept
{
    // Inputs are the record's entry values. Each line below reads its own field before
    // rewriting it; the one cross-field read of rewritten fields (Br) is taken here.
    const float T = clamp01 (sound.tone);
    const float M = clamp01 (sound.motion);
    const float D = clamp01 (sound.depth);
    const float A = clamp01 (sound.air);
    const float H = clamp01 (sound.warmth);
    const float SD = clamp01 (sound.halvoStringDamping);
    const float SO = clamp01 (sound.halvoStringOvertone);
    const float E = clamp01 (sound.halvoExciterEnergy);

    const int exciterStep = musicalStepOf (sound.aether);
    const int stringStep = musicalStepOf (sound.drift);
    const int bodyType = std::clamp (sound.morphMode, 0, 6);

    // Body types "Glass", "Metal", "Crystal".
    const bool bright = bodyType == 1 || bodyType == 2 || bodyType == 6;
    const bool glassy = bodyType == 1 || bodyType == 6;
    const bool metal = bodyType == 2;
    const bool hard = isHardExciter (exciterStep);
    const bool bowed = isBowedExciter (exciterStep);
    const bool harmonic = isHarmonicString (stringStep);

    const float pSO = std::pow (SO, 0.64f);
    const float pSD = std::pow (SD, 0.74f);
    const float pE42 = std::pow (E, 0.42f);
    const float pE32 = std::pow (E, 0.32f);
    const float pM36 = std::pow (M, 0.36f);
    const float pM28 = std::pow (M, 0.28f);

    const float B = (1.0f - 0.18f * pSD) * pSO;
    const float DD = (1.0f - 0.24f * SD) * D;
    const float EE = (1.0f - 0.06f * pSD) * pE42;
    float base = 850.0f + 9400.0f * T + 2600.0f * B + 2400.0f * pE32 - 900.0f * H - 3800.0f * pSD;
    if (bright)
        base += 900.0f;

    const float Br = clamp01 (0.32f * sound.halvoBodyGlass + 0.32f * sound.halvoBodyMetal
                              + 0.2f * sound.halvoBodyShimmer + 0.1f * sound.halvoBodyWarp
                              + 0.16f * SO + 0.14f * (1.0f - SD));

    // Macros.
    sound.tone = clampTo (T, 0.04f, 0.98f);
    sound.motion = M;
    sound.depth = clampTo (D, 0.04f, 0.96f);
    float airNew = 0.22f * T + 0.5f * A + 0.14f * SO - 0.18f * H;
    if (bright)
        airNew += 0.06f;
    airNew = clampTo (airNew, 0.0f, 0.88f);
    sound.air = airNew;
    sound.warmth = H;

    // String and body model.
    sound.halvoStringOvertone = SO;
    sound.halvoBodyWarp = clampTo (0.46f * sound.halvoBodyWarp + 0.1f * M + 0.1f * SO, 0.0f, 0.48f);
    sound.halvoBodyBloom = clampTo (0.48f * DD + 0.06f + 0.07f * H + 0.06f * SO, 0.04f, 0.8f);
    sound.halvoExciterDamping = clampTo (0.9f * pSD + 0.03f, 0.02f, 0.98f);
    sound.halvoBodyModalQ = clampTo (0.54f * DD + 0.12f + 0.12f * SO - 0.12f * SD, 0.1f, bright ? 0.76f : 0.7f);
    sound.halvoBodyResonance = clampTo (0.72f * DD + 0.1f + (bright ? 0.04f : 0.0f), 0.08f, 0.88f);
    sound.halvoBodyDecay = clampTo (0.58f * DD + 0.12f + 0.14f * (1.0f - SD), 0.1f, 0.86f);
    sound.halvoBodySpread = clampTo (0.34f * D + 0.08f + 0.18f * M, 0.04f, bright ? 0.72f : 0.64f);
    sound.halvoBodyDamping = clampTo (0.94f * pSD + 0.03f + 0.045f * Br, 0.03f, 0.995f);
    sound.halvoStringDual = clampTo (0.54f * B + 0.12f * D + 0.08f * M, 0.0f, 0.84f);
    sound.halvoStringHarmonic = clampTo (0.78f * B + 0.08f * T + 0.035f - 0.05f * pSD, 0.02f, 0.92f);
    sound.halvoStringDamping = SD;
    {
        const float stiffness = 0.68f * B + 0.12f * T + 0.045f - 0.04f * H;
        const float lift = harmonic ? 0.08f : 0.0f;
        const float ceiling = clampTo (0.54f * B + 0.32f + 0.12f * T - 0.12f * pSD + lift,
                                       0.32f, harmonic ? 0.84f : 0.74f);
        sound.halvoStringStiffness = stiffness < 0.025f ? 0.025f : std::min (stiffness, ceiling);
    }
    sound.halvoStringSympathetic = clampTo (0.46f * B + 0.34f * D + 0.1f * (1.0f - pSD), 0.01f, 0.94f);
    sound.halvoStringBodySend = clampTo (0.36f * B + 0.3f * D + 0.07f - 0.06f * pSD, 0.04f, 0.86f);

    // Resonance colour.
    sound.harmonicGlowAmount = clampTo (0.82f * B + 0.01f + 0.1f * M, 0.0f, 0.94f);
    sound.harmonicTilt = clampTo (0.68f * B + 0.16f * T + 0.08f - 0.08f * H, 0.03f, 0.95f);
    sound.airTextureAmount = clampTo (0.42f * B + 0.28f * sound.airTextureAmount + 0.1f * T, 0.0f, 0.74f);
    sound.airTextureColor = clampTo (0.46f * B + 0.26f * sound.airTextureColor + 0.14f * A, 0.0f, 0.84f);

    // String bow, body colours and exciter.
    sound.halvoStringBow = bowed ? clampTo (0.1f * B + 0.38f * sound.halvoStringBow + 0.26f * E, 0.05f, 0.8f)
                                 : clampTo (0.18f * B + 0.22f * sound.halvoStringBow, 0.0f, 0.5f);
    sound.halvoBodyDark = clampTo (0.58f * sound.halvoBodyDark + 0.18f * H, 0.0f, 0.76f);
    sound.halvoBodyShimmer = clampTo ((1.0f - 0.1f * H) * sound.halvoBodyShimmer + 0.12f * B, 0.0f, glassy ? 0.66f : 0.48f);
    sound.halvoBodyWood = clampTo (0.54f * sound.halvoBodyWood + 0.44f * H, 0.0f, 0.96f);
    sound.halvoBodyGlass = clampTo ((1.0f - 0.08f * H) * sound.halvoBodyGlass + 0.06f * T, 0.0f, glassy ? 0.76f : 0.52f);
    sound.halvoBodyMetal = clampTo ((1.0f - 0.1f * H) * sound.halvoBodyMetal + 0.04f * E, 0.0f, metal ? 0.72f : 0.5f);
    sound.halvoExciterEnergy = E;
    sound.halvoExciterHardness = clampTo ((hard ? 0.96f : 0.82f) * EE + 0.14f * T + 0.015f - 0.03f * H,
                                          0.01f, hard ? 0.99f : 0.94f);
    sound.halvoExciterClick = clampTo ((hard ? 0.74f : 0.6f) * EE + 0.12f * T, 0.0f, hard ? 0.86f : 0.74f);
    sound.halvoBodyAir = clampTo (0.5f * sound.halvoBodyAir + 0.38f * airNew + 0.12f * T - 0.035f * H,
                                  0.02f, bright ? 0.8f : 0.66f);
    sound.halvoBodyDrive = clampTo (0.54f * sound.halvoBodyDrive + 0.26f * H + 0.06f * E, 0.0f, 0.72f);
    sound.halvoExciterBridge = clampTo ((hard ? 0.9f : 0.74f) * EE + 0.18f * B, 0.0f, hard ? 0.99f : 0.88f);
    sound.halvoExciterFriction = clampTo ((bowed ? 0.82f : 0.36f) * EE + 0.11f * M, 0.0f, bowed ? 0.98f : 0.78f);
    sound.halvoExciterBow = bowed ? clampTo (0.88f * EE + 0.12f * B, 0.06f, 0.98f)
                                  : clampTo (0.28f * EE + 0.1f * B, 0.0f, 0.62f);
    sound.halvoExciterGrain = clampTo (0.4f * EE + 0.1f * B, 0.0f, 0.74f);
    sound.halvoExciterKnock = clampTo (0.62f * pE32 + (hard ? 0.16f : 0.0f), 0.0f, 0.88f);
    sound.halvoExciterScrape = clampTo ((bowed ? 0.58f : 0.27f) * EE + 0.08f * M, 0.0f, bowed ? 0.84f : 0.58f);
    sound.halvoExciterBodySend = clampTo (0.64f * pE32 + 0.055f + 0.24f * D, 0.04f, 0.99f);
    sound.halvoExciterMaterialVariant = clamp01 (pE32);

    // Filter and noise.
    sound.cutoff = clampTo (0.36f * sound.cutoff + 0.64f * base, 650.0f, 13800.0f);
    sound.resonance = clampTo (0.42f * sound.resonance + 0.22f * D + 0.13f * B - 0.18f * pSD, 0.02f, 0.54f);
    sound.whiteNoiseMix = clampTo (0.28f * sound.whiteNoiseMix + 0.052f * EE, 0.0f, 0.09f);
    sound.pinkNoiseMix = clampTo (0.46f * sound.pinkNoiseMix + 0.02f * H, 0.0f, 0.07f);

    // Motion, from the motion macro.
    sound.lfo1Rate = clampTo (3.45f * pM36 + 0.03f, 0.012f, 8.2f);
    sound.lfo1Depth = clampTo (0.56f * pM28 + 0.012f, 0.0f, 0.68f);
    sound.lfo3Rate = clampTo (2.85f * pM36 + 0.024f, 0.008f, 6.8f);
    sound.lfo3Depth = clampTo (0.46f * pM28 + 0.008f, 0.0f, 0.56f);
    sound.voiceVariation = clampTo (0.52f * pM28, 0.0f, 0.7f);
    sound.halvoExciterContact = clampTo (0.91f * pE32 + 0.055f - 0.03f * pSD, 0.03f, 0.99f);
    sound.internalMotion1 = clamp01 (0.98f * pM28 + 0.1f * B);
    sound.internalMotion2 = clamp01 (0.96f * pM28 + 0.1f * D);
    sound.internalMotion3 = clamp01 (0.88f * pM28 + 0.1f * A);
    sound.slowDriftAmount = clampTo (0.52f * pM28 + 0.012f, 0.0f, 0.66f);
    sound.auraAmount = clamp01 (0.78f * pM28 + 0.18f * sound.auraAmount + 0.12f * D);
    sound.auraMorph = clamp01 (0.82f * pM28 + 0.18f * sound.auraMorph);
    sound.halvoExciterVelocity = clampTo (0.9f * pE32 + 0.04f, 0.0f, 0.99f);
    sound.filterDrive = clampTo (0.38f * sound.filterDrive + 0.34f * H + 0.4f * pE32, 0.0f, 0.98f);
    sound.noiseFilterCutoff = clampTo (0.42f * sound.noiseFilterCutoff + 0.58f * base, 900.0f, 16000.0f);
    sound.auraRate = clampTo (3.1f * pM36 + 0.14f * sound.auraRate + 0.03f, 0.01f, 7.8f);
    sound.lfo2Rate = clampTo (2.35f * pM36 + 0.018f, 0.008f, 5.8f);
    sound.lfo2Depth = clampTo (0.34f * pM28, 0.0f, 0.42f);
    sound.rnd1Depth = clampTo (0.34f * pM28, 0.0f, 0.46f);
    sound.rnd2Depth = clampTo (0.32f * pM28, 0.0f, 0.44f);
    sound.rnd3Depth = clampTo (0.34f * pM28, 0.0f, 0.46f);
    {
        const int wanted = M > 0.7f ? 4 : M > 0.36f ? 3 : M > 0.1f ? 2 : 1;
        sound.unisonVoices = std::min (4, std::max (sound.unisonVoices, wanted));
    }
    sound.unisonSpread = clampTo (62.0f * pM28 + 2.0f, 2.0f, 70.0f);
    sound.unisonPhaseWidth = clamp01 (0.94f * pM28 + 0.06f);

    // Amplitude envelope.
    sound.attack = clampTo (sound.attack, 0.001f, 2.5f);
    sound.decay = clampTo (sound.decay, 0.02f, 5.0f);
    sound.sustain = clamp01 (sound.sustain);
    sound.release = clampTo (sound.release, 0.02f, 7.0f);

    rewriteChorus (sound, pM36);
    rewriteDimension (sound, pM36, H);

    // Delay and glass and glow never play.
    sound.delayEnabled = false;
    sound.delayFeedback = 0.0f;
    sound.delayMix = 0.0f;
    sound.sparkleGlowEnabled = false;
    sound.sparkleMix = 0.0f;
    sound.sparkleAmount = 0.0f;
    sound.glowAmount = 0.0f;
    sound.glowMix = 0.0f;

    rewriteEnsemble (sound);
    rewriteReverb (sound, SD, H);

    // Output stage and switches.
    sound.gain = clampTo (sound.gain, 0.72f, 1.2f);
    sound.softClipEnabled = true;
    sound.filterBypass = false;
    sound.pwmEnabled = false;
    sound.infinite = false;
    sound.breathe = false;
}
