#pragma once

#include "processor/PresetData.h"
#include <array>

enum class SoundFieldKind
{
    Float,  // sent to its parameter unchanged
    Int,    // choice index, coarse step, voice count or target mask
    Switch  // a parameter that is on or off
};

// One field of a sound record that mirrors a host parameter of the same identifier.
// Every move of a record between parameters, the engine and preset files walks this
// table, so a field is declared once.
struct SoundField
{
    const char* identifier;
    SoundFieldKind kind;
    void* (*locate) (PresetData&);

    float& floatIn (PresetData& p) const   { jassert (kind == SoundFieldKind::Float);  return *static_cast<float*> (locate (p)); }
    int& intIn (PresetData& p) const       { jassert (kind == SoundFieldKind::Int);    return *static_cast<int*> (locate (p)); }
    bool& switchIn (PresetData& p) const   { jassert (kind == SoundFieldKind::Switch); return *static_cast<bool*> (locate (p)); }

    float floatIn (const PresetData& p) const { return floatIn (const_cast<PresetData&> (p)); }
    int intIn (const PresetData& p) const     { return intIn (const_cast<PresetData&> (p)); }
    bool switchIn (const PresetData& p) const { return switchIn (const_cast<PresetData&> (p)); }
};

// Every parameter but output, performanceMode, cpuSaver and modulationBypass.
inline constexpr int numSoundFields = 239;

const std::array<SoundField, numSoundFields>& getSoundFieldTable();
const SoundField* findSoundField (juce::StringRef identifier);
