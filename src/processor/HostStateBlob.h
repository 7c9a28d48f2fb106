#pragma once

#include "sound/PresetNames.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <string_view>

// The root tag of the host state blob: the type of the processor's parameter tree.
inline constexpr const char* hostStateRootTag = "QuorindHalvoFreeParameters";

// The largest state the instrument writes. Its root keeps six attributes: the preset index
// (at most 11 characters), the factory flag, and four texts of at most maxPresetTextLength
// characters (the preset's name and category, and the two an older state's saver migration
// reads), whose every character the writer may turn into a reference of up to ten bytes
// ("&#1114111;"). Each of the 243 parameters adds <PARAM id="..." value="..."/>, an id of
// at most 27 characters and a value the framework writes in at most 23: 73 bytes. The
// header, the root's tag and the rest of its attributes take well under 512 bytes. A real
// state is about 11.5 KB with no reference.
inline constexpr size_t largestWrittenHostStateReferences = 4 * maxPresetTextLength;
inline constexpr size_t largestWrittenHostStateTextBytes = largestWrittenHostStateReferences * 10 + 243 * 73 + 512;

// The restore's limits: those earlier versions wrote up to and restored, so a project saved
// by one of them still opens (its long texts are cut on the way in). They hold more than
// twice the largest state the instrument writes now; attributes, cheap to read past, keep
// a wider margin than the six an element carries.
inline constexpr size_t maxHostStateTextBytes = 1024 * 1024;
inline constexpr size_t maxHostStateAttributesPerElement = 64;
inline constexpr size_t maxHostStateCharacterReferences = 16384;
static_assert (maxHostStateTextBytes >= 2 * largestWrittenHostStateTextBytes);
static_assert (maxHostStateCharacterReferences >= 2 * largestWrittenHostStateReferences);

// The framework's binary XML starts with its mark ("VC2!") and the text's length, 32 bits each.
inline constexpr size_t hostStateBlobHeaderBytes = 8;

// How far into a blob the reader ever looks: the header, then the text up to one byte past
// its limit, which shows a text over the limit. A reader of a file needs no more of it.
inline constexpr size_t hostStateBlobBytesRead = hostStateBlobHeaderBytes + maxHostStateTextBytes + 1;

// The names in the state's tree: a parameter's child is <PARAM id="..." value="..."/>; the
// root carries the current-preset identity the instrument writes, and older states carried
// the saver as a switch before the performance mode existed.
namespace hostStateNames
{
inline const juce::Identifier parameterType { "PARAM" };
inline const juce::Identifier idKey { "id" };
inline const juce::Identifier valueKey { "value" };

// The index into the combined list, under the name states already saved carry.
inline const juce::Identifier factoryPresetIndexId { "factoryPresetIndex" };
inline const juce::Identifier currentPresetNameId { "currentPresetName" };
inline const juce::Identifier currentPresetCategoryId { "currentPresetCategory" };
inline const juce::Identifier currentPresetIsFactoryId { "currentPresetIsFactory" };
inline const juce::Identifier legacyCpuSaverId { "cpuSaver" };
inline const juce::Identifier performanceModeId { "performanceMode" };

// The root attributes a restore keeps: the identity, and the two the saver's migration reads.
inline const juce::Identifier* const rootAttributes[] {
    &factoryPresetIndexId, &currentPresetNameId, &currentPresetCategoryId, &currentPresetIsFactoryId,
    &legacyCpuSaverId, &performanceModeId,
};
} // namespace hostStateNames

// Reads a host state blob (the framework's binary XML: "VC2!", the text's length, the
// text, a zero byte) into the tree a restore hands the parameter state, or says why there
// is none. The text is checked in one pass without recursion (size, valid UTF-8, no
// document type or entity declaration, well-formed, two levels deep, bounded attributes
// and references) and the tree is built from it directly, never by the framework's parser.
// The tree keeps the root's tag as written (it matches ignoring case), the root attributes
// listed above in their order (each text bounded as a preset's name is, since every save
// writes it again, and the name on one line: the one place a restored text is bounded),
// and, for each parameter id that isParameterId accepts, the first child whose "id" names
// it, as <PARAM id value> (value only when it had one). Everything else the blob holds is
// left out, so a later save writes nothing foreign. A value is kept as the float its text
// rounds to (readDecimalFloat); the restore takes it as HostValueLimits::apply does.
juce::Result readHostStateBlob (const void* data, size_t sizeInBytes, juce::ValueTree& state,
                                const std::function<bool (std::string_view id)>& isParameterId = nullptr);
