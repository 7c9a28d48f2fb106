#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Writes performanceMode (clamped to 0..3) as one change gesture, then the legacy cpuSaver
// switch (on for a requested mode of 2 or more). A missing parameter skips its own write.
void setPerformanceMode (juce::AudioProcessorValueTreeState& state, int mode);

// The mode as the editor reads it back: performanceMode rounded half to even and clamped to
// 0..3; without that parameter, 2 when cpuSaver is on, else 1.
int readPerformanceMode (const juce::AudioProcessorValueTreeState& state);
