#include "reports/rotatorfileloger.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <climits>

namespace {

constexpr qint64 BlockSize = 2048;
// Dates are written and read in the C locale, so that the file's digits never follow the user's locale.
const QString DateFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

} // namespace

RotatorFileLoger::RotatorFileLoger() = default;

void RotatorFileLoger::append(QString message) {
    if (!m_enabled)
        return;
    open();
    const QString line = dated(message);
    trim(line);
    file().seek(file().size());
    write(line + QLatin1Char('\n'));
}

void RotatorFileLoger::appendJournal(QString) {}

QString RotatorFileLoger::dated(QString message) const {
    if (message.size() >= 3 && isAsciiDigit(message.at(0)) && isAsciiDigit(message.at(1)) &&
        message.at(2) == QLatin1Char(':'))
        message.replace(
            0, 9, QLatin1Char('[') + QLocale::c().toString(clock().now(), DateFormat) + QStringLiteral("] "));
    return message;
}

void RotatorFileLoger::trim(const QString& message) {
    if (m_deleteIfSize)
        trimBySize(message);
    if (m_deleteIfNumDay)
        trimByAge();
}

void RotatorFileLoger::trimBySize(const QString& message) {
    const qint64 fileSize = file().size();
    const qint64 length = message.size();
    if (fileSize + length <= m_sizeLimit)
        return;
    const qint64 quarter = m_sizeLimit / 4;
    const qint64 half = m_sizeLimit / 2;
    qint64 cut = length <= quarter ? quarter : length <= half ? half : m_sizeLimit;
    if (fileSize >= m_sizeLimit)
        cut += fileSize - m_sizeLimit;
    cutHead(cut);
}

void RotatorFileLoger::trimByAge() {
    QFile& f = file();
    f.seek(0);
    qint64 stopLine = 0;
    while (!f.atEnd()) {
        const qint64 start = f.pos();
        const QByteArray line = f.readLine(BlockSize); // at most 2047 bytes
        if (line.isEmpty())
            break;
        if (!line.contains('\n') && !line.contains('\r')) {
            char c = 0;
            while (f.getChar(&c) && !isLineEnd(c)) {
            }
        }
        stopLine = start;
        if (ageInDays(line) <= m_maxAgeDays)
            break;
    }
    cutHead(stopLine);
}

// The date is the text before the first "]" without any "["; a line without one is as young as today.
int RotatorFileLoger::ageInDays(const QByteArray& line) const {
    QString text = QString::fromUtf8(line);
    const int bracket = text.indexOf(QLatin1Char(']'));
    if (bracket >= 0)
        text.truncate(bracket);
    text.remove(QLatin1Char('['));
    const QDateTime date = QLocale::c().toDateTime(text, DateFormat);
    if (!date.isValid())
        return 0;
    const qint64 days = date.daysTo(clock().now());
    return int(qBound<qint64>(INT_MIN, days, INT_MAX));
}

// Removes everything up to and including the line end that follows byte position - 1, by copying the
// rest of the file to its start block by block.
void RotatorFileLoger::cutHead(qint64 position) {
    if (position <= 0)
        return;
    QFile& f = file();
    qint64 readAt = position - 1;
    f.seek(readAt);
    char c = 0;
    while (f.getChar(&c)) {
        ++readAt;
        if (isLineEnd(c))
            break;
    }
    qint64 writeAt = 0;
    for (;;) {
        f.seek(readAt);
        const QByteArray block = f.read(BlockSize);
        if (block.isEmpty())
            break;
        f.seek(writeAt);
        f.write(block);
        readAt += block.size();
        writeAt += block.size();
    }
    f.flush();
    f.resize(writeAt);
}
