#pragma once

// One opener per format, each given the file once its first bytes have named the format.
// Each reads the header at once (its facts are known on return), checks the picture's size
// against `memoryLimit`, and decodes the rows only when they are asked for. Each throws
// EInvalidGraphic as openGreyRows() does.

#include <cstdint>
#include <memory>

#include "platform/core/grey_rows.h"
#include "platform/core/picture_file.h"

namespace plotwick::platform::decode {

std::unique_ptr<GreyRows> openPng(PictureFile file, std::uint64_t memoryLimit);
std::unique_ptr<GreyRows> openJpeg(PictureFile file, std::uint64_t memoryLimit);
std::unique_ptr<GreyRows> openTiff(PictureFile file, std::uint64_t memoryLimit);
std::unique_ptr<GreyRows> openGif(PictureFile file, std::uint64_t memoryLimit);
std::unique_ptr<GreyRows> openWebp(PictureFile file, std::uint64_t memoryLimit);
std::unique_ptr<GreyRows> openPnm(PictureFile file, std::uint64_t memoryLimit);
std::unique_ptr<GreyRows> openBmp(PictureFile file, std::uint64_t memoryLimit);
std::unique_ptr<GreyRows> openSvg(PictureFile file, double pitchMillimetres,
                                  std::uint64_t memoryLimit);

}  // namespace plotwick::platform::decode
