#pragma once

// The two forms a conversion can write, and the one place that knows what differs between
// them: the RS-274-D form (strokes of an aperture the file does not define; the default) and
// the extended RS-274X form (format statements, an aperture definition and filled regions).

#include <cstdint>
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
// With a job's progress, its rows are watched (ProgressRows) out of the height and
// stepsAfterRows more, which the RS-274X writer reports as it writes out its deeper levels;
// asked to stop, it throws ConversionCancelled. Returns the number of dark shapes written
// (strokes or outlines): 0 for an empty layer.
std::uint64_t writeGerberIn(OutputForm form, platform::TextOutput& output, const GerberJob& job);

// The steps a conversion of a picture of `width` x `height` in `form` reports after its last
// row: none for the RS-274-D form, which writes as it reads; for RS-274X about a sixteenth of
// the rows, and the sweep of a picture swept along its columns.
std::int32_t stepsAfterRows(OutputForm form, std::int32_t width, std::int32_t height);

}  // namespace plotwick::conversion
