// The texts about a picture: numbers in millimetres and dots per inch, the window's readout
// line, the zoom, and the converter's report in both languages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "platform/core/number_text.h"

namespace plotwick::messages {
namespace {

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

TEST(PictureTexts, MakesTheReadoutLine) {
    EXPECT_EQ(sizeReadout(127, 64, 0.254), "127×64 px = 32.3×16.3 mm");
    EXPECT_EQ(sizeReadout(127, 64, std::nullopt), "127×64 px");
    EXPECT_EQ(sizeReadout(127, 64, 0.0), "127×64 px");
    EXPECT_EQ(resolutionReadout(11811, 11811), "300 dpi = 0.0847 mm");
    EXPECT_EQ(resolutionReadout(2835, 1417), "72×36 dpi = 0.353×0.706 mm");

    CheckFigures check;
    check.minimumMillimetres = 0.15;
    check.side = 6;
    EXPECT_EQ(checkReadout(check), "最小 0.15 mm: OK");
    check.thinPixels = 1234;
    check.thinnestLineMillimetres = 0.0508;
    EXPECT_EQ(checkReadout(check), "最小 0.15 mm: 線 0.0508 mm 細すぎ 1,234 px、隙間 OK");
    check.narrowPixels = 56;
    check.narrowestGapMillimetres = 0.0254;
    EXPECT_EQ(checkReadout(check),
              "最小 0.15 mm: 線 0.0508 mm 細すぎ 1,234 px、隙間 0.0254 mm 狭すぎ 56 px");
    check.thinPixels = 0;
    EXPECT_EQ(checkReadout(check), "最小 0.15 mm: 線 OK、隙間 0.0254 mm 狭すぎ 56 px");

    EXPECT_EQ(joinReadout({"a", "", "b"}), "a  b");
}

TEST(PictureTexts, WritesTheZoom) {
    EXPECT_EQ(zoomReadout(1), "100%");
    EXPECT_EQ(zoomReadout(2), "50%");
    EXPECT_EQ(zoomReadout(8), "12.5%");
    EXPECT_EQ(zoomReadout(32), "3.12%");  // 3.125 to the even digit
    EXPECT_EQ(zoomReadout(128), "0.781%");
}

TEST(PictureTexts, RefusesAPixelOfAMillimetreOrMore) {
    EXPECT_EQ(
        resolutionTooCoarse(394),
        "解像度 10 dpi のピクセルの大きさ 2.54 mm は 1 mm 以上のため、ピッチに設定できません！");
}

// The report in one language; the catalogue is put back to Japanese afterwards.
std::string inLanguage(Language language, const PictureFigures& figures) {
    setLanguage(language);
    std::string text = pictureReport(figures);
    setLanguage(Language::japanese);
    return text;
}
std::string english(const PictureFigures& figures) {
    return inLanguage(Language::english, figures);
}
std::string japanese(const PictureFigures& figures) {
    return inLanguage(Language::japanese, figures);
}

PictureFigures logo() {
    PictureFigures f;
    f.fileName = "logo.bmp";
    f.width = 127;
    f.height = 64;
    f.pitchText = "0.254";
    f.pitch = 0.254;
    f.xPixelsPerMetre = 11811;
    f.yPixelsPerMetre = 11811;
    CheckFigures check;
    check.minimumMillimetres = 0.15;
    check.side = 1;
    f.check = check;
    return f;
}

TEST(PictureTexts, ReportsAPictureInEnglish) {
    EXPECT_EQ(english(logo()),
              "logo.bmp: 127 x 64 pixels\n"
              "size at 0.254 mm per pixel: 32.3 x 16.3 mm\n"
              "resolution: 300 dpi = 0.0847 mm per pixel\n"
              "minimum 0.15 mm (1 pixel): OK\n");

    PictureFigures f = logo();
    f.xPixelsPerMetre = 2835;
    f.yPixelsPerMetre = 1417;
    f.check->side = 6;
    f.check->thinPixels = 1234;
    f.check->thinnestLineMillimetres = 0.0508;
    EXPECT_EQ(english(f),
              "logo.bmp: 127 x 64 pixels\n"
              "size at 0.254 mm per pixel: 32.3 x 16.3 mm\n"
              "resolution: 72 x 36 dpi = 0.353 x 0.706 mm per pixel\n"
              "minimum 0.15 mm (6 pixels): thinnest line 0.0508 mm, 1234 pixels too thin; "
              "gaps OK\n");

    f.xPixelsPerMetre = 0;
    f.yPixelsPerMetre = 0;
    f.check.reset();
    EXPECT_EQ(english(f),
              "logo.bmp: 127 x 64 pixels\n"
              "size at 0.254 mm per pixel: 32.3 x 16.3 mm\n"
              "resolution: none\n"
              "minimum: not checked, the picture is not a one-bit uncompressed BMP\n");
}

TEST(PictureTexts, ReportsAPictureInJapanese) {
    PictureFigures f = logo();
    EXPECT_EQ(japanese(f),
              "logo.bmp: 127 × 64 ピクセル\n"
              "1 ピクセル 0.254 mm での大きさ: 32.3 × 16.3 mm\n"
              "解像度: 300 dpi = 1 ピクセル 0.0847 mm\n"
              "最小幅 0.15 mm (1 ピクセル): OK\n");
    f.check->side = 6;
    f.check->narrowPixels = 56;
    f.check->narrowestGapMillimetres = 0.0254;
    f.xPixelsPerMetre = 0;
    f.yPixelsPerMetre = 0;
    EXPECT_EQ(japanese(f),
              "logo.bmp: 127 × 64 ピクセル\n"
              "1 ピクセル 0.254 mm での大きさ: 32.3 × 16.3 mm\n"
              "解像度: なし\n"
              "最小幅 0.15 mm (6 ピクセル): 線 OK、隙間 0.0254 mm (狭すぎ 56 ピクセル)\n");
}

}  // namespace
}  // namespace plotwick::messages
