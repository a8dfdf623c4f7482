#include "conversion/layer_names.h"

namespace plotwick::conversion {

std::optional<NameStyle> nameStyleOfWord(std::string_view word) {
    if (word == "gbr")
        return NameStyle::gbr;
    if (word == "protel")
        return NameStyle::protel;
    return std::nullopt;
}

std::string_view layerExtension(NameStyle style, const XChoices& choices) {
    if (style == NameStyle::gbr)
        return ".gbr";
    const bool top = choices.side == Side::top;
    switch (choices.layer) {
        case Layer::legend:
            return top ? ".GTO" : ".GBO";
        case Layer::copper:
            return top ? ".GTL" : ".GBL";
        case Layer::soldermask:
            return top ? ".GTS" : ".GBS";
        case Layer::other:
            break;
    }
    return ".gbr";
}

}  // namespace plotwick::conversion
