#include "creation_date.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace plotwick {

namespace {

// 9999-12-31T23:59:59Z: the last second with a four-digit year.
constexpr qint64 kLastSecond = 253402300799;

std::optional<qint64> sourceDateEpoch() {
    const QByteArray text = qgetenv("SOURCE_DATE_EPOCH");
    if (text.isEmpty() || text.size() > 12 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const qint64 seconds = text.toLongLong();
    if (seconds > kLastSecond)
        return std::nullopt;
    return seconds;
}

// "+09:00", "-03:30", "+00:00".
QString offsetText(int offsetSeconds) {
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(QChar(offsetSeconds < 0 ? u'-' : u'+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::string creationDate() {
    const std::optional<qint64> fixed = sourceDateEpoch();
    const QDateTime moment = fixed ? QDateTime::fromSecsSinceEpoch(*fixed, QTimeZone::utc())
                                   : QDateTime::currentDateTime();
    const QString text =
        moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + offsetText(moment.offsetFromUtc());
    return text.toStdString();
}

}  // namespace plotwick
