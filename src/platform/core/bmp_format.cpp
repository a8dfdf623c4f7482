#include "platform/core/bmp_format.h"

namespace plotwick::platform {

std::string_view compressionName(BmpCompression compression) {
    switch (compression) {
        case BmpCompression::Rgb:
            return "none";
        case BmpCompression::Rle8:
            return "RLE8";
        case BmpCompression::Rle4:
            return "RLE4";
        case BmpCompression::Bitfields:
            return "BI_BITFIELDS";
        case BmpCompression::Jpeg:
            return "JPEG";
        case BmpCompression::Png:
            return "PNG";
        case BmpCompression::AlphaBitfields:
            return "BI_ALPHABITFIELDS";
        case BmpCompression::Huffman1D:
            return "Huffman 1D";
        case BmpCompression::Rle24:
            return "RLE24";
        case BmpCompression::Other:
            break;
    }
    return "CMYK";
}

std::string describeFormat(const BmpFormat& format) {
    // An embedded JPEG or PNG stream may leave the depth at 0: it carries its own.
    std::string text;
    if (format.bitCount != 0) {
        text = std::to_string(format.bitCount);
        text += format.bitCount == 1 ? " bit per pixel, " : " bits per pixel, ";
    }
    switch (format.compression) {
        case BmpCompression::Rgb:
            text += "uncompressed";
            break;
        case BmpCompression::Bitfields:
        case BmpCompression::AlphaBitfields:
            text += "uncompressed with colour masks";
            break;
        default:
            text += std::string(compressionName(format.compression)) + "-compressed";
    }
    return text;
}

}  // namespace plotwick::platform
