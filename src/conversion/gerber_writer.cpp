#include "conversion/gerber_writer.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "conversion/coordinate_text.h"
#include "conversion/gerber_words.h"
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

// Gathers the records and hands them to the output in chunks of about 64 KiB, written
// straight into one block so that a record costs a few stores, not a string's appends.
class RecordBlock {
  public:
    static constexpr std::size_t kChunkBytes = 64 * 1024;
    // The most one run's records take, with the room a coordinate copy may store past them.
    static constexpr std::size_t kRoom = 256;

    explicit RecordBlock(platform::TextOutput& output)
        : output_(output), block_(std::make_unique_for_overwrite<char[]>(kChunkBytes + kRoom)) {}

    // Where the next records go: kRoom bytes are free there.
    char* cursor() { return cursor_; }
    void advance(char* to) { cursor_ = to; }

    void append(std::string_view text) { cursor_ = copy(cursor_, text); }

    // Throws what the output throws (platform::EInOutError).
    void flushIfFull() {
        if (std::size_t(cursor_ - block_.get()) >= kChunkBytes)
            flush();
    }
    void flush() {
        if (cursor_ == block_.get())
            return;
        output_.write(std::string_view(block_.get(), std::size_t(cursor_ - block_.get())));
        cursor_ = block_.get();
    }

    static char* copy(char* out, std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }

  private:
    platform::TextOutput& output_;
    std::unique_ptr<char[]> block_;
    char* cursor_ = block_.get();
};

void appendHeader(RecordBlock& block, int aperture) {
    std::string header(kHeaderStart);
    appendInteger(header, aperture);
    header += kHeaderEnd;
    header += kRecordEnd;
    block.append(header);
}

// Turns each run into its move and draw records. The X texts come from a table of the
// picture's columns, made once; a row's Y text is needed once, by its first move.
class StrokeRecords final : public RunSink {
  public:
    StrokeRecords(RecordBlock& block, std::string_view pitchFieldText, std::int32_t width)
        : block_(block), pitchFieldText_(pitchFieldText), width_(width) {}

    void run(const PixelRun& run) override {
        CoordinateTable& columns = columnsAtFirstRun();
        char* out = block_.cursor();
        *out++ = 'X';
        out = columns.write(out, run.firstColumn + 1);
        // Within a row only the first move says where the row is.
        if (run.row != lastRowWritten_) {
            *out++ = 'Y';
            rowText_.clear();
            pitch_->appendCoordinate(rowText_, run.row + 1);
            out = RecordBlock::copy(out, rowText_);
        }
        out = RecordBlock::copy(out, kMove);
        out = RecordBlock::copy(out, kRecordEnd);
        *out++ = 'X';
        out = columns.write(out, run.lastColumn + 1);
        out = RecordBlock::copy(out, kDraw);
        out = RecordBlock::copy(out, kRecordEnd);
        block_.advance(out);
        lastRowWritten_ = run.row;
        ++strokes_;
        block_.flushIfFull();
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

    RecordBlock& block_;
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
    RecordBlock block(output);
    appendHeader(block, aperture);
    StrokeRecords strokes(block, pitchFieldText, picture.width());
    scanRuns(picture, strokes);
    block.append(kEnd);
    block.append(kRecordEnd);
    block.flush();
    return strokes.strokes();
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
