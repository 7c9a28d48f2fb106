/*
 * Tests the processor's host state, which goes out in the framework's binary frame: a four-byte
 * magic, a little-endian length, one line of XML text and a closing zero. A fresh source and
 * target processor are built per test; most tests save the source, edit the XML or its raw text,
 * restore into the target, then compare values, identity and the bytes saved again. The
 * presetApplyPending flag is what tells an accepted restore from a refused one: each test lowers
 * it before restoring, and a refused blob must leave it down and the state byte-for-byte
 * unchanged. One test drives readHostStateBlob directly, with no processor.
 */
#include <gtest/gtest.h>

#include "OfflineHost.h"
#include "processor/HostStateBlob.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "sound/PresetNames.h"
#include "support/GuardedThread.h"
#include "support/HostileStateBlobs.h"
#include "support/LargestHostState.h"
#include "support/PresetLibraryFields.h"
#include "support/StateBlob.h"
#include "support/TempHome.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace
{
using Processor = QuorindHalvoAudioProcessor;

// Bytes 4 to 7, just after the magic, read as a little-endian length. There is no size check, so
// the blob must hold at least 8 bytes; only blobs this processor saved are passed in.
std::uint32_t lengthFieldOf (const juce::MemoryBlock& blob)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4);
}

// Decodes exactly the length field's count of bytes from offset 8. That leaves out the closing
// zero, since the length is the size minus 9.
juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) lengthFieldOf (blob));
}

// This is the framework's own reader of the frame, so a test sees the state as a host would. It
// yields null on an unreadable frame or text, and tests dereference it only for states they expect
// to be valid.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

// Reframes an edited element with the framework's writer, so the blob carries the same framing a
// host would hand back, not one built by the test helpers.
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// Returns the first child whose id attribute matches, or null. Callers dereference the result, so
// the id must be one the saved state holds.
juce::XmlElement* paramChild (juce::XmlElement& root, const char* id)
{
    return root.getChildByAttribute ("id", id);
}

class HostStateTest : public TempHomeTest
{
protected:
    // The base runs first, so the temporary home exists before either processor is built against
    // it.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        source = std::make_unique<Processor>();
        target = std::make_unique<Processor>();
    }

    // Teardown runs in the reverse order of SetUp, so no processor outlives the temporary home.
    void TearDown() override
    {
        source.reset();
        target.reset();
        TempHomeTest::TearDown();
    }

    // Sets the parameter through its normalised value, the path a host takes. A failing ASSERT_NE
    // here leaves only this helper, not the calling test.
    static void setPlain (Processor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.parameterState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // The raw value is the plain, denormalised number the parameter holds, e.g. 5 for a morphMode
    // of 5, not its 0..1 position.
    static float plainValue (Processor& processor, const char* id)
    {
        return processor.parameterState.getRawParameterValue (id)->load();
    }

    static float defaultOf (Processor& processor, const char* id)
    {
        return getDefaultPlainValue (*processor.parameterState.getParameter (id));
    }

    // The source's state with its root changed by `edit`, framed as the framework does.
    template <typename Edit>
    juce::MemoryBlock editedSourceBlob (Edit&& edit)
    {
        // The whole document goes through an XmlElement and back, so the framework's writer
        // re-serialises all of it, not just the edited part.
        auto xml = xmlOf (saveState (*source));
        edit (*xml);
        return blobOf (*xml);
    }

    // Restores each case's blob on a stack as small as a host's (1 MiB) and expects the
    // target exactly as it was, its pending flag down.
    template <typename Cases>
    void expectEachIgnored (const Cases& cases)
    {
        // The target starts away from its defaults, so a restore that changed it or reset it to
        // defaults would show in the byte comparison below.
        setPlain (*target, "tone", 0.123f);
        libraryFieldsOf (*target).currentPresetName = "Untouched";
        const auto before = saveState (*target);

        for (const auto& c : cases)
        {
            // The flag is lowered per case, so a raise from an earlier case cannot stand in for
            // this one.
            target->presetApplyPending = false;
            // Each restore runs on its own 1 MiB thread under a time guard. Deep recursion or a
            // hang then fails this case by its label instead of taking the test run down.
            runGuardedOnThread (c.what, 1024 * 1024, hangGuardSeconds, [&] { restoreState (*target, c.blob); });
            EXPECT_FALSE (target->presetApplyPending.load()) << c.what;
            EXPECT_EQ (saveState (*target), before) << c.what;
        }
    }

    // Both processors are rebuilt for every test by SetUp and destroyed by TearDown.
    std::unique_ptr<Processor> source, target;
};
} // namespace

TEST_F (HostStateTest, SavesOneLineOfParameterXmlInTheFrameworksBinaryFrame)
{
    const auto blob = saveState (*source);
    const auto* bytes = static_cast<const char*> (blob.getData());

    // More than 9 bytes means the magic, the length field and the closing zero all fit, with at
    // least one byte of text.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // 4 magic bytes, 4 length bytes and 1 closing zero lie outside the text. A 1009-byte blob
    // therefore carries a length of 1000.
    EXPECT_EQ (lengthFieldOf (blob), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = xmlTextOf (blob);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuorindHalvoFreeParameters factoryPresetIndex=\""))
        << text.substring (0, 120);
    EXPECT_TRUE (text.endsWith ("</QuorindHalvoFreeParameters>"));
    // No CR, LF or tab anywhere: the XML is written on one line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));

    const auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    juce::StringArray rootAttributes;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        rootAttributes.add (xml->getAttributeName (i));
    // The root attributes are expected in this exact order and no others, so a new root attribute
    // changes the saved bytes and must be added here.
    EXPECT_EQ (rootAttributes.joinIntoString (" "),
               "factoryPresetIndex currentPresetName currentPresetCategory currentPresetIsFactory");
    EXPECT_EQ (xml->getIntAttribute ("factoryPresetIndex"), source->currentPresetIdentity().index);
    EXPECT_EQ (xml->getStringAttribute ("currentPresetName"), source->currentPresetIdentity().name);
    EXPECT_EQ (xml->getStringAttribute ("currentPresetIsFactory"), source->currentPresetIdentity().isFactory ? "1" : "0");

    std::string previousId;
    int children = 0;
    for (auto* child : xml->getChildIterator())
    {
        ++children;
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");

        const auto id = child->getStringAttribute ("id").toStdString();
        // The std::string comparison is bytewise, so uppercase sorts before lowercase ("Z" < "a").
        // Because the order is strict, no id appears twice.
        EXPECT_LT (previousId, id) << "children ascend by character code";
        previousId = id;
    }
    // One PARAM child per parameter.
    EXPECT_EQ (children, numQuorindParameters);

    // The identity attributes are added to a copy of the tree at save time. Finding one on the
    // live tree would mean a save changed the processor's state.
    EXPECT_FALSE (source->parameterState.state.hasProperty ("factoryPresetIndex"))
        << "the identity goes on a copy, never on the live tree";
}

TEST_F (HostStateTest, RoundTripRestoresEveryValueAndTheIdentityToTheByte)
{
    setPlain (*source, "tone", 0.813f);
    setPlain (*source, "morphMode", 5.0f);
    setPlain (*source, "output", 0.3f);
    setPlain (*source, "performanceMode", 3.0f);
    setPlain (*source, "matrix7Amount", -0.4f);
    setPlain (*source, "lfo2Rate", 7.3f);
    auto identity = libraryFieldsOf (*source);
    identity.currentPresetCombinedIndex = 57;
    // The name holds every character XML must escape in an attribute, plus a non-ASCII letter in
    // UTF-8.
    identity.currentPresetName = "Quote \" & <Angle> 'n' " + juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9");
    identity.currentPresetCategory = "Pads & Drones";
    identity.currentPresetIsFactory = false;

    const auto blob = saveState (*source);
    // Lowered here, so the check below proves this restore raised it.
    target->presetApplyPending = false;
    restoreState (*target, blob);

    EXPECT_TRUE (target->presetApplyPending.load());
    for (const auto& spec : getParameterTable())
        EXPECT_EQ (plainValue (*target, spec.id), plainValue (*source, spec.id)) << spec.id;

    EXPECT_EQ (target->currentPresetIdentity().index, 57);
    EXPECT_EQ (target->currentPresetIdentity().name, source->currentPresetIdentity().name);
    EXPECT_EQ (target->currentPresetIdentity().category, "Pads & Drones");
    EXPECT_FALSE (target->currentPresetIdentity().isFactory);

    // Identity and values together save back to the very bytes that were restored.
    EXPECT_EQ (saveState (*target), blob);
}

TEST_F (HostStateTest, MalformedBlobsAreIgnoredSilently)
{
    const auto good = saveState (*source);
    const auto goodText = xmlTextOf (good);
    const auto goodLength = lengthFieldOf (good);

    struct Case { const char* what; juce::MemoryBlock blob; };
    // Each case breaks one layer. Some break the frame (size, magic, length field), some the XML,
    // some the expected root, and the last ones break nesting or use entities and a document type.
    const Case cases[] {
        { "one byte", juce::MemoryBlock ("V", 1) },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "bad magic", frameAround (goodText, {}, "VC3!") },
        { "length zero", frameAround (goodText, 0u) },
        { "length with its top bit set", frameAround (goodText, goodLength | 0x80000000u) },
        { "length cutting the text short", frameAround (goodText, goodLength / 2) },
        { "length beyond the data", frameAround (goodText.dropLastCharacters (40), goodLength) },
        { "not XML", frameAround ("just some words") },
        { "unclosed root", frameAround ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QuorindHalvoFreeParameters>"
                                        "<PARAM id=\"tone\" value=\"0.9\"/>") },
        { "another root", frameAround ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <SomeOtherPlugin>"
                                       "<PARAM id=\"tone\" value=\"0.9\"/></SomeOtherPlugin>") },
        // Each of these crashed the restore: the parser recursed per entity or level.
        { "self-referring entity", frameAround ("<!DOCTYPE x [<!ENTITY a \"x&a;\">]><QuorindHalvoFreeParameters "
                                                "currentPresetName=\"&a;\"><PARAM id=\"tone\" value=\"0.9\"/>"
                                                "</QuorindHalvoFreeParameters>") },
        { "a document type alone", frameAround ("<!DOCTYPE QuorindHalvoFreeParameters><QuorindHalvoFreeParameters>"
                                                "<PARAM id=\"tone\" value=\"0.9\"/></QuorindHalvoFreeParameters>") },
        { "nested 4,000 levels", frameAround ("<QuorindHalvoFreeParameters><PARAM id=\"tone\" value=\"0.9\">"
                                              + nested ("a", 4000) + "</PARAM></QuorindHalvoFreeParameters>") },
        { "nested 32,000 levels", frameAround ("<QuorindHalvoFreeParameters>" + nested ("PARAM", 32000)
                                               + "</QuorindHalvoFreeParameters>") },
        { "three levels", frameAround ("<QuorindHalvoFreeParameters><PARAM id=\"tone\" value=\"0.9\"><x/></PARAM>"
                                       "</QuorindHalvoFreeParameters>") },
        { "mismatched end tag", frameAround ("<QuorindHalvoFreeParameters><PARAM id=\"tone\" value=\"0.9\"></PARAMS>"
                                             "</QuorindHalvoFreeParameters>") },
    };

    // Every case must be refused, leaving the target's values and identity untouched and its flag
    // down.
    expectEachIgnored (cases);
}

// Each of these once hung the restore, overflowed its stack or took seconds, inside the
// host's project load. They are refused before anything reads them as XML.
TEST_F (HostStateTest, HostileCopiesOfARealStateAreIgnoredWithoutHangOrCrash)
{
    // The hostile blobs are built from the raw text of a valid state, so each differs from a real
    // state only in its damage.
    expectEachIgnored (hostileStateBlobsFrom (textBytesOf (saveState (*source))));
}

// What a blob brings that the instrument does not know (extra attributes, foreign
// children, later children for a parameter already named) is read past and never saved
// again, so the next save is the one a clean state gives.
TEST_F (HostStateTest, ForeignPartsOfARestoredStateAreLeftOut)
{
    setPlain (*source, "tone", 0.81f);
    setPlain (*source, "width", 0.27f);
    const auto clean = saveState (*source);

    std::string extras;
    // Sixty unknown attributes, extra0="0" to extra59="59", to add to chosen elements.
    for (int i = 0; i < 60; ++i)
        extras += " extra" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

    // On every eighth child, which keeps the text within its limit.
    auto text = textBytesOf (clean);
    int child = 0;
    // The search restarts one byte past each match, which skips the tag just found; the inserted
    // attributes contain no "<PARAM", so no tag is found twice.
    for (auto at = text.find ("<PARAM"); at != std::string::npos; at = text.find ("<PARAM", at + 1))
        if (child++ % 8 == 0)
            text.insert (at + 6, extras);
    // The first root attribute is factoryPresetIndex, so this puts the extras at the front of the
    // root's attributes.
    text.insert (text.find (" factoryPresetIndex"), extras);
    // Before the first child go a comment, loose text, an unknown element, a PARAM with an unknown
    // id, a CDATA section whose text looks like a PARAM, and a processing instruction.
    text.insert (text.find ("<PARAM"), "<!-- a note --> words <FOREIGN a=\"1\"/><PARAM id=\"noSuchParameter\" value=\"1\"/>"
                                       "<![CDATA[<PARAM id=\"tone\" value=\"0.5\"/>]]><?pi x?>");
    // Just before the closing root tag go a second tone child with another value and a width child
    // with no value. Both come after the real children, so both must be ignored.
    text.insert (text.rfind ("</"), "<PARAM id=\"tone\" value=\"0.1\"/><PARAM id=\"width\"/>");

    restoreState (*target, frameAroundBytes (text));

    // The first tone child counts, so its 0.81 holds and the later 0.1 has no effect.
    EXPECT_FLOAT_EQ (plainValue (*target, "tone"), 0.81f);
    // The valueless width comes after a width child that has a value, so it does not fall back to
    // the default the way a lone valueless child does.
    EXPECT_FLOAT_EQ (plainValue (*target, "width"), 0.27f);
    // None of the added parts survive into the next save.
    EXPECT_EQ (saveState (*target), clean);
}

// A state at each of the limits is restored; the texts it keeps are cut to a preset
// name's length.
TEST_F (HostStateTest, StatesAtTheLimitsAreRestored)
{
    const auto valid = textBytesOf (saveState (*source));
    // The 6 is the length of "<PARAM", so this is the spot just after the first child's tag name.
    const auto afterFirstParamTag = valid.find ("<PARAM") + 6;

    std::string sixtyTwoMore;  // than the PARAM's two
    for (int i = 0; i < 62; ++i)
        sixtyTwoMore += " z" + std::to_string (i) + "=\"1\"";

    const auto withName = [&valid] (const std::string& escapedName)
    {
        auto text = valid;
        // The 19 is the length of currentPresetName=" with its opening quote, so start is the
        // first character of the name.
        const auto start = text.find ("currentPresetName=\"") + 19;
        // The name goes in as raw text, so callers pass it already escaped.
        text.replace (start, text.find ('"', start) - start, escapedName);
        return text;
    };

    struct Case { const char* what; std::string text; juce::String name; };
    // The cases push one limit each to its edge: the attribute count on a PARAM, the count of
    // character references, the total text size, and every form of reference.
    const Case cases[] {
        { "64 attributes on a PARAM", std::string (valid).insert (afterFirstParamTag, sixtyTwoMore), source->currentPresetIdentity().name },
        { "as many character references as allowed", withName (repeated ("&#233;", (int) maxHostStateCharacterReferences)),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), maxPresetTextLength) },
        { "text at the limit", std::string (valid).insert (valid.find ("<PARAM"), std::string (maxHostStateTextBytes - valid.size(), ' ')),
          source->currentPresetIdentity().name },
        { "every kind of reference", withName ("&#233;t&#xE9; &AMP; &lt;&gt;&quot;&apos; &#x1F600;&#128512;"),
          juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 & <>\"' \xf0\x9f\x98\x80\xf0\x9f\x98\x80") },
    };

    // Each case restores into the same target, so the name is reset and the flag lowered first, so
    // that both checks reflect this restore alone.
    for (const auto& c : cases)
    {
        libraryFieldsOf (*target).currentPresetName = "Before";
        target->presetApplyPending = false;
        restoreState (*target, frameAroundBytes (c.text));

        EXPECT_TRUE (target->presetApplyPending.load()) << c.what;
        EXPECT_EQ (target->currentPresetIdentity().name, c.name) << c.what;

        // What the restore kept is saved as a state the instrument restores again.
        auto again = std::make_unique<Processor>();
        // A third processor restores the target's save, proving that what the restore kept is
        // itself a state within the limits.
        restoreState (*again, saveState (*target));
        EXPECT_EQ (again->currentPresetIdentity().name, c.name) << c.what;
    }
}

// A file's reader hands the restore only the blob's first hostStateBlobBytesRead bytes:
// whatever a blob holds past them, its start reads as the whole blob does.
TEST (HostStateBlobStartTest, TheStartOfABlobReadsAsTheWholeBlob)
{
    const std::string valid = "<QuorindHalvoFreeParameters currentPresetName=\"Pad\"><PARAM id=\"gain\" value=\"0.5\"/>"
                              "</QuorindHalvoFreeParameters>";
    // Spaces go before the first PARAM until the text is textBytes long; textBytes must not be
    // smaller than the state.
    const auto padded = [&valid] (size_t textBytes) { return std::string (valid).insert (valid.find ("<PARAM"), textBytes - valid.size(), ' '); };
    // Appends bytes after the blob's closing zero, outside anything its length field covers.
    const auto followedBy = [] (juce::MemoryBlock blob, size_t numBytes, char byte)
    {
        const std::string more (numBytes, byte);
        blob.append (more.data(), more.size());
        return blob;
    };
    // Twice the read window, so every case has bytes past the point where the start is cut off.
    const auto moreThanRead = 2 * hostStateBlobBytesRead;

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "a state, then bytes past its zero", followedBy (frameAroundBytes (valid), moreThanRead, 'x') },
        { "text at the limit, then bytes past its zero", followedBy (frameAroundBytes (padded (maxHostStateTextBytes)), moreThanRead, 'x') },
        { "text one byte past the limit", frameAroundBytes (padded (maxHostStateTextBytes + 1)) },
        { "text far past the limit", frameAroundBytes (padded (moreThanRead)) },
        { "a length past the state's zero, then bytes", followedBy (frameAroundBytes (valid, (std::uint32_t) moreThanRead), moreThanRead, 'x') },
        { "a length that cuts the text, then bytes", followedBy (frameAroundBytes (valid, (std::uint32_t) valid.size() - 2), moreThanRead, 'x') },
    };

    // Only "gain" counts as a parameter id, so the test does not depend on the processor's
    // parameter list.
    const auto isParameterId = [] (std::string_view id) { return id == "gain"; };

    for (const auto& [what, blob] : cases)
    {
        SCOPED_TRACE (what);
        // Every blob is larger than the window, so the second read below really sees a cut-off
        // blob.
        ASSERT_GT (blob.getSize(), hostStateBlobBytesRead);

        juce::ValueTree whole, start;
        const auto fromWhole = readHostStateBlob (blob.getData(), blob.getSize(), whole, isParameterId);
        const auto fromStart = readHostStateBlob (blob.getData(), hostStateBlobBytesRead, start, isParameterId);

        // The two reads must give the same error text, the same outcome and equivalent trees: the
        // bytes past the window never change a result.
        EXPECT_EQ (fromStart.getErrorMessage(), fromWhole.getErrorMessage());
        EXPECT_EQ (fromStart.wasOk(), fromWhole.wasOk());
        EXPECT_TRUE (start.isEquivalentTo (whole));
    }
}

TEST_F (HostStateTest, RootTagInAnyLetterCaseIsAcceptedAndKept)
{
    setPlain (*source, "tone", 0.9f);

    for (const auto* tag : { "QUORINDHALVOFREEPARAMETERS", "quorindhalvofreeparameters" })
    {
        // Only the root's tag name changes. The values and identity stay as the source saved them.
        const auto blob = editedSourceBlob ([tag] (juce::XmlElement& root) { root.setTagName (tag); });
        restoreState (*target, blob);

        EXPECT_FLOAT_EQ (plainValue (*target, "tone"), 0.9f) << tag;
        // The tag is kept as it was restored and written back in that same case.
        EXPECT_EQ (xmlOf (saveState (*target))->getTagName(), tag);
    }
}

TEST_F (HostStateTest, IdentityComesFromTheRootAttributesWithFallbacks)
{
    const int factoryCount = (int) target->getFactoryPresets().size();
    ASSERT_GT (factoryCount, 0);
    // Index strings for the first and second user presets (combined indices count factory presets
    // first) and for the first index past both lists.
    const juce::String firstUser (factoryCount), secondUser (factoryCount + 1), beyond (factoryCount + 2);

    PresetData userA, userB;
    userA.name = "User A";
    userB.name = "User B";
    userA.category = userB.category = "Mine";
    // Two user presets, so the second one's combined index is factoryCount + 1.
    libraryFieldsOf (*target).userPresets = { UserPreset (userA), UserPreset (userB) };

    const auto& factory0 = target->getFactoryPresets().front();

    using Attributes = std::map<juce::String, juce::String>;
    struct Case
    {
        const char* what;
        Attributes attributes;
        int index;
        juce::String name, category;
        bool isFactory;
    };

    // Among the cases: with no flag, an index inside the factory list means a factory preset.
    // Index text reads as the number it starts with ("+7abc" as 7, "abc" as 0). An empty name is
    // recovered from whichever list the index falls in, and that list then decides isFactory
    // whatever the flag says. Each CR and each LF in a name becomes a space, so CRLF gives two.
    const Case cases[] {
        { "no identity at all", {}, -1, "Before", "Earlier", false },
        { "flag absent, index in the factory list",
          { { "factoryPresetIndex", "0" }, { "currentPresetName", "N" }, { "currentPresetCategory", "C" } }, 0, "N", "C", true },
        { "flag absent, index past the factory list",
          { { "factoryPresetIndex", firstUser }, { "currentPresetName", "N" } }, factoryCount, "N", "Earlier", false },
        { "flag yes", { { "currentPresetIsFactory", "yes" } }, -1, "Before", "Earlier", true },
        { "flag with space and T", { { "currentPresetIsFactory", " T" } }, -1, "Before", "Earlier", true },
        { "flag after white space of any locale",
          { { "currentPresetIsFactory", juce::String::fromUTF8 ("\xe3\x80\x80\xc2\xa0" "1") } }, -1, "Before", "Earlier", true },
        { "flag 0", { { "currentPresetIsFactory", "0" } }, -1, "Before", "Earlier", false },
        { "flag no", { { "currentPresetIsFactory", "no" } }, -1, "Before", "Earlier", false },
        { "flag empty", { { "currentPresetIsFactory", "" } }, -1, "Before", "Earlier", false },
        { "index with sign and tail", { { "factoryPresetIndex", " +7abc" }, { "currentPresetIsFactory", "1" } }, 7, "Before", "Earlier", true },
        { "index not a number", { { "factoryPresetIndex", "abc" }, { "currentPresetIsFactory", "1" } }, 0, "Before", "Earlier", true },
        { "negative index", { { "factoryPresetIndex", "-2" }, { "currentPresetIsFactory", "1" } }, -2, "Before", "Earlier", true },
        { "empty name recovered from the factory list",
          { { "factoryPresetIndex", "0" }, { "currentPresetName", "" }, { "currentPresetIsFactory", "0" } },
          0, factory0.name, factory0.category, true },
        { "empty name recovered from the user list",
          { { "factoryPresetIndex", secondUser }, { "currentPresetName", "" }, { "currentPresetIsFactory", "1" } },
          factoryCount + 1, "User B", "Mine", false },
        { "empty name beyond both lists stays empty",
          { { "factoryPresetIndex", beyond }, { "currentPresetName", "" }, { "currentPresetIsFactory", "1" } },
          factoryCount + 2, "", "Earlier", true },
        { "empty name without an index stays empty",
          { { "currentPresetName", "" } }, -1, "", "Earlier", false },
        { "line breaks in a name become spaces",
          { { "currentPresetName", "Two\r\nLines\nHere" } }, -1, "Two  Lines Here", "Earlier", false },
    };

    for (const auto& c : cases)
    {
        // Writes through this reach the target's identity, as the round-trip test also relies on.
        auto identity = libraryFieldsOf (*target);
        // The index is set to 99 beforehand; cases that expect -1 therefore show that a missing
        // index sets -1, not that the index was left alone.
        identity.currentPresetCombinedIndex = 99;
        identity.currentPresetName = "Before";
        identity.currentPresetCategory = "Earlier";
        // The flag is set to the opposite of what each case expects, so each expectation can pass
        // only if the restore wrote the flag.
        identity.currentPresetIsFactory = ! c.isFactory;

        const auto blob = editedSourceBlob ([&c] (juce::XmlElement& root)
        {
            // All four identity attributes are removed first, so only the case's own attributes
            // reach the restore.
            for (const auto* name : { "factoryPresetIndex", "currentPresetName", "currentPresetCategory", "currentPresetIsFactory" })
                root.removeAttribute (name);
            for (const auto& [name, value] : c.attributes)
                root.setAttribute (name, value);
        });

        restoreState (*target, blob);
        EXPECT_EQ (target->currentPresetIdentity().index, c.index) << c.what;
        EXPECT_EQ (target->currentPresetIdentity().name, c.name) << c.what;
        EXPECT_EQ (target->currentPresetIdentity().category, c.category) << c.what;
        EXPECT_EQ (target->currentPresetIdentity().isFactory, c.isFactory) << c.what;
    }
}

TEST_F (HostStateTest, LegacySaverOnTheRootMigratesToTheCpuSaverModeOnlyOnce)
{
    // The source sits in mode 0 with its cpuSaver parameter on, so the PARAM children alone would
    // ask for the saver.
    setPlain (*source, "performanceMode", 0.0f);
    setPlain (*source, "cpuSaver", 1.0f);

    const auto withRoot = [this] (std::map<juce::String, juce::String> attributes)
    {
        return editedSourceBlob ([&attributes] (juce::XmlElement& root)
        {
            for (const auto& [name, value] : attributes)
                root.setAttribute (name, value);
        });
    };

    // Only the root attributes count, never the PARAM children.
    restoreState (*target, withRoot ({}));
    // The root has no cpuSaver attribute; the saver appears only as a PARAM child, and the mode
    // stays 0.
    EXPECT_EQ (plainValue (*target, "performanceMode"), 0.0f) << "saver asked for by a parameter only";

    restoreState (*target, withRoot ({ { "cpuSaver", "1" }, { "performanceMode", "0" } }));
    EXPECT_EQ (plainValue (*target, "performanceMode"), 0.0f) << "the root names a mode";

    restoreState (*target, withRoot ({ { "cpuSaver", "0.4" } }));
    EXPECT_EQ (plainValue (*target, "performanceMode"), 0.0f) << "saver below one half";

    // A long negative exponent reads as 0, as in the values test, so no migration happens.
    restoreState (*target, withRoot ({ { "cpuSaver", "0.5e-4294967296" } }));
    EXPECT_EQ (plainValue (*target, "performanceMode"), 0.0f) << "saver at 0, with a long exponent";

    restoreState (*target, withRoot ({ { "cpuSaver", "1" } }));
    // Only a root cpuSaver of one half or more, with no mode named on the root, moves
    // performanceMode to 2.
    EXPECT_EQ (plainValue (*target, "performanceMode"), 2.0f) << "a legacy state asking for the saver";
    EXPECT_EQ (plainValue (*target, "cpuSaver"), 1.0f) << "the saver switch itself stays as restored";

    // The user then picks another mode; saving and reloading must keep it.
    EXPECT_FALSE (xmlOf (saveState (*target))->hasAttribute ("cpuSaver"));
    setPlain (*target, "performanceMode", 3.0f);
    auto third = std::make_unique<Processor>();
    restoreState (*third, saveState (*target));
    EXPECT_EQ (plainValue (*third, "performanceMode"), 3.0f);
}

TEST_F (HostStateTest, MissingChildrenKeepTheirValueAndMissingValuesTakeTheDefault)
{
    setPlain (*source, "tone", 0.2f);
    setPlain (*source, "width", 0.9f);
    setPlain (*target, "tone", 0.77f);
    setPlain (*target, "width", 0.1f);

    const auto blob = editedSourceBlob ([] (juce::XmlElement& root)
    {
        // A removed child keeps the target's own 0.77, while a child without a value falls to the
        // default.
        root.removeChildElement (paramChild (root, "tone"), true);
        paramChild (root, "width")->removeAttribute ("value");
    });
    restoreState (*target, blob);

    EXPECT_FLOAT_EQ (plainValue (*target, "tone"), 0.77f);
    EXPECT_EQ (plainValue (*target, "width"), defaultOf (*target, "width"));
}

TEST_F (HostStateTest, NonFiniteValuesRestoreAsTheParameterDefault)
{
    const std::pair<const char*, const char*> poisoned[] {
        { "tone", "nan" }, { "width", "inf" }, { "morphMode", "-inf" }, { "chorus", "NaN" }, { "cutoff", "1e999" },
        { "lfo1Rate", "nan" }, { "output", "inf" },
    };

    // The 0.6 prefill is not a default, so each check below shows the default came from the
    // restore.
    for (const auto& [id, text] : poisoned)
        setPlain (*target, id, 0.6f);

    const auto blob = editedSourceBlob ([&poisoned] (juce::XmlElement& root)
    {
        for (const auto& [id, text] : poisoned)
            paramChild (root, id)->setAttribute ("value", text);
    });
    restoreState (*target, blob);

    for (const auto& [id, text] : poisoned)
        EXPECT_EQ (plainValue (*target, id), defaultOf (*target, id)) << id << " = " << text;

    const auto saved = xmlOf (saveState (*target));
    for (const auto& [id, text] : poisoned)
        EXPECT_TRUE (std::isfinite (paramChild (*saved, id)->getDoubleAttribute ("value"))) << "saved again: " << id;

    // The non-finite texts must not reach the sound values or the output gain either.
    target->syncParametersToCurrentSound();
    EXPECT_TRUE (std::isfinite (target->currentSound.tone) && std::isfinite (target->currentSound.cutoff)
                 && std::isfinite (target->outputGain));
}

// A value's text reads as the number it starts with, however long its exponent: the
// framework's reader kept the exponent in an int, so 0.5e-4294967296 played as 0.5.
TEST_F (HostStateTest, ValuesReadAsTheNumberTheirTextStartsWith)
{
    const auto toneDefault = defaultOf (*target, "tone");
    // The range's ends are what out-of-range finite values clamp to.
    const auto& toneRange = target->parameterState.getParameter ("tone")->getNormalisableRange();

    // A text is read as the number it starts with: "0x10" reads as 0, and "&#48;" is decoded by
    // the XML to '0' first. Finite values clamp to the range. A value that rounds past the largest
    // float, or any infinity or NaN, takes the default.
    const std::pair<const char*, float> cases[] {
        { "0.5e-4294967296", 0.0f },
        { "-0.5e-4294967296", 0.0f },
        { "1e-99999999999999999999", 0.0f },
        { "1e-40", 0.0f },                     // a denormal float
        { "0.25", 0.25f },
        { "+0.25", 0.25f },
        { " 2.5e-1", 0.25f },
        { "0.25 and more", 0.25f },
        { "&#48;.25", 0.25f },
        { "0x10", 0.0f },
        { "abc", 0.0f },
        { "", 0.0f },
        { "1e30", toneRange.end },
        { "3.4028235e38", toneRange.end },     // the largest float as printed
        { "3.40282347e38", toneRange.end },
        { "-3.4028235e38", toneRange.start },
        { "3.4028235677973366e38", toneRange.end },    // just below halfway past it: rounded once
        { "-3.4028235677973366e38", toneRange.start },
        { "3.4028236e38", toneDefault },       // rounds past the largest float: as not a number
        { "0.5e4294967296", toneDefault },
        { "1e300", toneDefault },
        { "-1e999", toneDefault },
        { "nan", toneDefault },
        { "inf", toneDefault },
    };

    // The value's text as it stands in the XML, escaped.
    const auto savedText = textBytesOf (saveState (*source));
    const std::string toneValue = "id=\"tone\" value=\"";
    // The 17 is the length of toneValue, the text before the value.
    const auto valueStart = savedText.find (toneValue) + toneValue.size();
    // Catches a failed find: npos plus 17 wraps round to 16, which is not greater than 17.
    ASSERT_GT (valueStart, toneValue.size());

    for (const auto& [text, expected] : cases)
    {
        auto edited = savedText;
        // Replaces the old value up to its closing quote, whatever its length.
        edited.replace (valueStart, edited.find ('"', valueStart) - valueStart, text);

        // Reset to 0.6 for each case, so a value the restore left alone would show.
        setPlain (*target, "tone", 0.6f);
        restoreState (*target, frameAroundBytes (edited));
        EXPECT_EQ (plainValue (*target, "tone"), expected) << "\"" << text << "\"";
    }
}

TEST_F (HostStateTest, TheOfflineHostSavesAndRestoresTheSameBlob)
{
    OfflineHost first, second;
    const auto blob = first.saveState();
    // Room for the magic that is compared next.
    ASSERT_GT (blob.getSize(), 4u);
    EXPECT_EQ (std::memcmp (blob.getData(), "VC2!", 4), 0);

    second.restoreState (blob);
    EXPECT_EQ (second.saveState(), blob);
}

// The parameter state looks each parameter's child up by scanning the children: a blob of
// tens of thousands of children made that a scan of them all per parameter. Only the
// first child naming each parameter is ever read, and only those are kept.
TEST_F (HostStateTest, OnlyTheFirstChildOfEachParameterIsKeptHoweverManyABlobHolds)
{
    juce::MemoryOutputStream text;
    text << "<QuorindHalvoFreeParameters currentPresetName=\"Crowd\">";
    text << "<PARAM id=\"tone\" value=\"0.25\"/>";
    // As many children as the size limit allows.
    for (int i = 0; text.getDataSize() < maxHostStateTextBytes - 100; ++i)
        text << "<PARAM id=\"" << (i % 2 == 0 ? juce::String ("tone") : "unknown" + juce::String (i)) << "\" value=\"0.75\"/>";
    text << "</QuorindHalvoFreeParameters>";

    restoreState (*target, frameAround (text.toString()));

    // The first tone child wins over the thousands of later ones that say 0.75.
    EXPECT_FLOAT_EQ (plainValue (*target, "tone"), 0.25f) << "the first child of an id counts";
    EXPECT_EQ (target->currentPresetIdentity().name, "Crowd");
    // Repeated and unknown children are dropped: the tree keeps exactly one child per parameter.
    EXPECT_EQ (target->parameterState.state.getNumChildren(), target->getParameters().size());
}

// The largest state the instrument can write restores, and saves again to the same bytes;
// it stays within the bounds the restore's limits are measured against.
TEST_F (HostStateTest, TheLargestStateTheInstrumentWritesRestoresToTheByte)
{
    const auto largest = largestWritableHostState (*source);
    const auto text = textBytesOf (largest);
    const auto atTheCap = textTheWriterEscapesLongest (maxPresetTextLength);

    EXPECT_EQ (source->currentPresetIdentity().name, atTheCap);
    EXPECT_EQ (source->currentPresetIdentity().category, atTheCap);
    // Name and category both sit at the cap, each made of characters the writer escapes.
    EXPECT_EQ (countOf (text, '&'), 4u * maxPresetTextLength) << "each kept text at the cap, every character a reference";
    // The largest written state must fit the measured bounds the restore's limits are set against.
    EXPECT_LE (text.size(), largestWrittenHostStateTextBytes) << text.size() << " bytes";
    EXPECT_LE (countOf (text, '&'), largestWrittenHostStateReferences);

    target->presetApplyPending = false;
    restoreState (*target, largest);

    EXPECT_TRUE (target->presetApplyPending.load());
    EXPECT_EQ (target->currentPresetIdentity().name, atTheCap);
    // The largest state carries INT_MIN as its index, and the restore keeps it.
    EXPECT_EQ (target->currentPresetIdentity().index, INT_MIN);
    EXPECT_EQ (saveState (*target), largest);
}

// A sound named, and filed, in each character the writer escapes, longer than the cap:
// its state restores with both texts cut to the cap and saves again to the same bytes.
TEST_F (HostStateTest, IdentitiesInEveryEscapedCharacterRoundTripCutToTheCap)
{
    struct Case { const char* what; juce::juce_wchar character; juce::juce_wchar keptInName; juce::juce_wchar keptInCategory; };
    // Each case names the character written and the character kept in the name and in the
    // category. A line feed or carriage return becomes a space in the name only, and a lone
    // surrogate becomes U+FFFD in both.
    const Case cases[] {
        { "the last code point", 0x10FFFF, 0x10FFFF, 0x10FFFF },
        { "an emoji", 0x1F3B5, 0x1F3B5, 0x1F3B5 },
        { "a kana", 0x3042, 0x3042, 0x3042 },
        { "an accented letter", 0xE9, 0xE9, 0xE9 },
        { "an ampersand", '&', '&', '&' },
        { "a double quote", '"', '"', '"' },
        { "a single quote", '\'', '\'', '\'' },
        { "a less-than sign", '<', '<', '<' },
        { "a greater-than sign", '>', '>', '>' },
        { "a control character", 0x01, 0x01, 0x01 },
        { "a tab", '\t', '\t', '\t' },
        { "a line feed", '\n', ' ', '\n' },
        { "a carriage return", '\r', ' ', '\r' },
        { "a lone surrogate", 0xD800, 0xFFFD, 0xFFFD },
    };

    const auto times = [] (int count, juce::juce_wchar character)
    {
        return juce::String::repeatedString (juce::String::charToString (character), count);
    };

    for (const auto& c : cases)
    {
        PresetData sound;
        // Forty characters past the cap, so the cut always applies.
        sound.name = times (maxPresetTextLength + 40, c.character);
        sound.category = sound.name;
        source->applyPresetData (sound);
        const auto blob = saveState (*source);

        target->presetApplyPending = false;
        restoreState (*target, blob);

        EXPECT_TRUE (target->presetApplyPending.load()) << c.what;
        EXPECT_EQ (target->currentPresetIdentity().name, times (maxPresetTextLength, c.keptInName)) << c.what;
        EXPECT_EQ (target->currentPresetIdentity().category, times (maxPresetTextLength, c.keptInCategory)) << c.what;
        // The cut state saves back to the same bytes, so the cut happened before the source's
        // save, not only in the restore.
        EXPECT_EQ (saveState (*target), blob) << c.what;
    }
}

// The user presets that once made a saved project lose its whole state: a name or category
// far longer than anyone types, in the preset file as written. Listed cut to the cap,
// picked, saved, restored and saved again.
TEST_F (HostStateTest, LongUserPresetIdentitiesSurviveTheHostsSaveAndRestore)
{
    const auto times = [] (int count, const char* utf8) { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), count); };

    struct Case { const char* file; juce::String name, category, keptName, keptCategory; };
    const Case cases[] {
        { "kana.adpreset", times (16400, "\xe3\x81\x82"), "User", times (maxPresetTextLength, "\xe3\x81\x82"), "User" },
        { "letters.adpreset", times (1040000, "a"), "User", times (maxPresetTextLength, "a"), "User" },
        { "accents.adpreset", "Accents", times (20000, "\xc3\xa9"), "Accents", times (maxPresetTextLength, "\xc3\xa9") },
    };

    ASSERT_TRUE (userPresetFolder().createDirectory().wasOk());
    for (const auto& c : cases)
    {
        juce::MemoryOutputStream text;
        // A user preset file written by hand, as a user's own file might be: a single element with
        // name, category and one value.
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        text << "<QUORIND_HALVO_PRESET name=\"" << c.name << "\" category=\"" << c.category << "\" tone=\"0.25\"/>\r\n";
        ASSERT_TRUE (userPresetFolder().getChildFile (c.file).replaceWithData (text.getData(), text.getDataSize()));
        // Every file stays under 1 MiB.
        ASSERT_LE (text.getDataSize(), 1024u * 1024u) << c.file;
    }

    Processor withPresets;
    // All three files are listed, with their texts already cut to the cap.
    ASSERT_EQ (withPresets.getUserPresets().size(), std::size (cases));

    for (const auto& c : cases)
    {
        const auto listed = std::find_if (withPresets.getUserPresets().begin(), withPresets.getUserPresets().end(),
                                          [&c] (const PresetData& p) { return p.category == c.keptCategory && p.name == c.keptName; });
        ASSERT_NE (listed, withPresets.getUserPresets().end()) << c.file;

        // The combined index counts factory presets first, then the listed preset's place among
        // the user presets.
        withPresets.applyPresetAt ((int) withPresets.getFactoryPresets().size() + (int) std::distance (withPresets.getUserPresets().begin(), listed));
        const auto blob = saveState (withPresets);

        target->presetApplyPending = false;
        restoreState (*target, blob);

        EXPECT_TRUE (target->presetApplyPending.load()) << c.file;
        EXPECT_EQ (target->currentPresetIdentity().name, c.keptName) << c.file;
        EXPECT_EQ (target->currentPresetIdentity().category, c.keptCategory) << c.file;
        EXPECT_FLOAT_EQ (plainValue (*target, "tone"), 0.25f) << c.file;
        EXPECT_EQ (saveState (*target), blob) << c.file;
    }
}

// A value's text is kept as the number it reads as: the text itself, saved again with its
// characters escaped, would make a state larger than a restore accepts.
TEST_F (HostStateTest, RestoredValuesAreSavedAsTheNumbersTheyReadAs)
{
    auto text = textBytesOf (saveState (*source));
    const auto start = text.find ("id=\"tone\" value=\"") + 17;
    // Each é takes two bytes in UTF-8, so room of them add about twice room bytes. For a gap of
    // 1000 bytes, room is 492, adding 984 bytes plus "0.25"; the old value's removal leaves the
    // margin checked next.
    const auto room = (maxHostStateTextBytes - text.size()) / 2 - 8;
    text.replace (start, text.find ('"', start) - start, "0.25" + repeated ("\xc3\xa9", (int) room));
    ASSERT_LE (text.size(), maxHostStateTextBytes);

    restoreState (*target, frameAroundBytes (text));
    EXPECT_FLOAT_EQ (plainValue (*target, "tone"), 0.25f);

    const auto saved = saveState (*target);
    // Only the number is written back, not the trailing text.
    EXPECT_EQ (paramChild (*xmlOf (saved), "tone")->getStringAttribute ("value"), "0.25");

    auto again = std::make_unique<Processor>();
    again->presetApplyPending = false;
    restoreState (*again, saved);
    // The re-save is small enough for a fresh restore to accept.
    EXPECT_TRUE (again->presetApplyPending.load());
    EXPECT_EQ (saveState (*again), saved);
}

// A save after a restore writes the value each parameter took, whatever it took it from:
// the tree skips a write within 2.2e-16 of what it holds, which kept the text of a
// denormal, a -0 or a tiny value the parameter's step rounded to 0.
TEST_F (HostStateTest, ASaveAfterARestoreWritesTheValuesTheParametersTook)
{
    struct Case
    {
        const char* text;
        float value;
        const char* saved;
    };

    // Denormals, negative zero and values below the step all land on 0 and are written as "0.0".
    // The two huge values clamp to 1 and 0, the ends of tone's range.
    const Case cases[] {
        { "1e-40", 0.0f, "0.0" },
        { "-1e-40", 0.0f, "0.0" },
        { "-0", 0.0f, "0.0" },
        { "0", 0.0f, "0.0" },
        { "1e-30", 0.0f, "0.0" },
        { "3.4028235677973366e38", 1.0f, "1.0" },
        { "-3.4028235677973366e38", 0.0f, "0.0" },
        { "0.25", 0.25f, "0.25" },
    };

    const auto savedText = textBytesOf (saveState (*source));
    const std::string toneValue = "id=\"tone\" value=\"";
    const auto valueStart = savedText.find (toneValue) + toneValue.size();
    ASSERT_GT (valueStart, toneValue.size());

    for (const auto& c : cases)
    {
        // Over 0.0, each new value is within 2.2e-16 of what the tree holds, which is where the
        // tree skips the write.
        for (const auto before : { 0.0f, 0.6f })
        {
            SCOPED_TRACE (std::string ("\"") + c.text + "\" over " + std::to_string (before));
            auto edited = savedText;
            edited.replace (valueStart, edited.find ('"', valueStart) - valueStart, c.text);

            setPlain (*target, "tone", before);
            restoreState (*target, frameAroundBytes (edited));

            const auto value = plainValue (*target, "tone");
            // The comparison is bitwise, so a stored -0 fails against 0.
            EXPECT_TRUE (std::memcmp (&value, &c.value, sizeof value) == 0) << "the parameter holds " << value;

            const auto saved = saveState (*target);
            EXPECT_EQ (paramChild (*xmlOf (saved), "tone")->getStringAttribute ("value").toStdString(), c.saved);

            auto again = std::make_unique<Processor>();
            restoreState (*again, saved);
            EXPECT_EQ (saveState (*again), saved);
        }
    }
}


// What a state says of a value is what the parameter plays after it is restored, printed as
// the framework prints a float, the same on every framework version: a parameter's range
// moves a value read onto its grid, and a value one float step from the current one lands
// where it was, which one framework version leaves in its tree as it was read.
TEST_F (HostStateTest, ASaveAfterARestoreSaysWhatEachParameterPlays)
{
    struct Case
    {
        const char* id;
        float before;
        const char* text;
        float plays;
        const char* saved;
    };

    // Tone's 0.6000000834465027 is one float step above 0.6f, and 0.5999999642372131 one step
    // below, so both play 0.6f and save as 0.6f prints. Aether instead moves 0.862 to the nearest
    // float, printed in full.
    const Case cases[] {
        { "aether", 0.35f, "0.862", 0.862000048f, "0.862000048160553" },
        { "gain", 1.0f, "1.0000000596046447753906250000001", 1.0f, "1.0" },
        { "gain", 0.5f, "1.0000000596046447753906250000001", 1.0f, "1.0" },
        { "tone", 0.6f, "0.6000000834465027", 0.6f, "0.6000000238418579" },
        { "tone", 0.6f, "0.5999999642372131", 0.6f, "0.6000000238418579" },
        { "lfo1Rate", 0.08f, "0.080000005662441254", 0.08f, "0.07999999821186066" },
        { "lfo1Rate", 0.08f, "0.07999999076128006", 0.08f, "0.07999999821186066" },
        { "lfo1Rate", 2.5f, "2.5000002384185791", 2.5f, "2.5" },
    };

    const auto savedText = textBytesOf (saveState (*source));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " = \"" + c.text + "\" over " + std::to_string (c.before));
        const auto key = std::string ("id=\"") + c.id + "\" value=\"";
        const auto valueStart = savedText.find (key) + key.size();
        ASSERT_GT (valueStart, key.size());
        auto edited = savedText;
        edited.replace (valueStart, edited.find ('"', valueStart) - valueStart, c.text);

        setPlain (*target, c.id, c.before);
        restoreState (*target, frameAroundBytes (edited));

        const auto plays = plainValue (*target, c.id);
        // A bitwise compare, with the played value printed to 9 digits on failure.
        EXPECT_TRUE (std::memcmp (&plays, &c.plays, sizeof plays) == 0) << "plays " << juce::String (plays, 9);

        const auto saved = saveState (*target);
        EXPECT_EQ (paramChild (*xmlOf (saved), c.id)->getStringAttribute ("value").toStdString(), c.saved);

        auto again = std::make_unique<Processor>();
        restoreState (*again, saved);
        EXPECT_EQ (saveState (*again), saved);
    }
}

// A restore puts the parameter tree in place once: a second time would set back whatever a
// host automated in between, from inside the restore.
TEST_F (HostStateTest, ARestorePutsTheParameterTreeInPlaceOnce)
{
    // Counts redirections of the parameter tree, the event raised when a new tree is put in place.
    struct Redirections : juce::ValueTree::Listener
    {
        void valueTreeRedirected (juce::ValueTree&) override { ++count; }
        int count = 0;
    };

    const auto savedText = textBytesOf (saveState (*source));
    const std::string key = "id=\"tone\" value=\"";
    const auto valueStart = savedText.find (key) + key.size();
    ASSERT_GT (valueStart, key.size());

    for (const auto* text : { "0.25", "-0", "1e-40" })
    {
        SCOPED_TRACE (text);
        auto edited = savedText;
        edited.replace (valueStart, edited.find ('"', valueStart) - valueStart, text);

        Redirections redirections;
        // The listener is attached only around the restore, so the count covers the restore alone.
        target->parameterState.state.addListener (&redirections);
        restoreState (*target, frameAroundBytes (edited));
        target->parameterState.state.removeListener (&redirections);
        // Exactly one redirection for each value, including -0 and a denormal, which land on the
        // value the parameter already holds.
        EXPECT_EQ (redirections.count, 1);
    }
}
