#pragma once

// The file names the main window works with: the folder part of an output name, where the
// save dialog starts, the output name a first run proposes, and the settings file.

#include <QString>
#include <filesystem>

#include "conversion/x_choices.h"

namespace plotwick {

// The folder part of `path`: everything before its last path separator, without the
// separators that end it unless they are the root itself ("/out/a.grb" gives "/out",
// "/a.grb" gives "/"; on Windows "C:\a.grb" gives "C:\" and "C:a.grb" gives "C:"). Empty
// when `path` has no separator. The separators are "/", and on Windows also "\" and the
// drive's ":".
QString folderPart(const QString& path);

// The output name proposed until the user chooses one. On Windows the shared documents
// folder's "test.grb", as it always was there. Elsewhere "test.grb" in the user's documents
// folder, or in the home folder when the system names no documents folder or it does not
// exist, so that a first conversion writes to a folder that is there.
QString defaultOutputFileName();

// `name` after the RS-274X layer or side changed from `before` to `after`: where its
// extension is the one the layer-named style gives `before` (".GTO" for the top legend, in
// either case), the one it gives `after`, in the same case; any other name as it stands, since
// the name is used as typed. An "other" layer's ".gbr" is also the plain style's, so it stays.
QString followLayerExtension(const QString& name, const conversion::XChoices& before,
                             const conversion::XChoices& after);

// The running program's settings file: beside the executable, unless the executable is the
// one installed in the bin folder of the prefix this build was made for; then in the user's
// configuration folder (platform::settingsFileLocation).
std::filesystem::path settingsFileName();

}  // namespace plotwick
