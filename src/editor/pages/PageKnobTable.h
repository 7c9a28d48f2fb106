#pragma once

#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PageKnob.h"

#include <memory>
#include <vector>

// Pages whose knobs are all compact build them from a table whose rows carry a caption, an
// accent, a value style and a parameter identifier. Building adds each knob, visible, in
// table order; binding comes later, once the page's other controls are added.

template <typename KnobTable>
std::vector<std::unique_ptr<PageKnob>> addCompactKnobs (juce::Component& page, const KnobTable& table)
{
    std::vector<std::unique_ptr<PageKnob>> knobs;
    for (const auto& spec : table)
    {
        knobs.push_back (std::make_unique<PageKnob> (spec.caption, juce::Colour (spec.accent), spec.style));
        knobs.back()->setCompact();
        page.addAndMakeVisible (*knobs.back());
    }
    return knobs;
}

template <typename KnobTable>
void bindKnobTable (PageControlBinding& binding, const KnobTable& table, const std::vector<std::unique_ptr<PageKnob>>& knobs)
{
    for (size_t k = 0; k < knobs.size(); ++k)
        binding.bindKnob (table[k].parameterId, *knobs[k]);
}
