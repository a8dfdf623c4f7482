#include "platform/core/picture_texts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/bmp_format.h"

namespace plotwick::picture_texts {

namespace {

std::string fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

std::string whole(std::uint64_t value) {
    return std::to_string(value);
}

bool isJapaneseLocale(std::string_view name) {
    return name.substr(0, 2) == "ja";
}

// "127×64" in the window, "127 x 64" in the English report.
std::string pair(std::string_view a, std::string_view b, std::string_view times) {
    std::string text(a);
    text += times;
    text += b;
    return text;
}

struct ResolutionParts {
    std::string dpi;    // "300" or "300×600"
    std::string pitch;  // "0.0847" or "0.0847×0.0423"
};

ResolutionParts resolutionParts(std::uint32_t x, std::uint32_t y, std::string_view times) {
    const std::string xDpi = dotsPerInch(platform::dotsPerInch(x));
    const std::string xPitch = millimetres(platform::pixelPitchMillimetres(x));
    if (x == y)
        return {xDpi, xPitch};
    return {pair(xDpi, dotsPerInch(platform::dotsPerInch(y)), times),
            pair(xPitch, millimetres(platform::pixelPitchMillimetres(y)), times)};
}

constexpr std::string_view kJapaneseTimes = "×";
constexpr std::string_view kEnglishTimes = " x ";

}  // namespace

Language languageOfEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return isJapaneseLocale(value) ? Language::Japanese : Language::English;
    }
    return Language::English;
}

std::string millimetres(double value) {
    if (!(value > 0) || !std::isfinite(value))
        return fixed(std::isfinite(value) ? value : 0, 1);
    const int magnitude = int(std::floor(std::log10(value)));
    return fixed(value, std::max(1, 2 - magnitude));
}

std::string shortestNumber(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string dotsPerInch(double dpi) {
    return dpi >= 9.995 ? fixed(std::round(dpi), 0) : fixed(dpi, 2);
}

std::string sizeReadout(std::int32_t width, std::int32_t height, std::optional<double> pitch) {
    std::string text =
        pair(whole(std::uint64_t(width)), whole(std::uint64_t(height)), kJapaneseTimes) + " px";
    if (pitch && *pitch > 0 && std::isfinite(*pitch))
        text += " = " +
                pair(millimetres(width * *pitch), millimetres(height * *pitch), kJapaneseTimes) +
                " mm";
    return text;
}

std::string resolutionReadout(std::uint32_t xPixelsPerMetre, std::uint32_t yPixelsPerMetre) {
    const ResolutionParts parts = resolutionParts(xPixelsPerMetre, yPixelsPerMetre, kJapaneseTimes);
    return parts.dpi + " dpi = " + parts.pitch + " mm";
}

std::string checkReadout(const CheckFigures& check) {
    std::string text = "最小 " + shortestNumber(check.minimumMillimetres) + " mm: ";
    if (check.thinPixels == 0 && check.narrowPixels == 0)
        return text + "OK";
    text += "線 ";
    text += check.thinPixels == 0 ? std::string("OK")
                                  : millimetres(check.thinnestLineMillimetres) + " mm 細すぎ " +
                                        whole(check.thinPixels) + " px";
    text += "、隙間 ";
    text += check.narrowPixels == 0 ? std::string("OK")
                                    : millimetres(check.narrowestGapMillimetres) + " mm 狭すぎ " +
                                          whole(check.narrowPixels) + " px";
    return text;
}

std::string joinReadout(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        if (part.empty())
            continue;
        if (!text.empty())
            text += "  ";
        text += part;
    }
    return text;
}

std::string zoomReadout(int factor) {
    if (factor <= 1)
        return "100%";
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), 100.0 / factor,
                                      std::chars_format::general, 3);
    return std::string(buffer.data(), result.ptr) + "%";
}

std::string pitchTooCoarseMessage(std::uint32_t pixelsPerMetre) {
    return "解像度 " + dotsPerInch(platform::dotsPerInch(pixelsPerMetre)) +
           " dpi のピクセルの大きさ " +
           millimetres(platform::pixelPitchMillimetres(pixelsPerMetre)) +
           " mm は 1 mm 以上のため、ピッチに設定できません！";
}

std::string pictureReport(Language language, const PictureFigures& f) {
    const bool japanese = language == Language::Japanese;
    const std::string_view times = japanese ? std::string_view(" × ") : kEnglishTimes;
    const std::string pixels =
        pair(whole(std::uint64_t(f.width)), whole(std::uint64_t(f.height)), times);
    const std::string size =
        pair(millimetres(f.width * f.pitch), millimetres(f.height * f.pitch), times);
    std::string text;
    if (japanese) {
        text += f.fileName + ": " + pixels + " ピクセル\n";
        text += "1 ピクセル " + f.pitchText + " mm での大きさ: " + size + " mm\n";
    } else {
        text += f.fileName + ": " + pixels + " pixels\n";
        text += "size at " + f.pitchText + " mm per pixel: " + size + " mm\n";
    }

    if (f.xPixelsPerMetre != 0 && f.yPixelsPerMetre != 0) {
        const ResolutionParts parts = resolutionParts(f.xPixelsPerMetre, f.yPixelsPerMetre, times);
        text += japanese ? "解像度: " + parts.dpi + " dpi = 1 ピクセル " + parts.pitch + " mm\n"
                         : "resolution: " + parts.dpi + " dpi = " + parts.pitch + " mm per pixel\n";
    } else {
        text += japanese ? "解像度: なし\n" : "resolution: none\n";
    }

    if (!f.check) {
        text += japanese ? "最小幅: 1 ビット非圧縮の BMP ではないため検査できません\n"
                         : "minimum: not checked, the picture is not a one-bit uncompressed BMP\n";
        return text;
    }
    const CheckFigures& c = *f.check;
    const std::string side = whole(std::uint64_t(c.side));
    if (japanese) {
        text += "最小幅 " + shortestNumber(c.minimumMillimetres) + " mm (" + side + " ピクセル): ";
        if (c.thinPixels == 0 && c.narrowPixels == 0)
            return text + "OK\n";
        text += "線 ";
        text += c.thinPixels == 0 ? std::string("OK")
                                  : millimetres(c.thinnestLineMillimetres) + " mm (細すぎ " +
                                        whole(c.thinPixels) + " ピクセル)";
        text += "、隙間 ";
        text += c.narrowPixels == 0 ? std::string("OK")
                                    : millimetres(c.narrowestGapMillimetres) + " mm (狭すぎ " +
                                          whole(c.narrowPixels) + " ピクセル)";
        return text + "\n";
    }
    text += "minimum " + shortestNumber(c.minimumMillimetres) + " mm (" + side +
            (c.side == 1 ? " pixel" : " pixels") + "): ";
    if (c.thinPixels == 0 && c.narrowPixels == 0)
        return text + "OK\n";
    text += c.thinPixels == 0 ? std::string("lines OK")
                              : "thinnest line " + millimetres(c.thinnestLineMillimetres) +
                                    " mm, " + whole(c.thinPixels) + " pixels too thin";
    text += "; ";
    text += c.narrowPixels == 0 ? std::string("gaps OK")
                                : "narrowest gap " + millimetres(c.narrowestGapMillimetres) +
                                      " mm, " + whole(c.narrowPixels) + " pixels too narrow";
    return text + "\n";
}

}  // namespace plotwick::picture_texts
