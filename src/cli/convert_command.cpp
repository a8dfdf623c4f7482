#include "cli/convert_command.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

#include "cli/progress_line.h"
#include "conversion/board_houses.h"
#include "conversion/coverage.h"
#include "conversion/gerber_writer.h"
#include "conversion/halftone_cell.h"
#include "conversion/house_report.h"
#include "conversion/minimum_width.h"
#include "conversion/one_bit_reduction.h"
#include "conversion/output_form.h"
#include "conversion/picture_facts.h"
#include "conversion/picture_report.h"
#include "conversion/progress.h"
#include "platform/core/bmp_file_rows.h"
#include "platform/core/creation_date.h"
#include "platform/core/errors.h"
#include "platform/core/file_commit.h"
#include "platform/core/file_system_seam.h"
#include "platform/core/messages.h"
#include "platform/core/number_text.h"
#include "platform/core/one_bit_format.h"
#include "platform/core/path_text.h"
#include "platform/core/temporary_file.h"
#include "platform/decode/open_picture.h"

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

// `why`, and what became of the output: a file there is as it was, else no file was made.
std::string untouched(const fs::path& output, std::string_view why) {
    std::error_code error;
    return fs::exists(output, error) ? messages::outputNotReplaced(why) : messages::noFileMade(why);
}

std::string defaultOutputFor(const ConvertRequest& request) {
    const std::string_view extension = request.form == conversion::OutputForm::Rs274X
                                           ? conversion::layerExtension(request.names, request.x)
                                           : conversion::defaultExtension(request.form);
    return utf8FromPath(pathFromUtf8(request.input).replace_extension(std::string(extension)));
}

// One line on the error stream, handed over in one piece so that it reaches the system in
// one write and the lines of converters running side by side never interleave.
void say(std::ostream& errors, std::string_view file, std::string_view text) {
    std::string line = "plotwick-convert: ";
    line += file;
    line += ": ";
    line += text;
    line += '\n';
    errors.write(line.data(), std::streamsize(line.size()));
    errors.flush();
}

int fail(std::ostream& errors, std::string_view file, std::string_view reason) {
    say(errors, file, reason);
    return kExitFailed;
}

// A finding that does not stop the work.
void warn(std::ostream& errors, std::string_view file, std::string_view finding) {
    say(errors, messages::warningPrefix() + std::string(file), finding);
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

// What the commit's outcome says after the output's name; empty when it was written. Only
// where a file of that name is there still is it "not replaced"; else nothing was made.
std::string problemOf(const platform::CommitResult& result, const fs::path& output) {
    if (const auto* refused = std::get_if<platform::Refused>(&result)) {
        if (refused->kind == platform::Refused::Kind::exists)
            return messages::outputExists();
        return platform::describeRefusal(*refused);
    }
    if (const auto* failed = std::get_if<platform::Failed>(&result)) {
        const std::string reason = messages::systemReason(failed->error);
        switch (failed->stage) {
            case platform::Failed::Stage::inPlace:
                return messages::partWritten(failed->written, reason);
            case platform::Failed::Stage::placing:
                return untouched(output, messages::placingFailedShort(reason));
            case platform::Failed::Stage::writing:
                break;
        }
        return untouched(output, messages::writingFailed(reason));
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
    const conversion::GerberJob watchedJob{job.picture,     job.aperture,   job.pitchFieldText,
                                           job.pictureName, job.x,          job.provenance,
                                           &line,           job.spoolFolder};
    return conversion::writeGerberIn(form, out, watchedJob);
}

// The pitch in millimetres of digits the command line has checked.
double pitchOf(const std::string& pitchDigits) {
    return double(platform::parseExtended("0." + pitchDigits).value_or(0));
}

// The reduction `asked` with the halftone's side at the pitch.
conversion::Reduction reductionAt(conversion::Reduction asked, double minimumMillimetres,
                                  double pitch) {
    asked.minimumSide = conversion::minimumSquareSide(minimumMillimetres, pitch)
                            .value_or(std::numeric_limits<std::int32_t>::max());
    return asked;
}

// A picture that is not a one-bit BMP: read through its format's decoder, as grey rows, and
// made one-bit in memory, the only copy of it kept. The converter may take all of the
// machine's memory; a picture whose one-bit form does not fit is refused before it is read.
struct ReducedInput {
    platform::PictureFacts facts;
    conversion::ReducedPicture reduced;
};

ReducedInput reduceInput(const std::string& input, const conversion::Reduction& reduction,
                         double pitch, conversion::ConversionProgress* progress) {
    std::unique_ptr<platform::GreyRows> rows =
        platform::openGreyRows(pathFromUtf8(input), pitch, platform::seam::physicalMemoryBytes());
    ReducedInput result{rows->facts(), {}};
    result.reduced = conversion::reduceToOneBit(*rows, reduction, progress);
    return result;
}

// Whether the file at `path` is for today's BMP road: it is a BMP (of any kind) or cannot be
// read at all, which that road reports as it always has.
bool takenAsBmp(const platform::BmpRowsResult& read) {
    const auto* error = std::get_if<platform::BmpError>(&read);
    return error == nullptr || error->tag != platform::BmpError::Tag::notBmp;
}

// The report's line of how the picture was made one-bit.
std::string reductionLine(const platform::PictureFacts& facts,
                          const conversion::Reduction& reduction,
                          const conversion::ReducedPicture& reduced) {
    using Kind = messages::ReductionKind;
    const int threshold = reduced.threshold.value_or(0);
    if (facts.oneBit)
        return messages::reductionReport(Kind::storedOneBit, 0, 0, 0);
    switch (reduction.method) {
        case conversion::ReductionMethod::threshold:
            return messages::reductionReport(
                reduction.threshold ? Kind::threshold : Kind::automaticThreshold, threshold, 0, 0);
        case conversion::ReductionMethod::ordered:
            return messages::reductionReport(Kind::ordered, 0, 0, 0);
        case conversion::ReductionMethod::diffusion:
            return messages::reductionReport(Kind::diffusion, 0, 0, 0);
        case conversion::ReductionMethod::halftone:
            return messages::reductionReport(Kind::halftone, 0,
                                             conversion::halftoneCellSide(reduction.minimumSide),
                                             reduction.minimumSide);
    }
    return {};
}

}  // namespace

int runConversion(const ConvertRequest& request, std::ostream& errors, ProgressDelay progress) {
    const bool toStandardOutput = request.output == kStandardOutput;
    const std::string output = request.output.empty() ? defaultOutputFor(request) : request.output;
    const std::string shownOutput = toStandardOutput ? messages::standardOutputName() : output;

    // A one-bit BMP's headers are read and checked here, its rows only while the conversion
    // takes them; any other picture is read and made one-bit first.
    platform::BmpRowsResult read = platform::openBmpRows(pathFromUtf8(request.input));
    std::optional<ReducedInput> reducedInput;
    std::optional<platform::MonoBitmapRows> reducedRows;
    platform::PictureRows* rows = nullptr;
    const auto* bmp = std::get_if<platform::BmpRowsFile>(&read);
    if (!bmp && takenAsBmp(read))
        return fail(errors, request.input, std::get<platform::BmpError>(read).message);
    if (bmp && bmp->rows) {
        rows = bmp->rows.get();
    } else {
        const double pitch = pitchOf(request.pitchDigits);
        try {
            std::optional<ProgressLine> line;
            if (progress && !toStandardOutput)
                line.emplace(errors, *progress);
            reducedInput = reduceInput(
                request.input, reductionAt(request.reduction, request.minimumMillimetres, pitch),
                pitch, line ? &*line : nullptr);
        } catch (const platform::EInvalidGraphic& e) {
            return fail(errors, request.input, e.what());
        } catch (const std::bad_alloc&) {
            return fail(errors, request.input, messages::fileNoMemory());
        }
        rows = &reducedRows.emplace(reducedInput->reduced.picture);
    }

    const fs::path outputPath = pathFromUtf8(output);
    if (!toStandardOutput) {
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
        *rows,
        request.aperture,
        request.pitchDigits,
        pictureName,
        request.x,
        {"plotwick-convert", PLOTWICK_VERSION, platform::creationDateNow()},
        nullptr,
        // Standard output has no folder: the spool goes where scratch files go.
        toStandardOutput ? fs::path() : platform::spoolFolderFor(outputPath)};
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
        if (const std::string problem = problemOf(result, outputPath); !problem.empty())
            return fail(errors, shownOutput, problem);
        if (const auto* written = std::get_if<platform::Written>(&result)) {
            if (const std::string change = platform::describeOwnerChange(*written); !change.empty())
                say(errors, shownOutput, change);
        }
        if (shapes == 0)
            warn(errors, shownOutput, messages::emptyLayer());
    } catch (const platform::EInvalidGraphic& e) {
        // The picture failed while its rows were read.
        return fail(errors, request.input, untouched(outputPath, e.what()));
    } catch (const platform::Exception& e) {
        return fail(errors, shownOutput,
                    toStandardOutput ? std::string(e.what()) : untouched(outputPath, e.what()));
    }
    return kExitWritten;
}

namespace {

// What the house asks of the layer, its text height as advice, and the coverage.
std::string houseReport(const InfoRequest& request, const platform::MonoBitmap& picture,
                        double pitch) {
    const conversion::BoardHouse* house = request.check.house;
    conversion::HouseFigures figures;
    if (house != nullptr)
        figures = conversion::houseFigures(*house, request.x.layer);
    else
        figures.title = "-";
    figures.coverage = coverageOf(picture, request.x, request.check, pitch);
    figures.ofBoard = request.check.board.has_value();
    return conversion::houseReport(figures);
}

}  // namespace

int runInfo(const InfoRequest& request, std::ostream& out, std::ostream& errors) {
    const platform::BmpReadResult read = platform::loadBmpFile(pathFromUtf8(request.input));
    const auto* error = std::get_if<platform::BmpError>(&read);
    if (error && error->tag != platform::BmpError::Tag::notBmp)
        return fail(errors, request.input, error->message);
    // The command line has made sure that the pitch is a number above 0.
    const auto* picture = std::get_if<platform::BmpPicture>(&read);
    if (picture && picture->mono) {
        const conversion::PictureFacts facts = conversion::pictureFacts(
            picture->format, &*picture->mono, request.pitchDigits, request.minimumMillimetres);
        out << conversion::pictureReport(request.input, facts);
        if (request.check.house != nullptr || request.check.board)
            out << houseReport(request, *picture->mono, facts.pitch.value_or(0));
        return kExitWritten;
    }

    // Any other picture is reported as it would be converted: made one-bit first.
    const double pitch = pitchOf(request.pitchDigits);
    const conversion::Reduction reduction =
        reductionAt(request.reduction, request.minimumMillimetres, pitch);
    std::optional<ReducedInput> input;
    try {
        input = reduceInput(request.input, reduction, pitch, nullptr);
    } catch (const platform::EInvalidGraphic& e) {
        return fail(errors, request.input, e.what());
    } catch (const std::bad_alloc&) {
        return fail(errors, request.input, messages::fileNoMemory());
    }
    const conversion::PictureFacts facts =
        conversion::pictureFacts(platform::oneBitFormatOf(input->facts), &input->reduced.picture,
                                 request.pitchDigits, request.minimumMillimetres);
    out << conversion::pictureReport(request.input, facts,
                                     reductionLine(input->facts, reduction, input->reduced));
    if (request.check.house != nullptr || request.check.board)
        out << houseReport(request, input->reduced.picture, facts.pitch.value_or(0));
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
                const std::string line = "plotwick-convert: " + request.message + '\n';
                errors.write(line.data(), std::streamsize(line.size()));
                errors.flush();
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
