#pragma once

// What the user chooses for the RS-274X form beyond the aperture and the pitch: the board
// layer and side the art is for, whether it is mirrored or negative, and how the file says
// what it is. The RS-274-D form has none of these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plotwick::conversion {

// The board layer the art goes on; it names the file's function and its polarity.
enum class Layer { legend, copper, soldermask, other };

enum class Side { top, bottom };

// A point on the board in whole nanometres (millionths of a millimetre), the unit of the
// RS-274X form's coordinates, so that a place typed in millimetres is kept exactly.
struct BoardPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const BoardPoint&, const BoardPoint&) = default;
};

struct XChoices {
    Layer layer = Layer::legend;
    Side side = Side::top;
    // Left to right. The command line and the window tick it for the bottom side, so that
    // the art reads right seen from below: every Gerber layer is drawn as seen from the top.
    bool mirror = false;
    // The white pixels within the picture's frame become the dark area, and the dark ones
    // clear. The frame keeps its extent and place.
    bool negative = false;
    // Real %TF/%TA attribute statements instead of the standard comments that carry them
    // ("G04 #@! TF..."), which every reader takes silently.
    bool x2Attributes = false;
    // The board's number of copper layers: bottom copper is layer L<copperLayers>.
    int copperLayers = 2;
    // Where the lower-left corner of the picture's frame stands on the board. None: where the
    // pixels put it, half a pitch left of the first column and half a pitch below the bottom
    // row, whose centres stand at one and two pitches.
    std::optional<BoardPoint> origin;
    // The set of layers this one belongs to. The layers of one set placed at one origin say so
    // with one identifier in their .SameCoordinates attribute; empty, the attribute has none.
    std::string setName;
};

// Every Gerber layer is drawn as seen from the top, so art for the bottom side reads right
// from below only when mirrored: the bottom side mirrors unless the user says otherwise.
constexpr bool mirrorsByDefault(Side side) {
    return side == Side::bottom;
}

// The words the command line and the settings file name the layer and the side by.
template <class Choice>
struct ChoiceWord {
    Choice choice;
    std::string_view word;
};
inline constexpr ChoiceWord<Layer> kLayerWords[] = {
    {Layer::legend, "legend"},
    {Layer::copper, "copper"},
    {Layer::soldermask, "soldermask"},
    {Layer::other, "other"},
};
inline constexpr ChoiceWord<Side> kSideWords[] = {
    {Side::top, "top"},
    {Side::bottom, "bottom"},
};

std::string_view wordOf(Layer layer);
std::string_view wordOf(Side side);
// The choice `word` names exactly, or nullopt.
std::optional<Layer> layerOfWord(std::string_view word);
std::optional<Side> sideOfWord(std::string_view word);

// Who made the file and when, for its .GenerationSoftware and .CreationDate attributes.
// Filled in at the edge (window or command line), never by the engine.
struct Provenance {
    std::string program = "plotwick-convert";  // "Plotwick" for the window
    std::string version;
    // ISO 8601 with the time zone, "2026-12-17T05:02:59+09:00"; from SOURCE_DATE_EPOCH in UTC
    // ("+00:00") when that holds a number.
    std::string creationDate;
};

}  // namespace plotwick::conversion
