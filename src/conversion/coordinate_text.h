#pragma once

// The text of one Gerber coordinate: a whole number of pixels times the pitch, written as
// micrometres (three implied decimals of a millimetre), at least four digits, no point.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/pitch_reading.h"
#include "conversion/slot_table.h"

namespace plotwick::conversion {

// The size of one pixel in millimetres, read from the pitch field's text: "0." followed by
// that text (the field holds the digits after the point; leading zeros count).
class Pitch {
  public:
    // Throws platform::EConvertError "'0.<text>' は浮動小数点数ではありません" when "0." and the
    // text do not make a number (digits, an optional exponent, trailing spaces).
    static Pitch fromFieldText(std::string_view fieldText);
    // The same from the field's text read already.
    static Pitch fromReading(const PitchReading& reading);

    // Whether the pitch is zero ("0." alone, "0", "000", "0E5" ...): every coordinate is
    // then "0000".
    bool isZero() const;
    // Whether the pitch is less than 0.001 mm, one micrometre.
    bool isBelowMicrometre() const;

    // The pitch as written: "0." and the field's text.
    const std::string& text() const;

    // Appends the coordinate text of n pixels: "0000" when n <= 0. Throws
    // platform::EConvertError "'0.<text>' のピッチでは座標が範囲外になります" when the distance
    // is infinite, not a number, or 1e18 mm or more (a pitch text with a large exponent), for
    // such a distance has no plain digit text. Allocates nothing beyond growing `out`.
    void appendCoordinate(std::string& out, std::int32_t n) const;
    std::string coordinate(std::int32_t n) const;

  private:
    std::string text_;
    // The plain field text (one to three digits, no leading zero, nothing else) as a whole
    // number of thousandths of a millimetre: its coordinates are exact in integers.
    std::uint32_t digitsValue_ = 0;
    bool plain_ = false;
    // Every other text: the pitch in millimetres, correctly rounded to extended precision.
    long double value_ = 0;
};

// The coordinate texts of 1, 2, 3 ... pixels at one pitch, each made by
// Pitch::appendCoordinate the first time it is asked for and copied from then on (see
// SlotTable): the columns of a picture come back in every row, so a conversion makes the text
// of each column once, whatever the pitch text, and the bytes are those of the rule itself.
// Holds at most kMaxEntries counts; a larger count, and a text longer than a slot holds, is
// made again each time it is asked for.
class CoordinateTable {
  public:
    // The longest coordinate text: a distance below 1e18 mm in micrometres.
    static constexpr std::size_t kLongestText = 21;
    // Room that write() needs at its `out`: it may store a little past the text's end.
    static constexpr std::size_t kRoom = kSlotRoom;
    static constexpr std::int32_t kMaxEntries = std::int32_t(kMaxSlots);

    // Sized at first for the counts up to `largest`.
    CoordinateTable(const Pitch& pitch, std::int32_t largest)
        : slots_(Rule{&pitch, {}}, std::size_t(std::max(largest, 0)) + 1) {}

    // Writes the coordinate text of n pixels at `out`, which has room for kRoom bytes, and
    // returns the end of the text. Throws what Pitch::appendCoordinate throws.
    char* write(char* out, std::int32_t n) {
        // Slot n holds the text of n pixels; a count below 0 is an index past every table's
        // end, made by the rule each time.
        return slots_.write(out, std::uint32_t(n));
    }

  private:
    struct Rule {
        const Pitch* pitch;
        std::string made;
        char* operator()(char* out, std::size_t index);
    };
    static_assert(kLongestText < kRoom);

    SlotTable<Rule> slots_;
};

// The message for a pitch of zero, at which every stroke would be drawn at the origin:
// "'0.<text>' のピッチは 0 です".
std::string zeroPitchMessage(const Pitch& pitch);

// Why no picture can be drawn at `pitch`: it is zero, or below 0.001 mm, where two
// neighbouring pixels can get the same micrometre and the picture collapses; std::nullopt
// when it tells every pixel apart. Both forms refuse the same pitches this way.
std::optional<std::string> indistinctPitchMessage(const Pitch& pitch);

// The whole rule: "0000" for n <= 0 without reading the text at all; otherwise the
// coordinate of n pixels at the pitch the text gives.
std::string coordinateText(std::int32_t n, std::string_view pitchFieldText);

}  // namespace plotwick::conversion
