/*
 * Converts between the editor's performance mode, an integer from 0 to 3, and the parameter state.
 * Writing stores the mode normalised over three steps and mirrors it into cpuSaver. Reading
 * prefers performanceMode's raw value, then falls back to cpuSaver, then to 1.
 */
#include "editor/PerformanceModeControl.h"

#include <algorithm>

void setPerformanceMode (juce::AudioProcessorValueTreeState& state, int mode)
{
    if (auto* performanceMode = state.getParameter ("performanceMode"))
    {
        const int clamped = std::clamp (mode, 0, 3);
        performanceMode->beginChangeGesture();
        // The normalised value has three steps, so mode 2 is stored as 2 / 3, about 0.667.
        performanceMode->setValueNotifyingHost ((float) clamped / 3.0f);
        performanceMode->endChangeGesture();
    }

    // Tested on the requested mode, before clamping.
    if (auto* cpuSaver = state.getParameter ("cpuSaver"))
        cpuSaver->setValueNotifyingHost (mode >= 2 ? 1.0f : 0.0f);
}

int readPerformanceMode (const juce::AudioProcessorValueTreeState& state)
{
    if (auto* performanceMode = state.getRawParameterValue ("performanceMode"))
        return std::clamp (juce::roundToInt (performanceMode->load()), 0, 3);

    if (auto* cpuSaver = state.getRawParameterValue ("cpuSaver"))
        return cpuSaver->load() >= 0.5f ? 2 : 1;

    return 1;
}
