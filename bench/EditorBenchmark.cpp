// Editor benchmark, run by hand under a display (xvfb-run -a build/bench/EditorBenchmark):
//  1. opening: constructing the editor and laying it out (best and median of 20 opens);
//  2. a full repaint of the editor into an image with the software renderer at 1180 x 720
//     and 2360 x 1440 (best and median of 40 paints each), and the first paint of a fresh
//     editor, before the orbs, knobs and backdrop have drawn their cached images;
//  3. the message thread's own CPU time over 10 s with the editor open in a window and idle
//     while 16 notes play on a paced audio thread: the timers and the repaints they ask for;
//  4. each of the seven detail pages painted whole at 1180 x 720 as it would
//     be while shown (best and median of 40 paints after a first one, which renders the page's
//     fixed backdrop and is printed beside them), and one timer tick of the page while hidden,
//     as the editor keeps it.
//  5. opening again over a user preset folder of 20,000 presets and a 1.5 MiB favourites file,
//     then over 18,724 favourites with and without 20,000 presets of those names, once with
//     plain names and once with names that all share one hash of the framework's strings,
//     each in the run's home emptied first, with a preset load and a state restore shown in the open
//     editor (EditorBenchmark presets [opens] runs only these, with `opens` opens each
//     instead of 5).
// Two narrower runs serve instruction counting under callgrind, where timings mean nothing:
//   EditorBenchmark idle [seconds] [silent]   only figure 3 (silent: no audio thread);
//   EditorBenchmark frames [count]            only selector frames, the phase moving each time
// (callgrind --toggle-collect='*measureSelectorFrames*' or '*runMessagesFor*' counts just those).
// Prints each figure beside its target. Paint and opening times are the message thread's own
// CPU time, so other work on a shared machine does not count against the editor.

#include "../tests/editor/LenientXErrors.h"
#include "../tests/support/CollidingNames.h"
#include "../tests/support/SystemMessageQueue.h"
#include "editor/PluginEditor.h"
#include "editor/VisionCore.h"
#include "editor/pages/EnginePage.h"
#include "editor/pages/EnvPage.h"
#include "editor/pages/FxPage.h"
#include "editor/pages/LfoPage.h"
#include "editor/pages/MatrixPage.h"
#include "editor/pages/MorphPage.h"
#include "editor/pages/PresetsPage.h"
#include "presets/Favourites.h"
#include "presets/PresetFileFormat.h"
#include "processor/PluginProcessor.h"
#include "support/FreshHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int heldKeys[] { 36, 43, 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76, 79, 84 };
constexpr double idleSeconds = 10.0;

constexpr double openTargetMs = 150.0;
constexpr double openWithManyPresetsTargetMs = 300.0;
constexpr int manyUserPresets = 20000;
constexpr int manyFavourites = 18724;
constexpr double paintTargetMs[] { 8.0, 25.0 };
constexpr double idleTargetShare = 0.02;
constexpr double pagePaintTargetMs = 8.0;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

double threadMs()
{
    return 1000.0 * threadSeconds();
}

struct Figures
{
    double best, median;
};

Figures summarise (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return { times.front(), times[times.size() / 2] };
}

void report (const char* what, Figures f, double target)
{
    std::printf ("%-34s best %8.2f ms  median %8.2f ms  target <= %6.1f ms  %s\n", what, f.best, f.median, target,
                 f.median <= target ? "ok" : "OVER");
}

void runMessagesFor (double milliseconds)
{
    const auto end = nowMs() + milliseconds;
    while (nowMs() < end)
        dispatchNextSystemMessage (false); // blocks until the next timer or repaint message
}

Figures measureOpening (QuorindHalvoAudioProcessor& processor)
{
    std::vector<double> times;
    for (int i = 0; i < 20; ++i)
    {
        const auto start = threadMs();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        times.push_back (threadMs() - start);
    }
    return summarise (times);
}

// A child of the editor's of the given type.
template <typename Child>
Child* findChild (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* found = dynamic_cast<Child*> (child))
            return found;
    return nullptr;
}

// What one animation frame of the body-type selector costs: the editor repainted within
// the area the selector's timer repaints, as the window does 30 times a second. With the
// phase moving, each frame is one step on from the last, as the animation produces them.
Figures measureSelectorFrames (juce::AudioProcessorEditor& editor, int count, bool phaseMoving)
{
    editor.setSize (1180, 720);
    auto* core = findChild<VisionCore> (editor);
    const auto repainted = editor.getLocalArea (core, core->animatedArea());
    juce::Image image (juce::Image::ARGB, 1180, 720, true, juce::SoftwareImageType());
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
    {
        if (phaseMoving)
            core->advanceAnimation();
        juce::Graphics g (image);
        g.reduceClipRegion (repainted);
        const auto start = threadMs();
        editor.paintEntireComponent (g, true);
        times.push_back (threadMs() - start);
    }
    return summarise (times);
}

Figures measureFirstPaint (QuorindHalvoAudioProcessor& processor)
{
    juce::Image image (juce::Image::ARGB, 1180, 720, true, juce::SoftwareImageType());
    std::vector<double> times;
    for (int i = 0; i < 10; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Graphics g (image);
        const auto start = threadMs();
        editor->paintEntireComponent (g, true);
        times.push_back (threadMs() - start);
    }
    return summarise (times);
}

Figures measurePainting (juce::AudioProcessorEditor& editor, int width, int height)
{
    editor.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    std::vector<double> times;
    for (int i = 0; i < 40; ++i)
    {
        juce::Graphics g (image);
        const auto start = threadMs();
        editor.paintEntireComponent (g, true);
        times.push_back (threadMs() - start);
    }
    return summarise (times);
}

template <typename Page>
void reportPage (juce::Component& editor, const char* name)
{
    auto* page = findChild<Page> (editor);
    if (page == nullptr)
    {
        std::printf ("%s page: not in the editor\n", name);
        return;
    }

    juce::Image image (juce::Image::ARGB, page->getWidth(), page->getHeight(), true, juce::SoftwareImageType());
    std::vector<double> times;
    double first = 0.0;
    for (int i = 0; i < 41; ++i)
    {
        juce::Graphics g (image);
        const auto start = threadMs();
        page->paintEntireComponent (g, true);
        (i == 0 ? first : times.emplace_back()) = threadMs() - start;
    }

    constexpr int ticks = 100000;
    const auto tickStart = nowMs();
    for (int i = 0; i < ticks; ++i)
        page->timerCallback();
    const auto tickNs = (nowMs() - tickStart) * 1.0e6 / ticks;

    const auto what = juce::String (name) + " page " + juce::String (page->getWidth()) + " x " + juce::String (page->getHeight());
    report (what.toRawUTF8(), summarise (times), pagePaintTargetMs);
    std::printf ("%-34s first paint %6.2f ms  hidden tick %5.1f ns%s\n", "", first, tickNs,
                 page->isShowing() ? "  (the page is showing!)" : "");
}

// Plays 16 held notes on a thread of its own, paced to real time, until stopped.
class PacedAudio
{
public:
    explicit PacedAudio (QuorindHalvoAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~PacedAudio()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int key : heldKeys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);

        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto due = nowMs();
        while (running)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
            due += blockMs;
            const auto wait = due - nowMs();
            if (wait > 0.0)
                std::this_thread::sleep_for (std::chrono::microseconds ((long long) (wait * 1000.0)));
        }
    }

    QuorindHalvoAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

void reportIdle (QuorindHalvoAudioProcessor& processor, juce::AudioProcessorEditor& editor, double seconds, bool withAudio)
{
    editor.setSize (1180, 720);
    ignoreXErrors();
    editor.setVisible (true);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    ignoreXErrors();
    runMessagesFor (500); // let the window appear and settle

    {
        std::unique_ptr<PacedAudio> audio (withAudio ? new PacedAudio (processor) : nullptr);
        runMessagesFor (200);
        const auto cpuStart = threadSeconds();
        const auto wallStart = nowMs();
        runMessagesFor (seconds * 1000.0);
        const auto share = (threadSeconds() - cpuStart) / ((nowMs() - wallStart) / 1000.0);
        std::printf ("%-34s %6.2f %% of a core          target <= %6.1f %%  %s\n",
                     withAudio ? "idle, 16 notes playing" : "idle, silent", 100.0 * share, 100.0 * idleTargetShare,
                     share <= idleTargetShare ? "ok" : "OVER");
    }

    editor.removeFromDesktop();
}
// A user preset folder to open the editor over: the presets' names and categories, and
// the favourites file's bytes.
struct PresetFolderScene
{
    juce::String what;
    juce::StringArray names, categories;
    juce::MemoryBlock favourites;
};

// Numbered user presets spread over 40 categories, and a favourites file of exactly the
// size limit that marks every third of them and, after those, keys of presets that are
// gone, between blank lines.
PresetFolderScene numberedPresetsScene()
{
    PresetFolderScene scene { "open: 20,000 presets, 1.5 MiB favs", {}, {}, {} };
    juce::StringArray favouriteKeys;
    for (int i = 0; i < manyUserPresets; ++i)
    {
        scene.names.add ("User Sound " + juce::String (i).paddedLeft ('0', 5));
        scene.categories.add ("Bench " + juce::String (i % 40));
        if (i % 3 == 0)
            favouriteKeys.add (makeFavouriteKey (scene.names[i], false));
    }

    scene.favourites = makeFavouritesFileContent (favouriteKeys);
    for (int i = 0; scene.favourites.getSize() < (size_t) maxFavouritesListBytes; ++i)
    {
        const auto line = "\r\n\r\n" + makeFavouriteKey ("Gone " + juce::String (i).paddedLeft ('0', 7), false);
        scene.favourites.append (line.toRawUTF8(), line.getNumBytesAsUTF8());
    }
    scene.favourites.setSize ((size_t) maxFavouritesListBytes);
    return scene;
}

// Names of 32 characters, either all of one hash of the framework's strings or plain ones,
// for the same scene with and without names aimed at a hash table.
juce::StringArray benchNames (int count, bool colliding)
{
    if (colliding)
        return makeCollidingNames (count, 16);

    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add ("Plain Sound " + juce::String (i).paddedLeft ('0', 20));
    return names;
}

// `presetCount` user presets over 40 categories, and favourites that mark the first
// manyFavourites names, listed or not.
PresetFolderScene namedScene (int presetCount, bool colliding)
{
    const auto names = benchNames (std::max (presetCount, manyFavourites), colliding);
    PresetFolderScene scene;
    scene.what << (presetCount > 0 ? "open: 20k presets+favs, " : "open: 18,724 favs, ") << (colliding ? "colliding" : "plain");

    for (int i = 0; i < presetCount; ++i)
    {
        scene.names.add (names[i]);
        scene.categories.add ("Bench " + juce::String (i % 40));
    }

    juce::StringArray favouriteKeys;
    for (int i = 0; i < manyFavourites; ++i)
        favouriteKeys.add (makeFavouriteKey (names[i], false));
    scene.favourites = makeFavouritesFileContent (favouriteKeys);
    return scene;
}

void writePresetFolder (const PresetFolderScene& scene)
{
    const auto folder = PresetFileFormat::userPresetFolder();
    folder.createDirectory();

    for (int i = 0; i < scene.names.size(); ++i)
    {
        juce::XmlElement preset (PresetFileFormat::treeType);
        preset.setAttribute ("name", scene.names[i]);
        preset.setAttribute ("category", scene.categories[i]);
        preset.writeTo (folder.getChildFile ("Sound " + juce::String (i).paddedLeft ('0', 5) + PresetFileFormat::extension));
    }

    folder.getChildFile (favouritesFileName).replaceWithData (scene.favourites.getData(), scene.favourites.getSize());
}

// Start-up and editor opening over a scene's folder, in the run's home with its instrument
// folder emptied first.
void reportOpeningOver (const FreshHome& home, const PresetFolderScene& scene, int opens)
{
    home.emptyInstrumentFolder();
    writePresetFolder (scene);
    {
        const auto start = nowMs();
        QuorindHalvoAudioProcessor processor;
        std::printf ("%-34s %8.0f ms  (%d user presets, %d favourites)\n", "start-up over that folder", nowMs() - start,
                     (int) processor.getUserPresets().size(), processor.getFavourites().size());

        std::vector<double> times;
        for (int i = 0; i < opens; ++i)
        {
            const auto openStart = threadMs();
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            times.push_back (threadMs() - openStart);
        }
        report (scene.what.toRawUTF8(), summarise (times), openWithManyPresetsTargetMs);

        // With the editor open: the last preset loaded and the preset bar refreshed, as a
        // choice in the bar does; then a state restored and shown at the editor's next tick.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        const auto loadStart = threadMs();
        processor.applyPresetAt ((int) (processor.getFactoryPresets().size() + processor.getUserPresets().size()) - 1);
        dynamic_cast<QuorindHalvoAudioProcessorEditor&> (*editor).refreshPresetControls();
        const auto loadMs = threadMs() - loadStart;

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto restoreStart = threadMs();
        processor.setStateInformation (state.getData(), (int) state.getSize());
        runMessagesFor (200);
        std::printf ("%-34s preset load %8.2f ms  restore shown %8.2f ms\n", "", loadMs, threadMs() - restoreStart);
    }
}

// The large folder, then folders of names that share one hash beside the same folders of
// plain names: a lookup structure that such names defeat shows as the difference.
void reportOpeningWithManyPresets (const FreshHome& home, int opens)
{
    reportOpeningOver (home, numberedPresetsScene(), opens);
    for (const int presetCount : { 0, manyUserPresets })
        for (const bool colliding : { false, true })
            reportOpeningOver (home, namedScene (presetCount, colliding), opens);
}
} // namespace

int main (int argc, char** argv)
{
    const FreshHome home ("quorind-bench-home-");
    if (! home.confirmInUse ("EditorBenchmark"))
        return 1;

    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::String mode (argc > 1 ? argv[1] : "");

    if (mode == "presets")
    {
        reportOpeningWithManyPresets (home, argc > 2 ? std::max (1, juce::String (argv[2]).getIntValue()) : 5);
        return 0;
    }

    auto processor = std::make_unique<QuorindHalvoAudioProcessor>();
    if (mode == "idle")
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        const bool silent = argc > 3 && juce::String (argv[3]) == "silent";
        reportIdle (*processor, *editor, argc > 2 ? juce::String (argv[2]).getDoubleValue() : idleSeconds, ! silent);
        return 0;
    }

    if (mode == "frames")
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        const auto frames = measureSelectorFrames (*editor, argc > 2 ? juce::String (argv[2]).getIntValue() : 100, true);
        std::printf ("%-34s best %8.2f ms  median %8.2f ms\n", "moving selector frames", frames.best, frames.median);
        return 0;
    }

    report ("open: construct and lay out", measureOpening (*processor), openTargetMs);

    const auto first = measureFirstPaint (*processor);
    std::printf ("%-34s best %8.2f ms  median %8.2f ms  (caches empty)\n", "first paint 1180 x 720", first.best, first.median);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    report ("full repaint 1180 x 720", measurePainting (*editor, 1180, 720), paintTargetMs[0]);
    report ("full repaint 2360 x 1440", measurePainting (*editor, 2360, 1440), paintTargetMs[1]);
    const auto frame = measureSelectorFrames (*editor, 60, false);
    std::printf ("%-34s best %8.2f ms  median %8.2f ms  (30 a second while shown)\n", "selector animation frame", frame.best, frame.median);
    const auto moving = measureSelectorFrames (*editor, 60, true);
    std::printf ("%-34s best %8.2f ms  median %8.2f ms\n", "selector frames, phase moving", moving.best, moving.median);

    editor->setSize (1180, 720);
    reportPage<EnginePage> (*editor, "Exciter");
    reportPage<MorphPage> (*editor, "Body");
    reportPage<EnvPage> (*editor, "String");
    reportPage<LfoPage> (*editor, "Motion");
    reportPage<FxPage> (*editor, "Fx");
    reportPage<MatrixPage> (*editor, "Matrix");
    reportPage<PresetsPage> (*editor, "Presets");

    reportIdle (*processor, *editor, idleSeconds, true);
    editor.reset();
    processor.reset();

    reportOpeningWithManyPresets (home, 5);
    return 0;
}
