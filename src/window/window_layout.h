#pragma once

// The window's bands from its bottom edge up: the status bar, the placement and house row
// (Panel3), the one-bit reduction row (Panel2), the panel of the conversion settings
// (Panel1); the picture takes all the room above them. Each band keeps its height and spans
// the client area's full width, and the controls in a band keep their places from its
// top-left corner, whatever the window's size.

#include <QSize>

namespace plotwick {

// Panel1: the aperture, the pitch, the buttons, the RS-274X row and the output name.
inline constexpr int kPanel1Height = 106;
// Panel2 and Panel3 each hold one row of controls: a control of a spin edit's height (21)
// stands at top kRowControlTop, so that it is as far from the row's edges as Panel1's
// controls are from theirs.
inline constexpr int kRowPanelHeight = 29;
inline constexpr int kRowControlTop = 4;
// The status bar: one line of the window's face.
inline constexpr int kStatusBarHeight = 20;
// Everything below the picture.
inline constexpr int kBandsHeight = kPanel1Height + 2 * kRowPanelHeight + kStatusBarHeight;

// The outer size of the window at design: the picture's 360 pixels and the frame's 34 above
// the bands, 585 pixels wide.
inline constexpr QSize kDesignOuterSize(585, 360 + 34 + kBandsHeight);

}  // namespace plotwick
