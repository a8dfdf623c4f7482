#pragma once

// The pitch as an exact decimal, for the current Gerber form: its coordinates are the edges of
// pixels, odd multiples of half a pitch, written in the 6.6 format (millionths of a
// millimetre, at most six digits before the point). No binary floating point is involved, so
// every edge lands exactly where the digits of the pitch field put it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/pitch_reading.h"

namespace plotwick::conversion {

// The largest coordinate the 6.6 format holds, in millionths of a millimetre: 999999.999999 mm.
inline constexpr std::uint64_t kMaxNanometreCoordinate = 999'999'999'999;
// The longest coordinate text: a sign and twelve digits.
inline constexpr std::size_t kLongestNanometreText = 13;

class ExactPitch {
  public:
    // Reads "0." followed by `fieldText`, as the pitch field means it. Throws
    // platform::EConvertError with
    //   "'0.<text>' は浮動小数点数ではありません" when it is not a number (the old form's rule),
    //   "'0.<text>' のピッチは 0 です" when the pitch is zero,
    //   halfPitchTooFineMessage when half a pitch needs more than six decimals of a millimetre,
    //   "'0.<text>' のピッチでは座標が範囲外になります" when even half a pitch exceeds the 6.6
    //   format.
    static ExactPitch fromFieldText(std::string_view fieldText);
    // The same from the field's text read already.
    static ExactPitch fromReading(const PitchReading& reading);

    // Half a pitch in millionths of a millimetre (nanometres), at least 1.
    std::uint64_t halfPitchNanometres() const { return halfPitch_; }

    // The pitch in millimetres as a plain decimal, without trailing zeros or exponent:
    // "0.254", "0.5", "0.0254", "25".
    std::string millimetreText() const;

    // Appends the 6.6 coordinate `oddHalfSteps` half pitches from the origin, without leading
    // zeros ("127000" for 0.127 mm). Requires 0 < oddHalfSteps. Throws platform::EConvertError
    // "'0.<text>' のピッチでは座標が範囲外になります" beyond kMaxNanometreCoordinate; `out` is then
    // unchanged.
    void appendCoordinate(std::string& out, std::uint64_t oddHalfSteps) const;

    // Appends the 6.6 coordinate `oddHalfSteps` half pitches from the origin moved by
    // `shiftNanometres`, which places the frame elsewhere on the board: "-" before a value
    // below zero, "0" for zero. A shift of 0 writes what appendCoordinate writes. Throws
    // platform::EConvertError as appendCoordinate does when the value lies beyond
    // kMaxNanometreCoordinate either way; `out` is then unchanged.
    void appendShiftedCoordinate(std::string& out, std::uint64_t oddHalfSteps,
                                 std::int64_t shiftNanometres) const;
    // The same text written at `out`, which has room for kLongestNanometreText bytes; returns
    // its end. Throws as appendShiftedCoordinate does, having written nothing.
    char* writeShiftedCoordinate(char* out, std::uint64_t oddHalfSteps,
                                 std::int64_t shiftNanometres) const;

  private:
    std::string text_;  // "0." and the field's text, for messages
    std::uint64_t halfPitch_ = 0;
    std::uint64_t maxHalfSteps_ = 0;  // kMaxNanometreCoordinate / halfPitch_, rounded down
};

// "'0.<text>' のピッチは半分が 0.000001 mm 単位で表せないため RS-274X 形式では書けません"
std::string halfPitchTooFineMessage(std::string_view pitchText);

}  // namespace plotwick::conversion
