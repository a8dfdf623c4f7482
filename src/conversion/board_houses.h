#pragma once

// What a few board houses publish of their smallest silkscreen and copper features, so that
// a user can name the house instead of typing its numbers. The table (board_houses.cpp) says
// where each value was read and when; a value the house's pages did not give is left out,
// never guessed.

#include <optional>
#include <span>
#include <string_view>

#include "conversion/x_choices.h"

namespace plotwick::conversion {

// The narrowest line and gap of one kind of layer, in millimetres.
struct FeatureRules {
    std::optional<double> line;
    std::optional<double> gap;
};

struct BoardHouse {
    std::string_view word;   // the command line's name: "jlcpcb", "aisler"
    std::string_view title;  // as the house names itself: "JLCPCB (standard)"
    FeatureRules silkscreen;
    FeatureRules copper;
    // The lowest silkscreen text the house asks for: advice only, since a picture's text
    // cannot be measured.
    std::optional<double> textHeight;
    // The largest share of one side of the board the silkscreen may cover (0.25 is 25 %).
    std::optional<double> silkscreenCoverageLimit;
};

std::span<const BoardHouse> boardHouses();

// The house whose word is `word`, or nullptr.
const BoardHouse* boardHouseNamed(std::string_view word);

// The rules of `house` for `layer`: copper for copper, silkscreen for the legend; none for a
// solder mask or another layer, of which the table holds nothing.
FeatureRules houseRulesFor(const BoardHouse& house, Layer layer);

// The one width the minimum-width check takes from `rules`, which measures lines and gaps
// alike: the larger of the two, so that neither is passed too thin; nullopt when both are
// unknown.
std::optional<double> checkedMinimum(const FeatureRules& rules);

}  // namespace plotwick::conversion
