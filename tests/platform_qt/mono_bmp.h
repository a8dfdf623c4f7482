#pragma once

// Hand-built one-bit BMP files for the tests: bottom-up rows, a 40-byte header, a two-entry
// colour table.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <array>
#include <cstdint>
#include <functional>

namespace plotwick::testing {

// The palette as 0x00BBGGRR, the way a BMP colour table stores blue, green, red. The
// resolution in pixels per metre along X and Y; 0 states none.
inline QByteArray monoBmp(int width, int height, std::array<std::uint32_t, 2> palette,
                          const std::function<int(int x, int y)>& indexAt,
                          std::uint32_t xPixelsPerMetre = 0, std::uint32_t yPixelsPerMetre = 0) {
    const int stride = ((width + 31) / 32) * 4;
    const int pixelOffset = 14 + 40 + 8;
    QByteArray bytes(pixelOffset + stride * height, '\0');
    auto put16 = [&](int at, std::uint16_t v) { qToLittleEndian(v, bytes.data() + at); };
    auto put32 = [&](int at, std::uint32_t v) { qToLittleEndian(v, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, std::uint32_t(bytes.size()));
    put32(10, pixelOffset);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    put16(26, 1);
    put16(28, 1);
    put32(38, xPixelsPerMetre);
    put32(42, yPixelsPerMetre);
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t c = palette[std::size_t(i)];
        bytes[54 + 4 * i] = char((c >> 16) & 0xFF);  // blue
        bytes[55 + 4 * i] = char((c >> 8) & 0xFF);   // green
        bytes[56 + 4 * i] = char(c & 0xFF);          // red
    }
    for (int y = 0; y < height; ++y) {
        char* row = bytes.data() + pixelOffset + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            if (indexAt(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    }
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace plotwick::testing
