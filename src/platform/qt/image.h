#pragma once

// The picture display: the picture at its natural size from the top-left corner, clipped,
// never scaled, no scroll bars; the window's background shows around a smaller picture.
// Only the exposed part is painted, straight from the picture's pixels, so a 20000 x 20000
// one-bit picture paints as fast as a small one.

#include <QWidget>

#include "platform/qt/picture.h"

namespace plotwick::platform {

class TImage : public QWidget {
    Q_OBJECT

  public:
    explicit TImage(QWidget* parent = nullptr);

    // The picture shown; every change of it repaints the display.
    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TPicture picture_;
};

// Paints the part of `bitmap` that falls in `area` (picture coordinates, (0, 0) the top-left
// pixel) at the same place. One-bit pixels are copied as packed bytes for the rows and
// columns of `area` only; any other bitmap is drawn from its decoded image.
void paintBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& area);

}  // namespace plotwick::platform
