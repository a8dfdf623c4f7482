#include "conversion/gerber_x_writer.h"

#include "conversion/dark_rows.h"
#include "conversion/exact_pitch.h"
#include "conversion/gerber_words.h"
#include "conversion/outline_tracer.h"
#include "conversion/progress.h"
#include "conversion/record_buffer.h"
#include "conversion/region_spools.h"
#include "conversion/same_coordinates.h"
#include "platform/core/md5_output.h"

namespace plotwick::conversion {

namespace {

// What the deeper levels keep in memory before they go to the spool.
constexpr std::size_t kSpoolMemoryBytes = std::size_t(1) << 20;

using namespace gerber;

// FS: leading zeros omitted, absolute, six integer and six decimal digits; MO: millimetres;
// AD: aperture definition; G01: linear drawing; M02 ends the file.
constexpr std::string_view kStatements = "%FSLAX66Y66*%\r\n%MOMM*%\r\n";
constexpr std::string_view kLinear = "G01*";
constexpr std::string_view kEnd = "M02*";

// Readers such as older gerbv take a file that defines no aperture for the withdrawn form, so
// the user's aperture is defined and selected although the regions never draw with it; the
// comment tells a reviewer why it is there.
constexpr std::string_view kApertureNote =
    "G04 The aperture below is never drawn with: it is defined for readers that take a file "
    "without an aperture definition for RS-274-D*";

void appendAperture(std::string& out, int aperture, const ExactPitch& pitch) {
    out += kApertureNote;
    out += kRecordEnd;
    out += "%ADD";
    appendInteger(out, aperture);
    out += "C,";
    out += pitch.millimetreText();
    out += "*%";
    out += kRecordEnd;
    out += 'D';
    appendInteger(out, aperture);
    out += '*';
    out += kRecordEnd;
    out += kLinear;
    out += kRecordEnd;
}

// The frame's edges are its extreme coordinates, moved by `shift`; if they fit, all do.
void checkFrameFits(const ExactPitch& pitch, std::int32_t width, std::int32_t height,
                    BoardPoint shift) {
    if (width <= 0 || height <= 0)
        return;
    std::string probe;
    pitch.appendShiftedCoordinate(probe, 1, shift.x);
    pitch.appendShiftedCoordinate(probe, 2 * std::uint64_t(width) + 1, shift.x);
    pitch.appendShiftedCoordinate(probe, 3, shift.y);
    pitch.appendShiftedCoordinate(probe, 2 * std::uint64_t(height) + 3, shift.y);
}

}  // namespace

namespace {

// The steps of the sweep itself: only a sweep along the columns comes after the rows.
std::int32_t columnSweepSteps(std::int32_t width, std::int32_t height) {
    return sweepsAlongColumns(width, height) ? kColumnSweepSteps : 0;
}

}  // namespace

RegionSummary writeGerberX(platform::TextOutput& output, const GerberJob& job) {
    const ExactPitch pitch = ExactPitch::fromFieldText(job.pitchFieldText);
    DarkRows rows(job.picture, job.x.mirror, job.x.negative);
    // The frame's lower-left corner where the user put it: every coordinate moves by the
    // distance from where the pixels put it (half a pitch, three half pitches).
    const BoardPoint corner = frameCorner(job.x, pitch.halfPitchNanometres());
    const auto half = std::int64_t(pitch.halfPitchNanometres());
    const BoardPoint shift{corner.x - half, corner.y - 3 * half};
    checkFrameFits(pitch, rows.width(), rows.height(), shift);

    // Everything before the .MD5 record is signed by it.
    platform::Md5Output signedOutput(output);
    RecordBuffer buffer(signedOutput);
    std::string head =
        fileAttributeRecords(job.x, job.provenance, job.pictureName, rows.width(), rows.height(),
                             pitch.millimetreText(), sameCoordinatesIdent(job.x.setName, corner));
    head += kStatements;
    appendAperture(head, job.aperture, pitch);
    head += regionAttributeRecord(job.x);
    buffer.pending().append(head);

    RegionSpools spools(buffer, pitch, kSpoolMemoryBytes, job.spoolFolder);
    spools.shiftFrame(shift);
    // After the rows come the sweep, where it goes along the columns, and the writing out of
    // the deeper levels, as the steps after the rows; the last step once everything is written.
    const std::int32_t height = rows.height();
    const std::int32_t steps = regionStepsAfterRows(rows.width(), height);
    const std::int32_t sweepSteps = columnSweepSteps(rows.width(), height);
    const auto reportStep = [&](std::int32_t step) {
        if (job.progress != nullptr && !job.progress->rowsRead(height + step, height + steps))
            throw ConversionCancelled();
    };
    TraceSettings settings;
    settings.spoolFolder = job.spoolFolder;
    settings.linesSwept = [&](std::int64_t done, std::int64_t total) {
        reportStep(std::int32_t(sweepSteps * done / total));
    };
    const TraceSummary traced = traceOutlines(rows, spools, settings);
    const auto report = [&](std::uint64_t done, std::uint64_t total) {
        const auto share = std::uint64_t(steps - sweepSteps - 1);
        reportStep(sweepSteps + std::int32_t(total == 0 ? 0 : share * done / total));
    };
    const int statements = spools.finish(report);
    buffer.flush();
    std::string end = md5Record(job.x, signedOutput.hexDigest());
    end += kEnd;
    end += kRecordEnd;
    output.write(end);
    reportStep(steps);
    return {traced.outlines, statements};
}

std::int32_t regionStepsAfterRows(std::int32_t width, std::int32_t height) {
    return columnSweepSteps(width, height) + height / 16 + 1;
}

RegionSummary writeGerberX(platform::TextOutput& output, const platform::MonoBitmap& picture,
                           int aperture, std::string_view pitchFieldText,
                           std::string_view pictureName, const XChoices& choices,
                           const Provenance& provenance) {
    platform::MonoBitmapRows rows(picture);
    const GerberJob job{rows, aperture, pitchFieldText, pictureName, choices, provenance};
    return writeGerberX(output, job);
}

}  // namespace plotwick::conversion
