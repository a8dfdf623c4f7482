#include "platform/core/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace plotwick::platform {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of one hexadecimal digit, or -1.
int hexDigitValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the unsigned magnitude of digits in `base` that fill the whole of `digits`. Returns
// std::nullopt for no digits, a character that is no digit, or a magnitude above `limit`;
// the magnitude stops growing at the limit, so any number of leading zeros reads.
std::optional<std::uint32_t> parseMagnitude(std::string_view digits, int base,
                                            std::uint32_t limit) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = base == 16 ? hexDigitValue(c) : (isDigit(c) ? c - '0' : -1);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// Drops a hexadecimal prefix ("$", "x", "0x", any case) from the front of text; returns
// whether there was one.
bool consumeHexPrefix(std::string_view& text) {
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        text.remove_prefix(1);
        return true;
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        return true;
    }
    return false;
}

// The length of the longest run of digits at the front of text.
std::size_t digitRun(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && isDigit(text[n])) {
        ++n;
    }
    return n;
}

// Whether text is a floating-point number by the grammar of parseExtended, spaces excluded.
bool isFloatSyntax(std::string_view text) {
    if (text.starts_with('+') || text.starts_with('-')) {
        text.remove_prefix(1);
    }
    std::size_t mantissaDigits = digitRun(text);
    text.remove_prefix(mantissaDigits);
    if (text.starts_with('.')) {
        text.remove_prefix(1);
        const std::size_t fraction = digitRun(text);
        mantissaDigits += fraction;
        text.remove_prefix(fraction);
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (text.starts_with('E') || text.starts_with('e')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-')) {
            text.remove_prefix(1);
        }
        const std::size_t exponentDigits = digitRun(text);
        if (exponentDigits == 0) {
            return false;
        }
        text.remove_prefix(exponentDigits);
    }
    return text.empty();
}

// For an unsigned text of valid float syntax whose value is not zero: the power of ten of
// its leading significant digit, roughly (saturated far beyond any long double's range).
std::int64_t decimalOrder(std::string_view text) {
    const std::size_t e = text.find_first_of("Ee");
    const std::string_view mantissa = text.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    std::int64_t order = first < point ? static_cast<std::int64_t>(point - first)
                                       : -static_cast<std::int64_t>(first - point);
    if (e != std::string_view::npos) {
        std::string_view exponent = text.substr(e + 1);
        const bool negative = exponent.starts_with('-');
        if (exponent.starts_with('+') || negative) {
            exponent.remove_prefix(1);
        }
        std::int64_t magnitude = 0;
        for (char c : exponent) {
            magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), 1'000'000'000);
        }
        order += negative ? -magnitude : magnitude;
    }
    return order;
}

}  // namespace

std::optional<std::int32_t> parseInteger32(std::string_view text) {
    while (text.starts_with(' ')) {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr std::uint32_t kMaxPositive = 0x7FFFFFFF;
    std::optional<std::uint32_t> magnitude;
    if (consumeHexPrefix(text)) {
        magnitude = parseMagnitude(text, 16, kMaxPositive);
    } else {
        // Decimal reaches one further on the negative side: -2147483648.
        magnitude = parseMagnitude(text, 10, negative ? kMaxPositive + 1 : kMaxPositive);
    }
    if (!magnitude) {
        return std::nullopt;
    }
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(*magnitude) : static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(value);
}

std::optional<long double> parseExtended(std::string_view text) {
    while (text.ends_with(' ')) {
        text.remove_suffix(1);
    }
    if (!isFloatSyntax(text)) {
        return std::nullopt;
    }
    // from_chars takes no "+"; the sign is put back afterwards.
    const bool negative = text.starts_with('-');
    if (text.starts_with('+') || negative) {
        text.remove_prefix(1);
    }
    // libstdc++ reads long double through the C library in the "C" locale, correctly
    // rounded; the syntax checked above is a subset of what it accepts, so it reads it whole.
    long double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value unset then: tell overflow from underflow by the order
        // of magnitude the text spells.
        value = decimalOrder(text) < 0 ? 0.0L : std::numeric_limits<long double>::infinity();
    } else if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<Fixed3Text> formatFixed3(double value) {
    if (!(value >= 0.0 && value < 1e18)) {
        return std::nullopt;
    }
    if (value == 0.0) {
        value = 0.0;  // -0.0 is written as zero, without a sign
    }
    // d.ddddddddddddddddde±XX: 18 significant digits, ties to even on the exact value.
    std::array<char, 32> sci{};
    const auto written = std::to_chars(sci.data(), sci.data() + sci.size(), value,
                                       std::chars_format::scientific, 17);
    std::array<int, 18> digits{};
    digits[0] = sci[0] - '0';
    for (std::size_t i = 1; i < digits.size(); ++i) {
        digits[i] = sci[i + 1] - '0';  // past the point
    }
    // "e" stands at 19 and the exponent's sign at 20.
    int exponent = 0;
    std::from_chars(sci.data() + 21, written.ptr, exponent);
    if (sci[20] == '-') {
        exponent = -exponent;
    }

    // The digit of weight 10^p, for p from the highest integer place down to -4.
    const auto digitAt = [&](int p) {
        const int i = exponent - p;
        return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)]
                                                             : 0;
    };
    const int highest = exponent > 0 ? exponent : 0;
    std::array<int, 22> fixed{};  // places highest .. -3
    const int places = highest + 4;
    for (int k = 0; k < places; ++k) {
        fixed[static_cast<std::size_t>(k)] = digitAt(highest - k);
    }
    int carry = digitAt(-4) >= 5 ? 1 : 0;
    for (int k = places - 1; k >= 0 && carry != 0; --k) {
        int& d = fixed[static_cast<std::size_t>(k)];
        d += carry;
        carry = d / 10;
        d %= 10;
    }

    Fixed3Text text;
    std::size_t n = 0;
    if (carry != 0) {
        text.chars_[n++] = '1';
    }
    for (int k = 0; k < places; ++k) {
        if (k == places - 3) {
            text.chars_[n++] = '.';
        }
        text.chars_[n++] = static_cast<char>('0' + fixed[static_cast<std::size_t>(k)]);
    }
    text.size_ = n;
    return text;
}

std::optional<std::uint64_t> fixed3Thousandths(double value) {
    if (!(value >= 0.0 && value < 1e15)) {
        return std::nullopt;
    }
    // value = mantissa * 2^exponent exactly, so the thousandths are scaled * 2^exponent with
    // scaled = mantissa * 1000 below 2^63: whole part and fraction in plain integers.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased = static_cast<int>(bits >> 52);
    constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 52) - 1;
    const std::uint64_t mantissa =
        biased == 0 ? bits & kFractionBits : (bits & kFractionBits) | (std::uint64_t{1} << 52);
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    const std::uint64_t scaled = mantissa * 1000;
    if (exponent >= 0) {
        return scaled << exponent;  // a whole number, below 1e18
    }
    const int shift = -exponent;
    if (shift > 64) {
        return 0;  // below a quarter of a thousandth
    }
    const std::uint64_t whole = shift == 64 ? 0 : scaled >> shift;
    const std::uint64_t fraction =
        shift == 64 ? scaled : scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    // Writing 18 significant digits moves the value by less than thousandths * 1e-17, which
    // is scaled / 1e17 units of the fraction; the margin is ten times that. Farther than
    // that from the half, the digit string rounds at the third decimal as the exact value
    // does.
    const std::uint64_t margin = scaled / 10'000'000'000'000'000 + 1;
    const std::uint64_t distance = fraction > half ? fraction - half : half - fraction;
    if (distance > margin) {
        return whole + (fraction > half ? 1 : 0);
    }
    const std::optional<Fixed3Text> text = formatFixed3(value);
    std::uint64_t result = 0;
    for (char c : text->view()) {
        if (c != '.') {
            result = result * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    return result;
}

namespace {

std::string fixedText(double value, int decimals) {
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string millimetreText(double value) {
    if (!(value > 0) || !std::isfinite(value))
        return "0.0";
    const int magnitude = int(std::floor(std::log10(value)));
    return fixedText(value, std::max(1, 2 - magnitude));
}

std::string shortestDecimalText(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string percentText(double share) {
    return shortestDecimalText(std::round(share * 1000) / 10);
}

std::string dotsPerInchText(double dpi) {
    return dpi >= 9.995 ? fixedText(std::round(dpi), 0) : fixedText(dpi, 2);
}

std::string groupedCountText(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

}  // namespace plotwick::platform
