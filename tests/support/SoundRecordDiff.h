#pragma once

#include "sound/SoundFieldTable.h"
#include "sound/PresetData.h"

#include <cstdint>
#include <initializer_list>

// The identifiers of every table field in which two sound records differ (exactly),
// plus "seed" when the seeds differ. Names and categories are not compared.
inline juce::StringArray differingSoundFields (const PresetData& a, const PresetData& b,
                                               std::initializer_list<const char*> ignored = {})
{
    juce::StringArray differing;

    for (const auto& field : getSoundFieldTable())
    {
        bool same = true;
        switch (field.kind)
        {
            case SoundFieldKind::Float:  same = field.floatIn (a) == field.floatIn (b);   break;
            case SoundFieldKind::Int:    same = field.intIn (a) == field.intIn (b);       break;
            case SoundFieldKind::Switch: same = field.switchIn (a) == field.switchIn (b); break;
        }

        bool isIgnored = false;
        for (const auto* id : ignored)
            isIgnored = isIgnored || juce::String (id) == field.identifier;

        if (! same && ! isIgnored)
            differing.add (field.identifier);
    }

    if (a.seed != b.seed)
        differing.add ("seed");

    return differing;
}

// Gives field number `index` of the table a value no other index gets, inside 0..1 for
// floats, so a mix-up between two fields shows.
inline void setDistinctValue (const SoundField& field, PresetData& record, int index)
{
    switch (field.kind)
    {
        case SoundFieldKind::Float:  field.floatIn (record) = 0.001f * (float) (index + 1); break;
        case SoundFieldKind::Int:    field.intIn (record) = 1000 + index;                  break;
        case SoundFieldKind::Switch: field.switchIn (record) = ! field.switchIn (record);  break;
    }
}
