/*
 * Checks the sound generators against the archetype table. It verifies that each profile's derived
 * columns follow from its body type, that INSPIRE draws land inside the drawn archetype's ranges
 * over thousands of seeds, and that EVOLVE nudges stay within fixed bounds from both a default
 * start and an out-of-range one. It also checks that the processor's generate calls leave every
 * parameter and the current preset's identity untouched. The helpers within, archetypeNamed and
 * normalisedValues are shared by these checks. Each run traces its seed, so any failure can be
 * replayed from it.
 */
#include <gtest/gtest.h>

#include "presets/ArchetypeProfiles.h"
#include "presets/EvolveGenerator.h"
#include "presets/GeneratorSteps.h"
#include "presets/RandomSoundGenerator.h"
#include "sound/SoundFieldTable.h"
#include "support/PresetLibraryFields.h"
#include "support/ProcessorTest.h"
#include "support/SoundRecordDiff.h"

#include <map>
#include <set>

namespace
{
using InspireEvolveTest = ProcessorTest;

// These draw sounds without a processor; they still run under a temporary HOME.
using ArchetypeProfiles = TempHomeTest;
using RandomSoundGenerator = TempHomeTest;
using EvolveGenerator = TempHomeTest;

// Inclusive at both ends, so a draw equal to a range's min or max passes; the float overload below
// applies the same rule to bounds the test spells out.
bool within (float value, DrawRange range)
{
    return value >= range.min && value <= range.max;
}

bool within (float value, float lowest, float highest)
{
    return value >= lowest && value <= highest;
}

// Linear search by exact name that returns the first matching profile, or nullptr when the name
// belongs to no archetype, which the callers turn into a failed assertion.
const ArchetypeProfile* archetypeNamed (const juce::String& name)
{
    for (const auto& profile : getArchetypeProfiles())
        if (name == profile.name)
            return &profile;
    return nullptr;
}

// Every parameter's normalised value: what a generator must leave alone.
std::vector<float> normalisedValues (QuorindHalvoAudioProcessor& processor)
{
    // Values are collected in getParameters order, so comparing two of these vectors compares each
    // parameter with itself.
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

// The derived columns of the table follow from the archetype as stated for each of them.
TEST_F (ArchetypeProfiles, DerivedValuesFollowTheArchetype)
{
    // Distinct category names across all profiles; their count and the pairs that share a category
    // are checked after the loop.
    std::set<juce::String> categories;

    for (const auto& p : getArchetypeProfiles())
    {
        SCOPED_TRACE (p.name);
        const int body = p.morphMode;
        // glassy and heavy group the body types whose derived columns share values, e.g. metal and
        // darkBody both get a filterDrive range of 0.2 to 0.58.
        const bool glassy = body == BodyType::glass || body == BodyType::crystal;
        const bool heavy = body == BodyType::metal || body == BodyType::darkBody;
        categories.insert (p.category);

        // The chained conditionals map body to reverb type: hollow gives 1, crystal 5, darkBody 2
        // and every other body 3.
        EXPECT_EQ (p.reverbType, body == BodyType::hollow ? 1 : body == BodyType::crystal ? 5 : body == BodyType::darkBody ? 2 : 3);
        EXPECT_EQ (p.auraCharacter, glassy ? 2 : body == BodyType::darkBody ? 3 : 0);
        // A profile without delay must have delay type 0; with delay, lively profiles get 3 and
        // the rest 1.
        EXPECT_EQ (p.delayType, ! p.delay ? 0 : p.isLively() ? 3 : 1);
        EXPECT_FLOAT_EQ (p.filterDrive.min, heavy ? 0.2f : 0.08f);
        EXPECT_FLOAT_EQ (p.filterDrive.max, heavy ? 0.58f : 0.46f);
        EXPECT_FLOAT_EQ (p.filterKeyTrack.min, p.stringStep == 6 ? 0.22f : 0.1f);
        EXPECT_FLOAT_EQ (p.whiteNoiseMix.max, p.exciterStep == 5 ? 0.018f : 0.01f);
        EXPECT_FLOAT_EQ (p.pinkNoiseMix.max, (body == BodyType::wood || body == BodyType::hollow) ? 0.052f : 0.03f);
        EXPECT_FLOAT_EQ (p.delayTime.max, p.isLively() ? 0.66f : 0.48f);
        EXPECT_FLOAT_EQ (p.chorusRate.max, p.isLively() ? 0.38f : 0.24f);
        EXPECT_EQ (p.ensembleAmount.max > 0.0f, p.ensemble);
        // Only the profile named Hollow Motion may start its oscMix range below 0.4; the equality
        // fails both when another profile does and when that one does not.
        EXPECT_EQ (p.oscMix.min < 0.4f, juce::String (p.name) == "Hollow Motion");

        // Strictly less-than: every listed range must leave room to draw, so a range collapsed to
        // a single value fails.
        for (const auto* range : { &p.attack, &p.decay, &p.sustain, &p.release, &p.cutoff, &p.resonance, &p.motion,
                                   &p.width, &p.space, &p.air, &p.warmth, &p.depth, &p.lfo1Depth, &p.slowDriftAmount,
                                   &p.toneCutoff, &p.reverbMix, &p.reverbDamp, &p.auraAmount, &p.airTextureAmount })
            EXPECT_LT (range->min, range->max);
    }

    // Six categories across the table, with profiles 1 and 6 and profiles 2 and 7 sharing theirs,
    // so some categories hold more than one archetype.
    EXPECT_EQ (categories.size(), 6u);
    EXPECT_STREQ (getArchetypeProfiles()[1].category, getArchetypeProfiles()[6].category);
    EXPECT_STREQ (getArchetypeProfiles()[2].category, getArchetypeProfiles()[7].category);
}

// INSPIRE before its name and finalisation, over many seeds: every archetype turns up
// and every value the later steps leave alone lies where the archetype puts it.
TEST_F (RandomSoundGenerator, ValuesStayInsideTheirArchetypeOverManySeeds)
{
    std::map<juce::String, int> archetypeCounts;
    int coarseChanged = 0;
    const int runs = 3000;
    const PresetData defaults;

    for (int seed = 1; seed <= runs; ++seed)
    {
        // Seeds are spread as seed * 7919 - 1000000: seed 1 gives -992081 and seed 127 gives the
        // first positive value, 5713, so both signs are exercised; the same expression is checked
        // back against s.seed.
        const auto s = composeRandomQuorindSound (seed * 7919LL - 1000000);
        const auto* p = archetypeNamed (s.name);
        // ASSERT ends the test at an unknown name, because every check below dereferences p.
        ASSERT_NE (p, nullptr) << s.name.toStdString();
        SCOPED_TRACE (s.name + " seed " + juce::String (seed));
        ++archetypeCounts[s.name];

        EXPECT_EQ (s.seed, seed * 7919LL - 1000000);
        EXPECT_STREQ (s.category.toRawUTF8(), p->category);
        EXPECT_EQ (s.morphMode, p->morphMode);
        // Exact equality: aether and drift must be the profile's steps divided by 6 with no
        // further draw, e.g. an exciterStep of 3 gives 0.5.
        EXPECT_EQ (s.aether, (float) p->exciterStep / 6.0f);
        EXPECT_EQ (s.drift, (float) p->stringStep / 6.0f);
        EXPECT_EQ (s.waveType, p->waveType);
        EXPECT_EQ (s.osc2WaveType, p->osc2WaveType);

        static const std::set<int> intervals { -12, -7, 0, 7, 12, 19 };
        // osc2Coarse either keeps the profile's value or is one of the listed intervals; how often
        // it changes is measured after the loop.
        EXPECT_TRUE (s.osc2Coarse == p->osc2Coarse || intervals.count (s.osc2Coarse) == 1);
        coarseChanged += s.osc2Coarse != p->osc2Coarse ? 1 : 0;

        EXPECT_TRUE (within (s.attack, p->attack));
        EXPECT_TRUE (within (s.decay, p->decay));
        EXPECT_TRUE (within (s.sustain, p->sustain));
        EXPECT_TRUE (within (s.release, p->release));
        EXPECT_TRUE (within (s.cutoff, p->cutoff));
        EXPECT_TRUE (within (s.resonance, p->resonance));
        EXPECT_TRUE (within (s.width, p->width));
        EXPECT_TRUE (within (s.space, p->space));
        EXPECT_TRUE (within (s.lfo1Depth, p->lfo1Depth));
        EXPECT_TRUE (within (s.slowDriftAmount, p->slowDriftAmount));
        EXPECT_TRUE (within (s.sparkleColor, p->air) && within (s.airTextureColor, p->air));
        EXPECT_TRUE (within (s.glowWarmth, p->warmth) && within (s.glowBloom, p->space));
        // tone is the toneCutoff range mapped linearly from 800..6200 Hz onto 0.14..0.95, so a
        // cutoff of 800 gives 0.14 and 6200 gives 0.95; the 1e-6 slack absorbs float rounding at
        // the ends.
        EXPECT_TRUE (within (s.tone, 0.14f + 0.81f * (p->toneCutoff.min - 800.0f) / 5400.0f - 1.0e-6f,
                             0.14f + 0.81f * (p->toneCutoff.max - 800.0f) / 5400.0f + 1.0e-6f));

        EXPECT_TRUE (within (s.env2Attack, 0.001f, 2.0f) && within (s.env3Attack, 0.001f, 3.5f));
        EXPECT_TRUE (within (s.env2Decay, 0.03f, 4.0f) && within (s.env3Decay, 0.05f, 5.0f));
        EXPECT_TRUE (within (s.env2Release, 0.05f, 2.4f) && within (s.env3Release, 0.08f, 3.0f));
        // The second and third envelopes sustain above the amp envelope, capped at 1: with a
        // sustain of 0.8, env2Sustain must lie in 0.88..1.0 and env3Sustain in 0.92..1.0.
        EXPECT_TRUE (within (s.env2Sustain, juce::jmin (1.0f, s.sustain + 0.08f), juce::jmin (1.0f, s.sustain + 0.34f)));
        EXPECT_TRUE (within (s.env3Sustain, juce::jmin (1.0f, s.sustain + 0.12f), juce::jmin (1.0f, s.sustain + 0.42f)));
        EXPECT_TRUE (within (s.filterEnvAmount, 0.08f, 0.5f));
        EXPECT_TRUE (within (s.filterDrive, p->filterDrive) && within (s.filterKeyTrack, p->filterKeyTrack));

        const bool heavy = s.morphMode == BodyType::metal || s.morphMode == BodyType::darkBody;
        // Heavy bodies use exactly two unison voices; all other bodies use three or four.
        EXPECT_TRUE (heavy ? s.unisonVoices == 2 : (s.unisonVoices == 3 || s.unisonVoices == 4));
        EXPECT_TRUE (within (s.oscMix, p->oscMix) && within (s.noiseFilterCutoff, p->noiseFilterCutoff));
        EXPECT_TRUE (within (s.whiteNoiseMix, p->whiteNoiseMix) && within (s.pinkNoiseMix, p->pinkNoiseMix));
        EXPECT_TRUE (within (s.gain, 0.86f, 1.12f) && within (s.noiseColor, 0.28f, 0.76f));
        EXPECT_TRUE (s.chorus && s.reverb && s.unisonRandomPhaseEnabled);
        EXPECT_EQ (s.ensemble, p->ensemble);
        EXPECT_EQ (s.dimension, p->dimension);
        // ensembleAmount is drawn only when the profile enables ensemble, and must be exactly zero
        // otherwise.
        EXPECT_TRUE (p->ensemble ? within (s.ensembleAmount, p->ensembleAmount) : s.ensembleAmount == 0.0f);
        EXPECT_EQ (s.delayType, p->delayType);
        EXPECT_EQ (s.reverbType, p->reverbType);
        EXPECT_EQ (s.auraCharacter, p->auraCharacter);
        EXPECT_TRUE (within (s.delayTime, p->delayTime) && within (s.reverbDamp, p->reverbDamp));
        EXPECT_TRUE (within (s.reverbMix, p->reverbMix) && within (s.auraAmount, p->auraAmount));
        EXPECT_TRUE (within (s.airTextureAmount, p->airTextureAmount));

        // These fields are pinned to zero by the archetype step whatever the profile holds.
        EXPECT_TRUE (s.filterMode == 0 && s.filterModel == 0 && s.filterSlope == 0);
        EXPECT_TRUE (s.velocityToAmp == 0.0f && s.velocityToFilter == 0.0f && s.glideTime == 0.0f);
        EXPECT_TRUE (s.lfo1Target == 0 && s.lfo2Target == 0);

        // The archetype step leaves routes, LFO shapes, engines and filter stages alone.
        const auto untouched = differingSoundFields (s, defaults);
        // untouched holds the identifiers that differ from a default record; none may belong to
        // the listed families, so each of those must still hold its default.
        for (const auto& id : untouched)
            EXPECT_FALSE (id.startsWith ("matrix") || id.endsWith ("Shape") || id.startsWith ("engine")
                          || id.startsWith ("filter1") || id.startsWith ("filter2") || id.startsWith ("filter3")
                          || id == "lfo2Enabled" || id == "osc1Coarse")
                << id;
    }

    // Every archetype must be drawn at least once in 3000 runs; the coarse-interval rate below is
    // expected near 0.15 with 0.03 slack, i.e. between 0.12 and 0.18.
    EXPECT_EQ (archetypeCounts.size(), (size_t) numArchetypes);
    // An interval is drawn for 18 percent of the sounds, and differs from the record's in 5 of 6.
    EXPECT_NEAR ((double) coarseChanged / runs, 0.18 * 5.0 / 6.0, 0.03);
}

TEST_F (InspireEvolveTest, InspireAndEvolveShareOneCounterAndApplyNothing)
{
    auto& p = *processor;
    const auto parametersBefore = normalisedValues (p);
    // Bundles the current identity with the pending seed and the apply flag, so a generator that
    // applied its sound or queued a hand-over would change the tuple.
    const auto identityAndHandOver = [&p]
    {
        const auto identity = p.currentPresetIdentity();
        return std::make_tuple (identity.index, identity.isFactory, identity.name, identity.category,
                                p.pendingPresetSeed.load(), p.presetApplyPending.load());
    };
    const auto identityBefore = identityAndHandOver();
    // Captured before generating, so the evolved sound's seed can be compared with the current
    // preset's.
    const auto captured = p.captureCurrentPresetData();

    // Both generators draw their name suffixes 1, 2 and 3 from one shared counter, which reads 4
    // afterwards.
    const auto first = p.createRandomQuorindPreset();
    const auto evolved = p.evolveCurrentQuorindPreset();
    const auto third = p.createRandomQuorindPreset();

    // upToLastOccurrenceOf strips the trailing counter, e.g. Name 1 becomes Name, and what remains
    // must be an archetype's name.
    ASSERT_NE (archetypeNamed (first.name.upToLastOccurrenceOf (" ", false, false)), nullptr) << first.name;
    EXPECT_TRUE (first.name.endsWith (" 1"));
    EXPECT_EQ (evolved.name, "Evolved Halvo 2");
    EXPECT_EQ (evolved.category, "All Sounds");
    // EVOLVE keeps the seed of the sound it started from instead of drawing a new one.
    EXPECT_EQ (evolved.seed, captured.seed);
    EXPECT_TRUE (third.name.endsWith (" 3"));
    EXPECT_EQ (libraryFieldsOf (p).generatedPresetCounter, 4);
    EXPECT_NE (first.seed, third.seed);

    // Nothing generated reaches the parameters or the preset identity; the generators only return
    // records.
    EXPECT_EQ (normalisedValues (p), parametersBefore);
    EXPECT_EQ (identityAndHandOver(), identityBefore);
}

// Whatever the generators draw, the finished sound has passed the musical-safety step.
TEST_F (InspireEvolveTest, FinishedSoundsAreMusicallySafe)
{
    for (int run = 0; run < 200; ++run)
    {
        // Alternates 100 INSPIRE and 100 EVOLVE calls; since neither call applies its result, each
        // EVOLVE starts from the same current sound.
        const auto sound = run % 2 == 0 ? processor->createRandomQuorindPreset() : processor->evolveCurrentQuorindPreset();
        SCOPED_TRACE (sound.name);

        // Whatever was drawn, delay, sparkle glow, PWM, filter bypass, infinite and breathe end up
        // off and soft clip ends up on.
        EXPECT_FALSE (sound.delayEnabled);
        EXPECT_EQ (sound.delayMix, 0.0f);
        EXPECT_FALSE (sound.sparkleGlowEnabled);
        EXPECT_FALSE (sound.pwmEnabled || sound.filterBypass || sound.infinite || sound.breathe);
        EXPECT_TRUE (sound.softClipEnabled);
        EXPECT_TRUE (within (sound.gain, 0.72f, 1.2f));
        EXPECT_TRUE (within ((float) sound.morphMode, 0.0f, 6.0f));

        // Every float field of the record is read through the field table, so a NaN or infinity in
        // any field stops the test, including fields no check above names.
        for (const auto& field : getSoundFieldTable())
            if (field.kind == SoundFieldKind::Float)
            {
                ASSERT_TRUE (std::isfinite (field.floatIn (sound))) << field.identifier;
            }
    }
}

// EVOLVE between capture and finalisation, from ordinary and from extreme sounds.
TEST_F (EvolveGenerator, NudgesStayInsideTheirBoundsAndOccasionalChangesStayLegal)
{
    // A start outside the nudge bounds in several fields, e.g. cutoff 100 is below 700 and attack
    // 3 is above 0.12, so passing the bounds below shows values are pulled in rather than nudged
    // slightly.
    PresetData extreme;
    extreme.cutoff = 100.0f;
    extreme.gain = 1.2f;
    extreme.ensemble = true;
    extreme.ensembleAmount = 0.0f;
    extreme.unisonVoices = 2;
    extreme.attack = 3.0f;
    extreme.halvoBodyWood = 1.6f;

    const PresetData starts[] { PresetData(), extreme };
    // unisonRaised is divided by runs / 2, i.e. 1500, the extreme start's run count, and the
    // expected rate of 0.26 ± 0.04 accepts 0.22 to 0.30.
    int unisonRaised = 0, runs = 0;

    for (const auto& start : starts)
    {
        for (int seed = 1; seed <= 1500; ++seed, ++runs)
        {
            auto s = start;
            // A fresh generator per seed makes each run replayable from the traced seed alone.
            juce::Random random (seed);
            mutateQuorindSound (s, random);
            SCOPED_TRACE ("seed " + juce::String (seed));

            EXPECT_TRUE (within (s.cutoff, 700.0f, 7200.0f));
            EXPECT_TRUE (within (s.gain, 0.82f, 1.0f));
            EXPECT_TRUE (within (s.attack, 0.001f, 0.12f));
            EXPECT_TRUE (within (s.tone, 0.18f, 0.9f) && within (s.width, 0.42f, 0.98f) && within (s.space, 0.42f, 0.98f));
            EXPECT_TRUE (within (s.osc1Fine, -0.55f, 0.55f) && within (s.osc2Fine, -0.8f, 0.8f));
            EXPECT_TRUE (within (s.release, 0.12f, 1.8f) && within (s.env3Release, 0.2f, 8.0f));
            EXPECT_TRUE (within (s.rnd3Rate, 0.005f, 0.24f) && within (s.rnd2Bias, 0.25f, 0.75f));
            EXPECT_TRUE (within (s.slowDriftAmount, 0.0f, 0.12f) && within (s.lfo1Depth, 0.02f, 0.16f));
            EXPECT_TRUE (within (s.airTextureAmount, 0.02f, 0.66f) && within (s.auraAmount, 0.06f, 0.72f));

            EXPECT_TRUE (within ((float) s.delayType, 0, 5) && within ((float) s.reverbType, 0, 5));
            EXPECT_TRUE (within ((float) s.waveType, 0, 4) && within ((float) s.osc2WaveType, 0, 4));
            EXPECT_TRUE (within ((float) s.lfo1Shape, 0, 3) && within ((float) s.lfo3Shape, 0, 3));
            EXPECT_TRUE (within ((float) s.engine2Mode, 0, 4) && within ((float) s.filter3Mode, 0, 3));
            EXPECT_TRUE (within ((float) s.auraCharacter, 0, 3));
            // The body type moves by at most one step from the start.
            EXPECT_LE (std::abs (s.morphMode - start.morphMode), 1);
            static const std::set<int> intervals { -24, -12, -7, 0, 7, 12 };
            // EVOLVE's interval set differs from INSPIRE's: it reaches -24 but not 19.
            EXPECT_TRUE (s.osc2Coarse == start.osc2Coarse || intervals.count (s.osc2Coarse) == 1);
            EXPECT_TRUE (s.unisonVoices == start.unisonVoices || s.unisonVoices == 4);
            unisonRaised += s.unisonVoices != start.unisonVoices ? 1 : 0;

            EXPECT_TRUE (s.chorus && s.reverb && ! s.infinite);
            // With ensemble on, the minimum depends on the start: 0.3 when the start had no
            // ensemble or an amount below 0.2, else 0.2. The extreme start (on, amount 0)
            // therefore needs 0.3, and the next check narrows that to 0.32..0.52.
            if (s.ensemble)
                EXPECT_GE (s.ensembleAmount, start.ensembleAmount < 0.2f || ! start.ensemble ? 0.3f : 0.2f);
            else
                EXPECT_EQ (s.ensembleAmount, 0.0f);
            if (s.ensemble && start.ensembleAmount == 0.0f)
            {
                EXPECT_TRUE (within (s.ensembleAmount, 0.32f, 0.52f));
            }

            // Macro amounts stay within 0..1, even from the extreme start's halvoBodyWood of 1.6.
            for (auto value : { s.air, s.warmth, s.motion, s.depth, s.chorusAmount, s.reverbAmount, s.halvoBodyWood })
                EXPECT_TRUE (within (value, 0.0f, 1.0f));
        }
    }

    // Four voices are chosen for 26 percent of the sounds (only the extreme start has two).
    EXPECT_NEAR ((double) unisonRaised / (runs / 2), 0.26, 0.04);
}
