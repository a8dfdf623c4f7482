#include "platform/qt/form.h"

#include <QEvent>
#include <QPalette>

namespace plotwick::platform {

QStringList japaneseGothicFamilies() {
    return {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
            QStringLiteral("IPAPGothic"),      QStringLiteral("IPA Pゴシック"),
            QStringLiteral("VL PGothic"),      QStringLiteral("Noto Sans CJK JP"),
            QStringLiteral("Hiragino Sans"),   QStringLiteral("IPAGothic")};
}

QFont japaneseGothicFont(int pixelSize) {
    QFont font;
    font.setFamilies(japaneseGothicFamilies());
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont windowFont() {
    return japaneseGothicFont(12);
}

TForm::TForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TForm::setOuterSize(QSize size) {
    wantedOuter_ = size;
    applyOuterSize();
}

void TForm::applyOuterSize() {
    const QSize extra = frameExtra();
    waitingForFrame_ = extra.isNull();
    // A window of no size is never shown: it keeps one pixel at least.
    resize((wantedOuter_ - extra).expandedTo(QSize(1, 1)));
}

bool TForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A window manager reports the frame only after the window is mapped; the outer size
    // asked for before then is made good the first time the frame is known.
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (waitingForFrame_ && !frameExtra().isNull())
                applyOuterSize();
            break;
        default:
            break;
    }
    return handled;
}

}  // namespace plotwick::platform
