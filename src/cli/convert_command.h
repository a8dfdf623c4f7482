#pragma once

// One run of plotwick-convert: every check that can be made before a file is touched, then the
// conversion, with a message naming the file for every way it can fail.

#include <chrono>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "cli/command_line.h"

namespace plotwick::cli {

// Exit statuses.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// How long a conversion runs before it shows a progress line on the error stream; none at
// all when std::nullopt, as for an error stream that goes to a file or a pipe.
using ProgressDelay = std::optional<std::chrono::milliseconds>;
inline constexpr std::chrono::milliseconds kProgressLineDelay{500};

// Converts the picture `request` names. Returns kExitWritten when the output was written
// whole; otherwise writes one line "plotwick-convert: <file>: <reason>" to `errors` and
// returns kExitFailed, with any existing output exactly as it was (the picture cannot be read
// or is not an uncompressed one-bit BMP, the output exists and -f was not given, the output
// cannot be created, or the conversion raised an error). A conversion into a file still
// running after `progress` shows a progress line on `errors` (ProgressLine), wiped before
// anything else is written there; one onto standard output shows none.
int runConversion(const ConvertRequest& request, std::ostream& errors,
                  ProgressDelay progress = std::nullopt);

// Prints the report of the picture `request` names to `out`: its size in pixels and at the
// pitch, its resolution and the board house's minimum, in the messages' language. Returns
// kExitWritten; kExitFailed with one line to `errors` when the picture cannot be read.
int runInfo(const InfoRequest& request, std::ostream& out, std::ostream& errors);

// The whole program: reads the command line, prints the help or version to `out`, or runs
// the conversion or the report. Returns the exit status; a command line that cannot be followed
// prints its message to `errors` and returns kExitUsage. `progress` as for runConversion.
int runCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& errors,
                   ProgressDelay progress = std::nullopt);

}  // namespace plotwick::cli
