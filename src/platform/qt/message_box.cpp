#include "platform/qt/message_box.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "platform/qt/form.h"
#include "platform/qt/screen_placement.h"

namespace plotwick::platform {

namespace {

// The frame's buttons besides the caption: the window's icon, minimise, maximise, close.
constexpr int kTitleBarButtons = 4;

}  // namespace

int captionRoom(const QWidget& box, const QString& caption) {
    QFont bold = box.font();
    bold.setBold(true);
    const int titleBarHeight = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int frameWidth =
        box.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &box);
    return QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarButtons * titleBarHeight +
           2 * frameWidth + titleBarHeight / 2;
}

TMessageBox::TMessageBox(Icon icon, const QString& caption, const QString& text)
    : QMessageBox(icon, caption, text, QMessageBox::NoButton) {
    setTextFormat(Qt::PlainText);
    setFont(windowFont());
}

bool TMessageBox::event(QEvent* event) {
    // Once the box is up its size is ours alone: Qt would size it its own way first, and a
    // window that changes its size while the window manager takes it in may be put anywhere,
    // the screen's top-left corner among them.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        fitToScreen();
        return true;
    }
    return QMessageBox::event(event);
}

void TMessageBox::setVisible(bool visible) {
    // Sized before Qt shows it, so that the box is made at its own size.
    if (visible && !isVisible()) {
        ensurePolished();
        fitToScreen();
    }
    QMessageBox::setVisible(visible);
}

void TMessageBox::showEvent(QShowEvent* event) {
    // Qt sizes the box its own way as it shows it; this comes after that and before the box
    // is mapped, so the box is placed here, once, at its last size.
    QMessageBox::showEvent(event);
    fitToScreen();
    placeCentredOnScreen(*this);
    placedSize_ = size();
}

void TMessageBox::fitToScreen() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QScreen* screen = boxScreen(*this);
    if (fitting_ || !label || !layout() || !screen)
        return;
    fitting_ = true;
    const QRect available = screen->availableGeometry();
    const int widest = available.width() * 4 / 5;

    label->setWordWrap(false);
    layout()->activate();
    int width = std::max(layout()->totalMinimumSize().width(), captionRoom(*this, windowTitle()));
    if (width > widest) {
        label->setWordWrap(true);
        width = widest;
    }
    layout()->activate();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalMinimumSize().height();
    setFixedSize(width, height);
    // A box whose size changes once it is up is centred again at its new size.
    if (isVisible() && placedSize_.isValid() && size() != placedSize_) {
        placeCentredOnScreen(*this);
        placedSize_ = size();
    }
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    fitting_ = false;
}

}  // namespace plotwick::platform
