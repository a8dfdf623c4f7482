#pragma once

// Where the program's boxes and dialogs stand: centred on the screen, frame included, placed
// once, before they are mapped.
//
// A window manager puts its frame round a window and honours the place the program asked for
// only as it maps the window; a window moved after that stands wherever the manager's own
// rules put it. So the frame the window will get is asked for first (on X11 with
// _NET_REQUEST_FRAME_EXTENTS, which the manager answers in the window's _NET_FRAME_EXTENTS),
// and the window is then placed where that frame's centre is the screen's. Where the manager
// does not answer, the frame of a window it already framed stands in for it. (On Wayland a
// program cannot place its windows at all.)

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace plotwick::platform {

// The top-left corner of the client area of a window of `clientSize` whose frame is `frame`,
// so that its frame's centre is `area`'s centre (halves rounded down); a frame larger than
// `area` stands at its top-left corner instead.
QPoint centredClientTopLeft(const QRect& area, QSize clientSize, const QMargins& frame);

// The frame the window manager will put round `window`, a top-level widget not yet mapped
// (created here when it is not yet). On X11 it is asked of the window manager and awaited for
// a moment (what is left of it when askFrameExtents() asked already); otherwise, or without an
// answer, it is the frame of another top-level window on the screen, or none.
QMargins frameExtentsBeforeMapping(QWidget& window);

// Asks the window manager for the frame it will put round `window`, as
// frameExtentsBeforeMapping() does, but without waiting for the answer: a window that is
// shown while work goes on is shown once frameExtentsAwaited() is false, and is then placed
// without a wait. Returns whether an answer is awaited.
bool askFrameExtents(QWidget& window);

// Whether the answer to askFrameExtents() has yet to come, and is still awaited: false once it
// has come, once the moment it is given is over, and when none was asked for.
bool frameExtentsAwaited(QWidget& window);

// The screen a box of the program belongs on: the active window's, else the primary one.
QScreen* boxScreen(const QWidget& window);

// Places `window` (top-level, not yet mapped, at its final size) so that its frame's centre is
// the centre of its screen's available area.
void placeCentredOnScreen(QWidget& window);

// Makes `window` run placeCentredOnScreen() each time it is about to be shown: for a dialog
// whose class is not ours.
void centreWhenShown(QWidget& window);

}  // namespace plotwick::platform
