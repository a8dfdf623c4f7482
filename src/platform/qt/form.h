#pragma once

// The form a window derives from: a top-level widget whose size and place are its outer
// bounds, frame included, as the window's settings keep them. Where the platform reports
// no frame (a bare X server, the offscreen platform) the outer bounds are the client area.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>

namespace plotwick::platform {

// The font families tried for the window's Japanese texts, best first: the face the window
// was designed with, then Gothic faces of the same metrics that Debian and other systems
// ship (fontconfig maps none of them to another by itself).
QStringList japaneseGothicFamilies();

// A Japanese Gothic font of `pixelSize` pixels from japaneseGothicFamilies().
QFont japaneseGothicFont(int pixelSize);

// The face every control and every message box of a window uses: the Japanese Gothic face,
// 12 pixels high.
QFont windowFont();

class TForm : public QWidget {
    Q_OBJECT

  public:
    // A top-level window with a sizeable frame, system menu, minimise and maximise boxes, in
    // the button-face colour.
    explicit TForm(QWidget* parent = nullptr);

    // The window's outer bounds in screen pixels: frameGeometry().
    QRect outerBounds() const { return frameGeometry(); }

    // Makes the outer size `size`. Until the platform reports the frame (before the window
    // is shown, or under a platform without frames) the client area takes that size; once
    // the frame is known the client area shrinks by it, so the outer size is `size`.
    void setOuterSize(QSize size);
    // Places the window's outer top-left corner at `topLeft`, unchanged even off the screen.
    void setOuterTopLeft(QPoint topLeft) { move(topLeft); }

  protected:
    bool event(QEvent* event) override;

  private:
    // The frame's extra width and height; (0, 0) while the platform reports no frame.
    QSize frameExtra() const { return frameGeometry().size() - size(); }
    void applyOuterSize();

    QSize wantedOuter_;
    bool waitingForFrame_ = false;
};

}  // namespace plotwick::platform
