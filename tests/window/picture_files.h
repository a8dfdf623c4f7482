#pragma once

// Small picture files of the kinds the window opens besides BMP: an icon, an enhanced
// metafile and a Windows metafile, each as short as its reader accepts.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstdint>

namespace plotwick::testing {

inline void put16(QByteArray& b, int at, std::uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

inline void put32(QByteArray& b, int at, std::uint32_t v) {
    put16(b, at, std::uint16_t(v & 0xFFFF));
    put16(b, at + 2, std::uint16_t(v >> 16));
}

// A 16 x 16 red icon, written by Qt's own icon writer.
inline QByteArray iconFile() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    return writer.write(image) ? bytes : QByteArray();
}

// The header record of a 100 x 50 enhanced metafile, then its end record.
inline QByteArray enhancedMetafileFile() {
    QByteArray b(88 + 20, '\0');
    put32(b, 0, 1);   // the header record
    put32(b, 4, 88);  // its size
    put32(b, 16, 99);
    put32(b, 20, 49);
    put32(b, 40, 0x464D4520);  // " EMF"
    put32(b, 44, 0x10000);
    put32(b, 48, std::uint32_t(b.size()));
    put32(b, 52, 2);
    put32(b, 88, 14);  // the end record
    put32(b, 92, 20);
    return b;
}

// A Windows metafile without a placeable header: the 9-word header, then the end record.
inline QByteArray metafileFile() {
    QByteArray b(18 + 6, '\0');
    put16(b, 0, 1);      // in memory
    put16(b, 2, 9);      // header words
    put16(b, 4, 0x300);  // version
    put32(b, 6, 12);     // size in words
    put16(b, 18, 3);     // the end record: 3 words, function 0
    return b;
}

}  // namespace plotwick::testing
