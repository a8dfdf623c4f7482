#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "conversion/output_form.h"
#include "platform/core/messages.h"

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

UsageError usageError(std::string message) {
    return {std::move(message) + messages::usageHint()};
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end())
        return HelpRequest{};
    if (std::find(args.begin(), args.end(), "--version") != args.end())
        return VersionRequest{};

    ConvertRequest request;
    std::vector<std::string_view> files;
    bool optionsEnded = false;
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
        if (arg == "--format" || arg.starts_with("--format=")) {
            constexpr std::string_view kJoined = "--format=";
            std::string_view letter;
            if (arg.starts_with(kJoined)) {
                letter = arg.substr(kJoined.size());
            } else {
                if (i + 1 == args.size())
                    return usageError(messages::optionNeedsValue("--format"));
                letter = args[++i];
            }
            const auto form = conversion::outputFormOfLetter(letter);
            if (!form)
                return usageError(messages::unknownFormat(letter));
            request.form = *form;
            continue;
        }
        const std::string_view option = arg.substr(0, 2);
        if (option != "-a" && option != "-p")
            return usageError(messages::unknownOption(arg));
        std::string_view value = arg.substr(2);
        if (value.empty()) {
            if (i + 1 == args.size())
                return usageError(messages::optionNeedsValue(option));
            value = args[++i];
        }
        if (option == "-a") {
            const auto aperture = parseAperture(value);
            if (!aperture)
                return usageError(messages::unusableAperture(value));
            request.aperture = *aperture;
        } else {
            if (const auto problem =
                    conversion::pitchProblem(conversion::OutputForm::Rs274D, value))
                return usageError(messages::unusablePitch(value, *problem));
            request.pitchDigits = std::string(value);
        }
    }

    // The x form asks more of the pitch; the format may come after -p, so it is checked last.
    if (const auto problem = conversion::pitchProblem(request.form, request.pitchDigits))
        return usageError(messages::unusablePitch(request.pitchDigits, *problem));

    if (files.empty())
        return usageError(messages::noInputPicture());
    if (files.size() > 2)
        return usageError(messages::tooManyFileNames());
    if (files[0].empty())
        return usageError(messages::noInputPicture());
    request.input = std::string(files[0]);
    if (files.size() == 2) {
        if (files[1].empty())
            return usageError(messages::emptyOutputName());
        request.output = std::string(files[1]);
    }
    return request;
}

std::string usageText() {
    return messages::helpText();
}

}  // namespace plotwick::cli
