#include "cli/convert_command.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

#include "cli/progress_line.h"
#include "conversion/board_houses.h"
#include "conversion/coverage.h"
#include "conversion/gerber_writer.h"
#include "conversion/output_form.h"
#include "conversion/picture_facts.h"
#include "conversion/picture_report.h"
#include "conversion/progress.h"
#include "platform/core/bmp_file_rows.h"
#include "platform/core/creation_date.h"
#include "platform/core/errors.h"
#include "platform/core/file_commit.h"
#include "platform/core/messages.h"
#include "platform/core/path_text.h"

#ifndef PLOTWICK_VERSION
#define PLOTWICK_VERSION "unknown"
#endif

namespace plotwick::cli {

namespace {

namespace fs = std::filesystem;
using platform::pathFromUtf8;
using platform::utf8FromPath;

// The output name that stands for standard output.
constexpr std::string_view kStandardOutput = "-";

std::string defaultOutputFor(const ConvertRequest& request) {
    const std::string_view extension = request.form == conversion::OutputForm::Rs274X
                                           ? conversion::layerExtension(request.names, request.x)
                                           : conversion::defaultExtension(request.form);
    return utf8FromPath(pathFromUtf8(request.input).replace_extension(std::string(extension)));
}

int fail(std::ostream& errors, std::string_view file, std::string_view reason) {
    errors << "plotwick-convert: " << file << ": " << reason << '\n';
    return kExitFailed;
}

// A finding that does not stop the work.
void warn(std::ostream& errors, std::string_view file, std::string_view finding) {
    errors << "plotwick-convert: " << messages::warningPrefix() << file << ": " << finding << '\n';
}

// The minimum width the check takes: the one typed, else the house's for the layer, else
// what many houses ask of silkscreen.
double minimumFor(const HouseCheck& check, conversion::Layer layer) {
    if (check.minimumMillimetres)
        return *check.minimumMillimetres;
    if (check.house != nullptr) {
        if (const auto minimum =
                conversion::checkedMinimum(conversion::houseRulesFor(*check.house, layer)))
            return *minimum;
    }
    return 0.15;
}

double coverageOf(const platform::MonoBitmap& picture, const conversion::XChoices& x,
                  const HouseCheck& check, double pitch) {
    const std::optional<double> width =
        check.board ? std::optional<double>(check.board->width) : std::nullopt;
    const std::optional<double> height =
        check.board ? std::optional<double>(check.board->height) : std::nullopt;
    return conversion::coveredShare(picture, x.negative, pitch, width, height);
}

// The silkscreen limit applies to a legend, whose share of a side it states.
std::optional<double> coverageLimitFor(const HouseCheck& check, conversion::Layer layer) {
    if (check.house == nullptr || layer != conversion::Layer::legend)
        return std::nullopt;
    return check.house->silkscreenCoverageLimit;
}

// What the house (or the minimum typed) would refuse of the picture, as warnings.
void warnOfHouseRules(const ConvertRequest& request, std::string_view shownOutput,
                      std::ostream& errors) {
    const platform::BmpReadResult read = platform::loadBmpFile(pathFromUtf8(request.input));
    const auto* picture = std::get_if<platform::BmpPicture>(&read);
    if (picture == nullptr || !picture->mono)
        return;  // the conversion itself says why
    const conversion::PictureFacts facts =
        conversion::pictureFacts(picture->format, &*picture->mono, request.pitchDigits,
                                 minimumFor(request.check, request.x.layer));
    const double pitch = facts.pitch.value_or(0);
    const std::string house = request.check.house != nullptr
                                  ? std::string(request.check.house->title)
                                  : std::string("--min");
    if (facts.minimum && !facts.minimum->check.passes())
        warn(errors, shownOutput,
             messages::belowMinimum(house, conversion::reportMinimumLine(*facts.minimum)));
    if (const auto limit = coverageLimitFor(request.check, request.x.layer)) {
        const double share = coverageOf(*picture->mono, request.x, request.check, pitch);
        if (share > *limit)
            warn(errors, shownOutput, messages::coverageAboveLimit(house, share, *limit));
    }
}

// What the commit's outcome says after the output's name; empty when it was written.
std::string problemOf(const platform::CommitResult& result, bool replacesAFile) {
    if (const auto* refused = std::get_if<platform::Refused>(&result)) {
        if (refused->kind == platform::Refused::Kind::exists)
            return messages::outputExists();
        return platform::describeRefusal(*refused);
    }
    if (const auto* failed = std::get_if<platform::Failed>(&result)) {
        const std::string why = messages::writingFailed(messages::systemReason(failed->error));
        return replacesAFile ? messages::outputNotReplaced(why) : why;
    }
    return {};
}

// Writes the program of `request` from `rows` to `out`, with a progress line on `errors` when
// `progress` asks for one, which is wiped before this returns or throws.
// Writes `job` in `form`, its rows watched by a progress line on `errors` when `progress` asks
// for one.
std::uint64_t writeJob(conversion::OutputForm form, const conversion::GerberJob& job,
                       platform::TextOutput& out, std::ostream& errors, ProgressDelay progress) {
    if (!progress)
        return conversion::writeGerberIn(form, out, job);
    ProgressLine line(errors, *progress);
    const conversion::GerberJob watchedJob{
        job.picture,    job.aperture, job.pitchFieldText, job.pictureName, job.x,
        job.provenance, &line};
    return conversion::writeGerberIn(form, out, watchedJob);
}

}  // namespace

int runConversion(const ConvertRequest& request, std::ostream& errors, ProgressDelay progress) {
    const bool toStandardOutput = request.output == kStandardOutput;
    const std::string output = request.output.empty() ? defaultOutputFor(request) : request.output;
    const std::string shownOutput = toStandardOutput ? messages::standardOutputName() : output;

    // The headers are read and checked here, the rows only while the conversion takes them.
    platform::BmpRowsResult read = platform::openBmpRows(pathFromUtf8(request.input));
    if (const auto* error = std::get_if<platform::BmpError>(&read))
        return fail(errors, request.input, error->message);
    const platform::BmpRowsFile& picture = std::get<platform::BmpRowsFile>(read);
    if (!picture.rows)
        return fail(errors, request.input,
                    messages::notAMonoBmp(platform::describeFormat(picture.format)));

    const fs::path outputPath = pathFromUtf8(output);
    if (!toStandardOutput) {
        if (conversion::countCodePoints(output) > conversion::kMaxFileNameLength)
            return fail(errors, output,
                        messages::cannotBeCreated(
                            messages::nameLongerThan(conversion::kMaxFileNameLength)));
        std::error_code error;
        if (fs::is_regular_file(outputPath, error) &&
            fs::equivalent(outputPath, pathFromUtf8(request.input), error))
            return fail(errors, output, messages::outputIsInput());
    }

    if (request.form == conversion::OutputForm::Rs274X) {
        if (const auto ignored = platform::ignoredSourceDateEpochNow())
            warn(errors, shownOutput, messages::ignoredSourceDateEpoch(*ignored));
    }
    if (request.check.asked())
        warnOfHouseRules(request, shownOutput, errors);

    // The extended form's comment names the picture without its folder.
    const std::string pictureName = utf8FromPath(pathFromUtf8(request.input).filename());
    const conversion::GerberJob job{
        *picture.rows,       request.aperture,
        request.pitchDigits, pictureName,
        request.x,           {"plotwick-convert", PLOTWICK_VERSION, platform::creationDateNow()}};
    // Gerber text on standard output may share the terminal: no line goes between it.
    const ProgressDelay shownProgress = toStandardOutput ? std::nullopt : progress;
    std::uint64_t shapes = 0;
    const platform::Writer writer = [&](platform::TextOutput& out) {
        shapes = writeJob(request.form, job, out, errors, shownProgress);
    };
    try {
        const platform::CommitResult result =
            toStandardOutput
                ? platform::streamToStandardOutput(writer)
                : platform::commitFile(outputPath,
                                       request.overwrite ? platform::Replacing::allowed
                                                         : platform::Replacing::refused,
                                       writer);
        if (const std::string problem = problemOf(result, !toStandardOutput); !problem.empty())
            return fail(errors, shownOutput, problem);
        if (shapes == 0)
            warn(errors, shownOutput, messages::emptyLayer());
    } catch (const platform::EInvalidGraphic& e) {
        // The picture failed while its rows were read.
        return fail(errors, request.input, messages::outputNotReplaced(e.what()));
    } catch (const platform::Exception& e) {
        return fail(
            errors, shownOutput,
            toStandardOutput ? std::string(e.what()) : messages::outputNotReplaced(e.what()));
    }
    return kExitWritten;
}

namespace {

// What the house asks of the layer, its text height as advice, and the coverage.
std::string houseReport(const InfoRequest& request, const platform::MonoBitmap& picture,
                        double pitch) {
    messages::HouseFigures figures;
    const conversion::BoardHouse* house = request.check.house;
    if (house != nullptr) {
        figures.title = house->title;
        const conversion::FeatureRules rules = conversion::houseRulesFor(*house, request.x.layer);
        if (rules.line || rules.gap)
            figures.layer = conversion::wordOf(request.x.layer);
        figures.line = rules.line;
        figures.gap = rules.gap;
        if (request.x.layer == conversion::Layer::legend)
            figures.textHeight = house->textHeight;
        figures.coverageLimit = coverageLimitFor(request.check, request.x.layer);
    } else {
        figures.title = "-";
    }
    figures.coverage = coverageOf(picture, request.x, request.check, pitch);
    figures.ofBoard = request.check.board.has_value();
    return messages::houseReport(figures);
}

}  // namespace

int runInfo(const InfoRequest& request, std::ostream& out, std::ostream& errors) {
    const platform::BmpReadResult read = platform::loadBmpFile(pathFromUtf8(request.input));
    if (const auto* error = std::get_if<platform::BmpError>(&read))
        return fail(errors, request.input, error->message);
    const platform::BmpPicture& picture = std::get<platform::BmpPicture>(read);

    // The command line has made sure that the pitch is a number above 0.
    const conversion::PictureFacts facts =
        conversion::pictureFacts(picture.format, picture.mono ? &*picture.mono : nullptr,
                                 request.pitchDigits, request.minimumMillimetres);
    out << conversion::pictureReport(request.input, facts);
    if (picture.mono && (request.check.house != nullptr || request.check.board))
        out << houseReport(request, *picture.mono, facts.pitch.value_or(0));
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
            } else if constexpr (std::is_same_v<Request, InfoRequest>) {
                return runInfo(request, out, errors);
            } else {
                return runConversion(request, errors, progress);
            }
        },
        commandLine);
}

}  // namespace plotwick::cli
