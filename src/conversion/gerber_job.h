#pragma once

// Everything one conversion writes from, whichever the output form.

#include <string_view>

#include "conversion/progress.h"
#include "conversion/x_choices.h"
#include "platform/core/picture_rows.h"

namespace plotwick::conversion {

// The picture's rows are read once, so a job serves one conversion.
struct GerberJob {
    platform::PictureRows& picture;
    int aperture = 10;
    std::string_view pitchFieldText;
    // The source picture's name, for the extended form's comment; the RS-274-D form has none.
    std::string_view pictureName;
    // The extended form's layer, side, mirroring, polarity and attribute style, and who made
    // the file when; the RS-274-D form writes none of them.
    XChoices x;
    Provenance provenance;
    // Told how far the conversion is, when given (see writeGerberIn): each row one step, then
    // the steps of writing out what waited once every row was read.
    ConversionProgress* progress = nullptr;
};

}  // namespace plotwick::conversion
