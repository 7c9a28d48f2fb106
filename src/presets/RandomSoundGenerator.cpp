#include "presets/PresetLibrary.h"
#include "presets/RandomSoundGenerator.h"
#include "presets/GeneratorSteps.h"

namespace
{
float stepToMacro (int step) noexcept
{
    return (float) juce::jlimit (0, 6, step) / 6.0f;
}

} // namespace

// The order of these draws carries no meaning: INSPIRE's seed comes from the clock.
void composeGeneratedQuorindArchetypePreset (PresetData& sound, const ArchetypeProfile& profile, juce::Random& random)
{
    sound.filterMode = 0;
    sound.filterModel = 0;
    sound.filterSlope = 0;
    sound.velocityToAmp = 0.0f;
    sound.velocityToFilter = 0.0f;
    sound.glideTime = 0.0f;
    sound.lfo1Target = 0;
    sound.lfo2Target = 0;

    sound.pulseWidth = DrawRange { 0.38f, 0.62f }.draw (random);
    sound.osc1Fine = DrawRange { -0.35f, 0.35f }.draw (random);
    sound.osc2Fine = DrawRange { -0.65f, 0.65f }.draw (random);

    const float toneCutoff = profile.toneCutoff.draw (random);
    sound.tone = juce::jlimit (0.0f, 1.0f, 0.14f + 0.81f * (toneCutoff - 800.0f) / 5400.0f);

    sound.category = profile.category;
    sound.name = profile.name;
    sound.morphMode = profile.morphMode;
    sound.aether = stepToMacro (profile.exciterStep);
    sound.drift = stepToMacro (profile.stringStep);
    sound.waveType = profile.waveType;
    sound.osc2WaveType = profile.osc2WaveType;
    sound.osc2Coarse = profile.osc2Coarse;

    if (random.nextFloat() < 0.18f)
    {
        static constexpr int intervals[] { -12, -7, 0, 7, 12, 19 };
        sound.osc2Coarse = intervals[random.nextInt (6)];
    }

    sound.attack = profile.attack.draw (random);
    sound.decay = profile.decay.draw (random);
    sound.sustain = profile.sustain.draw (random);
    sound.release = profile.release.draw (random);
    sound.cutoff = profile.cutoff.draw (random);
    sound.resonance = profile.resonance.draw (random);
    sound.motion = profile.motion.draw (random);
    sound.width = profile.width.draw (random);
    sound.space = profile.space.draw (random);
    sound.air = profile.air.draw (random);
    sound.warmth = profile.warmth.draw (random);
    sound.depth = profile.depth.draw (random); // replaced by the deep profile
    sound.lfo1Depth = profile.lfo1Depth.draw (random);
    sound.slowDriftAmount = profile.slowDriftAmount.draw (random);

    // Envelope 2 and 3 follow the amplitude envelope; a fast attack opens the filter more.
    const float motionMax = profile.motion.max;
    const float spaceMax = profile.space.max;
    const float snap = juce::jlimit (0.0f, 1.0f, 1.0f - (sound.attack - 0.002f) / 0.108f);
    const auto sustainRange = [&sound] (float above, float higher)
    {
        return DrawRange { juce::jlimit (0.0f, 1.0f, sound.sustain + above),
                           juce::jlimit (0.0f, 1.0f, sound.sustain + higher) };
    };

    sound.env2Attack = juce::jlimit (0.001f, 2.0f, sound.attack * (1.6f + 3.2f * random.nextFloat()));
    sound.env2Decay = juce::jlimit (0.03f, 4.0f, sound.decay * (0.75f + 0.9f * random.nextFloat()));
    sound.env2Sustain = sustainRange (0.08f, 0.34f).draw (random);
    sound.env2Release = juce::jlimit (0.05f, 2.4f, sound.release * (0.45f + 0.7f * random.nextFloat()));
    sound.env3Attack = juce::jlimit (0.001f, 3.5f, sound.attack * (2.5f + 6.5f * random.nextFloat())
                                                       + 2.0f * profile.slowDriftAmount.max);
    sound.env3Decay = juce::jlimit (0.05f, 5.0f, sound.decay * (1.0f + 1.2f * random.nextFloat()));
    sound.env3Sustain = sustainRange (0.12f, 0.42f).draw (random);
    sound.env3Release = juce::jlimit (0.08f, 3.0f, sound.release * (0.85f + 0.9f * random.nextFloat()));
    sound.filterEnvAmount = 0.08f + 0.26f * random.nextFloat() + 0.16f * snap;
    sound.filterDrive = profile.filterDrive.draw (random);
    sound.filterKeyTrack = profile.filterKeyTrack.draw (random);
    sound.env2Amount = 0.08f + 0.12f * motionMax + 0.22f * snap;
    sound.env2Rate = 0.16f + 0.34f * snap;
    sound.env3Amount = 0.05f + 0.12f * motionMax + 0.16f * spaceMax;
    sound.env3Rate = 0.08f + 0.24f * motionMax;

    const int body = bodyTypeOf (sound);
    sound.unisonVoices = (body == BodyType::metal || body == BodyType::darkBody) ? 2 : (random.nextBool() ? 3 : 4);
    sound.unisonRandomPhaseEnabled = true;
    sound.oscMix = profile.oscMix.draw (random);
    sound.whiteNoiseMix = profile.whiteNoiseMix.draw (random);
    sound.pinkNoiseMix = profile.pinkNoiseMix.draw (random);
    sound.noiseFilterCutoff = profile.noiseFilterCutoff.draw (random);
    sound.gain = DrawRange { 0.86f, 1.12f }.draw (random);
    sound.noiseColor = DrawRange { 0.28f, 0.76f }.draw (random);

    sound.chorus = true;
    sound.reverb = true;
    sound.chorusRate = profile.chorusRate.draw (random);
    sound.ensemble = profile.ensemble;
    sound.dimension = profile.dimension;
    sound.ensembleAmount = profile.ensemble ? profile.ensembleAmount.draw (random) : 0.0f;
    sound.ensembleRate = DrawRange { 0.045f, 0.24f }.draw (random);
    sound.ensembleDepth = DrawRange { 0.32f, 0.72f }.draw (random);
    sound.ensembleSpread = DrawRange { 0.42f, 0.86f }.draw (random);
    sound.dimensionRate = DrawRange { 0.055f, 0.28f }.draw (random);
    sound.dimensionDepth = DrawRange { 0.24f, 0.62f }.draw (random);
    sound.dimensionSpread = DrawRange { 0.42f, 0.9f }.draw (random);
    sound.dimensionTone = DrawRange { 0.34f, 0.78f }.draw (random);
    sound.delayType = profile.delayType;
    sound.delayTime = profile.delayTime.draw (random);
    sound.reverbType = profile.reverbType;
    sound.reverbDamp = profile.reverbDamp.draw (random);
    sound.reverbMix = profile.reverbMix.draw (random);

    sound.sparkleColor = profile.air.draw (random);
    sound.airTextureColor = profile.air.draw (random);
    sound.sparkleMotion = profile.motion.draw (random);
    sound.glowWarmth = profile.warmth.draw (random);
    sound.glowBloom = profile.space.draw (random);

    sound.rnd1Rate = DrawRange { 0.06f, 0.32f }.draw (random);
    sound.rnd2Rate = DrawRange { 0.03f, 0.22f }.draw (random);
    sound.rnd3Rate = DrawRange { 0.02f, 0.16f }.draw (random);
    sound.rnd1Smooth = DrawRange { 0.28f, 0.78f }.draw (random);
    sound.rnd2Smooth = DrawRange { 0.32f, 0.84f }.draw (random);
    sound.rnd3Smooth = DrawRange { 0.36f, 0.88f }.draw (random);

    sound.auraCharacter = profile.auraCharacter;
    sound.auraAmount = profile.auraAmount.draw (random);
    sound.airTextureAmount = profile.airTextureAmount.draw (random);
    sound.auraMorph = DrawRange { 0.06f, 0.34f }.draw (random);
    sound.auraRate = DrawRange { 0.012f, 0.12f }.draw (random);
}

namespace
{
// The macros lean towards the body the deep profile drew.
void blendMacrosWithBody (PresetData& sound)
{
    sound.air = (sound.air * 0.7f + sound.halvoBodyAir * 0.18f) + sound.halvoBodyGlass * 0.16f;
    sound.warmth = (sound.warmth * 0.64f + sound.halvoBodyWood * 0.26f) + (1.0f - sound.halvoBodyMetal) * 0.1f;
    sound.motion = (sound.motion * 0.76f + sound.slowDriftAmount * 1.2f) + sound.lfo1Depth * 0.8f;
    sound.depth = (sound.depth * 0.6f + sound.halvoBodyResonance * 0.24f) + sound.halvoBodyBloom * 0.16f;
    sound.reverbAmount = sound.space * 0.18f + (sound.reverbMix * 1.22f + 0.22f);
}

std::int64_t makeInspireSeed (juce::Random& systemSource)
{
    const auto draw = (std::int64_t) systemSource.nextInt();
    const auto clock = (std::int64_t) juce::Time::getMillisecondCounterHiRes();
    return (std::int64_t) ((std::uint64_t) draw << 32) ^ clock;
}
} // namespace

PresetData composeRandomQuorindSound (std::int64_t seed)
{
    PresetData sound;
    sound.seed = seed;
    juce::Random random (seed);

    const auto& profile = getArchetypeProfiles()[(size_t) random.nextInt (numArchetypes)];
    composeGeneratedQuorindArchetypePreset (sound, profile, random);
    applyGeneratedHalvoDeepProfile (sound, random, false);
    blendMacrosWithBody (sound);
    return sound;
}

PresetData PresetLibrary::createRandomQuorindPreset()
{
    auto sound = composeRandomQuorindSound (makeInspireSeed (presetGeneratorRandom));

    sound.name << " " << generatedPresetCounter;
    ++generatedPresetCounter;

    finalizeGeneratedQuorindPreset (sound);
    return sound;
}
