#include "processor/PluginProcessor.h"
#include "sound/MusicalSafety.h"

// The sound the engine plays: read from the parameters at the start of every block, made
// musically safe, and published for the message thread.

void QuorindHalvoAudioProcessor::syncParametersToCurrentSound()
{
    modulationBypassState = 1;

    // The mode, the gain and every field but name, category and seed follow from the
    // parameter values alone, and only this function writes them: with the values
    // unchanged since the last block, reading and the safety step would rewrite them as
    // they stand.
    if (parameterBridge.takeValues())
    {
        currentPerformanceMode = parameterBridge.readPerformanceMode (currentPerformanceMode);
        outputGain = parameterBridge.readOutputGain();
        parameterBridge.readSound (currentSound);
        applyFreeMusicalSafetyToQuorindSound (currentSound);
        currentSoundSnapshot.publish (currentSound);
    }
    else if (currentSound.seed != currentSoundSnapshot.publishedSeed())
    {
        currentSoundSnapshot.publish (currentSound); // a hand-over's seed
    }
}

PresetData QuorindHalvoAudioProcessor::getCurrentSoundSnapshot() const
{
    return currentSoundSnapshot.read();
}
