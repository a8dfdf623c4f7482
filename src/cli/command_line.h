#pragma once

// The command line of plotwick-convert:
//   plotwick-convert [-a APERTURE] [-p PITCH_DIGITS] [-f] [--format d|x] [RS-274X choices]
//                    INPUT.bmp [OUTPUT]
//   plotwick-convert --info [-p PITCH_DIGITS] [--min MM] INPUT.bmp
// read into what the conversion or the report needs, before any file is looked at.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "conversion/board_houses.h"
#include "conversion/layer_names.h"
#include "conversion/output_form.h"
#include "conversion/x_choices.h"

namespace plotwick::cli {

// What one conversion is asked to do. The pitch digits are the text after "0." of the size of
// one pixel in millimetres, as the window's pitch field holds them.
// A board's size in millimetres, for the share of it the art covers.
struct BoardSize {
    double width = 0;
    double height = 0;
};

// What is checked against the board house's rules: --house, --min (which wins over the
// house's) and --board.
struct HouseCheck {
    const conversion::BoardHouse* house = nullptr;
    std::optional<double> minimumMillimetres;
    std::optional<BoardSize> board;
    // Whether anything asks for the check at all.
    bool asked() const { return house != nullptr || minimumMillimetres.has_value(); }
};

struct ConvertRequest {
    int aperture = 10;
    std::string pitchDigits = "254";
    bool overwrite = false;  // -f: replace an existing output
    // --format d (the default) or x: RS-274-D strokes or RS-274X regions.
    conversion::OutputForm form = conversion::OutputForm::Rs274D;
    // --layer, --side, --mirror / --no-mirror, --negative, --x2, --copper-layers: the RS-274X
    // form's choices. Mirroring follows the side unless one of the two mirror options is given.
    conversion::XChoices x;
    // --names: how the output is named when none is given (see conversion::layerExtension).
    conversion::NameStyle names = conversion::NameStyle::gbr;
    // Checked before converting when asked; what would be refused is a warning, not a stop.
    HouseCheck check;
    std::string input;
    // Empty: the input with the form's extension, ".grb" or ".gbr", or in the protel style
    // the layer's.
    std::string output;
};

// --info: the picture's size, resolution and the board house's minimum, without converting.
struct InfoRequest {
    std::string pitchDigits = "254";
    double minimumMillimetres = 0.15;  // --min, or the house's for the layer
    // The layer and the negative choice, for the house's rules and the coverage.
    conversion::XChoices x;
    HouseCheck check;
    std::string input;
};

struct HelpRequest {};
struct VersionRequest {};

// A command line that cannot be followed, with the sentence that says why.
struct UsageError {
    std::string message;
};

using CommandLine =
    std::variant<ConvertRequest, InfoRequest, HelpRequest, VersionRequest, UsageError>;

// Reads the arguments after the program's name. Options may come before or after the file
// names, as "-a 12" or "-a12", "--format x" or "--format=x"; "--" ends the options. The
// aperture must be a decimal integer 10..999, the pitch digits a text the coordinate text can
// read whose pitch is not zero and, for the x form, whose half is a whole number of millionths
// of a millimetre, and the format d or x; anything else is a UsageError. The RS-274X choices
// take --layer legend|copper|soldermask|other, --side top|bottom, --copper-layers 1..99,
// --origin X,Y (millimetres, at most six decimals), --set NAME (not empty) and --names protel
// (also as --option=value); any of them with
// --format d is a UsageError. --names gbr, the default, goes with either form. --info asks for the
// report instead, of one picture; --min, the minimum width in millimetres (above 0), goes only
// with it. --help or --version anywhere wins over the rest.
CommandLine parseCommandLine(std::span<const std::string_view> args);

// The text --help prints.
std::string usageText();

}  // namespace plotwick::cli
