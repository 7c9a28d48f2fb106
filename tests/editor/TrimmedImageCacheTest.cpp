/*
 * Checks that a component drawing through a TrimmedImageCache gives the same pixels as an
 * identical component with no cache, after each of a series of changes. Each step is applied to
 * both twins. The cached one is then painted through a parent, sometimes after a small corner
 * repaint, under the whole bounds and under a narrow clip. The cache's reported painted area must
 * match the disc's pixel bounding box to within one pixel.
 */
#include "editor/EditorTestSupport.h"
#include "editor/TrimmedImageCache.h"

#include <functional>

namespace
{
class TrimmedImageCacheTest : public TempHomeTest
{
};

// A disc of one colour in part of a larger, otherwise transparent component.
struct Disc : juce::Component
{
    // Only this area is painted, so most of each 200 by 100 or larger component stays transparent
    // around the disc.
    juce::Rectangle<float> area { 20.0f, 15.0f, 30.0f, 30.0f };
    juce::Colour colour { 0xffd08040 };

    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillEllipse (area);
    }
};

// A size mismatch returns false before any pixel is read, so images of different bounds never
// compare equal.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST_F (TrimmedImageCacheTest, ShowsWhatTheComponentPaintsAfterEveryChange)
{
    juce::Component parent;
    Disc cached, fresh;
    // setCachedComponentImage makes the component own the cache, so this raw pointer is only read
    // while `cached` is alive.
    auto* cache = new TrimmedImageCache (cached);
    cached.setCachedComponentImage (cache);
    // Painting goes through the parent's paintEntireComponent, which draws the child by way of its
    // cached image rather than calling Disc::paint directly.
    parent.addAndMakeVisible (cached);

    // Paints into a new transparent image of the component's size, restricted to `clip`, so pixels
    // outside the clip stay fully transparent in both images.
    auto paintWithin = [] (juce::Component& c, juce::Rectangle<int> clip)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        c.paintEntireComponent (g, true);
        return image;
    };

    struct Step
    {
        const char* what;
        std::function<void (Disc&)> change;
        // When true, the parent is first painted within its 10 by 10 top-left corner, which misses
        // the disc in both positions, before the full comparison.
        bool onlyTheMarginRedrawnFirst;
    };
    const Step steps[] = {
        { "first paint", [] (Disc& d) { d.setBounds (0, 0, 200, 100); }, false },
        { "new colour", [] (Disc& d) { d.colour = juce::Colour (0xff40a0d0); d.repaint(); }, false },
        { "new colour while only the margin is redrawn", [] (Disc& d) { d.colour = juce::Colour (0x80ffffff); d.repaint(); }, true },
        { "larger", [] (Disc& d) { d.setSize (260, 140); }, false },
        { "disc moved into the old margin, both places repainted", [] (Disc& d)
          {
              const auto old = d.area.getSmallestIntegerContainer();
              d.area = { 180.0f, 70.0f, 50.0f, 40.0f };
              d.repaint (old);
              d.repaint (d.area.getSmallestIntegerContainer());
          }, true },
        { "smaller, the disc cut off", [] (Disc& d) { d.setSize (200, 90); }, false },
        { "nothing painted", [] (Disc& d) { d.area = {}; d.repaint(); }, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change (cached);
        step.change (fresh);
        // The parent follows the child's size so that parent.getLocalBounds() covers every pixel
        // of the cached disc.
        parent.setSize (cached.getWidth(), cached.getHeight());

        if (step.onlyTheMarginRedrawnFirst)
            paintWithin (parent, { 0, 0, 10, 10 });

        // The whole component, and a clip that reaches only the disc's right edge.
        const auto box = fresh.area.getSmallestIntegerContainer();
        // The second clip keeps only the box's two rightmost columns; for the first disc at x 20,
        // width 30, it is x 48 to 50.
        for (const auto clip : { parent.getLocalBounds(), box.withTrimmedLeft (box.getWidth() - 2) })
            EXPECT_TRUE (samePixels (paintWithin (parent, clip), paintWithin (fresh, clip)));

        // After the shrink to 200 by 90, the moved disc's box (180, 70, 50, 40) intersects to
        // (180, 70, 20, 20).
        const auto expectedArea = fresh.area.getSmallestIntegerContainer().getIntersection (fresh.getLocalBounds());
        if (expectedArea.isEmpty())
            EXPECT_TRUE (cache->getPaintedArea().isEmpty());
        else
        {
            // The painted area may not reach outside the expected box, and expanded by one pixel
            // it must cover all of it.
            EXPECT_TRUE (expectedArea.contains (cache->getPaintedArea()));
            EXPECT_TRUE (cache->getPaintedArea().expanded (1).contains (expectedArea));
        }
    }
}
