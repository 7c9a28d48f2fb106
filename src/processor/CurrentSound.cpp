#include "processor/PluginProcessor.h"
#include "sound/MusicalSafety.h"

// The sound the engine plays: read from the parameters at the start of every block, made
// musically safe, and published for the message thread.

void QuorindHalvoAudioProcessor::syncParametersToCurrentSound()
{
    currentPerformanceMode = parameterBridge.readPerformanceMode (currentPerformanceMode);
    modulationBypassState = 1;
    outputGain = parameterBridge.readOutputGain();
    parameterBridge.readSound (currentSound);
    applyFreeMusicalSafetyToQuorindSound (currentSound);
    currentSoundSnapshot.publish (currentSound);
}

PresetData QuorindHalvoAudioProcessor::getCurrentSoundSnapshot() const
{
    return currentSoundSnapshot.read();
}
