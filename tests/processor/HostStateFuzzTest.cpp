#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/GuardedThread.h"
#include "support/PresetLibraryFields.h"
#include "support/StateBlob.h"
#include "support/TempHome.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

// Thousands of damaged copies of a real blob through setStateInformation: each restore
// must end (on a 1 MiB stack, within a generous guard), a refused blob must leave the
// processor exactly as it was, and an accepted one must leave finite values and a state
// whose save restores to the same save.
//
// The cases are drawn from a fixed seed. Under the address or thread sanitizer, where a
// restore runs many times slower, fewer are drawn; QUORIND_FUZZ_CASES sets the number.

namespace
{
using Processor = QuorindHalvoAudioProcessor;

int numberOfCases()
{
    if (const char* fromEnvironment = std::getenv ("QUORIND_FUZZ_CASES"))
        return std::atoi (fromEnvironment);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 400;
#else
    return 3000;
#endif
}

// Pieces that once broke a reader, or sit at the edge of what the state's text may hold.
const std::string insertedPieces[] {
    "\xBC\x61\xBE", "\x33\xBB\xA6", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF",
    "<a>", "</a>", "<PARAM id=\"tone\" value=\"0.5\">", "<PARAM id=\"tone\" value=\"nan\"/>", " x=\"1\"",
    "&#65;", "&#0;", "&amp", "&", "<!DOCTYPE x>", "<!--", "-->", "<![CDATA[", "]]>", "<?", "\"", "'", "<", ">",
    std::string (1, '\0'),
};

class BlobMutator
{
public:
    BlobMutator (const juce::MemoryBlock& validBlob, std::uint32_t seed) : valid (textBytesOf (validBlob)), random (seed) {}

    // A damaged copy, and what was done to it.
    std::pair<juce::MemoryBlock, std::string> next()
    {
        auto text = valid;
        std::string what;

        switch (below (6))
        {
            case 0:
            {
                const auto flips = 1 + below (8);
                for (size_t i = 0; i < flips; ++i)
                    text[below (text.size())] ^= (char) (1 << below (8));
                what = std::to_string (flips) + " bit flips";
                break;
            }
            case 1:
                text.resize (below (text.size()));
                what = "cut to " + std::to_string (text.size()) + " bytes";
                break;
            case 2:
            {
                std::string run (1 + below (64), ' ');
                for (auto& c : run)
                    c = (char) below (256);
                text.insert (below (text.size() + 1), run);
                what = std::to_string (run.size()) + " random bytes inserted";
                break;
            }
            case 3:
            {
                const auto& piece = insertedPieces[below (std::size (insertedPieces))];
                const auto times = below (4) == 0 ? 1 + below (60000) : 1 + below (8);
                std::string run;
                for (size_t i = 0; i < times; ++i)
                    run += piece;
                text.insert (below (text.size() + 1), run);
                what = std::to_string (times) + " copies of a piece inserted";
                break;
            }
            case 4:
            {
                static const std::string invalid[] { "\x80", "\xBF", "\xC0\xAF", "\xE0\x80\x80", "\xED\xBF\xBF", "\xF8\x88\x80\x80\x80", "\xFE" };
                text.replace (below (text.size()), 1, invalid[below (std::size (invalid))]);
                what = "a byte replaced by invalid UTF-8";
                break;
            }
            default:
            {
                const auto start = below (text.size());
                const auto slice = text.substr (start, below (text.size() - start) + 1);
                text.insert (below (text.size() + 1), slice);
                what = "a slice of " + std::to_string (slice.size()) + " bytes copied";
                break;
            }
        }

        // Mostly the frame's length follows the text, so that the text itself is read.
        auto blob = below (5) == 0 ? frameAroundBytes (text, (std::uint32_t) valid.size()) : frameAroundBytes (text);
        if (below (10) == 0)
        {
            static_cast<char*> (blob.getData())[below (9)] ^= (char) (1 << below (8));
            what += ", frame damaged";
        }
        return { blob, what };
    }

private:
    size_t below (size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<size_t> (0, bound - 1) (random); }

    std::string valid;
    std::mt19937 random;
};

using HostStateFuzzTest = TempHomeTest;
} // namespace

TEST_F (HostStateFuzzTest, DamagedCopiesOfARealBlobNeverHangCrashOrHalfRestore)
{
    auto source = std::make_unique<Processor>();
    for (const auto& [id, value] : { std::pair { "tone", 0.3f }, { "morphMode", 4.0f }, { "matrix2Amount", -0.5f } })
        if (auto* parameter = source->parameterState.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    libraryFieldsOf (*source).currentPresetName = juce::String::fromUTF8 ("Caf\xc3\xa9 & \"Bar\" <1>");
    const auto valid = saveState (*source);

    auto target = std::make_unique<Processor>();
    BlobMutator mutator (valid, 0x5EED2026u);
    int accepted = 0;
    const int cases = numberOfCases();

    for (int i = 0; i < cases; ++i)
    {
        const auto [blob, what] = mutator.next();
        const auto label = "case " + std::to_string (i) + " (" + what + ")";
        SCOPED_TRACE (label);

        const auto before = saveState (*target);
        target->presetApplyPending = false;
        runGuardedOnThread (label, 1024 * 1024, hangGuardSeconds, [&] { restoreState (*target, blob); });

        if (! target->presetApplyPending.load())
        {
            ASSERT_EQ (saveState (*target), before) << "a refused blob changed the state";
            continue;
        }

        ++accepted;
        for (auto* parameter : target->getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (64);

        const auto saved = saveState (*target);
        restoreState (*target, saved);
        ASSERT_EQ (saveState (*target), saved) << "a restored state did not save as it restores";

        // Back to the real state now and then, so the damage does not pile up.
        if (accepted % 16 == 0)
            restoreState (*target, valid);
    }

    // The mutations reach both sides of the checks.
    EXPECT_GT (accepted, cases / 50);
    EXPECT_LT (accepted, cases - cases / 50);
}
