#pragma once

// A status bar at a window's bottom edge: one message at its left, cut with "…" to the room
// it has and whole in its tip and its accessible name, and a short text at its right end.
// Either may be in the warning colour, which reads as a warning on the button face.

#include <QColor>
#include <QLabel>
#include <QStatusBar>
#include <QString>

namespace plotwick::platform {

// The text colour of a warning on the button face.
QColor warningTextColour();

class TStatusBar : public QStatusBar {
    Q_OBJECT

  public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Replaces the message; in the warning colour when `warning`.
    void setMessage(const QString& text, bool warning = false);
    // The message as it was given, uncut.
    const QString& message() const { return message_; }
    bool messageWarns() const { return messageWarns_; }

    // The text at the right end, in the warning colour when `warning`; empty hides it.
    void setSideText(const QString& text, bool warning = false);
    QString sideText() const { return sideLabel_->text(); }
    bool sideTextWarns() const { return sideWarns_; }

    QLabel* messageLabel() const { return messageLabel_; }
    QLabel* sideLabel() const { return sideLabel_; }

  protected:
    // Cuts the message anew whenever its label's width changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showMessageText();

    QLabel* messageLabel_;
    QLabel* sideLabel_;
    QString message_;
    bool messageWarns_ = false;
    bool sideWarns_ = false;
};

}  // namespace plotwick::platform
