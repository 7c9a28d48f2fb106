#include "editor/pages/FxPerformanceRestrictions.h"

#include <algorithm>
#include <array>

namespace
{
constexpr ControlRestriction open { true, 1.0f };
constexpr ControlRestriction off { false, 0.3f };
constexpr ControlRestriction dimmed { true, 0.68f };

// Rows: the groups in enumeration order; columns: Full, Optimal, CPU Saver, Ultra Saver.
constexpr std::array<std::array<ControlRestriction, 4>, 3> restrictionTable {{
    {{ open, open, off,  off    }},
    {{ open, open, open, dimmed }},
    {{ open, open, open, off    }},
}};
} // namespace

ControlRestriction fxRestrictionFor (FxRestrictionGroup group, int performanceMode) noexcept
{
    return restrictionTable[(size_t) group][(size_t) std::clamp (performanceMode, 0, 3)];
}
