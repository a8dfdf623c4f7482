/*
 * Chooses where the settings file lives and makes the folder that holds it. currentUserFolders
 * gathers XDG_CONFIG_HOME and the home folder into a UserFolders. settingsFileLocation asks
 * isInstalledProgram whether the program's resolved folder is the install folder; only then does
 * it use configurationFolder, and it falls back to the file beside the program. makeSettingsFolder
 * runs afterwards on the chosen path and makes its missing folders from the outermost in.
 */
#include "platform/core/settings_location.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/core/file_system_seam.h"
#include "platform/core/ini_file.h"

namespace plotwick::platform {

namespace {

namespace fs = std::filesystem;

// The program's own folder under the configuration folder.
constexpr char kApplicationFolder[] = "Plotwick";

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and one set to an empty text both give an empty string, so callers treat
    // the two alike.
    return value ? std::string(value) : std::string();
}

// `folder` with every link followed, or empty when it does not resolve.
fs::path resolved(const fs::path& folder) {
    std::error_code error;
    fs::path path = fs::canonical(folder, error);
    return error ? fs::path() : path;
}

}  // namespace

UserFolders currentUserFolders() {
    UserFolders user;
    user.configHome = environmentText("XDG_CONFIG_HOME");
    user.home = environmentText("HOME");
    if (user.home.empty())
        user.home = seam::homeFolderOfUser();
    return user;
}

bool isInstalledProgram(const fs::path& executable, const fs::path& installedBinFolder) {
#ifdef _WIN32
    (void)executable;
    (void)installedBinFolder;
    return false;
#else
    // A bare name such as "plotwick" has no parent path, so the current folder "." stands for its
    // folder.
    const fs::path own = resolved(executable.has_parent_path() ? executable.parent_path() : ".");
    // Two folders that both fail to resolve give two empty paths; the empty check keeps them from
    // counting as equal.
    return !own.empty() && own == resolved(installedBinFolder);
#endif
}

fs::path configurationFolder(const UserFolders& user) {
    const fs::path configHome = user.configHome;
    if (configHome.is_absolute())
        return configHome;
    if (user.home.empty())
        return {};
    return user.home / ".config";
}

fs::path settingsFileLocation(const fs::path& executable, const fs::path& installedBinFolder,
                              const UserFolders& user) {
    const fs::path beside = settingsFilePath(executable);
    if (!isInstalledProgram(executable, installedBinFolder))
        return beside;
    const fs::path config = configurationFolder(user);
    if (config.empty())
        return beside;
    // For example, configHome unset and home "/home/a" give "/home/a/.config/Plotwick/" and the
    // file name of the path beside the program.
    return config / kApplicationFolder / beside.filename();
}

void makeSettingsFolder(const fs::path& settingsFile) {
    // The missing folders, innermost first; made outermost first.
    std::vector<fs::path> missing;
    std::error_code error;
    // symlink_status makes a dangling link count as existing, so no folder is made in its place;
    // the walk stops at the first folder that exists.
    for (fs::path folder = settingsFile.parent_path();
         !folder.empty() && !fs::exists(fs::symlink_status(folder, error));
         folder = folder.parent_path()) {
        missing.push_back(folder);
        // The parent of a root is the root itself, so without this check the walk would never end.
        if (folder == folder.parent_path())
            break;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        // When the call reports trouble and no folder stands there, none of the folders inside it
        // can be made, so the walk stops.
        if (seam::makePrivateFolder(*folder) && !fs::is_directory(*folder, error))
            return;
    }
}

}  // namespace plotwick::platform
