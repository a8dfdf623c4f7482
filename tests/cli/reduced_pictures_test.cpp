// Pictures that are not one-bit BMPs, converted by plotwick-convert: each gives the bytes of
// the same picture reduced here, independently, and saved as a one-bit BMP; a one-bit picture
// of any format gives the bytes of the same picture as a one-bit BMP.

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/convert_command.h"
#include "decode/grey_expectations.h"
#include "platform_core/bmp_fixture.h"
#include "support/english_messages.h"
#include "support/scratch_folder.h"

namespace plotwick::cli {
namespace {

namespace fs = std::filesystem;
using testsupport::expectedGrey;
using testsupport::expectedOneBit;
using testsupport::Rgba;

// A picture as its pixels, the top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Rgba> at;  // width x height
    const Rgba& pixel(int x, int y) const { return at[std::size_t(y * width + x)]; }
};

// A PNG written with libpng: `rows` are the file's raw rows for the colour type and depth.
void writePng(const fs::path& path, int width, int height, int depth, int colourType,
              const std::vector<std::vector<std::uint8_t>>& rows,
              const std::vector<png_color>& palette = {}) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    for (const auto& row : rows)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// A spread of levels over the picture, different in each channel.
unsigned level(int x, int y, int channel) {
    return unsigned(x * 37 + y * 23 + channel * 91 + (x * y) % 17) % 256;
}

struct Case {
    const char* name;
    const char* file;
    bool oneBit;
    // Writes the file at the path and returns its pixels.
    std::function<Pixels(const fs::path&)> write;
};

constexpr int kW = 29, kH = 13;

Pixels greyPng(const fs::path& path) {
    Pixels p{kW, kH, {}};
    std::vector<std::vector<std::uint8_t>> rows(kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const unsigned g = level(x, y, 0);
            rows[std::size_t(y)].push_back(std::uint8_t(g));
            p.at.push_back({g, g, g, 255});
        }
    }
    writePng(path, kW, kH, 8, PNG_COLOR_TYPE_GRAY, rows);
    return p;
}

Pixels grey16Png(const fs::path& path) {
    Pixels p{kW, kH, {}};
    std::vector<std::vector<std::uint8_t>> rows(kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const unsigned v = (level(x, y, 0) * 257 + unsigned(x * 53 + y * 7)) % 65536;
            rows[std::size_t(y)].push_back(std::uint8_t(v >> 8));
            rows[std::size_t(y)].push_back(std::uint8_t(v));
            const unsigned g = testsupport::from16(v);
            p.at.push_back({g, g, g, 255});
        }
    }
    writePng(path, kW, kH, 16, PNG_COLOR_TYPE_GRAY, rows);
    return p;
}

// A logo on a transparent ground: the ground's colour is black, but wholly transparent, so
// it is white once laid over white; the edges are partly transparent.
Pixels transparentLogoPng(const fs::path& path) {
    Pixels p{kW, kH, {}};
    std::vector<std::vector<std::uint8_t>> rows(kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int dx = x - kW / 2, dy = y - kH / 2;
            const int d = dx * dx + 4 * dy * dy;
            const unsigned a = d < 60 ? 255 : d < 120 ? unsigned(255 - (d - 60) * 4) : 0;
            const Rgba pixel{a > 0 ? 20u : 0u, a > 0 ? 40u + unsigned(x) : 0u, a > 0 ? 160u : 0u,
                             a};
            for (const unsigned c : {pixel.r, pixel.g, pixel.b, pixel.a})
                rows[std::size_t(y)].push_back(std::uint8_t(c));
            p.at.push_back(pixel);
        }
    }
    writePng(path, kW, kH, 8, PNG_COLOR_TYPE_RGBA, rows);
    return p;
}

Pixels palette8Png(const fs::path& path) {
    std::vector<png_color> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back({png_byte(i), png_byte(255 - i), png_byte((i * 7) % 256)});
    Pixels p{kW, kH, {}};
    std::vector<std::vector<std::uint8_t>> rows(kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const unsigned index = level(x, y, 1);
            rows[std::size_t(y)].push_back(std::uint8_t(index));
            const png_color& c = palette[index];
            p.at.push_back({c.red, c.green, c.blue, 255});
        }
    }
    writePng(path, kW, kH, 8, PNG_COLOR_TYPE_PALETTE, rows, palette);
    return p;
}

// One bit per pixel, grey or a palette of two colours that are neither black nor white.
Pixels oneBitPng(const fs::path& path, bool withPalette) {
    const std::vector<png_color> palette = {{255, 255, 255}, {250, 255, 255}};
    Pixels p{kW, kH, {}};
    std::vector<std::vector<std::uint8_t>> rows(kH, std::vector<std::uint8_t>((kW + 7) / 8, 0));
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool bit = level(x, y, 2) % 3 == 0;
            if (bit)
                rows[std::size_t(y)][std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            const unsigned white = 255, off = withPalette ? 250 : 0;
            p.at.push_back(
                bit ? (withPalette ? Rgba{off, 255, 255, 255} : Rgba{white, white, white, 255})
                    : (withPalette ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}));
        }
    }
    writePng(path, kW, kH, 1, withPalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, rows,
             withPalette ? palette : std::vector<png_color>{});
    return p;
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A 24-bit BMP, written byte by byte: blue, green, red, each row padded to 4 bytes, bottom
// row first.
Pixels bmp24(const fs::path& path) {
    Pixels p{kW, kH, {}};
    const std::size_t stride = (std::size_t(kW) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(54 + stride * kH, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, std::uint32_t(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, kW);
    put32(22, kH);
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgba c{level(x, y, 2), level(x, y, 0), level(x, y, 1), 255};
            std::uint8_t* at = bytes.data() + 54 + std::size_t(kH - 1 - y) * stride + 3 * x;
            at[0] = std::uint8_t(c.b);
            at[1] = std::uint8_t(c.g);
            at[2] = std::uint8_t(c.r);
            p.at.push_back(c);
        }
    }
    writeBytes(path, std::string(bytes.begin(), bytes.end()));
    return p;
}

Pixels pgm(const fs::path& path) {
    Pixels p{kW, kH, {}};
    std::string bytes = "P5\n# grey\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const unsigned g = level(x, y, 2);
            bytes += char(g);
            p.at.push_back({g, g, g, 255});
        }
    }
    writeBytes(path, bytes);
    return p;
}

Pixels ppm(const fs::path& path) {
    Pixels p{kW, kH, {}};
    std::string bytes = "P6 " + std::to_string(kW) + " " + std::to_string(kH) + " 255\n";
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgba c{level(x, y, 0), level(x, y, 1), level(x, y, 2), 255};
            bytes += char(c.r);
            bytes += char(c.g);
            bytes += char(c.b);
            p.at.push_back(c);
        }
    }
    writeBytes(path, bytes);
    return p;
}

Pixels pbm(const fs::path& path) {
    Pixels p{kW, kH, {}};
    std::string bytes = "P4\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n";
    for (int y = 0; y < kH; ++y) {
        std::string row((kW + 7) / 8, '\0');
        for (int x = 0; x < kW; ++x) {
            const bool black = level(x, y, 1) % 2 == 0;  // 1 is black in a PBM
            if (black)
                row[std::size_t(x / 8)] = char(row[std::size_t(x / 8)] | (0x80 >> (x % 8)));
            p.at.push_back(black ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255});
        }
        bytes += row;
    }
    writeBytes(path, bytes);
    return p;
}

// A one-bit TIFF in CCITT group 4, the usual form of a scan, written with libtiff: white is 0.
Pixels ccittTiff(const fs::path& path) {
    Pixels p{kW, kH, {}};
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tiff, nullptr);
    if (!tiff)
        return p;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(kW));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(kH));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(kH));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    for (int y = 0; y < kH; ++y) {
        std::vector<std::uint8_t> row((kW + 7) / 8, 0);
        for (int x = 0; x < kW; ++x) {
            const bool black = (x / 3 + y / 2) % 3 == 0 || x == y;
            if (black)
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            p.at.push_back(black ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255});
        }
        TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(tiff);
    return p;
}

const std::vector<Case> kCases = {
    {"grey PNG", "grey.png", false, greyPng},
    {"16-bit PNG", "grey16.png", false, grey16Png},
    {"transparent logo", "logo.png", false, transparentLogoPng},
    {"palette PNG", "palette.png", false, palette8Png},
    {"24-bit BMP", "colour.bmp", false, bmp24},
    {"PGM", "grey.pgm", false, pgm},
    {"PPM", "colour.ppm", false, ppm},
    {"PBM", "bits.pbm", true, pbm},
    {"CCITT group 4 TIFF", "scan.tif", true, ccittTiff},
    {"one-bit grey PNG", "bits.png", true, [](const fs::path& f) { return oneBitPng(f, false); }},
    {"one-bit palette PNG", "bits-palette.png", true,
     [](const fs::path& f) { return oneBitPng(f, true); }},
};

class ReducedPictures : public testsupport::ScratchFolderTest {
  protected:
    // The RS-274X form's creation date, the same for every run.
    static void SetUpTestSuite() { setenv("SOURCE_DATE_EPOCH", "1800000000", 1); }

    // The converter's output of `args`; fails the test on any other outcome.
    std::string convert(std::vector<std::string> args) {
        const fs::path out = folder_ / "out.grb";
        fs::remove(out);
        args.push_back(out.string());
        std::vector<std::string_view> views(args.begin(), args.end());
        std::ostringstream stdOut, errors;
        EXPECT_EQ(runCommandLine(views, stdOut, errors), kExitWritten) << errors.str();
        // Without the RS-274X form's first comment, which names the picture's file, and its
        // signature, which covers that comment.
        std::istringstream lines(testsupport::readFile(out));
        std::string kept, line;
        while (std::getline(lines, line)) {
            if (!line.starts_with("G04 Plotwick, from ") && !line.starts_with("G04 #@! TF.MD5,"))
                kept += line + '\n';
        }
        return kept;
    }

    // The one-bit BMP of the pixels that `dark` says are dark.
    fs::path bmpOf(const Pixels& p, const std::function<bool(const Rgba&)>& dark) {
        platform::testing::BmpLayout layout;
        layout.palette = {0xFFFFFF, 0x000000};
        for (int y = 0; y < p.height; ++y) {
            std::string row;
            for (int x = 0; x < p.width; ++x)
                row += dark(p.pixel(x, y)) ? '#' : '.';
            layout.rows.push_back(row);
        }
        const std::vector<std::uint8_t> bytes = platform::testing::buildBmp(layout);
        const fs::path path = folder_ / "expected.bmp";
        writeBytes(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
};

TEST_F(ReducedPictures, EachFormatAtAThresholdGivesTheBytesOfThePictureReducedHere) {
    for (const Case& c : kCases) {
        for (const int t : {1, 100, 200, 255}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(t));
            const fs::path file = folder_ / c.file;
            const Pixels pixels = c.write(file);
            // A one-bit picture is taken as it is, whatever the threshold.
            const fs::path expected = bmpOf(pixels, [&](const Rgba& pixel) {
                return c.oneBit ? expectedOneBit(pixel) == 0 : expectedGrey(pixel) < t;
            });
            const std::string threshold = std::to_string(t);
            EXPECT_EQ(convert({"--threshold", threshold, file.string()}),
                      convert({expected.string()}));
            EXPECT_EQ(convert({"--format", "x", "--threshold", threshold, file.string()}),
                      convert({"--format", "x", expected.string()}));
        }
    }
}

// Two grey levels, 60 and 190: Otsu's threshold is 61, the smallest of the ties.
Pixels twoLevels(const fs::path& path) {
    Pixels p{kW, kH, {}};
    std::vector<std::vector<std::uint8_t>> rows(kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const unsigned g = (x * x + y) % 5 < 2 ? 60 : 190;
            rows[std::size_t(y)].push_back(std::uint8_t(g));
            p.at.push_back({g, g, g, 255});
        }
    }
    writePng(path, kW, kH, 8, PNG_COLOR_TYPE_GRAY, rows);
    return p;
}

TEST_F(ReducedPictures, TheAutomaticThresholdIsOtsusAndInfoSaysSo) {
    const fs::path file = folder_ / "two.png";
    const Pixels pixels = twoLevels(file);
    const fs::path expected = bmpOf(pixels, [](const Rgba& p) { return p.r < 61; });
    EXPECT_EQ(convert({file.string()}), convert({expected.string()}));
    EXPECT_EQ(convert({"--threshold", "auto", file.string()}), convert({expected.string()}));

    const std::vector<std::string_view> args = {"--info", file.c_str()};
    std::ostringstream out, errors;
    ASSERT_EQ(runCommandLine(args, out, errors), kExitWritten) << errors.str();
    EXPECT_NE(out.str().find("one bit: threshold 61, found automatically by Otsu's method"),
              std::string::npos)
        << out.str();
}

TEST_F(ReducedPictures, InfoNamesEachReductionAndChecksTheReducedPicture) {
    const fs::path grey = folder_ / "grey.png";
    greyPng(grey);
    const fs::path bits = folder_ / "bits.png";
    oneBitPng(bits, false);
    struct Row {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Row> rows = {
        {{"--threshold", "90", grey.string()}, "one bit: threshold 90 (grey below 90 is dark)"},
        {{"--dither", "ordered", grey.string()}, "one bit: ordered dither (8 x 8 Bayer matrix)"},
        {{"--dither", "diffusion", grey.string()}, "one bit: error diffusion (Floyd-Steinberg)"},
        {{"--dither", "halftone", "-p", "05", "--min", "0.1", grey.string()},
         "one bit: board halftone (cells of 14 pixels, minimum 2 pixels)"},
        {{"--dither", "halftone", bits.string()}, "one bit: the picture is stored one-bit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::vector<std::string> args = row.args;
        args.insert(args.begin(), "--info");
        std::vector<std::string_view> views(args.begin(), args.end());
        std::ostringstream out, errors;
        ASSERT_EQ(runCommandLine(views, out, errors), kExitWritten) << errors.str();
        EXPECT_NE(out.str().find(row.line), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("29 x 13 pixels"), std::string::npos) << out.str();
    }
    // The halftone passes the check at its own minimum.
    std::ostringstream out, errors;
    const std::vector<std::string_view> halftone = {"--info", "--dither", "halftone", "-p",
                                                    "05",     "--min",    "0.1",      grey.c_str()};
    ASSERT_EQ(runCommandLine(halftone, out, errors), kExitWritten);
    EXPECT_NE(out.str().find("minimum 0.1 mm (2 pixels): OK"), std::string::npos) << out.str();
}

TEST_F(ReducedPictures, ANegativeAppliesToTheOneBitResult) {
    const fs::path file = folder_ / "grey.png";
    const Pixels pixels = greyPng(file);
    const fs::path expected = bmpOf(pixels, [](const Rgba& p) { return expectedGrey(p) < 128; });
    EXPECT_EQ(convert({"--format", "x", "--negative", "--threshold", "128", file.string()}),
              convert({"--format", "x", "--negative", expected.string()}));
}

TEST_F(ReducedPictures, ADamagedPictureIsRefusedAndNothingIsWritten) {
    const fs::path file = folder_ / "cut.png";
    greyPng(file);
    fs::resize_file(file, fs::file_size(file) - 30);
    const fs::path out = folder_ / "out.grb";
    const std::vector<std::string_view> args = {file.c_str(), out.c_str()};
    std::ostringstream stdOut, errors;
    EXPECT_EQ(runCommandLine(args, stdOut, errors), kExitFailed);
    EXPECT_NE(errors.str().find(file.string() + ": "), std::string::npos) << errors.str();
    EXPECT_NE(errors.str().find("PNG"), std::string::npos) << errors.str();
    EXPECT_FALSE(fs::exists(out));
}

// A picture is told by its first bytes, never by its name: under any other name it gives the
// bytes it gives under its own, and --info says the same of it.
TEST_F(ReducedPictures, APictureIsToldByItsContentNotItsName) {
    const auto oneBitBmp = [&](const fs::path& path) {
        Pixels p{kW, kH, {}};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                p.at.push_back(level(x, y, 1) % 4 == 0 ? Rgba{0, 0, 0, 255}
                                                       : Rgba{255, 255, 255, 255});
        fs::rename(bmpOf(p, [](const Rgba& c) { return c.r == 0; }), path);
        return p;
    };
    struct Row {
        const char* name;
        const char* own;
        const char* other;
        std::function<Pixels(const fs::path&)> write;
    };
    const std::vector<Row> rows = {
        {"one-bit BMP named .png", "one.bmp", "logo.png", oneBitBmp},
        {"one-bit BMP named .dat", "one.bmp", "logo.dat", oneBitBmp},
        {"one-bit BMP without extension", "one.bmp", "logo", oneBitBmp},
        {"24-bit BMP named .jpg", "colour.bmp", "colour.jpg", bmp24},
        {"grey PNG named .bmp", "grey.png", "grey.bmp", greyPng},
        {"CCITT TIFF named .pbm", "scan.tif", "scan.pbm", ccittTiff},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path own = folder_ / row.own;
        const fs::path other = folder_ / row.other;
        row.write(own);
        fs::copy_file(own, other, fs::copy_options::overwrite_existing);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"--threshold", "100"}, {"--dither", "diffusion"}, {"--format", "x"}}) {
            std::vector<std::string> ownArgs = args, otherArgs = args;
            ownArgs.push_back(own.string());
            otherArgs.push_back(other.string());
            EXPECT_EQ(convert(otherArgs), convert(ownArgs)) << args.front();
        }
        const auto info = [](const fs::path& file) {
            const std::vector<std::string_view> args = {"--info", file.c_str()};
            std::ostringstream out, errors;
            EXPECT_EQ(runCommandLine(args, out, errors), kExitWritten) << errors.str();
            return out.str().substr(out.str().find(':'));  // without the file's name
        };
        EXPECT_EQ(info(other), info(own));
    }
}

}  // namespace
}  // namespace plotwick::cli
