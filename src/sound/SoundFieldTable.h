#pragma once

#include "sound/PresetData.h"
#include <array>

// The one description of how a sound record's fields move: into the parameters
// (applying), out of them (capturing), into a preset file (writing) and back out of one
// (reading). Each of those walks this table, so a field and its rules are declared once.

enum class SoundFieldKind
{
    Float,  // float field; a decimal in a preset file
    Int,    // choice index, coarse step, voice count or target mask; a whole number in a file
    Switch  // bool field; a boolean parameter and "0"/"1" in a file
};

// Where a captured record takes a field from.
enum class CaptureSource
{
    Parameter, // the value as the user set it, converted by kind and held in captureLimit
    Constant   // always 0 / off
};

// A closed range a value is held in; inactive rows leave values alone.
struct FieldLimit
{
    bool active = false;
    float lowest = 0.0f;
    float highest = 0.0f;

    float apply (float value) const noexcept
    {
        if (! active) return value;
        return value < lowest ? lowest : (value > highest ? highest : value);
    }

    int apply (int value) const noexcept
    {
        if (! active) return value;
        const auto lo = (int) lowest, hi = (int) highest;
        return value < lo ? lo : (value > hi ? hi : value);
    }
};

struct SoundField
{
    const char* identifier;   // the parameter identifier, also the preset-file attribute name
    SoundFieldKind kind;
    void* (*locate) (PresetData&);

    CaptureSource captureSource = CaptureSource::Parameter;
    FieldLimit captureLimit {};   // Parameter rows, after rounding an Int to the nearest (ties to even)
    FieldLimit readLimit {};      // what the preset reader holds the value in
    FieldLimit sendLimit {};      // what applying and writing hold the record's value in
    bool alwaysOff = false;       // applied and written as off whatever the record holds
    bool readFromFile = true;     // false: the reader leaves the field at 0 / off

    float& floatIn (PresetData& p) const   { jassert (kind == SoundFieldKind::Float);  return *static_cast<float*> (locate (p)); }
    int& intIn (PresetData& p) const       { jassert (kind == SoundFieldKind::Int);    return *static_cast<int*> (locate (p)); }
    bool& switchIn (PresetData& p) const   { jassert (kind == SoundFieldKind::Switch); return *static_cast<bool*> (locate (p)); }

    float floatIn (const PresetData& p) const { return floatIn (const_cast<PresetData&> (p)); }
    int intIn (const PresetData& p) const     { return intIn (const_cast<PresetData&> (p)); }
    bool switchIn (const PresetData& p) const { return switchIn (const_cast<PresetData&> (p)); }

    // Copies this field from one record into another, whatever its kind.
    void copy (const PresetData& from, PresetData& to) const noexcept;

    // Row builders used by the table.
    SoundField capturedWithin (float lo, float hi) const;  // capture only
    SoundField readWithin (float lo, float hi) const;      // capture and reading
    SoundField keptWithin (float lo, float hi) const;      // capture, reading, applying and writing
    SoundField heldOff() const;                            // never taken from or given to a record
    SoundField notReadBack() const;
};

// Every parameter but output, performanceMode, cpuSaver and modulationBypass.
inline constexpr int numSoundFields = 239;

// Rows in the order a sound is pushed into the parameters.
const std::array<SoundField, numSoundFields>& getSoundFieldTable();
const SoundField* findSoundField (juce::StringRef identifier);

//==============================================================================
// Preset file attributes in writing order: the record's name, category and seed, and
// one attribute per table row.

enum class PresetFileValue
{
    Name,      // text
    Category,  // text
    Seed,      // signed 64-bit, written as decimal text
    Field      // the table row in `field`
};

struct PresetFileAttribute
{
    const char* name;
    PresetFileValue value;
    const SoundField* field; // Field attributes only
};

inline constexpr int numPresetFileAttributes = numSoundFields + 3;

const std::array<PresetFileAttribute, numPresetFileAttributes>& getPresetFileAttributes();
