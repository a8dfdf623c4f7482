#pragma once

// Where the settings file lives. A program run from its build folder, or from any folder the
// user copied it to, keeps the file beside itself. An installed program cannot write beside
// itself (/usr/bin), so it keeps the file in the user's configuration folder instead.

#include <filesystem>
#include <string>

namespace plotwick::platform {

// What the choice reads from the environment, gathered in one place so that tests can give
// it directly.
struct UserFolders {
    // XDG_CONFIG_HOME exactly as set; empty when it is not set.
    std::string configHome;
    // The user's home folder; empty when none is known.
    std::filesystem::path home;
};

// The running process's: XDG_CONFIG_HOME, and HOME, or the user database's home folder when
// HOME is empty or unset.
UserFolders currentUserFolders();

// Whether the program at `executable` is the installed one: its folder, with every link
// followed, is `installedBinFolder` with every link followed. Nothing is guessed from file
// modes. False when either folder cannot be resolved, and always false on Windows, where
// the program keeps its settings beside itself wherever it is.
bool isInstalledProgram(const std::filesystem::path& executable,
                        const std::filesystem::path& installedBinFolder);

// The user's configuration folder: `configHome` when it is an absolute path (an empty or
// relative one counts as unset), otherwise ".config" in the home folder. Empty when neither
// is known.
std::filesystem::path configurationFolder(const UserFolders& user);

// The settings file of the program at `executable`. For the program installed in
// `installedBinFolder`: the file name settingsFilePath() gives, in the folder "Plotwick" of
// the user's configuration folder ("~/.config/Plotwick/Plotwick.ini"). Otherwise, and when
// no configuration folder is known: settingsFilePath(executable), beside the program.
std::filesystem::path settingsFileLocation(const std::filesystem::path& executable,
                                           const std::filesystem::path& installedBinFolder,
                                           const UserFolders& user);

// Makes the folder that holds `settingsFile`, and every missing folder above it, with mode
// 0700: settings are the user's own. Folders that exist keep their mode. Best effort: a
// folder that cannot be made shows as the settings file's own write error, with its path.
void makeSettingsFolder(const std::filesystem::path& settingsFile);

}  // namespace plotwick::platform
