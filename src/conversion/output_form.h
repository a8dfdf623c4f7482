#pragma once

// The two forms a conversion can write, and the one place that knows what differs between
// them: the RS-274-D form (strokes of an aperture the file does not define; the default) and
// the extended RS-274X form (format statements, an aperture definition and filled regions).

#include <optional>
#include <string>
#include <string_view>

#include "conversion/gerber_job.h"
#include "platform/core/text_file.h"

namespace plotwick::conversion {

enum class OutputForm { Rs274D, Rs274X };

// The letter that names the form on a command line: "d" or "x".
std::string_view letterOf(OutputForm form);

// The form a letter names, or std::nullopt for any text other than "d" and "x".
std::optional<OutputForm> outputFormOfLetter(std::string_view letter);

// The extension an output gets when the user names none: ".grb" for RS-274-D, ".gbr" for
// RS-274X.
std::string_view defaultExtension(OutputForm form);

// Why the pitch field text cannot be written in `form` (the message the conversion would
// raise), or std::nullopt when it can. The RS-274-D form refuses a text that is not a number
// and a pitch of zero or below 0.001 mm; RS-274X refuses also a pitch whose half is not a whole
// number of millionths of a millimetre, or which is too large for its coordinates.
std::optional<std::string> pitchProblem(OutputForm form, std::string_view pitchFieldText);

// Writes the program of `form` to `output`: writeGerber or writeGerberX, with their failures.
void writeGerberIn(OutputForm form, platform::TextOutput& output, const GerberJob& job);

}  // namespace plotwick::conversion
