// The texts about a picture: numbers in millimetres and dots per inch, the window's readout
// line, the zoom, the converter's report in both languages, and the language the environment
// chooses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/picture_texts.h"

namespace plotwick::picture_texts {
namespace {

TEST(PictureTexts, WritesMillimetresToThreeSignificantDigits) {
    const std::vector<std::pair<double, std::string>> cases = {
        {32.258, "32.3"}, {16.256, "16.3"},      {5080.0, "5080.0"}, {3.048, "3.05"},
        {0.254, "0.254"}, {0.0846667, "0.0847"}, {0.0508, "0.0508"}, {0.0, "0.0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(millimetres(value), text) << value;
}

TEST(PictureTexts, WritesNumbersAndResolutions) {
    EXPECT_EQ(shortestNumber(0.15), "0.15");
    EXPECT_EQ(shortestNumber(1.0), "1");
    EXPECT_EQ(dotsPerInch(299.9994), "300");
    EXPECT_EQ(dotsPerInch(72.009), "72");
    EXPECT_EQ(dotsPerInch(2.54), "2.54");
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
    EXPECT_EQ(checkReadout(check), "最小 0.15 mm: 線 0.0508 mm 細すぎ 1234 px、隙間 OK");
    check.narrowPixels = 56;
    check.narrowestGapMillimetres = 0.0254;
    EXPECT_EQ(checkReadout(check),
              "最小 0.15 mm: 線 0.0508 mm 細すぎ 1234 px、隙間 0.0254 mm 狭すぎ 56 px");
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
        pitchTooCoarseMessage(394),
        "解像度 10 dpi のピクセルの大きさ 2.54 mm は 1 mm 以上のため、ピッチに設定できません！");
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
    EXPECT_EQ(pictureReport(Language::English, logo()),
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
    EXPECT_EQ(pictureReport(Language::English, f),
              "logo.bmp: 127 x 64 pixels\n"
              "size at 0.254 mm per pixel: 32.3 x 16.3 mm\n"
              "resolution: 72 x 36 dpi = 0.353 x 0.706 mm per pixel\n"
              "minimum 0.15 mm (6 pixels): thinnest line 0.0508 mm, 1234 pixels too thin; "
              "gaps OK\n");

    f.xPixelsPerMetre = 0;
    f.yPixelsPerMetre = 0;
    f.check.reset();
    EXPECT_EQ(pictureReport(Language::English, f),
              "logo.bmp: 127 x 64 pixels\n"
              "size at 0.254 mm per pixel: 32.3 x 16.3 mm\n"
              "resolution: none\n"
              "minimum: not checked, the picture is not a one-bit uncompressed BMP\n");
}

TEST(PictureTexts, ReportsAPictureInJapanese) {
    PictureFigures f = logo();
    EXPECT_EQ(pictureReport(Language::Japanese, f),
              "logo.bmp: 127 × 64 ピクセル\n"
              "1 ピクセル 0.254 mm での大きさ: 32.3 × 16.3 mm\n"
              "解像度: 300 dpi = 1 ピクセル 0.0847 mm\n"
              "最小幅 0.15 mm (1 ピクセル): OK\n");
    f.check->side = 6;
    f.check->narrowPixels = 56;
    f.check->narrowestGapMillimetres = 0.0254;
    f.xPixelsPerMetre = 0;
    f.yPixelsPerMetre = 0;
    EXPECT_EQ(pictureReport(Language::Japanese, f),
              "logo.bmp: 127 × 64 ピクセル\n"
              "1 ピクセル 0.254 mm での大きさ: 32.3 × 16.3 mm\n"
              "解像度: なし\n"
              "最小幅 0.15 mm (6 ピクセル): 線 OK、隙間 0.0254 mm (狭すぎ 56 ピクセル)\n");
}

TEST(PictureTexts, TakesTheLanguageFromTheEnvironment) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        Language language;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {nullptr, nullptr, "en_GB.UTF-8", Language::English},
        {nullptr, "ja_JP.UTF-8", "en_GB.UTF-8", Language::Japanese},
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::English},
        {"", "", "ja", Language::Japanese},  // empty ones are passed over
        {nullptr, nullptr, nullptr, Language::English},
    };
    for (const Case& c : cases) {
        auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("LC_ALL", c.all);
        set("LC_MESSAGES", c.messages);
        set("LANG", c.lang);
        EXPECT_EQ(languageOfEnvironment(), c.language)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace plotwick::picture_texts
