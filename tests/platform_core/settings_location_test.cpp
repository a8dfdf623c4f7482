#include "platform/core/settings_location.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;

// A prefix's bin folder, the same folder reached through a link, and a folder elsewhere.
class SettingsLocationTest : public testsupport::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        bin_ = folder_ / "usr" / "bin";
        fs::create_directories(bin_);
        fs::create_directory_symlink(folder_ / "usr" / "bin", folder_ / "bin");
        fs::create_directories(folder_ / "build" / "src" / "window");
    }
    fs::path bin_;
    const UserFolders user_{"/home/ann/.settings", "/home/ann"};
};

TEST_F(SettingsLocationTest, TheProgramInTheInstalledBinFolderUsesTheConfigurationFolder) {
    struct Case {
        const char* name;
        fs::path executable;
    };
    const std::vector<Case> cases = {
        {"the bin folder itself", bin_ / "Plotwick"},
        {"through a link to it", folder_ / "bin" / "Plotwick"},
        {"with a dot in the path", bin_ / "." / "Plotwick"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(isInstalledProgram(row.executable, bin_));
        EXPECT_EQ(settingsFileLocation(row.executable, bin_, user_),
                  fs::path("/home/ann/.settings/Plotwick/Plotwick.ini"));
    }
}

TEST_F(SettingsLocationTest, AProgramAnywhereElseKeepsItsSettingsBesideItself) {
    struct Case {
        const char* name;
        fs::path executable;
        fs::path installedBin;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"the build folder", folder_ / "build/src/window/Plotwick", bin_,
         folder_ / "build/src/window/Plotwick.ini"},
        {"the prefix above the bin folder", folder_ / "usr" / "Plotwick", bin_,
         folder_ / "usr" / "Plotwick.ini"},
        {"a prefix never installed", bin_ / "Plotwick", folder_ / "opt/bin", bin_ / "Plotwick.ini"},
        {"a folder that is not there", folder_ / "gone/Plotwick", folder_ / "gone",
         folder_ / "gone/Plotwick.ini"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(isInstalledProgram(row.executable, row.installedBin));
        EXPECT_EQ(settingsFileLocation(row.executable, row.installedBin, user_), row.expected);
    }
}

TEST(ConfigurationFolder, AnEmptyOrRelativeConfigHomeCountsAsUnset) {
    struct Case {
        const char* configHome;
        const char* home;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"/home/ann/.settings", "/home/ann", "/home/ann/.settings"},
        {"/srv/conf", "", "/srv/conf"},
        {"", "/home/ann", "/home/ann/.config"},
        {"settings", "/home/ann", "/home/ann/.config"},
        {"./.config", "/home/ann", "/home/ann/.config"},
        {"", "", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + row.configHome + " HOME=" + row.home);
        EXPECT_EQ(configurationFolder(UserFolders{row.configHome, row.home}),
                  fs::path(row.expected));
    }
}

TEST_F(SettingsLocationTest, WithoutAnyConfigurationFolderTheInstalledProgramStaysBesideItself) {
    EXPECT_EQ(settingsFileLocation(bin_ / "Plotwick", bin_, UserFolders{"relative", ""}),
              bin_ / "Plotwick.ini");
}

// Sets or unsets one environment variable for one test and puts the old value back.
class Environment {
  public:
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Environment() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CurrentUserFolders, ReadsTheEnvironment) {
    const Environment config("XDG_CONFIG_HOME", "/srv/conf");
    const Environment home("HOME", "/home/zed");
    const UserFolders user = currentUserFolders();
    EXPECT_EQ(user.configHome, "/srv/conf");
    EXPECT_EQ(user.home, fs::path("/home/zed"));
}

TEST(CurrentUserFolders, WithoutHomeTheUserDatabaseNamesIt) {
    const Environment config("XDG_CONFIG_HOME", nullptr);
    const Environment home("HOME", nullptr);
    const UserFolders user = currentUserFolders();
    EXPECT_EQ(user.configHome, "");
    const struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(user.home, fs::path(entry->pw_dir));
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t old_;
};

TEST_F(SettingsLocationTest, TheSettingsFolderIsMadeForItsOwnerAloneWhateverTheUmask) {
    for (const mode_t mask : {mode_t{0022}, mode_t{0077}, mode_t{0277}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        const Umask umask(mask);
        const fs::path config = folder_ / ("home" + std::to_string(mask)) / ".config";
        fs::create_directories(config.parent_path());
        makeSettingsFolder(config / "Plotwick" / "Plotwick.ini");
        EXPECT_TRUE(fs::is_directory(config / "Plotwick"));
        EXPECT_EQ(modeOf(config), mode_t{0700}) << "a missing .config is made the same way";
        EXPECT_EQ(modeOf(config / "Plotwick"), mode_t{0700});
        EXPECT_FALSE(fs::exists(config / "Plotwick" / "Plotwick.ini"));
    }
}

TEST_F(SettingsLocationTest, FoldersThatExistKeepTheirMode) {
    const fs::path config = folder_ / ".config";
    fs::create_directories(config / "Plotwick");
    fs::permissions(config, fs::perms(0755));
    fs::permissions(config / "Plotwick", fs::perms(0750));
    makeSettingsFolder(config / "Plotwick" / "Plotwick.ini");
    EXPECT_EQ(modeOf(config), mode_t{0755});
    EXPECT_EQ(modeOf(config / "Plotwick"), mode_t{0750});
}

TEST_F(SettingsLocationTest, AFolderThatCannotBeMadeIsLeftToTheWriteToReport) {
    testsupport::writeFile(folder_ / "file", "not a folder");
    makeSettingsFolder(folder_ / "file" / "Plotwick" / "Plotwick.ini");
    EXPECT_EQ(testsupport::readFile(folder_ / "file"), "not a folder");
    EXPECT_EQ(entries(), (std::vector<std::string>{"bin", "build", "file", "usr"}));
}

}  // namespace
}  // namespace plotwick::platform
