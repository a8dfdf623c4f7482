#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "conversion/output_form.h"

namespace plotwick::cli {

namespace {

// The window's aperture field takes 10..999; the converter takes the same numbers.
constexpr int kMinAperture = 10;
constexpr int kMaxAperture = 999;

std::optional<int> parseAperture(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() == '-' || error != std::errc() || ptr != end ||
        value < kMinAperture || value > kMaxAperture)
        return std::nullopt;
    return value;
}

// A width in millimetres above 0: "0.15", ".1", "1".
std::optional<double> parseMillimetres(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || ptr != end || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The value of option `name` at args[i], joined ("--min=0.1") or the next argument; moves i
// past what it took. nullopt when the value is missing.
std::optional<std::string_view> longOptionValue(std::span<const std::string_view> args,
                                                std::size_t& i, std::string_view name) {
    const std::string_view arg = args[i];
    if (arg.size() > name.size() && arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
    if (i + 1 == args.size())
        return std::nullopt;
    return args[++i];
}

bool isLongOption(std::string_view arg, std::string_view name) {
    return arg == name ||
           (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

UsageError usageError(std::string message) {
    return {std::move(message) + " (see plotwick-convert --help)"};
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    if (std::find(args.begin(), args.end(), "--help") != args.end())
        return HelpRequest{};
    if (std::find(args.begin(), args.end(), "--version") != args.end())
        return VersionRequest{};

    ConvertRequest request;
    std::vector<std::string_view> files;
    bool optionsEnded = false;
    bool info = false;
    std::optional<double> minimum;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-f") {
            request.overwrite = true;
            continue;
        }
        if (arg == "--info") {
            info = true;
            continue;
        }
        if (isLongOption(arg, "--min")) {
            const auto value = longOptionValue(args, i, "--min");
            if (!value)
                return usageError("option --min needs a value");
            minimum = parseMillimetres(*value);
            if (!minimum)
                return usageError(
                    "the minimum must be a width in millimetres above 0, such as "
                    "0.15, not '" +
                    std::string(*value) + "'");
            continue;
        }
        if (arg == "--format" || arg.starts_with("--format=")) {
            constexpr std::string_view kJoined = "--format=";
            std::string_view letter;
            if (arg.starts_with(kJoined)) {
                letter = arg.substr(kJoined.size());
            } else {
                if (i + 1 == args.size())
                    return usageError("option --format needs a value");
                letter = args[++i];
            }
            const auto form = conversion::outputFormOfLetter(letter);
            if (!form)
                return usageError("the format must be d (RS-274-D) or x (RS-274X), not '" +
                                  std::string(letter) + "'");
            request.form = *form;
            continue;
        }
        const std::string_view option = arg.substr(0, 2);
        if (option != "-a" && option != "-p")
            return usageError("unknown option '" + std::string(arg) + "'");
        std::string_view value = arg.substr(2);
        if (value.empty()) {
            if (i + 1 == args.size())
                return usageError("option " + std::string(option) + " needs a value");
            value = args[++i];
        }
        if (option == "-a") {
            const auto aperture = parseAperture(value);
            if (!aperture)
                return usageError("the aperture must be a whole number from 10 to 999, not '" +
                                  std::string(value) + "'");
            request.aperture = *aperture;
        } else {
            if (const auto problem =
                    conversion::pitchProblem(conversion::OutputForm::Rs274D, value))
                return usageError("unusable pitch digits '" + std::string(value) +
                                  "': " + *problem);
            request.pitchDigits = std::string(value);
        }
    }

    // The x form asks more of the pitch; the format may come after -p, so it is checked last.
    if (const auto problem = conversion::pitchProblem(request.form, request.pitchDigits))
        return usageError("unusable pitch digits '" + request.pitchDigits + "': " + *problem);

    if (minimum && !info)
        return usageError("option --min goes with --info");
    if (files.empty())
        return usageError("no input picture given");
    if (info) {
        if (files.size() > 1)
            return usageError("--info reports on one picture and writes nothing: give no output");
        return InfoRequest{request.pitchDigits, minimum.value_or(0.15), std::string(files[0])};
    }
    if (files.size() > 2)
        return usageError("too many file names: give one input picture and at most one output");
    request.input = std::string(files[0]);
    if (files.size() == 2)
        request.output = std::string(files[1]);
    return request;
}

std::string usageText() {
    return "Usage: plotwick-convert [-a APERTURE] [-p PITCH_DIGITS] [-f] [--format d|x] INPUT.bmp "
           "[OUTPUT]\n"
           "       plotwick-convert --info [-p PITCH_DIGITS] [--min MM] INPUT.bmp\n"
           "\n"
           "Turns a one-bit uncompressed BMP picture into a Gerber photoplot file. In the\n"
           "RS-274-D form every run of dark pixels in a row becomes one stroke of the aperture;\n"
           "in the RS-274X form the dark pixels become filled rectangular regions.\n"
           "\n"
           "  -a APERTURE      the aperture (D-code) to draw with, 10 to 999 (default 10)\n"
           "  -p PITCH_DIGITS  the size of one pixel in millimetres, as the digits after \"0.\"\n"
           "                   (default 254, that is 0.254 mm; 5 is 0.5 mm, 05 is 0.05 mm)\n"
           "  -f               overwrite OUTPUT if it exists\n"
           "  --format d|x     d: RS-274-D (the default); x: RS-274X, which every current\n"
           "                   reader and fab takes (half a pitch must be a whole number of\n"
           "                   0.000001 mm)\n"
           "  --info           write nothing; print the picture's size in pixels and in\n"
           "                   millimetres at the pitch, its resolution, and whether every\n"
           "                   line and gap is at least the minimum width\n"
           "  --min MM         the board house's minimum width of a line or gap, in\n"
           "                   millimetres, for --info (default 0.15)\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "OUTPUT defaults to INPUT with the extension \".grb\" (\".gbr\" for --format x).\n"
           "An existing OUTPUT is replaced only once the new file is written whole; on any\n"
           "failure it stays as it was.\n"
           "\n"
           "Exit status: 0 when the file was written whole (or the report printed), 1 when\n"
           "the conversion failed (or the picture cannot be read), 2 for a command line that\n"
           "cannot be followed.\n";
}

}  // namespace plotwick::cli
