#pragma once

// The picture display: the picture at its natural size from the top-left corner, clipped,
// never scaled, no scroll bars; the window's background shows around a smaller picture.
// Only the exposed part is painted, straight from the picture's pixels, so a 20000 x 20000
// one-bit picture paints as fast as a small one.
//
// Beyond that the user may zoom out, in steps of two, until the whole picture fits
// (Ctrl+minus, Ctrl+wheel), back in (Ctrl+plus) past natural size up to 16 screen pixels a
// picture pixel, drawn as sharp squares, to natural size (Ctrl+0), and to the largest zoom
// at which the whole picture fits (Ctrl+9). Zoomed out, a
// screen pixel of a one-bit picture is dark when any picture pixel under it is, so that thin
// lines never vanish; each zoom's smaller picture is made once and kept until the picture
// changes. A picture larger than the display moves under the mouse when dragged, and with
// the wheel (Shift+wheel across).

#include <QAction>
#include <QPoint>
#include <QWidget>
#include <map>

#include "platform/core/mono_bitmap.h"
#include "platform/qt/picture.h"

namespace plotwick::platform {

class TImage : public QWidget {
    Q_OBJECT

  public:
    explicit TImage(QWidget* parent = nullptr);

    // The picture shown; every change of it repaints the display and shows it at natural
    // size from its top-left corner again.
    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }

    // How many picture pixels one screen pixel stands for along each axis: 1 at natural
    // size and above, then 2, 4, 8 ...
    int ZoomFactor() const { return zoomStep_ > 0 ? 1 << zoomStep_ : 1; }
    // How many screen pixels a picture pixel takes along each axis: 1 at natural size and
    // below, then 2, 4, 8 and at most 16.
    int Magnification() const { return zoomStep_ < 0 ? 1 << -zoomStep_ : 1; }
    // The smallest zoom at which the whole picture fits the display now: 1 when it fits at
    // natural size.
    int WholePictureFactor() const { return 1 << wholePictureStep(); }
    // Halve the scale, unless the whole picture fits already; double it, up to 16 times
    // natural size; back to natural size; the largest scale at which the whole picture fits
    // (at most 16 times). The picture point at `anchor` (display coordinates) stays where it
    // is, as far as the picture's edges allow.
    void ZoomOut(QPoint anchor = {});
    void ZoomIn(QPoint anchor = {});
    void ShowNaturalSize(QPoint anchor = {});
    void FitToWindow();

    // Shows the picture as it will be written: mirrored left to right, and as its negative
    // (white pixels dark, every other pixel white). Both off at first; a new picture keeps
    // them.
    void setShownAs(bool mirrored, bool negative);
    bool ShownMirrored() const { return mirrored_; }
    bool ShownNegative() const { return negative_; }

    // Whether the display shows where it stands on a picture larger than itself: a thin bar
    // along its bottom and right edges whose dark part is the share shown. Off until asked.
    bool ShowsViewPlace() const { return showsViewPlace_; }
    void setShowsViewPlace(bool shown);
    // The dark parts of those bars, in display coordinates; empty when the picture fits that
    // way or the bars are off.
    QRect AcrossPlace() const;
    QRect DownPlace() const;

    // The point of the picture at the current zoom (a screen pixel of it is one unit) shown
    // at the display's top-left corner; (0, 0) until the user moves the picture.
    QPoint ScrollPosition() const { return scroll_; }
    // Moves the picture so that `position` is at the top-left corner, kept within the
    // picture: never past its right or bottom edge, never before (0, 0).
    void ScrollTo(QPoint position);

    // The commands with their keys, active wherever the focus is in the display's window:
    // Ctrl+plus (and Ctrl+=), Ctrl+minus, Ctrl+0 and Ctrl+9.
    QAction* ZoomInAction() const { return zoomInAction_; }
    QAction* ZoomOutAction() const { return zoomOutAction_; }
    QAction* NaturalSizeAction() const { return naturalSizeAction_; }
    QAction* FitAction() const { return fitAction_; }

  signals:
    void zoomChanged(int factor);
    // After every change of the picture.
    void pictureChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The picture's own size, 0 x 0 when nothing is shown.
    QSize naturalSize() const;
    // Its size at the current zoom.
    QSize shownSize() const;
    int wholePictureStep() const;
    // The zoom step at which the whole picture fits at the largest scale, -4 at most.
    int fitStep() const;
    void zoomTo(int step, QPoint anchor);
    void pictureReplaced();
    // The picture's pixels changed, its size not: drawn again at the same zoom and place.
    void pixelsReplaced();
    void showScrollCursor();
    // The bars of ShowsViewPlace(), over what is painted.
    void paintViewPlace();
    // The picture at the current zoom, made on first use.
    const MonoBitmap& reducedMono(const MonoBitmap& mono);
    const QImage& reducedImage(const QImage& image);

    TPicture picture_;
    int zoomStep_ = 0;
    QPoint scroll_;
    int wheelZoom_ = 0;  // wheel turns towards the next zoom step, in eighths of a degree
    bool dragging_ = false;
    QPoint dragFrom_;
    std::map<int, MonoBitmap> reducedMonos_;
    std::map<int, QImage> reducedImages_;
    QAction* zoomInAction_;
    QAction* zoomOutAction_;
    QAction* naturalSizeAction_;
    QAction* fitAction_;
    bool showsViewPlace_ = false;
    bool mirrored_ = false;
    bool negative_ = false;
};

// Paints the part of `bitmap` that falls in `area` (picture coordinates, (0, 0) the top-left
// pixel) at the same place. One-bit pixels are copied as packed bytes for the rows and
// columns of `area` only; any other bitmap is drawn from its decoded image.
void paintBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& area,
                 bool negative = false);

// The same for a one-bit picture held alone; `negative` paints its white pixels black and
// every other pixel white.
void paintMono(QPainter& painter, const MonoBitmap& mono, const QRect& area, bool negative = false);

}  // namespace plotwick::platform
