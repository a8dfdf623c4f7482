#include "platform/core/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "support/scratch_folder.h"
#include "support/unprivileged.h"

namespace plotwick::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// Joins lines with the given line end after each.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

class IniFileTest : public testsupport::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        path_ = folder_ / "Plotwick.ini";
    }
    fs::path path_;
};

const std::vector<std::string> kReadingFile = {
    "; written by hand",
    "orphan=99",
    "[MainForm]",
    "Width=800",
    "  Height = 600  ",
    "Top=-5",
    "Left=$10",
    "hex0x=0x1F",
    "hexx=x1f",
    "negativeHex=-0x10",
    "plus=+7",
    "spaces=   42",
    "tabs=\t42\t",
    "junk=42abc",
    "inner space=4 2",
    "overflow=2147483648",
    "hexOverflow=$80000000",
    "min=-2147483648",
    "empty=",
    "quoted=\"17\"",
    "singleQuoted='18'",
    "quotedSpaces=\"  19  \"",
    "blank=   ",
    "dup=1",
    "dup=2",
    "; commented=5",
    "text=  hello world  ",
    "paddedText=\"  padded  \"",
    "mixedQuotes=\"abc'",
    "innerQuotes=a\"b\"c",
    "loneQuote=\"",
    "doubleQuoted=\"\"x\"\"",
    "decimal=2.5",
    "japanese=テスト.grb",
    "",
    "[DATA]",
    "ApertureNO=20",
    "PPM=0254",
    "GBR_SAVE=C:\\Documents and Settings\\test.grb",
};

struct IntegerCase {
    const char* name;
    const char* section;
    const char* key;
    std::int32_t expected;  // the default is 1234
};

const std::vector<IntegerCase> kIntegerCases = {
    {"decimal", "MainForm", "Width", 800},
    {"blanks around key and value", "MainForm", "Height", 600},
    {"negative", "MainForm", "Top", -5},
    {"hex with $", "MainForm", "Left", 16},
    {"hex with 0x", "MainForm", "hex0x", 31},
    {"hex with x", "MainForm", "hexx", 31},
    {"signed hex", "MainForm", "negativeHex", -16},
    {"plus sign", "MainForm", "plus", 7},
    {"leading spaces", "MainForm", "spaces", 42},
    {"tabs around", "MainForm", "tabs", 42},
    {"trailing junk", "MainForm", "junk", 1234},
    {"space inside", "MainForm", "inner space", 1234},
    {"overflow", "MainForm", "overflow", 1234},
    {"hex overflow", "MainForm", "hexOverflow", 1234},
    {"smallest", "MainForm", "min", INT32_MIN},
    {"empty", "MainForm", "empty", 1234},
    {"blank", "MainForm", "blank", 1234},
    {"double quotes", "MainForm", "quoted", 17},
    {"single quotes", "MainForm", "singleQuoted", 18},
    {"quoted spaces", "MainForm", "quotedSpaces", 1234},
    {"first of duplicates", "MainForm", "dup", 1},
    {"commented out", "MainForm", "commented", 1234},
    {"decimal point", "MainForm", "decimal", 1234},
    {"leading zero", "DATA", "PPM", 254},
    {"case of names", "mainform", "WIDTH", 800},
    {"other section", "data", "apertureno", 20},
    {"missing key", "MainForm", "Nothing", 1234},
    {"missing section", "Nothing", "Width", 1234},
    {"key outside any section", "", "orphan", 1234},
    {"key of another section", "DATA", "Width", 1234},
};

struct StringCase {
    const char* name;
    const char* section;
    const char* key;
    const char* expected;  // the default is "default"
};

const std::vector<StringCase> kStringCases = {
    {"blanks around", "MainForm", "text", "hello world"},
    {"quotes keep blanks", "MainForm", "paddedText", "  padded  "},
    {"quotes that do not match", "MainForm", "mixedQuotes", "\"abc'"},
    {"quotes inside", "MainForm", "innerQuotes", "a\"b\"c"},
    {"one quote", "MainForm", "loneQuote", "\""},
    {"one pair only", "MainForm", "doubleQuoted", "\"x\""},
    {"empty is not missing", "MainForm", "empty", ""},
    {"UTF-8", "MainForm", "japanese", "テスト.grb"},
    {"path", "DATA", "GBR_SAVE", "C:\\Documents and Settings\\test.grb"},
    {"digits stay text", "DATA", "PPM", "0254"},
    {"missing key", "DATA", "Nothing", "default"},
    {"missing section", "Nothing", "PPM", "default"},
};

TEST_F(IniFileTest, ReadingRulesWithEitherLineEnd) {
    for (const std::string end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
        writeFile(path_, joined(kReadingFile, end));
        const TIniFile ini(path_);
        for (const IntegerCase& row : kIntegerCases) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(ini.ReadInteger(row.section, row.key, 1234), row.expected);
        }
        for (const StringCase& row : kStringCases) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(ini.ReadString(row.section, row.key, "default"), row.expected);
        }
    }
}

TEST_F(IniFileTest, MissingOrUnreadableFileReadsDefaults) {
    const TIniFile missing(folder_ / "missing.ini");
    EXPECT_EQ(missing.ReadInteger("MainForm", "Width", 585), 585);
    EXPECT_EQ(missing.ReadString("DATA", "GBR_SAVE", "test.grb"), "test.grb");
    const TIniFile folder(folder_);
    EXPECT_EQ(folder.ReadInteger("MainForm", "Width", 585), 585);
    const TIniFile underAFile(path_ / "x.ini");
    writeFile(path_, "[MainForm]\r\nWidth=1\r\n");
    EXPECT_EQ(underAFile.ReadInteger("MainForm", "Width", 585), 585);
    EXPECT_EQ(missing.FileName(), folder_ / "missing.ini");
}

TEST_F(IniFileTest, LongTextIsCutAtTheReadLimit) {
    const std::string ascii(3000, 'a');
    std::string accented;
    for (int i = 0; i < 1500; ++i) {
        accented += "\xC3\xA9";  // é, two bytes
    }
    writeFile(path_, "[S]\r\nascii=" + ascii + "\r\naccented=" + accented +
                         "\r\nexact=" + std::string(2047, 'b') + "\r\n");
    const TIniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "ascii", ""), std::string(2047, 'a'));
    EXPECT_EQ(ini.ReadString("S", "accented", ""), accented.substr(0, 2046));
    EXPECT_EQ(ini.ReadString("S", "exact", ""), std::string(2047, 'b'));
}

TEST_F(IniFileTest, FirstWriteCreatesFileAndSection) {
    TIniFile ini(path_);
    ini.WriteInteger("MainForm", "Width", 585);
    EXPECT_TRUE(entries().empty()) << "nothing reaches the file before the update";
    EXPECT_EQ(ini.ReadInteger("MainForm", "Width", 0), 585) << "but it reads back at once";
    ini.UpdateFile();
    EXPECT_EQ(readFile(path_), "[MainForm]\r\nWidth=585\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"Plotwick.ini"});
}

TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLine) {
    writeFile(path_, joined({"; settings", "[MainForm]", "Width = 800", "  ; keep me", "dup=1",
                             "dup=2", "", "[Other]", "x=1", "[DATA]", "PPM=5"},
                            "\n"));
    TIniFile ini(path_);
    ini.WriteInteger("mainform", "WIDTH", 640);   // existing key, its spelling kept
    ini.WriteInteger("MainForm", "Height", 480);  // new key at the end of its section
    ini.WriteString("MainForm", "dup", "3");      // the first of duplicates
    ini.WriteString("DATA", "GBR_SAVE", "out.grb");
    ini.WriteInteger("Extra", "n", -7);  // new section at the end
    ini.UpdateFile();
    EXPECT_EQ(readFile(path_), joined({"; settings", "[MainForm]", "Width=640", "  ; keep me",
                                       "dup=3", "dup=2", "Height=480", "", "[Other]", "x=1",
                                       "[DATA]", "PPM=5", "GBR_SAVE=out.grb", "[Extra]", "n=-7"}));
}

TEST_F(IniFileTest, UnreadableValuesAreKeptAsTheyAre) {
    writeFile(path_, "\xEF\xBB\xBF[MainForm]\r\nWidth=abc\r\n");
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("MainForm", "Width", 585), 585);
    ini.WriteInteger("MainForm", "Height", 500);
    ini.UpdateFile();
    EXPECT_EQ(readFile(path_), "\xEF\xBB\xBF[MainForm]\r\nWidth=abc\r\nHeight=500\r\n");
}

TEST_F(IniFileTest, ValuesReadBackAsWritten) {
    const std::vector<std::string> values = {
        "plain",    "  leading", "trailing ", " both ",          "\"quoted\"",
        "'single'", "\"open",    "close'",    "in\"side",        "",
        "\t",       "テスト",    "a=b",       "; not a comment", "[not a section]",
    };
    TIniFile ini(path_);
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ini.WriteString("DATA", "GBR_SAVE", value);
        EXPECT_EQ(ini.ReadString("DATA", "GBR_SAVE", "default"), value);
    }
    ini.WriteString("DATA", "GBR_SAVE", " x");
    ini.UpdateFile();
    EXPECT_EQ(readFile(path_), "[DATA]\r\nGBR_SAVE=\" x\"\r\n");
}

TEST_F(IniFileTest, RoundTripOfTheSevenKeysInTheirOrder) {
    TIniFile ini(path_);
    ini.WriteInteger("MainForm", "Width", 585);
    ini.WriteInteger("MainForm", "Height", 500);
    ini.WriteInteger("MainForm", "Top", -20);
    ini.WriteInteger("MainForm", "Left", 667);
    ini.WriteInteger("DATA", "ApertureNO", 10);
    ini.WriteString("DATA", "PPM", "0254");
    ini.WriteString("DATA", "GBR_SAVE", "/home/user/Documents/test.grb");
    ini.UpdateFile();
    EXPECT_EQ(readFile(path_),
              joined({"[MainForm]", "Width=585", "Height=500", "Top=-20", "Left=667", "[DATA]",
                      "ApertureNO=10", "PPM=0254", "GBR_SAVE=/home/user/Documents/test.grb"}));
    const TIniFile again(path_);
    EXPECT_EQ(again.ReadInteger("MainForm", "Width", 0), 585);
    EXPECT_EQ(again.ReadInteger("MainForm", "Height", 0), 500);
    EXPECT_EQ(again.ReadInteger("MainForm", "Top", 0), -20);
    EXPECT_EQ(again.ReadInteger("MainForm", "Left", 0), 667);
    EXPECT_EQ(again.ReadInteger("DATA", "ApertureNO", 0), 10);
    EXPECT_EQ(again.ReadString("DATA", "PPM", ""), "0254");
    EXPECT_EQ(again.ReadString("DATA", "GBR_SAVE", ""), "/home/user/Documents/test.grb");
}

TEST_F(IniFileTest, RewriteKeepsTheFileMode) {
    writeFile(path_, "[DATA]\r\nPPM=254\r\n");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path_, mode);
    TIniFile ini(path_);
    ini.WriteInteger("DATA", "PPM", 5);
    ini.UpdateFile();
    EXPECT_EQ(fs::status(path_).permissions(), mode);
    EXPECT_EQ(entries(), std::vector<std::string>{"Plotwick.ini"});
}

// The message names the full path (a relative name is made absolute for it), and gives the
// reason on a second line. The write or the update fails, whichever finds the fault first.
void expectWriteFails(TIniFile& ini, const fs::path& path, const std::string& reason,
                      std::string_view value = "1") {
    const std::string message = fs::absolute(path).string() + " に書き込めません\n" + reason;
    try {
        ini.WriteString("DATA", "PPM", value);
        ini.UpdateFile();
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& error) {
        EXPECT_EQ(error.what(), message);
    }
}

// As root file modes are no barrier: a folder where the file should be, or a regular file
// where its folder should be.
TEST_F(IniFileTest, UnwritableFileRaisesTheWriteError) {
    fs::create_directory(folder_ / "folder.ini");
    TIniFile folder(folder_ / "folder.ini");
    expectWriteFails(folder, folder_ / "folder.ini", "作成できません (フォルダーです)");
    EXPECT_TRUE(fs::is_empty(folder_ / "folder.ini"));

    writeFile(folder_ / "file", "kept");
    TIniFile underAFile(folder_ / "file" / "Plotwick.ini");
    expectWriteFails(underAFile, folder_ / "file" / "Plotwick.ini",
                     "作成できません (パスの途中にフォルダーではないものがあります)");
    EXPECT_EQ(readFile(folder_ / "file"), "kept");
    EXPECT_EQ(entries(), (std::vector<std::string>{"file", "folder.ini"}));
}

TEST_F(IniFileTest, LineBreakCannotBeStored) {
    writeFile(path_, "[DATA]\r\nPPM=254\r\n");
    TIniFile ini(path_);
    for (const char* value : {"a\nb", "a\r\nb", "\r"}) {
        SCOPED_TRACE(value);
        expectWriteFails(ini, path_, "値に改行が含まれています", value);
    }
    EXPECT_EQ(readFile(path_), "[DATA]\r\nPPM=254\r\n");
}

// File modes need a user for whom they count: the checks run as one.
TEST_F(IniFileTest, UnreadableExistingFileIsNotOverwritten) {
    writeFile(path_, "[DATA]\r\nPPM=254\r\n");
    fs::permissions(path_, fs::perms::none);
    EXPECT_TRUE(testsupport::holdsUnprivileged([&] {
        TIniFile ini(path_);
        if (ini.ReadInteger("DATA", "PPM", 7) != 7)
            return false;
        try {
            ini.WriteString("DATA", "PPM", "1");
        } catch (const EIniFileException& error) {
            return std::string(error.what()) ==
                   path_.string() + " に書き込めません\n読み込めないため、ほかの行が失われます";
        }
        return false;
    }));
    fs::permissions(path_, fs::perms::owner_read);
    EXPECT_EQ(readFile(path_), "[DATA]\r\nPPM=254\r\n");
}

// A close stores all its keys or none: in a folder that takes no new file, the update fails
// as a whole and the file keeps every old line.
TEST_F(IniFileTest, AFailedUpdateStoresNothing) {
    writeFile(path_, "[DATA]\r\nPPM=254\r\n");
    fs::permissions(path_, fs::perms::all);
    fs::permissions(folder_,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(testsupport::holdsUnprivileged([&] {
        TIniFile ini(path_);
        ini.WriteInteger("MainForm", "Width", 600);
        ini.WriteInteger("DATA", "PPM", 5);
        try {
            ini.UpdateFile();
        } catch (const EIniFileException& error) {
            return std::string(error.what()) ==
                   path_.string() +
                       " に書き込めません\n同じフォルダーに新しいファイルを作れないため、元のまま"
                       "残しました (アクセスが許可されていません)";
        }
        return false;
    }));
    EXPECT_EQ(readFile(path_), "[DATA]\r\nPPM=254\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"Plotwick.ini"});
}

struct PathCase {
    const char* executable;
    const char* expected;
};

TEST(SettingsFilePath, ReplacesTheLastExtension) {
    const std::vector<PathCase> cases = {
        {"/opt/plotwick/Plotwick.exe", "/opt/plotwick/Plotwick.ini"},
        {"/usr/bin/plotwick", "/usr/bin/plotwick.ini"},
        {"/opt/a.b/plotwick", "/opt/a.b/plotwick.ini"},
        {"/opt/plotwick.tar.gz", "/opt/plotwick.tar.ini"},
        {"plotwick", "plotwick.ini"},
    };
    for (const PathCase& row : cases) {
        SCOPED_TRACE(row.executable);
        EXPECT_EQ(settingsFilePath(row.executable), fs::path(row.expected));
    }
}

}  // namespace
}  // namespace plotwick::platform

namespace plotwick::platform {
namespace {

// The file is read once: what changes under it later is not seen, so that every key of one
// start comes from the same file.
TEST_F(IniFileTest, TheFileIsReadOnce) {
    writeFile(path_, "[DATA]\r\nPPM=254\r\n");
    const TIniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("DATA", "PPM", 7), 254);
    writeFile(path_, "[DATA]\r\nPPM=5\r\nApertureNO=20\r\n");
    EXPECT_EQ(ini.ReadInteger("DATA", "PPM", 7), 254);
    EXPECT_EQ(ini.ReadInteger("DATA", "ApertureNO", 10), 10);
}

// More than 1 MiB is something else the user keeps there: it reads as nothing, and no write
// goes over it.
TEST_F(IniFileTest, AFileLargerThanASettingsFileIsNeitherReadNorWritten) {
    std::string large = "[DATA]\r\nPPM=5\r\n";
    large += std::string(kLargestSettingsFile + 1 - large.size(), ';');
    writeFile(path_, large);
    TIniFile ini(path_);
    EXPECT_TRUE(ini.NotASettingsFile());
    EXPECT_EQ(ini.ReadInteger("DATA", "PPM", 254), 254);
    expectWriteFails(ini, path_, "1 MiB を超えるため、設定ファイルではありません");
    EXPECT_TRUE(readFile(path_) == large);

    large.resize(kLargestSettingsFile);
    writeFile(path_, large);
    const TIniFile justFits(path_);
    EXPECT_FALSE(justFits.NotASettingsFile());
    EXPECT_EQ(justFits.ReadInteger("DATA", "PPM", 254), 5);
}

}  // namespace
}  // namespace plotwick::platform
