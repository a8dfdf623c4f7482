#include "platform/core/creation_date.h"

#include <cstdlib>
#include <cstring>

namespace plotwick::platform {

namespace {

// 9999-12-31T23:59:59 UTC: the last second whose year ISO 8601 writes in four digits.
constexpr long long kLastSecond = 253'402'300'799;

// Seconds since 1970 written as plain digits, up to kLastSecond.
bool readEpoch(const char* text, std::time_t& seconds) {
    if (text == nullptr)
        return false;
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > 12)
        return false;
    long long value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value > kLastSecond)
        return false;
    seconds = std::time_t(value);
    return true;
}

bool brokenDown(std::time_t moment, bool utc, std::tm& out) {
#ifdef _WIN32
    return (utc ? gmtime_s(&out, &moment) : localtime_s(&out, &moment)) == 0;
#else
    return (utc ? gmtime_r(&moment, &out) : localtime_r(&moment, &out)) != nullptr;
#endif
}

}  // namespace

std::string creationDate(const char* sourceDateEpoch, std::time_t now) {
    std::time_t moment = now;
    const bool utc = readEpoch(sourceDateEpoch, moment);
    std::tm parts{};
    if (!brokenDown(moment, utc, parts))
        return "";
    char text[40];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts) == 0)
        return "";
    std::string date = text;
    if (utc)
        return date + "+00:00";
    // %z gives "+0900"; ISO 8601's extended form, which the attribute asks for, has a colon.
    char zone[8];
    if (std::strftime(zone, sizeof zone, "%z", &parts) != 5)
        return date + "+00:00";
    return date + std::string(zone, 3) + ":" + std::string(zone + 3, 2);
}

std::optional<std::string> ignoredSourceDateEpoch(const char* sourceDateEpoch) {
    std::time_t ignored = 0;
    if (sourceDateEpoch == nullptr || *sourceDateEpoch == '\0' ||
        readEpoch(sourceDateEpoch, ignored))
        return std::nullopt;
    return std::string(sourceDateEpoch);
}

std::optional<std::string> ignoredSourceDateEpochNow() {
    return ignoredSourceDateEpoch(std::getenv("SOURCE_DATE_EPOCH"));
}

std::string creationDateNow() {
    return creationDate(std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
}

}  // namespace plotwick::platform
