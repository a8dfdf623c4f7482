#include "cli/convert_command.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

#include "cli/progress_line.h"
#include "conversion/gerber_writer.h"
#include "conversion/output_form.h"
#include "conversion/progress.h"
#include "platform/core/bmp_reader.h"
#include "platform/core/errors.h"
#include "platform/core/messages.h"

#ifndef PLOTWICK_VERSION
#define PLOTWICK_VERSION "unknown"
#endif

namespace plotwick::cli {

namespace {

namespace fs = std::filesystem;

// Names on the command line are taken as UTF-8, the engine's own encoding of file names.
fs::path pathFromUtf8(std::string_view utf8) {
    return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string defaultOutputFor(std::string_view input, conversion::OutputForm form) {
    return utf8FromPath(
        pathFromUtf8(input).replace_extension(std::string(conversion::defaultExtension(form))));
}

int fail(std::ostream& errors, std::string_view file, std::string_view reason) {
    errors << "plotwick-convert: " << file << ": " << reason << '\n';
    return kExitFailed;
}

// Why the writer could not create `output`, as far as the file system tells.
std::string creationProblem(const std::string& output) {
    std::error_code error;
    const fs::path path = pathFromUtf8(output);
    if (conversion::countCodePoints(output) > conversion::kMaxFileNameLength)
        return messages::nameLongerThan(conversion::kMaxFileNameLength);
    if (fs::is_directory(path, error))
        return messages::outputIsAFolder();
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error))
        return fs::exists(folder, error) ? messages::folderIsAFile() : messages::folderMissing();
    return messages::outputNotWritable();
}

// Writes `output` from `rows`, with a progress line on `errors` when `progress` asks for one,
// which is wiped before this returns or throws. Returns and throws as writeGerberFileIn.
bool convertRows(const ConvertRequest& request, const std::string& output,
                 platform::PictureRows& rows, std::string_view pictureName, std::ostream& errors,
                 ProgressDelay progress) {
    if (!progress) {
        const conversion::GerberJob job{
            rows, request.aperture, request.pitchDigits, pictureName, {}, {}};
        return conversion::writeGerberFileIn(request.form, output, job);
    }
    ProgressLine line(errors, *progress);
    conversion::ProgressRows watched(rows, line);
    const conversion::GerberJob job{watched, request.aperture, request.pitchDigits, pictureName, {},
                                    {}};
    return conversion::writeGerberFileIn(request.form, output, job);
}

}  // namespace

int runConversion(const ConvertRequest& request, std::ostream& errors, ProgressDelay progress) {
    const std::string output =
        request.output.empty() ? defaultOutputFor(request.input, request.form) : request.output;

    platform::BmpReadResult read = platform::loadBmpFile(pathFromUtf8(request.input));
    if (const auto* error = std::get_if<platform::BmpError>(&read))
        return fail(errors, request.input, error->message);
    const platform::BmpPicture& picture = std::get<platform::BmpPicture>(read);
    if (!picture.mono)
        return fail(errors, request.input,
                    messages::notAMonoBmp(platform::describeFormat(picture.format)));

    std::error_code error;
    const fs::path outputPath = pathFromUtf8(output);
    if (fs::exists(outputPath, error) && !fs::is_directory(outputPath, error)) {
        if (fs::equivalent(outputPath, pathFromUtf8(request.input), error))
            return fail(errors, output, messages::outputIsInput());
        if (!request.overwrite)
            return fail(errors, output, messages::outputExists());
    }

    try {
        // The extended form's comment names the picture without its folder.
        const std::string pictureName = utf8FromPath(pathFromUtf8(request.input).filename());
        platform::MonoBitmapRows rows(*picture.mono);
        if (!convertRows(request, output, rows, pictureName, errors, progress))
            return fail(errors, output, messages::outputCannotBeCreated(creationProblem(output)));
    } catch (const platform::Exception& e) {
        return fail(errors, output, messages::outputNotReplaced(e.what()));
    }
    return kExitWritten;
}

int runCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& errors,
                   ProgressDelay progress) {
    const CommandLine commandLine = parseCommandLine(args);
    return std::visit(
        [&](const auto& request) {
            using Request = std::decay_t<decltype(request)>;
            if constexpr (std::is_same_v<Request, HelpRequest>) {
                out << usageText();
                return kExitWritten;
            } else if constexpr (std::is_same_v<Request, VersionRequest>) {
                out << "plotwick-convert " << PLOTWICK_VERSION << '\n';
                return kExitWritten;
            } else if constexpr (std::is_same_v<Request, UsageError>) {
                errors << "plotwick-convert: " << request.message << '\n';
                return kExitUsage;
            } else {
                return runConversion(request, errors, progress);
            }
        },
        commandLine);
}

}  // namespace plotwick::cli
