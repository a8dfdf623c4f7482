#include "cli/progress_line.h"

#include <utility>

#include "platform/core/file_system_seam.h"
#include "platform/core/messages.h"

namespace plotwick::cli {

namespace {

using namespace std::chrono_literals;

// A person reads a number that changes ten times a second; faster only flickers.
constexpr auto kRefreshInterval = 100ms;

}  // namespace

ProgressLine::ProgressLine(std::ostream& terminal, Clock::duration delay,
                           std::function<Clock::time_point()> now)
    : terminal_(terminal), now_(std::move(now)), pace_(delay, kRefreshInterval, now_()) {}

namespace {

// Spaces rather than a terminal's control sequence: every console understands them.
std::string wipeOf(const std::string& shown) {
    return '\r' + std::string(shown.size(), ' ') + '\r';
}

}  // namespace

ProgressLine::~ProgressLine() {
    if (shown_.empty())
        return;
    platform::seam::setEndingText({});
    terminal_ << wipeOf(shown_) << std::flush;
}

bool ProgressLine::rowsRead(std::int32_t done, std::int32_t rows) {
    if (pace_.at(now_()) == conversion::ProgressPace::Step::wait || !pace_.shown())
        return true;
    std::string text =
        "plotwick-convert: " + messages::conversionProgress(conversion::percentOf(done, rows));
    if (text == shown_)
        return true;
    // Spaces wipe what a longer text before left; the share only grows, so that is rare.
    const std::size_t left = shown_.size() > text.size() ? shown_.size() - text.size() : 0;
    terminal_ << '\r' << text << std::string(left, ' ') << std::flush;
    shown_ = std::move(text);
    // Ctrl+C or a closed terminal wipes it too, before the program ends.
    platform::seam::setEndingText(wipeOf(shown_));
    return true;
}

}  // namespace plotwick::cli
