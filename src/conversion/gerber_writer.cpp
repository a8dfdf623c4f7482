#include "conversion/gerber_writer.h"

#include <cstring>
#include <filesystem>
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

// The most one run's records take: a move giving X and Y and a draw giving X, and the slot a
// copy of the last coordinate may store past its text.
constexpr std::size_t kRunRoom = 3 * (1 + CoordinateTable::kLongestText) + kMove.size() +
                                 kDraw.size() + 2 * kRecordEnd.size() + CoordinateTable::kRoom;
static_assert(kRunRoom <= RecordBuffer::kRoomBelowChunk);

char* copy(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

void appendHeader(RecordBuffer& buffer, int aperture) {
    std::string header(kHeaderStart);
    appendInteger(header, aperture);
    header += kHeaderEnd;
    header += kRecordEnd;
    buffer.pending().append(header);
}

// Turns each run into its move and draw records. The X texts come from a table of the
// picture's columns, made once; a row's Y text is needed once, by its first move.
class StrokeRecords final : public RunSink {
  public:
    StrokeRecords(RecordBuffer& buffer, std::string_view pitchFieldText, std::int32_t width)
        : buffer_(buffer), pitchFieldText_(pitchFieldText), width_(width) {}

    void run(const PixelRun& run) override {
        CoordinateTable& columns = columnsAtFirstRun();
        // Every run ends with flushIfFull(), which leaves kRunRoom free: no check per run.
        TextBlock& block = buffer_.pending();
        char* out = block.uncheckedEnd();
        *out++ = 'X';
        out = columns.write(out, run.firstColumn + 1);
        // Within a row only the first move says where the row is.
        if (run.row != lastRowWritten_) {
            *out++ = 'Y';
            rowText_.clear();
            pitch_->appendCoordinate(rowText_, run.row + 1);
            out = copy(out, rowText_);
        }
        out = copy(out, kMove);
        out = copy(out, kRecordEnd);
        *out++ = 'X';
        out = columns.write(out, run.lastColumn + 1);
        out = copy(out, kDraw);
        out = copy(out, kRecordEnd);
        block.endAt(out);
        lastRowWritten_ = run.row;
        ++strokes_;
        buffer_.flushIfFull();
    }

    std::uint64_t strokes() const { return strokes_; }

  private:
    // The pitch is read when the first coordinate needs it, so a picture without runs
    // converts whatever the field holds. A zero pitch would put every stroke at the origin, one
    // below a micrometre neighbouring pixels on one coordinate.
    CoordinateTable& columnsAtFirstRun() {
        if (!columns_) {
            Pitch pitch = Pitch::fromFieldText(pitchFieldText_);
            if (const auto problem = indistinctPitchMessage(pitch))
                throw platform::EConvertError(*problem);
            pitch_ = std::move(pitch);
            columns_.emplace(*pitch_, width_);
            rowText_.reserve(CoordinateTable::kLongestText);
        }
        return *columns_;
    }

    RecordBuffer& buffer_;
    std::string_view pitchFieldText_;
    std::int32_t width_;
    std::optional<Pitch> pitch_;
    std::optional<CoordinateTable> columns_;
    std::string rowText_;
    std::int32_t lastRowWritten_ = -1;
    std::uint64_t strokes_ = 0;
};

}  // namespace

std::uint64_t writeGerber(platform::TextOutput& output, platform::PictureRows& picture,
                          int aperture, std::string_view pitchFieldText) {
    RecordBuffer buffer(output);
    appendHeader(buffer, aperture);
    StrokeRecords strokes(buffer, pitchFieldText, picture.width());
    scanRuns(picture, strokes);
    buffer.pending().append(kEnd);
    buffer.pending().append(kRecordEnd);
    buffer.flush();
    return strokes.strokes();
}

}  // namespace plotwick::conversion
