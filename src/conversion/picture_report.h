#pragma once

// The picture's facts laid out for the user: the window's readout line and the converter's
// report. The words are the catalogue's; which of them show, in which order, is decided here.

#include <cstdint>
#include <string>

#include "conversion/picture_facts.h"

namespace plotwick::conversion {

// The readout line: the size ("127×64 px = 32.3×16.3 mm", without a measurable pitch
// "127×64 px"), the minimum ("最小 0.15 mm: OK" or what fails), the resolution
// ("300 dpi = 0.0847 mm"), the parts that are there two spaces apart.
std::string readoutLine(const PictureFacts& facts);

// Whether the readout's minimum shows lines or gaps below it, to be told in a warning colour.
bool readoutWarns(const PictureFacts& facts);

// The converter's report, four lines: the size in pixels, the size at the pitch, the
// resolution, the minimum (or why it was not checked).
std::string pictureReport(std::string_view fileName, const PictureFacts& facts);

// The report's minimum line alone, without its end: what a warning of the same finding says.
std::string reportMinimumLine(const MinimumFacts& minimum);

// Why a resolution of `pixelsPerMetre` cannot set the pitch: its pixel is 1 mm or more.
std::string resolutionTooCoarseMessage(std::uint32_t pixelsPerMetre);

}  // namespace plotwick::conversion
