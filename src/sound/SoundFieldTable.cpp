/*
 * Describes each sound field of PresetData once, as a row holding its identifier, its kind, a
 * lambda that returns the member's address within a given record, its capture source and the
 * limits that apply to it. It also fixes the order in which preset files list their attributes.
 * The field table and the attribute list are both function-local statics built on first use. The
 * attribute list is built through findSoundField, so its first use builds the field table before
 * it. Rows are tuned with chained builder calls that each return a changed copy, so a row's flags
 * read left to right.
 */
#include "sound/SoundFieldTable.h"

#include <cstring>

// Copies a single field's value from one record to the other through this row's accessor, picking
// the typed view by kind. Every other member of the destination is left as it was.
void SoundField::copy (const PresetData& from, PresetData& to) const noexcept
{
    // There is no default branch, so a kind outside these three cases copies nothing.
    switch (kind)
    {
        // Floats are assigned whole, so the value arrives bit for bit with no rounding.
        case SoundFieldKind::Float:  floatIn (to) = floatIn (from); break;
        case SoundFieldKind::Int:    intIn (to) = intIn (from); break;
        case SoundFieldKind::Switch: switchIn (to) = switchIn (from); break;
    }
}

// Switches on only the capture limit, at lo..hi; the read and send limits keep whatever the row
// already had. The limits are floats even on Int rows, so filterMode's capture limit, for example,
// is 0.0 to 2.0.
SoundField SoundField::capturedWithin (float lo, float hi) const
{
    // The builders work on a copy, so the row they are called on is never changed.
    auto row = *this;
    row.captureLimit = { true, lo, hi };
    return row;
}

// Builds on capturedWithin, so the read limit always equals the capture limit, including its
// enabled flag. The matrix rows use it: matrix1Amount, for example, ends with capture and read
// limits of -1..1 and its send limit untouched.
SoundField SoundField::readWithin (float lo, float hi) const
{
    auto row = capturedWithin (lo, hi);
    // The assignment comes after capturedWithin has filled captureLimit, so both limits share the
    // same lo..hi.
    row.readLimit = row.captureLimit;
    return row;
}

// Stacks on readWithin, so a single call sets the capture, read and send limits all to the same
// lo..hi. Only morphMode uses it, with 0..6.
SoundField SoundField::keptWithin (float lo, float hi) const
{
    auto row = readWithin (lo, hi);
    row.sendLimit = row.captureLimit;
    return row;
}

// Includes notReadBack, so a held-off row is also never read from a file. Only infinite and
// breathe use it.
SoundField SoundField::heldOff() const
{
    auto row = notReadBack();
    // The two flags are independent, so the order in which they are set has no effect.
    row.alwaysOff = true;
    return row;
}

// Clears readFromFile on a copy and keeps every other flag, so it can end any chain of builder
// calls.
SoundField SoundField::notReadBack() const
{
    auto row = *this;
    row.readFromFile = false;
    return row;
}

namespace
{
// Each row's accessor is a captureless lambda that takes a record and returns the address of the
// named member. That way one row serves any record, and an array element such as matrixSource[0]
// works like a plain member. The macros are undefined right after the table, so nothing further
// down can use them.
#define SOUND_FIELD(identifier, fieldKind, member, source) \
    SoundField { identifier, SoundFieldKind::fieldKind, [] (PresetData& p) -> void* { return &p.member; }, CaptureSource::source }
// PARAMETER and CONSTANT differ only in the CaptureSource they store in the row.
#define PARAMETER(identifier, fieldKind, member) SOUND_FIELD (identifier, fieldKind, member, Parameter)
#define CONSTANT(identifier, fieldKind, member)  SOUND_FIELD (identifier, fieldKind, member, Constant)

// Built on first use so that no other static initialiser can see it half-made.
const std::array<SoundField, numSoundFields>& buildSoundFieldTable()
{
    // The array is sized numSoundFields, so a row beyond that count fails to compile. A row's
    // position sets the order findSoundField searches in and the order getSoundFieldTable lists,
    // but it has no bearing on preset file order, which presetFileOrder sets. C++ runs this
    // initialiser once, even when several first uses race.
    static const std::array<SoundField, numSoundFields> table {{
        PARAMETER ("aether", Float, aether),
        PARAMETER ("drift", Float, drift),
        PARAMETER ("tone", Float, tone),
        PARAMETER ("motion", Float, motion),
        PARAMETER ("depth", Float, depth),
        PARAMETER ("width", Float, width),
        PARAMETER ("space", Float, space),
        PARAMETER ("air", Float, air),
        PARAMETER ("warmth", Float, warmth),
        PARAMETER ("morphMode", Int, morphMode).keptWithin (0, 6),
        PARAMETER ("chorusAmount", Float, chorusAmount),
        PARAMETER ("ensembleAmount", Float, ensembleAmount),
        PARAMETER ("ensembleRate", Float, ensembleRate),
        PARAMETER ("ensembleDepth", Float, ensembleDepth),
        PARAMETER ("ensembleSpread", Float, ensembleSpread),
        PARAMETER ("ensembleMix", Float, ensembleMix),
        PARAMETER ("dimensionAmount", Float, dimensionAmount),
        PARAMETER ("dimensionRate", Float, dimensionRate),
        PARAMETER ("dimensionDepth", Float, dimensionDepth),
        PARAMETER ("dimensionSpread", Float, dimensionSpread),
        PARAMETER ("dimensionTone", Float, dimensionTone),
        PARAMETER ("dimensionMix", Float, dimensionMix),
        PARAMETER ("reverbAmount", Float, reverbAmount),
        PARAMETER ("sparkleAmount", Float, sparkleAmount),
        PARAMETER ("glowAmount", Float, glowAmount),
        PARAMETER ("sparkleColor", Float, sparkleColor),
        PARAMETER ("sparkleMotion", Float, sparkleMotion),
        PARAMETER ("sparkleMix", Float, sparkleMix),
        PARAMETER ("glowWarmth", Float, glowWarmth),
        PARAMETER ("glowBloom", Float, glowBloom),
        PARAMETER ("glowMix", Float, glowMix),
        PARAMETER ("waveType", Int, waveType),
        PARAMETER ("osc2WaveType", Int, osc2WaveType),
        PARAMETER ("osc1Coarse", Int, osc1Coarse),
        PARAMETER ("osc2Coarse", Int, osc2Coarse),
        PARAMETER ("pulseWidth", Float, pulseWidth),
        PARAMETER ("pwmEnabled", Switch, pwmEnabled),
        PARAMETER ("osc1Fine", Float, osc1Fine),
        PARAMETER ("osc2Fine", Float, osc2Fine),
        PARAMETER ("oscMix", Float, oscMix),
        PARAMETER ("gain", Float, gain),
        PARAMETER ("whiteNoiseMix", Float, whiteNoiseMix),
        PARAMETER ("pinkNoiseMix", Float, pinkNoiseMix),
        PARAMETER ("noiseColor", Float, noiseColor),
        PARAMETER ("noiseFilterCutoff", Float, noiseFilterCutoff),
        PARAMETER ("unisonVoices", Int, unisonVoices),
        PARAMETER ("unisonSpread", Float, unisonSpread),
        PARAMETER ("unisonPhaseWidth", Float, unisonPhaseWidth),
        PARAMETER ("unisonRandomPhaseEnabled", Switch, unisonRandomPhaseEnabled),
        PARAMETER ("glideTime", Float, glideTime),
        PARAMETER ("attack", Float, attack),
        PARAMETER ("decay", Float, decay),
        PARAMETER ("sustain", Float, sustain),
        PARAMETER ("release", Float, release),
        PARAMETER ("velocityToAmp", Float, velocityToAmp),
        PARAMETER ("velocityToFilter", Float, velocityToFilter),
        PARAMETER ("cutoff", Float, cutoff),
        PARAMETER ("resonance", Float, resonance),
        PARAMETER ("filterEnvAmount", Float, filterEnvAmount),
        PARAMETER ("filterDrive", Float, filterDrive),
        PARAMETER ("filterKeyTrack", Float, filterKeyTrack),
        PARAMETER ("filterMode", Int, filterMode).capturedWithin (0, 2),
        PARAMETER ("filterModel", Int, filterModel).capturedWithin (0, 1),
        PARAMETER ("filterSlope", Int, filterSlope).capturedWithin (0, 1),
        PARAMETER ("delayType", Int, delayType).capturedWithin (0, 5),
        PARAMETER ("delayTime", Float, delayTime),
        PARAMETER ("delayFeedback", Float, delayFeedback),
        PARAMETER ("delayMix", Float, delayMix),
        PARAMETER ("chorusRate", Float, chorusRate),
        PARAMETER ("chorusDepth", Float, chorusDepth),
        PARAMETER ("chorusMix", Float, chorusMix),
        PARAMETER ("reverbType", Int, reverbType).capturedWithin (0, 5),
        PARAMETER ("reverbSize", Float, reverbSize),
        PARAMETER ("reverbDamp", Float, reverbDamp),
        PARAMETER ("reverbMix", Float, reverbMix),
        PARAMETER ("lfo1Rate", Float, lfo1Rate),
        PARAMETER ("lfo1Depth", Float, lfo1Depth),
        PARAMETER ("lfo1Phase", Float, lfo1Phase),
        PARAMETER ("lfo1Smooth", Float, lfo1Smooth),
        PARAMETER ("lfo1Bend", Float, lfo1Bend),
        PARAMETER ("lfo1Bias", Float, lfo1Bias),
        PARAMETER ("lfo1Shape", Int, lfo1Shape),
        CONSTANT ("lfo1Target", Int, lfo1Target).notReadBack(),
        PARAMETER ("lfo2Enabled", Switch, lfo2Enabled),
        PARAMETER ("lfo2Rate", Float, lfo2Rate),
        PARAMETER ("lfo2Depth", Float, lfo2Depth),
        PARAMETER ("lfo2Phase", Float, lfo2Phase),
        PARAMETER ("lfo2Smooth", Float, lfo2Smooth),
        PARAMETER ("lfo2Bend", Float, lfo2Bend),
        PARAMETER ("lfo2Bias", Float, lfo2Bias),
        PARAMETER ("lfo2Shape", Int, lfo2Shape),
        CONSTANT ("lfo2Target", Int, lfo2Target).notReadBack(),
        PARAMETER ("matrix1Source", Int, matrixSource[0]).readWithin (0, 27),
        PARAMETER ("matrix1Target", Int, matrixTarget[0]).readWithin (0, 126),
        PARAMETER ("matrix1Amount", Float, matrixAmount[0]).readWithin (-1, 1),
        PARAMETER ("matrix2Source", Int, matrixSource[1]).readWithin (0, 27),
        PARAMETER ("matrix2Target", Int, matrixTarget[1]).readWithin (0, 126),
        PARAMETER ("matrix2Amount", Float, matrixAmount[1]).readWithin (-1, 1),
        PARAMETER ("matrix3Source", Int, matrixSource[2]).readWithin (0, 27),
        PARAMETER ("matrix3Target", Int, matrixTarget[2]).readWithin (0, 126),
        PARAMETER ("matrix3Amount", Float, matrixAmount[2]).readWithin (-1, 1),
        PARAMETER ("matrix4Source", Int, matrixSource[3]).readWithin (0, 27),
        PARAMETER ("matrix4Target", Int, matrixTarget[3]).readWithin (0, 126),
        PARAMETER ("matrix4Amount", Float, matrixAmount[3]).readWithin (-1, 1),
        PARAMETER ("matrix5Source", Int, matrixSource[4]).readWithin (0, 27),
        PARAMETER ("matrix5Target", Int, matrixTarget[4]).readWithin (0, 126),
        PARAMETER ("matrix5Amount", Float, matrixAmount[4]).readWithin (-1, 1),
        PARAMETER ("matrix6Source", Int, matrixSource[5]).readWithin (0, 27),
        PARAMETER ("matrix6Target", Int, matrixTarget[5]).readWithin (0, 126),
        PARAMETER ("matrix6Amount", Float, matrixAmount[5]).readWithin (-1, 1),
        PARAMETER ("matrix7Source", Int, matrixSource[6]).readWithin (0, 27),
        PARAMETER ("matrix7Target", Int, matrixTarget[6]).readWithin (0, 126),
        PARAMETER ("matrix7Amount", Float, matrixAmount[6]).readWithin (-1, 1),
        PARAMETER ("matrix8Source", Int, matrixSource[7]).readWithin (0, 27),
        PARAMETER ("matrix8Target", Int, matrixTarget[7]).readWithin (0, 126),
        PARAMETER ("matrix8Amount", Float, matrixAmount[7]).readWithin (-1, 1),
        PARAMETER ("matrix9Source", Int, matrixSource[8]).readWithin (0, 27),
        PARAMETER ("matrix9Target", Int, matrixTarget[8]).readWithin (0, 126),
        PARAMETER ("matrix9Amount", Float, matrixAmount[8]).readWithin (-1, 1),
        PARAMETER ("matrix10Source", Int, matrixSource[9]).readWithin (0, 27),
        PARAMETER ("matrix10Target", Int, matrixTarget[9]).readWithin (0, 126),
        PARAMETER ("matrix10Amount", Float, matrixAmount[9]).readWithin (-1, 1),
        PARAMETER ("matrix11Source", Int, matrixSource[10]).readWithin (0, 27),
        PARAMETER ("matrix11Target", Int, matrixTarget[10]).readWithin (0, 126),
        PARAMETER ("matrix11Amount", Float, matrixAmount[10]).readWithin (-1, 1),
        PARAMETER ("matrix12Source", Int, matrixSource[11]).readWithin (0, 27),
        PARAMETER ("matrix12Target", Int, matrixTarget[11]).readWithin (0, 126),
        PARAMETER ("matrix12Amount", Float, matrixAmount[11]).readWithin (-1, 1),
        PARAMETER ("lfo3Rate", Float, lfo3Rate),
        PARAMETER ("lfo3Depth", Float, lfo3Depth),
        PARAMETER ("lfo3Phase", Float, lfo3Phase),
        PARAMETER ("lfo3Smooth", Float, lfo3Smooth),
        PARAMETER ("lfo3Bend", Float, lfo3Bend),
        PARAMETER ("lfo3Bias", Float, lfo3Bias),
        PARAMETER ("lfo3Shape", Int, lfo3Shape),
        PARAMETER ("env2Attack", Float, env2Attack),
        PARAMETER ("env2Decay", Float, env2Decay),
        PARAMETER ("env2Sustain", Float, env2Sustain),
        PARAMETER ("env2Release", Float, env2Release),
        PARAMETER ("env3Attack", Float, env3Attack),
        PARAMETER ("env3Decay", Float, env3Decay),
        PARAMETER ("env3Sustain", Float, env3Sustain),
        PARAMETER ("env3Release", Float, env3Release),
        PARAMETER ("env2Amount", Float, env2Amount),
        PARAMETER ("env2Rate", Float, env2Rate),
        PARAMETER ("env3Amount", Float, env3Amount),
        PARAMETER ("env3Rate", Float, env3Rate),
        PARAMETER ("auraCharacter", Int, auraCharacter).capturedWithin (0, 3),
        PARAMETER ("auraAmount", Float, auraAmount),
        PARAMETER ("auraMorph", Float, auraMorph),
        PARAMETER ("auraRate", Float, auraRate),
        PARAMETER ("harmonicGlowAmount", Float, harmonicGlowAmount),
        PARAMETER ("harmonicTilt", Float, harmonicTilt),
        PARAMETER ("airTextureAmount", Float, airTextureAmount),
        PARAMETER ("airTextureColor", Float, airTextureColor),
        PARAMETER ("internalMotion1", Float, internalMotion1),
        PARAMETER ("internalMotion2", Float, internalMotion2),
        PARAMETER ("internalMotion3", Float, internalMotion3),
        PARAMETER ("slowDriftAmount", Float, slowDriftAmount),
        PARAMETER ("voiceVariation", Float, voiceVariation),
        PARAMETER ("halvoExciterContact", Float, halvoExciterContact),
        PARAMETER ("halvoExciterHardness", Float, halvoExciterHardness),
        PARAMETER ("halvoExciterClick", Float, halvoExciterClick),
        PARAMETER ("halvoExciterFriction", Float, halvoExciterFriction),
        PARAMETER ("halvoExciterTone", Float, halvoExciterTone),
        PARAMETER ("halvoExciterBlur", Float, halvoExciterBlur),
        PARAMETER ("halvoExciterThump", Float, halvoExciterThump),
        PARAMETER ("halvoExciterBodySend", Float, halvoExciterBodySend),
        PARAMETER ("halvoExciterMaterialVariant", Float, halvoExciterMaterialVariant),
        PARAMETER ("halvoExciterEnergy", Float, halvoExciterEnergy),
        PARAMETER ("halvoExciterVelocity", Float, halvoExciterVelocity),
        PARAMETER ("halvoExciterHumanize", Float, halvoExciterHumanize),
        PARAMETER ("halvoExciterMass", Float, halvoExciterMass),
        PARAMETER ("halvoExciterKnock", Float, halvoExciterKnock),
        PARAMETER ("halvoExciterScrape", Float, halvoExciterScrape),
        PARAMETER ("halvoExciterBow", Float, halvoExciterBow),
        PARAMETER ("halvoExciterPressure", Float, halvoExciterPressure),
        PARAMETER ("halvoExciterGrain", Float, halvoExciterGrain),
        PARAMETER ("halvoExciterBridge", Float, halvoExciterBridge),
        PARAMETER ("halvoExciterDamping", Float, halvoExciterDamping),
        PARAMETER ("halvoBodyModalQ", Float, halvoBodyModalQ),
        PARAMETER ("halvoBodyBloom", Float, halvoBodyBloom),
        PARAMETER ("halvoBodyCavity", Float, halvoBodyCavity),
        PARAMETER ("halvoBodyShimmer", Float, halvoBodyShimmer),
        PARAMETER ("halvoBodyWood", Float, halvoBodyWood),
        PARAMETER ("halvoBodyGlass", Float, halvoBodyGlass),
        PARAMETER ("halvoBodyMetal", Float, halvoBodyMetal),
        PARAMETER ("halvoBodyDark", Float, halvoBodyDark),
        PARAMETER ("halvoBodyVariant", Float, halvoBodyVariant),
        PARAMETER ("halvoBodySize", Float, halvoBodySize),
        PARAMETER ("halvoBodyThickness", Float, halvoBodyThickness),
        PARAMETER ("halvoBodyDensity", Float, halvoBodyDensity),
        PARAMETER ("halvoBodyResonance", Float, halvoBodyResonance),
        PARAMETER ("halvoBodyDecay", Float, halvoBodyDecay),
        PARAMETER ("halvoBodySpread", Float, halvoBodySpread),
        PARAMETER ("halvoBodyDamping", Float, halvoBodyDamping),
        PARAMETER ("halvoBodyKnock", Float, halvoBodyKnock),
        PARAMETER ("halvoBodyAir", Float, halvoBodyAir),
        PARAMETER ("halvoBodyWarp", Float, halvoBodyWarp),
        PARAMETER ("halvoBodyDrive", Float, halvoBodyDrive),
        PARAMETER ("halvoStringDamping", Float, halvoStringDamping),
        PARAMETER ("halvoStringStiffness", Float, halvoStringStiffness),
        PARAMETER ("halvoStringSympathetic", Float, halvoStringSympathetic),
        PARAMETER ("halvoStringBodySend", Float, halvoStringBodySend),
        PARAMETER ("halvoStringDual", Float, halvoStringDual),
        PARAMETER ("halvoStringHarmonic", Float, halvoStringHarmonic),
        PARAMETER ("halvoStringBow", Float, halvoStringBow),
        PARAMETER ("halvoStringOvertone", Float, halvoStringOvertone),
        PARAMETER ("engine1Mode", Int, engine1Mode),
        PARAMETER ("engine2Mode", Int, engine2Mode),
        PARAMETER ("engine3Mode", Int, engine3Mode),
        PARAMETER ("engine1Mix", Float, engine1Mix),
        PARAMETER ("engine2Mix", Float, engine2Mix),
        PARAMETER ("engine3Mix", Float, engine3Mix),
        PARAMETER ("rnd1Rate", Float, rnd1Rate),
        PARAMETER ("rnd2Rate", Float, rnd2Rate),
        PARAMETER ("rnd3Rate", Float, rnd3Rate),
        PARAMETER ("rnd1Depth", Float, rnd1Depth),
        PARAMETER ("rnd2Depth", Float, rnd2Depth),
        PARAMETER ("rnd3Depth", Float, rnd3Depth),
        PARAMETER ("rnd1Smooth", Float, rnd1Smooth),
        PARAMETER ("rnd2Smooth", Float, rnd2Smooth),
        PARAMETER ("rnd3Smooth", Float, rnd3Smooth),
        PARAMETER ("rnd1Bias", Float, rnd1Bias),
        PARAMETER ("rnd2Bias", Float, rnd2Bias),
        PARAMETER ("rnd3Bias", Float, rnd3Bias),
        PARAMETER ("filter1Mode", Int, filter1Mode),
        PARAMETER ("filter2Mode", Int, filter2Mode),
        PARAMETER ("filter3Mode", Int, filter3Mode),
        CONSTANT ("infinite", Switch, infinite).heldOff(),
        CONSTANT ("breathe", Switch, breathe).heldOff(),
        PARAMETER ("chorus", Switch, chorus),
        PARAMETER ("ensemble", Switch, ensemble),
        PARAMETER ("dimension", Switch, dimension),
        PARAMETER ("reverb", Switch, reverb),
        PARAMETER ("sparkleGlowEnabled", Switch, sparkleGlowEnabled),
        PARAMETER ("delayEnabled", Switch, delayEnabled),
        PARAMETER ("filterBypass", Switch, filterBypass),
        PARAMETER ("softClipEnabled", Switch, softClipEnabled),
    }};
    // Returns a reference to the static, so the rows, and the addresses findSoundField hands out,
    // stay valid for the rest of the program.
    return table;
}

#undef CONSTANT
#undef PARAMETER
#undef SOUND_FIELD

// Attribute names in the order a preset file lists them; the order follows neither the
// table nor the parameter registration, and files written before must stay byte-identical.
constexpr const char* presetFileOrder[numPresetFileAttributes] {
    "name", "category", "aether", "drift", "tone", "motion", "depth", "width", "space", "air",
    "warmth", "morphMode", "infinite", "breathe", "chorus", "ensemble", "dimension", "reverb",
    "sparkleGlowEnabled", "chorusAmount", "ensembleAmount", "ensembleRate", "ensembleDepth",
    "ensembleSpread", "ensembleMix", "dimensionAmount", "dimensionRate", "dimensionDepth",
    "dimensionSpread", "dimensionTone", "dimensionMix", "reverbAmount", "sparkleAmount",
    "glowAmount", "sparkleColor", "sparkleMotion", "sparkleMix", "glowWarmth", "glowBloom",
    "glowMix", "seed", "waveType", "osc2WaveType", "osc1Coarse", "osc2Coarse", "pulseWidth",
    "pwmEnabled", "osc1Fine", "osc2Fine", "oscMix", "gain", "softClipEnabled", "attack",
    "decay", "sustain", "release", "velocityToAmp", "velocityToFilter", "cutoff", "resonance",
    "filterEnvAmount", "filterDrive", "filterKeyTrack", "filterBypass", "filterMode",
    "filterModel", "filterSlope", "glideTime", "whiteNoiseMix", "pinkNoiseMix", "noiseColor",
    "noiseFilterCutoff", "unisonVoices", "unisonSpread", "unisonPhaseWidth",
    "unisonRandomPhaseEnabled", "chorusRate", "chorusDepth", "chorusMix", "delayEnabled",
    "delayType", "delayTime", "delayFeedback", "delayMix", "reverbType", "reverbSize",
    "reverbDamp", "reverbMix", "lfo1Rate", "lfo1Depth", "lfo1Phase", "lfo1Smooth", "lfo1Bend",
    "lfo1Bias", "lfo1Target", "lfo2Enabled", "lfo2Rate", "lfo2Depth", "lfo2Phase",
    "lfo2Smooth", "lfo2Bend", "lfo2Bias", "lfo2Target", "matrix1Source", "matrix1Target",
    "matrix1Amount", "matrix2Source", "matrix2Target", "matrix2Amount", "matrix3Source",
    "matrix3Target", "matrix3Amount", "matrix4Source", "matrix4Target", "matrix4Amount",
    "matrix5Source", "matrix5Target", "matrix5Amount", "matrix6Source", "matrix6Target",
    "matrix6Amount", "matrix7Source", "matrix7Target", "matrix7Amount", "matrix8Source",
    "matrix8Target", "matrix8Amount", "matrix9Source", "matrix9Target", "matrix9Amount",
    "matrix10Source", "matrix10Target", "matrix10Amount", "matrix11Source", "matrix11Target",
    "matrix11Amount", "matrix12Source", "matrix12Target", "matrix12Amount", "auraCharacter",
    "auraAmount", "auraMorph", "auraRate", "harmonicGlowAmount", "harmonicTilt",
    "airTextureAmount", "airTextureColor", "env2Amount", "env2Rate", "env3Amount", "env3Rate",
    "env2Attack", "env2Decay", "env2Sustain", "env2Release", "env3Attack", "env3Decay",
    "env3Sustain", "env3Release", "internalMotion1", "internalMotion2", "internalMotion3",
    "slowDriftAmount", "voiceVariation", "halvoExciterContact", "halvoExciterHardness",
    "halvoExciterClick", "halvoExciterFriction", "halvoExciterTone", "halvoExciterBlur",
    "halvoExciterThump", "halvoExciterBodySend", "halvoExciterMaterialVariant",
    "halvoExciterEnergy", "halvoExciterVelocity", "halvoExciterHumanize", "halvoExciterMass",
    "halvoExciterKnock", "halvoExciterScrape", "halvoExciterBow", "halvoExciterPressure",
    "halvoExciterGrain", "halvoExciterBridge", "halvoExciterDamping", "halvoBodyModalQ",
    "halvoBodyBloom", "halvoBodyCavity", "halvoBodyShimmer", "halvoBodyWood", "halvoBodyGlass",
    "halvoBodyMetal", "halvoBodyDark", "halvoBodyVariant", "halvoBodySize",
    "halvoBodyThickness", "halvoBodyDensity", "halvoBodyResonance", "halvoBodyDecay",
    "halvoBodySpread", "halvoBodyDamping", "halvoBodyKnock", "halvoBodyAir", "halvoBodyWarp",
    "halvoBodyDrive", "halvoStringDamping", "halvoStringStiffness", "halvoStringSympathetic",
    "halvoStringBodySend", "halvoStringDual", "halvoStringHarmonic", "halvoStringBow",
    "halvoStringOvertone", "lfo1Shape", "lfo2Shape", "lfo3Rate", "lfo3Depth", "lfo3Phase",
    "lfo3Smooth", "lfo3Bend", "lfo3Bias", "lfo3Shape", "engine1Mode", "engine2Mode",
    "engine3Mode", "engine1Mix", "engine2Mix", "engine3Mix", "rnd1Rate", "rnd2Rate",
    "rnd3Rate", "rnd1Depth", "rnd2Depth", "rnd3Depth", "rnd1Smooth", "rnd2Smooth",
    "rnd3Smooth", "rnd1Bias", "rnd2Bias", "rnd3Bias", "filter1Mode", "filter2Mode",
    "filter3Mode"
};

// Fills one attribute for each name in presetFileOrder, in that order. Name, category and seed
// have no table row, so each gets its own value kind; every other name is looked up as a field.
// Each lookup is a linear search, so building costs roughly table size times attribute count, paid
// only once.
std::array<PresetFileAttribute, numPresetFileAttributes> buildPresetFileAttributes()
{
    // The array is value-initialised, so the field pointer starts null and stays null for name,
    // category and seed.
    std::array<PresetFileAttribute, numPresetFileAttributes> attributes {};

    for (size_t i = 0; i < attributes.size(); ++i)
    {
        // The stored pointer points at the string literal, which lives for the whole program, so
        // the name outlives the returned array.
        const char* name = presetFileOrder[i];
        auto& attribute = attributes[i];
        attribute.name = name;

        // This is an exact, case-sensitive comparison against the three names preset files carry
        // outside the table.
        if (std::strcmp (name, "name") == 0)          attribute.value = PresetFileValue::Name;
        else if (std::strcmp (name, "category") == 0) attribute.value = PresetFileValue::Category;
        else if (std::strcmp (name, "seed") == 0)     attribute.value = PresetFileValue::Seed;
        else
        {
            attribute.value = PresetFileValue::Field;
            // If this is the field table's first use, findSoundField builds it before searching.
            attribute.field = findSoundField (name);
            // This check only runs in debug builds: a name here with no table row, such as one
            // left stale after an identifier is renamed, stops at this assertion.
            jassert (attribute.field != nullptr);
        }
    }

    // Returned by value; getPresetFileAttributes keeps it as its one static copy.
    return attributes;
}
} // namespace

// Every call returns the same array, and whichever call comes first, on any thread, builds it.
const std::array<SoundField, numSoundFields>& getSoundFieldTable()
{
    return buildSoundFieldTable();
}

// Compares the identifier's UTF-8 bytes against each row's identifier and returns the first match.
// If two rows ever shared an identifier, only the earlier one could be found. The search is linear
// in the number of rows.
const SoundField* findSoundField (juce::StringRef identifier)
{
    for (const auto& field : getSoundFieldTable())
        if (std::strcmp (identifier.text.getAddress(), field.identifier) == 0)
            return &field;

    // An unknown identifier gives null, which callers must check. buildPresetFileAttributes
    // asserts on it instead.
    return nullptr;
}

// Built once, on the first call. Since building goes through findSoundField, the field table
// exists before any attribute points into it, and both last until the program ends.
const std::array<PresetFileAttribute, numPresetFileAttributes>& getPresetFileAttributes()
{
    static const auto attributes = buildPresetFileAttributes();
    return attributes;
}
