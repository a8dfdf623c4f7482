#pragma once

// What a board house asks of the layer, laid out for the user: the converter's report after
// the picture's (--info with a house or a board) and the window's status line when a house is
// chosen. The words are the catalogue's; which of them show, in which order, is decided here.

#include <optional>
#include <string>
#include <string_view>

#include "conversion/board_houses.h"
#include "conversion/x_choices.h"

namespace plotwick::conversion {

struct HouseFigures {
    std::string_view title;               // as the house names itself; "-" for none
    std::string_view layer;               // "legend" or "copper"; empty: the table has none
    std::optional<double> line;           // mm
    std::optional<double> gap;            // mm
    std::optional<double> textHeight;     // mm, advice for a legend
    double coverage = 0;                  // 0..1, the share of the art's dark area
    bool ofBoard = false;                 // the share is of the board, not of the frame
    std::optional<double> coverageLimit;  // 0..1, the silkscreen's for a legend
};

// What `house` asks of `layer`: its title, the line and gap of the layer's kind (with the
// layer's word when it gives either), and for a legend the text height and the silkscreen's
// limit of coverage. The coverage itself is the caller's, who knows the frame or the board.
HouseFigures houseFigures(const BoardHouse& house, Layer layer);

// The report, a line each: what the house asks of the layer ("board house: JLCPCB (standard)
// (legend): line 0.15 mm, gap 0.15 mm"), the text height when there is one, the coverage with
// its limit when there is one.
std::string houseReport(const HouseFigures& figures);

}  // namespace plotwick::conversion
