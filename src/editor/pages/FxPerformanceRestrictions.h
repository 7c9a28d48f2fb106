#pragma once

// How far the performance mode opens the effect page. The saver modes switch off the
// modulation, delay and glass/glow sections; ultra saver also dims the reverb and locks
// its type.
enum class FxRestrictionGroup
{
    saverSection, // chorus, ensemble, dimension, delay, glass and glow: toggle and knobs
    reverbLevel,  // the reverb toggle and its Amount, Size, Damp and Mix knobs
    reverbType    // the reverb Type knob
};

struct ControlRestriction
{
    bool enabled;
    float alpha;
};

// The state of a control of `group` in performance mode 0..3 (other values are clamped).
ControlRestriction fxRestrictionFor (FxRestrictionGroup group, int performanceMode) noexcept;
