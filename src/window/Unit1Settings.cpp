// Keeping the window's bounds and the conversion settings between runs.

#include "Unit1.h"

namespace plotwick {

// Not yet: the settings file comes later; until then every run starts from the design.
void TMainForm::FormCreate() {}

// Not yet: the settings file comes later; closing keeps nothing.
void TMainForm::FormClose() {}

}  // namespace plotwick
