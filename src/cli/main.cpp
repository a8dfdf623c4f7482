// plotwick-convert: a one-bit BMP picture to a Gerber photoplot file, from the command line,
// through the same engine as the window.

#include <string_view>
#include <vector>

#include "cli/convert_command.h"
#include "cli/system_text_stream.h"
#include "platform/core/file_commit.h"
#include "platform/core/file_system_seam.h"
#include "platform/core/messages.h"

int main(int argc, char** argv) {
    // English unless the user's locale is Japanese; chosen once, before anything is said.
    plotwick::messages::setLanguage(plotwick::messages::languageOfEnvironment());
    plotwick::platform::reportBrokenPipesAsErrors();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // The progress line is for a person at a terminal; a file or a pipe that takes the errors
    // gets the error lines alone.
    const plotwick::cli::ProgressDelay progress =
        plotwick::platform::seam::standardErrorIsTerminal()
            ? plotwick::cli::ProgressDelay(plotwick::cli::kProgressLineDelay)
            : std::nullopt;
    return plotwick::cli::runCommandLine(args, plotwick::cli::standardOutputStream(),
                                         plotwick::cli::standardErrorStream(), progress);
}
