#pragma once

// How a picture of another format, once made one-bit, describes itself to what reads a one-bit
// bitmap: the window's display and readout, and the converter's report.

#include "platform/core/bmp_format.h"
#include "platform/core/grey_rows.h"

namespace plotwick::platform {

// A one-bit bitmap's format for the picture `facts` describe: its size, one bit per pixel,
// and the resolution its file states in pixels per metre, rounded; 0 in both directions when
// the file states none, or one of them is not a positive number.
BmpFormat oneBitFormatOf(const PictureFacts& facts);

}  // namespace plotwick::platform
