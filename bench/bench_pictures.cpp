#include "bench_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace plotwick::bench {

namespace {

constexpr platform::Colour kBlack = 0x000000;

// A picture being drawn: index 1 (white) everywhere, dark pixels cleared to index 0, as the
// BMP files of drawing programs usually hold them. Rows are stored bottom-up, as in most BMP
// files, so that the scan from the bottom row reads memory forwards.
class Canvas {
  public:
    explicit Canvas(std::int32_t size)
        : size_(size), stride_((std::size_t(size) + 31) / 32 * 4), bytes_(stride_ * size, 0xFF) {}

    // Darkens pixels x0..x1 (inclusive) of row y, clipped to the picture.
    void span(std::int32_t y, std::int32_t x0, std::int32_t x1) {
        if (y < 0 || y >= size_)
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, size_ - 1);
        std::uint8_t* row = bytes_.data() + std::size_t(size_ - 1 - y) * stride_;
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (x % 8 == 0 && x + 7 <= x1) {
                const std::int32_t whole = (x1 + 1 - x) / 8;
                std::memset(row + x / 8, 0, std::size_t(whole));
                x += whole * 8 - 1;
                continue;
            }
            row[x / 8] &= std::uint8_t(~(0x80u >> (x % 8)));
        }
    }

    void rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        for (std::int32_t row = y; row < y + h; ++row)
            span(row, x, x + w - 1);
    }

    void disc(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
        for (std::int32_t dy = -radius; dy <= radius; ++dy) {
            const auto half = std::int32_t(std::sqrt(double(radius) * radius - double(dy) * dy));
            span(cy + dy, cx - half, cx + half);
        }
    }

    // A trace of the given width at 45 degrees, going down and to the right.
    void diagonal(std::int32_t x, std::int32_t y, std::int32_t length, std::int32_t width) {
        for (std::int32_t i = 0; i < length; ++i)
            span(y + i, x + i, x + i + width - 1);
    }

    platform::MonoBitmap finish() {
        return platform::MonoBitmap(size_, size_, {kBlack, platform::kWhite}, std::move(bytes_), 0,
                                    stride_, false);
    }

    std::int32_t size() const { return size_; }

  private:
    std::int32_t size_;
    std::size_t stride_;
    std::vector<std::uint8_t> bytes_;
};

// A 5 x 7 dot font for the lettering: enough letters for a title block.
const std::array<std::array<const char*, 7>, 6> kGlyphs = {{
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"},  // W
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."},  // C
}};

void letter(Canvas& canvas, const std::array<const char*, 7>& glyph, std::int32_t x, std::int32_t y,
            std::int32_t dot) {
    for (std::int32_t row = 0; row < 7; ++row) {
        for (std::int32_t col = 0; col < 5; ++col) {
            if (glyph[std::size_t(row)][col] == '#')
                canvas.rectangle(x + col * dot, y + row * dot, dot, dot);
        }
    }
}

}  // namespace

platform::MonoBitmap realisticDrawing(std::int32_t size) {
    Canvas canvas(size);
    const std::int32_t cell = size / 16;
    // A frame, a title block of lettering along the top, then a grid of cells with pads,
    // traces and filled areas, each cell a little different.
    canvas.rectangle(0, 0, size, 40);
    canvas.rectangle(0, size - 40, size, 40);
    canvas.rectangle(0, 0, 40, size);
    canvas.rectangle(size - 40, 0, 40, size);
    for (std::int32_t line = 0; line < 4; ++line) {
        for (std::int32_t i = 0; i < 60; ++i)
            letter(canvas, kGlyphs[std::size_t((i * 7 + line) % 6)], 100 + i * 42, 100 + line * 70,
                   6);
    }
    for (std::int32_t cy = 1; cy < 16; ++cy) {
        for (std::int32_t cx = 0; cx < 16; ++cx) {
            const std::int32_t x = cx * cell + cell / 8;
            const std::int32_t y = cy * cell + cell / 8;
            const std::int32_t kind = (cx * 5 + cy * 3) % 4;
            for (std::int32_t p = 0; p < 6; ++p)
                canvas.disc(x + p * cell / 7, y, 25 + kind * 5);
            canvas.rectangle(x, y + cell / 6, cell * 3 / 4, 12 + kind * 4);
            canvas.rectangle(x + cell / 3, y, 10, cell * 3 / 4);
            canvas.diagonal(x, y + cell / 4, cell / 2, 14);
            if (kind == 0)
                canvas.rectangle(x + cell / 2, y + cell / 2, cell / 4, cell / 4);
            for (std::int32_t t = 0; t < 8; ++t)
                letter(canvas, kGlyphs[std::size_t((t + kind) % 6)], x + t * 28, y + cell * 5 / 8,
                       4);
        }
    }
    return canvas.finish();
}

platform::MonoBitmap alternatingPixels(std::int32_t size) {
    return alternatingPixels(size, size);
}

platform::MonoBitmap alternatingPixels(std::int32_t width, std::int32_t height) {
    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes(stride * std::size_t(height));
    for (std::int32_t y = 0; y < height; ++y)
        std::memset(bytes.data() + std::size_t(y) * stride, y % 2 ? 0xAA : 0x55, stride);
    return platform::MonoBitmap(width, height, {kBlack, platform::kWhite}, std::move(bytes), 0,
                                stride, true);
}

platform::MonoBitmap randomPixels(std::int32_t size, std::uint64_t seed) {
    const std::size_t stride = (std::size_t(size) + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes(stride * std::size_t(size));
    std::uint64_t state = seed * 0x9E37'79B9'7F4A'7C15u + 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // xorshift64*: plenty for a picture, and the same on every machine.
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        bytes[i] = std::uint8_t((state * 0x2545'F491'4F6C'DD1Du) >> 56);
    }
    return platform::MonoBitmap(size, size, {kBlack, platform::kWhite}, std::move(bytes), 0, stride,
                                true);
}

platform::MonoBitmap orderedDither(std::int32_t size) {
    constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    Canvas canvas(size);
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x)
            if (std::int64_t(x) * 65 / size > kBayer[y % 8][x % 8])
                canvas.span(y, x, x);
    return canvas.finish();
}

platform::MonoBitmap comb(std::int32_t size) {
    Canvas canvas(size);
    canvas.rectangle(0, 0, 8, size);
    for (std::int32_t start = 0; start < size; start += 4)
        for (std::int32_t i = 0; 8 + i < size && start + i < size; ++i)
            canvas.span(start + i, 8 + i, 9 + i);
    return canvas.finish();
}

namespace {

// The strokes of a few capitals in a box 1 wide and 1 high (y upwards), each a polyline;
// curves are drawn as many short steps.
std::vector<std::vector<std::array<double, 2>>> strokesOf(char letter) {
    constexpr double kPi = 3.14159265358979323846;
    const auto arc = [&](double cx, double cy, double rx, double ry, double from, double to) {
        std::vector<std::array<double, 2>> points;
        for (int i = 0; i <= 24; ++i) {
            const double a = (from + (to - from) * i / 24.0) * kPi / 180.0;
            points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        return points;
    };
    switch (letter) {
        case 'P': {
            auto bowl = arc(0.45, 0.75, 0.35, 0.25, 90, -90);
            bowl.insert(bowl.begin(), {0.0, 1.0});
            bowl.push_back({0.0, 0.5});
            return {{{0.0, 0.0}, {0.0, 1.0}}, bowl};
        }
        case 'L':
            return {{{0.0, 1.0}, {0.0, 0.0}, {0.8, 0.0}}};
        case 'O':
            return {arc(0.45, 0.5, 0.45, 0.5, 0, 360)};
        case 'T':
            return {{{0.0, 1.0}, {0.9, 1.0}}, {{0.45, 1.0}, {0.45, 0.0}}};
        case 'I':
            return {{{0.2, 0.0}, {0.2, 1.0}}};
        case 'K':
            return {{{0.0, 0.0}, {0.0, 1.0}}, {{0.8, 1.0}, {0.0, 0.4}}, {{0.25, 0.6}, {0.85, 0.0}}};
        case 'W':
            return {{{0.0, 1.0}, {0.22, 0.0}, {0.45, 0.7}, {0.68, 0.0}, {0.9, 1.0}}};
        case 'S': {
            auto top = arc(0.45, 0.75, 0.4, 0.25, 20, 270);
            auto bottom = arc(0.45, 0.25, 0.4, 0.25, 90, -160);
            top.insert(top.end(), bottom.begin(), bottom.end());
            return {top};
        }
        default:  // 'C'
            return {arc(0.5, 0.5, 0.5, 0.5, 45, 315)};
    }
}

}  // namespace

platform::MonoBitmap boldText(std::int32_t letterHeight, std::int32_t letters) {
    const double pen = letterHeight / 6.0;  // the pen's width: bold
    const std::int32_t margin = letterHeight / 4;
    const std::int32_t advance = letterHeight * 9 / 10 + std::int32_t(pen);
    const std::int32_t width = letters * advance + 2 * margin;
    const std::int32_t height = letterHeight + 2 * margin;
    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes(stride * std::size_t(height), 0xFF);
    const std::string text = "PLOTWICKS";
    // The strokes' centre lines lie inside the letter's box less half the pen on each side.
    const double inner = letterHeight - pen;
    for (std::int32_t i = 0; i < letters; ++i) {
        const double left = margin + i * advance + pen / 2;
        const double bottom = margin + pen / 2;
        for (const auto& line : strokesOf(text[std::size_t(i) % text.size()])) {
            for (std::size_t k = 0; k + 1 < line.size(); ++k) {
                const double ax = left + line[k][0] * inner, ay = bottom + line[k][1] * inner;
                const double bx = left + line[k + 1][0] * inner,
                             by = bottom + line[k + 1][1] * inner;
                // Every pixel whose centre lies within half the pen of the segment.
                const auto x0 = std::int32_t(std::min(ax, bx) - pen),
                           x1 = std::int32_t(std::max(ax, bx) + pen);
                const auto y0 = std::int32_t(std::min(ay, by) - pen),
                           y1 = std::int32_t(std::max(ay, by) + pen);
                for (std::int32_t y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y) {
                    for (std::int32_t x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) {
                        const double px = x + 0.5, py = y + 0.5;
                        const double dx = bx - ax, dy = by - ay;
                        const double length2 = dx * dx + dy * dy;
                        double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
                        t = std::clamp(t, 0.0, 1.0);
                        const double ex = ax + t * dx - px, ey = ay + t * dy - py;
                        if (ex * ex + ey * ey > pen * pen / 4)
                            continue;
                        const std::int32_t row = height - 1 - y;  // stored top row first
                        bytes[std::size_t(row) * stride + std::size_t(x) / 8] &=
                            std::uint8_t(~(0x80u >> (x % 8)));
                    }
                }
            }
        }
    }
    return platform::MonoBitmap(width, height, {kBlack, platform::kWhite}, std::move(bytes), 0,
                                stride, false);
}

platform::MonoBitmap uniformPicture(std::int32_t size, bool dark, bool bottomUp) {
    const std::size_t stride = (std::size_t(size) + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes(stride * std::size_t(size), dark ? 0x00 : 0xFF);
    return platform::MonoBitmap(size, size, {kBlack, platform::kWhite}, std::move(bytes), 0, stride,
                                bottomUp);
}

bool writeBmpFile(const std::filesystem::path& path, const platform::MonoBitmap& picture,
                  bool topDown) {
    const std::uint32_t stride = (std::uint32_t(picture.width()) + 31) / 32 * 4;
    const std::uint32_t pixelBytes = stride * std::uint32_t(picture.height());
    const std::uint32_t offset = 14 + 40 + 8;
    std::vector<std::uint8_t> head;
    const auto u16 = [&](std::uint32_t v) {
        head.push_back(std::uint8_t(v));
        head.push_back(std::uint8_t(v >> 8));
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    head.push_back('B');
    head.push_back('M');
    u32(offset + pixelBytes);
    u32(0);
    u32(offset);
    u32(40);
    u32(std::uint32_t(picture.width()));
    u32(std::uint32_t(topDown ? -picture.height() : picture.height()));
    u16(1);
    u16(1);
    u32(0);
    u32(pixelBytes);
    u32(2835);
    u32(2835);
    u32(2);
    u32(2);
    for (const platform::Colour colour : picture.palette())
        u32(((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16));  // BGR0 order

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    std::vector<char> row(stride, 0);
    for (std::int32_t i = 0; i < picture.height(); ++i) {
        const std::int32_t y = topDown ? i : picture.height() - 1 - i;
        const auto bytes = picture.rowUnchecked(y);
        std::memcpy(row.data(), bytes.data(), std::min<std::size_t>(stride, bytes.size()));
        out.write(row.data(), std::streamsize(stride));
    }
    return bool(out.flush());
}

}  // namespace plotwick::bench
