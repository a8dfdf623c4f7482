#include "conversion/coordinate_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/messages.h"
#include "platform/core/number_text.h"

namespace plotwick::conversion {
namespace {

constexpr std::string_view kZeroCoordinate = "0000";
// Distances from here on would be written with an exponent.
constexpr double kFirstUnwritableMillimetres = 1e18;

std::string notAFloatMessage(const std::string& pitchText) {
    return messages::pitchNotANumber(pitchText);
}

std::string outOfRangeMessage(const std::string& pitchText) {
    return messages::pitchOutOfRange(pitchText);
}

// The plain form the pitch field writes itself: one to three digits, no leading zero.
bool isPlainFieldText(std::string_view text) {
    if (text.empty() || text.size() > 3 || text.front() == '0') {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Appends a count of micrometres with leading zeros up to the four places a coordinate has
// at least ("0051").
void appendMicrometres(std::string& out, std::uint64_t micrometres) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), micrometres);
    const auto size = static_cast<std::size_t>(end.ptr - digits.data());
    if (size < kZeroCoordinate.size()) {
        out.append(kZeroCoordinate.size() - size, '0');
    }
    out.append(digits.data(), size);
}

}  // namespace

Pitch Pitch::fromFieldText(std::string_view fieldText) {
    return fromReading(readPitchField(fieldText));
}

Pitch Pitch::fromReading(const PitchReading& reading) {
    if (!reading.millimetres) {
        throw platform::EConvertError(notAFloatMessage(reading.text));
    }
    Pitch pitch;
    pitch.text_ = reading.text;
    pitch.value_ = *reading.millimetres;
    const std::string_view fieldText = std::string_view(reading.text).substr(2);
    if (isPlainFieldText(fieldText)) {
        // "5" is 0.5 mm = 500 thousandths, "25" is 250, "254" is 254.
        std::uint32_t digits = 0;
        std::from_chars(fieldText.data(), fieldText.data() + fieldText.size(), digits);
        constexpr std::array<std::uint32_t, 4> kScale = {0, 100, 10, 1};
        pitch.plain_ = true;
        pitch.digitsValue_ = digits * kScale[fieldText.size()];
    }
    return pitch;
}

bool Pitch::isZero() const {
    return plain_ ? digitsValue_ == 0 : value_ == 0.0L;
}

bool Pitch::isBelowMicrometre() const {
    // A plain text is a whole number of micrometres; any other is compared exactly, for
    // 0.001L is the nearest value to 0.001 as the parsed text is.
    return plain_ ? digitsValue_ < 1 : value_ < 0.001L;
}

const std::string& Pitch::text() const {
    return text_;
}

void Pitch::appendCoordinate(std::string& out, std::int32_t n) const {
    if (n <= 0) {
        out.append(kZeroCoordinate);
        return;
    }
    if (plain_) {
        // Thousandths of a millimetre are micrometres: the product is the coordinate itself.
        appendMicrometres(out,
                          static_cast<std::uint64_t>(digitsValue_) * static_cast<std::uint64_t>(n));
        return;
    }
    // The product in extended precision, rounded to nearest, then stored as a double: the
    // "0.000" pattern works on that double.
    const long double product = value_ * static_cast<long double>(n);
    const double millimetres = static_cast<double>(product);
    if (!std::isfinite(millimetres) || millimetres >= kFirstUnwritableMillimetres) {
        throw platform::EConvertError(outOfRangeMessage(text_));
    }
    if (const std::optional<std::uint64_t> micrometres = platform::fixed3Thousandths(millimetres)) {
        appendMicrometres(out, *micrometres);
        return;
    }
    // Beyond 1e15 mm: the pattern's text itself.
    const std::optional<platform::Fixed3Text> fixed = platform::formatFixed3(millimetres);
    if (!fixed) {
        throw platform::EConvertError(outOfRangeMessage(text_));
    }
    // "12.345" becomes "12345": the first "." goes. The pattern gives at least four digits.
    const std::string_view text = fixed->view();
    const std::size_t point = text.find('.');
    out.append(text.substr(0, point));
    out.append(text.substr(point + 1));
}

std::string Pitch::coordinate(std::int32_t n) const {
    std::string out;
    appendCoordinate(out, n);
    return out;
}

std::string coordinateText(std::int32_t n, std::string_view pitchFieldText) {
    if (n <= 0) {
        return std::string(kZeroCoordinate);
    }
    return Pitch::fromFieldText(pitchFieldText).coordinate(n);
}

char* CoordinateTable::Rule::operator()(char* out, std::size_t index) {
    made.clear();
    pitch->appendCoordinate(made, std::int32_t(std::uint32_t(index)));
    std::memcpy(out, made.data(), made.size());
    return out + made.size();
}

std::string zeroPitchMessage(const Pitch& pitch) {
    return messages::pitchIsZero(pitch.text());
}

std::optional<std::string> indistinctPitchMessage(const Pitch& pitch) {
    if (pitch.isZero())
        return zeroPitchMessage(pitch);
    if (pitch.isBelowMicrometre())
        return messages::pitchBelowMicrometre(pitch.text());
    return std::nullopt;
}

}  // namespace plotwick::conversion
