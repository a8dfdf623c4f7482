#pragma once

// How an RS-274X file is named when the user names none. The format itself asks for ".gbr",
// with the layer in the file's attributes; many board houses instead sort the layers of a
// set by the extension, in the style that names top legend ".GTO" and bottom copper ".GBL".

#include <optional>
#include <string_view>

#include "conversion/x_choices.h"

namespace plotwick::conversion {

enum class NameStyle { gbr, protel };

// "gbr" or "protel", as the command line names the style.
std::optional<NameStyle> nameStyleOfWord(std::string_view word);

// ".gbr" in the gbr style. In the protel style ".GTO"/".GBO" for the legend, ".GTL"/".GBL"
// for copper, ".GTS"/".GBS" for the solder mask, each for the top and the bottom side; an
// "other" layer keeps ".gbr", because ".GM1" would be read as a mechanical layer, often the
// board's outline.
std::string_view layerExtension(NameStyle style, const XChoices& choices);

}  // namespace plotwick::conversion
