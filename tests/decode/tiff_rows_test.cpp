// TIFF pictures of every usual kind, written here with libtiff from known samples: one bit in
// CCITT group 4, grey of 1 to 16 bits, palettes, RGB with and without alpha, in strips and in
// tiles, with each compression; read back as grey rows and compared with the levels worked
// out from those samples. And TIFF files cut short or promising too many pixels.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "decode/grey_expectations.h"
#include "platform/core/errors.h"
#include "platform/core/file_system_faults.h"
#include "platform/core/messages.h"
#include "platform/decode/open_picture.h"
#include "support/scratch_folder.h"

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::expectedGrey;
using testsupport::expectedOneBit;
using testsupport::Rgba;
using testsupport::spreadSample;

constexpr std::uint64_t kPlenty = std::uint64_t(1) << 30;
constexpr int kWidth = 37;
constexpr int kHeight = 23;

struct TiffCase {
    const char* name;
    std::uint16_t photometric;
    std::uint16_t bits;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t alpha = 0;  // EXTRASAMPLE_ASSOCALPHA or _UNASSALPHA, 0 for none
    bool tiled = false;
    bool planesApart = false;
    std::uint32_t rowsPerStrip = 5;
};

int colourSamples(const TiffCase& c) {
    return c.photometric == PHOTOMETRIC_RGB ? 3 : 1;
}

// The picture's colours; a palette of 2^bits entries with pure white at 1 and a near white,
// dark by the one-bit rule, at 0.
std::vector<std::array<std::uint16_t, 3>> paletteOf(const TiffCase& c) {
    std::vector<std::array<std::uint16_t, 3>> palette;
    for (int i = 0; i < (1 << c.bits); ++i)
        palette.push_back({std::uint16_t(spreadSample(i, 1, 0, 16)),
                           std::uint16_t(spreadSample(i, 1, 1, 16)),
                           std::uint16_t(spreadSample(i, 1, 2, 16))});
    palette[0] = {65535, 65535, 65000};
    if (palette.size() > 1)
        palette[1] = {65535, 65535, 65535};
    return palette;
}

struct Written {
    std::vector<std::uint8_t> expected;
    bool oneBit = false;
};

Written writeTiff(const fs::path& path, const TiffCase& c) {
    const int samples = colourSamples(c) + (c.alpha ? 1 : 0);
    const unsigned max = (1u << c.bits) - 1;
    const auto palette = paletteOf(c);
    Written out;
    out.oneBit = c.bits == 1;
    // Every sample of the picture, row by row, and the level each pixel must read as.
    std::vector<std::vector<unsigned>> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::vector<unsigned> s;
            for (int ch = 0; ch < samples; ++ch)
                s.push_back(spreadSample(x, y, ch, c.bits));
            // Premultiplied colours are at most the alpha.
            if (c.alpha == EXTRASAMPLE_ASSOCALPHA)
                for (int ch = 0; ch < samples - 1; ++ch)
                    s[std::size_t(ch)] = s[std::size_t(ch)] * s.back() / max;
            rows[std::size_t(y)].insert(rows[std::size_t(y)].end(), s.begin(), s.end());

            const auto eight = [&](unsigned v) {
                return c.bits == 16 ? testsupport::from16(v) : v * 255 / max;
            };
            Rgba pixel;
            if (c.photometric == PHOTOMETRIC_PALETTE) {
                const auto& e = palette[s[0]];
                pixel = {testsupport::from16(e[0]), testsupport::from16(e[1]),
                         testsupport::from16(e[2])};
            } else if (c.photometric == PHOTOMETRIC_RGB) {
                pixel = {eight(s[0]), eight(s[1]), eight(s[2])};
            } else {
                const unsigned g =
                    eight(c.photometric == PHOTOMETRIC_MINISWHITE ? max - s[0] : s[0]);
                pixel = {g, g, g};
            }
            if (c.alpha == EXTRASAMPLE_UNASSALPHA) {
                pixel.a = eight(s.back());
            } else if (c.alpha == EXTRASAMPLE_ASSOCALPHA) {
                // The white behind shows through by what the alpha leaves.
                const unsigned a = eight(s.back());
                pixel = {std::min(255u, pixel.r + 255 - a), std::min(255u, pixel.g + 255 - a),
                         std::min(255u, pixel.b + 255 - a)};
            }
            out.expected.push_back(out.oneBit ? expectedOneBit(pixel) : expectedGrey(pixel));
        }
    }

    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, c.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG,
                 c.planesApart ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (c.alpha) {
        const std::uint16_t extra = c.alpha;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (c.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<std::uint16_t> r, g, b;
        for (const auto& e : palette) {
            r.push_back(e[0]);
            g.push_back(e[1]);
            b.push_back(e[2]);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    const auto packed = [&](const std::vector<unsigned>& values) {
        std::vector<std::uint8_t> bytes;
        if (c.bits == 16) {
            for (unsigned v : values) {
                const std::uint16_t word = std::uint16_t(v);
                const auto* p = reinterpret_cast<const std::uint8_t*>(&word);
                bytes.insert(bytes.end(), p, p + 2);
            }
        } else if (c.bits == 8) {
            bytes.assign(values.begin(), values.end());
        } else {
            bytes.assign((values.size() * c.bits + 7) / 8, 0);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::size_t bit = i * c.bits;
                bytes[bit / 8] |= std::uint8_t(values[i] << (8 - c.bits - bit % 8));
            }
        }
        return bytes;
    };
    // The samples of row y, of one plane when the planes are stored apart.
    const auto rowOf = [&](int y, int plane) {
        std::vector<unsigned> values = rows[std::size_t(y)];
        if (!c.planesApart)
            return values;
        std::vector<unsigned> one;
        for (std::size_t i = std::size_t(plane); i < values.size(); i += std::size_t(samples))
            one.push_back(values[i]);
        return one;
    };
    const int planes = c.planesApart ? samples : 1;
    if (c.tiled) {
        const int side = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
        const std::size_t pixelBytes = std::size_t(samples / planes) * c.bits / 8;
        for (int plane = 0; plane < planes; ++plane) {
            for (int top = 0; top < kHeight; top += side) {
                for (int left = 0; left < kWidth; left += side) {
                    std::vector<std::uint8_t> tile(side * side * pixelBytes, 0);
                    for (int y = top; y < std::min(kHeight, top + side); ++y) {
                        const auto row = packed(rowOf(y, plane));
                        const std::size_t count =
                            std::size_t(std::min(side, kWidth - left)) * pixelBytes;
                        std::copy_n(row.begin() + std::ptrdiff_t(left * pixelBytes), count,
                                    tile.begin() + std::ptrdiff_t((y - top) * side * pixelBytes));
                    }
                    TIFFWriteTile(tiff, tile.data(), std::uint32_t(left), std::uint32_t(top), 0,
                                  std::uint16_t(plane));
                }
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
        for (int plane = 0; plane < planes; ++plane) {
            for (int y = 0; y < kHeight; ++y) {
                auto bytes = packed(rowOf(y, plane));
                TIFFWriteScanline(tiff, bytes.data(), std::uint32_t(y), std::uint16_t(plane));
            }
        }
    }
    TIFFClose(tiff);
    return out;
}

class TiffRowsTest : public testsupport::ScratchFolderTest,
                     public ::testing::WithParamInterface<TiffCase> {};

TEST_P(TiffRowsTest, ReadsTheLevelsOfItsSamples) {
    const TiffCase& c = GetParam();
    const fs::path path = folder_ / "picture.tif";
    const Written written = writeTiff(path, c);

    const auto rows = openGreyRows(path, 0.1, kPlenty);
    EXPECT_EQ(rows->facts().format, "TIFF");
    EXPECT_EQ(rows->facts().width, kWidth);
    EXPECT_EQ(rows->facts().height, kHeight);
    EXPECT_EQ(rows->facts().oneBit, written.oneBit);
    EXPECT_EQ(testsupport::allRows(*rows), written.expected);
    rows->rewind();
    EXPECT_EQ(testsupport::allRows(*rows), written.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, TiffRowsTest,
    ::testing::Values(
        TiffCase{"group4", PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_CCITTFAX4, 0, false, false,
                 kHeight},
        TiffCase{"oneBitBlackIsZero", PHOTOMETRIC_MINISBLACK, 1},
        TiffCase{"oneBitPackBits", PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_PACKBITS},
        TiffCase{"oneBitPalette", PHOTOMETRIC_PALETTE, 1},
        TiffCase{"grey2Lzw", PHOTOMETRIC_MINISBLACK, 2, COMPRESSION_LZW},
        TiffCase{"grey4Deflate", PHOTOMETRIC_MINISBLACK, 4, COMPRESSION_ADOBE_DEFLATE},
        TiffCase{"grey8", PHOTOMETRIC_MINISBLACK, 8},
        TiffCase{"grey8WhiteIsZeroLzw", PHOTOMETRIC_MINISWHITE, 8, COMPRESSION_LZW},
        TiffCase{"grey16Deflate", PHOTOMETRIC_MINISBLACK, 16, COMPRESSION_ADOBE_DEFLATE},
        TiffCase{"greyAlpha8", PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA},
        TiffCase{"palette4Lzw", PHOTOMETRIC_PALETTE, 4, COMPRESSION_LZW},
        TiffCase{"palette8PackBits", PHOTOMETRIC_PALETTE, 8, COMPRESSION_PACKBITS},
        TiffCase{"rgb8PackBits", PHOTOMETRIC_RGB, 8, COMPRESSION_PACKBITS},
        TiffCase{"rgb16Lzw", PHOTOMETRIC_RGB, 16, COMPRESSION_LZW},
        TiffCase{"logoRgba8", PHOTOMETRIC_RGB, 8, COMPRESSION_LZW, EXTRASAMPLE_UNASSALPHA},
        TiffCase{"premultipliedRgba8", PHOTOMETRIC_RGB, 8, COMPRESSION_NONE,
                 EXTRASAMPLE_ASSOCALPHA},
        TiffCase{"rgba16", PHOTOMETRIC_RGB, 16, COMPRESSION_NONE, EXTRASAMPLE_UNASSALPHA},
        TiffCase{"tiledRgb8", PHOTOMETRIC_RGB, 8, COMPRESSION_LZW, 0, true},
        TiffCase{"tiledGrey8", PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_NONE, 0, true},
        TiffCase{"planesApartRgb8", PHOTOMETRIC_RGB, 8, COMPRESSION_NONE, 0, false, true},
        TiffCase{"tiledPlanesApartRgb8", PHOTOMETRIC_RGB, 8, COMPRESSION_LZW, 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

class TiffFileTest : public testsupport::ScratchFolderTest {
  protected:
    static std::string refusal(const fs::path& path, std::uint64_t limit = kPlenty) {
        try {
            const auto rows = openGreyRows(path, 0.1, limit);
            testsupport::allRows(*rows);
        } catch (const EInvalidGraphic& e) {
            return e.what();
        }
        return "(no refusal)";
    }
};

TEST_F(TiffFileTest, TheResolutionIsInItsUnitAndOneWithoutUnitIsNone) {
    struct Row {
        std::uint16_t unit;
        float resolution;
        double dpi;
    };
    for (const Row row : {Row{RESUNIT_INCH, 300.0f, 300.0}, Row{RESUNIT_CENTIMETER, 100.0f, 254.0},
                          Row{RESUNIT_NONE, 300.0f, 0.0}}) {
        SCOPED_TRACE(row.unit);
        const fs::path path = folder_ / "resolution.tif";
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, row.resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, row.resolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, row.unit);
        std::uint8_t line[8] = {};
        TIFFWriteScanline(tiff, line, 0, 0);
        TIFFClose(tiff);
        const PictureFacts facts = readPictureFacts(path, 0.1);
        EXPECT_NEAR(facts.xDpi, row.dpi, 1e-3);
        EXPECT_NEAR(facts.yDpi, row.dpi, 1e-3);
    }
}

// libtiff is opened when a TIFF is read: where the system has none, the picture is refused
// with the library named, and read once it can be opened.
TEST_F(TiffFileTest, WithoutTheLibraryThePictureIsRefusedNamingIt) {
    const fs::path path = folder_ / "grey.tif";
    writeTiff(path, {"grey8", PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_NONE});
    seam::FaultInjection faults;
    faults.noSystemLibraries = true;
    seam::setFaultInjectionForTesting(faults);
    const std::string message = refusal(path);
    seam::setFaultInjectionForTesting({});
    EXPECT_EQ(message, messages::decodingLibraryMissing("TIFF", "libtiff.so.6"));
    EXPECT_EQ(refusal(path), "(no refusal)");
}

TEST_F(TiffFileTest, AFileCutShortIsRefusedAsEndingInsideItsData) {
    const fs::path path = folder_ / "cut.tif";
    writeTiff(path, {"rgb8", PHOTOMETRIC_RGB, 8, COMPRESSION_LZW});
    const std::string bytes = testsupport::readFile(path);
    // Half the file: the directory, which libtiff writes last, is gone with the rest.
    testsupport::writeFile(path, bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(refusal(path), messages::pictureTruncated("TIFF"));
    // In the directory, at the file's end: libtiff sees that its tables would run past the
    // end before it reads them, and says which.
    testsupport::writeFile(path, bytes.substr(0, bytes.size() - 30));
    const std::string message = refusal(path);
    EXPECT_TRUE(message.starts_with(messages::pictureDamaged("TIFF", ""))) << message;
    EXPECT_NE(message.find("StripOffsets"), std::string::npos) << message;
}

// The value of a short or long directory entry `tag` in a little-endian TIFF, set to `value`.
void setEntry(std::string& bytes, std::uint16_t tag, std::uint16_t value) {
    const auto at = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
    const std::size_t directory = at(4) | at(5) << 8 | at(6) << 16 | std::size_t(at(7)) << 24;
    const std::size_t entries = at(directory) | at(directory + 1) << 8;
    for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t entry = directory + 2 + 12 * e;
        if ((at(entry) | at(entry + 1) << 8) == tag) {
            bytes[entry + 8] = char(value & 0xFF);
            bytes[entry + 9] = char(value >> 8);
            return;
        }
    }
    FAIL() << "no entry " << tag;
}

TEST_F(TiffFileTest, AHeaderPromisingTooManyPixelsIsRefusedBeforeItsRowsAreRead) {
    const fs::path path = folder_ / "huge.tif";
    writeTiff(path, {"rgb8", PHOTOMETRIC_RGB, 8, COMPRESSION_NONE, 0, false, false, kHeight});
    std::string bytes = testsupport::readFile(path);
    setEntry(bytes, TIFFTAG_IMAGEWIDTH, 60000);
    setEntry(bytes, TIFFTAG_IMAGELENGTH, 60000);
    testsupport::writeFile(path, bytes);
    const std::uint64_t limit = std::uint64_t(64) << 20;
    const std::string message = refusal(path, limit);
    EXPECT_TRUE(message.starts_with(messages::pictureNeedsTooMuchMemory(
        "TIFF", 60000, 60000, std::uint64_t(60000) * 60000 / 8 + 2 * 60000 * 3 + (1 << 20), limit)))
        << message;
}

}  // namespace
}  // namespace plotwick::platform
