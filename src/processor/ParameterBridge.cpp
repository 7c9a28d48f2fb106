#include "processor/PluginProcessor.h"

// Placeholder until the bridge lands: the current sound keeps its defaults.
void QuorindHalvoAudioProcessor::syncParametersToCurrentSound() {}
