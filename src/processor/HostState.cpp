#include "processor/PluginProcessor.h"
#include "processor/HostStateBlob.h"
#include "sound/HostValueLimits.h"
#include "text/DecimalNumberText.h"
#include "text/UnicodeWhiteSpace.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The host state blob: the framework's binary XML ("VC2!", little-endian length, one line
// of XML, a zero byte) of the parameter tree, with the current-preset identity added as
// root attributes. No version and no seed: a restore re-seeds from the last applied sound.

namespace
{
using namespace hostStateNames;

constexpr int cpuSaverModeIndex = 2;

// Leading white space, an optional sign and digits, like C's strtol; anything else gives 0.
int readLeadingInteger (const juce::String& text)
{
    const long value = std::strtol (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit<long> (INT_MIN, INT_MAX, value);
}

// The identifiers of every parameter, sorted, to tell a blob's children apart.
std::vector<std::string> sortedParameterIds (const juce::AudioProcessorValueTreeState& parameters)
{
    std::vector<std::string> ids;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            ids.push_back (withId->paramID.toStdString());
    std::sort (ids.begin(), ids.end());
    return ids;
}

// The framework's reading of a boolean attribute: true when its first character after
// leading white space is 1, t, T, y or Y. The white space is the same in every locale.
bool readsAsTrue (const juce::String& text)
{
    const auto first = trimUnicodeWhiteSpaceAtStart (text)[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

// The parameter state alone would reset a parameter the blob does not mention to its
// default; it keeps its current value instead, under a child appended in the order the
// parameter state itself appends them (by identifier, character by character).
void addChildrenForUnmentionedParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray mentioned;
    for (const auto& child : tree)
        mentioned.add (child.getProperty (idKey).toString());

    juce::StringArray unmentioned;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (! mentioned.contains (withId->paramID))
                unmentioned.add (withId->paramID);

    unmentioned.sort (false);

    for (const auto& id : unmentioned)
    {
        juce::ValueTree child (parameterType);
        child.setProperty (idKey, id, nullptr);
        child.setProperty (valueKey, parameters.getRawParameterValue (id)->load(), nullptr);
        tree.appendChild (child, nullptr);
    }
}

// A tree skips a write within 2.2e-16 of the value it holds: written so, a denormal or a
// -0 would stay where its cleaned value belongs. The value's place among the child's
// properties, after the id, is kept.
void replaceValue (juce::ValueTree& child, float value)
{
    child.removeProperty (valueKey, nullptr);
    child.setProperty (valueKey, value, nullptr);
}

// Each value read as a preset file's is (HostValueLimits): what is no finite float takes
// the parameter's default (a NaN would reach the engine and silence every voice), the rest
// is held in the parameter's range.
void limitStoredValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
        if (auto* parameter = parameters.getParameter (child.getProperty (idKey).toString()))
            if (child.hasProperty (valueKey))
                replaceValue (child, HostValueLimits::of (*parameter).apply ((float) (double) child.getProperty (valueKey)));
}

// The parameter state may keep its tree's text where the parameter took a value it counts
// as equal (within 2.2e-16 on JUCE 7, one float step on JUCE 8): a state written from the
// tree would say what was read, not what plays. It is written from the parameters instead,
// into the copy alone, so the same sound saves the same text on either framework.
void writeTheValuesTheParametersPlay (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
        if (auto* value = parameters.getRawParameterValue (child.getProperty (idKey).toString()))
            if (child.hasProperty (valueKey))
                replaceValue (child, value->load());
}
} // namespace

void QuorindHalvoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameterState.copyState();
    if (! state.isValid())
        return;

    writeTheValuesTheParametersPlay (state, parameterState);

    const auto identity = presetLibrary.currentIdentity();
    state.setProperty (factoryPresetIndexId, identity.index, nullptr);
    state.setProperty (currentPresetNameId, identity.name, nullptr);
    state.setProperty (currentPresetCategoryId, identity.category, nullptr);
    state.setProperty (currentPresetIsFactoryId, identity.isFactory, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuorindHalvoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host expects silence on a blob that is not ours or is damaged: nothing changes.
    const auto parameterIds = sortedParameterIds (parameterState);
    const auto isParameterId = [&parameterIds] (std::string_view id)
    {
        return std::binary_search (parameterIds.begin(), parameterIds.end(), id, std::less<>());
    };

    juce::ValueTree restored;
    if (sizeInBytes <= 0 || readHostStateBlob (data, (size_t) sizeInBytes, restored, isParameterId).failed())
        return;

    const bool lacksPerformanceMode = ! restored.hasProperty (performanceModeId);
    const bool asksForSaver = restored.hasProperty (legacyCpuSaverId)
                              && readDecimalNumber (restored[legacyCpuSaverId].toString().toStdString()) >= 0.5;
    const bool migrateLegacySaver = lacksPerformanceMode && asksForSaver;

    // Without this the migration would fire again on every reload of a later save and
    // override the mode the user chose since.
    if (migrateLegacySaver)
        restored.removeProperty (legacyCpuSaverId, nullptr);

    limitStoredValues (restored, parameterState);
    addChildrenForUnmentionedParameters (restored, parameterState);
    parameterState.replaceState (restored);

    if (migrateLegacySaver)
        if (auto* mode = parameterState.getParameter (performanceModeId))
            mode->setValueNotifyingHost (mode->convertTo0to1 ((float) cpuSaverModeIndex));

    // Both texts come bounded from the blob reader, the name on one line. An open editor
    // shows the restored preset once the library has counted the restore.
    StoredPresetIdentity stored;
    stored.index = restored.hasProperty (factoryPresetIndexId) ? readLeadingInteger (restored[factoryPresetIndexId].toString()) : -1;
    if (restored.hasProperty (currentPresetIsFactoryId))
        stored.isFactory = readsAsTrue (restored[currentPresetIsFactoryId].toString());
    if (restored.hasProperty (currentPresetNameId))
        stored.name = restored[currentPresetNameId].toString();
    if (restored.hasProperty (currentPresetCategoryId))
        stored.category = restored[currentPresetCategoryId].toString();
    presetLibrary.restoreIdentity (stored);

    // Last: the audio thread reads everything above once it sees the flag.
    presetApplyPending.store (true, std::memory_order_release);
}
