// Host state benchmark, run by hand (Release build): how long setStateInformation takes
// for a real blob, for the largest blob the instrument itself writes and for the worst
// blobs up to the size limit, accepted or refused, and how long the save after each takes
// beside a fresh save. The target for every restore is 50 ms; a save after any restore
// should cost what a fresh one does.
// Each figure is the median of 15 runs on one processor, or of RUNS where given
// (`HostStateBenchmark [RUNS]`); HOME points at a fresh temporary folder, so no user presets
// are read.

#include "processor/HostStateBlob.h"
#include "processor/PluginProcessor.h"
#include "support/FreshHome.h"
#include "support/LargestHostState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr int defaultRuns = 15, maxRuns = 1000;
constexpr double restoreTargetMs = 50.0;
constexpr size_t limit = maxHostStateTextBytes;

// Runs a figure is the median of, from 1 to maxRuns.
int runs = defaultRuns;

// RUNS as a whole number from 1 to maxRuns, or nothing.
std::optional<int> parseRuns (const char* text)
{
    const juce::String value (text);
    if (value.isEmpty() || value.length() > 4 || ! value.containsOnly ("0123456789"))
        return std::nullopt;

    const int number = value.getIntValue();
    return number >= 1 && number <= maxRuns ? std::optional<int> (number) : std::nullopt;
}

double medianMs (const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

juce::MemoryBlock frame (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string textOf (const juce::MemoryBlock& blob)
{
    return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
}

// The real text with `piece` repeated before its first PARAM until the text is `size` long
// (the repeats are whole; the rest is spaces), then `tail` there too.
std::string filledTo (const std::string& real, const std::string& piece, size_t size, const std::string& tail = {})
{
    const auto at = real.find ("<PARAM");
    std::string fill;
    const auto room = size - real.size() - tail.size();
    while (fill.size() + piece.size() <= room)
        fill += piece;
    fill.append (room - fill.size(), ' ');
    auto text = real;
    text.insert (at, fill + tail);
    return text;
}

std::string attributes (int count, const char* prefix)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += std::string (" ") + prefix + std::to_string (i) + "=\"1\"";
    return result;
}

struct Case
{
    std::string what;
    std::string text;
};
} // namespace

int main (int argc, char* argv[])
{
    const auto given = argc == 2 ? parseRuns (argv[1]) : std::optional<int> (defaultRuns);
    if (argc > 2 || ! given)
    {
        std::fprintf (stderr, "usage: HostStateBenchmark [RUNS]  (runs a figure is the median of, 1 to %d; default %d)\n",
                      maxRuns, defaultRuns);
        return 2;
    }
    runs = *given;

    const FreshHome home ("quorind-state-bench-");
    if (! home.confirmInUse ("HostStateBenchmark"))
        return 1;

    {
        QuorindHalvoAudioProcessor processor;
        juce::MemoryBlock real;
        processor.getStateInformation (real);
        const auto realText = textOf (real);

        std::string nameOfReferences = realText;
        const auto nameStart = nameOfReferences.find ("currentPresetName=\"") + 19;
        std::string references;
        for (int i = 0; i < (int) maxHostStateCharacterReferences; ++i)
            references += "&#233;";
        nameOfReferences.replace (nameStart, nameOfReferences.find ('"', nameStart) - nameStart, references);

        // PARAM children given 64 attributes, as many as the limit holds.
        std::string fullElements = realText;
        const auto sixtyTwoMore = attributes (62, "x");
        for (auto at = fullElements.find ("<PARAM"); at != std::string::npos && fullElements.size() + sixtyTwoMore.size() <= limit;
             at = fullElements.find ("<PARAM", at + 1))
            fullElements.insert (at + 6, sixtyTwoMore);

        const auto largestText = textOf (largestWritableHostState (processor));
        const std::string full = std::to_string (limit / 1024) + " KiB";
        const std::string mostReferences = std::to_string (maxHostStateCharacterReferences) + " references";

        const Case cases[] {
            { "a real state", realText },
            { "the largest state the instrument writes (" + std::to_string (largestText.size() / 1024) + " KiB)", largestText },
            { "accepted: " + full + " of PARAM children naming a parameter", filledTo (realText, "<PARAM id=\"tone\" value=\"0.75\"/>", limit) },
            { "accepted: " + full + " of children naming no parameter", filledTo (realText, "<PARAM id=\"x1\" value=\"0\"/>", limit) },
            { "accepted: " + full + " of empty children", filledTo (realText, "<a/>", limit) },
            { "accepted: " + full + " of children with 64 attributes each", filledTo (realText, "<a" + attributes (64, "a") + "/>", limit) },
            { "accepted: PARAMs with 64 attributes, padded to " + full, filledTo (fullElements, " ", limit) },
            { "accepted: " + mostReferences + " in the name, padded to " + full, filledTo (nameOfReferences, " ", limit) },
            { "accepted: " + full + " of comments", filledTo (realText, "<!-- c -->", limit) },
            { "refused at the end: " + full + " of children, then 65 attributes", filledTo (realText, "<a/>", limit, "<a" + attributes (65, "a") + "/>") },
            { "refused after " + mostReferences + ", in " + full + " of them", filledTo (realText, "<a b=\"&#65;\"/>", limit) },
            { "refused at the end: " + full + " of children, then an unknown entity", filledTo (realText, "<a/>", limit, "<a b=\"&x;\"/>") },
            { "refused at once: 40,000 x BC 61 BE before the first PARAM", filledTo (realText, "\xBC\x61\xBE", realText.size() + 120000) },
            { "refused at once: " + full + " + 1 byte", filledTo (realText, " ", limit + 1) },
        };

        juce::MemoryBlock saved;
        processor.setStateInformation (real.getData(), (int) real.getSize());
        const auto freshSave = medianMs ([&] { processor.getStateInformation (saved); });
        std::printf ("fresh save: %.3f ms\n\n", freshSave);
        std::printf ("%-66s %9s %11s %9s\n", "blob", "restore", "save after", "target");

        bool allWithin = true;
        for (const auto& c : cases)
        {
            const auto blob = frame (c.text);
            const auto restore = medianMs ([&] {
                processor.setStateInformation (real.getData(), (int) real.getSize());
                processor.setStateInformation (blob.getData(), (int) blob.getSize());
            }) - medianMs ([&] { processor.setStateInformation (real.getData(), (int) real.getSize()); });
            const auto saveAfter = medianMs ([&] { processor.getStateInformation (saved); });
            const bool within = restore <= restoreTargetMs;
            allWithin = allWithin && within;
            std::printf ("%-66s %6.2f ms %8.3f ms %9s\n", c.what.c_str(), restore, saveAfter, within ? "ok" : "OVER");
        }

        std::printf ("\nrestore target %.0f ms: %s\n", restoreTargetMs, allWithin ? "met" : "missed");
    }

    return 0;
}
