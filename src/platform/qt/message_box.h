#pragma once

// The modal message box every message of the program is shown in, sized by its caption and
// its text rather than by Qt's own limits: a short text in a box that Qt would make too
// narrow for its title bar, and a line that Qt would wrap at half the screen, both read in
// full.

#include <QMessageBox>
#include <QSize>
#include <QString>

namespace plotwick::platform {

// How wide a box must be for its title bar to show `caption` whole: the caption in a bold
// window face plus room for the frame's buttons (the window's icon, minimise, maximise and
// close) as wide as the title bar is high.
int captionRoom(const QWidget& box, const QString& caption);

class TMessageBox : public QMessageBox {
  public:
    // A box of no parent, in the window face, showing `text` as plain text (a file name may
    // hold markup).
    TMessageBox(Icon icon, const QString& caption, const QString& text);

    // Sizes the box before it is shown; it is centred on the screen, frame included, as it is
    // about to be mapped (screen_placement.h).
    void setVisible(bool visible) override;

  protected:
    // Qt sizes the box again whenever it is shown and whenever its layout changes; the
    // box's own size is applied after each time.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // As wide as its text's longest line and its buttons, and at least captionRoom(); no
    // wider than 80 % of the screen, where the text wraps.
    void fitToScreen();
    bool fitting_ = false;
    QSize placedSize_;  // the size the box was centred with; none before
};

}  // namespace plotwick::platform
