#include "conversion/exact_pitch.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "conversion/coordinate_text.h"
#include "platform/core/errors.h"
#include "platform/core/messages.h"

namespace plotwick::conversion {

namespace {

// Significant digits of a pitch whose half fits the format: at most 12 of half a pitch, so
// at most 13 of the pitch. More can never fit; stopping there keeps every product in 64 bits.
constexpr std::size_t kMaxSignificantDigits = 15;
constexpr int kDecimals = 6;

std::string outOfRangeMessage(std::string_view pitchText) {
    return messages::pitchOutOfRange(pitchText);
}

}  // namespace

ExactPitch ExactPitch::fromFieldText(std::string_view fieldText) {
    return fromReading(readPitchField(fieldText));
}

ExactPitch ExactPitch::fromReading(const PitchReading& reading) {
    // The old form's reading decides what is a number and what is zero, with its messages.
    const Pitch checked = Pitch::fromReading(reading);
    if (const auto problem = indistinctPitchMessage(checked))
        throw platform::EConvertError(*problem);

    ExactPitch pitch;
    pitch.text_ = checked.text();

    // 0.<digits> E<exponent> is the whole number `significant` times 10^power.
    std::string_view significant = reading.digits;
    std::int64_t power = reading.exponent - std::int64_t(significant.size());
    significant.remove_prefix(std::min(significant.find_first_not_of('0'), significant.size()));
    while (significant.ends_with('0')) {
        significant.remove_suffix(1);
        ++power;
    }

    if (significant.empty())  // only zero digits: the reading above has refused it already
        throw platform::EConvertError(zeroPitchMessage(checked));

    // Half of m * 10^q: (m / 2) * 10^q for an even m, (5 m) * 10^(q - 1) for an odd one; its
    // last digit is then not a zero, so `power` says how many decimals the half needs.
    const bool even = (significant.back() - '0') % 2 == 0;
    if (!even)
        --power;
    if (power < -kDecimals)
        throw platform::EConvertError(halfPitchTooFineMessage(pitch.text_));
    if (significant.size() > kMaxSignificantDigits)
        throw platform::EConvertError(outOfRangeMessage(pitch.text_));
    std::uint64_t m = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), m);
    std::uint64_t half = even ? m / 2 : m * 5;
    for (std::int64_t scale = power + kDecimals; scale > 0; --scale) {
        if (half > kMaxNanometreCoordinate)
            break;
        half *= 10;
    }
    if (half > kMaxNanometreCoordinate)
        throw platform::EConvertError(outOfRangeMessage(pitch.text_));

    pitch.halfPitch_ = half;
    pitch.maxHalfSteps_ = kMaxNanometreCoordinate / half;
    return pitch;
}

std::string ExactPitch::millimetreText() const {
    constexpr std::uint64_t kPerMillimetre = 1'000'000;
    const std::uint64_t nanometres = halfPitch_ * 2;
    std::string text = std::to_string(nanometres / kPerMillimetre);
    std::string fraction = std::to_string(nanometres % kPerMillimetre);
    fraction.insert(0, std::size_t(kDecimals) - fraction.size(), '0');
    while (fraction.ends_with('0'))
        fraction.pop_back();
    if (!fraction.empty())
        text += '.' + fraction;
    return text;
}

void ExactPitch::appendCoordinate(std::string& out, std::uint64_t oddHalfSteps) const {
    appendShiftedCoordinate(out, oddHalfSteps, 0);
}

void ExactPitch::appendShiftedCoordinate(std::string& out, std::uint64_t oddHalfSteps,
                                         std::int64_t shiftNanometres) const {
    char digits[kLongestNanometreText];
    out.append(digits, writeShiftedCoordinate(digits, oddHalfSteps, shiftNanometres));
}

char* ExactPitch::writeShiftedCoordinate(char* out, std::uint64_t oddHalfSteps,
                                         std::int64_t shiftNanometres) const {
    // Both terms lie within 10^12, so their sum fits in 64 bits either way.
    constexpr auto kMax = std::int64_t(kMaxNanometreCoordinate);
    if (oddHalfSteps > maxHalfSteps_ || shiftNanometres < -2 * kMax || shiftNanometres > 2 * kMax)
        throw platform::EConvertError(outOfRangeMessage(text_));
    const std::int64_t value = std::int64_t(oddHalfSteps * halfPitch_) + shiftNanometres;
    if (value > kMax || value < -kMax)
        throw platform::EConvertError(outOfRangeMessage(text_));
    return std::to_chars(out, out + kLongestNanometreText, value).ptr;
}

std::string halfPitchTooFineMessage(std::string_view pitchText) {
    return messages::pitchNotExactForRegions(pitchText);
}

}  // namespace plotwick::conversion
