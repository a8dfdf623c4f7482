#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace plotwick::platform {
namespace {

struct IntegerCase {
    const char* text;
    std::int32_t expected;
};

TEST(ParseInteger32, ReadsDecimalAndHexadecimal) {
    const std::vector<IntegerCase> cases = {
        {"0", 0},
        {"254", 254},
        {"000254", 254},
        {"0000000000000000000000001", 1},
        {"   254", 254},
        {"+5", 5},
        {"-5", -5},
        {"  -5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FF", 255},
        {"$ff", 255},
        {"x1A", 26},
        {"X1a", 26},
        {"0x10", 16},
        {"0X10", 16},
        {"-$10", -16},
        {"+0x7FFFFFFF", 2147483647},
        {"-x7fffffff", -2147483647},
        {"$0000000000000001", 1},
        {"00", 0},
    };
    for (const IntegerCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseInteger32(row.text), std::optional<std::int32_t>(row.expected));
    }
}

TEST(ParseInteger32, RefusesEverythingElse) {
    const std::vector<const char*> cases = {
        "",           " ",           "+",          "-",
        "2147483648", "-2147483649", "4294967296", "99999999999999999999",
        "$80000000",  "0xFFFFFFFF",  "-$80000000", "12a",
        "12 ",        "1 2",         "$",          "0x",
        "x",          "+-1",         "--1",        "$-1",
        "1.0",        "1e3",         "\t1",        "0x$1",
        "00x1",       "$G",          "0b1",        "１２",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseInteger32(text), std::nullopt);
    }
}

struct FloatCase {
    const char* text;
    long double expected;  // the compiler's own correctly rounded reading of the literal
};

TEST(ParseExtended, ReadsCorrectlyRoundedExtendedPrecision) {
    const std::vector<FloatCase> cases = {
        {"0.", 0.0L},
        {"0.254", 0.254L},
        {"0.0254", 0.0254L},
        {"0.5583", 0.5583L},
        {"0.123456", 0.123456L},
        {"1", 1.0L},
        {"1.", 1.0L},
        {".5", 0.5L},
        {"-2.5", -2.5L},
        {"+3", 3.0L},
        {"1E3", 1e3L},
        {"1e-3", 1e-3L},
        {"0.254E1", 2.54L},
        {"0.E5", 0.0L},
        {"0.5   ", 0.5L},
        {"0.1E-4000", 1e-4001L},
        {"0.0E99999", 0.0L},
        {"0.1E-99999", 0.0L},
        {"0.00000000000000000000000000000000000000000001", 1e-44L},
        {"0.99999999999999999999999999999", 0.99999999999999999999999999999L},
    };
    for (const FloatCase& row : cases) {
        SCOPED_TRACE(row.text);
        const std::optional<long double> value = parseExtended(row.text);
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, row.expected);
    }
    // The double reading differs: extended precision is really used.
    EXPECT_NE(*parseExtended("0.5583"), static_cast<long double>(0.5583));
    EXPECT_EQ(parseExtended("0.1E99999"), std::numeric_limits<long double>::infinity());
    EXPECT_EQ(parseExtended("-1E5000"), -std::numeric_limits<long double>::infinity());
}

TEST(ParseExtended, RefusesEverythingElse) {
    const std::vector<const char*> cases = {
        "",     ".",    "+",    "E5",    "1E",   "1E+",  "1..2",  "1.2.3", " 1",
        "1 2",  "1,5",  "0x10", "inf",   "nan",  "1e5x", "1\t",   "0.+5",  "0.-5",
        "0. 5", "0.5.", "+-1",  "1E1E1", "1E.5", "$1",   "0,254", "1e 5",  "１",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseExtended(text), std::nullopt);
    }
}

struct Fixed3Case {
    const char* name;
    double value;
    const char* expected;
};

TEST(FormatFixed3, EighteenDigitsThenHalfUpAtTheThirdDecimal) {
    // Expected texts worked out on the exact binary values with decimal arithmetic.
    const std::vector<Fixed3Case> cases = {
        {"zero", 0.0, "0.000"},
        {"negative zero", -0.0, "0.000"},
        {"exact", 1.5, "1.500"},
        {"above a half", 0.0005, "0.001"},        // 0.000500000000000000010408...
        {"below a half", 1.0005, "1.000"},        // 1.000499999999999944...
        {"above a half again", 2.0005, "2.001"},  // 2.000500000000000166...
        {"carry into a new digit", 999.9995, "1000.000"},
        {"carry to one", 0.9995, "1.000"},
        {"below, 18 digits make a half", 0.1245, "0.125"},  // 0.12449999999999999955...
        {"below, 18 digits make a half again", 0.0195, "0.020"},
        {"below, and stays below", 9.9995, "9.999"},  // 9.99949999999999939
        {"fourth decimal only", 12.3456, "12.346"},
        {"smallest double", 5e-324, "0.000"},
        {"large", 123456789012345678.0, "123456789012345680.000"},
        {"largest below 1e18", 999999999999999872.0, "999999999999999872.000"},
    };
    for (const Fixed3Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<Fixed3Text> text = formatFixed3(row.value);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->view(), row.expected);
    }
}

TEST(FormatFixed3, RefusesWhatThePatternCannotHold) {
    for (double value : {-0.001, -1.0, 1e18, 1e300, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(formatFixed3(value), std::nullopt);
    }
}

// The digits of formatFixed3's text as a number.
std::uint64_t digitsOf(const Fixed3Text& text) {
    std::uint64_t value = 0;
    for (char c : text.view()) {
        if (c != '.') {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    return value;
}

// The integer shortcut must agree with the pattern's text everywhere, above all next to the
// halves where the 18-digit step decides.
TEST(Fixed3Thousandths, AgreesWithThePatternText) {
    std::vector<double> values = {
        0.0,    5e-324, 1e-300, 0.0001,   0.0003, 0.0005, 0.1245,    0.0195,
        0.2185, 1.0005, 2.0005, 999.9995, 9.9995, 0.9995, 1234.5675, 999999999999999.875};
    for (int k = 0; k < 200000; k += 7) {
        const double half = k / 1000.0 + 0.0005;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e300));
    }
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> exponents(-12.0, 15.0);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::pow(10.0, exponents(random)));
    }
    for (double value : values) {
        const std::optional<Fixed3Text> text = formatFixed3(value);
        ASSERT_TRUE(text) << value;
        ASSERT_EQ(fixed3Thousandths(value), digitsOf(*text)) << text->view();
    }
    EXPECT_EQ(fixed3Thousandths(1e15), std::nullopt);
    EXPECT_EQ(fixed3Thousandths(-1.0), std::nullopt);
}

}  // namespace
}  // namespace plotwick::platform
