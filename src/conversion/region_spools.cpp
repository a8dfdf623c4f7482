#include "conversion/region_spools.h"

#include <algorithm>
#include <utility>

#include "conversion/contour_records.h"
#include "conversion/gerber_words.h"
#include "conversion/spool_file.h"

namespace plotwick::conversion {

namespace {

using namespace gerber;

// LP: the polarity of what follows; G36 and G37 begin and end a region statement.
constexpr std::string_view kDark = "%LPD*%";
constexpr std::string_view kClear = "%LPC*%";
constexpr std::string_view kRegionStart = "G36*";
constexpr std::string_view kRegionEnd = "G37*";
constexpr std::size_t kReadBlock = std::size_t(1) << 20;

void record(TextBlock& out, std::string_view text) {
    out.append(text);
    out.append(kRecordEnd);
}

}  // namespace

RegionSpools::RegionSpools(RecordBuffer& output, const ExactPitch& pitch, std::size_t memoryBytes,
                           std::filesystem::path spoolFolder)
    : output_(output),
      pitch_(pitch),
      coordinates_(pitch, {}),
      memoryBytes_(memoryBytes),
      spoolFolder_(std::move(spoolFolder)) {}

void RegionSpools::outline(int level, std::span<const Corner> corners) {
    ContourRecords contour(coordinates_, corners);
    add(level, corners.size(), contour);
}

void RegionSpools::outlineInPieces(int level, std::size_t count, OutlinePieces& pieces) {
    ContourRecords contour(coordinates_, count, pieces);
    add(level, count, contour);
}

void RegionSpools::add(int level, std::size_t corners, ContourRecords& contour) {
    if (level == 1) {
        if (!statementOpen_) {
            openStatement(true);
            outputRegionCorners_ = 0;
        }
        TextBlock& out = output_.pending();
        if (splitRegion(out, outputRegionCorners_, corners))
            ++statements_;
        while (!contour.done()) {
            contour.writeNext(out);
            output_.flushIfFull();
        }
        return;
    }
    const std::size_t index = std::size_t(level - 2);
    if (levels_.size() <= index)
        levels_.resize(index + 1);
    Level& waiting = levels_[index];
    TextBlock& text = waiting.text;
    std::size_t before = text.size();
    if (splitRegion(text, waiting.regionCorners, corners))
        ++statements_;
    while (!contour.done()) {
        contour.writeNext(text);
        waitingBytes_ += text.size() - before;
        if (waitingBytes_ > memoryBytes_)
            spill();
        before = text.size();
    }
}

bool RegionSpools::splitRegion(TextBlock& out, std::size_t& regionCorners, std::size_t corners) {
    const bool split = regionCorners > 0 && regionCorners + corners > kRegionCorners;
    if (split) {
        record(out, kRegionEnd);
        record(out, kRegionStart);
        regionCorners = 0;
    }
    regionCorners += corners;
    return split;
}

// Moves every level's waiting text to the temporary file, which is made the first time.
void RegionSpools::spill() {
    if (!spool_)
        spool_ = makeSpool(spoolFolder_);
    for (Level& level : levels_) {
        if (level.text.empty())
            continue;
        level.spilled.emplace_back(spool_->append(level.text.view()), level.text.size());
        level.text.clear();
    }
    waitingBytes_ = 0;
}

int RegionSpools::finish(const Written& written) {
    std::uint64_t total = 0;
    for (const Level& level : levels_) {
        total += level.text.size();
        for (const auto& piece : level.spilled)
            total += piece.second;
    }
    std::uint64_t done = 0;
    const auto tell = [&](std::uint64_t bytes) {
        if (written)
            written(done, total);
        done += bytes;
    };
    TextBlock block;
    for (std::size_t index = 0; index < levels_.size(); ++index) {
        Level& level = levels_[index];
        if (level.text.empty() && level.spilled.empty())
            continue;
        const bool dark = index % 2 == 1;  // index 0 is level 2
        if (!statementOpen_ || statementDark_ != dark) {
            closeStatement();
            openStatement(dark);
        }
        for (const auto& [offset, length] : level.spilled) {
            for (std::uint64_t at = 0; at < length; at += kReadBlock) {
                block.clear();
                const auto size = std::size_t(std::min<std::uint64_t>(kReadBlock, length - at));
                tell(size);
                char* read = block.room(size);
                spool_->readInto(offset + at, std::span<char>(read, size));
                block.endAt(read + size);
                output_.writeThrough(block.view());
            }
        }
        tell(level.text.size());
        output_.writeThrough(level.text.view());
        level = {};
    }
    closeStatement();
    if (written)
        written(done, total);
    return statements_;
}

void RegionSpools::openStatement(bool dark) {
    TextBlock& out = output_.pending();
    record(out, dark ? kDark : kClear);
    record(out, kRegionStart);
    statementOpen_ = true;
    statementDark_ = dark;
    ++statements_;
}

void RegionSpools::closeStatement() {
    if (!statementOpen_)
        return;
    record(output_.pending(), kRegionEnd);
    statementOpen_ = false;
}

}  // namespace plotwick::conversion
