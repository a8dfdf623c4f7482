// Pictures recognised by their first bytes, never by their names, and the small pictures
// under tests/data/pictures, written by another program than the libraries' own writers the
// other tests use, each opened as its format with its size and read to the last row.

#include "platform/decode/picture_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/grey_expectations.h"
#include "platform/core/errors.h"
#include "platform/core/messages.h"
#include "platform/decode/open_picture.h"
#include "support/scratch_folder.h"

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
using decode::PictureKind;

const fs::path kPictures = fs::path(PLOTWICK_TEST_DATA) / "pictures";

PictureKind kindOf(const std::string& head) {
    return decode::pictureKindOf(
        std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
}

TEST(PictureKindTest, EachFormatIsKnownByItsFirstBytes) {
    struct Row {
        std::string head;
        PictureKind kind;
    };
    for (const Row& row : {
             Row{"\x89PNG\r\n\x1A\n....", PictureKind::png},
             Row{"\xFF\xD8\xFF\xE0", PictureKind::jpeg},
             Row{std::string("II*\0", 4), PictureKind::tiff},
             Row{std::string("MM\0*", 4), PictureKind::tiff},
             Row{std::string("II+\0", 4), PictureKind::tiff},
             Row{"GIF87a", PictureKind::gif},
             Row{"GIF89a", PictureKind::gif},
             Row{std::string("RIFF\x10\0\0\0WEBPVP8L", 16), PictureKind::webp},
             Row{std::string("RIFF\x10\0\0\0WAVEfmt ", 16), PictureKind::unknown},
             Row{"P1\n", PictureKind::pnm},
             Row{"P4 ", PictureKind::pnm},
             Row{"P6#", PictureKind::pnm},
             Row{"P7\n", PictureKind::unknown},
             Row{"P9\n", PictureKind::unknown},
             Row{"BM", PictureKind::bmp},
             Row{"BA", PictureKind::bmp},
             Row{"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", PictureKind::svg},
             Row{"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn -->\n<!DOCTYPE svg>\n<svg>",
                 PictureKind::svg},
             Row{"<?xml version=\"1.0\"?><html>", PictureKind::unknown},
             Row{"<svgfont>", PictureKind::unknown},
             Row{"<?xml version=\"1.0\"", PictureKind::unknown},
             Row{"", PictureKind::unknown},
             Row{"GIF8", PictureKind::unknown},
         }) {
        SCOPED_TRACE(row.head);
        EXPECT_EQ(kindOf(row.head), row.kind);
    }
}

TEST(PictureKindTest, PicturesOfAnotherWriterOpenAsTheirFormatAndReadToTheEnd) {
    struct Row {
        const char* file;
        const char* format;
        bool oneBit;
        bool halfClear = false;  // every pixel at half alpha
    };
    for (const Row& row : {Row{"seed.png", "PNG", false},
                           Row{"seed-interlaced.png", "PNG", false},
                           Row{"seed-alpha.png", "PNG", false, true},
                           Row{"seed-1bit.png", "PNG", true},
                           Row{"seed.jpg", "JPEG", false},
                           Row{"seed-progressive.jpg", "JPEG", false},
                           Row{"seed-cmyk.jpg", "JPEG", false},
                           Row{"seed-lzw.tif", "TIFF", false},
                           Row{"seed-deflate.tif", "TIFF", false},
                           Row{"seed-g4.tif", "TIFF", true},
                           Row{"seed.gif", "GIF", false},
                           Row{"seed-interlaced.gif", "GIF", false},
                           Row{"seed.webp", "WebP", false},
                           Row{"seed-lossless.webp", "WebP", false},
                           Row{"seed.pbm", "PBM", true},
                           Row{"seed.pgm", "PGM", false},
                           Row{"seed.ppm", "PPM", false},
                           Row{"seed-plain.ppm", "PPM", false},
                           Row{"seed-24.bmp", "BMP", false},
                           Row{"seed-4.bmp", "BMP", false},
                           Row{"seed-rle8.bmp", "BMP", false}}) {
        SCOPED_TRACE(row.file);
        const auto rows = openGreyRows(kPictures / row.file, 0.1, std::uint64_t(1) << 30);
        EXPECT_EQ(rows->facts().format, row.format);
        EXPECT_EQ(rows->facts().width, 24);
        EXPECT_EQ(rows->facts().height, 16);
        EXPECT_EQ(rows->facts().oneBit, row.oneBit);
        // The picture is a gradient from black at the top to white at the bottom, with a red
        // disc in its middle: the top row's left end is dark (half way to white where the
        // picture is half clear), the bottom row's is light.
        const std::vector<std::uint8_t> grey = testsupport::allRows(*rows);
        if (row.halfClear) {
            EXPECT_NEAR(grey.front(), 128, 8);
        } else {
            EXPECT_LT(grey.front(), 64);
        }
        EXPECT_GT(grey[grey.size() - 24], 191);
    }
}

// What each file stores, as the status bar names it: read from the header alone, the bits of
// a pixel as the file's own header states them (libtiff's and file(1)'s reading of these files
// agree), what they are, and transparency.
TEST(PictureKindTest, EachFormatNamesWhatItsFileStores) {
    struct Row {
        const char* file;
        const char* text;
    };
    for (const Row& row : {
             Row{"seed.png", "PNG 48ビット カラー → 1ビット化"},  // 16 bits each of RGB
             Row{"seed-interlaced.png", "PNG 48ビット カラー → 1ビット化"},
             Row{"seed-alpha.png", "PNG 64ビット カラー 透過付き → 1ビット化"},
             Row{"seed-1bit.png", "PNG 1ビット"},
             Row{"seed.jpg", "JPEG 24ビット カラー → 1ビット化"},
             Row{"seed-progressive.jpg", "JPEG 24ビット カラー → 1ビット化"},
             Row{"seed-cmyk.jpg", "JPEG 32ビット カラー → 1ビット化"},
             Row{"seed-lzw.tif", "TIFF 48ビット カラー → 1ビット化"},
             Row{"seed-g4.tif", "TIFF 1ビット"},
             Row{"seed.gif", "GIF 5ビット パレット → 1ビット化"},  // a table of 32 colours
             Row{"seed.webp", "WebP 24ビット カラー → 1ビット化"},
             Row{"seed-lossless.webp", "WebP 24ビット カラー → 1ビット化"},  // no alpha bit
             Row{"seed.pbm", "PBM 1ビット"},
             Row{"seed.pgm", "PGM 16ビット グレー → 1ビット化"},  // maxval 65535
             Row{"seed-plain.ppm", "PPM 48ビット カラー → 1ビット化"},
             Row{"seed-24.bmp", "BMP 24ビット カラー → 1ビット化"},
             Row{"seed-4.bmp", "BMP 4ビット パレット → 1ビット化"},
             Row{"seed-rle8.bmp", "BMP 8ビット パレット → 1ビット化"},
             Row{"seed.svg", "SVG → 1ビット化"},  // drawn at the pitch: no pixels stored
         }) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(messages::reducedFormatText(readPictureFacts(kPictures / row.file, 0.1)),
                  row.text);
    }
}

// Inputs on which a decoder once overran its buffers, kept as the fuzzer found them: each is
// damaged, and is refused as such.
TEST(PictureKindTest, DamagedFilesTheFuzzerFoundAreRefused) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kPictures / "regressions")) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        EXPECT_THROW(
            {
                const auto rows = openGreyRows(entry.path(), 0.1, 16u << 20);
                testsupport::allRows(*rows);
            },
            EInvalidGraphic);
    }
    EXPECT_GT(files, 0);
}

class OpenPictureTest : public testsupport::ScratchFolderTest {};

TEST_F(OpenPictureTest, AFolderAndAFileThatIsNotThereAreRefusedAsThePictureFileIs) {
    try {
        openGreyRows(folder_, 0.1, 1u << 30);
        ADD_FAILURE() << "a folder opened";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(std::string(e.what()), messages::fileIsAFolder());
    }
    EXPECT_THROW(readPictureFacts(folder_ / "missing.png", 0.1), EInvalidGraphic);
}

}  // namespace
}  // namespace plotwick::platform
