#include "reports/filelogger.h"

FileLogger::FileLogger() = default;

void FileLogger::append(QString) {
    open();
}

void FileLogger::appendJournal(QString message) {
    open();
    write(QLatin1Char('[') + clock().now().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(']') +
          message + QLatin1Char('\n'));
}
