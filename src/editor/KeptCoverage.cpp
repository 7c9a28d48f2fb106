#include "editor/KeptCoverage.h"

namespace
{
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;

// The software renderer's current state, which it keeps to itself; a derived class may name
// the member, and a pointer to it then reaches any renderer's.
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static SoftwareState* of (juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (renderer == nullptr)
            return nullptr;
        constexpr auto stack = &SoftwareRendererState::stack;
        return &*(renderer->*stack);
    }
};
} // namespace

struct KeptCoverage::Slot
{
    juce::Path shape;
    juce::Rectangle<int> clipBounds;
    juce::AffineTransform transform;
    std::unique_ptr<juce::EdgeTable> table;
};

KeptCoverage::KeptCoverage (size_t slots)
{
    for (size_t i = 0; i < slots; ++i)
        kept.push_back (std::make_unique<Slot>());
}

KeptCoverage::~KeptCoverage() = default;

const juce::EdgeTable* KeptCoverage::tableFor (Slot& slot, const juce::Path& shape, juce::Rectangle<int> clipBounds,
                                                juce::Rectangle<int> rowsBox, const juce::AffineTransform& transform)
{
    if (slot.table == nullptr || slot.clipBounds != clipBounds || slot.transform != transform || ! (slot.shape == shape))
    {
        // Each row of the table is worked out on its own, and rows the shape does not reach
        // stay empty: the table need only span the shape's rows (with one to spare each side),
        // which keeps the copy each fill makes small under a tall clip. Across, it keeps the
        // clip's width, since an edge beyond the table's side is moved onto its last pixel.
        const auto rows = clipBounds.withTop (juce::jmax (clipBounds.getY(), rowsBox.getY() - 1))
                                    .withBottom (juce::jmin (clipBounds.getBottom(), rowsBox.getBottom() + 1));
        slot.table = std::make_unique<juce::EdgeTable> (rows, shape, transform);
        slot.table->optimiseTable(); // the copy each use makes is then no larger than the edges need
        slot.shape = shape;
        slot.clipBounds = clipBounds;
        slot.transform = transform;
    }
    return slot.table.get();
}

void KeptCoverage::fill (juce::Graphics& g, size_t slot, const juce::Path& shape)
{
    auto* state = SoftwareRendererState::of (g);
    if (state == nullptr)
    {
        g.fillPath (shape);
        return;
    }

    // The renderer's own steps of fillPath, with the table it would build.
    if (state->clip == nullptr)
        return;
    const auto transform = state->transform.getTransformWith ({});
    const auto clipBounds = state->clip->getClipBounds();
    const auto shapeBox = shape.getBoundsTransformed (transform).getSmallestIntegerContainer();
    if (! shapeBox.intersects (clipBounds))
        return;
    state->fillShape (*new SoftwareState::EdgeTableRegionType (*tableFor (*kept[slot], shape, clipBounds, shapeBox, transform)), false);
}

bool KeptCoverage::clipTo (juce::Graphics& g, size_t slot, const juce::Path& shape)
{
    auto* state = SoftwareRendererState::of (g);
    if (state == nullptr)
        return g.reduceClipRegion (shape);

    // The framework saves a state lazily, at the first change after a save; setting the font
    // it has makes it take that save now, before the clip changes beneath it.
    g.setFont (g.getCurrentFont());

    // The renderer's own steps of clipToPath: the clip as edges, cut by the shape's table.
    if (state->clip != nullptr)
    {
        state->cloneClipIfMultiplyReferenced();
        const auto transform = state->transform.getTransformWith ({});
        const auto clipBounds = state->clip->getClipBounds();
        state->clip = state->clip->clipToEdgeTable (*tableFor (*kept[slot], shape, clipBounds, clipBounds, transform));
    }
    return ! g.isClipEmpty();
}

juce::Path KeptCoverage::circleOutline (juce::Rectangle<float> square, float thickness)
{
    jassert (square.getWidth() == square.getHeight()); // drawEllipse strokes any other shape
    juce::Path ring;
    ring.addEllipse (square.expanded (thickness * 0.5f));
    ring.addEllipse (square.reduced (thickness * 0.5f));
    ring.setUsingNonZeroWinding (false);
    return ring;
}
