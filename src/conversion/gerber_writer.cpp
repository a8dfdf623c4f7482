#include "conversion/gerber_writer.h"

#include <optional>
#include <string>

#include "conversion/coordinate_text.h"
#include "conversion/gerber_words.h"
#include "conversion/record_buffer.h"
#include "conversion/run_scanner.h"
#include "platform/core/errors.h"

namespace plotwick::conversion {

namespace {

// The words both forms share.
using namespace gerber;

// The record texts of the RS-274-D form, in one place. G71 millimetres, G90 absolute
// coordinates, D<n> selects the aperture, G01 linear drawing; D02 moves with the light off,
// D01 draws to the point; M02 ends the program.
constexpr std::string_view kHeaderStart = "G71*G90*D";
constexpr std::string_view kHeaderEnd = "*G01*";
constexpr std::string_view kEnd = "X0Y0D02M02*";

void appendHeader(std::string& out, int aperture) {
    out += kHeaderStart;
    appendInteger(out, aperture);
    out += kHeaderEnd;
    out += kRecordEnd;
}

// Turns each run into its move and draw records.
class StrokeRecords final : public RunSink {
  public:
    StrokeRecords(RecordBuffer& buffer, std::string_view pitchFieldText)
        : buffer_(buffer), pitchFieldText_(pitchFieldText) {}

    void run(const PixelRun& run) override {
        const Pitch& pitch = pitchAtFirstRun();
        std::string& out = buffer_.pending();
        out += 'X';
        pitch.appendCoordinate(out, run.firstColumn + 1);
        // Within a row only the first move says where the row is.
        if (run.row != lastRowWritten_) {
            out += 'Y';
            pitch.appendCoordinate(out, run.row + 1);
        }
        out += kMove;
        out += kRecordEnd;
        out += 'X';
        pitch.appendCoordinate(out, run.lastColumn + 1);
        out += kDraw;
        out += kRecordEnd;
        lastRowWritten_ = run.row;
        buffer_.flushIfFull();
    }

  private:
    // The pitch is read when the first coordinate needs it, so a picture without runs
    // converts whatever the field holds. A zero pitch would put every stroke at the origin, one
    // below a micrometre neighbouring pixels on one coordinate.
    const Pitch& pitchAtFirstRun() {
        if (!pitch_) {
            Pitch pitch = Pitch::fromFieldText(pitchFieldText_);
            if (const auto problem = indistinctPitchMessage(pitch))
                throw platform::EConvertError(*problem);
            pitch_ = std::move(pitch);
        }
        return *pitch_;
    }

    RecordBuffer& buffer_;
    std::string_view pitchFieldText_;
    std::optional<Pitch> pitch_;
    std::int32_t lastRowWritten_ = -1;
};

}  // namespace

void writeGerber(platform::TextOutput& output, platform::PictureRows& picture, int aperture,
                 std::string_view pitchFieldText) {
    RecordBuffer buffer(output);
    appendHeader(buffer.pending(), aperture);
    StrokeRecords strokes(buffer, pitchFieldText);
    scanRuns(picture, strokes);
    buffer.pending() += kEnd;
    buffer.pending() += kRecordEnd;
    buffer.flush();
}

std::size_t countCodePoints(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

}  // namespace plotwick::conversion
