#pragma once

// An 8-bit grey PNG written with libpng a row at a time, for the tools that draw pictures for
// the tests, the benchmarks and the README: the rows are asked for from the top, so that no
// more than one of them is ever held.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace plotwick::testsupport {

// Writes `width` x `height` grey levels to `path`, calling `fillRow(y, row)` for each row y
// from the top to fill `row` (width bytes). Returns false when the file cannot be written.
template <typename FillRow>
bool writeGreyPng(const std::filesystem::path& path, int width, int height, FillRow fillRow) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(width));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        fillRow(y, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace plotwick::testsupport
