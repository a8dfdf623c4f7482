#pragma once

// A modal box that asks for one number of millimetres.

#include <QString>
#include <optional>

namespace plotwick::platform {

// Shows a box captioned `caption` with `label` above a number field that starts at `value`,
// takes three decimals within minimum..maximum, and reads the full stop as the decimal
// separator whatever the locale; "OK" and "キャンセル" below. Shown through modalHost().
// Returns the number when the user accepts, std::nullopt when the box is cancelled or closed.
std::optional<double> AskMillimetres(const QString& caption, const QString& label, double value,
                                     double minimum, double maximum);

}  // namespace plotwick::platform
