#include "engine/MorphWavetableBank.h"

const MorphWavetableBank& getMorphWavetableBank()
{
    static const MorphWavetableBank bank = []
    {
        MorphWavetableBank built;
        makeMorphWavetableBank (built);
        return built;
    }();

    return bank;
}

// Stub until the bank lands: four silent tables.
void makeMorphWavetableBank (MorphWavetableBank&) {}

// Stub: silence.
float readMorphTable (const MorphWavetableBank&, float, double) noexcept
{
    return 0.0f;
}
