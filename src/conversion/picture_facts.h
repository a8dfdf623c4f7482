#pragma once

// What a picture is at a pitch: its size in pixels and in millimetres, the resolution its file
// states, and the board house's minimum. The window's readout and the converter's report show
// the same facts, made here from the pitch field's text, read once.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/minimum_width.h"
#include "platform/core/bmp_format.h"
#include "platform/core/mono_bitmap.h"

namespace plotwick::conversion {

struct MinimumFacts {
    double minimumMillimetres = 0.15;
    MinimumWidthCheck check;             // at the side the minimum covers at the pitch
    double thinnestLineMillimetres = 0;  // meaningful when check.thinPixels != 0
    double narrowestGapMillimetres = 0;  // meaningful when check.narrowPixels != 0
};

struct PictureFacts {
    std::int32_t width = 0;   // pixels
    std::int32_t height = 0;  // pixels
    std::string pitchText;    // "0." and the pitch digits, as the pitch is written
    // Millimetres per pixel, as a double; std::nullopt when the text is no number above 0. A
    // text beyond a double's range gives infinity or 0 here.
    std::optional<double> pitch;
    // The resolution the file states, in pixels per metre; 0 for both when it states none.
    std::uint32_t xPixelsPerMetre = 0;
    std::uint32_t yPixelsPerMetre = 0;
    // Absent without a pitch, and for a picture that is not an uncompressed one-bit BMP.
    std::optional<MinimumFacts> minimum;

    // Whether the pitch is one a length can be measured in: above 0 and finite.
    bool hasMeasurablePitch() const { return pitch && *pitch > 0 && std::isfinite(*pitch); }
    double widthMillimetres() const { return width * pitch.value_or(0); }
    double heightMillimetres() const { return height * pitch.value_or(0); }
    bool hasResolution() const { return xPixelsPerMetre != 0 && yPixelsPerMetre != 0; }
};

// The facts of the picture whose headers gave `format`, with its pixels `mono` when it is a
// one-bit picture (else nullptr), at the pitch "0." and `pitchFieldText`, checked against
// `minimumMillimetres`. The minimum's side is the one minimumSquareSide gives; a side beyond
// 32 bits is checked as the largest one, which no picture holds. The check comes from `memo`
// when one is given, so that a new pitch at the same side costs nothing.
PictureFacts pictureFacts(const platform::BmpFormat& format, const platform::MonoBitmap* mono,
                          std::string_view pitchFieldText, double minimumMillimetres,
                          MinimumWidthMemo* memo = nullptr);

}  // namespace plotwick::conversion
