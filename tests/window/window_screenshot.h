#pragma once

// The picture of the main window shown in the README: the window's client area as it is
// drawn, with the Japanese font.

#include <QImage>

#include "Unit1.h"

namespace plotwick {

inline QImage windowScreenshot(TMainForm& form) {
    return form.grab().toImage();
}

}  // namespace plotwick
