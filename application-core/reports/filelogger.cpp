/*
 * Stamps journal lines with the clock's time; open() must come first, because write() uses the
 * file it creates.
 */
#include "reports/filelogger.h"

#include <QLocale>

FileLogger::FileLogger() = default;

void FileLogger::append(QString) {
    open();
}

void FileLogger::appendJournal(QString message) {
    open();
    write(QLatin1Char('[') + QLocale::c().toString(clock().now(), QStringLiteral("hh:mm:ss.zzz")) +
          QLatin1Char(']') + message + QLatin1Char('\n'));
}
