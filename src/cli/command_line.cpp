#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
    return {std::move(message) + messages::usageHint()};
}

// The board's copper layers: two for a double-sided board, more for a multilayer one.
constexpr int kMaxCopperLayers = 99;

std::optional<int> parseCopperLayers(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() == '-' || error != std::errc() || ptr != end || value < 1 ||
        value > kMaxCopperLayers)
        return std::nullopt;
    return value;
}

std::optional<conversion::Layer> layerOfName(std::string_view name) {
    using conversion::Layer;
    for (const auto& [text, layer] :
         {std::pair{"legend", Layer::legend}, std::pair{"copper", Layer::copper},
          std::pair{"soldermask", Layer::soldermask}, std::pair{"other", Layer::other}}) {
        if (name == text)
            return layer;
    }
    return std::nullopt;
}

// Reads the RS-274X choice at args[i], moving i past its value. Returns false when args[i]
// is none of them; sets `error` when it is one that cannot be followed.
bool readXChoice(std::span<const std::string_view> args, std::size_t& i, conversion::XChoices& x,
                 std::optional<bool>& mirror, std::optional<UsageError>& error) {
    const std::string_view arg = args[i];
    const auto valueOf = [&](std::string_view name) -> std::optional<std::string_view> {
        if (arg.starts_with(std::string(name) + "="))
            return arg.substr(name.size() + 1);
        if (i + 1 == args.size()) {
            error = usageError(messages::optionNeedsValue(name));
            return std::nullopt;
        }
        return args[++i];
    };
    const auto is = [&](std::string_view name) {
        return arg == name || arg.starts_with(std::string(name) + "=");
    };
    if (arg == "--mirror" || arg == "--no-mirror") {
        mirror = arg == "--mirror";
    } else if (arg == "--negative") {
        x.negative = true;
    } else if (arg == "--x2") {
        x.x2Attributes = true;
    } else if (is("--layer")) {
        const auto value = valueOf("--layer");
        if (!value)
            return true;
        const auto layer = layerOfName(*value);
        if (!layer)
            error = usageError(messages::unknownLayer(*value));
        else
            x.layer = *layer;
    } else if (is("--side")) {
        const auto value = valueOf("--side");
        if (!value)
            return true;
        if (*value != "top" && *value != "bottom")
            error = usageError(messages::unknownSide(*value));
        else
            x.side = *value == "top" ? conversion::Side::top : conversion::Side::bottom;
    } else if (is("--copper-layers")) {
        const auto value = valueOf("--copper-layers");
        if (!value)
            return true;
        const auto layers = parseCopperLayers(*value);
        if (!layers)
            error = usageError(messages::unusableCopperLayers(*value, kMaxCopperLayers));
        else
            x.copperLayers = *layers;
    } else {
        return false;
    }
    return true;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    // Asking for help wins over any mistake on the line, but only among the options: after
    // "--" every word is a file's name, "-h" too.
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), optionsEnd, "--help") != optionsEnd ||
        std::find(args.begin(), optionsEnd, "-h") != optionsEnd)
        return HelpRequest{};
    if (std::find(args.begin(), optionsEnd, "--version") != optionsEnd)
        return VersionRequest{};

    ConvertRequest request;
    std::vector<std::string_view> files;
    bool optionsEnded = false;
    std::optional<bool> mirror;
    std::optional<std::string> xChoiceGiven;  // the first RS-274X choice on the line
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
                return usageError(messages::optionNeedsValue("--min"));
            minimum = parseMillimetres(*value);
            if (!minimum)
                return usageError(messages::unusableMinimum(*value));
            continue;
        }
        {
            std::optional<UsageError> error;
            const std::size_t at = i;
            if (readXChoice(args, i, request.x, mirror, error)) {
                if (error)
                    return *error;
                if (!xChoiceGiven)
                    xChoiceGiven = std::string(args[at].substr(0, args[at].find('=')));
                continue;
            }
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

    // The choices belong to the x form, which may be named after them.
    if (xChoiceGiven && request.form != conversion::OutputForm::Rs274X)
        return usageError(messages::choiceNeedsRegions(*xChoiceGiven));
    request.x.mirror = mirror.value_or(request.x.side == conversion::Side::bottom);

    // The x form asks more of the pitch; the format may come after -p, so it is checked last.
    if (const auto problem = conversion::pitchProblem(request.form, request.pitchDigits))
        return usageError(messages::unusablePitch(request.pitchDigits, *problem));

    if (minimum && !info)
        return usageError(messages::minimumWithoutInfo());
    if (files.empty())
        return usageError(messages::noInputPicture());
    if (info) {
        if (files.size() > 1)
            return usageError(messages::infoTakesNoOutput());
        if (files[0].empty())
            return usageError(messages::noInputPicture());
        return InfoRequest{request.pitchDigits, minimum.value_or(0.15), std::string(files[0])};
    }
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
