// The generated schemes against the reference implementation's table (golden/golden_schemes.json,
// written by golden/generate_golden_schemes.mjs).
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "theme/hct.h"
#include "theme/tonal_spot_scheme.h"

namespace {

using ColorMath::Argb;

// A golden entry's seed and brightness go through generateTonalSpotScheme, and the resulting roles
// are looked up by name and compared with the table, one step per channel being allowed. Colours
// travel as ARGB integers: parsed from hex text, compared channel by channel, and turned back into
// text for failure messages. The Hct test needs no table, since it sends colours through Hct and
// back.
Argb parseHex(const std::string &text) { return 0xFF000000u | std::stoul(text.substr(1), nullptr, 16); }

std::string hex(Argb c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", c & 0xFFFFFFu);
    return buf;
}

int channelDistance(Argb a, Argb b)
{
    using namespace ColorMath;
    // The largest of the three differences counts, not their sum: #102030 and #112131 are 1 apart
    // although every channel differs. Alpha takes no part.
    return std::max({std::abs(red(a) - red(b)), std::abs(green(a) - green(b)), std::abs(blue(a) - blue(b))});
}

nlohmann::json golden()
{
    std::ifstream in(ORVANE_GOLDEN_SCHEMES);
    return nlohmann::json::parse(in);
}

TEST(TonalSpotScheme, EveryRoleOfEverySeedMatchesTheReferenceWithinOneStep)
{
    const auto table = golden();
    // A cut-down table would otherwise let the loops pass with little or nothing compared.
    ASSERT_GE(table["schemes"].size(), 20u);
    for (const auto &entry : table["schemes"]) {
        const Argb seed = parseHex(entry["seed"]);
        const bool dark = entry["dark"];
        const ColorScheme scheme = generateTonalSpotScheme(seed, dark ? Brightness::dark : Brightness::light);
        for (const auto &[name, value] : entry["colours"].items()) {
            // The reference calls it inverseOnSurface; the theme uses the toolkit's name.
            const std::string role = name == "inverseOnSurface" ? "onInverseSurface" : name;
            const auto &roles = ColorScheme::roles();
            const auto it = std::find_if(roles.begin(), roles.end(), [&](const auto &r) { return r.name == role; });
            // This must be an ASSERT: it leaves the test before the end iterator is dereferenced
            // below.
            ASSERT_NE(it, roles.end()) << role;
            const Argb ours = scheme.*(it->member);
            EXPECT_LE(channelDistance(ours, parseHex(value)), 1)
                << "seed " << entry["seed"] << (dark ? " dark " : " light ") << role << ": ours " << hex(ours)
                << ", reference " << value.get<std::string>();
        }
    }
}

TEST(Hct, RoundTripsEverySrgbColourOfACoarseGrid)
{
    // Solving for a colour's own hue, chroma and tone must give that colour back.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) {
                // Steps of 17 give 16 values per channel with both 0 and 255 among them, so 4096
                // colours.
                const Argb c = ColorMath::fromRgb(r, g, b);
                const Hct hct = Hct::fromArgb(c);
                EXPECT_LE(channelDistance(Hct::solve(hct.hue, hct.chroma, hct.tone), c), 1) << hex(c);
            }
}

} // namespace
