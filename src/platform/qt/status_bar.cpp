#include "platform/qt/status_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPalette>

namespace plotwick::platform {

namespace {

QLabel* statusLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void colour(QLabel& label, bool warning) {
    QPalette palette;
    if (warning)
        palette.setColor(QPalette::WindowText, warningTextColour());
    label.setPalette(palette);
}

}  // namespace

QColor warningTextColour() {
    return QColor(192, 0, 0);
}

TStatusBar::TStatusBar(QWidget* parent)
    : QStatusBar(parent),
      messageLabel_(statusLabel(this, "StatusMessage")),
      sideLabel_(statusLabel(this, "StatusSide")) {
    // The message may be cut to any width: it never widens the window.
    messageLabel_->setMinimumWidth(1);
    messageLabel_->installEventFilter(this);
    addWidget(messageLabel_, 1);
    addPermanentWidget(sideLabel_);
    sideLabel_->hide();
}

void TStatusBar::setMessage(const QString& text, bool warning) {
    message_ = text;
    messageWarns_ = warning;
    colour(*messageLabel_, warning);
    messageLabel_->setToolTip(text);
    // What a screen reader says: the whole message, not its cut.
    messageLabel_->setAccessibleName(text);
    showMessageText();
}

void TStatusBar::setSideText(const QString& text, bool warning) {
    sideWarns_ = warning;
    colour(*sideLabel_, warning);
    sideLabel_->setText(text);
    sideLabel_->setVisible(!text.isEmpty());
}

bool TStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == messageLabel_ && event->type() == QEvent::Resize)
        showMessageText();
    return QStatusBar::eventFilter(watched, event);
}

void TStatusBar::showMessageText() {
    const int room = messageLabel_->contentsRect().width();
    messageLabel_->setText(
        QFontMetrics(messageLabel_->font()).elidedText(message_, Qt::ElideMiddle, room));
}

}  // namespace plotwick::platform
