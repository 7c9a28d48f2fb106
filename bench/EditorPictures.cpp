// Prints a fingerprint of each of the editor's pictures, one line each, so that two builds
// can be compared byte for byte after a change meant to leave every pixel as it was:
//   xvfb-run -a build/bench/EditorPictures > a.txt   (the other build > b.txt)   diff a.txt b.txt
// With a folder (EditorPictures DIR) the raw pixels of each picture are written there too.
// Covers the window sizes from smallest to largest, one to one and on a display of twice the
// pixel density, three body types, several animation phases, two sounds, and the ways the
// window repaints: whole, the selector's animation step, and clips that cut the selector.

#include "editor/VisionCore.h"
#include "processor/PluginProcessor.h"
#include "ArgumentFile.h"
#include "support/FreshHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

namespace
{
VisionCore* findSelector (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* found = dynamic_cast<VisionCore*> (child))
            return found;
    return nullptr;
}

void setParameter (QuorindHalvoAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// FNV-1a over the pixel bytes, row by row.
juce::uint64 fingerprint (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::uint64 hash = 14695981039346656037ull;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = pixels.getLinePointer (y);
        for (int i = 0; i < pixels.width * pixels.pixelStride; ++i)
            hash = (hash ^ row[i]) * 1099511628211ull;
    }
    return hash;
}

bool writePixels (const juce::Image& image, const juce::File& file)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    out.setPosition (0);
    out.truncate();
    for (int y = 0; y < pixels.height; ++y)
        out.write (pixels.getLinePointer (y), (size_t) (pixels.width * pixels.pixelStride));
    return true;
}

struct Size
{
    int width, height;
    float density;
};
} // namespace

int main (int argc, char** argv)
{
    const FreshHome home ("quorind-pictures-home-");
    if (! home.confirmInUse ("EditorPictures"))
        return 1;

    const juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder;
    if (argc > 1)
    {
        folder = fileFromArgument (argv[1]);
        folder.createDirectory();
    }

    auto processor = std::make_unique<QuorindHalvoAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* selector = findSelector (*editor);

    const Size sizes[] { { 885, 540, 1.0f }, { 1180, 720, 1.0f }, { 1400, 720, 1.0f }, { 1400, 854, 1.0f },
                         { 2360, 1440, 1.0f }, { 1180, 720, 2.0f }, { 1001, 611, 1.0f } };
    const int bodyTypes[] { 0, 3, 6 };
    const int phaseSteps[] { 0, 1, 36, 700 }; // steps taken before each picture, one after another

    int written = 0;
    for (int sound = 0; sound < 2; ++sound)
    {
        if (sound == 1)
        {
            // Effects switched the other way and macros moved: other palettes.
            setParameter (*processor, "chorus", 0.0f);
            setParameter (*processor, "ensemble", 1.0f);
            setParameter (*processor, "dimension", 1.0f);
            setParameter (*processor, "warmth", 0.9f);
            setParameter (*processor, "motion", 0.1f);
            setParameter (*processor, "glowAmount", 0.7f);
        }

        for (const auto& size : sizes)
        {
            editor->setSize (size.width, size.height);
            const auto area = editor->getLocalArea (selector, selector->animatedArea());
            const auto selectorBounds = selector->getBoundsInParent().isEmpty() ? area : editor->getLocalArea (selector, selector->getLocalBounds());
            const juce::Rectangle<int> clips[] {
                editor->getLocalBounds(),
                area,
                area.withWidth (area.getWidth() / 2 + 3),                          // cuts the core down its middle
                area.withTrimmedTop (area.getHeight() / 3).withHeight (area.getHeight() / 4),
                selectorBounds.expanded (9).withTrimmedLeft (selectorBounds.getWidth() / 3 + 1),
            };

            for (int type : bodyTypes)
            {
                setParameter (*processor, "morphMode", (float) type);
                for (int steps : phaseSteps)
                {
                    for (int i = 0; i < steps; ++i)
                        selector->advanceAnimation();

                    for (int c = 0; c < (int) std::size (clips); ++c)
                    {
                        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) size.width * size.density),
                                           juce::roundToInt ((float) size.height * size.density), true, juce::SoftwareImageType());
                        {
                            juce::Graphics g (image);
                            g.addTransform (juce::AffineTransform::scale (size.density));
                            g.reduceClipRegion (clips[c]);
                            editor->paintEntireComponent (g, true);
                        }
                        const auto name = juce::String::formatted ("s%d-%dx%d@%g-t%d-p%d-c%d.raw", sound, size.width, size.height,
                                                                   (double) size.density, type, steps, c);
                        std::printf ("%s %016llx\n", name.toRawUTF8(), (unsigned long long) fingerprint (image));
                        if (folder != juce::File() && ! writePixels (image, folder.getChildFile (name)))
                        {
                            std::fprintf (stderr, "cannot write %s\n", name.toRawUTF8());
                            return 1;
                        }
                        ++written;
                    }
                }
            }
        }
    }

    std::fprintf (stderr, "%d pictures\n", written);
    editor.reset();
    return 0;
}
