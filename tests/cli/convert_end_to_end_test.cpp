#include "support/independent_md5.h"
#include "support/scratch_folder.h"
// plotwick-convert run as a process, as a user runs it: the exit status, the messages on
// stderr and the files it leaves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace plotwick::cli {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

const fs::path kData = PLOTWICK_TEST_DATA;
const fs::path kSuite = kData / "bmpsuite";
const fs::path kGolden = kData / "golden";
const fs::path kExamples = kData / ".." / ".." / "examples";

std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (const char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void setSourceDateEpoch(const char* seconds) {
#ifdef _WIN32
    _putenv_s("SOURCE_DATE_EPOCH", seconds);
#else
    setenv("SOURCE_DATE_EPOCH", seconds, 1);
#endif
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string errors;
};

// Each test in a folder of its own, removed afterwards.
class Converter : public testsupport::ScratchFolderTest {
  protected:
    // Runs the converter in the locale `lang` (LC_ALL and LC_MESSAGES unset), English unless
    // told otherwise.
    Outcome run(const std::vector<std::string>& args, const std::string& lang = "C.UTF-8") const {
        std::string command =
            "env -u LC_ALL -u LC_MESSAGES LANG=" + quoted(lang) + " " + quoted(PLOTWICK_CONVERT);
        for (const auto& arg : args)
            command += " " + quoted(arg);
        const fs::path out = folder_ / ".stdout";
        const fs::path errors = folder_ / ".stderr";
        command += " >" + quoted(out.string()) + " 2>" + quoted(errors.string());
        const int raw = std::system(command.c_str());
        Outcome outcome;
#ifdef _WIN32
        outcome.status = raw;
#else
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
        outcome.out = readFile(out);
        outcome.errors = readFile(errors);
        fs::remove(out);
        fs::remove(errors);
        return outcome;
    }

    std::string inFolder(const std::string& name) const {
        return (folder_ / name).string();
    }
};

// The version this build writes into the RS-274X form's attributes, which the goldens hold as
// kGoldenVersion, so that a new release does not change them.
const std::string kVersionField = std::string("plotwick-convert,") + PLOTWICK_VERSION + "*";
const std::string kGoldenVersionField = "plotwick-convert,0.0.0-golden*";

// The version changes the bytes the .MD5 record signs, so the golden's record is the one the
// golden version calls for, computed by another MD5 than the writer's; the test of each file
// itself (WritesACorrectSignature) checks the writer's own.
std::string withGoldenVersion(std::string text) {
    for (std::size_t at = text.find(kVersionField); at != std::string::npos;
         at = text.find(kVersionField, at))
        text.replace(at, kVersionField.size(), kGoldenVersionField);
    const std::string stated = testsupport::statedMd5(text);
    if (!stated.empty()) {
        const std::size_t at = text.find(stated, testsupport::md5RecordAt(text));
        text.replace(at, stated.size(), testsupport::independentMd5(text));
    }
    return text;
}

// Golden outputs: tests/data/golden/README.md says how they were made and how to remake them.
struct GoldenCase {
    std::string name;
    fs::path input;
    std::vector<std::string> options;
    std::string golden;
    bool mustMatch;  // false: a row that proves the comparison can fail
    friend void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }
};

// The rows of tests/data/golden/cases.txt, which check_goldens.py reads too: a name, the
// picture, the golden, "match" or "differs", then the options; "#" starts a comment line.
// Lines that are none of these are kept aside as unreadable.
struct GoldenTable {
    std::vector<GoldenCase> cases;
    std::vector<std::string> unreadable;
};

GoldenTable readGoldenTable() {
    std::ifstream file(kGolden / "cases.txt");
    GoldenTable table;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.starts_with('#'))
            continue;
        std::istringstream words(line);
        GoldenCase c;
        std::string input;
        std::string match;
        if (!(words >> c.name >> input >> c.golden >> match) ||
            (match != "match" && match != "differs")) {
            table.unreadable.push_back(line);
            continue;
        }
        c.input = kData / ".." / ".." / input;
        c.mustMatch = match == "match";
        for (std::string option; words >> option;)
            c.options.push_back(option);
        table.cases.push_back(std::move(c));
    }
    return table;
}

class Goldens : public Converter, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(Goldens, OutputIsByteForByteTheGolden) {
    const GoldenCase& c = GetParam();
    // The RS-274X form's creation date, fixed as reproducible builds fix it.
    setSourceDateEpoch("1767225600");
    std::vector<std::string> args = c.options;
    args.push_back(c.input.string());
    args.push_back(inFolder("out.grb"));
    const Outcome outcome = run(args);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    const std::string file = readFile(folder_ / "out.grb");
    EXPECT_EQ(testsupport::statedMd5(file), testsupport::independentMd5(file));
    const std::string written = withGoldenVersion(file);

    const fs::path golden = kGolden / c.golden;
    if (c.mustMatch && std::getenv("PLOTWICK_REGENERATE_GOLDENS") != nullptr) {
        writeFile(golden, written);
        GTEST_SKIP() << "regenerated " << golden;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden;
    if (c.mustMatch)
        EXPECT_TRUE(written == readFile(golden)) << "differs from " << golden;
    else
        EXPECT_FALSE(written == readFile(golden)) << "must differ from " << golden;
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, Goldens, ::testing::ValuesIn(readGoldenTable().cases),
                         [](const auto& info) { return info.param.name; });

// The table names every golden file in a row that must match it, and holds rows that must not,
// so that a golden is never left unchecked and the comparison is seen to fail.
TEST(GoldenTable, EveryGoldenIsMatchedAndSomeRowsDiffer) {
    const GoldenTable table = readGoldenTable();
    EXPECT_EQ(table.unreadable, std::vector<std::string>());
    std::set<std::string> matched;
    std::size_t differing = 0;
    for (const GoldenCase& c : table.cases) {
        EXPECT_TRUE(fs::exists(c.input)) << c.name << ": " << c.input;
        if (c.mustMatch)
            matched.insert(c.golden);
        else
            ++differing;
    }
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(kGolden)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".grb" || extension == ".gbr")
            files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(matched, files);
    EXPECT_GE(differing, 1u);
}

TEST_F(Converter, WritesBesideTheInputByDefault) {
    fs::copy_file(kSuite / "g" / "pal1.bmp", folder_ / "picture.bmp");
    const Outcome outcome = run({inFolder("picture.bmp")});
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(readFile(folder_ / "picture.grb") == readFile(kGolden / "pal1.grb"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"picture.bmp", "picture.grb"}));
}

TEST_F(Converter, OverwritesOnlyWithF) {
    writeFile(folder_ / "out.grb", "old contents");
    const std::string input = (kSuite / "g" / "pal1.bmp").string();

    Outcome outcome = run({input, inFolder("out.grb")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.errors.find("out.grb: exists; give -f to overwrite it"), std::string::npos)
        << outcome.errors;
    EXPECT_EQ(readFile(folder_ / "out.grb"), "old contents");

    outcome = run({"-f", input, inFolder("out.grb")});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(readFile(folder_ / "out.grb") == readFile(kGolden / "pal1.grb"));
}

struct RefusalCase {
    std::string name;
    std::vector<std::string> args;  // "@" stands for the test's folder
    int status;
    std::string messagePart;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class Refusals : public Converter, public ::testing::WithParamInterface<RefusalCase> {};

// Every refusal names its reason and leaves the folder exactly as it was: the existing
// output keeps its bytes and no other file appears.
TEST_P(Refusals, SayWhyAndTouchNothing) {
    writeFile(folder_ / "old.grb", "old contents");
    fs::create_directories(folder_ / "a folder");
    writeFile(folder_ / "a file", "not a folder");
    const auto before = entries();

    std::vector<std::string> args;
    for (std::string arg : GetParam().args) {
        if (const auto at = arg.find('@'); at != std::string::npos)
            arg.replace(at, 1, folder_.string());
        args.push_back(arg);
    }
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_NE(outcome.errors.find(GetParam().messagePart), std::string::npos) << outcome.errors;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(readFile(folder_ / "old.grb"), "old contents");
}

const std::string kPal1 = (kSuite / "g" / "pal1.bmp").string();

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"DamagedPicture",
                    {(kSuite / "b" / "badbitcount.bmp").string(), "@/old.grb", "-f"},
                    1,
                    "badbitcount.bmp: "},
        RefusalCase{"ShortPicture",
                    {(kSuite / "b" / "shortfile.bmp").string(), "@/old.grb", "-f"},
                    1,
                    "shortfile.bmp: the file ends before its pixels do: "},
        RefusalCase{"EndlessDevice",
                    {"/dev/zero", "@/old.grb", "-f"},
                    1,
                    "/dev/zero: it is not a regular file"},
        RefusalCase{"MissingPicture",
                    {"@/no such.bmp", "@/old.grb", "-f"},
                    1,
                    "no such.bmp: the file cannot be opened (no such file or folder)\n"},
        RefusalCase{"MissingFolder",
                    {kPal1, "@/no such folder/out.grb"},
                    1,
                    "/no such folder/out.grb: cannot be created (no such file or folder)\n"},
        RefusalCase{"FolderAsTarget",
                    {kPal1, "@/a folder"},
                    1,
                    "/a folder: cannot be created (it is a folder)\n"},
        RefusalCase{"FileWhereAFolderShouldBe",
                    {kPal1, "@/a file/out.grb"},
                    1,
                    "/a file/out.grb: cannot be created (a part of the path is not a folder)\n"},
        RefusalCase{"NameTooLong",
                    {kPal1, "@/" + std::string(300, 'n')},
                    1,
                    ": cannot be created (the name is longer than 259 characters)\n"},
        RefusalCase{"ExistingOutputWithoutF",
                    {kPal1, "@/old.grb"},
                    1,
                    "/old.grb: exists; give -f to overwrite it\n"},
        RefusalCase{"EmptyOutputName",
                    {kPal1, ""},
                    2,
                    "plotwick-convert: the output name is empty (see plotwick-convert --help)\n"},
        RefusalCase{"PitchBelowAMicrometre",
                    {"-p", "00001", kPal1, "@/old.grb", "-f"},
                    2,
                    "plotwick-convert: unusable pitch digits '00001': the pitch '0.00001' is "
                    "below 0.001 mm, too small to tell neighbouring pixels apart (see "
                    "plotwick-convert --help)\n"},
        RefusalCase{"PitchBelowAMicrometreForRegions",
                    {"--format", "x", "-p", "1e-4", kPal1, "@/old.grb", "-f"},
                    2,
                    "unusable pitch digits '1e-4': the pitch '0.1e-4' is below 0.001 mm"},
        RefusalCase{"BadAperture", {"-a", "5", kPal1, "@/old.grb", "-f"}, 2, "not '5'"},
        RefusalCase{"UnreadablePitch",
                    {"-p", "2.54", kPal1, "@/old.grb", "-f"},
                    2,
                    "'0.2.54' is not a number"},
        // Unlike the window, the converter refuses a zero pitch even where no run needs it.
        RefusalCase{"ZeroPitch",
                    {"-p", "0", (kSuite / "g" / "pal1.bmp").string(), "@/old.grb", "-f"},
                    2,
                    "unusable pitch digits '0'"},
        RefusalCase{"PitchOutOfRange",
                    {"-p", "1e30", kPal1, "@/old.grb", "-f"},
                    1,
                    "/old.grb: at the pitch '0.1e30' a coordinate is out of range; the output "
                    "was not replaced\n"},
        // Where no file of the name was there, nothing is "not replaced": none was made.
        RefusalCase{"PitchOutOfRangeForANewName",
                    {"-p", "1e30", kPal1, "@/new.grb"},
                    1,
                    "/new.grb: at the pitch '0.1e30' a coordinate is out of range; no file was "
                    "made\n"},
        RefusalCase{"UnknownOption", {"--fast", kPal1}, 2, "unknown option '--fast'"},
        RefusalCase{"RegionChoiceForStrokes",
                    {"--format", "d", "--layer", "copper", kPal1, "@/old.grb", "-f"},
                    2,
                    "option --layer is for --format x only"},
        RefusalCase{"NoInput", {}, 2, "no input picture given"}),
    [](const auto& info) { return info.param.name; });

// A finding that does not stop the work: said on standard error after the output's name, the
// file written whole and exit status 0.
struct WarningCase {
    std::string name;
    fs::path input;
    std::vector<std::string> options;
    const char* sourceDateEpoch;
    std::string warning;  // "" for none
    friend void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }
};

class Warnings : public Converter, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(Warnings, AreSaidAndTheFileIsWritten) {
    const WarningCase& c = GetParam();
    setSourceDateEpoch(c.sourceDateEpoch);
    std::vector<std::string> args = c.options;
    args.push_back(c.input.string());
    args.push_back(inFolder("out.gbr"));
    const Outcome outcome = run(args);
    setSourceDateEpoch("1767225600");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    const std::string file = readFile(folder_ / "out.gbr");
    EXPECT_TRUE(file.ends_with("M02*\r\n") || file.ends_with("X0Y0D02M02*\r\n")) << file;
    if (c.warning.empty()) {
        EXPECT_EQ(outcome.errors, "");
    } else {
        EXPECT_EQ(outcome.errors,
                  "plotwick-convert: warning: " + inFolder("out.gbr") + ": " + c.warning + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Findings, Warnings,
    ::testing::Values(
        WarningCase{"NoDarkPixel",
                    kData / "bmp" / "white-8x4.bmp",
                    {"--format", "x"},
                    "1767225600",
                    "no dark pixel: the layer is empty"},
        WarningCase{"NoDarkPixelInStrokes",
                    kData / "bmp" / "white-8x4.bmp",
                    {},
                    "1767225600",
                    "no dark pixel: the layer is empty"},
        WarningCase{"NegativeOfAllDark",
                    kData / "bmp" / "dark-8x4.bmp",
                    {"--format", "x", "--negative"},
                    "1767225600",
                    "no dark pixel: the layer is empty"},
        WarningCase{"AllDarkIsNotEmpty",
                    kData / "bmp" / "dark-8x4.bmp",
                    {"--format", "x"},
                    "1767225600",
                    ""},
        WarningCase{"EpochNotANumber",
                    kData / "bmp" / "dark-8x4.bmp",
                    {"--format", "x"},
                    "abc",
                    "SOURCE_DATE_EPOCH 'abc' ignored, the current time is written"},
        WarningCase{"EpochNegative",
                    kData / "bmp" / "dark-8x4.bmp",
                    {"--format", "x"},
                    "-1",
                    "SOURCE_DATE_EPOCH '-1' ignored, the current time is written"},
        WarningCase{"EpochFraction",
                    kData / "bmp" / "dark-8x4.bmp",
                    {"--format", "x"},
                    "1.5",
                    "SOURCE_DATE_EPOCH '1.5' ignored, the current time is written"},
        // The stroke form writes no date, so its epoch does not matter.
        WarningCase{"EpochWithStrokes", kData / "bmp" / "dark-8x4.bmp", {}, "abc", ""},
        WarningCase{"TypedMinimumWins",
                    kSuite / "g" / "pal1.bmp",
                    {"--format", "x", "-p", "0254", "--house", "jlcpcb", "--min", "0.0254"},
                    "1767225600",
                    ""},
        WarningCase{"OverAislersCoverage",
                    kData / "bmp" / "dark-8x4.bmp",
                    {"--format", "x", "--house", "aisler"},
                    "1767225600",
                    "AISLER would refuse it: the silkscreen covers 100 % of the side (at most 25 "
                    "%)"},
        WarningCase{"WithinAislersCoverageOfTheBoard",
                    kData / "bmp" / "dark-8x4.bmp",
                    {"--format", "x", "--house", "aisler", "--board", "10x10"},
                    "1767225600",
                    ""}),
    [](const auto& info) { return info.param.name; });

// With a house, the report adds what the house asks of the layer, its text height as advice,
// and the coverage: all dark, the frame is covered whole; on a 2.032 x 4.064 mm board, half.
TEST_F(Converter, ReportsWhatTheHouseAsks) {
    const std::string picture = (kData / "bmp" / "dark-8x4.bmp").string();
    Outcome outcome = run({"--info", "--house", "aisler", picture});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(outcome.out.ends_with(
        "minimum 0.15 mm (1 pixel): OK\n"
        "board house: AISLER (legend): line 0.15 mm, gap -\n"
        "text height: at least 0.8 mm (advice: a picture's text cannot be measured)\n"
        "coverage: 100 % of the frame (above the limit of 25 %)\n"))
        << outcome.out;
    // 8 x 4 pixels of 0.254 mm: 2.032 x 1.016 mm on a board twice as high.
    outcome = run(
        {"--info", "--house", "jlcpcb", "--layer", "copper", "--board", "2.032x2.032", picture});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(
        outcome.out.ends_with("board house: JLCPCB (standard) (copper): line 0.127 mm, "
                              "gap 0.127 mm\ncoverage: 50 % of the board\n"))
        << outcome.out;
}

// What the house would refuse is what --info finds at the house's minimum, said as a warning.
TEST_F(Converter, WarnsOfWhatTheHouseWouldRefuseAsTheReportFindsIt) {
    const std::string picture = (kSuite / "g" / "pal1.bmp").string();
    const Outcome report = run({"--info", "-p", "0254", "--house", "jlcpcb", picture});
    ASSERT_EQ(report.status, 0) << report.errors;
    const std::size_t at = report.out.find("minimum 0.15 mm (6 pixels): thinnest line");
    ASSERT_NE(at, std::string::npos) << report.out;
    const std::string finding = report.out.substr(at, report.out.find('\n', at) - at);

    const Outcome outcome =
        run({"--format", "x", "-p", "0254", "--house", "jlcpcb", picture, inFolder("out.gbr")});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "plotwick-convert: warning: " + inFolder("out.gbr") +
                                  ": JLCPCB (standard) would refuse it: " + finding + "\n");
    EXPECT_TRUE(readFile(folder_ / "out.gbr").ends_with("M02*\r\n"));
}

// The protel style names the output by layer and side; its attributes say the same, and it is
// one of a set, whole.
TEST_F(Converter, NamesTheLayerForTheHouse) {
    fs::copy_file(kSuite / "g" / "pal1.bmp", folder_ / "logo.bmp");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--layer", "copper", "--side", "bottom"}, "logo.GBL"},
        {{"--layer", "copper"}, "logo.GTL"},
        {{}, "logo.GTO"},
        {{"--side", "bottom"}, "logo.GBO"},
        {{"--layer", "soldermask"}, "logo.GTS"},
        {{"--layer", "soldermask", "--side", "bottom"}, "logo.GBS"},
        {{"--layer", "other", "--side", "bottom"}, "logo.gbr"},
    };
    for (const auto& [options, name] : cases) {
        std::vector<std::string> args = {"--format", "x", "--names", "protel", "--set", "b"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(inFolder("logo.bmp"));
        const Outcome outcome = run(args);
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
        ASSERT_TRUE(fs::exists(folder_ / name)) << name;
        const std::string file = readFile(folder_ / name);
        EXPECT_EQ(testsupport::statedMd5(file), testsupport::independentMd5(file)) << name;
        EXPECT_NE(file.find("G04 #@! TF.SameCoordinates,"), std::string::npos) << name;
        fs::remove(folder_ / name);
    }
    const Outcome outcome = run({"--format", "x", "--names", "protel", "--layer", "copper",
                                 "--side", "bottom", inFolder("logo.bmp")});
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(readFile(folder_ / "logo.GBL").find("TF.FileFunction,Copper,L2,Bot*"),
              std::string::npos);
}

TEST_F(Converter, ReportsAPictureWithoutConverting) {
    // pal1: 127 x 64 pixels at 72 dpi (2835 pixels per metre), lettering one pixel thin. The
    // counts at 4 pixels were made by a separate per-pixel search of every square.
    const std::string copy = (folder_ / "pal1.bmp").string();
    fs::copy_file(kSuite / "g" / "pal1.bmp", copy);
    Outcome outcome = run({"--info", "-p", "0254", "--min", "0.1", copy});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.out,
              copy +
                  ": 127 x 64 pixels\n"
                  "size at 0.0254 mm per pixel: 3.23 x 1.63 mm\n"
                  "resolution: 72 dpi = 0.353 mm per pixel\n"
                  "minimum 0.1 mm (4 pixels): thinnest line 0.0254 mm, 4764 pixels too "
                  "thin; narrowest gap 0.0254 mm, 2363 pixels too narrow\n");
    // Nothing written beside the picture but what the test itself keeps.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
        if (entry.path().filename().string().front() != '.')
            names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"pal1.bmp"});

    // A BMP of another depth is reported as it would be converted: made one-bit, then checked.
    outcome = run({"--info", (kSuite / "g" / "pal8os2.bmp").string()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("resolution: none\none bit: threshold "), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find(", found automatically by Otsu's method"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\nminimum 0.15 mm (1 pixel): "), std::string::npos) << outcome.out;

    outcome = run({"--info", (folder_ / "missing.bmp").string()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.errors.find("missing.bmp: "), std::string::npos) << outcome.errors;
}

TEST_F(Converter, ReportsInJapaneseInAJapaneseLocale) {
    const Outcome outcome = run({"--info", (kSuite / "g" / "pal1.bmp").string()}, "ja_JP.UTF-8");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find(": 127 × 64 ピクセル\n"
                               "1 ピクセル 0.254 mm での大きさ: 32.3 × 16.3 mm\n"
                               "解像度: 72 dpi = 1 ピクセル 0.353 mm\n"
                               "最小幅 0.15 mm (1 ピクセル): OK\n"),
              std::string::npos)
        << outcome.out;
}

TEST_F(Converter, PrintsHelpAndVersion) {
    Outcome outcome = run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("Usage: plotwick-convert"), std::string::npos);
    outcome = run({"--version"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.rfind("plotwick-convert ", 0), 0u) << outcome.out;
    EXPECT_EQ(outcome.errors, "");
}

#ifdef __linux__
TEST_F(Converter, AWriteErrorIsReportedAndFails) {
    // /dev/full takes no byte: written in place, every write fails.
    const Outcome outcome = run({"-f", kPal1, "/dev/full"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors,
              "plotwick-convert: /dev/full: writing failed (no space is left on the device); "
              "nothing was written\n");
}

// In a Japanese locale every line is Japanese, the system's reason included.
TEST_F(Converter, SpeaksJapaneseInAJapaneseLocale) {
    const Outcome outcome = run({kPal1, inFolder("no such folder/out.grb")}, "ja_JP.UTF-8");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors, "plotwick-convert: " + inFolder("no such folder/out.grb") +
                                  ": 作成できません (そのファイルまたはフォルダーはありません)\n");
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

// "-" streams to standard output; /dev/stdout, a pipe's name, is written as it is too.
TEST_F(Converter, WritesToStandardOutput) {
    for (const std::string output : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(output);
        const Outcome outcome = run({kPal1, output});
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        EXPECT_TRUE(outcome.out == readFile(kGolden / "pal1.grb"));
        EXPECT_EQ(outcome.errors, "");
    }
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

// Runs `script` with sh in the test's folder; its exit status.
int shell(const fs::path& folder, const std::string& script) {
    const std::string command = "cd " + quoted(folder.string()) +
                                " && env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 sh -c " +
                                quoted(script);
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A descriptor's name is written through the descriptor as the shell opened it: after what
// an appending redirection holds, between what a group of commands writes before and after.
TEST_F(Converter, ADescriptorsNameKeepsWhatTheRedirectionHolds) {
    const std::string convert = quoted(PLOTWICK_CONVERT) + " " + quoted(kPal1);
    const std::string golden = readFile(kGolden / "pal1.grb");
    ASSERT_EQ(shell(folder_, "printf 'KEEP ME\\n' > log; " + convert + " /dev/stdout >> log"), 0);
    EXPECT_TRUE(readFile(folder_ / "log") == "KEEP ME\n" + golden);
    ASSERT_EQ(shell(folder_, "{ echo HEADER; " + convert + " /dev/stdout; echo FOOTER; } > f"), 0);
    EXPECT_TRUE(readFile(folder_ / "f") == "HEADER\n" + golden + "FOOTER\n");
    ASSERT_EQ(shell(folder_, "printf 'OLD' > g; " + convert + " /dev/fd/3 3>>g"), 0);
    EXPECT_TRUE(readFile(folder_ / "g") == "OLD" + golden);
}

// A full disk under a descriptor opened for writing at a position: the message says how far
// the text got, never that nothing was replaced. The disk is a small tmpfs in a mount
// namespace of the test's own (root only; CI runs as root).
TEST_F(Converter, AFullDiskUnderADescriptorSaysHowFarTheTextGot) {
    ASSERT_EQ(::geteuid(), 0u) << "mounting a small disk needs root";
    fs::create_directory(folder_ / "disk");
    const std::string script =
        "mount -t tmpfs -o size=64k none disk && printf 'OLD' > disk/out.gbr && " +
        quoted(PLOTWICK_CONVERT) + " --format x " + quoted(kPal1) +
        " /dev/fd/3 3<>disk/out.gbr 2>errors; echo $? > status; umount disk";
    // Under a chroot "/" is no mount point, and unshare cannot make it private: there the
    // namespace keeps the propagation it has, and the script's own umount takes the disk away.
    ASSERT_EQ(shell(folder_,
                    "if unshare -m true 2>/dev/null; then p=; "
                    "else p='--propagation unchanged'; fi; unshare -m $p sh -c " +
                        quoted(script)),
              0);
    EXPECT_EQ(readFile(folder_ / "status"), "1\n");
    const std::string errors = readFile(folder_ / "errors");
    EXPECT_EQ(errors.rfind("plotwick-convert: /dev/fd/3: failed after the first ", 0), 0u)
        << errors;
    EXPECT_NE(errors.find(" bytes (no space is left on the device)\n"), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("not replaced"), std::string::npos) << errors;
}

// A FIFO without a reader yet waits for one, as a shell's redirection does.
TEST_F(Converter, AFifoWaitsForItsReader) {
    const std::string golden = readFile(kGolden / "pal1.grb");
    ASSERT_EQ(shell(folder_, "mkfifo fifo"), 0);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(shell(folder_, quoted(PLOTWICK_CONVERT) + " " + quoted(kPal1) +
                                     " fifo 2>errors & sleep 0.2; cat fifo > got; wait $!"),
                  0)
            << readFile(folder_ / "errors");
        EXPECT_TRUE(readFile(folder_ / "got") == golden);
    }
}

// After --, every word is a file's name: a picture named -h is converted, not the help.
TEST_F(Converter, AfterTwoDashesEveryWordIsAFileName) {
    fs::copy_file(kPal1, folder_ / "-h");
    ASSERT_EQ(shell(folder_, quoted(PLOTWICK_CONVERT) + " -- -h out.grb > out 2> errors"), 0)
        << readFile(folder_ / "errors");
    EXPECT_TRUE(readFile(folder_ / "out.grb") == readFile(kGolden / "pal1.grb"));
    EXPECT_EQ(readFile(folder_ / "out"), "");
}

// The owner of a replaced file is kept where it can be; where not, the converter says so.
// The replacing user is made up in the test (setpriv drops to it; CI runs as root).
TEST_F(Converter, SaysWhenAReplacedFileChangesOwner) {
    ASSERT_EQ(::geteuid(), 0u) << "making up users needs root";
    writeFile(folder_ / "out.grb", "old");
    ASSERT_EQ(shell(folder_, "chown 64201:64203 . out.grb && chmod 0775 . && chmod 0664 out.grb"),
              0);
    ASSERT_EQ(shell(folder_, "setpriv --reuid=64202 --regid=64204 --groups=64203 " +
                                 quoted(PLOTWICK_CONVERT) + " -f " + quoted(kPal1) +
                                 " out.grb 2> errors"),
              0)
        << readFile(folder_ / "errors");
    EXPECT_EQ(readFile(folder_ / "errors"),
              "plotwick-convert: out.grb: the replaced file belonged to 64201; the new file "
              "belongs to you\n");
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / "out.grb").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 64202u);
    EXPECT_EQ(st.st_gid, 64203u) << "the group is kept for its other members";
}

// In a locale whose encoding is not UTF-8 the messages come in that encoding. The locale is
// made for the test from the system's sources; the expected bytes come from iconv(1).
TEST_F(Converter, SpeaksTheEncodingOfAnEucJpLocale) {
    ASSERT_EQ(shell(folder_, "mkdir locales && localedef -i ja_JP -f EUC-JP locales/ja_JP.eucJP"),
              0);
    ASSERT_EQ(shell(folder_, "LOCPATH=locales LANG=ja_JP.eucJP " + quoted(PLOTWICK_CONVERT) + " " +
                                 quoted(kPal1) +
                                 " 'no such/out.grb' 2> errors; "
                                 "printf '%s' 'plotwick-convert: no such/out.grb: 作成できません "
                                 "(そのファイルまたはフォルダーはありません)' | iconv -f UTF-8 -t "
                                 "EUC-JP > expected; echo >> expected"),
              0);
    const std::string expected = readFile(folder_ / "expected");
    ASSERT_GT(expected.size(), 40u);
    EXPECT_TRUE(readFile(folder_ / "errors") == expected) << readFile(folder_ / "errors");
}

TEST_F(Converter, TheHelpStatesTheOutputPathsLimit) {
    for (const char* lang : {"C.UTF-8", "ja_JP.UTF-8"}) {
        const Outcome outcome = run({"--help"}, lang);
        EXPECT_NE(outcome.out.find("259"), std::string::npos) << lang;
    }
}

// A reader that has gone before anything is written: an error with its reason, status 1.
TEST_F(Converter, AReaderThatWentAwayIsAWriteError) {
    const std::string errors = inFolder("errors");
    const std::string status = inFolder("status");
    const std::string command = "{ sleep 0.3; LANG=C.UTF-8 " + quoted(PLOTWICK_CONVERT) + " " +
                                quoted(kPal1) + " - 2>" + quoted(errors) + "; echo $? >" +
                                quoted(status) + "; } | true";
    ASSERT_EQ(std::system(("sh -c " + quoted(command)).c_str()), 0);
    EXPECT_EQ(readFile(status), "1\n");
    EXPECT_EQ(readFile(errors),
              "plotwick-convert: standard output: writing failed (the reader of the pipe has "
              "gone); nothing was written\n");
}
#endif

}  // namespace
}  // namespace plotwick::cli
