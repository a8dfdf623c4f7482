#include "platform/qt/image.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/dark_reduction.h"
#include "platform/core/messages.h"
#include "platform/qt/message_text.h"

namespace plotwick::platform {

namespace {

// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;
// How far one line of a wheel's scrolling moves the picture, in screen pixels.
constexpr int kWheelLinePixels = 20;
// Steps of two beyond which no picture can need to go: a side is below 2^30 pixels.
constexpr int kMostZoomSteps = 30;
// Steps of two above natural size: 16 screen pixels a picture pixel at most.
constexpr int kMostMagnifySteps = 4;
// The bars that show where the view stands: their thickness and their inks.
constexpr int kPlaceBar = 4;
const QColor kPlaceTrack(0, 0, 0, 40);
const QColor kPlaceShown(0, 0, 0, 150);

QRgb rgbOf(Colour colour) {
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// A side of the picture at `step`: reduced, rounded up, for a step above 0; magnified for a
// step below it.
int reducedSide(int side, int step) {
    if (step < 0)
        return int(std::min<std::int64_t>(std::int64_t(side) << -step, INT32_MAX));
    return int((std::int64_t(side) + (std::int64_t(1) << step) - 1) >> step);
}

// The scale of `step`: screen pixels a picture pixel.
double scaleOf(int step) {
    return step < 0 ? double(1 << -step) : 1.0 / double(1 << step);
}

}  // namespace

// The colour a palette entry shows in: itself, or in the negative white for a dark colour
// and black for pure white.
QRgb shownColour(Colour colour, bool negative) {
    if (!negative)
        return rgbOf(colour);
    return colour == kWhite ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

void paintMono(QPainter& painter, const MonoBitmap& mono, const QRect& area, bool negative) {
    // Whole bytes around the area, so each row is one memcpy, and never past the picture's
    // width: the padding bits are not pixels. Only the area itself is drawn from the band.
    const int firstByte = area.left() / 8;
    const int lastByte = area.right() / 8;
    const int left = firstByte * 8;
    const int width = std::min((lastByte - firstByte + 1) * 8, int(mono.width()) - left);
    QImage band(width, area.height(), QImage::Format_Mono);
    band.setColorCount(2);
    band.setColor(0, shownColour(mono.palette()[0], negative));
    band.setColor(1, shownColour(mono.palette()[1], negative));
    const std::size_t bytes = std::size_t(lastByte - firstByte + 1);
    for (int row = 0; row < area.height(); ++row) {
        const auto source = mono.rowUnchecked(area.top() + row);
        std::memcpy(band.scanLine(row), source.data() + firstByte, bytes);
    }
    painter.drawImage(area, band, QRect(area.left() - left, 0, area.width(), area.height()));
}

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // The picture never asks for room: the window decides the display's size.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    picture_.setOnChange([this] { pictureReplaced(); });
    picture_.setOnPixelsChange([this] { pixelsReplaced(); });

    auto command = [this](const std::string& caption, QList<QKeySequence> keys, auto run) {
        auto* action = new QAction(qtText(caption), this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, run);
        addAction(action);
        return action;
    };
    zoomInAction_ =
        command(messages::zoomIn(),
                {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                [this] { ZoomIn(); });
    zoomOutAction_ = command(messages::zoomOut(), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                             [this] { ZoomOut(); });
    naturalSizeAction_ = command(messages::naturalSize(), {QKeySequence(Qt::CTRL | Qt::Key_0)},
                                 [this] { ShowNaturalSize(); });
    fitAction_ = command(messages::fitToWindow(), {QKeySequence(Qt::CTRL | Qt::Key_9)},
                         [this] { FitToWindow(); });
}

QSize TImage::naturalSize() const {
    const TBitmap* bitmap = picture_.heldBitmap();
    return bitmap ? QSize(bitmap->Width(), bitmap->Height()) : QSize(0, 0);
}

QSize TImage::shownSize() const {
    const QSize natural = naturalSize();
    return {reducedSide(natural.width(), zoomStep_), reducedSide(natural.height(), zoomStep_)};
}

int TImage::wholePictureStep() const {
    const QSize natural = naturalSize();
    const int viewWidth = std::max(1, width());
    const int viewHeight = std::max(1, height());
    int step = 0;
    while (step < kMostZoomSteps && (reducedSide(natural.width(), step) > viewWidth ||
                                     reducedSide(natural.height(), step) > viewHeight))
        ++step;
    return step;
}

void TImage::ZoomOut(QPoint anchor) {
    if (zoomStep_ < wholePictureStep())
        zoomTo(zoomStep_ + 1, anchor);
}

void TImage::ZoomIn(QPoint anchor) {
    if (zoomStep_ > -kMostMagnifySteps)
        zoomTo(zoomStep_ - 1, anchor);
}

int TImage::fitStep() const {
    const int whole = wholePictureStep();
    if (whole > 0)
        return whole;
    const QSize natural = naturalSize();
    int step = 0;
    while (step > -kMostMagnifySteps && reducedSide(natural.width(), step - 1) <= width() &&
           reducedSide(natural.height(), step - 1) <= height())
        --step;
    return step;
}

void TImage::FitToWindow() {
    if (naturalSize().isEmpty())
        return;
    if (const int step = fitStep(); step != zoomStep_)
        zoomTo(step, QPoint());
}

void TImage::ShowNaturalSize(QPoint anchor) {
    if (zoomStep_ != 0)
        zoomTo(0, anchor);
}

void TImage::zoomTo(int step, QPoint anchor) {
    // The picture point under the anchor, in natural pixels, stays under it.
    const double natural = 1.0 / scaleOf(zoomStep_);
    const double x = (anchor.x() + scroll_.x()) * natural;
    const double y = (anchor.y() + scroll_.y()) * natural;
    zoomStep_ = step;
    const double scale = scaleOf(step);
    scroll_ = QPoint(int(std::floor(x * scale)), int(std::floor(y * scale))) - anchor;
    ScrollTo(scroll_);
    update();
    showScrollCursor();
    emit zoomChanged(ZoomFactor());
}

void TImage::setShownAs(bool mirrored, bool negative) {
    if (mirrored == mirrored_ && negative == negative_)
        return;
    mirrored_ = mirrored;
    negative_ = negative;
    update();
}

void TImage::setShowsViewPlace(bool shown) {
    showsViewPlace_ = shown;
    update();
}

QRect TImage::AcrossPlace() const {
    const QSize shown = shownSize();
    if (!showsViewPlace_ || shown.width() <= width())
        return {};
    const double share = double(width()) / shown.width();
    const int left = int(double(scroll_.x()) / shown.width() * width());
    return QRect(left, height() - kPlaceBar, std::max(kPlaceBar, int(share * width())), kPlaceBar);
}

QRect TImage::DownPlace() const {
    const QSize shown = shownSize();
    if (!showsViewPlace_ || shown.height() <= height())
        return {};
    const double share = double(height()) / shown.height();
    const int top = int(double(scroll_.y()) / shown.height() * height());
    return QRect(width() - kPlaceBar, top, kPlaceBar, std::max(kPlaceBar, int(share * height())));
}

void TImage::ScrollTo(QPoint position) {
    const QSize shown = shownSize();
    const QPoint clamped(std::clamp(position.x(), 0, std::max(0, shown.width() - width())),
                         std::clamp(position.y(), 0, std::max(0, shown.height() - height())));
    if (clamped == scroll_)
        return;
    scroll_ = clamped;
    update();
}

void TImage::pictureReplaced() {
    const bool wasZoomed = zoomStep_ != 0;
    zoomStep_ = 0;
    scroll_ = QPoint();
    reducedMonos_.clear();
    reducedImages_.clear();
    update();
    showScrollCursor();
    if (wasZoomed)
        emit zoomChanged(1);
    emit pictureChanged();
}

void TImage::pixelsReplaced() {
    reducedMonos_.clear();
    reducedImages_.clear();
    update();
    emit pictureChanged();
}

void TImage::showScrollCursor() {
    if (dragging_)
        return;
    const QSize shown = shownSize();
    if (shown.width() > width() || shown.height() > height())
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

const MonoBitmap& TImage::reducedMono(const MonoBitmap& mono) {
    auto found = reducedMonos_.find(zoomStep_);
    if (found == reducedMonos_.end())
        found = reducedMonos_.emplace(zoomStep_, reduceDarkWins(mono, zoomStep_)).first;
    return found->second;
}

const QImage& TImage::reducedImage(const QImage& image) {
    auto found = reducedImages_.find(zoomStep_);
    if (found == reducedImages_.end())
        found = reducedImages_
                    .emplace(zoomStep_, image.scaled(shownSize(), Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation))
                    .first;
    return found->second;
}

void TImage::paintEvent(QPaintEvent* event) {
    // An icon or a metafile is held only until the command asks for the bitmap, which
    // discards it; it is never painted.
    const TBitmap* bitmap = picture_.heldBitmap();
    if (!bitmap)
        return;
    const QRect area = event->rect().translated(scroll_) & QRect(QPoint(0, 0), shownSize());
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.translate(-scroll_);
    QRect part = area;
    if (mirrored_) {
        // Column c of the picture stands where column width - 1 - c would.
        const int shownWidth = shownSize().width();
        painter.translate(shownWidth, 0);
        painter.scale(-1, 1);
        part.moveLeft(shownWidth - 1 - area.right());
    }
    if (bitmap->showsOriginal()) {
        // The picture as its file holds it, beside the one-bit picture that is converted.
        if (zoomStep_ < 0) {
            const int m = Magnification();
            const QRect pixels(QPoint(part.left() / m, part.top() / m),
                               QPoint(part.right() / m, part.bottom() / m));
            painter.scale(m, m);
            painter.drawImage(pixels.topLeft(), bitmap->original(), pixels);
        } else if (zoomStep_ == 0) {
            painter.drawImage(part.topLeft(), bitmap->original(), part);
        } else {
            painter.drawImage(part.topLeft(), reducedImage(bitmap->original()), part);
        }
    } else if (zoomStep_ < 0) {
        // Each picture pixel a square of Magnification() screen pixels, with no smoothing.
        const int m = Magnification();
        const QRect pixels(QPoint(part.left() / m, part.top() / m),
                           QPoint(part.right() / m, part.bottom() / m));
        painter.scale(m, m);
        paintBitmap(painter, *bitmap, pixels, negative_);
    } else if (zoomStep_ == 0) {
        paintBitmap(painter, *bitmap, part, negative_);
    } else if (const MonoBitmap* mono = bitmap->mono()) {
        paintMono(painter, reducedMono(*mono), part, negative_);
    } else if (!bitmap->image().isNull()) {
        painter.drawImage(part.topLeft(), reducedImage(bitmap->image()), part);
    }
    painter.end();
    paintViewPlace();
}

void TImage::paintViewPlace() {
    const QRect across = AcrossPlace();
    const QRect down = DownPlace();
    if (across.isEmpty() && down.isEmpty())
        return;
    QPainter painter(this);
    if (!across.isEmpty()) {
        painter.fillRect(QRect(0, height() - kPlaceBar, width(), kPlaceBar), kPlaceTrack);
        painter.fillRect(across, kPlaceShown);
    }
    if (!down.isEmpty()) {
        painter.fillRect(QRect(width() - kPlaceBar, 0, kPlaceBar, height()), kPlaceTrack);
        painter.fillRect(down, kPlaceShown);
    }
}

void TImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ScrollTo(scroll_);
    showScrollCursor();
}

void TImage::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        wheelZoom_ += event->angleDelta().y();
        const QPoint anchor = event->position().toPoint();
        for (; wheelZoom_ >= kWheelNotch; wheelZoom_ -= kWheelNotch)
            ZoomIn(anchor);
        for (; wheelZoom_ <= -kWheelNotch; wheelZoom_ += kWheelNotch)
            ZoomOut(anchor);
        event->accept();
        return;
    }
    QPoint delta = event->pixelDelta();
    if (delta.isNull())
        delta =
            event->angleDelta() * QApplication::wheelScrollLines() * kWheelLinePixels / kWheelNotch;
    if (event->modifiers() & Qt::ShiftModifier && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    const QPoint before = scroll_;
    ScrollTo(scroll_ - delta);
    event->setAccepted(scroll_ != before);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    const QSize shown = shownSize();
    if (event->button() != Qt::LeftButton ||
        (shown.width() <= width() && shown.height() <= height())) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    dragFrom_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    ScrollTo(scroll_ - (at - dragFrom_));
    dragFrom_ = at;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    showScrollCursor();
}

void paintBitmap(QPainter& painter, const TBitmap& bitmap, const QRect& area, bool negative) {
    if (const MonoBitmap* mono = bitmap.mono()) {
        paintMono(painter, *mono, area, negative);
        return;
    }
    if (!bitmap.image().isNull())
        painter.drawImage(area.topLeft(), bitmap.image(), area);
}

}  // namespace plotwick::platform
