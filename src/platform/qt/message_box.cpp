#include "platform/qt/message_box.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "platform/qt/form.h"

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
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible())
        fitToScreen();
    return handled;
}

void TMessageBox::setVisible(bool visible) {
    // Sized and placed before the window is mapped: a window manager puts a window that
    // moves after it is mapped wherever its own rules say.
    if (visible && !isVisible()) {
        ensurePolished();
        fitToScreen();
    }
    QMessageBox::setVisible(visible);
}

void TMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    fitToScreen();
}

QScreen* TMessageBox::targetScreen() const {
    if (const QWidget* active = QApplication::activeWindow(); active && active != this)
        return active->screen();
    return QGuiApplication::primaryScreen();
}

void TMessageBox::fitToScreen() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QScreen* screen = targetScreen();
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
    // Qt sizes the box its own way each time before this runs. The box moves only when its
    // outer size differs from the one it was centred with: once before it is shown, and
    // again when the window manager's frame comes round it (until then it counts as none).
    const QSize fitted(width, height);
    setFixedSize(fitted);
    const QSize outer = frameGeometry().size().expandedTo(fitted);
    if (outer != placedOuter_) {
        move(available.center() - QPoint(outer.width() / 2, outer.height() / 2));
        placedOuter_ = outer;
    }
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    fitting_ = false;
}

}  // namespace plotwick::platform
