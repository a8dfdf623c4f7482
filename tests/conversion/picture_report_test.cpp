// A picture's facts at a pitch text, and their texts: numbers in millimetres and dots per inch,
// the window's readout line, the zoom, and the converter's report in both languages.

#include "conversion/picture_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "conversion/picture_facts.h"
#include "platform/core/messages.h"
#include "platform/core/number_text.h"
#include "test_pictures.h"

namespace plotwick::conversion {
namespace {

using messages::Language;

TEST(PictureTexts, WritesMillimetresToThreeSignificantDigits) {
    const std::vector<std::pair<double, std::string>> cases = {
        {32.258, "32.3"}, {16.256, "16.3"},      {5080.0, "5080.0"}, {3.048, "3.05"},
        {0.254, "0.254"}, {0.0846667, "0.0847"}, {0.0508, "0.0508"}, {0.0, "0.0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(platform::millimetreText(value), text) << value;
}

TEST(PictureTexts, WritesNumbersAndResolutions) {
    EXPECT_EQ(platform::shortestDecimalText(0.15), "0.15");
    EXPECT_EQ(platform::shortestDecimalText(1.0), "1");
    EXPECT_EQ(platform::dotsPerInchText(299.9994), "300");
    EXPECT_EQ(platform::dotsPerInchText(72.009), "72");
    EXPECT_EQ(platform::dotsPerInchText(2.54), "2.54");
}

// A 127 x 64 picture at 0.254 mm, 300 dpi, whose minimum of 0.15 mm is one pixel and passes.
PictureFacts logo() {
    PictureFacts f;
    f.width = 127;
    f.height = 64;
    f.pitchText = "0.254";
    f.pitch = 0.254;
    f.xPixelsPerMetre = 11811;
    f.yPixelsPerMetre = 11811;
    MinimumFacts minimum;
    minimum.minimumMillimetres = 0.15;
    minimum.check.side = 1;
    f.minimum = minimum;
    return f;
}

TEST(PictureTexts, MakesTheReadoutLine) {
    PictureFacts f = logo();
    f.minimum.reset();
    EXPECT_EQ(readoutLine(f), "127×64 px = 32.3×16.3 mm  300 dpi = 0.0847 mm");
    f.pitch.reset();
    EXPECT_EQ(readoutLine(f), "127×64 px  300 dpi = 0.0847 mm");
    f.pitch = 0.0;
    EXPECT_EQ(readoutLine(f), "127×64 px  300 dpi = 0.0847 mm");
    f.xPixelsPerMetre = 2835;
    f.yPixelsPerMetre = 1417;
    EXPECT_EQ(readoutLine(f), "127×64 px  72×36 dpi = 0.353×0.706 mm");
    f.xPixelsPerMetre = 0;
    f.yPixelsPerMetre = 0;
    EXPECT_EQ(readoutLine(f), "127×64 px");
}

TEST(PictureTexts, SplitsTheReadoutBetweenTheBandAndTheVerdict) {
    // The window's band: the size and the resolution, the counts' thousands apart; the
    // status bar: the verdict alone.
    PictureFacts f = logo();
    f.width = 20000;
    f.height = 1500;
    f.minimum->check.side = 6;
    f.minimum->check.narrowPixels = 56789;
    f.minimum->narrowestGapMillimetres = 0.0254;
    EXPECT_EQ(readoutBand(f), "20,000×1,500 px = 5080.0×381.0 mm  300 dpi = 0.0847 mm");
    EXPECT_EQ(readoutVerdict(f), "最小 0.15 mm: 線 OK、隙間 0.0254 mm 狭すぎ 56,789 px");
    f.pitch = std::numeric_limits<double>::infinity();
    EXPECT_EQ(readoutVerdict(f), "");
}

TEST(PictureTexts, MakesTheReadoutsMinimum) {
    PictureFacts f = logo();
    f.xPixelsPerMetre = 0;
    f.yPixelsPerMetre = 0;
    MinimumFacts& minimum = *f.minimum;
    minimum.check.side = 6;
    EXPECT_EQ(readoutLine(f), "127×64 px = 32.3×16.3 mm  最小 0.15 mm: OK");
    EXPECT_FALSE(readoutWarns(f));
    minimum.check.thinPixels = 1234;
    minimum.thinnestLineMillimetres = 0.0508;
    EXPECT_EQ(readoutLine(f),
              "127×64 px = 32.3×16.3 mm  最小 0.15 mm: 線 0.0508 mm 細すぎ 1,234 px、隙間 OK");
    EXPECT_TRUE(readoutWarns(f));
    minimum.check.narrowPixels = 56;
    minimum.narrowestGapMillimetres = 0.0254;
    EXPECT_EQ(readoutLine(f),
              "127×64 px = 32.3×16.3 mm  最小 0.15 mm: 線 0.0508 mm 細すぎ 1,234 "
              "px、隙間 0.0254 mm 狭すぎ 56 px");
    minimum.check.thinPixels = 0;
    EXPECT_EQ(readoutLine(f),
              "127×64 px = 32.3×16.3 mm  最小 0.15 mm: 線 OK、隙間 0.0254 mm 狭すぎ 56 px");
    // Without a length the pitch can measure, the readout says nothing of the minimum.
    f.pitch = std::numeric_limits<double>::infinity();
    EXPECT_EQ(readoutLine(f), "127×64 px");
    EXPECT_FALSE(readoutWarns(f));
}

TEST(PictureTexts, WritesTheZoom) {
    EXPECT_EQ(messages::zoomReadout(1), "100%");
    EXPECT_EQ(messages::zoomReadout(2), "50%");
    EXPECT_EQ(messages::zoomReadout(8), "12.5%");
    EXPECT_EQ(messages::zoomReadout(32), "3.12%");  // 3.125 to the even digit
    EXPECT_EQ(messages::zoomReadout(128), "0.781%");
}

TEST(PictureTexts, RefusesAPixelOfAMillimetreOrMore) {
    EXPECT_EQ(
        resolutionTooCoarseMessage(394),
        "解像度 10 dpi のピクセルの大きさ 2.54 mm は 1 mm 以上のため、ピッチに設定できません！");
}

// The report in one language; the catalogue is put back to Japanese afterwards.
std::string inLanguage(Language language, const PictureFacts& facts) {
    messages::setLanguage(language);
    std::string text = pictureReport("logo.bmp", facts);
    messages::setLanguage(Language::japanese);
    return text;
}
std::string english(const PictureFacts& facts) {
    return inLanguage(Language::english, facts);
}
std::string japanese(const PictureFacts& facts) {
    return inLanguage(Language::japanese, facts);
}

TEST(PictureTexts, ReportsAPictureInEnglish) {
    EXPECT_EQ(english(logo()),
              "logo.bmp: 127 x 64 pixels\n"
              "size at 0.254 mm per pixel: 32.3 x 16.3 mm\n"
              "resolution: 300 dpi = 0.0847 mm per pixel\n"
              "minimum 0.15 mm (1 pixel): OK\n");

    PictureFacts f = logo();
    f.xPixelsPerMetre = 2835;
    f.yPixelsPerMetre = 1417;
    f.minimum->check.side = 6;
    f.minimum->check.thinPixels = 1234;
    f.minimum->thinnestLineMillimetres = 0.0508;
    EXPECT_EQ(english(f),
              "logo.bmp: 127 x 64 pixels\n"
              "size at 0.254 mm per pixel: 32.3 x 16.3 mm\n"
              "resolution: 72 x 36 dpi = 0.353 x 0.706 mm per pixel\n"
              "minimum 0.15 mm (6 pixels): thinnest line 0.0508 mm, 1234 pixels too thin; "
              "gaps OK\n");

    f.xPixelsPerMetre = 0;
    f.yPixelsPerMetre = 0;
    f.minimum.reset();
    EXPECT_EQ(english(f),
              "logo.bmp: 127 x 64 pixels\n"
              "size at 0.254 mm per pixel: 32.3 x 16.3 mm\n"
              "resolution: none\n"
              "minimum: not checked, the picture is not a one-bit uncompressed BMP\n");
}

TEST(PictureTexts, ReportsAPictureInJapanese) {
    PictureFacts f = logo();
    EXPECT_EQ(japanese(f),
              "logo.bmp: 127 × 64 ピクセル\n"
              "1 ピクセル 0.254 mm での大きさ: 32.3 × 16.3 mm\n"
              "解像度: 300 dpi = 1 ピクセル 0.0847 mm\n"
              "最小幅 0.15 mm (1 ピクセル): OK\n");
    f.minimum->check.side = 6;
    f.minimum->check.narrowPixels = 56;
    f.minimum->narrowestGapMillimetres = 0.0254;
    f.xPixelsPerMetre = 0;
    f.yPixelsPerMetre = 0;
    EXPECT_EQ(japanese(f),
              "logo.bmp: 127 × 64 ピクセル\n"
              "1 ピクセル 0.254 mm での大きさ: 32.3 × 16.3 mm\n"
              "解像度: なし\n"
              "最小幅 0.15 mm (6 ピクセル): 線 OK、隙間 0.0254 mm (狭すぎ 56 ピクセル)\n");
}

// ---- The facts themselves -----------------------------------------------------------------

platform::BmpFormat formatOf(const platform::MonoBitmap& picture, std::uint32_t pixelsPerMetre) {
    platform::BmpFormat format;
    format.width = picture.width();
    format.height = picture.height();
    format.bitCount = 1;
    format.xPixelsPerMetre = pixelsPerMetre;
    format.yPixelsPerMetre = pixelsPerMetre;
    return format;
}

// A line two pixels wide beside a gap of one pixel.
const platform::MonoBitmap kLines = testing::pictureFromRows({
    "##.##.....",
    "##.##.....",
    "##.##.....",
    "##.##.....",
});

TEST(PictureFacts, ReadsThePitchTextOnce) {
    struct Case {
        const char* name;
        std::string_view fieldText;
        std::optional<double> pitch;
        std::string pitchText;
    };
    const std::vector<Case> cases = {
        {"Plain", "254", 0.254, "0.254"},         {"LeadingZero", "05", 0.05, "0.05"},
        {"Exponent", "1E1", 1.0, "0.1E1"},        {"Zero", "000", std::nullopt, "0.000"},
        {"NoNumber", "2x", std::nullopt, "0.2x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFacts facts = pictureFacts(formatOf(kLines, 0), nullptr, c.fieldText, 0.15);
        EXPECT_EQ(facts.pitch, c.pitch);
        EXPECT_EQ(facts.pitchText, c.pitchText);
        EXPECT_EQ(facts.width, 10);
        EXPECT_EQ(facts.height, 4);
        EXPECT_FALSE(facts.minimum);
        EXPECT_FALSE(facts.hasResolution());
    }
}

TEST(PictureFacts, ChecksTheMinimumAtThePitch) {
    // 0.2 mm at 0.1 mm is two pixels: the lines hold, the one-pixel gap between them does not.
    const PictureFacts facts = pictureFacts(formatOf(kLines, 11811), &kLines, "1", 0.2);
    ASSERT_TRUE(facts.minimum);
    EXPECT_EQ(facts.minimum->check.side, 2);
    EXPECT_EQ(facts.minimum->check.thinPixels, 0u);
    EXPECT_EQ(facts.minimum->check.narrowPixels, 4u);
    EXPECT_DOUBLE_EQ(facts.minimum->narrowestGapMillimetres, 0.1);
    EXPECT_DOUBLE_EQ(facts.widthMillimetres(), 1.0);
    EXPECT_EQ(facts.xPixelsPerMetre, 11811u);
    EXPECT_EQ(readoutLine(facts),
              "10×4 px = 1.00×0.400 mm  最小 0.2 mm: 線 OK、隙間 0.100 mm 狭すぎ "
              "4 px  300 dpi = 0.0847 mm");

    // At 0.05 mm the same minimum is four pixels, and the lines are too thin as well.
    MinimumWidthMemo memo;
    const PictureFacts finer = pictureFacts(formatOf(kLines, 0), &kLines, "05", 0.2, &memo);
    ASSERT_TRUE(finer.minimum);
    EXPECT_EQ(finer.minimum->check.side, 4);
    EXPECT_EQ(finer.minimum->check.thinPixels, 16u);
    EXPECT_DOUBLE_EQ(finer.minimum->thinnestLineMillimetres, 0.1);
}

TEST(PictureFacts, ChecksASideBeyondThirtyTwoBitsAsTheLargest) {
    const PictureFacts facts = pictureFacts(formatOf(kLines, 0), &kLines, "00000000000001", 10.0);
    ASSERT_TRUE(facts.minimum);
    EXPECT_EQ(facts.minimum->check.side, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(facts.minimum->check.thinPixels, 16u);
}

}  // namespace
}  // namespace plotwick::conversion
