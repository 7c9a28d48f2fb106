/*
 * Caches a component's painting in an image at the screen's physical scale, redrawing only the
 * parts invalidated since the last render. After each render it scans the image for the box of
 * non-transparent pixels. paint always renders first and only then skips the drawing when the clip
 * misses that box, so the cache stays current even for frames it does not draw. invalidate and
 * invalidateAll shrink or clear the valid area. releaseResources drops the image, so the next
 * paint rebuilds everything.
 */
#include "editor/TrimmedImageCache.h"

namespace
{
// The bounds of the pixels that are not fully transparent, in image pixels.
juce::Rectangle<int> opaqueBounds (const juce::Image& image)
{
    // Without an alpha channel every pixel counts as painted.
    if (! image.hasAlphaChannel())
        return image.getBounds();

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // For ARGB the alpha byte is read at its index within each pixel; other formats that have
    // alpha are read at their first byte.
    const int alphaOffset = pixels.pixelFormat == juce::Image::ARGB ? juce::PixelARGB::indexA : 0;
    int left = pixels.width, right = -1, top = pixels.height, bottom = -1;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* alpha = pixels.getLinePointer (y) + alphaOffset;
        int first = 0, last = pixels.width - 1;
        while (first <= last && alpha[first * pixels.pixelStride] == 0)
            ++first;
        if (first > last)
            continue;
        // No bounds check is needed here: the scan from the left stopped at a non-zero pixel, so
        // this scan stops there at the latest.
        while (alpha[last * pixels.pixelStride] == 0)
            --last;
        left = juce::jmin (left, first);
        right = juce::jmax (right, last);
        top = juce::jmin (top, y);
        bottom = y;
    }
    // The far edges are exclusive, hence the plus one; an image with no painted row gives an empty
    // rectangle.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

TrimmedImageCache::TrimmedImageCache (juce::Component& c)
    : owner (c)
{
}

void TrimmedImageCache::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    render (scale);

    if (! g.clipRegionIntersects (paintedArea))
        return;

    const auto bounds = owner.getLocalBounds();
    // The owner's alpha is applied here as drawing opacity, because render paints the component
    // with its alpha ignored.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                                (float) bounds.getHeight() / (float) image.getHeight()),
                            false);
}

void TrimmedImageCache::render (float scale)
{
    const auto bounds = owner.getLocalBounds();
    // At a scale of 2, a 100 by 50 component gets a 200 by 100 image; any change of size drops the
    // valid area so that everything is painted again.
    const auto imageBounds = bounds * scale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        // The size is clamped to one pixel so an empty component still gets an image; owners that
        // are not opaque get a cleared ARGB image.
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, imageBounds.getWidth()),
                             juce::jmax (1, imageBounds.getHeight()), ! owner.isOpaque());
        validArea.clear();
    }

    if (validArea.containsRectangle (bounds))
        return;

    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));

        // Only the invalidated parts remain inside the clip.
        for (auto& valid : validArea)
            context.excludeClipRectangle (valid);

        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }

        owner.paintEntireComponent (imageGraphics, true);
    }
    validArea = bounds;

    // The whole image is scanned on every render. At a scale of 2, a painted box running from x 10
    // to 32 in the image becomes 5 to 16 in the component after rounding outward.
    const auto painted = opaqueBounds (image);
    paintedArea = painted.isEmpty() ? juce::Rectangle<int>()
                                    : painted.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / scale)).getSmallestIntegerContainer();
}

bool TrimmedImageCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool TrimmedImageCache::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

// The valid area is left as it is; the null image makes the next render build a fresh image and
// clear it.
void TrimmedImageCache::releaseResources()
{
    image = juce::Image();
    paintedArea = {};
}
