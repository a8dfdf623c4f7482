#include "conversion/gerber_x_writer.h"

#include "conversion/exact_pitch.h"
#include "conversion/gerber_words.h"
#include "conversion/record_buffer.h"
#include "conversion/rectangle_merger.h"
#include "conversion/run_scanner.h"

namespace plotwick::conversion {

namespace {

// The words both forms share.
using namespace gerber;

// The record texts of the extended form, in one place. FS: leading zeros omitted, absolute,
// six integer and six decimal digits; MO: millimetres; LP: dark polarity; AD: aperture
// definition; G01: linear drawing; G36/G37: region begin and end; D02 moves, D01 draws a
// contour's edge; M02 ends the file.
constexpr std::string_view kCommentStart = "G04 Plotwick";
constexpr std::string_view kCommentSource = ", from ";
constexpr std::string_view kStatements = "%FSLAX66Y66*%\r\n%MOMM*%\r\n%LPD*%\r\n";
constexpr std::string_view kRegionStart = "G36*";
constexpr std::string_view kRegionEnd = "G37*";
constexpr std::string_view kLinear = "G01*";
constexpr std::string_view kEnd = "M02*";

void appendHeader(std::string& out, int aperture, const ExactPitch& pitch,
                  std::string_view pictureName) {
    out += kCommentStart;
    const std::string name = commentSafeName(pictureName);
    if (!name.empty()) {
        out += kCommentSource;
        out += name;
    }
    out += '*';
    out += kRecordEnd;
    out += kStatements;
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

// Turns each rectangle into one region: a move to its lower left corner, then edges
// anticlockwise back to it. Only the coordinate that changes is written; the other stays.
class RegionRecords final : public RectangleSink {
  public:
    RegionRecords(RecordBuffer& buffer, const ExactPitch& pitch) : buffer_(buffer), pitch_(pitch) {}

    void rectangle(const PixelRectangle& r) override {
        // Column c spans c + 1/2 .. c + 3/2 pitches, row r spans r + 1/2 .. r + 3/2: in half
        // pitches, 2c + 1 .. 2c + 3.
        const std::uint64_t left = 2 * std::uint64_t(r.firstColumn) + 1;
        const std::uint64_t right = 2 * std::uint64_t(r.lastColumn) + 3;
        const std::uint64_t bottom = 2 * std::uint64_t(r.bottomRow) + 1;
        const std::uint64_t top = 2 * std::uint64_t(r.topRow) + 3;
        // A coordinate out of range throws before the buffer is flushed, so no half region
        // reaches the output.
        std::string& out = buffer_.pending();
        record(out, kRegionStart);
        coordinate(out, 'X', left);
        coordinate(out, 'Y', bottom);
        record(out, kMove);
        coordinate(out, 'X', right);
        record(out, kDraw);
        coordinate(out, 'Y', top);
        record(out, kDraw);
        coordinate(out, 'X', left);
        record(out, kDraw);
        coordinate(out, 'Y', bottom);
        record(out, kDraw);
        record(out, kRegionEnd);
        ++regions_;
        buffer_.flushIfFull();
    }

    std::uint64_t regions() const { return regions_; }

  private:
    void coordinate(std::string& out, char axis, std::uint64_t halfSteps) const {
        out += axis;
        pitch_.appendCoordinate(out, halfSteps);
    }

    static void record(std::string& out, std::string_view ending) {
        out += ending;
        out += kRecordEnd;
    }

    RecordBuffer& buffer_;
    const ExactPitch& pitch_;
    std::uint64_t regions_ = 0;
};

}  // namespace

RegionSummary writeGerberX(platform::TextOutput& output, platform::PictureRows& picture,
                           int aperture, std::string_view pitchFieldText,
                           std::string_view pictureName) {
    const ExactPitch pitch = ExactPitch::fromFieldText(pitchFieldText);
    RecordBuffer buffer(output);
    appendHeader(buffer.pending(), aperture, pitch, pictureName);
    RegionRecords regions(buffer, pitch);
    RectangleMerger merger(regions);
    scanRuns(picture, merger);
    merger.finish();
    buffer.pending() += kEnd;
    buffer.pending() += kRecordEnd;
    buffer.flush();
    return {regions.regions()};
}

std::string commentSafeName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && c != '*' && c != '%')
            safe += c;
    }
    return safe;
}

}  // namespace plotwick::conversion
