#include "platform/qt/image.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace plotwick::platform {

namespace {

QRgb rgbOf(Colour colour) {
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void paintMono(QPainter& painter, const MonoBitmap& mono, const QRect& area) {
    // Whole bytes around the area, so each row is one memcpy, and never past the picture's
    // width: the padding bits are not pixels. Only the area itself is drawn from the band.
    const int firstByte = area.left() / 8;
    const int lastByte = area.right() / 8;
    const int left = firstByte * 8;
    const int width = std::min((lastByte - firstByte + 1) * 8, int(mono.width()) - left);
    QImage band(width, area.height(), QImage::Format_Mono);
    band.setColorCount(2);
    band.setColor(0, rgbOf(mono.palette()[0]));
    band.setColor(1, rgbOf(mono.palette()[1]));
    const std::size_t bytes = std::size_t(lastByte - firstByte + 1);
    for (int row = 0; row < area.height(); ++row) {
        const auto source = mono.rowUnchecked(area.top() + row);
        std::memcpy(band.scanLine(row), source.data() + firstByte, bytes);
    }
    painter.drawImage(area, band, QRect(area.left() - left, 0, area.width(), area.height()));
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // The picture never asks for room: the window decides the display's size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    picture_.setOnChange([this] { update(); });
}

void TImage::paintEvent(QPaintEvent* event) {
    TPicture& picture = picture_;
    // An icon or a metafile is held only until the command asks for the bitmap, which
    // discards it; it is never painted.
    if (picture.kind() != TPicture::Kind::Bitmap)
        return;
    const TBitmap& bitmap = picture.Bitmap();
    const QRect area = event->rect() & QRect(0, 0, bitmap.Width(), bitmap.Height());
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    paintBitmap(painter, bitmap, area);
}

void paintBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& area) {
    if (const MonoBitmap* mono = bitmap.mono()) {
        paintMono(painter, *mono, area);
        return;
    }
    if (!bitmap.image().isNull())
        painter.drawImage(area.topLeft(), bitmap.image(), area);
}

}  // namespace plotwick::platform
