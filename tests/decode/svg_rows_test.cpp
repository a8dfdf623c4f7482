// SVG pictures drawn at the pitch: their size in pixels from the root's width and height in
// every unit, or from the viewBox alone; shapes drawn with crisp edges, a pixel the colour of
// what covers its centre, whole or a band of rows at a time; and sizes that cannot be
// measured, and damaged documents, refused.

#include <gtest/gtest.h>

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

constexpr std::uint64_t kPlenty = std::uint64_t(1) << 30;

class SvgRowsTest : public testsupport::ScratchFolderTest {
  protected:
    fs::path write(const std::string& text) {
        const fs::path path = folder_ / "drawing.svg";
        testsupport::writeFile(path, text);
        return path;
    }

    std::string refusal(const std::string& text, double pitch = 0.1) {
        try {
            const auto rows = openGreyRows(write(text), pitch, kPlenty);
            testsupport::allRows(*rows);
        } catch (const EInvalidGraphic& e) {
            return e.what();
        }
        return "(no refusal)";
    }
};

TEST_F(SvgRowsTest, TheSizeInPixelsIsTheRootsSizeInItsUnitsOverThePitch) {
    struct Row {
        const char* attributes;
        std::int32_t width, height;
    };
    // At 0.254 mm a pixel, an inch is 100 pixels.
    for (const Row& row :
         {Row{R"(width="25.4mm" height="12.7mm")", 100, 50},
          Row{R"(width="2.54cm" height="1.27cm")", 100, 50},
          Row{R"(width="1in" height="0.5in")", 100, 50},
          Row{R"(width="72pt" height="36pt")", 100, 50},
          Row{R"(width="6pc" height="3pc")", 100, 50},
          Row{R"(width="96px" height="48px")", 100, 50}, Row{R"(width="96" height="48")", 100, 50},
          Row{R"(viewBox="0 0 96 48")", 100, 50}, Row{R"(width="1in" viewBox="0 0 10 5")", 100, 50},
          Row{R"(height="0.5in" viewBox="0 0 10 5")", 100, 50},
          Row{R"(width="0.254mm" height="0.1mm")", 1, 1}}) {
        SCOPED_TRACE(row.attributes);
        const fs::path path = write(std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") +
                                    row.attributes + "/>");
        const PictureFacts facts = readPictureFacts(path, 0.254);
        EXPECT_EQ(facts.format, "SVG");
        EXPECT_EQ(facts.width, row.width);
        EXPECT_EQ(facts.height, row.height);
        EXPECT_FALSE(facts.oneBit);
    }
}

// A rectangle whose edges fall inside pixels, not on their borders: crisp edges make each
// pixel black or white by whether its centre is covered, never a grey between. Drawn whole,
// and in bands of a few rows, as a picture too large for the memory allowed is.
TEST_F(SvgRowsTest, ShapesAreDrawnWithCrispEdgesWholeOrInBands) {
    // 10 x 6 mm at 0.5 mm: 20 x 12 pixels; the rectangle spans 2.1 .. 4.1 mm across (pixel
    // centres at 2.25 .. 3.75 mm: columns 4 to 7) and 1.1 .. 3.6 mm down (rows 2 to 6), and
    // a grey one covers the last column.
    const fs::path path = write(
        R"(<?xml version="1.0"?>
<!-- a test drawing -->
<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="6mm" viewBox="0 0 100 60">
  <rect x="21" y="11" width="20" height="25" fill="black"/>
  <rect x="95" y="0" width="5" height="60" fill="#808080"/>
</svg>)");
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            expected.push_back(x == 19 ? 128 : (x >= 4 && x <= 7 && y >= 2 && y <= 6) ? 0 : 255);

    const auto whole = openGreyRows(path, 0.5, kPlenty);
    ASSERT_EQ(whole->facts().width, 20);
    ASSERT_EQ(whole->facts().height, 12);
    EXPECT_EQ(testsupport::allRows(*whole), expected);

    // The one-bit picture, the file and three rows of the drawing surface.
    const std::uint64_t tight = (20 * 12 + 7) / 8 + fs::file_size(path) + 3 * 20 * 4;
    const auto banded = openGreyRows(path, 0.5, tight);
    EXPECT_EQ(testsupport::allRows(*banded), expected);
    banded->rewind();
    EXPECT_EQ(testsupport::allRows(*banded), expected);
}

TEST_F(SvgRowsTest, ASizeThatCannotBeMeasuredIsRefused) {
    EXPECT_EQ(refusal(R"(<svg xmlns="http://www.w3.org/2000/svg" width="50%" height="2in"/>)"),
              messages::svgSizeInPercent());
    EXPECT_EQ(refusal(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10em" height="2in"/>)"),
              messages::svgSizeInFontUnits());
    EXPECT_EQ(refusal(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)"), messages::svgHasNoSize());
    EXPECT_EQ(refusal(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1in" height="1in"/>)", 0),
              messages::svgPitchUnusable());
}

TEST_F(SvgRowsTest, ADamagedDocumentIsRefusedAsDamagedSvg) {
    const std::string message =
        refusal(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1in" height="1in"><rect)");
    EXPECT_TRUE(message.starts_with(messages::pictureDamaged("SVG", ""))) << message;
}

// librsvg is loaded when an SVG is read: where the system has none, the picture is refused
// with the library named, and the next one is read once it can be loaded.
TEST_F(SvgRowsTest, WithoutTheLibraryThePictureIsRefusedNamingIt) {
    const std::string drawing =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="1in" height="1in"/>)";
    seam::FaultInjection faults;
    faults.noSystemLibraries = true;
    seam::setFaultInjectionForTesting(faults);
    const std::string message = refusal(drawing);
    seam::setFaultInjectionForTesting({});
    EXPECT_EQ(message, messages::decodingLibraryMissing("SVG", "librsvg-2.so.2"));
    EXPECT_NE(message.find("librsvg-2.so.2"), std::string::npos);
    EXPECT_EQ(refusal(drawing), "(no refusal)");
}

TEST_F(SvgRowsTest, ASizeOfTooManyPixelsAtThePitchIsRefusedBeforeItIsDrawn) {
    const std::uint64_t limit = std::uint64_t(64) << 20;
    const std::string text =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000mm" height="1000mm"/>)";
    std::string message;
    try {
        openGreyRows(write(text), 0.01, limit);
    } catch (const EInvalidGraphic& e) {
        message = e.what();
    }
    const std::uint64_t needed = std::uint64_t(100000) * 100000 / 8 + 4 * 100000 + text.size();
    EXPECT_EQ(message, messages::pictureNeedsTooMuchMemory("SVG", 100000, 100000, needed, limit));
}

}  // namespace
}  // namespace plotwick::platform
