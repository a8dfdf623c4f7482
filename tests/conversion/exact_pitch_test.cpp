#include "conversion/exact_pitch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace plotwick::conversion {
namespace {

struct ExactCase {
    std::string name;
    std::string fieldText;
    std::uint64_t halfPitchNanometres;
    std::string millimetres;
    friend void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }
};

class ExactPitches : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactPitches, GiveHalfAPitchInNanometresAndThePitchInMillimetres) {
    const ExactCase& c = GetParam();
    const ExactPitch pitch = ExactPitch::fromFieldText(c.fieldText);
    EXPECT_EQ(pitch.halfPitchNanometres(), c.halfPitchNanometres);
    EXPECT_EQ(pitch.millimetreText(), c.millimetres);
}

INSTANTIATE_TEST_SUITE_P(
    FieldTexts, ExactPitches,
    ::testing::Values(ExactCase{"ThreeDigits", "254", 127'000, "0.254"},
                      ExactCase{"OneDigit", "5", 250'000, "0.5"},
                      ExactCase{"LeadingZeroCounts", "05", 25'000, "0.05"},
                      ExactCase{"FourDigits", "0254", 12'700, "0.0254"},
                      ExactCase{"OddLastDigit", "999", 499'500, "0.999"},
                      ExactCase{"TrailingZerosDoNot", "100", 50'000, "0.1"},
                      ExactCase{"TrailingSpaces", "254  ", 127'000, "0.254"},
                      ExactCase{"PositiveExponent", "25E1", 1'250'000, "2.5"},
                      ExactCase{"NegativeExponent", "254e-1", 12'700, "0.0254"},
                      ExactCase{"ZeroBeforeExponent", "2540E-1", 12'700, "0.0254"},
                      ExactCase{"SixDecimalsOfAHalf", "001002", 501, "0.001002"},
                      ExactCase{"TheSmallestPitch", "001", 500, "0.001"},
                      ExactCase{"TheSmallestPitchWithAnExponent", "1E-2", 500, "0.001"},
                      ExactCase{"ManyMetres", "1E6", 50'000'000'000, "100000"},
                      ExactCase{"HalfAtTheLimit", "1999999999998E7", 999'999'999'999,
                                "1999999.999998"}),
    [](const auto& info) { return info.param.name; });

struct RefusedCase {
    std::string name;
    std::string fieldText;
    std::string message;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedPitches : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPitches, RaiseAConversionErrorThatSaysWhy) {
    const RefusedCase& c = GetParam();
    try {
        ExactPitch::fromFieldText(c.fieldText);
        FAIL() << "'" << c.fieldText << "' was accepted";
    } catch (const platform::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

const std::string kTooFine =
    "のピッチは半分が 0.000001 mm 単位で表せないため RS-274X 形式では書けません";
const std::string kTooLarge = "のピッチでは座標が範囲外になります";
const std::string kBelowAMicrometre =
    "のピッチは 0.001 mm より小さく、隣り合う画素を区別できません";

INSTANTIATE_TEST_SUITE_P(
    FieldTexts, RefusedPitches,
    ::testing::Values(
        RefusedCase{"Sign", "+254", "'0.+254' は浮動小数点数ではありません"},
        RefusedCase{"Point", "2.54", "'0.2.54' は浮動小数点数ではありません"},
        RefusedCase{"Letters", "abc", "'0.abc' は浮動小数点数ではありません"},
        RefusedCase{"Empty", "", "'0.' のピッチは 0 です"},
        RefusedCase{"Zeros", "000", "'0.000' のピッチは 0 です"},
        RefusedCase{"ZeroWithExponent", "0E5", "'0.0E5' のピッチは 0 です"},
        RefusedCase{"HalfNeedsSevenDecimals", "0010002", "'0.0010002' " + kTooFine},
        RefusedCase{"HalfNeedsEightDecimals", "0010001", "'0.0010001' " + kTooFine},
        RefusedCase{"BelowAMicrometre", "0009", "'0.0009' " + kBelowAMicrometre},
        RefusedCase{"AMicrometreAndAHalfPitchOfSixDecimals", "000002",
                    "'0.000002' " + kBelowAMicrometre},
        RefusedCase{"ManyDigits", "1234567890123456789", "'0.1234567890123456789' " + kTooFine},
        RefusedCase{"SmallExponent", "1E-10", "'0.1E-10' " + kBelowAMicrometre},
        // Below the smallest extended value the old form's reading gives zero; so does this.
        RefusedCase{"UnderflowingExponent", "1E-999999999999",
                    "'0.1E-999999999999' のピッチは 0 です"},
        RefusedCase{"HalfPastTheLimit", "2E7", "'0.2E7' " + kTooLarge},
        RefusedCase{"HugeExponent", "1E999999999999", "'0.1E999999999999' " + kTooLarge},
        RefusedCase{"ManySignificantDigits", "12345678901234567E17",
                    "'0.12345678901234567E17' " + kTooLarge}),
    [](const auto& info) { return info.param.name; });

struct CoordinateCase {
    std::string name;
    std::string fieldText;
    std::uint64_t oddHalfSteps;
    std::string expected;
    friend void PrintTo(const CoordinateCase& c, std::ostream* os) { *os << c.name; }
};

class Coordinates : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(Coordinates, AreExactNanometresWithoutLeadingZeros) {
    const CoordinateCase& c = GetParam();
    std::string out = "X";
    ExactPitch::fromFieldText(c.fieldText).appendCoordinate(out, c.oddHalfSteps);
    EXPECT_EQ(out, "X" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Coordinates,
    ::testing::Values(CoordinateCase{"LeftEdgeOfColumnZero", "254", 1, "127000"},
                      CoordinateCase{"RightEdgeOfColumnZero", "254", 3, "381000"},
                      CoordinateCase{"FinePitch", "0254", 7, "88900"},
                      CoordinateCase{"HalfASmallPitch", "001002", 1, "501"},
                      CoordinateCase{"TwentyThousandPixelsAtTheCoarsestPlainPitch", "999",
                                     2 * 19'999 + 3, "19980499500"},
                      CoordinateCase{"LastInRange", "999", 2'002'002, "999999999000"}),
    [](const auto& info) { return info.param.name; });

TEST(CoordinateRange, BeyondSixIntegerDigitsIsRefusedAndWritesNothing) {
    const ExactPitch pitch = ExactPitch::fromFieldText("999");
    std::string out = "X";
    try {
        pitch.appendCoordinate(out, 2'002'003);
        FAIL() << "a coordinate past 999999.999999 mm was written: " << out;
    } catch (const platform::EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'0.999' " + kTooLarge);
    }
    EXPECT_EQ(out, "X");
}

// A frame placed elsewhere: the same edges moved by whole nanometres, signed, and exact.
TEST(ShiftedCoordinates, MoveTheEdgesExactlyEitherWay) {
    struct Case {
        std::string fieldText;
        std::uint64_t oddHalfSteps;
        std::int64_t shift;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"254", 1, 0, "127000"},                       // no shift: appendCoordinate's text
        {"254", 1, 12'500'000 - 127'000, "12500000"},  // the left edge at 12.5 mm
        {"254", 3, -3'000'000 - 381'000, "-3000000"},  // the bottom edge at -3 mm
        {"254", 1, -127'000, "0"},
        {"254", 3, -127'001, "253999"},
        {"254", 1, -127'001, "-1"},
        {"999", 1, 999'999'999'999 - 499'500, "999999999999"},
        {"999", 1, -999'999'999'999 - 499'500, "-999999999999"},
    };
    for (const Case& c : cases) {
        std::string out = "X";
        ExactPitch::fromFieldText(c.fieldText)
            .appendShiftedCoordinate(out, c.oddHalfSteps, c.shift);
        EXPECT_EQ(out, "X" + c.expected) << c.shift;
    }
    const ExactPitch pitch = ExactPitch::fromFieldText("999");
    for (const std::int64_t shift : {std::int64_t(999'999'999'999 - 499'500 + 1),
                                     std::int64_t(-999'999'999'999 - 499'500 - 1)}) {
        std::string out = "X";
        EXPECT_THROW(pitch.appendShiftedCoordinate(out, 1, shift), platform::EConvertError);
        EXPECT_EQ(out, "X");
    }
}

}  // namespace
}  // namespace plotwick::conversion
