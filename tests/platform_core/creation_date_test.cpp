/*
 * Checks creationDate against a fixed clock of 1700000000 seconds. With no epoch text, or one that
 * is not plain digits, the expected date is the clock's time in the local zone with its offset. A
 * plain run of digits is expected back in UTC, up to the last second of the year 9999. Each test
 * sets the zone through TZ first.
 */
#include "platform/core/creation_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace plotwick::platform {
namespace {

// The local zone the clock's time is written in, set for the test.
void useTimeZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone);
    // _tzset, like tzset below, reloads the zone from TZ at once, so the next local-time
    // conversion uses the new zone.
    _tzset();
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
}

struct DateCase {
    std::string name;
    const char* sourceDateEpoch;
    std::time_t now;
    std::string date;
    // Only the name is printed, so failures and the listed cases read as the case names.
    friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }
};

class CreationDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(CreationDates, AreIso8601WithTheZone) {
    // JST-9 is nine hours east of UTC: 1700000000 is 2023-11-14T22:13:20Z, which becomes 07:13:20
    // the next day, +09:00.
    useTimeZone("JST-9");
    const DateCase& c = GetParam();
    EXPECT_EQ(creationDate(c.sourceDateEpoch, c.now), c.date);
}

// 253402300799 is 9999-12-31T23:59:59Z. One second more would need a five-digit year, and that
// case expects the clock's date instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreationDates,
    ::testing::Values(
        DateCase{"ClockInTheLocalZone", nullptr, 1700000000, "2023-11-15T07:13:20+09:00"},
        DateCase{"EpochInUtc", "1767225600", 1700000000, "2026-01-01T00:00:00+00:00"},
        DateCase{"EpochZero", "0", 1700000000, "1970-01-01T00:00:00+00:00"},
        DateCase{"EmptyIsIgnored", "", 1700000000, "2023-11-15T07:13:20+09:00"},
        DateCase{"SignIsIgnored", "-5", 1700000000, "2023-11-15T07:13:20+09:00"},
        DateCase{"TextIsIgnored", "12a", 1700000000, "2023-11-15T07:13:20+09:00"},
        DateCase{"SpaceIsIgnored", " 12", 1700000000, "2023-11-15T07:13:20+09:00"},
        DateCase{"LastOfTheYear9999", "253402300799", 1700000000, "9999-12-31T23:59:59+00:00"},
        DateCase{"BeyondTheYear9999IsIgnored", "253402300800", 1700000000,
                 "2023-11-15T07:13:20+09:00"}),
    [](const auto& info) { return info.param.name; });

TEST(CreationDates, WestOfGreenwichHaveANegativeOffset) {
    // EST5 is five hours west: 22:13:20Z becomes 17:13:20 with -05:00.
    useTimeZone("EST5");
    EXPECT_EQ(creationDate(nullptr, 1700000000), "2023-11-14T17:13:20-05:00");
    // Leaves the process in UTC, so tests run after this one do not inherit EST5.
    useTimeZone("UTC");
}

}  // namespace
}  // namespace plotwick::platform
