#pragma once

// The texts that tell the user about a picture: its size, its resolution, the board house's
// minimum, the zoom of the display, and the commands and messages around them. The window
// speaks Japanese; the converter's report speaks Japanese in a Japanese locale and English
// otherwise. Every such text is here, in one place, so that they join the message catalogue
// in one move. Numbers never depend on the locale: the decimal separator is the full stop.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace plotwick::picture_texts {

enum class Language { Japanese, English };

// Japanese when the locale the environment names is Japanese ("ja", "ja_JP.UTF-8" ...): the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides. English otherwise.
Language languageOfEnvironment();

// A length in millimetres to three significant digits and at least one decimal: "32.3",
// "5080.0", "3.05", "0.254", "0.0847".
std::string millimetres(double value);

// A width as the user gave it, in the fewest digits that read back as the same number:
// "0.15", "0.127", "1".
std::string shortestNumber(double value);

// A resolution in dots per inch: a whole number from 10 dpi up ("300"), two decimals below.
std::string dotsPerInch(double dpi);

// What the board house's minimum found, in figures.
struct CheckFigures {
    double minimumMillimetres = 0.15;
    std::int32_t side = 1;  // pixels
    std::uint64_t thinPixels = 0;
    std::uint64_t narrowPixels = 0;
    double thinnestLineMillimetres = 0;  // meaningful when thinPixels != 0
    double narrowestGapMillimetres = 0;  // meaningful when narrowPixels != 0
};

// The window's readout line, in parts.
// "127×64 px = 32.3×16.3 mm"; without a pitch (one that is not a positive number) "127×64 px".
std::string sizeReadout(std::int32_t width, std::int32_t height, std::optional<double> pitch);
// "300 dpi = 0.0847 mm"; when X and Y differ "300×600 dpi = 0.0847×0.0423 mm". Requires both
// resolutions > 0.
std::string resolutionReadout(std::uint32_t xPixelsPerMetre, std::uint32_t yPixelsPerMetre);
// "最小 0.15 mm: OK", or what is too thin or too narrow:
// "最小 0.15 mm: 線 0.0508 mm 細すぎ 1234 px、隙間 OK".
std::string checkReadout(const CheckFigures& check);
// The parts joined by two spaces, the empty ones left out.
std::string joinReadout(std::initializer_list<std::string_view> parts);
// The zoom of the display for one screen pixel standing for `factor` picture pixels:
// "100%", "50%", "12.5%", "3.12%" (three digits, a tie to the even one).
std::string zoomReadout(int factor);

// The window's commands and their messages.
inline constexpr std::string_view kZoomIn = "拡大";
inline constexpr std::string_view kZoomOut = "縮小";
inline constexpr std::string_view kNaturalSize = "等倍表示";
inline constexpr std::string_view kPitchFromResolution = "ピッチを画像の解像度にする";
inline constexpr std::string_view kSetMinimumWidth = "最小幅の設定...";
inline constexpr std::string_view kReadoutCommands = "表示倍率、ピッチと最小幅";
inline constexpr std::string_view kMinimumWidthTitle = "基板の最小幅";
inline constexpr std::string_view kMinimumWidthLabel = "線と隙間の最小幅 (mm):";
inline constexpr std::string_view kCancel = "キャンセル";
inline constexpr std::string_view kNoResolution = "この画像には解像度がありません！";
// "解像度 72 dpi のピクセルの大きさ 0.353 mm … " for a resolution whose pixel is 1 mm or more,
// which the pitch field cannot hold.
std::string pitchTooCoarseMessage(std::uint32_t pixelsPerMetre);

// The converter's report of a picture, without converting it.
struct PictureFigures {
    std::string fileName;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string pitchText;              // "0." and the pitch digits, as the pitch is written
    double pitch = 0;                   // millimetres, > 0
    std::uint32_t xPixelsPerMetre = 0;  // 0: none stated
    std::uint32_t yPixelsPerMetre = 0;
    // Absent when the picture is not an uncompressed one-bit BMP.
    std::optional<CheckFigures> check;
};

// Four lines: the size in pixels, the size at the pitch, the resolution, the minimum.
std::string pictureReport(Language language, const PictureFigures& figures);

}  // namespace plotwick::picture_texts
