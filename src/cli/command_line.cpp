#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "conversion/board_point_text.h"
#include "conversion/layer_names.h"
#include "conversion/output_form.h"
#include "platform/core/messages.h"

namespace plotwick::cli {

namespace {

UsageError usageError(std::string message) {
    return {std::move(message) + messages::usageHint()};
}

// A whole decimal number within [low, high], without a sign: "12", not "+12" or "12x".
std::optional<int> parseWholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() == '-' || error != std::errc() || ptr != end || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

// The window's aperture field takes 10..999; the converter takes the same numbers.
constexpr int kMinAperture = 10;
constexpr int kMaxAperture = 999;

// The board's copper layers: two for a double-sided board, more for a multilayer one.
constexpr int kMaxCopperLayers = 99;

// A width in millimetres above 0: "0.15", ".1", "1".
std::optional<double> parseMillimetres(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || ptr != end || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A board's size "WxH" in millimetres, both above 0.
std::optional<BoardSize> parseBoard(std::string_view text) {
    const std::size_t by = text.find('x');
    if (by == std::string_view::npos)
        return std::nullopt;
    const auto width = parseMillimetres(text.substr(0, by));
    const auto height = parseMillimetres(text.substr(by + 1));
    if (!width || !height)
        return std::nullopt;
    return BoardSize{*width, *height};
}

std::string houseWords() {
    std::string words;
    for (const conversion::BoardHouse& house : conversion::boardHouses())
        words += (words.empty() ? "" : ", ") + std::string(house.word);
    return words;
}

// Everything the options set, before the files and the order-free checks are looked at.
struct Reading {
    ConvertRequest request;
    bool info = false;
    std::optional<bool> mirror;
    std::optional<std::string> xChoiceGiven;  // the first RS-274X choice on the line
};

// What an option does with its value (empty for a switch), or the usage error it finds.
using OptionReader = std::optional<UsageError> (*)(Reading&, std::string_view value);

struct Option {
    std::string_view name;  // "-a" or "--format"
    bool takesValue;
    bool rs274xOnly;  // a choice of the RS-274X form: a usage error with --format d
    OptionReader read;
};

constexpr Option kOptions[] = {
    {"-a", true, false,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         const auto aperture = parseWholeNumber(value, kMinAperture, kMaxAperture);
         if (!aperture)
             return usageError(messages::unusableAperture(value));
         r.request.aperture = *aperture;
         return std::nullopt;
     }},
    {"-p", true, false,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         // The x form asks more of the pitch; it is checked once the format is known.
         if (const auto problem = conversion::pitchProblem(conversion::OutputForm::Rs274D, value))
             return usageError(messages::unusablePitch(value, *problem));
         r.request.pitchDigits = std::string(value);
         return std::nullopt;
     }},
    {"-f", false, false,
     [](Reading& r, std::string_view) -> std::optional<UsageError> {
         r.request.overwrite = true;
         return std::nullopt;
     }},
    {"--format", true, false,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         const auto form = conversion::outputFormOfLetter(value);
         if (!form)
             return usageError(messages::unknownFormat(value));
         r.request.form = *form;
         return std::nullopt;
     }},
    {"--info", false, false,
     [](Reading& r, std::string_view) -> std::optional<UsageError> {
         r.info = true;
         return std::nullopt;
     }},
    {"--min", true, false,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         r.request.check.minimumMillimetres = parseMillimetres(value);
         if (!r.request.check.minimumMillimetres)
             return usageError(messages::unusableMinimum(value));
         return std::nullopt;
     }},
    {"--layer", true, true,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         const auto layer = conversion::layerOfWord(value);
         if (!layer)
             return usageError(messages::unknownLayer(value));
         r.request.x.layer = *layer;
         return std::nullopt;
     }},
    {"--side", true, true,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         const auto side = conversion::sideOfWord(value);
         if (!side)
             return usageError(messages::unknownSide(value));
         r.request.x.side = *side;
         return std::nullopt;
     }},
    {"--copper-layers", true, true,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         const auto layers = parseWholeNumber(value, 1, kMaxCopperLayers);
         if (!layers)
             return usageError(messages::unusableCopperLayers(value, kMaxCopperLayers));
         r.request.x.copperLayers = *layers;
         return std::nullopt;
     }},
    {"--mirror", false, true,
     [](Reading& r, std::string_view) -> std::optional<UsageError> {
         r.mirror = true;
         return std::nullopt;
     }},
    {"--no-mirror", false, true,
     [](Reading& r, std::string_view) -> std::optional<UsageError> {
         r.mirror = false;
         return std::nullopt;
     }},
    {"--negative", false, true,
     [](Reading& r, std::string_view) -> std::optional<UsageError> {
         r.request.x.negative = true;
         return std::nullopt;
     }},
    {"--x2", false, true,
     [](Reading& r, std::string_view) -> std::optional<UsageError> {
         r.request.x.x2Attributes = true;
         return std::nullopt;
     }},
    {"--origin", true, true,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         r.request.x.origin = conversion::boardPointOfText(value);
         if (!r.request.x.origin)
             return usageError(messages::unusableOrigin(value));
         return std::nullopt;
     }},
    {"--set", true, true,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         if (value.empty())
             return usageError(messages::emptySetName());
         r.request.x.setName = std::string(value);
         return std::nullopt;
     }},
    // The house only sets the minimum, so it goes with either form.
    {"--house", true, false,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         r.request.check.house = conversion::boardHouseNamed(value);
         if (r.request.check.house == nullptr)
             return usageError(messages::unknownHouse(value, houseWords()));
         return std::nullopt;
     }},
    {"--board", true, false,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         r.request.check.board = parseBoard(value);
         if (!r.request.check.board)
             return usageError(messages::unusableBoard(value));
         return std::nullopt;
     }},
    // The gbr style is what the stroke form's name is too; only protel asks for regions.
    {"--names", true, false,
     [](Reading& r, std::string_view value) -> std::optional<UsageError> {
         const auto style = conversion::nameStyleOfWord(value);
         if (!style)
             return usageError(messages::unknownNameStyle(value));
         r.request.names = *style;
         if (*style == conversion::NameStyle::protel && !r.xChoiceGiven)
             r.xChoiceGiven = "--names protel";
         return std::nullopt;
     }},
};

// One option as it stands on the line, with its value.
struct OptionUse {
    const Option* option;
    std::string_view value;
};

// The option at args[i] with its value, moving i past what it took. A value is joined to a
// short option ("-a12") or after '=' to a long one ("--min=0.1"), or is the next argument.
// A switch takes nothing joined to it.
std::variant<OptionUse, UsageError> readOption(std::span<const std::string_view> args,
                                               std::size_t& i) {
    const std::string_view arg = args[i];
    for (const Option& option : kOptions) {
        if (!arg.starts_with(option.name))
            continue;
        const std::string_view rest = arg.substr(option.name.size());
        if (!option.takesValue) {
            if (rest.empty())
                return OptionUse{&option, {}};
            continue;
        }
        const bool isShort = option.name.size() == 2;
        if (!rest.empty() && isShort)
            return OptionUse{&option, rest};
        if (!rest.empty() && rest.front() == '=')
            return OptionUse{&option, rest.substr(1)};
        if (!rest.empty())
            continue;
        if (i + 1 == args.size())
            return usageError(messages::optionNeedsValue(option.name));
        return OptionUse{&option, args[++i]};
    }
    return usageError(messages::unknownOption(arg));
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end())
        return HelpRequest{};
    if (std::find(args.begin(), args.end(), "--version") != args.end())
        return VersionRequest{};

    Reading reading;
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
        const auto use = readOption(args, i);
        if (const auto* error = std::get_if<UsageError>(&use))
            return *error;
        const auto& [option, value] = std::get<OptionUse>(use);
        if (auto error = option->read(reading, value))
            return *error;
        if (option->rs274xOnly && !reading.xChoiceGiven)
            reading.xChoiceGiven = std::string(option->name);
    }

    ConvertRequest& request = reading.request;
    // The choices belong to the x form, which may be named after them. The report writes
    // nothing, and takes the layer and the negative for the house's rules and the coverage.
    if (reading.xChoiceGiven && request.form != conversion::OutputForm::Rs274X && !reading.info)
        return usageError(messages::choiceNeedsRegions(*reading.xChoiceGiven));
    request.x.mirror = reading.mirror.value_or(conversion::mirrorsByDefault(request.x.side));

    // The x form asks more of the pitch; the format may come after -p, so it is checked last.
    if (const auto problem = conversion::pitchProblem(request.form, request.pitchDigits))
        return usageError(messages::unusablePitch(request.pitchDigits, *problem));

    if (files.empty())
        return usageError(messages::noInputPicture());
    if (reading.info) {
        if (files.size() > 1)
            return usageError(messages::infoTakesNoOutput());
        if (files[0].empty())
            return usageError(messages::noInputPicture());
        const HouseCheck& check = request.check;
        std::optional<double> houseMinimum;
        if (check.house != nullptr)
            houseMinimum = conversion::checkedMinimum(
                conversion::houseRulesFor(*check.house, request.x.layer));
        const double minimum = check.minimumMillimetres.value_or(houseMinimum.value_or(0.15));
        return InfoRequest{request.pitchDigits, minimum, request.x, check, std::string(files[0])};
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
