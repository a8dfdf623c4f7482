// The commands behind the three buttons.

#include "Unit1.h"

namespace plotwick {

// Not yet: opening a picture comes with the window's commands.
void TMainForm::Button1Click() {}

// Not yet: converting comes with the window's commands.
void TMainForm::Button2Click() {}

// Not yet: browsing for the output file comes with the window's commands.
void TMainForm::Button3Click() {}

}  // namespace plotwick
