#include "conversion/region_spools.h"

#include <algorithm>

#include "conversion/gerber_words.h"

namespace plotwick::conversion {

namespace {

using namespace gerber;

// LP: the polarity of what follows; G36 and G37 begin and end a region statement.
constexpr std::string_view kDark = "%LPD*%";
constexpr std::string_view kClear = "%LPC*%";
constexpr std::string_view kRegionStart = "G36*";
constexpr std::string_view kRegionEnd = "G37*";
constexpr std::size_t kReadBlock = std::size_t(1) << 20;

void record(std::string& out, std::string_view text) {
    out += text;
    out += kRecordEnd;
}

// Column x's left edge and row y's bottom edge in half pitches: column c spans c + 1/2 to
// c + 3/2 pitches, and the bottom row's bottom edge is at 3/2 pitches, where the RS-274-D
// form's strokes put the pixels.
std::uint64_t halfStepsX(std::int32_t x) {
    return 2 * std::uint64_t(x) + 1;
}
std::uint64_t halfStepsY(std::int32_t y) {
    return 2 * std::uint64_t(y) + 3;
}

}  // namespace

RegionSpools::RegionSpools(RecordBuffer& output, const ExactPitch& pitch, std::size_t memoryBytes)
    : output_(output), pitch_(pitch), memoryBytes_(memoryBytes) {}

void RegionSpools::outline(int level, std::span<const Corner> corners) {
    if (level == 1) {
        if (!statementOpen_) {
            openStatement(true);
            outputRegionCorners_ = 0;
        }
        if (splitRegion(output_.pending(), outputRegionCorners_, corners.size()))
            ++statements_;
        appendContour(output_.pending(), corners);
        output_.flushIfFull();
        return;
    }
    const std::size_t index = std::size_t(level - 2);
    if (levels_.size() <= index)
        levels_.resize(index + 1);
    Level& waiting = levels_[index];
    std::string& text = waiting.text;
    const std::size_t before = text.size();
    if (splitRegion(text, waiting.regionCorners, corners.size()))
        ++statements_;
    appendContour(text, corners);
    waitingBytes_ += text.size() - before;
    if (waitingBytes_ > memoryBytes_)
        spill();
}

void RegionSpools::appendContour(std::string& out, std::span<const Corner> corners) const {
    out += 'X';
    pitch_.appendShiftedCoordinate(out, halfStepsX(corners[0].x), shift_.x);
    out += 'Y';
    pitch_.appendShiftedCoordinate(out, halfStepsY(corners[0].y), shift_.y);
    record(out, kMove);
    for (std::size_t i = 1; i <= corners.size(); ++i) {
        const Corner from = corners[i - 1];
        const Corner to = corners[i % corners.size()];
        if (to.x != from.x) {
            out += 'X';
            pitch_.appendShiftedCoordinate(out, halfStepsX(to.x), shift_.x);
        } else {
            out += 'Y';
            pitch_.appendShiftedCoordinate(out, halfStepsY(to.y), shift_.y);
        }
        record(out, kDraw);
    }
}

bool RegionSpools::splitRegion(std::string& out, std::size_t& regionCorners, std::size_t corners) {
    const bool split = regionCorners > 0 && regionCorners + corners > kRegionCorners;
    if (split) {
        record(out, kRegionEnd);
        record(out, kRegionStart);
        regionCorners = 0;
    }
    regionCorners += corners;
    return split;
}

namespace {

// The temporary file the waiting levels go to once they outgrow memory: made in this one
// place, where the system keeps unnamed temporary files.
std::unique_ptr<platform::TemporaryFile> makeSpool() {
    return std::make_unique<platform::TemporaryFile>();
}

}  // namespace

// Moves every level's waiting text to the temporary file, which is made the first time.
void RegionSpools::spill() {
    if (!spool_)
        spool_ = makeSpool();
    for (Level& level : levels_) {
        if (level.text.empty())
            continue;
        level.spilled.emplace_back(spool_->append(level.text), level.text.size());
        level.text.clear();  // keeps its memory: it fills again, and memory once touched is cheap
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
    std::string block;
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
                spool_->readAt(offset + at, size, block);
                output_.writeThrough(block);
            }
        }
        tell(level.text.size());
        output_.writeThrough(level.text);
        level = {};
    }
    closeStatement();
    if (written)
        written(done, total);
    return statements_;
}

void RegionSpools::openStatement(bool dark) {
    std::string& out = output_.pending();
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
