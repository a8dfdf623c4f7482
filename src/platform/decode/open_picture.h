#pragma once

// Opening a picture of any supported format for reading as grey rows. The format is
// recognised by the file's first bytes, never by its name: a PNG named .bmp opens as a PNG.
// Every refusal is an EInvalidGraphic whose message, in the user's language, names the
// format and the reason.
//
// Memory, besides the one-bit picture the caller makes: a few rows for PNG, baseline JPEG,
// TIFF in strips, GIF, PBM/PGM/PPM and BMP stored plain; a row of tiles for a tiled TIFF, a
// strip for a TIFF read through libtiff's RGBA interface; the grey levels (width x height
// bytes) for an interlaced PNG and a run-length BMP, the colour indices of the frame for an
// interlaced GIF; every coefficient (two bytes a sample of each component) for a progressive
// JPEG, which libjpeg keeps until its last scan; the file and bands of at most 16 MiB for
// WebP and SVG.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/core/grey_rows.h"

namespace plotwick::platform {

// Opens the picture at `path`. An SVG is drawn at `svgPitchMillimetres` per pixel (its size
// is the root's width and height divided by the pitch). Refuses an unknown format, a damaged
// header, or a picture whose one-bit form (width x height / 8 bytes) or decoder state would
// not fit `memoryLimitBytes`, before any large allocation.
std::unique_ptr<GreyRows> openGreyRows(const std::filesystem::path& path,
                                       double svgPitchMillimetres, std::uint64_t memoryLimitBytes);

// The facts alone, reading only the header (for the window's free-memory check and --info).
// Throws as openGreyRows() does for an unknown format or a damaged header.
PictureFacts readPictureFacts(const std::filesystem::path& path, double svgPitchMillimetres);

}  // namespace plotwick::platform
