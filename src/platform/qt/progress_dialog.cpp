#include "platform/qt/progress_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/form.h"
#include "platform/qt/screen_placement.h"

namespace plotwick::platform {

TProgressDialog::TProgressDialog(QWidget* window, const QString& caption, const QString& text,
                                 const QString& cancelText)
    : QDialog(window, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                          Qt::WindowCloseButtonHint),
      text_(new QLabel(text, this)),
      bar_(new QProgressBar(this)),
      cancelButton_(new QPushButton(cancelText, this)) {
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setFont(windowFont());
    text_->setTextFormat(Qt::PlainText);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancelButton_->setAutoDefault(false);
    cancelButton_->setDefault(true);
    connect(cancelButton_, &QPushButton::clicked, this, &TProgressDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    // Wide enough for a bar that moves visibly, and for its caption.
    setMinimumWidth(320);
    setFixedHeight(sizeHint().height());
    // In the middle of the screen, as every box of the program is.
    centreWhenShown(*this);
}

void TProgressDialog::setPercent(int percent) {
    bar_->setValue(percent);
}

int TProgressDialog::percent() const {
    return bar_->value();
}

void TProgressDialog::reject() {
    cancelled_ = true;
    cancelButton_->setEnabled(false);
}

void TProgressDialog::closeEvent(QCloseEvent* event) {
    // The work closes the dialog once it has stopped.
    event->ignore();
    reject();
}

}  // namespace plotwick::platform
