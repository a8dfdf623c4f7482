#pragma once

// A picture of any format as a reduction to one bit reads it: its facts from the header, then
// its grey levels one row at a time from the top, so that a converter need not hold the
// colour picture whole. The decoders behind it live in their own library (platform/decode);
// this is all that the reductions and the edges need to know of them.

#include <cstdint>
#include <span>
#include <string>

namespace plotwick::platform {

// What the samples of a file's pixel are, as the user is told: grey levels, colours, or an
// index into a palette of colours.
enum class PixelSamples { grey, colour, palette };

struct PictureFacts {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Pixels per inch, 0 when the file states no resolution, or one without a unit (a PNG pHYs
    // of unit 0, a JFIF density of unit 0, a TIFF resolution of unit "none").
    double xDpi = 0;
    double yDpi = 0;
    // The file stores one bit per pixel (a 1-bit BMP, a PNG of depth 1 in grey or with a
    // palette, a 1-bit TIFF, a PBM): it is taken as it is, by the dark rule of one-bit BMPs.
    bool oneBit = false;
    // "PNG", "JPEG", "TIFF", "GIF", "WebP", "PBM", "PGM", "PPM", "BMP", "SVG".
    std::string format;
    // How the file stores a pixel, for the status bar: its bits, all samples together (the
    // index's for a palette); 0 for a picture that stores no pixels (an SVG, drawn at the
    // pitch). What they are, and whether they carry transparency.
    std::int32_t bitsPerPixel = 0;
    PixelSamples samples = PixelSamples::grey;
    bool alpha = false;
};

class GreyRows {
  public:
    virtual ~GreyRows() = default;

    virtual const PictureFacts& facts() const = 0;

    // Fills `grey` (at least facts().width bytes) with the next row, the top row first: grey
    // levels 0 (black) .. 255 (white), after alpha laid over white and luma rounding. For a
    // one-bit picture: 0 where the pixel is dark by the one-bit rule (any colour but pure
    // white), 255 elsewhere. Requires fewer than facts().height calls since the start or the
    // last rewind(). Throws EInvalidGraphic with a message in the user's language naming the
    // format and the reason when the data turns out damaged or the file fails.
    virtual void nextRowDown(std::span<std::uint8_t> grey) = 0;

    // Back to the top row, for a second pass (the automatic threshold reads the picture
    // twice). May read the file again; throws as nextRowDown() does.
    virtual void rewind() = 0;
};

}  // namespace plotwick::platform
