#pragma once

// The modal dialog that shows how far a long piece of work has gone, with a button that asks
// it to stop. The work runs on the same thread and drives the dialog itself: it sets the
// percentage, lets the events be handled, and asks whether the user has cancelled. The
// dialog never closes itself and needs no timer.

#include <QDialog>
#include <QString>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace plotwick::platform {

class TProgressDialog : public QDialog {
    Q_OBJECT

  public:
    // A dialog of `window`, modal to the whole application, in the window face, captioned
    // `caption`, with `text` above the bar and `cancelText` on its one button, centred on the
    // screen as the message boxes are. Not shown until show() is called.
    TProgressDialog(QWidget* window, const QString& caption, const QString& text,
                    const QString& cancelText);

    // 0 to 100.
    void setPercent(int percent);
    int percent() const;

    // Whether the user asked to stop: the button, Escape or the frame's close button.
    bool cancelled() const { return cancelled_; }

    QPushButton* cancelButton() const { return cancelButton_; }

  public slots:
    // Asks the work to stop; the dialog stays up until the work has stopped and closes it.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancelButton_;
    bool cancelled_ = false;
};

}  // namespace plotwick::platform
