#include "conversion/coordinate_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace plotwick::conversion {
namespace {

struct CoordinateCase {
    const char* name;
    const char* fieldText;
    std::int32_t n;
    const char* expected;
};

// The worked values of the coordinate rule, and its edge cases.
const std::vector<CoordinateCase> kWorkedValues = {
    {"254 at 0", "254", 0, "0000"},
    {"254 at 1", "254", 1, "0254"},
    {"254 at 3", "254", 3, "0762"},
    {"254 at 4", "254", 4, "1016"},
    {"254 at 100", "254", 100, "25400"},
    {"254 at 4000", "254", 4000, "1016000"},
    {"5 at 3", "5", 3, "1500"},
    {"05 at 3", "05", 3, "0150"},
    {"10 at 7", "10", 7, "0700"},
    {"999 at 2", "999", 2, "1998"},
    {"0254 at 2", "0254", 2, "0051"},
    {"0125 at 1", "0125", 1, "0013"},
    {"empty at 5", "", 5, "0000"},
    {"exactly one millimetre", "5", 2, "1000"},
    {"0.999 mm", "333", 3, "0999"},
    {"1, 10 and 100 are the same pitch", "100", 7, "0700"},
    {"plain largest n", "999", 2147483647, "2145336163353"},
    {"negative n", "254", -1, "0000"},
    {"most negative n", "254", INT32_MIN, "0000"},
};

// Texts of more than three digits, with exponents or spaces: the pitch read straight into
// extended precision. Expected values from tests/conversion/coordinate_oracle.py, which
// follows the rule on exact fractions.
const std::vector<CoordinateCase> kExtendedValues = {
    {"four digits", "0254", 2, "0051"},
    {"four digits, large n", "0254", 2147483647, "54546084634"},
    {"five digits", "12345", 7, "0864"},
    {"six digits", "123456", 999999, "123455877"},
    {"a quarter micrometre", "00125", 1, "0001"},
    {"exponent", "254E1", 3, "7620"},
    {"exponent with plus", "5E+2", 3, "150000"},
    {"exponent lower case", "0254e-1", 40, "0102"},
    {"exponent only", "E1", 77, "0000"},
    {"exponent with many digits", "3E-0000001", 10, "0300"},
    {"trailing spaces", "254  ", 4000, "1016000"},
    {"plain text with a space", "5 ", 3, "1500"},
    {"leading zero alone", "0", 9, "0000"},
    {"long digit string", "0000000000123456789", 123456789, "0002"},
    {"large but writable", "9E18", 1, "900000000000000000000"},
    {"largest n", "999E1", 2147483647, "21453361633530"},
    {"extended differs from double 0", "5583", 57055, "31853806"},
    {"extended differs from double 1", "7325", 34453, "25236822"},
    {"extended differs from double 2", "59645", 71750, "42795287"},
    {"extended differs from double 3", "76486", 76225, "58301454"},
    {"extended differs from double 4", "03598", 90375, "3251693"},
    {"extended differs from double 5", "34850", 92029, "32072107"},
    {"extended differs from double 6", "4145", 19695, "8163578"},
    {"extended differs from double 7", "54290", 81755, "44384789"},
    {"extended differs from double 8", "74430", 67895, "50534249"},
    {"extended differs from double 9", "0367", 29035, "1065584"},
    {"extended differs from double 10", "1259", 36575, "4604792"},
    {"extended differs from double 11", "99438", 13975, "13896460"},
    {"just below a half, written as one 0", "01915", 1170, "22406"},
    {"just below a half, written as one 1", "2337", 495, "115682"},
    {"just below a half, written as one 2", "8485", 1207, "1024140"},
    {"just below a half, written as one 3", "66110", 1535, "1014789"},
};

void expectCoordinates(const std::vector<CoordinateCase>& cases) {
    for (const CoordinateCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(coordinateText(row.n, row.fieldText), row.expected);
        EXPECT_EQ(Pitch::fromFieldText(row.fieldText).coordinate(row.n), row.expected);
    }
}

TEST(CoordinateText, WorkedValues) {
    expectCoordinates(kWorkedValues);
}

TEST(CoordinateText, ExtendedPrecisionValues) {
    expectCoordinates(kExtendedValues);
}

TEST(CoordinateText, AppendsToWhatIsThere) {
    const Pitch pitch = Pitch::fromFieldText("254");
    std::string out = "X";
    pitch.appendCoordinate(out, 1);
    out += "Y";
    pitch.appendCoordinate(out, 0);
    Pitch::fromFieldText("0254").appendCoordinate(out, 4000);
    EXPECT_EQ(out, "X0254Y0000101600");
}

// The integer shortcut for the plain texts must give what the general rule gives; a trailing
// space sends the same number down the extended-precision road.
TEST(CoordinateText, PlainTextsAgreeWithTheGeneralRule) {
    const std::vector<std::int32_t> counts = {1, 2, 3, 7, 999, 4096, 65535, 1000003, 2147483647};
    for (int value = 1; value <= 999; ++value) {
        const std::string text = std::to_string(value);
        const Pitch plain = Pitch::fromFieldText(text);
        const Pitch general = Pitch::fromFieldText(text + " ");
        for (std::int32_t n : counts) {
            ASSERT_EQ(plain.coordinate(n), general.coordinate(n)) << text << " at " << n;
        }
    }
}

std::string fromTable(CoordinateTable& table, std::int32_t n) {
    char out[CoordinateTable::kRoom];
    const char* end = table.write(out, n);
    return std::string(out, std::size_t(end - out));
}

// Texts copied from the table are the rule's own, made once or again each time: for plain
// texts, texts read in extended precision, exponents, values just either side of a half,
// texts too long for a slot, and counts past the table's end.
TEST(CoordinateTable, CopiesGiveTheTextsOfTheRule) {
    const std::vector<std::string> pitchTexts = {
        "254",   "5",       "10",         "999",   "0254",
        "0125",  "00125",   "0005",       "5583",  "59645",
        "01915", "2337",    "8485",       "66110", "254E1",
        "5E+2",  "0254e-1", "3E-0000001", "254  ", "0000000000123456789",
        "9E12",  "1E13"};
    constexpr std::int32_t kLargest = CoordinateTable::kMaxEntries + 100;
    std::vector<std::int32_t> counts;
    for (std::int32_t n = 1; n <= 3000; ++n)
        counts.push_back(n);
    for (std::int32_t n : {1170, 495, 1207, 1535, 57055, 71750, 65535, 65536, 65537, kLargest})
        counts.push_back(n);
    for (const std::string& text : pitchTexts) {
        SCOPED_TRACE("pitch text '" + text + "'");
        const Pitch pitch = Pitch::fromFieldText(text);
        CoordinateTable table(pitch, kLargest);
        // Twice: the first asking makes a text, the second copies it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::int32_t n : counts)
                ASSERT_EQ(fromTable(table, n), coordinateText(n, text)) << "at " << n;
        }
    }
}

TEST(CoordinateTable, WorkedValuesThroughTheTable) {
    for (const std::vector<CoordinateCase>* cases : {&kWorkedValues, &kExtendedValues}) {
        for (const CoordinateCase& row : *cases) {
            if (row.n <= 0)
                continue;  // the table serves positive counts
            SCOPED_TRACE(row.name);
            const Pitch pitch = Pitch::fromFieldText(row.fieldText);
            CoordinateTable table(pitch, 100000);
            EXPECT_EQ(fromTable(table, row.n), row.expected);
            EXPECT_EQ(fromTable(table, row.n), row.expected);
        }
    }
}

TEST(CoordinateTable, AnUnwritableDistanceFailsAsTheRuleDoes) {
    const Pitch pitch = Pitch::fromFieldText("1E18");
    CoordinateTable table(pitch, 100);
    EXPECT_EQ(fromTable(table, 9), "900000000000000000000");
    for (int pass = 0; pass < 2; ++pass) {
        try {
            fromTable(table, 10);
            ADD_FAILURE() << "no error at 10 pixels";
        } catch (const platform::EConvertError& error) {
            EXPECT_STREQ(error.what(), "'0.1E18' のピッチでは座標が範囲外になります");
        }
    }
}

TEST(CoordinateText, NotPositiveNeverReadsThePitch) {
    for (const char* text : {"+254", "2.54", "abc"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(coordinateText(0, text), "0000");
        EXPECT_EQ(coordinateText(-5, text), "0000");
    }
}

struct BadTextCase {
    const char* name;
    const char* fieldText;
};

const std::vector<BadTextCase> kNotANumber = {
    {"sign", "+254"},
    {"minus sign", "-5"},
    {"decimal point", "2.54"},
    {"comma", "2,54"},
    {"leading space", " 254"},
    {"space inside", "25 4"},
    {"letter", "254x"},
    {"exponent without digits", "254E"},
    {"exponent sign without digits", "254E+"},
    {"two exponents", "1E1E1"},
    {"hexadecimal", "$FF"},
    {"tab after", "254\t"},
};

TEST(CoordinateText, TextThatIsNotANumberRaisesTheConversionError) {
    for (const BadTextCase& row : kNotANumber) {
        SCOPED_TRACE(row.name);
        const std::string message =
            "'0." + std::string(row.fieldText) + "' は浮動小数点数ではありません";
        try {
            coordinateText(1, row.fieldText);
            ADD_FAILURE() << "no error";
        } catch (const platform::EConvertError& error) {
            EXPECT_EQ(error.what(), message);
        }
        EXPECT_THROW(Pitch::fromFieldText(row.fieldText), platform::EConvertError);
    }
}

struct OutOfRangeCase {
    const char* name;
    const char* fieldText;
    std::int32_t n;
};

TEST(CoordinateText, DistancesWithoutPlainDigitsAreOutOfRange) {
    const std::vector<OutOfRangeCase> cases = {
        {"exactly 1e18 mm", "1E19", 1},
        {"1e18 mm by the count", "1E18", 10},
        {"infinite pitch", "1E99999", 1},
        {"huge exponent text", "5E999999999999999999999", 3},
        {"finite extended, infinite double", "1E4000", 1},
    };
    for (const OutOfRangeCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Pitch pitch = Pitch::fromFieldText(row.fieldText);
        EXPECT_FALSE(pitch.isZero());
        const std::string message =
            "'0." + std::string(row.fieldText) + "' のピッチでは座標が範囲外になります";
        std::string out = "kept";
        try {
            pitch.appendCoordinate(out, row.n);
            ADD_FAILURE() << "no error, wrote " << out;
        } catch (const platform::EConvertError& error) {
            EXPECT_EQ(error.what(), message);
        }
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(pitch.coordinate(0), "0000");
    }
}

TEST(CoordinateText, ZeroPitch) {
    for (const char* text : {"", "0", "000", "0E5", "E7", "   ", "0e-99999", "1E-99999"}) {
        SCOPED_TRACE(text);
        const Pitch pitch = Pitch::fromFieldText(text);
        EXPECT_TRUE(pitch.isZero());
        EXPECT_EQ(pitch.coordinate(1), "0000");
        EXPECT_EQ(pitch.coordinate(2147483647), "0000");
        EXPECT_EQ(zeroPitchMessage(pitch), "'0." + std::string(text) + "' のピッチは 0 です");
    }
    for (const char* text : {"1", "0001", "1E-30"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Pitch::fromFieldText(text).isZero());
    }
}

TEST(CoordinateText, PitchKeepsItsText) {
    EXPECT_EQ(Pitch::fromFieldText("254").text(), "0.254");
    EXPECT_EQ(Pitch::fromFieldText("0254E1 ").text(), "0.0254E1 ");
    EXPECT_EQ(Pitch::fromFieldText("").text(), "0.");
}

// A numeric facet with the comma as decimal separator, which no machine lacks.
class CommaSeparator : public std::numpunct<char> {
  protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Under a locale whose decimal separator is the comma the coordinates are the same bytes.
TEST(CoordinateText, IgnoresTheLocale) {
    const std::locale previousGlobal =
        std::locale::global(std::locale(std::locale::classic(), new CommaSeparator));
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    bool commaCLocale = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            commaCLocale = *std::localeconv()->decimal_point == ',';
            break;
        }
    }
    if (!commaCLocale) {
        std::cout << "[ NOTE     ] no comma-separator C locale installed; checking under the C++ "
                     "global locale only\n";
    }
    expectCoordinates(kWorkedValues);
    expectCoordinates(kExtendedValues);
    EXPECT_THROW(coordinateText(1, "2,54"), platform::EConvertError);
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previousGlobal);
}

}  // namespace
}  // namespace plotwick::conversion
