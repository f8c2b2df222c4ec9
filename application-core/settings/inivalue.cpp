#include "settings/inivalue.h"

#include <QDateTime>

#include <cstdint>
#include <limits>

namespace inivalue {
namespace {

// The marked forms, and the type ids that the two binary forms the system writes begin with.
const QLatin1String timeForm("@Variant(");
const QLatin1String dateTimeForm("@DateTime(");
const std::uint32_t timeType = 15;     // QMetaType::QTime
const std::uint32_t dateTimeType = 16; // QMetaType::QDateTime
const std::uint32_t nullTime = 0xFFFFFFFF;
const std::int64_t nullJulianDay = std::numeric_limits<std::int64_t>::min();
const std::uint32_t millisecondsPerDay = 86400000;

// Big-endian numbers, as QDataStream writes them.
void putNumber(QByteArray& out, std::uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

class ByteReader {
public:
    explicit ByteReader(const QByteArray& bytes)
        : m_bytes(bytes) {}
    bool number(int bytes, std::uint64_t& value) {
        if (m_bytes.size() - m_position < bytes)
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | static_cast<unsigned char>(m_bytes[m_position++]);
        return true;
    }
    bool atEnd() const { return m_position == m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    int m_position = 0;
};

std::uint32_t timeField(const QTime& time) {
    return time.isValid() ? static_cast<std::uint32_t>(time.msecsSinceStartOfDay()) : nullTime;
}

QString marked(QLatin1String form, const QByteArray& bytes) {
    return form + QString::fromLatin1(bytes.constData(), bytes.size()) + QLatin1Char(')');
}

QString timeText(const QTime& time) {
    QByteArray bytes;
    putNumber(bytes, timeType, 4);
    putNumber(bytes, timeField(time), 4);
    return marked(timeForm, bytes);
}

// The variant's null flag is written 0: what the system reads from a file is never a null variant,
// so a file it wrote comes out the same after every load and save.
QString dateTimeText(QDateTime value) {
    if (value.timeSpec() == Qt::TimeZone)
        value = value.toOffsetFromUtc(value.offsetFromUtc());
    QByteArray bytes;
    putNumber(bytes, dateTimeType, 4);
    putNumber(bytes, 0, 1);
    putNumber(bytes, static_cast<std::uint64_t>(value.date().toJulianDay()), 8);
    putNumber(bytes, timeField(value.time()), 4);
    putNumber(bytes, static_cast<std::uint64_t>(value.timeSpec()), 1);
    if (value.timeSpec() == Qt::OffsetFromUTC)
        putNumber(bytes, static_cast<std::uint32_t>(value.offsetFromUtc()), 4);
    return marked(dateTimeForm, bytes);
}

// The bytes between a marked form's "(" and its final ")", when they are Latin-1 throughout.
bool markedBytes(const QString& text, QLatin1String form, QByteArray& bytes) {
    const QString inner = text.mid(form.size(), text.size() - form.size() - 1);
    for (const QChar c : inner)
        if (c.unicode() > 0xFF)
            return false;
    bytes = inner.toLatin1();
    return true;
}

bool readTime(ByteReader& in, QTime& time) {
    std::uint64_t field = 0;
    if (!in.number(4, field) || (field != nullTime && field >= millisecondsPerDay))
        return false;
    time = field == nullTime ? QTime() : QTime::fromMSecsSinceStartOfDay(static_cast<int>(field));
    return true;
}

bool timeFromBytes(const QByteArray& bytes, QVariant& value) {
    ByteReader in(bytes);
    std::uint64_t type = 0;
    QTime time;
    if (!in.number(4, type) || type != timeType || !readTime(in, time) || !in.atEnd())
        return false;
    value = QVariant::fromValue(time);
    return true;
}

bool dateTimeFromBytes(const QByteArray& bytes, QVariant& value) {
    ByteReader in(bytes);
    std::uint64_t type = 0, null = 0, day = 0, spec = 0, offset = 0;
    QTime time;
    if (!in.number(4, type) || type != dateTimeType || !in.number(1, null) || null > 1 ||
        !in.number(8, day) || !readTime(in, time) || !in.number(1, spec))
        return false;
    const auto julianDay = static_cast<std::int64_t>(day);
    const QDate date = julianDay == nullJulianDay ? QDate() : QDate::fromJulianDay(julianDay);
    if (julianDay != nullJulianDay && !date.isValid())
        return false;
    QDateTime result;
    if (spec == Qt::LocalTime || spec == Qt::UTC) {
        result = QDateTime(date, time, static_cast<Qt::TimeSpec>(spec));
    } else if (spec == Qt::OffsetFromUTC && in.number(4, offset)) {
        result = QDateTime(date, time, Qt::OffsetFromUTC, static_cast<std::int32_t>(offset));
    } else {
        return false; // a named time zone, which the system never writes, or an unknown spec
    }
    if (!in.atEnd())
        return false;
    value = QVariant::fromValue(result);
    return true;
}

} // namespace

QString toText(const QVariant& value) {
    switch (value.userType()) {
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    default: {
        const QString text = value.toString();
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + QLatin1Char(')');
        return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    }
    }
}

bool fromText(const QString& text, QVariant& value) {
    if (!text.startsWith(QLatin1Char('@'))) {
        value = text;
        return true;
    }
    // The marked forms that QSettings decodes all end with ")"; of those, the system writes only a
    // text with a NUL, a time and a date-time. The others (ByteArray, Rect, Size, Point, Invalid, other
    // variants) are not values of the system's.
    if (text.endsWith(QLatin1Char(')'))) {
        QByteArray bytes;
        if (text.startsWith(timeForm))
            return markedBytes(text, timeForm, bytes) && timeFromBytes(bytes, value);
        if (text.startsWith(dateTimeForm))
            return markedBytes(text, dateTimeForm, bytes) && dateTimeFromBytes(bytes, value);
        if (text.startsWith(QLatin1String("@String("))) {
            value = text.mid(8, text.size() - 9);
            return true;
        }
        for (const char* form : {"@ByteArray(", "@Rect(", "@Size(", "@Point("})
            if (text.startsWith(QLatin1String(form)))
                return false;
        if (text == QLatin1String("@Invalid()"))
            return false;
    }
    value = text.startsWith(QLatin1String("@@")) ? text.mid(1) : text;
    return true;
}

} // namespace inivalue
