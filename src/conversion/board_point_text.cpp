#include "conversion/board_point_text.h"

namespace plotwick::conversion {

std::optional<std::int64_t> nanometresOfMillimetreText(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int decimals = 0;
    int digits = 0;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        ++digits;
        if (point) {
            if (++decimals > 6)
                return std::nullopt;
            fraction = fraction * 10 + (c - '0');
        } else {
            whole = whole * 10 + (c - '0');
            if (whole > kMaxBoardNanometres / 1'000'000)
                return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    for (; decimals < 6; ++decimals)
        fraction *= 10;
    const std::int64_t nanometres = whole * 1'000'000 + fraction;
    if (nanometres > kMaxBoardNanometres)
        return std::nullopt;
    return negative ? -nanometres : nanometres;
}

std::optional<BoardPoint> boardPointOfText(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto x = nanometresOfMillimetreText(text.substr(0, comma));
    const auto y = nanometresOfMillimetreText(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return BoardPoint{*x, *y};
}

}  // namespace plotwick::conversion
