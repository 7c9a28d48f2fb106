/*
 * Describes every host parameter as one constexpr row and turns the rows into framework
 * parameters. Small constexpr helpers fill each row's kind, range, step, default and items, and
 * the table's order is the registration order hosts list. createQuorindParameterLayout makes one
 * parameter per row through createParameter, which picks a float, boolean or choice parameter by
 * kind. It takes ranges from makeParameterRange and items from getChoiceItems. The matrix source
 * names and the target table supply the route choices' items, and compile-time checks tie target
 * rows to the engine's ModulationTarget indices.
 */
#include "processor/ParameterLayout.h"

#include "engine/ModulationTarget.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
// The LFO rate's ends and the grid its values snap to. lfoRate copies the same ends into each
// spec, but makeLfoRateRange builds the actual range from these constants.
constexpr float lfoRateStart = 0.001f;
constexpr float lfoRateEnd = 20.0f;
constexpr float lfoRateGrid = 0.0001f;

// The aggregate's fields follow in this order: id, name, kind, minimum, maximum, step, default,
// items. A plain float row carries no items.
constexpr ParameterSpec linear (const char* id, const char* name, float minimum, float maximum, float step, float defaultValue)
{
    return { id, name, ParameterKind::LinearFloat, minimum, maximum, step, defaultValue, {} };
}

// Most controls are plain 0..1 amounts at a thousandth's resolution.
constexpr ParameterSpec unitFloat (const char* id, const char* name, float defaultValue)
{
    // A step of 0.001 over 0..1 gives 1001 legal values. The defaults in the table all lie on that
    // grid, such as 0.35 or 0.72727275 rounded to its nearest step by the range.
    return linear (id, name, 0.0f, 1.0f, 0.001f, defaultValue);
}

// The step is 0 because makeParameterRange never reads it for this kind. The fixed lfoRateGrid
// does the snapping instead.
constexpr ParameterSpec lfoRate (const char* id, const char* name, float defaultValue)
{
    return { id, name, ParameterKind::LfoRate, lfoRateStart, lfoRateEnd, 0.0f, defaultValue, {} };
}

constexpr ParameterSpec toggle (const char* id, const char* name, bool defaultOn)
{
    // A switch is a 0..1 row in whole steps. createParameter turns the stored 1 or 0 back into a
    // boolean default by testing >= 0.5.
    return { id, name, ParameterKind::Switch, 0.0f, 1.0f, 1.0f, defaultOn ? 1.0f : 0.0f, {} };
}

// The range covers item indices, 0 to N - 1 in whole steps; a list of seven names gives 0..6. The
// names are kept through makeChoiceList so the table stays constexpr, and
// ChoiceList::toStringArray expands them when the parameter is created.
template <std::size_t N>
constexpr ParameterSpec choice (const char* id, const char* name, const char* const (&items)[N], int defaultIndex)
{
    return { id, name, ParameterKind::FixedChoice, 0.0f, static_cast<float> (N - 1), 1.0f,
             static_cast<float> (defaultIndex), makeChoiceList (items) };
}

// Matrix choices carry no item texts. getChoiceItems supplies them by kind, from the source names
// or the target labels, and numItems only sets the top index.
constexpr ParameterSpec matrixChoice (const char* id, const char* name, ParameterKind kind, int numItems, int defaultIndex)
{
    return { id, name, kind, 0.0f, static_cast<float> (numItems - 1), 1.0f, static_cast<float> (defaultIndex), {} };
}

// One modulation slot: its source, target and amount rows.
#define QUORIND_ROUTE(slot, defaultSource, defaultTarget, defaultAmount) \
    matrixChoice (matrixRouteParameterIds[slot - 1].source, "Matrix " #slot " Source", \
                  ParameterKind::MatrixSourceChoice, numMatrixSources, defaultSource), \
    matrixChoice (matrixRouteParameterIds[slot - 1].target, "Matrix " #slot " Target", \
                  ParameterKind::MatrixTargetChoice, numMatrixTargets, defaultTarget), \
    linear (matrixRouteParameterIds[slot - 1].amount, "Matrix " #slot " Amount", -1.0f, 1.0f, 0.001f, defaultAmount)

// Registration order is the order the host lists the parameters in.
constexpr std::array<ParameterSpec, numQuorindParameters> parameterTable {{
    unitFloat ("aether",                           "Exciter Type",               0.35f),
    unitFloat ("drift",                            "Resonance Drift",            0.25f),
    unitFloat ("tone",                             "Tone",                       0.5f),
    unitFloat ("motion",                           "Motion",                     0.28f),
    unitFloat ("depth",                            "Resonance",                  0.42f),
    unitFloat ("width",                            "Width",                      0.5f),
    unitFloat ("space",                            "Space",                      0.5f),
    unitFloat ("air",                              "Air / Glass",                0.32f),
    unitFloat ("warmth",                           "Wood Warmth",                0.5f),
    choice ("morphMode",                           "Body Type",                  bodyTypeNames, 3),
    unitFloat ("output",                           "Output",                     0.72727275f),
    unitFloat ("chorusAmount",                     "Chorus Amount",              0.0f),
    unitFloat ("ensembleAmount",                   "Ensemble Amount",            0.26f),
    unitFloat ("dimensionAmount",                  "Dimension Amount",           0.0f),
    unitFloat ("reverbAmount",                     "Reverb Amount",              0.42f),
    unitFloat ("sparkleAmount",                    "Glass Amount",               0.0f),
    unitFloat ("glowAmount",                       "Glow Amount",                0.0f),
    choice ("waveType",                            "String 1 Wave",              waveTypeNames, 0),
    choice ("osc2WaveType",                        "String 2 Wave",              waveTypeNames, 2),
    linear ("osc2Coarse",                          "String 2 Coarse",            -24.0f, 24.0f, 1.0f, 0.0f),
    linear ("osc1Fine",                            "String 1 Fine",              -12.0f, 12.0f, 0.01f, 0.0f),
    linear ("osc2Fine",                            "String 2 Fine",              -12.0f, 12.0f, 0.01f, 0.0f),
    unitFloat ("oscMix",                           "String Mix",                 0.52f),
    linear ("gain",                                "Core Gain",                  0.0f, 1.5f, 0.001f, 1.0f),
    linear ("whiteNoiseMix",                       "White Mix",                  0.0f, 1.0f, 0.0001f, 0.02f),
    linear ("pinkNoiseMix",                        "Pink Mix",                   0.0f, 1.0f, 0.0001f, 0.04f),
    unitFloat ("noiseColor",                       "Noise Material",             0.5f),
    linear ("noiseFilterCutoff",                   "Noise Damping",              20.0f, 20000.0f, 1.0f, 9000.0f),
    linear ("unisonVoices",                        "Unison Voices",              1.0f, 16.0f, 1.0f, 4.0f),
    linear ("unisonSpread",                        "String Spread",              0.0f, 34.0f, 0.01f, 14.0f),
    linear ("attack",                              "Amp Attack",                 0.001f, 2.5f, 0.001f, 0.006f),
    linear ("decay",                               "Amp Decay",                  0.02f, 5.0f, 0.001f, 0.42f),
    unitFloat ("sustain",                          "Amp Sustain",                0.16f),
    linear ("release",                             "Amp Release",                0.02f, 7.0f, 0.001f, 0.82f),
    unitFloat ("velocityToAmp",                    "Vel->Amp",                   0.0f),
    unitFloat ("velocityToFilter",                 "Vel->Filter",                0.0f),
    linear ("cutoff",                              "Filter Cutoff",              20.0f, 20000.0f, 1.0f, 3200.0f),
    linear ("resonance",                           "Body Resonance",             0.01f, 2.0f, 0.001f, 0.16f),
    unitFloat ("filterEnvAmount",                  "Filter Env Amount",          0.12f),
    linear ("filterDrive",                         "Filter Drive",               0.0f, 5.0f, 0.001f, 0.24f),
    unitFloat ("filterKeyTrack",                   "Filter Keytrack",            0.25f),
    linear ("delayTime",                           "Delay Time",                 0.02f, 1.2f, 0.001f, 0.46f),
    linear ("delayFeedback",                       "Delay Feedback",             0.0f, 0.9f, 0.001f, 0.28f),
    linear ("delayMix",                            "Delay Mix",                  0.0f, 0.7f, 0.001f, 0.12f),
    linear ("chorusRate",                          "Chorus Rate",                0.01f, 1.2f, 0.001f, 0.16f),
    unitFloat ("chorusDepth",                      "Chorus Depth",               0.44f),
    unitFloat ("chorusMix",                        "Chorus Mix",                 0.26f),
    unitFloat ("reverbSize",                       "Reverb Size",                0.78f),
    unitFloat ("reverbDamp",                       "Reverb Damp",                0.48f),
    unitFloat ("reverbMix",                        "Reverb Mix",                 0.32f),
    lfoRate ("lfo1Rate",                           "LFO1 Rate",                  0.08f),
    unitFloat ("lfo1Depth",                        "LFO1 Depth",                 0.1f),
    unitFloat ("lfo1Phase",                        "LFO1 Phase",                 0.0f),
    unitFloat ("lfo1Smooth",                       "LFO1 Smooth",                0.08f),
    unitFloat ("lfo1Bend",                         "LFO1 Bend",                  0.5f),
    unitFloat ("lfo1Bias",                         "LFO1 Bias",                  0.5f),
    choice ("lfo1Shape",                           "LFO1 Shape",                 lfoShapeNames, 0),
    toggle ("lfo2Enabled",                         "LFO2 Enabled",               false),
    lfoRate ("lfo2Rate",                           "LFO2 Rate",                  0.1f),
    unitFloat ("lfo2Depth",                        "LFO2 Depth",                 0.03f),
    unitFloat ("lfo2Phase",                        "LFO2 Phase",                 0.0f),
    unitFloat ("lfo2Smooth",                       "LFO2 Smooth",                0.08f),
    unitFloat ("lfo2Bend",                         "LFO2 Bend",                  0.5f),
    unitFloat ("lfo2Bias",                         "LFO2 Bias",                  0.5f),
    choice ("lfo2Shape",                           "LFO2 Shape",                 lfoShapeNames, 0),
    lfoRate ("lfo3Rate",                           "LFO3 Rate",                  0.16f),
    unitFloat ("lfo3Depth",                        "LFO3 Depth",                 0.08f),
    unitFloat ("lfo3Phase",                        "LFO3 Phase",                 0.0f),
    unitFloat ("lfo3Smooth",                       "LFO3 Smooth",                0.08f),
    unitFloat ("lfo3Bend",                         "LFO3 Bend",                  0.5f),
    unitFloat ("lfo3Bias",                         "LFO3 Bias",                  0.5f),
    choice ("lfo3Shape",                           "LFO3 Shape",                 lfoShapeNames, 0),
    linear ("env2Attack",                          "ENV2 Attack",                0.001f, 24.0f, 0.001f, 0.35f),
    linear ("env2Decay",                           "ENV2 Decay",                 0.001f, 24.0f, 0.001f, 0.6f),
    unitFloat ("env2Sustain",                      "ENV2 Sustain",               0.72f),
    linear ("env2Release",                         "ENV2 Release",               0.001f, 30.0f, 0.001f, 1.8f),
    linear ("env3Attack",                          "ENV3 Attack",                0.02f, 24.0f, 0.001f, 1.2f),
    linear ("env3Decay",                           "ENV3 Decay",                 0.03f, 24.0f, 0.001f, 0.9f),
    unitFloat ("env3Sustain",                      "ENV3 Sustain",               0.66f),
    linear ("env3Release",                         "ENV3 Release",               0.08f, 30.0f, 0.001f, 2.9f),
    choice ("engine1Mode",                         "RES1 Mode",                  engine1ModeNames, 1),
    choice ("engine2Mode",                         "RES2 Mode",                  engine2ModeNames, 2),
    choice ("engine3Mode",                         "RES3 Mode",                  engine3ModeNames, 1),
    unitFloat ("engine1Mix",                       "ENG1 Mix",                   0.44f),
    unitFloat ("engine2Mix",                       "ENG2 Mix",                   0.34f),
    unitFloat ("engine3Mix",                       "ENG3 Mix",                   0.22f),
    linear ("rnd1Rate",                            "RND1 Rate",                  0.001f, 1.0f, 0.001f, 0.18f),
    linear ("rnd2Rate",                            "RND2 Rate",                  0.001f, 1.0f, 0.001f, 0.1f),
    linear ("rnd3Rate",                            "RND3 Rate",                  0.001f, 1.0f, 0.001f, 0.06f),
    unitFloat ("rnd1Depth",                        "RND1 Depth",                 0.2f),
    unitFloat ("rnd2Depth",                        "RND2 Depth",                 0.14f),
    unitFloat ("rnd3Depth",                        "RND3 Depth",                 0.1f),
    unitFloat ("rnd1Smooth",                       "RND1 Smooth",                0.3f),
    unitFloat ("rnd2Smooth",                       "RND2 Smooth",                0.34f),
    unitFloat ("rnd3Smooth",                       "RND3 Smooth",                0.38f),
    unitFloat ("rnd1Bias",                         "RND1 Bias",                  0.5f),
    unitFloat ("rnd2Bias",                         "RND2 Bias",                  0.5f),
    unitFloat ("rnd3Bias",                         "RND3 Bias",                  0.5f),
    choice ("filter1Mode",                         "FILT1 Mode",                 filter1ModeNames, 3),
    choice ("filter2Mode",                         "FILT2 Mode",                 filter2ModeNames, 1),
    choice ("filter3Mode",                         "FILT3 Mode",                 filter3ModeNames, 2),
    toggle ("infinite",                            "Hold",                       false),
    toggle ("breathe",                             "Sustain",                    false),
    toggle ("modulationBypass",                    "Modulation Bypass",          false),
    toggle ("chorus",                              "Chorus",                     false),
    toggle ("ensemble",                            "Ensemble",                   true),
    toggle ("dimension",                           "Dimension",                  false),
    toggle ("reverb",                              "Reverb",                     true),
    toggle ("delayEnabled",                        "Delay Enabled",              false),
    toggle ("cpuSaver",                            "CPU Saver",                  false),
    choice ("performanceMode",                     "Performance Mode",           performanceModeNames, 1),
    toggle ("filterBypass",                        "Filter Bypass",              false),
    toggle ("softClipEnabled",                     "Soft Clip",                  true),
    linear ("pulseWidth",                          "Pulse / Excite Width",       0.05f, 0.95f, 0.001f, 0.5f),
    toggle ("pwmEnabled",                          "PWM Enabled",                false),
    linear ("glideTime",                           "Glide Time",                 0.0f, 0.4f, 0.001f, 0.0f),
    unitFloat ("unisonPhaseWidth",                 "String Phase Width",         0.42f),
    toggle ("unisonRandomPhaseEnabled",            "Unison Random Phase",        true),
    choice ("filterMode",                          "Filter Mode",                filterModeNames, 0),
    choice ("filterModel",                         "Filter Model",               filterModelNames, 0),
    choice ("filterSlope",                         "Filter Slope",               filterSlopeNames, 1),
    linear ("lfo1Target",                          "LFO1 Legacy Target Mask",    0.0f, 15.0f, 1.0f, 0.0f),
    linear ("lfo2Target",                          "LFO2 Legacy Target Mask",    0.0f, 15.0f, 1.0f, 0.0f),
    QUORIND_ROUTE (1, 1, 10, 0.3f),
    QUORIND_ROUTE (2, 2, 11, 0.18f),
    QUORIND_ROUTE (3, 3, 5, 0.26f),
    QUORIND_ROUTE (4, 4, 7, 0.2f),
    QUORIND_ROUTE (5, 5, 8, 0.16f),
    QUORIND_ROUTE (6, 6, 9, 0.14f),
    QUORIND_ROUTE (7, 7, 93, 0.18f),
    QUORIND_ROUTE (8, 8, 57, 0.2f),
    QUORIND_ROUTE (9, 9, 52, 0.22f),
    QUORIND_ROUTE (10, 10, 10, 0.16f),
    QUORIND_ROUTE (11, 11, 48, 0.24f),
    QUORIND_ROUTE (12, 12, 59, 0.18f),
    choice ("auraCharacter",                       "Resonance Character",        auraCharacterNames, 0),
    unitFloat ("auraAmount",                       "Resonance Amount",           0.18f),
    unitFloat ("auraMorph",                        "Resonance Shape",            0.18f),
    linear ("auraRate",                            "Resonance Rate",             0.008f, 0.22f, 0.001f, 0.045f),
    unitFloat ("harmonicGlowAmount",               "Harmonic Glow Amount",       0.12f),
    unitFloat ("harmonicTilt",                     "Harmonic Tilt",              0.5f),
    unitFloat ("airTextureAmount",                 "Air Texture Amount",         0.14f),
    unitFloat ("airTextureColor",                  "Air Texture Color",          0.44f),
    unitFloat ("env2Amount",                       "Filter Env Amount",          0.22f),
    unitFloat ("env2Rate",                         "Filter Env Rate",            0.26f),
    unitFloat ("env3Amount",                       "Resonance Env Amount",       0.18f),
    unitFloat ("env3Rate",                         "Resonance Env Rate",         0.15f),
    unitFloat ("internalMotion1",                  "Internal Motion 1",          0.14f),
    unitFloat ("internalMotion2",                  "Internal Motion 2",          0.1f),
    unitFloat ("internalMotion3",                  "Internal Motion 3",          0.12f),
    unitFloat ("slowDriftAmount",                  "Slow Motion Amount",         0.1f),
    unitFloat ("voiceVariation",                   "String Variation",           0.12f),
    linear ("osc1Coarse",                          "String 1 Coarse",            -24.0f, 24.0f, 1.0f, 0.0f),
    choice ("reverbType",                          "Reverb Type",                reverbTypeNames, 2),
    choice ("delayType",                           "Delay Type",                 delayTypeNames, 0),
    linear ("ensembleRate",                        "Ensemble Rate",              0.01f, 1.2f, 0.001f, 0.11f),
    unitFloat ("ensembleDepth",                    "Ensemble Depth",             0.58f),
    unitFloat ("ensembleSpread",                   "Ensemble Spread",            0.72f),
    unitFloat ("ensembleMix",                      "Ensemble Mix",               0.34f),
    linear ("dimensionRate",                       "Dimension Rate",             0.01f, 1.2f, 0.001f, 0.18f),
    unitFloat ("dimensionDepth",                   "Dimension Depth",            0.44f),
    unitFloat ("dimensionSpread",                  "Dimension Spread",           0.72f),
    unitFloat ("dimensionTone",                    "Dimension Tone",             0.62f),
    unitFloat ("dimensionMix",                     "Dimension Mix",              0.26f),
    unitFloat ("sparkleColor",                     "Glass Color",                0.62f),
    unitFloat ("sparkleMotion",                    "Glass Motion",               0.28f),
    unitFloat ("sparkleMix",                       "Glass Mix",                  0.24f),
    unitFloat ("glowWarmth",                       "Glow Warmth",                0.6f),
    unitFloat ("glowBloom",                        "Glow Bloom",                 0.38f),
    unitFloat ("glowMix",                          "Glow Mix",                   0.24f),
    toggle ("sparkleGlowEnabled",                  "Glass & Glow Enabled",       false),
    unitFloat ("halvoExciterContact",              "Exciter Contact",            0.35f),
    unitFloat ("halvoExciterHardness",             "Exciter Hardness",           0.45f),
    unitFloat ("halvoExciterClick",                "Exciter Click",              0.18f),
    unitFloat ("halvoExciterFriction",             "Exciter Friction",           0.2f),
    unitFloat ("halvoExciterTone",                 "Exciter Tone",               0.5f),
    unitFloat ("halvoExciterBlur",                 "Exciter Blur",               0.35f),
    unitFloat ("halvoExciterThump",                "Exciter Thump",              0.22f),
    unitFloat ("halvoExciterBodySend",             "Exciter Body Send",          0.3f),
    unitFloat ("halvoExciterMaterialVariant",      "Exciter Material Variant",   0.33f),
    unitFloat ("halvoExciterEnergy",               "Exciter Energy",             0.46f),
    unitFloat ("halvoExciterVelocity",             "Exciter Velocity",           0.5f),
    unitFloat ("halvoExciterHumanize",             "Exciter Humanize",           0.14f),
    unitFloat ("halvoExciterMass",                 "Exciter Mass",               0.36f),
    unitFloat ("halvoExciterKnock",                "Exciter Knock",              0.22f),
    unitFloat ("halvoExciterScrape",               "Exciter Scrape",             0.18f),
    unitFloat ("halvoExciterBow",                  "Exciter Bow",                0.18f),
    unitFloat ("halvoExciterPressure",             "Exciter Pressure",           0.34f),
    unitFloat ("halvoExciterGrain",                "Exciter Grain",              0.16f),
    unitFloat ("halvoExciterBridge",               "Exciter Bridge",             0.32f),
    unitFloat ("halvoExciterDamping",              "Exciter Damping",            0.28f),
    unitFloat ("halvoBodyModalQ",                  "Body Modal Q",               0.36f),
    unitFloat ("halvoBodyBloom",                   "Body Bloom",                 0.42f),
    unitFloat ("halvoBodyCavity",                  "Body Cavity",                0.3f),
    unitFloat ("halvoBodyShimmer",                 "Body Shimmer",               0.28f),
    unitFloat ("halvoBodyWood",                    "Body Wood",                  0.35f),
    unitFloat ("halvoBodyGlass",                   "Body Glass",                 0.25f),
    unitFloat ("halvoBodyMetal",                   "Body Metal",                 0.25f),
    unitFloat ("halvoBodyDark",                    "Body Dark",                  0.2f),
    unitFloat ("halvoBodyVariant",                 "Body Variant",               0.33f),
    unitFloat ("halvoBodySize",                    "Body Size",                  0.5f),
    unitFloat ("halvoBodyThickness",               "Body Thickness",             0.44f),
    unitFloat ("halvoBodyDensity",                 "Body Density",               0.48f),
    unitFloat ("halvoBodyResonance",               "Body Resonance",             0.38f),
    unitFloat ("halvoBodyDecay",                   "Body Decay",                 0.46f),
    unitFloat ("halvoBodySpread",                  "Body Spread",                0.36f),
    unitFloat ("halvoBodyDamping",                 "Body Damping",               0.48f),
    unitFloat ("halvoBodyKnock",                   "Body Knock",                 0.22f),
    unitFloat ("halvoBodyAir",                     "Body Air",                   0.3f),
    unitFloat ("halvoBodyWarp",                    "Body Warp",                  0.18f),
    unitFloat ("halvoBodyDrive",                   "Body Drive",                 0.2f),
    unitFloat ("halvoStringDamping",               "String Damping",             0.58f),
    unitFloat ("halvoStringStiffness",             "String Stiffness",           0.22f),
    unitFloat ("halvoStringSympathetic",           "String Sympathetic",         0.3f),
    unitFloat ("halvoStringBodySend",              "String Body Send",           0.35f),
    unitFloat ("halvoStringDual",                  "String Dual",                0.25f),
    unitFloat ("halvoStringHarmonic",              "String Harmonic",            0.3f),
    unitFloat ("halvoStringBow",                   "String Bow",                 0.18f),
    unitFloat ("halvoStringOvertone",              "String Overtone",            0.24f)
}};

#undef QUORIND_ROUTE

// A brace list shorter than the declared size leaves the trailing rows value-initialised with a
// null id, so this fails the build. A longer list is already a compile error, so the row count
// must match numQuorindParameters exactly.
static_assert (parameterTable.back().id != nullptr, "the parameter table has fewer rows than declared");

// The position in this list is the item index a route's source parameter holds, starting from Off
// at 0. Each route's default source equals its slot number: route 1 starts on LFO 1, and route 4
// on RND 1.
constexpr const char* matrixSourceNames[]
{
    "Off",
    "LFO 1", "LFO 2", "LFO 3",
    "RND 1", "RND 2", "RND 3",
    "Amp Env", "Filter Env", "Resonance Env", "Brightness Env", "Filter Env",
    "Velocity", "Key Track", "Note Number",
    "Resonance Drift", "Slow Motion",
    "Main Exciter", "Main String",
    "Macro Tone", "Macro Motion", "Macro Body", "Macro Width", "Macro Space",
    "Macro Air", "Macro Warmth", "Macro Glass", "Macro Glow"
};

// Keeps the names and the source parameters' 0..numMatrixSources - 1 range the same length, so
// every index a source can hold has a name. The bridge's clamp to numMatrixSources - 1 lands on
// the last one.
static_assert (std::size (matrixSourceNames) == numMatrixSources);

// Row n is target item n. It holds a label for the choice and the id of the parameter it names,
// with an empty id for Off. Reading the route defaults through it: route 1's target 10 is String:
// Sympathetic, route 3's 5 is Main: Space, route 8's 57 is Amp ADSR: Release, and route 7's 93 is
// Motion: RND3 Rate.
constexpr std::array<MatrixTargetDefinition, numMatrixTargets> matrixTargetTable {{
    { "Off",                       "" },
    // 1-7
    { "Main: Tone",                "tone" },
    { "Main: Motion",              "motion" },
    { "Main: Body",                "depth" },
    { "Main: Width",               "width" },
    { "Main: Space",               "space" },
    { "Main: Air / Glass",         "air" },
    { "Main: Wood Warmth",         "warmth" },
    // 8-15
    { "String: Damping",           "halvoStringDamping" },
    { "String: Stiffness",         "halvoStringStiffness" },
    { "String: Sympathetic",       "halvoStringSympathetic" },
    { "String: Body Send",         "halvoStringBodySend" },
    { "String: Dual",              "halvoStringDual" },
    { "String: Harmonic",          "halvoStringHarmonic" },
    { "String: Bow",               "halvoStringBow" },
    { "String: Overtone",          "halvoStringOvertone" },
    // 16-34
    { "Exciter: Contact",          "halvoExciterContact" },
    { "Exciter: Hardness",         "halvoExciterHardness" },
    { "Exciter: Click",            "halvoExciterClick" },
    { "Exciter: Friction",         "halvoExciterFriction" },
    { "Exciter: Energy",           "halvoExciterEnergy" },
    { "Exciter: Velocity",         "halvoExciterVelocity" },
    { "Exciter: Humanize",         "halvoExciterHumanize" },
    { "Exciter: Mass",             "halvoExciterMass" },
    { "Exciter: Knock",            "halvoExciterKnock" },
    { "Exciter: Tone",             "halvoExciterTone" },
    { "Exciter: Blur",             "halvoExciterBlur" },
    { "Exciter: Thump",            "halvoExciterThump" },
    { "Exciter: Body Send",        "halvoExciterBodySend" },
    { "Exciter: Scrape",           "halvoExciterScrape" },
    { "Exciter: Bow",              "halvoExciterBow" },
    { "Exciter: Pressure",         "halvoExciterPressure" },
    { "Exciter: Grain",            "halvoExciterGrain" },
    { "Exciter: Bridge",           "halvoExciterBridge" },
    { "Exciter: Damping",          "halvoExciterDamping" },
    // 35-53
    { "Body: Modal Q",             "halvoBodyModalQ" },
    { "Body: Bloom",               "halvoBodyBloom" },
    { "Body: Cavity",              "halvoBodyCavity" },
    { "Body: Shimmer",             "halvoBodyShimmer" },
    { "Body: Wood",                "halvoBodyWood" },
    { "Body: Glass",               "halvoBodyGlass" },
    { "Body: Metal",               "halvoBodyMetal" },
    { "Body: Dark",                "halvoBodyDark" },
    { "Body: Size",                "halvoBodySize" },
    { "Body: Thickness",           "halvoBodyThickness" },
    { "Body: Density",             "halvoBodyDensity" },
    { "Body: Resonance",           "halvoBodyResonance" },
    { "Body: Decay",               "halvoBodyDecay" },
    { "Body: Spread",              "halvoBodySpread" },
    { "Body: Damping",             "halvoBodyDamping" },
    { "Body: Knock",               "halvoBodyKnock" },
    { "Body: Air",                 "halvoBodyAir" },
    { "Body: Warp",                "halvoBodyWarp" },
    { "Body: Drive",               "halvoBodyDrive" },
    // 54-58
    { "Amp ADSR: Attack",          "attack" },
    { "Amp ADSR: Decay",           "decay" },
    { "Amp ADSR: Sustain",         "sustain" },
    { "Amp ADSR: Release",         "release" },
    { "Amp ADSR: Velocity",        "velocityToAmp" },
    // 59-66
    { "Filter: Attack",            "env2Attack" },
    { "Filter: Decay",             "env2Decay" },
    { "Filter: Sustain",           "env2Sustain" },
    { "Filter: Release",           "env2Release" },
    { "Filter: Amount",            "filterEnvAmount" },
    { "Filter: Velocity",          "velocityToFilter" },
    { "Filter: Bright",            "env2Amount" },
    { "Filter: Rise",              "env2Rate" },
    // 67-96
    { "Motion: LFO1 Rate",         "lfo1Rate" },
    { "Motion: LFO1 Depth",        "lfo1Depth" },
    { "Motion: LFO1 Phase",        "lfo1Phase" },
    { "Motion: LFO1 Smooth",       "lfo1Smooth" },
    { "Motion: LFO1 Bend",         "lfo1Bend" },
    { "Motion: LFO1 Bias",         "lfo1Bias" },
    { "Motion: LFO2 Rate",         "lfo2Rate" },
    { "Motion: LFO2 Depth",        "lfo2Depth" },
    { "Motion: LFO2 Phase",        "lfo2Phase" },
    { "Motion: LFO2 Smooth",       "lfo2Smooth" },
    { "Motion: LFO2 Bend",         "lfo2Bend" },
    { "Motion: LFO2 Bias",         "lfo2Bias" },
    { "Motion: LFO3 Rate",         "lfo3Rate" },
    { "Motion: LFO3 Depth",        "lfo3Depth" },
    { "Motion: LFO3 Phase",        "lfo3Phase" },
    { "Motion: LFO3 Smooth",       "lfo3Smooth" },
    { "Motion: LFO3 Bend",         "lfo3Bend" },
    { "Motion: LFO3 Bias",         "lfo3Bias" },
    { "Motion: RND1 Rate",         "rnd1Rate" },
    { "Motion: RND1 Depth",        "rnd1Depth" },
    { "Motion: RND1 Smooth",       "rnd1Smooth" },
    { "Motion: RND1 Bias",         "rnd1Bias" },
    { "Motion: RND2 Rate",         "rnd2Rate" },
    { "Motion: RND2 Depth",        "rnd2Depth" },
    { "Motion: RND2 Smooth",       "rnd2Smooth" },
    { "Motion: RND2 Bias",         "rnd2Bias" },
    { "Motion: RND3 Rate",         "rnd3Rate" },
    { "Motion: RND3 Depth",        "rnd3Depth" },
    { "Motion: RND3 Smooth",       "rnd3Smooth" },
    { "Motion: RND3 Bias",         "rnd3Bias" },
    // 97-126
    { "FX: Chorus Amount",         "chorusAmount" },
    { "FX: Chorus Rate",           "chorusRate" },
    { "FX: Chorus Depth",          "chorusDepth" },
    { "FX: Chorus Mix",            "chorusMix" },
    { "FX: Ensemble Amount",       "ensembleAmount" },
    { "FX: Ensemble Rate",         "ensembleRate" },
    { "FX: Ensemble Depth",        "ensembleDepth" },
    { "FX: Ensemble Spread",       "ensembleSpread" },
    { "FX: Ensemble Mix",          "ensembleMix" },
    { "FX: Dimension Amount",      "dimensionAmount" },
    { "FX: Dimension Rate",        "dimensionRate" },
    { "FX: Dimension Depth",       "dimensionDepth" },
    { "FX: Dimension Spread",      "dimensionSpread" },
    { "FX: Dimension Tone",        "dimensionTone" },
    { "FX: Dimension Mix",         "dimensionMix" },
    { "FX: Delay Time",            "delayTime" },
    { "FX: Delay Feedback",        "delayFeedback" },
    { "FX: Delay Mix",             "delayMix" },
    { "FX: Reverb Amount",         "reverbAmount" },
    { "FX: Reverb Size",           "reverbSize" },
    { "FX: Reverb Damp",           "reverbDamp" },
    { "FX: Reverb Mix",            "reverbMix" },
    { "FX: Glass Amount",          "sparkleAmount" },
    { "FX: Glass Color",           "sparkleColor" },
    { "FX: Glass Motion",          "sparkleMotion" },
    { "FX: Glass Mix",             "sparkleMix" },
    { "FX: Glow Amount",           "glowAmount" },
    { "FX: Glow Warmth",           "glowWarmth" },
    { "FX: Glow Bloom",            "glowBloom" },
    { "FX: Glow Mix",              "glowMix" }
}};

// The same fill check as for the parameter table: a missing row would leave the last label null.
static_assert (matrixTargetTable.back().label != nullptr, "the target table has fewer rows than declared");
// Every target item has a ModulationTarget index, and no index lies past the table's end.
static_assert (ModulationTarget::count == numMatrixTargets);

// The engine indexes its offsets by ModulationTarget: the first and last row of each group
// pin the names to this table.
constexpr bool sameText (const char* a, const char* b)
{
    // Walks both texts while they agree and a has not ended, and is equal only when both end
    // together. For example, "rnd3Bias" against "rnd3Rate" stops at the fifth character and fails,
    // and "tone" against "tones" fails where a ends.
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Each pair checks a group's first and last row. A row added to or dropped from the table before a
// group's end moves that row off its enum index and stops the build.
static_assert (sameText (matrixTargetTable[ModulationTarget::tone].parameterId, "tone"));
static_assert (sameText (matrixTargetTable[ModulationTarget::warmth].parameterId, "warmth"));
// The string group is eight rows, 8 to 15, from damping to overtone.
static_assert (sameText (matrixTargetTable[ModulationTarget::stringDamping].parameterId, "halvoStringDamping"));
static_assert (sameText (matrixTargetTable[ModulationTarget::stringOvertone].parameterId, "halvoStringOvertone"));
// The exciter group is nineteen rows, 16 to 34. Its order differs from the parameter table's, so
// only these indices bind it.
static_assert (sameText (matrixTargetTable[ModulationTarget::exciterContact].parameterId, "halvoExciterContact"));
static_assert (sameText (matrixTargetTable[ModulationTarget::exciterDamping].parameterId, "halvoExciterDamping"));
// The body group is nineteen rows, 35 to 53, from modal Q to drive.
static_assert (sameText (matrixTargetTable[ModulationTarget::bodyModalQ].parameterId, "halvoBodyModalQ"));
static_assert (sameText (matrixTargetTable[ModulationTarget::bodyDrive].parameterId, "halvoBodyDrive"));
// The amp group is five rows, 54 to 58, from attack to velocityToAmp.
static_assert (sameText (matrixTargetTable[ModulationTarget::attack].parameterId, "attack"));
static_assert (sameText (matrixTargetTable[ModulationTarget::velocityToAmp].parameterId, "velocityToAmp"));
// The filter group is eight rows, 59 to 66. Bright and Rise name env2Amount and env2Rate.
static_assert (sameText (matrixTargetTable[ModulationTarget::env2Attack].parameterId, "env2Attack"));
static_assert (sameText (matrixTargetTable[ModulationTarget::env2Rate].parameterId, "env2Rate"));
// The motion group is thirty rows, 67 to 96: six controls for each of the three LFOs, then four
// for each of the three random sources.
static_assert (sameText (matrixTargetTable[ModulationTarget::lfo1Rate].parameterId, "lfo1Rate"));
static_assert (sameText (matrixTargetTable[ModulationTarget::rnd3Bias].parameterId, "rnd3Bias"));
// The FX group closes the table. Its last row, glowMix at 126, is also the table's back.
static_assert (sameText (matrixTargetTable[ModulationTarget::chorusAmount].parameterId, "chorusAmount"));
static_assert (sameText (matrixTargetTable[ModulationTarget::glowMix].parameterId, "glowMix"));

// Built once, on first call, as a function-local static, and returned by reference afterwards. The
// labels keep table order with Off first, so a target item's index is its row.
const juce::StringArray& getMatrixTargetLabels()
{
    static const juce::StringArray labels = []
    {
        juce::StringArray result;
        for (const auto& target : matrixTargetTable)
            result.add (target.label);
        return result;
    }();
    return labels;
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& spec)
{
    // Each parameter is registered under its table id with version hint 0.
    const juce::ParameterID parameterId { spec.id, 0 };

    switch (spec.kind)
    {
        // Both float kinds become float parameters and differ only in the range makeParameterRange
        // builds.
        case ParameterKind::LinearFloat:
        case ParameterKind::LfoRate:
            // The default is a plain value inside the range, such as cutoff's 3200 within
            // 20..20000.
            return std::make_unique<juce::AudioParameterFloat> (parameterId, spec.name, makeParameterRange (spec), spec.defaultValue);

        case ParameterKind::Switch:
            // A toggle built with defaultOn true stores 1, which tests as true here.
            return std::make_unique<juce::AudioParameterBool> (parameterId, spec.name, spec.defaultValue >= 0.5f);

        case ParameterKind::FixedChoice:
        case ParameterKind::MatrixSourceChoice:
        case ParameterKind::MatrixTargetChoice:
            // The default converts by truncation, which is exact for the whole-number indices the
            // helpers store, such as morphMode's 3.
            return std::make_unique<juce::AudioParameterChoice> (parameterId, spec.name, getChoiceItems (spec),
                                                                 static_cast<int> (spec.defaultValue));
    }

    // Every enumerator returns above, so this runs only for a value outside them.
    jassertfalse;
    return nullptr;
}
} // namespace

// Copies the first size texts of the constexpr list into a framework array.
juce::StringArray ChoiceList::toStringArray() const
{
    return juce::StringArray (texts, size);
}

const std::array<ParameterSpec, numQuorindParameters>& getParameterTable()
{
    return parameterTable;
}

// A linear scan by exact text in which the first match wins, and null means no row has the id. For
// example, "output" finds the Output row, while "Output" finds none because case counts.
const ParameterSpec* findParameterSpec (juce::StringRef id)
{
    // strcmp needs the id's text to end in a zero byte, as the table's literals do.
    for (const auto& spec : parameterTable)
        if (std::strcmp (spec.id, id.text.getAddress()) == 0)
            return &spec;

    return nullptr;
}

// Fixed choices carry their own items, matrix choices share one list per kind, and the other kinds
// get an empty array.
juce::StringArray getChoiceItems (const ParameterSpec& spec)
{
    switch (spec.kind)
    {
        case ParameterKind::FixedChoice:        return spec.items.toStringArray();
        case ParameterKind::MatrixSourceChoice: return getMatrixSourceNames();
        case ParameterKind::MatrixTargetChoice: return getMatrixTargetLabels();
        case ParameterKind::LinearFloat:
        case ParameterKind::LfoRate:
        case ParameterKind::Switch:             break;
    }

    return {};
}

// For example, a knob at 0.1 gives 0.001 + 19.999 × 0.01 = 0.20099, which snaps to 0.201. Halfway
// gives about 5.0. lfo1Rate's default 0.08 sits near 0.063 of the knob's travel.
juce::NormalisableRange<float> makeLfoRateRange()
{
    // Square law: fine control over slow rates, which is where the instrument's motion lives.
    auto fromNormalised = [] (float start, float end, float proportion)
    {
        // A proportion from outside 0..1 is held in first, so the rate never leaves its ends.
        const auto c = juce::jlimit (0.0f, 1.0f, proportion);
        return start + (end - start) * c * c;
    };

    auto toNormalised = [] (float start, float end, float value)
    {
        // Clamping first keeps sqrt's argument within 0..1: 20 maps to 1, and 0.001 maps to 0.
        const auto w = juce::jlimit (start, end, value);
        return std::sqrt ((w - start) / (end - start));
    };

    auto snapToLegalValue = [] (float start, float end, float value)
    {
        const auto w = juce::jlimit (start, end, value);
        // Rounds to the nearest multiple of 0.0001, so 0.20099 becomes 0.201. The outer clamp
        // brings a rounded value that strays past an end back inside.
        return juce::jlimit (start, end, std::round (w / lfoRateGrid) * lfoRateGrid);
    };

    // The three functions replace the linear mapping and the step. The range gets no interval of
    // its own.
    return juce::NormalisableRange<float> (lfoRateStart, lfoRateEnd, fromNormalised, toNormalised, snapToLegalValue);
}

// Every other kind maps linearly, with the spec's step as the interval. Cutoff runs 20..20000 in
// steps of 1, so a normalised 0.5 lands on 20 + 19980 × 0.5 = 10010.
juce::NormalisableRange<float> makeParameterRange (const ParameterSpec& spec)
{
    if (spec.kind == ParameterKind::LfoRate)
        return makeLfoRateRange();

    return juce::NormalisableRange<float> (spec.minimum, spec.maximum, spec.step);
}

juce::AudioProcessorValueTreeState::ParameterLayout createQuorindParameterLayout()
{
    // One slot per table row, so the loop's push_backs never reallocate.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (parameterTable.size());

    // Table order becomes registration order, and so the order in which hosts list the parameters.
    for (const auto& spec : parameterTable)
        parameters.push_back (createParameter (spec));

    // The layout takes the parameters from the vector in that order.
    return { parameters.begin(), parameters.end() };
}

// Built once, on first call, from the name array's numMatrixSources entries.
const juce::StringArray& getMatrixSourceNames()
{
    static const juce::StringArray names (matrixSourceNames, numMatrixSources);
    return names;
}

// Callers index this by target item, the same index the static asserts above pin to
// ModulationTarget.
const std::array<MatrixTargetDefinition, numMatrixTargets>& getMatrixTargetDefinitionTable()
{
    return matrixTargetTable;
}
