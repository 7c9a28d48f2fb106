#pragma once

#include "editor/pages/PageKnob.h"

#include <cmath>

// No page feeds modulation into its knobs, so the timers settle any shown amount back to
// zero; a knob repaints only when its amount actually moves (NaN included).
inline void settleModulationDisplay (PageKnob& knob)
{
    if (! (std::abs (knob.modulationDisplayValue) < 0.0005f))
    {
        knob.modulationDisplayValue = 0.0f;
        knob.repaint();
    }
}
