#include "presets/FactoryDesigns.h"
#include "presets/GeneratorSteps.h"

const std::array<FactoryBankDesign, numFactoryBanks>& getFactoryBankDesigns()
{
    static const std::array<FactoryBankDesign, numFactoryBanks> designs {{
        {   "Wood Instruments", "Finger Pluck",
            { "Cedar", "Maple", "Walnut", "Oak", "Bamboo", "Birch", "Ash", "Rosewood", "Willow" },
            -12, true,
            { BodyType::wood, BodyType::wood, 1 }, { 0, 0 }, { 0, 0 }, 0, 2,
            { 850.0f, 2450.0f }, { 0.055f, 0.09f }, { 0.22f, 0.3f }, { 0.7f, 0.2f }, { 0.12f, 0.2f },
            { 0.38f, 0.28f }, { 0.26f, 0.24f },
            true, false, false, 2, 0.48f, 0.16f,
            {{ { &PresetData::halvoBodyWood, 0.72f, true }, { &PresetData::halvoBodyMetal, 0.24f, false } }} },

        {   "Metal Instruments", "Hammer Strike",
            { "Bronze", "Iron", "Steel", "Titanium", "Copper", "Anvil", "Silver", "Rust", "Blade" },
            -12, true,
            { BodyType::metal, BodyType::metal, 1 }, { 4, 0 }, { 2, 0 }, 1, 3,
            { 2400.0f, 5800.0f }, { 0.12f, 0.2f }, { 0.56f, 0.34f }, { 0.14f, 0.18f }, { 0.34f, 0.34f },
            { 0.5f, 0.32f }, { 0.3f, 0.34f },
            true, false, false, 2, 0.48f, 0.16f,
            {{ { &PresetData::halvoBodyMetal, 0.72f, true }, { &PresetData::halvoBodyWood, 0.22f, false } }} },

        {   "Crystal Instruments", "Bell Pluck",
            { "Quartz", "Prism", "Ice", "Glass", "Opal", "Sapphire", "Diamond", "Frost", nullptr },
            0, true,
            { BodyType::crystal, BodyType::glass, 3 }, { 4, 0 }, { 6, 0 }, 1, 3,
            { 3600.0f, 7200.0f }, { 0.16f, 0.22f }, { 0.62f, 0.28f }, { 0.08f, 0.16f }, { 0.62f, 0.3f },
            { 0.58f, 0.34f }, { 0.54f, 0.34f },
            true, false, true, 5, 0.32f, 0.16f,
            {{ { &PresetData::halvoBodyGlass, 0.76f, true }, { &PresetData::halvoBodyShimmer, 0.58f, true } }} },

        {   "Dark Bass & Low Strings", "Sub Pluck",
            { "Obsidian", "Blackwood", "Ironwood", "Sub Bronze", "Night Alloy", "Tar", "Abyss", "Low Oak", nullptr },
            -24, false,
            { BodyType::darkBody, BodyType::metal, 2 }, { 6, 0 }, { 2, 0 }, 0, 0,
            { 360.0f, 1120.0f }, { 0.035f, 0.09f }, { 0.1f, 0.22f }, { 0.4f, 0.34f }, { 0.04f, 0.16f },
            { 0.22f, 0.28f }, { 0.16f, 0.24f },
            false, false, false, 2, 0.62f, 0.1f,
            {{ { &PresetData::halvoBodyDark, 0.72f, true }, { &PresetData::halvoBodyDensity, 0.66f, true } }} },

        {   "Hollow Organic Bodies", "Air Pluck",
            { "Hollow Cedar", "Gourd", "Reed", "Bone", "Clay", "Shell", "Coconut", "Cave Wood", nullptr },
            -12, true,
            { BodyType::hollow, BodyType::hollow, 1 }, { 0, 0 }, { 1, 0 }, 4, 1,
            { 900.0f, 3100.0f }, { 0.08f, 0.16f }, { 0.28f, 0.34f }, { 0.44f, 0.28f }, { 0.36f, 0.38f },
            { 0.42f, 0.32f }, { 0.44f, 0.34f },
            true, true, false, 1, 0.48f, 0.16f,
            {{ { &PresetData::halvoBodyCavity, 0.68f, true }, { &PresetData::halvoBodyAir, 0.42f, true } }} },

        {   "Cinematic Hybrid", "Trailer Pluck",
            { "Eclipse", "Alien Harp", "Future Lute", "Synthetic Koto", "Nebula", "Ancient Tech", "Orbit", "Otherwood", nullptr },
            -12, true,
            { BodyType::hybrid, BodyType::hybrid, 1 }, { 0, 7 }, { 2, 3 }, 3, 4,
            { 1200.0f, 5200.0f }, { 0.07f, 0.18f }, { 0.36f, 0.42f }, { 0.28f, 0.34f }, { 0.28f, 0.44f },
            { 0.6f, 0.34f }, { 0.56f, 0.34f },
            true, true, true, 2, 0.48f, 0.16f,
            {{ { &PresetData::halvoBodyWarp, 0.18f, true }, { &PresetData::halvoStringDual, 0.3f, true } }} },
    }};
    return designs;
}

juce::String getFactoryMaterialName (int bank, int design)
{
    if (! juce::isPositiveAndBelow (bank, numFactoryBanks) || ! juce::isPositiveAndBelow (design, maxFactoryDesignsPerBank))
        return {};

    const char* material = getFactoryBankDesigns()[(size_t) bank].materials[(size_t) design];
    return material != nullptr ? juce::String (material) : juce::String();
}

// One role per bank for now; the role argument keeps room for more.
juce::String getFactoryRoleName (int bank, int role)
{
    juce::ignoreUnused (role);
    return juce::isPositiveAndBelow (bank, numFactoryBanks) ? juce::String (getFactoryBankDesigns()[(size_t) bank].roleName)
                                                            : juce::String();
}

int pickFactoryConsonantInterval (int bank, int role, int design)
{
    juce::ignoreUnused (role);
    if (! juce::isPositiveAndBelow (bank, numFactoryBanks))
        return 0;

    const auto& recipe = getFactoryBankDesigns()[(size_t) bank];
    const int fifth = recipe.fifthOnFourthDesign && design % 5 == 3 ? 7 : 0;
    return juce::jlimit (-24, 24, recipe.consonantInterval + fifth);
}
